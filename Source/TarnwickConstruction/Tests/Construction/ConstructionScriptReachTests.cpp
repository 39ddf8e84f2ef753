// What scripts reach of construction: a grid's records and a template's validation. A script
// validates a template with errors of its own already in the array.

#include "Construction/RZ_StructureAsset.h"
#include "Construction/RZ_DronePawn.h"
#include "Construction/RZ_StructureGridActor.h"
#include "Crafting/RZ_ReplicatedRecipeList.h"
#include "Engine/World.h"
#include "GameWorldTestFixture.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
// The record and template fields scripts read, the grid actor's fields, events and operations
// (records, chunks, authored and template records, support and instance visuals), the instance registry's script calls, the construction subsystem's events and
// queries, the drone's script calls and the recipe list's mixin.
const FScriptNameEntry ConstructionNames[] = {
    {"FStructureRecord", "InstanceId", EScriptName::Property},
    {"FStructureRecord", "Flags", EScriptName::Property},
    {"FStructureRecord", "StructureId", EScriptName::Property},
    {"FStructureRecord", "AssetId", EScriptName::Property},
    {"FStructureRecord", "Transform", EScriptName::Property},
    {"FStructureRecord", "ArtMeshOverrideType", EScriptName::Property},
    {"FStructureRecord", "CompoundId", EScriptName::Property},
    {"FStructureRecord", "bGrounded", EScriptName::Property},
    {"FStructureRecord", "bGroundedOnActor", EScriptName::Property},
    {"FStructureRecord", "ParentStructureId", EScriptName::Property},
    {"FStructureRecord", "SocketTag", EScriptName::Property},
    {"FStructureRecord", "bGroundingClassified", EScriptName::Property},
    {"URZ_StructureAsset", "Records", EScriptName::Property},
    {"URZ_StructureAsset", "TemplateVersion", EScriptName::Property},
    {"URZ_StructureAsset", "LocalBounds", EScriptName::Property},
    {"URZ_StructureAsset", "FoundationFootprint", EScriptName::Property},
    {"URZ_StructureAsset", "GroundReferenceZ", EScriptName::Property},
    {"URZ_StructureAsset", "ValidateRecords", EScriptName::Function},
    {"ARZ_StructureGridActor", "Template", EScriptName::Property},
    {"ARZ_StructureGridActor", "TemplateInstanceId", EScriptName::Property},
    {"ARZ_StructureGridActor", "RealizedTemplateVersion", EScriptName::Property},
    {"ARZ_StructureGridActor", "ChunkSerial", EScriptName::Property},
    {"ARZ_StructureGridActor", "bIsPrimaryGridActor", EScriptName::AssignableProperty},
    {"ARZ_StructureGridActor", "bIsRuntimeChunk", EScriptName::AssignableProperty},
    {"ARZ_StructureGridActor", "ReceiveStructureRecordAdded", EScriptName::Override},
    {"ARZ_StructureGridActor", "ReceiveStructureRecordRemoved", EScriptName::Override},
    {"ARZ_StructureGridActor", "ReceiveStructureSupportVisualChanged", EScriptName::Override},
    {"ARZ_StructureGridActor", "ReceiveRebuildStructureInstances", EScriptName::Override},
    {"ARZ_StructureGridActor", "AddStructureRecord", EScriptName::Function},
    {"ARZ_StructureGridActor", "RemoveStructureRecord", EScriptName::Function},
    {"ARZ_StructureGridActor", "FindStructureRecord", EScriptName::Function},
    {"ARZ_StructureGridActor", "GetStructureRecords", EScriptName::Function},
    {"ARZ_StructureGridActor", "GetStructureRecordCount", EScriptName::Function},
    {"ARZ_StructureGridActor", "SetRecordGrounding", EScriptName::Function},
    {"ARZ_StructureGridActor", "MarkAllRecordsDirty", EScriptName::Function},
    {"ARZ_StructureGridActor", "HasReceivedInitialRecords", EScriptName::Function},
    {"ARZ_StructureGridActor", "IsCurrentRecordOwner", EScriptName::Function},
    {"ARZ_StructureGridActor", "GetEstimatedRecordBytes", EScriptName::Function},
    {"ARZ_StructureGridActor", "HasTemplate", EScriptName::Function},
    {"ARZ_StructureGridActor", "ClearEditorPreviewComponents", EScriptName::Function},
    {"ARZ_StructureGridActor", "RefreshChunkRelevance", EScriptName::Function},
    {"ARZ_StructureGridActor", "AuthorRecord", EScriptName::Function},
    {"ARZ_StructureGridActor", "GetAuthoredRecordWorldTransform", EScriptName::Function},
    {"ARZ_StructureGridActor", "RebaseAuthoredRecords", EScriptName::Function},
    {"ARZ_StructureGridActor", "ReassignAuthoredRecordIds", EScriptName::Function},
    {"ARZ_StructureGridActor", "RepairInvalidRecordIds", EScriptName::Function},
    {"ARZ_StructureGridActor", "GetEditorRecords", EScriptName::Function},
    {"ARZ_StructureGridActor", "InitializeTemplate", EScriptName::Function},
    {"ARZ_StructureGridActor", "PrepareLegacyRecordsForSave", EScriptName::Function},
    {"ARZ_StructureGridActor", "FinishLegacyRecordsSave", EScriptName::Function},
    {"ARZ_StructureGridActor", "PublishStructureSupportVisual", EScriptName::Function},
    {"ARZ_StructureGridActor", "CopyStructureSupportVisual", EScriptName::Function},
    {"ARZ_StructureGridActor", "GetActiveStructureSupportVisual", EScriptName::Function},
    {"ARZ_StructureGridActor", "CreateStructureMeshLayerComponent", EScriptName::Function},
    {"ARZ_StructureGridActor", "InitializeStructureInstanceMaterials", EScriptName::Function},
    {"ARZ_StructureGridActor", "WriteStructureInstanceVisuals", EScriptName::Function},
    {"ARZ_StructureGridActor", "SetComponentAffectsNavigation", EScriptName::Function},
    {"URZ_StructureInstanceSubsystem", "RealizeStructure", EScriptName::Function},
    {"URZ_StructureInstanceSubsystem", "RestoreInstancesFromSave", EScriptName::Function},
    {"URZ_StructureInstanceSubsystem", "FlushModifiedInstances", EScriptName::Function},
    {"URZ_StructureInstanceSubsystem", "DumpInstanceRegistry", EScriptName::Function},
    {"URZ_StructureInstanceSubsystem", "HasUnresolvedTemplates", EScriptName::Function},
    {"URZ_StructureInstanceSubsystem", "IsApplyingRecords", EScriptName::Function},
    {"UTarnwickConstructionSubsystem", "OnStructureTilePlaced", EScriptName::Event},
    {"UTarnwickConstructionSubsystem", "OnStructureTileDestroyed", EScriptName::Event},
    {"UTarnwickConstructionSubsystem", "ReceiveShouldCreateSubsystem", EScriptName::Override},
    {"UTarnwickConstructionSubsystem", "FindRecordGrid", EScriptName::Function},
    {"UTarnwickConstructionSubsystem", "FindGridRecord", EScriptName::Function},
    {"UTarnwickConstructionSubsystem", "GetAttachedGridRecords", EScriptName::Function},
    {"UTarnwickConstructionSubsystem", "EnsureStructureIdAtLeast", EScriptName::Function},
    {"ARZ_DronePawn", "InitializeDrone", EScriptName::Function},
    {"ARZ_DronePawn", "EjectDrone", EScriptName::Function},
    {"ARZ_DronePawn", "GetFollowTarget", EScriptName::Function},
    {"ARZ_DronePawn", "IsFollowingTarget", EScriptName::Function},
    {"URZ_ReplicatedRecipeListMixin", "Add", EScriptName::Function},
    {"URZ_ReplicatedRecipeListMixin", "Contains", EScriptName::Function},
    {"URZ_ReplicatedRecipeListMixin", "GetRecipes", EScriptName::Function},
    {"URZ_ReplicatedRecipeListMixin", "GetRevision", EScriptName::Function},
    {"URZ_ReplicatedRecipeListMixin", "IsReady", EScriptName::Function},
    {"URZ_ReplicatedRecipeListMixin", "OnLoaded", EScriptName::Function},
    {"URZ_ReplicatedRecipeListMixin", "Publish", EScriptName::Function},
};
// Names the type of Self for the grid entries in ConstructionReach below.
constexpr const char* Grid = "ARZ_StructureGridActor";
// The stability support graph's operations, every one a function scripts call.
constexpr const char* SupportGraph = "URZ_StructureSupportGraph";
// These entries carry a name and a kind but no signature. Argument and return types are checked
// only for the operations that also appear in ConstructionReach: UpdateRecord, Advance and
// TakeResults.
const FScriptNameEntry SupportGraphNames[] = {
    {SupportGraph, "UpdateRecord", EScriptName::Function},
    {SupportGraph, "RemoveRecord", EScriptName::Function},
    {SupportGraph, "ResetGraph", EScriptName::Function},
    {SupportGraph, "Advance", EScriptName::Function},
    {SupportGraph, "TakeResults", EScriptName::Function},
    {SupportGraph, "HasPendingWork", EScriptName::Function},
    {SupportGraph, "GetSupportChain", EScriptName::Function},
    {SupportGraph, "GetNeighborLocations", EScriptName::Function},
    {SupportGraph, "GetRecordCount", EScriptName::Function},
    {SupportGraph, "GetContactCount", EScriptName::Function},
};
// Each entry pairs a type with statements in which Self is a value of that type. Null handles and
// default ids are enough as arguments, because the statements are there to have their parameter
// types, out parameters and return types checked by the script compiler. The recipe list's
// functions are called through the mixin's namespace, without the U prefix, and take the list as
// their first argument. When a bound signature changes, the matching statement here has to change
// with it.
const FScriptReachEntry ConstructionReach[] = {
    {Grid, "FStructureId Id = Self.AddStructureRecord(FPrimaryAssetId(), FTransform(), FGameplayTag(), FGuid(), true, false, FStructureId(), FGameplayTag());"},
    {Grid, "FStructureRecord Record; bool Found = Self.FindStructureRecord(FStructureId(), Record); bool Removed = Self.RemoveStructureRecord(FStructureId());"},
    {Grid, "array<FStructureRecord> All = Self.GetStructureRecords(); int Count = Self.GetStructureRecordCount();"},
    {Grid, "Self.SetRecordGrounding(FStructureId(), true, false); Self.MarkAllRecordsDirty(); bool Chunk = Self.bIsRuntimeChunk;"},
    {Grid, "Self.PublishStructureSupportVisual(FStructureId(), 80.0f); Self.CopyStructureSupportVisual(FStructureId());"},
    {Grid, "float Support; float Start; bool Active = Self.GetActiveStructureSupportVisual(FStructureId(), Support, Start);"},
    {Grid, "Self.WriteStructureInstanceVisuals(null, 0, 0.0f, 80.0f, 0.0f, true); UInstancedStaticMeshComponent@ Layer = Self.CreateStructureMeshLayerComponent(null);"},
    {Grid, "bool Ready = Self.InitializeStructureInstanceMaterials(null); Self.SetComponentAffectsNavigation(null, false); Self.RefreshChunkRelevance();"},
    {"URZ_StructureSupportGraph", "FRZ_StructureSupportInput Input; Self.UpdateRecord(Input); Self.Advance(2.0); array<FRZ_StructureSupportResult> Done = Self.TakeResults(10);"},
    {"URZ_StructureAsset", "array<FString> Errors; bool Valid = Self.ValidateRecords(Errors); int Version = Self.TemplateVersion;"},
    {"URZ_StructureAsset", "array<FBox2D> Footprint = Self.FoundationFootprint; FBox Bounds = Self.LocalBounds; double Ground = Self.GroundReferenceZ;"},
    {"URZ_StructureInstanceSubsystem", "array<FStructureId> Created; bool Done = Self.RealizeStructure(null, FTransform(), FGuid(), ERZ_StructureRealizationMode::LevelOwned, null, Created);"},
    {"URZ_StructureInstanceSubsystem", "Self.RestoreInstancesFromSave(); Self.FlushModifiedInstances(); Self.DumpInstanceRegistry(); bool P = Self.HasUnresolvedTemplates() || Self.IsApplyingRecords();"},
    {"FStructureId", "int Id = Self.Id;"},
    {"ARZ_DronePawn", "Self.InitializeDrone(null, null); AActor@ Target = Self.GetFollowTarget(); bool Following = Self.IsFollowingTarget(); Self.EjectDrone();"},
    {"ARZ_DronePawn", "Self.ToggleShowMesh(); float Speed = Self.GlobalSpeedModifier; float Radius = Self.FollowSearchRadius;"},
    {"FRZ_ReplicatedRecipeList", "bool Added = RZ_ReplicatedRecipeListMixin::Add(Self, FPrimaryAssetId()); RZ_ReplicatedRecipeListMixin::Publish(Self); RZ_ReplicatedRecipeListMixin::OnLoaded(Self);"},
    {"FRZ_ReplicatedRecipeList", "bool Has = RZ_ReplicatedRecipeListMixin::Contains(Self, FPrimaryAssetId()); array<FPrimaryAssetId> All = RZ_ReplicatedRecipeListMixin::GetRecipes(Self);"},
    {"FRZ_ReplicatedRecipeList", "int64 Revision = RZ_ReplicatedRecipeListMixin::GetRevision(Self); bool Ready = RZ_ReplicatedRecipeListMixin::IsReady(Self);"},
};
}

