/*
 * Drives a paint field's runtime reprojection in a playing world, from refusal through graph
 * creation to completion or timeout, and starts it from a script as well. The fixture holds one
 * field that is fully configured but idle; a test alters its public settings, calls
 * ReprojectAtRuntime and reads the outcome from Status, RuntimeGraph and the PCG component. After
 * a successful start the work advances through Tick, so the started state can be examined before
 * the world is ticked. Objects the field refers to are rooted through Keep and released in
 * TearDown.
 */
#include "Components/BoxComponent.h"
#include "Elements/PCGBasicElements.h"
#include "Elements/PCGStaticMeshSpawner.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "RZ_PCGPaintField.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "VoxelAssets.h"

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Location is in the field's own space, before its scale. The mesh is a soft path, so building a
// placement loads nothing.
FRZ_PCGPaintPlacement PlacementAt(const FVector& Location, bool bStaticMesh)
{
    FRZ_PCGPaintPlacement Placement;
    Placement.LocalTransform = FTransform(Location);
    Placement.bStaticMeshSurface = bStaticMesh;
    Placement.Mesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Game/Meshes/Crate.Crate")));
    return Placement;
}

// A playing world with a paint field (scale 2) that reprojects on spawn but waits to be asked, with
// three saved static-mesh placements, a spawner template selecting meshes by "Mesh", and terrain
// assets that load.
class FPaintFieldReprojectionTest : public ::testing::Test
{
protected:
    // The world is already playing when the field is spawned, so the spawn is deferred: the mode
    // and the automatic flag must be in place before FinishSpawning lets the actor begin play.
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("PaintFieldMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        // A named package gives the asset a stable path, and a soft path to it resolves to the
        // object already in memory.
        Spawner = Keep(NewObject<UPCGStaticMeshSpawnerSettings>(CreatePackage(TEXT("/Game/PaintFieldTest/Spawner")), FName(TEXT("Spawner"))));
        UPCGMeshSelectorByAttribute* Selector = NewObject<UPCGMeshSelectorByAttribute>(Spawner);
        Selector->AttributeName = FName(TEXT("Mesh"));
        Spawner->MeshSelectorParameters = Selector;
        Stack = Keep(NewObject<UVoxelLayerStack>(CreatePackage(TEXT("/Game/PaintFieldTest/Stack")), FName(TEXT("Stack"))));
        Layer = Keep(NewObject<UVoxelLayer>(CreatePackage(TEXT("/Game/PaintFieldTest/Layer")), FName(TEXT("Layer"))));
        Stack->Layers.Add(Layer);

        Field = World->SpawnActorDeferred<ARZ_PCGPaintField>(ARZ_PCGPaintField::StaticClass(), FTransform(FQuat::Identity, FVector::ZeroVector, FVector(2.0)));
        Field->PlacementMode = ERZ_PCGPaintPlacementMode::ReprojectOnSpawn;
        Field->bAutoReprojectOnBeginPlay = false;
        Field->bHasSavedPlacements = true;
        // All three lie on static meshes, so the field needs no voxel terrain until a test clears
        // a flag. Their box runs from (-100, -40, 0) to (100, 40, 30), on which the bounds check
        // below rests.
        Field->SavedPlacements = {PlacementAt(FVector(-100, 0, 0), true), PlacementAt(FVector(100, 40, 10), true), PlacementAt(FVector(0, -40, 30), true)};
        Field->SpawnerTemplate = Spawner;
        Field->RuntimeLayerStack = Stack;
        Field->RuntimeLayer = Layer;
        Field->FinishSpawning(FTransform(FQuat::Identity, FVector::ZeroVector, FVector(2.0)));
    }

    void TearDown() override
    {
        // Unrooting comes before the collection, since a rooted object would survive it and last
        // into the next test.
        for (UObject* Object : Kept) Object->RemoveFromRoot();
        if (World) World->DestroyWorld(false);
        CollectGarbage();
    }

    // Roots the object, because a raw pointer in a plain C++ fixture does not hold a UObject
    // against garbage collection. Kept remembers it so that TearDown can undo this.
    template <typename T>
    T* Keep(T* Object)
    {
        Object->AddToRoot();
        Kept.Add(Object);
        return Object;
    }

