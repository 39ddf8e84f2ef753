// What scripts reach of construction: a grid's records and a template's validation. A script
// validates a template with errors of its own already in the array.

#include "Construction/RZ_StructureAsset.h"
#include "Construction/RZ_StructureGridActor.h"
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
    {"URZ_StructureAsset", "array<FString> Errors; bool Valid = Self.ValidateRecords(Errors); int Version = Self.TemplateVersion;"},
    {"FStructureId", "int Id = Self.Id;"},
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