TEST(ConstructionScripts, EveryNameConstructionGivesScriptsIsReachable)
{
    // The call returns the names that could not be reached, so an empty array means that all the
    // entries were found as the kind they are listed under.
    EXPECT_EQ(FindNamesScriptsCannotReach(ConstructionNames), TArray<FString>());
}

TEST(ConstructionScripts, EveryNameTheSupportGraphGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(SupportGraphNames), TArray<FString>());
}

// Looking a name up does not show that it can be called. Compiling real statements also catches a
// changed parameter list, a lost out parameter or a return type scripts cannot hold.
TEST(ConstructionScripts, EveryNameConstructionGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ConstructionReach"), ConstructionReach));
}

// The template is empty, so validation adds nothing; the script's earlier entry is kept and makes
// the answer false, as for a native caller.
TEST(ConstructionScripts, AScriptsEarlierErrorsSurviveValidation)
{
    // The asset lives in the transient package under a fixed name, so it is collected at the end
    // of the test and does not linger for a later object of that name.
    URZ_StructureAsset* Asset = NewObject<URZ_StructureAsset>(GetTransientPackage(), URZ_StructureAsset::StaticClass(), FName(TEXT("ScriptTemplate")));
    // The pointer here is a plain local that the garbage collector does not see, so the root flag
    // is what keeps the asset alive while the script runs.
    Asset->AddToRoot();
    Asset->TemplateVersion = 1;
    {
        // The inner scope destroys the host before the asset is unrooted and collected, so no
        // script module outlives the object it was handed.
        FScriptHost Host;
        // The result tells which step failed: 0 when an empty array does not validate cleanly, 1
        // when validation answers true despite the earlier entry, 2 when that entry was lost,
        // altered or joined by another, and 3 when all is well. On the good path Fresh stays at
        // length 0 and the answer is true; Errors goes in with one entry, the answer is false, and
        // the same single entry comes back. The array is therefore added to and not cleared.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Validate"), TEXT("Validate.as"), R"(
            int Run(URZ_StructureAsset@ Asset)
            {
                array<FString> Fresh;
                if (!Asset.ValidateRecords(Fresh) || Fresh.length() != 0) return 0;
                array<FString> Errors;
                Errors.insertLast("Checked by the quest script");
                if (Asset.ValidateRecords(Errors)) return 1;
                return Errors.length() == 1 && Errors[0] == "Checked by the quest script" ? 3 : 2;
            }
        )"));
        const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Validate"), "int Run(URZ_StructureAsset@)", {Asset});
        // Comparing with a set optional makes a run that gave no value fail as well, rather than
        // pass for some default number.
        EXPECT_EQ(Result, TOptional<int32>(3));
    }
    // The root flag has to go first, since the engine does not allow a rooted object to be marked
    // as garbage. The collection then removes the asset before the next test starts.
    Asset->RemoveFromRoot();
    Asset->MarkAsGarbage();
    CollectGarbage();
}

