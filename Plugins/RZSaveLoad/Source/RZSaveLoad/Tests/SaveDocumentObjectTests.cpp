/*
 * These tests cover the save-load object itself, without saving any game objects: what Initialize
 * sets up, how file paths are built from the parent chain, how failures spread, and how bad world
 * contexts and path-like names are handled. Parents matter in two ways, since a child's folder
 * lies below its parent's and a child's failure climbs to its ancestors. Make builds an
 * initialized object for most cases, and log capture checks the warnings.
 */
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "HAL/FileManager.h"
#include "Logging/LogCapture.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveLoadObject.h"
#include "SaveTestSupport.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;

class FSaveLoadObjectTest : public FSaveEngineTest
{
protected:
    // The subsystem is the outer and the fixture's world the context. Parent may be null for a
    // top-level save, and an empty Folder makes Initialize use the slot name as the folder.
    URZ_SaveLoadObject* Make(const TCHAR* Slot, URZ_SaveLoadObject* Parent, const TCHAR* Folder)
    {
        URZ_SaveLoadObject* Save = NewObject<URZ_SaveLoadObject>(Subsystem);
        Save->Initialize(GetWorld(), Slot, Parent, Folder);
        return Save;
    }
};

TEST_F(FSaveLoadObjectTest, InitializeTakesTheSettingsSubsystemWorldAndPersistentLevel)
{
    URZ_SaveLoadObject* Save = Make(TEXT("StagingSave"), nullptr, TEXT("World1"));
    EXPECT_EQ(Save->SaveSubsystem, Subsystem);
    EXPECT_EQ(Save->SaveSettings.Get(), GetDefault<URZ_SaveSettings>());
    // The world was passed in, but the context kept is its game instance.
    EXPECT_EQ(Save->WorldContext.Get(), Loop.GetGameInstance());
    EXPECT_EQ(Save->GetWorld(), GetWorld());
    EXPECT_EQ(Save->LevelToSerialize.Get(), GetWorld()->PersistentLevel.Get());
    EXPECT_TRUE(Save->SerializedData);
    // The JSON object exists from the start but is empty, and an empty one does not count as
    // serialized data.
    EXPECT_FALSE(Save->HasSerializedData());
    EXPECT_TRUE(Save->GetOperationResult().bSuccess);
    EXPECT_EQ(Save->GetSavedObjectKinds(), 255);
}

TEST_F(FSaveLoadObjectTest, FilesLieBelowTheFoldersOfTheParentChain)
{
    const FString Root = URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory();
    URZ_SaveLoadObject* World = Make(TEXT("StagingSave"), nullptr, TEXT("World1"));
    URZ_SaveLoadObject* Player = Make(TEXT("P"), World, TEXT("Player1"));
    URZ_SaveLoadObject* Unfoldered = Make(TEXT("Solo"), nullptr, TEXT(""));
    URZ_SaveLoadObject* Inner = Make(TEXT("Deep"), Player, TEXT(""));
    // Initialize has already replaced the empty folder with the slot name "Deep", so it must be
    // cleared afterwards to get a save without a folder of its own.
    Inner->SetFolderName(TEXT(""));

    EXPECT_EQ(World->GetSaveFilePath(), Root / TEXT("World1/StagingSave.json"));
    EXPECT_EQ(Player->GetSaveFolderPath(), Root / TEXT("World1/Player1"));
    EXPECT_EQ(Player->GetSaveFilePath(), Root / TEXT("World1/Player1/P.json"));
    EXPECT_EQ(Unfoldered->GetFolderName(), TEXT("Solo"));
    EXPECT_EQ(Unfoldered->GetSaveFilePath(), Root / TEXT("Solo/Solo.json"));
    // An empty folder adds nothing.
    EXPECT_EQ(Inner->GetSaveFilePath(), Root / TEXT("World1/Player1/Deep.json"));
    EXPECT_EQ(World->GetSaveFileNameWithExtension(), TEXT("StagingSave.json"));

    // Removes a file left by an earlier run, which would make the next check fail.
    IFileManager::Get().Delete(*World->GetSaveFilePath());
    EXPECT_FALSE(World->ExistsOnDisk());
    ASSERT_TRUE(URZ_SaveLoadObject::WriteSaveDocumentFile(TEXT("{}"), World->GetSaveFilePath()));
    EXPECT_TRUE(World->ExistsOnDisk());
    EXPECT_TRUE(World->DoesSaveFileExistOnDisk());
    IFileManager::Get().Delete(*World->GetSaveFilePath());
}

