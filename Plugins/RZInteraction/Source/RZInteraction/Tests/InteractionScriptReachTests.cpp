// What scripts reach of interaction: the foliage and actor sets they hand the subsystem, the trace
// filter, and the foliage actors they find. A script's foliage map comes back normalized.

#include "InteractionTestWorld.h"
#include "RZ_InteractableFoliage.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

namespace
{
// The subsystem's four operations, the collision settings and the records scripts hand it,
// and what a foliage actor tells scripts.
const FScriptNameEntry InteractionNames[] = {
    {"URZ_InteractionSubsystem", "ApplyCollisionToFoliage", EScriptName::Function},
    {"URZ_InteractionSubsystem", "ApplyCollisionToActor", EScriptName::Function},
    {"URZ_InteractionSubsystem", "FilterTraceResultByValidSnapshots", EScriptName::Function},
    {"URZ_InteractionSubsystem", "GetActorsWithEnabledCollision", EScriptName::Function},
    {"FInteractableCollisionSettings", "CollisionChannel", EScriptName::AssignableProperty},
    {"FMeshInstancedSnapshots", "Indices", EScriptName::AssignableProperty},
    {"FInstancedMeshInteractableData", "Actor", EScriptName::AssignableProperty},
    {"FInstancedMeshInteractableData", "MeshInstancedSnapshots", EScriptName::AssignableProperty},
    {"ARZ_InteractableFoliage", "MeshComponent", EScriptName::Property},
    {"ARZ_InteractableFoliage", "GetComponentAndIndex", EScriptName::Function},
    {"ARZ_InteractableFoliage", "GetMesh", EScriptName::Function},
};
constexpr const char* Interaction = "URZ_InteractionSubsystem";
// Each row pairs a type with script statements that use Self as a value of that type. Results go
// into typed locals, so a row depends on parameter and return types as well as on the names. This
// table and InteractionNames are separate: a new entry in one does not add itself to the other.
const FScriptReachEntry InteractionReach[] = {
    {Interaction, "map<UInstancedStaticMeshComponent@, FMeshInstancedSnapshots> M; FInteractableCollisionSettings S; Self.ApplyCollisionToFoliage(M, S);"},
    {Interaction, "array<AActor@> A; FInteractableCollisionSettings S; Self.ApplyCollisionToActor(A, S); array<AActor@> On = Self.GetActorsWithEnabledCollision();"},
    {Interaction, "array<FHitResult> Hits; Self.FilterTraceResultByValidSnapshots(Hits);"},
    {"FInteractableCollisionSettings", "Self.CollisionChannel = ECollisionChannel::ECC_Camera;"},
    {"FMeshInstancedSnapshots", "array<int> I = Self.Indices; map<int, ARZ_InteractableFoliage@> F = Self.InteractableFoliage;"},
    {"FInstancedMeshInteractableData", "AActor@ A = Self.Actor; FMeshInstancedSnapshots S = Self.MeshInstancedSnapshots;"},
    {"ARZ_InteractableFoliage", "UInstancedStaticMeshComponent@ C; int I; Self.GetComponentAndIndex(C, I); UStaticMesh@ M = Self.GetMesh(); UStaticMeshComponent@ R = Self.MeshComponent;"},
    {"FHitResult", "AActor@ A = Self.HitObjectHandle; float D = Self.Distance; FVector L = Self.ImpactPoint;"},
};
}

TEST(InteractionScripts, EveryNameInteractionGivesScriptsIsReachable)
{
    // The result is a list of names, so one name in it is enough to fail the test.
    EXPECT_EQ(FindNamesScriptsCannotReach(InteractionNames), TArray<FString>());
}

TEST(InteractionScripts, EveryNameInteractionGivesScriptsCompiles)
{
    // The host is local to the test, so the module built here ends with it and cannot meet a
    // module of another test.
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("InteractionReach"), InteractionReach));
}

// A script chooses instances of a component, hands its map over and reads back what was kept.
class FInteractionScriptTest : public FInteractionWorldTest
{
};

// The script asks for 5, 3, 3, -1 and 12 on a component with ten instances. The indices -1 and 12
// lie outside 0 to 9, the second 3 is a duplicate, and the rest comes back sorted as 3, 5. The
// script packs that into one number, 3 * 10 + 5 = 35. Any other count returns 100 plus the count,
// so an untouched list would give 105 and the failure shows how many were kept.
TEST_F(FInteractionScriptTest, AScriptsFoliageMapComesBackNormalizedWithActorsPlaced)
{
    UInstancedStaticMeshComponent* Bushes = MakeFoliage(MakeMesh(TEXT("ScriptBush")), 10);
    FScriptHost Host;
    // The assertion stops the test here if the source does not load, so the run below has a module
    // to call. The script reads Wanted again after the call, not its local Chosen, because the map
    // it handed over is the one that carries the result.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Foliage"), TEXT("Foliage.as"), R"(
        int Run(URZ_InteractionSubsystem@ Interaction, UInstancedStaticMeshComponent@ Bushes)
        {
            map<UInstancedStaticMeshComponent@, FMeshInstancedSnapshots> Wanted;
            FMeshInstancedSnapshots Chosen;
            array<int> Indices = {5, 3, 3, -1, 12};
            Chosen.Indices = Indices;
            Wanted[Bushes] = Chosen;
            FInteractableCollisionSettings Settings;
            Interaction.ApplyCollisionToFoliage(Wanted, Settings);
            array<int> Kept = Wanted[Bushes].Indices;
            if (Kept.length() != 2) return 100 + Kept.length();
            return Kept[0] * 10 + Kept[1];
        }
    )"));
    // The declaration string has to match the script's signature, and the arguments follow its
    // order: the subsystem, then the component. An unset optional does not equal 35, so a call
    // without a result fails the comparison too.
    const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Foliage"), "int Run(URZ_InteractionSubsystem@, UInstancedStaticMeshComponent@)", {&Subsystem(), Bushes});
    EXPECT_EQ(Result, TOptional<int32>(35));

    // This looks at the subsystem's own entry for the component, apart from what the script got
    // back. The null assertion has to come before the entry is read.
    const FMeshInstancedSnapshots* Entry = Subsystem().FindMeshInstances(Bushes);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Indices, (TArray<int32>{3, 5}));
    // Two kept indices mean two foliage actors; the dropped and repeated ones get none.
    EXPECT_EQ(Entry->InteractableFoliage.Num(), 2);
}