// A script reads the template's foundation areas; the template's fields are not its to change.
TEST(ConstructionScripts, AScriptReadsTheFootprintButCannotChangeTheTemplate)
{
    URZ_StructureAsset* Asset = NewObject<URZ_StructureAsset>(GetTransientPackage(), URZ_StructureAsset::StaticClass(), FName(TEXT("FootprintTemplate")));
    Asset->AddToRoot();
    // The two areas differ in size and position, so a script that read them in the wrong order or
    // mixed up the axes would arrive at another sum.
    Asset->FoundationFootprint.Add(FBox2D(FVector2D(-100.0, -50.0), FVector2D(100.0, 50.0)));
    Asset->FoundationFootprint.Add(FBox2D(FVector2D(300.0, 0.0), FVector2D(400.0, 80.0)));
    {
        FScriptHost Host;
        // Assigning the property to a local array copies it, which a read-only field allows. The
        // script answers -1 when the count is wrong or when the second box arrives without its
        // valid flag.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Footprint"), TEXT("Footprint.as"), R"(
            int Run(URZ_StructureAsset@ Asset)
            {
                array<FBox2D> Areas = Asset.FoundationFootprint;
                if (Areas.length() != 2 || !Areas[1].bIsValid) return -1;
                return int(Areas[0].Max.X - Areas[0].Min.X) + int(Areas[1].Max.Y);
            }
        )"));
        // The first box is 100 - (-100) = 200 wide and the second reaches Y = 80, which makes 280.
        // With the boxes swapped the sum would be 100 + 50 = 150.
        EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Footprint"), "int Run(URZ_StructureAsset@)", {Asset}), TOptional<int32>(280));
    }
    // Three ways of writing are tried: changing the array in place, replacing it whole and setting
    // a plain number. They are separate sources because a single module would be refused at the
    // first error and say nothing about the others.
    const char* const Writes[] = {
        "void Write(URZ_StructureAsset@ Asset) { Asset.FoundationFootprint.insertLast(FBox2D()); }",
        "void Write(URZ_StructureAsset@ Asset) { array<FBox2D> Areas; Asset.FoundationFootprint = Areas; }",
        "void Write(URZ_StructureAsset@ Asset) { Asset.GroundReferenceZ = 2.0; }",
    };
    for (const char* Write : Writes)
    {
        // The three attempts share one expectation, so the trace adds the script's source to a
        // failure message to show which write was accepted.
        SCOPED_TRACE(Write);
        // A new host for each attempt keeps a refused module from affecting the next one, which
        // loads under the same name.
        FScriptHost Host;
        // The refusal is expected when the module is loaded, so a forbidden write is caught at
        // compile time and never gets to run.
        EXPECT_FALSE(Host.LoadModuleSource(TEXT("Write"), TEXT("Write.as"), UTF8_TO_TCHAR(Write)));
    }
    EXPECT_EQ(Asset->FoundationFootprint.Num(), 2);
    const FProperty* Property = URZ_StructureAsset::StaticClass()->FindPropertyByName(FName(TEXT("FoundationFootprint")));
    // The next check dereferences the property, so a missing or renamed field has to stop the test
    // here.
    ASSERT_NE(Property, nullptr);
    // All four flags must be present together: the field is shown in the editor but cannot be
    // edited there, and it can be read but not written from Blueprint. Dropping one of the
    // read-only flags would fail this even if the scripts above were still refused.
    EXPECT_TRUE(Property->HasAllPropertyFlags(CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly));
    Asset->RemoveFromRoot();
    Asset->MarkAsGarbage();
    CollectGarbage();
}