TEST_F(FSaveLoadObjectTest, FailuresClimbTheParentChainAndEachKeepsItsFirstError)
{
    URZ_SaveLoadObject* Grandparent = Make(TEXT("G"), nullptr, TEXT(""));
    URZ_SaveLoadObject* Parent = Make(TEXT("P"), Grandparent, TEXT(""));
    URZ_SaveLoadObject* Child = Make(TEXT("C"), Parent, TEXT(""));

    Parent->ReportFailure(TEXT("parent broke"));
    // An empty message is replaced by a default text. The parent has failed before, so it keeps
    // "parent broke".
    Child->ReportFailure(TEXT(""));
    EXPECT_EQ(Child->GetOperationResult().Error, TEXT("Save operation failed."));
    EXPECT_FALSE(Child->GetOperationResult().bSuccess);
    EXPECT_EQ(Parent->GetOperationResult().Error, TEXT("parent broke"));
    // The walk goes past an ancestor that had already failed.
    EXPECT_EQ(Grandparent->GetOperationResult().Error, TEXT("parent broke"));
    Child->ReportFailure(TEXT("later"));
    EXPECT_EQ(Child->GetOperationResult().Error, TEXT("Save operation failed."));

    // A parent chain that loops back on itself ends the walk instead of spinning.
    Grandparent->SetParentSaveLoadObject(Child);
    // The loop now runs Child, Parent, Grandparent and back to Child. Fresh enters it from
    // outside, so a walk that only watched for its own starting point would never end.
    URZ_SaveLoadObject* Fresh = Make(TEXT("F"), Child, TEXT(""));
    Fresh->ReportFailure(TEXT("fresh"));
    EXPECT_EQ(Fresh->GetOperationResult().Error, TEXT("fresh"));
    // Building the folder path climbs the same looped chain and has to end as well.
    EXPECT_FALSE(Grandparent->GetSaveFolderPath().IsEmpty());
}

TEST_F(FSaveLoadObjectTest, AWorldContextWithoutAWorldChangesNothing)
{
    URZ_SaveLoadObject* Save = Make(TEXT("Ctx"), nullptr, TEXT(""));
    FLogCapture Capture;
    // Neither a null context nor an object without a world may replace the one set by Initialize,
    // which the GetWorld() check below confirms.
    Save->SetWorldContext(nullptr);
    EXPECT_TRUE(Capture.Contains(FName("LogRZ_SaveLoad"), ELogVerbosity::Warning, TEXT("SetWorldContext called with an invalid WorldContextObject.")));
    Save->SetWorldContext(NewObject<UObject>(GetTransientPackage()));
    EXPECT_TRUE(Capture.Contains(FName("LogRZ_SaveLoad"), ELogVerbosity::Warning,
                                 TEXT("SetWorldContext: The provided WorldContextObject does not have a valid world.")));
    EXPECT_EQ(Save->GetWorld(), GetWorld());

    URZ_SaveLoadObject* Orphan = NewObject<URZ_SaveLoadObject>(Subsystem);
    Orphan->Initialize(nullptr, TEXT("Orphan"), nullptr, TEXT(""));
    EXPECT_FALSE(Orphan->LevelToSerialize.IsValid());
    // Drops the warnings captured so far, so the last check can be met only by the GetWorld() call
    // that follows.
    Capture.Clear();
    EXPECT_EQ(Orphan->GetWorld(), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("Orphan"), ELogVerbosity::Warning));
}

TEST_F(FSaveLoadObjectTest, FolderAndSlotNamesCannotLeaveTheSaveDirectory)
{
    const FString Root = URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory();
    struct FRow
    {
        const TCHAR* Slot;
        const TCHAR* Folder;
        // Relative to the save directory.
        const TCHAR* Expected;
    };
    // Dot segments are dropped, not resolved: "a/./b/../c" becomes "a/b/c", where resolving would
    // give "a/c". A leading slash is ignored and a backslash separates folders like a slash. A
    // slot may not add folders, so its slash turns into an underscore, and a slot of only dots
    // becomes underscores.
    const FRow Rows[] = {
        {TEXT("S"), TEXT("LocalPlayerData/Session1"), TEXT("LocalPlayerData/Session1/S.json")},
        {TEXT("S"), TEXT("../../etc"), TEXT("etc/S.json")},
        {TEXT("S"), TEXT("/abs/olute"), TEXT("abs/olute/S.json")},
        {TEXT("S"), TEXT("a/./b/../c"), TEXT("a/b/c/S.json")},
        {TEXT("S"), TEXT("..\\up"), TEXT("up/S.json")},
        {TEXT("../evil"), TEXT("W"), TEXT("W/.._evil.json")},
        {TEXT(".."), TEXT("W"), TEXT("W/__.json")},
    };
    FLogCapture Capture;
    for (const FRow& Row : Rows)
    {
        URZ_SaveLoadObject* Save = Make(Row.Slot, nullptr, Row.Folder);
        EXPECT_EQ(Save->GetSaveFilePath(), Root / Row.Expected) << Row.Folder << " " << Row.Slot;
    }
    // Seven rows but six warnings: the first row needs no change, and a nested folder such as
    // "LocalPlayerData/Session1" is allowed.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 6);
    // The slot name itself, and the header record named after it, stay as given.
    EXPECT_EQ(Make(TEXT("../evil"), nullptr, TEXT("W"))->GetSaveFileName(), TEXT("../evil"));
}