    // A static mesh spawner choosing meshes by the attribute: through a select-by-attribute selector,
    // or by the attribute the settings name.
    UPCGStaticMeshSpawnerSettings* SpawnerBy(const TCHAR* Attribute, bool bSelector)
    {
        UPCGStaticMeshSpawnerSettings* Settings = Keep(NewObject<UPCGStaticMeshSpawnerSettings>(GetTransientPackage()));
        if (bSelector)
        {
            UPCGMeshSelectorByAttribute* Selector = NewObject<UPCGMeshSelectorByAttribute>(Settings);
            Selector->AttributeName = FName(Attribute);
            Settings->MeshSelectorParameters = Selector;
        }
        else
        {
            Settings->MeshAttribute = FName(Attribute);
        }
        return Settings;
    }

    void Tick(int32 Frames)
    {
        // Fixed steps make waiting times predictable: 30 frames are about one second of world
        // time.
        for (int32 Frame = 0; Frame < Frames; ++Frame) World->Tick(LEVELTICK_All, 1.0f / 30.0f);
    }

    UWorld* World = nullptr;
    ARZ_PCGPaintField* Field = nullptr;
    UPCGStaticMeshSpawnerSettings* Spawner = nullptr;
    UVoxelLayerStack* Stack = nullptr;
    UVoxelLayer* Layer = nullptr;
    TArray<UObject*> Kept;
};

// BeginPlay ran in SetUp and left the field waiting. A call in SavedPlacement mode answers false
// and leaves Status alone, unlike the refusals in the next test, which put an error message there.
TEST_F(FPaintFieldReprojectionTest, BeginPlayWaitsForTheLocationWhenNotAutomatic)
{
    EXPECT_EQ(Field->Status, TEXT("Waiting for the POI to call ReprojectAtRuntime."));
    Field->PlacementMode = ERZ_PCGPaintPlacementMode::SavedPlacement;
    EXPECT_FALSE(Field->ReprojectAtRuntime());
    EXPECT_EQ(Field->Status, TEXT("Waiting for the POI to call ReprojectAtRuntime."));
}

// Each case configures a fresh field like the fixture's, spoils it through Break and expects a
// false answer, the matching Status and the same message logged as an error under the field's
// path. RuntimeGraph must stay null, so a refusal leaves no graph behind.
TEST_F(FPaintFieldReprojectionTest, RefusesWhatItCannotReproject)
{
    const TCHAR* Regenerate = TEXT("Regenerate and save this field in the editor before runtime reprojection; use positive uniform actor scale.");
    const TCHAR* Limits = TEXT("Runtime distance and timeout must be finite and at least 1.");
    const TCHAR* Assets = TEXT("Check the Mesh-attribute spawner and, for voxel placements, the runtime stack/layer.");
    struct FCase
    {
        const char* Name;
        TFunction<void(ARZ_PCGPaintField&)> Break;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {"nothing saved", [](ARZ_PCGPaintField& F) { F.bHasSavedPlacements = false; }, Regenerate},
        {"uneven scale", [](ARZ_PCGPaintField& F) { F.SetActorScale3D(FVector(1, 2, 1)); }, Regenerate},
        {"a short timeout", [](ARZ_PCGPaintField& F) { F.RuntimeTimeoutSeconds = 0.5f; }, Limits},
        {"a distance that is not finite", [](ARZ_PCGPaintField& F) { F.MaxReprojectionDistance = std::numeric_limits<float>::infinity(); }, Limits},
        {"no spawner", [](ARZ_PCGPaintField& F) { F.SpawnerTemplate = nullptr; }, Assets},
        {"a template that is no mesh spawner",
         [this](ARZ_PCGPaintField& F) {
             // SpawnerTemplate is typed to mesh spawner settings, so an object of another class is
             // passed by its path here; the mismatch shows when the path is resolved.
             F.SpawnerTemplate = TSoftObjectPtr<UPCGStaticMeshSpawnerSettings>(
                 FSoftObjectPath(Keep(NewObject<UPCGDensityFilterSettings>(CreatePackage(TEXT("/Game/PaintFieldTest/Filter")), FName(TEXT("Filter"))))));
         },
         Assets},
        {"a spawner selecting by another attribute",
         [this](ARZ_PCGPaintField& F) { F.SpawnerTemplate = SpawnerBy(TEXT("Resource"), true); }, Assets},
        {"a spawner with another selector",
         [this](ARZ_PCGPaintField& F) {
             // These settings name "Mesh" themselves, which is accepted without a selector. The
             // refusal shows that a selector of another kind counts against the spawner even then.
             UPCGStaticMeshSpawnerSettings* Other = SpawnerBy(TEXT("Mesh"), false);
             Other->MeshSelectorParameters = NewObject<UPCGMeshSelectorBase>(Other);
             F.SpawnerTemplate = Other;
         },
         Assets},
        {"a spawner without a selector naming another attribute",
         [this](ARZ_PCGPaintField& F) { F.SpawnerTemplate = SpawnerBy(TEXT("Resource"), false); }, Assets},
        {"voxel placements without a layer", [](ARZ_PCGPaintField& F) { F.SavedPlacements[0].bStaticMeshSurface = false; F.RuntimeLayer = nullptr; }, Assets},
        {"voxel placements with a layer not in the stack",
         [this](ARZ_PCGPaintField& F) { F.SavedPlacements[0].bStaticMeshSurface = false; F.RuntimeLayer = Keep(NewObject<UVoxelLayer>(GetTransientPackage())); }, Assets},
    };
    for (const FCase& Case : Cases)
    {
        // Spawned in full, so this field has begun play before it is configured; the call below is
        // the request under test.
        ARZ_PCGPaintField* Broken = World->SpawnActor<ARZ_PCGPaintField>(ARZ_PCGPaintField::StaticClass(), FTransform(FVector::ZeroVector));
        Broken->PlacementMode = ERZ_PCGPaintPlacementMode::ReprojectOnSpawn;
        Broken->bHasSavedPlacements = true;
        Broken->SavedPlacements = Field->SavedPlacements;
        Broken->SpawnerTemplate = Spawner;
        Broken->RuntimeLayerStack = Stack;
        Broken->RuntimeLayer = Layer;
        Case.Break(*Broken);
        FLogCapture Capture;
        EXPECT_FALSE(Broken->ReprojectAtRuntime()) << Case.Name;
        EXPECT_EQ(Broken->Status, Case.Message) << Case.Name;
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTemp")), ELogVerbosity::Error, FString::Printf(TEXT("PCG Paint %s: %s"), *Broken->GetPathName(), Case.Message)))
            << Case.Name;
        EXPECT_EQ(Broken->RuntimeGraph, nullptr) << Case.Name;
    }
}