// A script's recipe list is changed in place by the functions that take it.
TEST(ConstructionScripts, ARecipeListIsChangedInPlaceByTheScriptsCalls)
{
    FScriptHost Host;
    // The negative results mark early failures: -1 when an empty asset id is accepted into the
    // list, and -2 when the list reports ready before it has been published. Publish and the later
    // queries must act on the same List; if Publish received a copy, the list would still not be
    // ready afterwards.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Recipes"), TEXT("Recipes.as"), R"(
        int Run()
        {
            FRZ_ReplicatedRecipeList List;
            if (RZ_ReplicatedRecipeListMixin::Add(List, FPrimaryAssetId())) return -1;
            if (RZ_ReplicatedRecipeListMixin::IsReady(List)) return -2;
            RZ_ReplicatedRecipeListMixin::Publish(List);
            RZ_ReplicatedRecipeListMixin::Publish(List);
            int Ready = RZ_ReplicatedRecipeListMixin::IsReady(List) ? 1 : 0;
            return Ready + 10 * int(RZ_ReplicatedRecipeListMixin::GetRevision(List));
        }
    )"));
    // Ready counts 1 and each of the two publishes raises the revision by one, giving 1 + 10 * 2 =
    // 21. The second publish counts although nothing was added in between.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Recipes"), "int Run()"), TOptional<int32>(21));
}

