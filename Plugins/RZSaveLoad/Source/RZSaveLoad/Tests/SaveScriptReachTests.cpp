// What scripts reach of the save system: the save-load object's save and load path and queries,
// the subsystem's registry and save game, the save library, the handlers' script events and the
// player save component. A script creates a save slot, saves it and, once written, finds and
// reads it back.

#include "Async/TaskGraphInterfaces.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveLoadObject.h"
#include "SaveTestSupport.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

namespace
{
// The save-load object's functions, the subsystem's registry, save game and files-changed event,
// the listed save file and the library, the handler's script events and its owner, and the
// destroyed-actor registration. The accessor GetOnSaveFilesChanged hands out the event by reference,
// which the script bindings cannot carry (a reflected function returns a copy), so scripts bind to
// OnSaveFilesChanged itself.
const FScriptNameEntry SaveNames[] = {
    {"URZ_SaveLoadObject", "Save", EScriptName::Function},
    {"URZ_SaveLoadObject", "Load", EScriptName::Function},
    {"URZ_SaveLoadObject", "LoadSlotFromDisk", EScriptName::Function},
    {"URZ_SaveLoadObject", "DeleteSaveFileFromDisk", EScriptName::Function},
    {"URZ_SaveLoadObject", "ReportFailure", EScriptName::Function},
    {"URZ_SaveLoadObject", "IsSavePending", EScriptName::Function},
    {"URZ_SaveLoadObject", "DidSaveSucceed", EScriptName::Function},
    {"URZ_SaveLoadObject", "HasLoadCompleted", EScriptName::Function},
    {"URZ_SaveLoadObject", "DidLoadSucceed", EScriptName::Function},
    {"URZ_SaveLoadObject", "GetOperationError", EScriptName::Function},
    {"URZ_SaveLoadObject", "HasSerializedData", EScriptName::Function},
    {"URZ_SaveLoadObject", "ExistsOnDisk", EScriptName::Function},
    {"URZ_SaveLoadObject", "DoesSaveFileExistOnDisk", EScriptName::Function},
    {"URZ_SaveLoadObject", "GetSaveFileName", EScriptName::Function},
    {"URZ_SaveLoadObject", "GetSaveFileNameWithExtension", EScriptName::Function},
    {"URZ_SaveLoadObject", "GetFolderName", EScriptName::Function},
    {"URZ_SaveLoadObject", "GetSaveFolderPath", EScriptName::Function},
    {"URZ_SaveLoadObject", "GetSaveFilePath", EScriptName::Function},
    {"URZ_SaveLoadObject", "GetParentSaveLoadObject", EScriptName::Function},
    {"URZ_SaveLoadObject", "SetFolderName", EScriptName::Function},
    {"URZ_SaveLoadObject", "SetLevel", EScriptName::Function},
    {"URZ_SaveLoadObject", "SetParentSaveLoadObject", EScriptName::Function},
    {"URZ_SaveLoadObject", "SetWorldContext", EScriptName::Function},
    {"URZ_SaveSubsystem", "FindOrAddGuidByObject", EScriptName::Function},
    {"URZ_SaveSubsystem", "GetObjectByGuid", EScriptName::Function},
    {"URZ_SaveSubsystem", "K2_CreateSaveLoadObject", EScriptName::Function},
    {"URZ_SaveSubsystem", "GetOutermostSaveObject", EScriptName::Function},
    {"URZ_SaveSubsystem", "SetOutermostSaveObject", EScriptName::Function},
    {"URZ_SaveSubsystem", "IsASaveGameActive", EScriptName::Function},
    {"URZ_SaveSubsystem", "OnSaveFilesChanged", EScriptName::Event},
    {"FRZ_SaveFileInfo", "Name", EScriptName::Property},
    {"FRZ_SaveFileInfo", "Path", EScriptName::Property},
    {"FRZ_SaveFileInfo", "LastModified", EScriptName::Property},
    {"FRZ_SaveFileInfo", "Size", EScriptName::Property},
    {"URZ_SaveBlueprintFunctionLibrary", "GetSaveGameDirectory", EScriptName::Function},
    {"URZ_SaveBlueprintFunctionLibrary", "GetSaveSlots", EScriptName::Function},
    {"URZ_SaveBlueprintFunctionLibrary", "GetLatestModifiedSaveFile", EScriptName::Function},
    {"URZ_SaveBlueprintFunctionLibrary", "IsSlotOccupied", EScriptName::Function},
    {"URZ_SaveBlueprintFunctionLibrary", "GetFormattedDateTime", EScriptName::Function},
    {"URZ_SaveBlueprintFunctionLibrary", "GetFormattedFileSize", EScriptName::Function},
    {"URZ_SaveBlueprintFunctionLibrary", "DeleteSave", EScriptName::Function},
    {"URZ_SaveBlueprintFunctionLibrary", "RequestAutoSave", EScriptName::Function},
    {"URZ_SaveLoadHandler", "K2_CanSave", EScriptName::Override},
    {"URZ_SaveLoadHandler", "K2_PrepareSave", EScriptName::Override},
    {"URZ_SaveLoadHandler", "K2_OnSaved", EScriptName::Override},
    {"URZ_SaveLoadHandler", "K2_OnLoaded", EScriptName::Override},
    {"URZ_SaveLoadHandler", "K2_ValidateSave", EScriptName::Override},
    {"URZ_SaveLoadHandler", "K2_ValidateLoaded", EScriptName::Override},
    {"URZ_SaveLoadHandler", "GetSaveLoadObject", EScriptName::Function},
    {"URZ_ActorPersistenceSubsystem", "RegisterDestroyedActor", EScriptName::Function},
};
// Both names are shared by several entries of the table that follows. They are plain strings, so a
// misspelt or renamed type gets past the C++ compiler and shows up only when the tests run.
constexpr const char* SaveObject = "URZ_SaveLoadObject";
// Inside the FSaveEngineTest case at the end of the file the same name means the fixture's member,
// not this string: member names are looked up before namespace ones, which is why Subsystem->
// works there. Code moved out of that fixture would pick up the string instead.
constexpr const char* Subsystem = "URZ_SaveSubsystem";
// Each entry pairs a type name with statements that use a value of that type as Self. They
// exercise argument and result types, so nulls and empty strings are enough as arguments. The
// static library functions sit under FRZ_SaveFileInfo because some of them take such a value,
// which Self supplies. Declarations keep the type's prefix letter, as in URZ_SaveLoadObject@,
// while static calls drop it, as in RZ_SaveLoadObject::StaticClass(). The table is separate from
// SaveNames, so a function added to one has to be added to the other by hand.
const FScriptReachEntry SaveReach[] = {
    {SaveObject, "Self.Save(); Self.Load(); bool Read = Self.LoadSlotFromDisk(); Self.DeleteSaveFileFromDisk(); Self.ReportFailure(\"Bad\");"},
    {SaveObject, "bool B = Self.IsSavePending() || Self.DidSaveSucceed() || Self.HasLoadCompleted() || Self.DidLoadSucceed(); FString E = Self.GetOperationError();"},
    {SaveObject, "bool B = Self.HasSerializedData() || Self.ExistsOnDisk() || Self.DoesSaveFileExistOnDisk();"},
    {SaveObject, "FString N = Self.GetSaveFileName() + Self.GetSaveFileNameWithExtension() + Self.GetFolderName() + Self.GetSaveFolderPath() + Self.GetSaveFilePath();"},
    {SaveObject, "URZ_SaveLoadObject@ P = Self.GetParentSaveLoadObject(); Self.SetParentSaveLoadObject(P); Self.SetFolderName(\"F\"); Self.SetLevel(null); Self.SetWorldContext(null);"},
    {Subsystem, "FGuid G = Self.FindOrAddGuidByObject(Self); UObject@ O = Self.GetObjectByGuid(G);"},
    {Subsystem, "URZ_SaveLoadObject@ S = Self.K2_CreateSaveLoadObject(null, \"Slot\", RZ_SaveLoadObject::StaticClass(), \"\");"},
    {Subsystem, "Self.SetOutermostSaveObject(Self.GetOutermostSaveObject()); bool B = Self.IsASaveGameActive();"},
    {Subsystem, "Self.OnSaveFilesChanged.AddUFunction(null, FName(\"X\"));"},
    {"FRZ_SaveFileInfo", "FString D = RZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(); array<FRZ_SaveFileInfo> Slots; RZ_SaveBlueprintFunctionLibrary::GetSaveSlots(D, Slots, true);"},
    {"FRZ_SaveFileInfo", "RZ_SaveBlueprintFunctionLibrary::GetLatestModifiedSaveFile(\"\", Self); bool B = RZ_SaveBlueprintFunctionLibrary::IsSlotOccupied(\"Slot\");"},
    {"FRZ_SaveFileInfo", "FText T = RZ_SaveBlueprintFunctionLibrary::GetFormattedDateTime(Self); FText S = RZ_SaveBlueprintFunctionLibrary::GetFormattedFileSize(Self);"},
    {"FRZ_SaveFileInfo", "RZ_SaveBlueprintFunctionLibrary::DeleteSave(\"\"); RZ_SaveBlueprintFunctionLibrary::RequestAutoSave(null, \"\");"},
    {"URZ_SaveLoadHandler", "URZ_SaveLoadObject@ O = Self.GetSaveLoadObject();"},
    {"URZ_PlayerSaveComponent", "Self.InitializeFrom(null); URZ_ServerPlayerSaveLoadObject@ D = Self.GetServerPlayerData(null); Self.SaveServerPlayerData(null); Self.LoadPlayerData(null, null);"},
};

// The handler's script events, each overridden by a script class.
const char* const SaveOverrides = R"(
class UReachSaveHandler : URZ_SaveLoadHandler
{
    bool K2_CanSave(UObject@ ObjectToSave) const override { return ObjectToSave !is null; }
    void K2_PrepareSave(UObject@ ObjectToSave) const override {}
    void K2_OnSaved(UObject@ SavedObject) const override {}
    void K2_OnLoaded(UObject@ LoadedObject) const override {}
    bool K2_ValidateSave(UObject@ Object) const override { return true; }
    bool K2_ValidateLoaded(UObject@ Object) const override { return true; }
}
)";