TEST_F(FPaintFieldReprojectionTest, StaticPlacementsAreRestoredWithoutVoxelNodes)
{
    ASSERT_TRUE(Field->ReprojectAtRuntime());
    EXPECT_EQ(Field->Status, TEXT("Restoring static-mesh placements..."));
    ASSERT_NE(Field->RuntimeGraph, nullptr);
    EXPECT_EQ(Field->PCGComponent->GetGraph(), Field->RuntimeGraph);
    int32 VoxelNodes = 0;
    bool bSpawnerInstanced = false;
    for (const UPCGNode* Node : Field->RuntimeGraph->GetNodes())
    {
        // The conditional operator binds more loosely than ||, so this adds 1 when either type
        // matches.
        VoxelNodes += Node->GetSettings()->IsA<UPCGWaitForVoxelWorldSettings>() || Node->GetSettings()->IsA<UPCGVoxelProjectionSettings>() ? 1 : 0;
        bSpawnerInstanced |= Node->GetSettings() == Spawner;
    }
    EXPECT_EQ(Field->RuntimeGraph->GetNodes().Num(), 3);
    EXPECT_EQ(VoxelNodes, 0);
    EXPECT_TRUE(bSpawnerInstanced) << "the template itself, not a copy";

    // Bounds around the placements, with a margin of 100 / 2 + 1 for the field's scale of 2.
    EXPECT_EQ(Field->FieldBounds->GetRelativeLocation(), FVector(0, 0, 15));
    // The placements have half sizes (100, 40, 15) around (0, 0, 15); adding 51 to each gives
    // (151, 91, 66). These are lengths in the field's space, hence the margin divided by its
    // scale.
    EXPECT_EQ(Field->FieldBounds->GetUnscaledBoxExtent(), FVector(151, 91, 66));

    // Asked again while it runs: refused, nothing changes.
    EXPECT_FALSE(Field->ReprojectAtRuntime());
    EXPECT_EQ(Field->Status, TEXT("Restoring static-mesh placements..."));

    // One second of world time is enough here, as there is no terrain to wait for.
    Tick(30);
    EXPECT_EQ(Field->Status, TEXT("Prepared 3 of 3 points (0 voxel reprojected, 3 static-mesh retained). See PCG spawner diagnostics."));
    EXPECT_EQ(Field->StaticMeshRetainedCount, 3);
    // Done: it may run again.
    EXPECT_TRUE(Field->ReprojectAtRuntime());
}