// The holders of recipe lists are script classes: a list is a property a script class declares,
// replicated and saved with its holder as a native one would be; the class's own code reads and
// writes it (compiled here).
TEST(ConstructionScripts, AScriptClassHoldsARecipeListAsItsOwnProperty)
{
    FScriptHost Host;
    // Teach copies the property to a local, changes the copy and assigns it back; without that
    // last assignment the bench's own list would stay as it was. The method is compiled but not
    // called in this test, which looks at the declared property instead.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Bench"), TEXT("Bench.as"), R"(
        class AScriptWorkbench : AActor
        {
            UPROPERTY(Replicated, SaveGame) FRZ_ReplicatedRecipeList Recipes;

            int Teach()
            {
                FPrimaryAssetType Type;
                Type.Name = FName("CraftingRecipe");
                FPrimaryAssetId Hammer;
                Hammer.PrimaryAssetType = Type;
                Hammer.PrimaryAssetName = FName("Hammer");
                FRZ_ReplicatedRecipeList List = Recipes;
                RZ_ReplicatedRecipeListMixin::Add(List, Hammer);
                RZ_ReplicatedRecipeListMixin::Publish(List);
                Recipes = List;
                return RZ_ReplicatedRecipeListMixin::GetRecipes(Recipes).length();
            }
        }
    )"));
    UClass* Workbench = Host.FindScriptClass(TEXT("AScriptWorkbench"));
    ASSERT_NE(Workbench, nullptr);
    // CastField passes null through and also gives null for a property of another kind, so the
    // single assertion below covers both a missing property and one that is not a struct.
    const FStructProperty* Recipes = CastField<FStructProperty>(Workbench->FindPropertyByName(FName(TEXT("Recipes"))));
    ASSERT_NE(Recipes, nullptr);
    // The property must use the native struct itself. A separate script-side type with the same
    // fields would not bring the native type's own behaviour with it.
    EXPECT_EQ(Recipes->Struct, FRZ_ReplicatedRecipeList::StaticStruct());
    // The script's Replicated and SaveGame specifiers have to arrive as the engine's flags,
    // because replication and saving go by the flags on the property.
    EXPECT_TRUE(Recipes->HasAllPropertyFlags(CPF_Net | CPF_SaveGame));
}