// Two functions rather than one, because Save only starts the write and the C++ side has to let it
// finish between the calls. No script variable carries the slot across: Start hands it to the
// subsystem and Check fetches it from there. Both return -1 when they have no slot, and Check also
// when the write is still pending. Check packs three results into decimal digits, so one number
// tells which step failed. The tens digit needs exactly one listed file, so a second save in the
// listing turns it to 0.
const char* const SlotScript = R"(
// Makes the slot, keeps it as the running save game and starts its write.
int Start(URZ_SaveSubsystem@ Saves, UObject@ World)
{
    URZ_SaveLoadObject@ Slot = Saves.K2_CreateSaveLoadObject(World, "ScriptSlot", RZ_SaveLoadObject::StaticClass(), "Scripted");
    if (Slot is null) return -1;
    Saves.SetOutermostSaveObject(Slot);
    Slot.Save();
    return Saves.IsASaveGameActive() ? 1 : 0;
}

// After the write: whether it succeeded, the library lists it in its folder, and it reads back.
int Check(URZ_SaveSubsystem@ Saves)
{
    URZ_SaveLoadObject@ Slot = Saves.GetOutermostSaveObject();
    if (Slot is null || Slot.IsSavePending()) return -1;
    array<FRZ_SaveFileInfo> Slots;
    RZ_SaveBlueprintFunctionLibrary::GetSaveSlots(RZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), Slots, true);
    int Listed = (Slots.length() == 1 && Slots[0].Name == "ScriptSlot") ? 1 : 0;
    return (Slot.DidSaveSucceed() ? 100 : 0) + Listed * 10 + (Slot.LoadSlotFromDisk() ? 1 : 0);
}
)";
}