// The accepted twin of the refused "Resource" case: without a selector, the name in MeshAttribute
// decides.
TEST_F(FPaintFieldReprojectionTest, ASpawnerNamingTheMeshAttributeInItsSettingsIsAccepted)
{
    Field->SpawnerTemplate = SpawnerBy(TEXT("Mesh"), false);
    ASSERT_TRUE(Field->ReprojectAtRuntime());
    EXPECT_EQ(Field->Status, TEXT("Restoring static-mesh placements..."));
    ASSERT_NE(Field->RuntimeGraph, nullptr);
    EXPECT_EQ(Field->RuntimeGraph->GetNodes().Num(), 3);
}

// One voxel placement among three is enough to make the field wait for terrain, which this world
// does not have.
TEST_F(FPaintFieldReprojectionTest, VoxelPlacementsWithoutTheirVoxelWorldTimeOut)
{
    Field->SavedPlacements[1].bStaticMeshSurface = false;
    // One second is the smallest timeout the field accepts.
    Field->RuntimeTimeoutSeconds = 1.0f;
    ASSERT_TRUE(Field->ReprojectAtRuntime());
    EXPECT_EQ(Field->Status, TEXT("Waiting for destination voxel terrain..."));
    // Two nodes more than the three of a static-only field.
    EXPECT_EQ(Field->RuntimeGraph->GetNodes().Num(), 5);

    FLogCapture Capture;
    // 20 frames are about 0.67 s, short of the timeout; the 30 that follow bring the total to
    // about 1.67 s, past it.
    Tick(20);
    EXPECT_EQ(Field->Status, TEXT("Waiting for destination voxel terrain...")) << "still within the timeout";
    Tick(30);
    const TCHAR* TimedOut = TEXT("Runtime reprojection timed out. Check the destination voxel world, stack/layer, and PCG diagnostics.");
    EXPECT_EQ(Field->Status, TimedOut);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTemp")), ELogVerbosity::Error, FString::Printf(TEXT("PCG Paint %s: %s"), *Field->GetPathName(), TimedOut)));
    // Reporting the timeout is not enough: the component must have stopped too, or its graph would
    // go on waiting.
    EXPECT_FALSE(Field->PCGComponent->IsGenerating());
}
}

namespace
{
// What scripts reach of the painted placement field: the runtime reprojection, its one script call
// (the generated-event handler is reflected for the binding only).
const FScriptNameEntry PaintFieldNames[] = {
    {"ARZ_PCGPaintField", "ReprojectAtRuntime", EScriptName::Function},
};
// The snippet assigns the result to a bool, so it covers the return type as well as the name.
const FScriptReachEntry PaintFieldReach[] = {
    {"ARZ_PCGPaintField", "bool Started = Self.ReprojectAtRuntime();"},
};
}

// The helper returns the names that fail, so an empty array is the passing result.
TEST(PaintFieldScripts, EveryNameThePaintFieldGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(PaintFieldNames), TArray<FString>());
}

TEST(PaintFieldScripts, EveryNameThePaintFieldGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("PaintFieldReach"), PaintFieldReach));
}

// A point of interest written as a script starts the field's reprojection.
TEST_F(FPaintFieldReprojectionTest, AScriptStartsTheRuntimeReprojection)
{
    FScriptHost Host;
    // The script turns the bool into 1 or 0 because the helper that runs it hands back an int.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Poi"), TEXT("Poi.as"), "int Start(ARZ_PCGPaintField@ Field) { return Field.ReprojectAtRuntime() ? 1 : 0; }"));
    // The expected optional holds 1, so a call that yields no value fails here just as a refused
    // reprojection, 0, does.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Poi"), "int Start(ARZ_PCGPaintField@)", {Field}), TOptional<int32>(1));
    EXPECT_EQ(Field->Status, TEXT("Restoring static-mesh placements..."));
    EXPECT_EQ(Field->PCGComponent->GetGraph(), Field->RuntimeGraph);
}