namespace
{
// A world for scripts that spawn holders: its actors initialized, about to begin play.
class FConstructionScriptWorld : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        // Actors are initialized but play has not begun. Each test calls BeginPlay itself, which
        // lets it spawn a bench on either side of that moment.
        World->InitializeActorsForPlay(FURL(TEXT("GameWorldTestMap")));
        // Spawn answers 1 on success, -1 when no actor was made, -2 when begin play ran before
        // spawning was finished, and -3 when finishing returned another actor. Count adds 100 for
        // each begin play and 1 for each recipe over all benches, so one number shows both.
        // Refused gives each impossible call its own bit, so a wrong sum tells which call returned
        // an object. Class names lose their leading A before StaticClass, as in ScriptBench.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Benches"), TEXT("Benches.as"), R"(
            class AScriptBench : AActor
            {
                UPROPERTY(Replicated, SaveGame) FRZ_ReplicatedRecipeList Recipes;
                int BeganPlay = 0;

                // Begin play teaches the bench its recipe, once.
                void ReceiveBeginPlay() override
                {
                    BeganPlay += 1;
                    FPrimaryAssetType Type;
                    Type.Name = FName("CraftingRecipe");
                    FPrimaryAssetId Saw;
                    Saw.PrimaryAssetType = Type;
                    Saw.PrimaryAssetName = FName("Saw");
                    FRZ_ReplicatedRecipeList List = Recipes;
                    RZ_ReplicatedRecipeListMixin::Add(List, Saw);
                    RZ_ReplicatedRecipeListMixin::Publish(List);
                    Recipes = List;
                }
            }

            int Spawn(UObject@ Context)
            {
                FTransform Where;
                AActor@ Bench = GameplayStatics::BeginDeferredActorSpawnFromClass(Context, ScriptBench::StaticClass(), Where,
                                                                                   ESpawnActorCollisionHandlingMethod::AlwaysSpawn, null);
                if (Bench is null) return -1;
                if (cast<AScriptBench>(Bench).BeganPlay != 0) return -2;
                return GameplayStatics::FinishSpawningActor(Bench, Where) is Bench ? 1 : -3;
            }