TEST(SaveScripts, EveryNameTheSaveSystemGivesScriptsIsReachable)
{
    // The result is a list of strings that must be empty, so a single unreachable name is enough
    // to fail.
    EXPECT_EQ(FindNamesScriptsCannotReach(SaveNames), TArray<FString>());
}

// Goes further than the name lookup above: the argument types, return types and handles in the
// snippets must also fit what is bound, so a changed signature can fail here even when the name is
// still found.
TEST(SaveScripts, EveryNameTheSaveSystemGivesScriptsCompiles)
{
    // One host serves both modules, and their different names keep them apart. The checks are
    // EXPECT, so a failure in the snippets still lets the overrides be tried.
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SaveReach"), SaveReach));
    // Overrides need a script class, which cannot be written as statements on Self, so they are
    // compiled as a module of their own. AngelScript rejects a method marked override that matches
    // nothing in the base class, so a changed parameter, return type or const on a handler event
    // stops this module from building.
    EXPECT_TRUE(Host.LoadModuleSource(TEXT("SaveOverrides"), TEXT("SaveOverrides.as"), SaveOverrides));
}

// Takes one slot through three stages: Start creates and saves it, the C++ side waits for the
// write, and Check reports the outcome. The lines after that question the same slot from C++, so
// the script's own answer is not the only evidence.
TEST_F(FSaveEngineTest, AScriptSavesASlotAndReadsItBackOnceWritten)
{
    FScriptHost Host;
    // ASSERT, because both later calls look up their functions in this module.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Slots"), TEXT("Slots.as"), SlotScript));
    // The declaration string has to match the script's signature, and the arguments follow in its
    // order. Comparing with a TOptional means that a call yielding no value fails just as -1 or 0
    // does.
    ASSERT_EQ(RunScriptIntFunction(Host, TEXT("Slots"), "int Start(URZ_SaveSubsystem@, UObject@)", {Subsystem, GetWorld()}), TOptional<int32>(1));
    // The order matters: work on the pool may queue a follow-up for the game thread, and draining
    // that queue first would miss it. If the save still counted as pending afterwards, Check would
    // return -1.
    GThreadPool->WaitForIdle();
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);

    // 111 is 100 for the successful save, 10 for the single listed file named ScriptSlot and 1 for
    // the read from disk. If only the listing failed the result would be 101, and if only the read
    // failed, 110.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Slots"), "int Check(URZ_SaveSubsystem@)", {Subsystem}), TOptional<int32>(111));
    const URZ_SaveLoadObject* Slot = Subsystem->GetOutermostSaveObject();
    ASSERT_NE(Slot, nullptr);
    EXPECT_TRUE(Slot->ExistsOnDisk());
    // This is a comparison of text, so both paths must be built in the same form, both relative or
    // both absolute.
    EXPECT_TRUE(Slot->GetSaveFilePath().StartsWith(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory()));
    // Takes the slot back out of the subsystem, where Start put it, so that it does not remain the
    // running save game after the test.
    Subsystem->SetOutermostSaveObject(nullptr);
}
