// What scripts reach of construction: a grid's records and a template's validation. A script
// validates a template with errors of its own already in the array.

#include "Construction/RZ_StructureAsset.h"
#include "Construction/RZ_DronePawn.h"
#include "Construction/RZ_StructureGridActor.h"
#include "Crafting/RZ_ReplicatedRecipeList.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <angelscript.h>

#include <gtest/gtest.h>

namespace
{
constexpr const char* Grid = "ARZ_StructureGridActor";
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
    {"FStructureId", "int Id = Self.Id;"},
    {"ARZ_DronePawn", "Self.InitializeDrone(null, null); AActor@ Target = Self.GetFollowTarget(); bool Following = Self.IsFollowingTarget(); Self.EjectDrone();"},
    {"ARZ_DronePawn", "Self.ToggleShowMesh(); float Speed = Self.GlobalSpeedModifier; float Radius = Self.FollowSearchRadius;"},
    {"FRZ_ReplicatedRecipeList", "bool Added = RZ_ReplicatedRecipeListMixin::Add(Self, FPrimaryAssetId()); RZ_ReplicatedRecipeListMixin::Publish(Self); RZ_ReplicatedRecipeListMixin::OnLoaded(Self);"},
    {"FRZ_ReplicatedRecipeList", "bool Has = RZ_ReplicatedRecipeListMixin::Contains(Self, FPrimaryAssetId()); array<FPrimaryAssetId> All = RZ_ReplicatedRecipeListMixin::GetRecipes(Self);"},
    {"FRZ_ReplicatedRecipeList", "int64 Revision = RZ_ReplicatedRecipeListMixin::GetRevision(Self); bool Ready = RZ_ReplicatedRecipeListMixin::IsReady(Self);"},
};
}

TEST(ConstructionScripts, EveryNameConstructionGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ConstructionReach"), ConstructionReach));
}

// The template is empty, so validation adds nothing; the script's earlier entry is kept and makes
// the answer false, as for a native caller.
TEST(ConstructionScripts, AScriptsEarlierErrorsSurviveValidation)
{
    URZ_StructureAsset* Asset = NewObject<URZ_StructureAsset>(GetTransientPackage(), URZ_StructureAsset::StaticClass(), FName(TEXT("ScriptTemplate")));
    Asset->AddToRoot();
    Asset->TemplateVersion = 1;
    {
        FScriptHost Host;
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
        AngelScript::asIScriptModule* Module = Host.GetEngine()->GetModule("Validate", AngelScript::asGM_ONLY_IF_EXISTS);
        AngelScript::asIScriptFunction* Run = Module ? Module->GetFunctionByDecl("int Run(URZ_StructureAsset@)") : nullptr;
        ASSERT_NE(Run, nullptr);
        AngelScript::asIScriptContext* Context = Host.AcquireContext();
        Context->Prepare(Run);
        Context->SetArgObject(0, FScriptHost::HandleOfObject(Asset));
        const bool bRan = Host.Execute(Context);
        EXPECT_TRUE(bRan);
        EXPECT_EQ(bRan ? Context->GetReturnDWord() : 0u, 3u);
        Host.ReleaseContext(Context);
    }
    Asset->RemoveFromRoot();
    Asset->MarkAsGarbage();
    CollectGarbage();
}

// A script's recipe list is changed in place by the functions that take it.
TEST(ConstructionScripts, ARecipeListIsChangedInPlaceByTheScriptsCalls)
{
    FScriptHost Host;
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
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Recipes"), "int Run()"), TOptional<int32>(21));
}

// The holders of recipe lists are script classes: a list is a property a script class declares,
// replicated and saved with its holder as a native one would be; the class's own code reads and
// writes it (compiled here).
TEST(ConstructionScripts, AScriptClassHoldsARecipeListAsItsOwnProperty)
{
    FScriptHost Host;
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
    const FStructProperty* Recipes = CastField<FStructProperty>(Workbench->FindPropertyByName(FName(TEXT("Recipes"))));
    ASSERT_NE(Recipes, nullptr);
    EXPECT_EQ(Recipes->Struct, FRZ_ReplicatedRecipeList::StaticStruct());
    EXPECT_TRUE(Recipes->HasAllPropertyFlags(CPF_Net | CPF_SaveGame));
}