            // The benches of the context's world, found through their native class and cast to the script's.
            int Count(UObject@ Context)
            {
                array<AActor@> Actors;
                GameplayStatics::GetAllActorsOfClass(Context, Actor::StaticClass(), Actors);
                int Result = 0;
                for (uint Index = 0; Index < Actors.length(); ++Index)
                {
                    AScriptBench@ Bench = cast<AScriptBench>(Actors[Index]);
                    if (Bench is null) continue;
                    Result += 100 * Bench.BeganPlay + RZ_ReplicatedRecipeListMixin::GetRecipes(Bench.Recipes).length();
                }
                return Result;
            }

            int Refused(UObject@ Context)
            {
                FTransform Where;
                int Result = 0;
                if (GameplayStatics::BeginDeferredActorSpawnFromClass(Context, null, Where, ESpawnActorCollisionHandlingMethod::AlwaysSpawn, null) is null) Result += 1;
                if (GameplayStatics::BeginDeferredActorSpawnFromClass(Context, Object::StaticClass(), Where, ESpawnActorCollisionHandlingMethod::AlwaysSpawn, null) is null) Result += 2;
                if (GameplayStatics::BeginDeferredActorSpawnFromClass(null, ScriptBench::StaticClass(), Where, ESpawnActorCollisionHandlingMethod::AlwaysSpawn, null) is null) Result += 4;
                if (GameplayStatics::FinishSpawningActor(null, Where) is null) Result += 8;
                return Result;
            }
        )"));
    }
    // The order matters: the world goes first, taking the spawned benches with it, and only then
    // is the module that defines their class discarded.
    void TearDown() override
    {
        // World can still be null when the base SetUp failed, as TearDown runs even after a fatal
        // failure there.
        if (World && IsValid(World)) World->DestroyWorld(false);
        // Clearing the pointer keeps the base TearDown from working on a world that has already
        // been destroyed.
        World = nullptr;
        Host.DiscardModule(TEXT("Benches"));
        FGameWorldTest::TearDown();
    }

    // The world is passed as the one argument, so a function run this way must take a single
    // UObject@ and be defined in the Benches module.
    TOptional<int32> Run(const char* Declaration) { return RunScriptIntFunction(Host, TEXT("Benches"), Declaration, {World}); }

    // One host serves the whole test, so the benches spawned by one Run call are still of the
    // class that the next call casts to.
    FScriptHost Host;
};
}

// A script spawns a holder of its own class: construction is finished by the script, begin play
// reaches the class's override (in a playing world at once, otherwise when the world begins play),
// and a cast from the native handle reaches the holder's script part and its list.
TEST_F(FConstructionScriptWorld, AScriptSpawnsAHolderThatHearsBeginPlay)
{
    // The bench is spawned before play begins, so finishing it must not call its begin play yet;
    // the count of 0 that follows shows that it has neither begun nor learned a recipe.
    EXPECT_EQ(Run("int Spawn(UObject@)"), TOptional<int32>(1));
    EXPECT_EQ(Run("int Count(UObject@)"), TOptional<int32>(0)) << "the world has not begun play";
    World->BeginPlay();
    // The waiting bench now hears begin play once and learns one recipe: 100 * 1 + 1 = 101.
    EXPECT_EQ(Run("int Count(UObject@)"), TOptional<int32>(101));
    // In a world already in play, finishing the spawn starts the bench at once, with no further
    // BeginPlay call on the world.
    EXPECT_EQ(Run("int Spawn(UObject@)"), TOptional<int32>(1));
    // Two benches at 101 each make 202. Had the first one heard begin play again, the hundreds
    // would show at least 3.
    EXPECT_EQ(Run("int Count(UObject@)"), TOptional<int32>(202));
}

TEST_F(FConstructionScriptWorld, SpawnsThatCannotBeMadeGiveNull)
{
    // Play has begun, so the spawns below fail because of their arguments and not because the
    // world is not ready.
    World->BeginPlay();
    // The sum is 1 for a null class, 2 for a class that is not an actor, 4 for a null context and
    // 8 for finishing a null actor. A result of 13, for example, would mean that the non-actor
    // class was accepted.
    EXPECT_EQ(Run("int Refused(UObject@)"), TOptional<int32>(15));
    // A refused spawn must not leave a half-made bench behind. A bench that had begun play would
    // add at least 100 here.
    EXPECT_EQ(Run("int Count(UObject@)"), TOptional<int32>(0));
}
