#include "Async/TaskGraphInterfaces.h"
#include "Engine/Level.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveFileWriter.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveUtilities.h"
#include "SaveTestSupport.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <limits>

using namespace SaveTestSupport;

// A barrel with one saved number.
class ASaveWriteTestBarrel : public AActor
{
    DECLARE_CLASS(ASaveWriteTestBarrel, AActor)

public:
    int32 Fill = 0;
};
IMPLEMENT_CLASS(ASaveWriteTestBarrel).Property("Fill", &ThisClass::Fill, CPF_SaveGame);

// Writes and restores the barrels it is given.
class USaveWriteTestSave : public URZ_SaveLoadObject
{
    DECLARE_CLASS(USaveWriteTestSave, URZ_SaveLoadObject)

public:
    void SaveData() override
    {
        for (UObject* Object : ToSave) SaveObjectToJson(Object, SerializedData);
    }
    void LoadData() override
    {
        for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries()) StartLoadingObject(Entry);
    }
    TArray<UObject*> ToSave;
};
IMPLEMENT_CLASS(USaveWriteTestSave);

namespace
{
bool GFailPrepareSave = false;
}

// Counts the subsystem's files-changed event.
class USaveWriteTestListener : public UObject
{
    DECLARE_CLASS(USaveWriteTestListener, UObject)

public:
    void OnFilesChanged() { ++Calls; }
    int32 Calls = 0;
};
IMPLEMENT_CLASS(USaveWriteTestListener).Function("OnFilesChanged", &ThisClass::OnFilesChanged);

// Fails the save while the barrel is collected, when told to.
class USaveWriteTestFailingHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(USaveWriteTestFailingHandler, URZ_SaveLoadHandler)

public:
    void PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record) override
    {
        if (GFailPrepareSave) GetSaveLoadObject()->ReportFailure(TEXT("The barrel is leaking."));
    }
};
IMPLEMENT_CLASS(USaveWriteTestFailingHandler);

class FSaveWriteTest : public FSaveEngineTest
{
protected:
    void SetUp() override
    {
        FSaveEngineTest::SetUp();
        if (HasFatalFailure()) return;
        Classes = MakeUnique<FScopedSaveClasses>(
            std::initializer_list<FSaveLoadHandlerInfo>{Entry(ASaveWriteTestBarrel::StaticClass(), USaveWriteTestFailingHandler::StaticClass())});
        GFailPrepareSave = false;
        Barrel = GetWorld()->SpawnActor<ASaveWriteTestBarrel>();
        Barrel->Fill = 40;
        ++SlotCounter;
        Slot = FString::Printf(TEXT("Write%d"), SlotCounter);
    }
    void TearDown() override
    {
        RZ_SaveFileWriter::SetFailBeforeRenameForTesting(false);
        GFailPrepareSave = false;
        Classes = nullptr;
        FSaveEngineTest::TearDown();
    }

    USaveWriteTestSave* MakeSave(const FString& InSlot, const FString& Folder = FString())
    {
        USaveWriteTestSave* Save = NewObject<USaveWriteTestSave>(Subsystem);
        Save->Initialize(GetWorld(), InSlot, nullptr, Folder);
        Save->ToSave = {Barrel};
        return Save;
    }

    static void FinishWrites()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }

    static FString ReadText(const FString& Path)
    {
        FString Text;
        EXPECT_TRUE(FFileHelper::LoadFileToString(Text, *Path));
        return Text;
    }

    // The names of everything in the save's folder.
    static TArray<FString> FolderEntries(const FString& Folder)
    {
        TArray<FString> Names;
        IFileManager::Get().FindFiles(Names, *(Folder / TEXT("*")), true, true);
        return Names;
    }

    // Saves the barrel with Fill and waits for the write; answers the file's text.
    FString SaveGood(int32 Fill)
    {
        Barrel->Fill = Fill;
        USaveWriteTestSave* Save = MakeSave(Slot);
        Save->Save();
        FinishWrites();
        EXPECT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
        return ReadText(Save->GetSaveFilePath());
    }

    static inline int32 SlotCounter = 0;
    FString Slot;
    TUniquePtr<FScopedSaveClasses> Classes;
    ASaveWriteTestBarrel* Barrel = nullptr;
};

TEST_F(FSaveWriteTest, TheOutcomeArrivesOnTheGameThreadWithTheSubsystemsEvents)
{
    USaveWriteTestSave* Save = MakeSave(Slot);
    EXPECT_FALSE(Save->IsSavePending());
    EXPECT_FALSE(Save->DidSaveSucceed());

    TArray<FString> Started, Finished;
    USaveWriteTestListener* Listener = NewObject<USaveWriteTestListener>();
    Listener->AddToRoot();
    const FDelegateHandle StartHandle = Subsystem->OnSaveStarted.AddLambda([&](const FString& Path) { Started.Add(Path); });
    const FDelegateHandle FinishHandle =
        Subsystem->OnSaveFinished.AddLambda([&](const FString& Path, const FString& Error) { Finished.Add(Path + TEXT("|") + Error); });
    Subsystem->GetOnSaveFilesChanged().AddDynamic(Listener, &USaveWriteTestListener::OnFilesChanged);

    Save->Save();
    EXPECT_EQ(Started, TArray<FString>{Save->GetSaveFilePath()});
    EXPECT_TRUE(Save->IsSavePending());
    EXPECT_FALSE(Save->DidSaveSucceed());
    EXPECT_TRUE(Finished.IsEmpty());

    FinishWrites();
    EXPECT_FALSE(Save->IsSavePending());
    EXPECT_TRUE(Save->DidSaveSucceed());
    EXPECT_EQ(Save->GetOperationError(), TEXT(""));
    EXPECT_EQ(Finished, TArray<FString>{Save->GetSaveFilePath() + TEXT("|")});
    EXPECT_EQ(Listener->Calls, 1);
    EXPECT_TRUE(Save->ExistsOnDisk());
    Subsystem->OnSaveStarted.Remove(StartHandle);
    Subsystem->OnSaveFinished.Remove(FinishHandle);
    Subsystem->GetOnSaveFilesChanged().Clear();
    Listener->RemoveFromRoot();
}

TEST_F(FSaveWriteTest, AFailureWhileCollectingLeavesThePreviousFileAsItWas)
{
    const FString Before = SaveGood(40);
    GFailPrepareSave = true;
    Barrel->Fill = 99;
    USaveWriteTestSave* Save = MakeSave(Slot);
    FLogCapture Capture;
    Save->Save();
    FinishWrites();
    EXPECT_FALSE(Save->DidSaveSucceed());
    EXPECT_EQ(Save->GetOperationError(), TEXT("The barrel is leaking."));
    EXPECT_EQ(ReadText(Save->GetSaveFilePath()), Before);
    EXPECT_TRUE(Capture.Contains(TEXT("Save failed: ") + Save->GetSaveFilePath() + TEXT(": The barrel is leaking."), ELogVerbosity::Error));
}

TEST_F(FSaveWriteTest, AWriteThatFailsBeforeItsRenameLeavesThePreviousFileIntactAndLoadable)
{
    const FString Before = SaveGood(40);
    RZ_SaveFileWriter::SetFailBeforeRenameForTesting(true);
    Barrel->Fill = 99;
    USaveWriteTestSave* Save = MakeSave(Slot);
    Save->Save();
    FinishWrites();
    RZ_SaveFileWriter::SetFailBeforeRenameForTesting(false);

    EXPECT_FALSE(Save->DidSaveSucceed());
    EXPECT_EQ(Save->GetOperationError(), TEXT("Failed to save file: ") + Save->GetSaveFilePath() + TEXT(": it could not be put in place: ") + UTF8_TO_TCHAR(std::strerror(EIO)));
    EXPECT_EQ(ReadText(Save->GetSaveFilePath()), Before);
    // No temporary file stays behind.
    EXPECT_EQ(FolderEntries(Save->GetSaveFolderPath()), TArray<FString>{Slot + TEXT(".json")});

    USaveWriteTestSave* Load = MakeSave(Slot);
    Load->Load();
    EXPECT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    EXPECT_EQ(Barrel->Fill, 40);
}

TEST_F(FSaveWriteTest, ATruncatedOrCorruptFileFailsItsLoadAndChangesNothing)
{
    const FString Good = SaveGood(40);
    struct FRow
    {
        const char* Label;
        FString Text;
    };
    const FRow Rows[] = {
        {"truncated", Good.Left(Good.Len() / 2)},
        {"garbage", TEXT("\x01\x02not json at all")},
        {"array", TEXT("[1,2,3]")},
        {"empty", TEXT("")},
    };
    const int32 ActorsBefore = GetWorld()->PersistentLevel->Actors.Num();
    for (const FRow& Row : Rows)
    {
        USaveWriteTestSave* Probe = MakeSave(Slot);
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Row.Text, *Probe->GetSaveFilePath()));
        Barrel->Fill = 5;
        FLogCapture Capture;
        USaveWriteTestSave* Load = MakeSave(Slot);
        Load->Load();
        EXPECT_TRUE(Load->HasLoadCompleted()) << Row.Label;
        EXPECT_FALSE(Load->DidLoadSucceed()) << Row.Label;
        EXPECT_EQ(Load->GetOperationError(), TEXT("Could not read save: ") + Load->GetSaveFilePath() + TEXT(": it is damaged: it is not a JSON object"))
            << Row.Label;
        EXPECT_TRUE(Capture.Contains(TEXT("Failed to deserialize save file ") + Load->GetSaveFilePath(), ELogVerbosity::Warning)) << Row.Label;
        EXPECT_FALSE(Load->HasSerializedData()) << Row.Label;
        EXPECT_EQ(Barrel->Fill, 5) << Row.Label;
        EXPECT_EQ(GetWorld()->PersistentLevel->Actors.Num(), ActorsBefore) << Row.Label;
    }
}

// A host writes one file per player who came and went into each slot, and prunes them later: the
// writer's memory of paths does not grow with them, and a write that started before a newer one
// still gives way however long it takes to arrive.
TEST_F(FSaveWriteTest, PathsWhoseFilesAreGoneAreForgottenWhileAnOlderWriteStillGivesWay)
{
    const FString Folder = FPaths::Combine(FPaths::GetPath(MakeSave(Slot)->GetSaveFilePath()), TEXT("Departed"));
    const FString Kept = FPaths::Combine(Folder, TEXT("Kept.json"));
    const uint64 Older = RZ_SaveFileWriter::BeginWrite(Kept);
    const uint64 Newer = RZ_SaveFileWriter::BeginWrite(Kept);
    ASSERT_TRUE(RZ_SaveFileWriter::WriteAtomically(TEXT("{\"Newer\":1}"), Kept, Newer));
    ASSERT_TRUE(IFileManager::Get().Delete(*Kept));

    constexpr int32 Departed = 1200;
    for (int32 Index = 0; Index < Departed; ++Index)
    {
        const FString Path = FPaths::Combine(Folder, FString::Printf(TEXT("Player%d.json"), Index));
        ASSERT_TRUE(RZ_SaveFileWriter::WriteAtomically(TEXT("{}"), Path, RZ_SaveFileWriter::BeginWrite(Path)));
        ASSERT_TRUE(IFileManager::Get().Delete(*Path));
    }
    EXPECT_LE(RZ_SaveFileWriter::NumTrackedPaths(), 300) << "the paths of files that are gone are not all kept";

    // The older write arrives after the newer one's file was pruned: it does not bring the file back.
    ASSERT_TRUE(RZ_SaveFileWriter::WriteAtomically(TEXT("{\"Older\":1}"), Kept, Older));
    EXPECT_FALSE(IFileManager::Get().FileExists(*Kept));
    // A write started now lands.
    ASSERT_TRUE(RZ_SaveFileWriter::WriteAtomically(TEXT("{\"Later\":1}"), Kept, RZ_SaveFileWriter::BeginWrite(Kept)));
    EXPECT_EQ(ReadText(Kept), TEXT("{\"Later\":1}"));
}

TEST_F(FSaveWriteTest, OfTwoSavesOfOnePathTheOneStartedLastStays)
{
    const FString Path = MakeSave(Slot)->GetSaveFilePath();
    const uint64 Older = RZ_SaveFileWriter::BeginWrite(Path);
    const uint64 Newer = RZ_SaveFileWriter::BeginWrite(Path);
    ASSERT_LT(Older, Newer);
    // The newer write finishes first; the older one arrives late and gives way.
    ASSERT_TRUE(RZ_SaveFileWriter::WriteAtomically(TEXT("{\"Newer\":1}"), Path, Newer));
    ASSERT_TRUE(RZ_SaveFileWriter::WriteAtomically(TEXT("{\"Older\":1}"), Path, Older));
    EXPECT_EQ(ReadText(Path), TEXT("{\"Newer\":1}"));
    EXPECT_EQ(FolderEntries(FPaths::GetPath(Path)), TArray<FString>{Slot + TEXT(".json")});

    // Through the save path: two saves started in one frame, the second one's content stays.
    Barrel->Fill = 1;
    USaveWriteTestSave* First = MakeSave(Slot);
    First->Save();
    Barrel->Fill = 2;
    USaveWriteTestSave* Second = MakeSave(Slot);
    Second->Save();
    FinishWrites();
    EXPECT_TRUE(First->DidSaveSucceed());
    EXPECT_TRUE(Second->DidSaveSucceed());
    Barrel->Fill = 0;
    USaveWriteTestSave* Load = MakeSave(Slot);
    Load->Load();
    EXPECT_EQ(Barrel->Fill, 2);
}

TEST_F(FSaveWriteTest, SavesWithoutAParentLandInTheOrderTheirWritesStarted)
{
    // The first save without a parent is held: its file waits (WriteAfter) for a save with a parent
    // whose write starts only once the game thread has taken the outcome of that save's running one.
    USaveWriteTestSave* Holder = MakeSave(Slot + TEXT("_Holder"));
    USaveWriteTestSave* Child = NewObject<USaveWriteTestSave>(Subsystem);
    Child->Initialize(GetWorld(), Slot + TEXT("_Child"), Holder, TEXT("Child"));
    Child->ToSave = {Barrel};
    Child->Save();
    Child->Save();
    USaveWriteTestSave* First = MakeSave(Slot + TEXT("_First"));
    First->WriteAfter(Child);
    First->Save();
    // A later save without a parent.
    USaveWriteTestSave* Second = MakeSave(Slot + TEXT("_Second"));
    Second->Save();
    TArray<FString> Finished;
    const FDelegateHandle FinishHandle =
        Subsystem->OnSaveFinished.AddLambda([&](const FString& Path, const FString& Error) { Finished.Add(FPaths::GetBaseFilename(Path)); });
    const auto OnDisk = [](const URZ_SaveLoadObject* Save) { return IFileManager::Get().FileExists(*Save->GetSaveFilePath()); };

    // While the game thread does not run, the first save cannot end, and the second's file waits.
    const double Until = FPlatformTime::Seconds() + 0.5;
    while (FPlatformTime::Seconds() < Until && !OnDisk(Second)) FPlatformProcess::Sleep(0.005f);
    EXPECT_FALSE(OnDisk(First));
    EXPECT_FALSE(OnDisk(Second)) << *Second->GetSaveFilePath();

    const double Limit = FPlatformTime::Seconds() + 20.0;
    while (FPlatformTime::Seconds() < Limit && (Child->IsSavePending() || First->IsSavePending() || Second->IsSavePending()))
    {
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
        FPlatformProcess::Sleep(0.001f);
    }
    Subsystem->OnSaveFinished.Remove(FinishHandle);
    ASSERT_TRUE(First->DidSaveSucceed()) << *First->GetOperationError();
    ASSERT_TRUE(Second->DidSaveSucceed()) << *Second->GetOperationError();
    EXPECT_TRUE(Child->DidSaveSucceed()) << *Child->GetOperationError();
    const int32 FirstAt = Finished.IndexOfByKey(Slot + TEXT("_First"));
    const int32 SecondAt = Finished.IndexOfByKey(Slot + TEXT("_Second"));
    ASSERT_NE(FirstAt, INDEX_NONE);
    ASSERT_NE(SecondAt, INDEX_NONE);
    EXPECT_LT(FirstAt, SecondAt) << *FString::Join(Finished, TEXT(", "));
}

TEST_F(FSaveWriteTest, ASavesFilesLandTogetherOrNotAtAllAndAFailureNamesItsCause)
{
    // A player's file inside the world's folder, written before the world's file, as a world save does.
    const auto SaveBoth = [this](int32 Fill, USaveWriteTestSave*& OutWorld, USaveWriteTestSave*& OutPlayer) {
        Barrel->Fill = Fill;
        OutPlayer = MakeSave(Slot + TEXT("_Player"), Slot + TEXT("/Players"));
        OutWorld = MakeSave(Slot);
        OutPlayer->Save();
        OutWorld->WriteAfter(OutPlayer);
        OutWorld->Save();
        FinishWrites();
    };
    const auto Read = [](const FString& Path) {
        FString Text;
        return FFileHelper::LoadFileToString(Text, *Path) ? Text : FString(TEXT("<none>"));
    };
    struct FEndFailures
    {
        ~FEndFailures() { RZ_SaveFileWriter::SetFailWritesOfForTesting(FString(), 0); }
    } EndFailures;

    // The first save of the slot, and its world file does not land: the player's file goes too.
    USaveWriteTestSave* World = nullptr;
    USaveWriteTestSave* Player = nullptr;
    World = MakeSave(Slot);
    RZ_SaveFileWriter::SetFailWritesOfForTesting(World->GetSaveFilePath(), ENOSPC);
    SaveBoth(1, World, Player);
    EXPECT_FALSE(World->DidSaveSucceed());
    EXPECT_EQ(World->GetOperationError(), TEXT("Failed to save file: ") + World->GetSaveFilePath() + TEXT(": it could not be written: ") +
                                              UTF8_TO_TCHAR(std::strerror(ENOSPC)));
    EXPECT_FALSE(IFileManager::Get().FileExists(*World->GetSaveFilePath()));
    EXPECT_FALSE(IFileManager::Get().FileExists(*Player->GetSaveFilePath()));

    // A whole save: both files.
    RZ_SaveFileWriter::SetFailWritesOfForTesting(FString(), 0);
    SaveBoth(2, World, Player);
    ASSERT_TRUE(World->DidSaveSucceed()) << *World->GetOperationError();
    ASSERT_TRUE(Player->DidSaveSucceed()) << *Player->GetOperationError();
    const FString WorldBefore = Read(World->GetSaveFilePath());
    const FString PlayerBefore = Read(Player->GetSaveFilePath());

    // The world file fails: the player's file of that save is taken back, the previous save stays whole.
    RZ_SaveFileWriter::SetFailWritesOfForTesting(World->GetSaveFilePath(), ENOSPC);
    SaveBoth(3, World, Player);
    EXPECT_FALSE(World->DidSaveSucceed());
    EXPECT_TRUE(World->GetOperationError().EndsWith(UTF8_TO_TCHAR(std::strerror(ENOSPC)))) << *World->GetOperationError();
    EXPECT_EQ(Read(World->GetSaveFilePath()), WorldBefore);
    EXPECT_EQ(Read(Player->GetSaveFilePath()), PlayerBefore);

    // The player's file fails: the world file is not written either.
    RZ_SaveFileWriter::SetFailWritesOfForTesting(Player->GetSaveFilePath(), ENOSPC);
    SaveBoth(4, World, Player);
    EXPECT_FALSE(Player->DidSaveSucceed());
    EXPECT_TRUE(Player->GetOperationError().EndsWith(UTF8_TO_TCHAR(std::strerror(ENOSPC)))) << *Player->GetOperationError();
    EXPECT_FALSE(World->DidSaveSucceed());
    EXPECT_TRUE(World->GetOperationError().StartsWith(TEXT("A file of this save was not written (") + Player->GetSaveFilePath()))
        << *World->GetOperationError();
    EXPECT_EQ(Read(World->GetSaveFilePath()), WorldBefore);
    EXPECT_EQ(Read(Player->GetSaveFilePath()), PlayerBefore);

    // Both land again once writes succeed, and the world loads what was saved last.
    RZ_SaveFileWriter::SetFailWritesOfForTesting(FString(), 0);
    SaveBoth(5, World, Player);
    ASSERT_TRUE(World->DidSaveSucceed()) << *World->GetOperationError();
    Barrel->Fill = 0;
    USaveWriteTestSave* Load = MakeSave(Slot);
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    EXPECT_EQ(Barrel->Fill, 5);
}

TEST_F(FSaveWriteTest, SlotNamesThatAreNoUsableFileNameFailTheSaveAndTheLoadAndWriteNothing)
{
    struct FRow
    {
        const char* Label;
        FString SlotName;
    };
    // Names with a separator would share one file ("a/b" and "a\\b" both became "a_b").
    const FRow Rows[] = {
        {"empty", TEXT("")},           {"very long", FString::ChrN(240, 'x')}, {"slash", TEXT("a/b")},   {"backslash", TEXT("a\\b")},
        {"parent", TEXT("../escape")}, {"absolute", TEXT("/abs/olute")},       {"dot dot", TEXT("..")},
    };
    // The control: the name both of those became is a name of its own, and it saves and loads.
    Barrel->Fill = 4;
    USaveWriteTestSave* Good = MakeSave(TEXT("a_b"), TEXT("BadSlots"));
    Good->Save();
    FinishWrites();
    ASSERT_TRUE(Good->DidSaveSucceed()) << *Good->GetOperationError();
    for (const FRow& Row : Rows)
    {
        USaveWriteTestSave* Save = MakeSave(Row.SlotName, TEXT("BadSlots"));
        Save->Save();
        FinishWrites();
        EXPECT_FALSE(Save->DidSaveSucceed()) << Row.Label;
        EXPECT_TRUE(Save->GetOperationError().StartsWith(TEXT("Save slot name is not usable as a file name"))) << Row.Label;
        EXPECT_FALSE(IFileManager::Get().DirectoryExists(*Save->GetSaveFolderPath()) && Save->GetSaveFolderPath() != Good->GetSaveFolderPath())
            << Row.Label;
        Barrel->Fill = 0;
        USaveWriteTestSave* Load = MakeSave(Row.SlotName, TEXT("BadSlots"));
        Load->Load();
        EXPECT_FALSE(Load->DidLoadSucceed()) << Row.Label;
        EXPECT_TRUE(Load->GetOperationError().StartsWith(TEXT("Save slot name is not usable as a file name"))) << Row.Label << " "
                                                                                                             << *Load->GetOperationError();
        EXPECT_EQ(Barrel->Fill, 0) << Row.Label;
    }
    USaveWriteTestSave* Again = MakeSave(TEXT("a_b"), TEXT("BadSlots"));
    Again->Load();
    ASSERT_TRUE(Again->DidLoadSucceed()) << *Again->GetOperationError();
    EXPECT_EQ(Barrel->Fill, 4);
}

// The file's text with one character changed at the first place Find occurs.
static FString ReplacedOnce(const FString& Text, const FString& Find, const FString& With)
{
    const int32 At = Text.Find(Find, ESearchCase::CaseSensitive);
    EXPECT_NE(At, INDEX_NONE) << *Find;
    return At == INDEX_NONE ? Text : Text.Left(At) + With + Text.Mid(At + Find.Len());
}

TEST_F(FSaveWriteTest, TheFileEndsWithTheChecksumOfItsDocumentAndFilesWithoutOneStillLoad)
{
    const FString Text = SaveGood(40);
    EXPECT_TRUE(Text.Contains(TEXT(",\"SaveChecksum\":\""))) << *Text;
    EXPECT_TRUE(Text.EndsWith(TEXT("\"}")));
    EXPECT_EQ(RZ_SaveFileWriter::CheckChecksum(Text), RZ_SaveFileWriter::EChecksum::Valid);

    // A file of before the checksum: the same document without the member.
    const int32 At = Text.Find(TEXT(",\"SaveChecksum\":"), ESearchCase::CaseSensitive);
    USaveWriteTestSave* Load = MakeSave(Slot);
    ASSERT_TRUE(FFileHelper::SaveStringToFile(Text.Left(At) + TEXT("}"), *Load->GetSaveFilePath()));
    Barrel->Fill = 0;
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    EXPECT_EQ(Barrel->Fill, 40);
    // The checksum is no saved object.
    EXPECT_FALSE(Load->SerializedData->HasField(TEXT("SaveChecksum")));
}

TEST_F(FSaveWriteTest, ADamagedNewestFileFallsBackToThePreviousSaveWithAWarning)
{
    SaveGood(40);
    const FString Newest = SaveGood(41);
    USaveWriteTestSave* Probe = MakeSave(Slot);
    EXPECT_TRUE(IFileManager::Get().FileExists(*RZ_SaveFileWriter::BackupPathOf(Probe->GetSaveFilePath())));
    // One changed digit: still JSON, still a usable document, but not what was written.
    ASSERT_TRUE(FFileHelper::SaveStringToFile(ReplacedOnce(Newest, TEXT("[41]"), TEXT("[47]")), *Probe->GetSaveFilePath()));

    Barrel->Fill = 0;
    FLogCapture Capture;
    USaveWriteTestSave* Load = MakeSave(Slot);
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    EXPECT_EQ(Barrel->Fill, 40);
    EXPECT_TRUE(Capture.Contains(TEXT("is damaged: its checksum does not match"), ELogVerbosity::Warning));
    EXPECT_TRUE(Capture.Contains(TEXT("is damaged; loading the save before it from"), ELogVerbosity::Warning));

    // Without a backup the damaged file fails its load and changes nothing.
    IFileManager::Get().Delete(*RZ_SaveFileWriter::BackupPathOf(Probe->GetSaveFilePath()));
    Barrel->Fill = 5;
    USaveWriteTestSave* Again = MakeSave(Slot);
    Again->Load();
    EXPECT_FALSE(Again->DidLoadSucceed());
    EXPECT_EQ(Barrel->Fill, 5);
    // The backup is no slot of its own.
    TArray<FRZ_SaveFileInfo> Files;
    RZ_SaveUtilities::GetSaveFiles(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), Files, false);
    for (const FRZ_SaveFileInfo& File : Files) EXPECT_FALSE(File.Path.EndsWith(TEXT(".bak")));
}

TEST_F(FSaveWriteTest, ADocumentWithoutLayoutsFailsItsLoadAndRestoresNothing)
{
    const FString Text = SaveGood(40);
    TSharedPtr<FJsonObject> Document;
    ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Document));
    Document->RemoveField(TEXT("StructLayouts"));
    FString Without;
    ASSERT_TRUE(URZ_SaveLoadObject::SerializeSaveDocument(Document, Without));
    USaveWriteTestSave* Load = MakeSave(Slot);
    ASSERT_TRUE(URZ_SaveLoadObject::WriteSaveDocumentFile(Without, Load->GetSaveFilePath()));
    Barrel->Fill = 3;
    Load->Load();
    EXPECT_FALSE(Load->DidLoadSucceed());
    EXPECT_EQ(Barrel->Fill, 3);
}

TEST_F(FSaveWriteTest, NewerOrUnreadableVersionsAreRefusedAndOlderOnesUpgraded)
{
    URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
    const TArray<FRZ_SaveVersionInfo> SavedVersions = Settings->SaveVersions;
    Settings->SaveVersions = {FRZ_SaveVersionInfo{1, ERZ_SaveVersionFlags::None}, FRZ_SaveVersionInfo{2, ERZ_SaveVersionFlags::None}};
    const FString Text = SaveGood(40);
    ASSERT_TRUE(Text.Contains(TEXT("\"SaveSystemVersion\":2")));

    struct FRow
    {
        const TCHAR* Version;
        bool bLoads;
        const TCHAR* Message;
    };
    const FRow Rows[] = {
        {TEXT("999999"), false, TEXT("was written by a newer version of the game (save version 999999; this game reads up to 2)")},
        {TEXT("\"x\""), false, TEXT("its save version is not a version number")},
        {TEXT("2.5"), false, TEXT("its save version is not a version number")},
        {TEXT("1"), true, nullptr},
    };
    int32 Upgrades = 0;
    Settings->RegisterSaveUpgrade(2, [&Upgrades](FJsonObject&) { ++Upgrades; return true; });
    for (const FRow& Row : Rows)
    {
        USaveWriteTestSave* Load = MakeSave(Slot);
        ASSERT_TRUE(URZ_SaveLoadObject::WriteSaveDocumentFile(
            ReplacedOnce(Text.Left(Text.Find(TEXT(",\"SaveChecksum\""))) + TEXT("}"), TEXT("\"SaveSystemVersion\":2"),
                         FString(TEXT("\"SaveSystemVersion\":")) + Row.Version),
            Load->GetSaveFilePath()));
        Barrel->Fill = 0;
        FLogCapture Capture;
        Load->Load();
        EXPECT_EQ(Load->DidLoadSucceed(), Row.bLoads) << Row.Version;
        EXPECT_EQ(Barrel->Fill, Row.bLoads ? 40 : 0) << Row.Version;
        if (Row.Message)
        {
            EXPECT_TRUE(Capture.Contains(Row.Message, ELogVerbosity::Warning)) << Row.Version;
        }
    }
    EXPECT_EQ(Upgrades, 1);

    // A breaking version without an upgrade refuses the older file.
    Settings->ClearSaveUpgrades();
    Settings->SaveVersions[1].Flags = ERZ_SaveVersionFlags::BreakingChange;
    USaveWriteTestSave* Load = MakeSave(Slot);
    Barrel->Fill = 0;
    Load->Load();
    EXPECT_FALSE(Load->DidLoadSucceed());
    EXPECT_EQ(Barrel->Fill, 0);
    Settings->SaveVersions = SavedVersions;
}

TEST_F(FSaveWriteTest, UnfinishedTemporaryFilesGoAtTheNextSaveAndAtStartUpAndAreNoPartOfTheSlotSize)
{
    SaveGood(40);
    USaveWriteTestSave* Probe = MakeSave(Slot);
    const FString Stale = Probe->GetSaveFilePath() + TEXT(".77.tmp");
    ASSERT_TRUE(FFileHelper::SaveStringToFile(FString::ChrN(1000, 'x'), *Stale));
    TArray<FRZ_SaveFileInfo> Files;
    RZ_SaveUtilities::GetSaveFiles(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), Files, false);
    const FRZ_SaveFileInfo* Info = Files.FindByPredicate([this](const FRZ_SaveFileInfo& File) { return File.Name == Slot; });
    ASSERT_NE(Info, nullptr);
    EXPECT_EQ(Info->Size, IFileManager::Get().FileSize(*Probe->GetSaveFilePath()));

    SaveGood(41);
    EXPECT_FALSE(IFileManager::Get().FileExists(*Stale));

    // What start-up does for the whole save directory.
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("x"), *Stale));
    EXPECT_EQ(RZ_SaveFileWriter::RemoveStaleTemporaryFiles(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory()), 1);
    EXPECT_FALSE(IFileManager::Get().FileExists(*Stale));
    EXPECT_TRUE(Probe->ExistsOnDisk());
}

TEST_F(FSaveWriteTest, TemporaryFilesOfAnotherRunningProcessAreKept)
{
    // Another run of the game may be writing into the same save directory while this one starts
    // or saves: its temporary files stay; those of processes that are gone, go.
    SaveGood(40);
    USaveWriteTestSave* Probe = MakeSave(Slot);
    const pid_t Gone = ::fork();
    ASSERT_GE(Gone, 0);
    if (Gone == 0) ::_exit(0);
    ::waitpid(Gone, nullptr, 0);
    struct FRow
    {
        FString Suffix;
        bool bKept;
    };
    const FRow Rows[] = {
        {FString::Printf(TEXT(".%d_5.tmp"), static_cast<int32>(::getppid())), true},
        {FString::Printf(TEXT(".%d_6.tmp"), static_cast<int32>(Gone)), false},
        {FString::Printf(TEXT(".%d_7.tmp"), static_cast<int32>(::getpid())), false},
        {TEXT(".8.tmp"), false},
    };
    for (const FRow& Row : Rows) ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("x"), *(Probe->GetSaveFilePath() + Row.Suffix)));
    EXPECT_EQ(RZ_SaveFileWriter::RemoveStaleTemporaryFiles(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory()), 3);
    for (const FRow& Row : Rows) EXPECT_EQ(IFileManager::Get().FileExists(*(Probe->GetSaveFilePath() + Row.Suffix)), Row.bKept) << *Row.Suffix;
    // A save of the same file keeps it too.
    SaveGood(41);
    EXPECT_TRUE(IFileManager::Get().FileExists(*(Probe->GetSaveFilePath() + Rows[0].Suffix)));
    IFileManager::Get().Delete(*(Probe->GetSaveFilePath() + Rows[0].Suffix));
}

TEST_F(FSaveWriteTest, EveryFolderStepIsCheckedLikeAFileName)
{
    const FString Bad[] = {TEXT("CON"), TEXT("trailing."), TEXT("a:b"), TEXT("Ok/CON/Deeper")};
    for (const FString& Folder : Bad)
    {
        USaveWriteTestSave* Save = MakeSave(Slot, Folder);
        Save->Save();
        FinishWrites();
        EXPECT_FALSE(Save->DidSaveSucceed()) << *Folder;
        EXPECT_FALSE(Save->ExistsOnDisk()) << *Folder;
        USaveWriteTestSave* Load = MakeSave(Slot, Folder);
        Load->Load();
        EXPECT_FALSE(Load->DidLoadSucceed()) << *Folder;
    }
    // A NUL inside a folder name would cut the path short.
    FString WithNul = TEXT("Cut");
    WithNul.AppendChar(TCHAR(0));
    WithNul += TEXT("Rest");
    USaveWriteTestSave* Save = MakeSave(Slot, WithNul);
    Save->Save();
    FinishWrites();
    EXPECT_FALSE(Save->DidSaveSucceed());
}

TEST_F(FSaveWriteTest, ALinkInsideTheSaveFolderIsNotWrittenThrough)
{
    namespace fs = std::filesystem;
    const fs::path Root(std::string(*URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory()));
    const fs::path Outside = Root.parent_path() / ("Outside" + std::string(*Slot));
    fs::create_directories(Outside);
    fs::create_directories(Root / std::string(*Slot));
    fs::create_symlink(Outside, Root / std::string(*Slot) / "Linked");

    USaveWriteTestSave* Save = MakeSave(Slot, Slot + TEXT("/Linked"));
    Save->Save();
    FinishWrites();
    EXPECT_FALSE(Save->DidSaveSucceed());
    EXPECT_TRUE(fs::is_empty(Outside));
    fs::remove_all(Outside);
}

TEST_F(FSaveWriteTest, OccupancyAnswersByTheSameMappingAsTheSave)
{
    USaveWriteTestSave* Save = MakeSave(Slot);
    Save->Save();
    FinishWrites();
    ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
    EXPECT_TRUE(URZ_SaveBlueprintFunctionLibrary::IsSlotOccupied(Slot));
    EXPECT_EQ(RZ_SaveUtilities::GetSlotSaveFilePath(Slot), Save->GetSaveFilePath());
    EXPECT_FALSE(URZ_SaveBlueprintFunctionLibrary::IsSlotOccupied(Slot + TEXT("Other")));
    // Names no save may have hold no slot, also where they would map onto a saved one's file.
    for (const FString& Name : {TEXT("../../") + Slot, Slot + TEXT("/") + Slot, Slot + TEXT("\\") + Slot})
    {
        EXPECT_FALSE(URZ_SaveBlueprintFunctionLibrary::IsSlotOccupied(Name)) << *Name;
    }
}

TEST_F(FSaveWriteTest, AUtf16FileCarriesAChecksumItsReaderAccepts)
{
    // A character above 127 (here in the slot name, the header record's name) makes the file UTF-16.
    Slot += TEXT("_\u00e9t\u00e9");
    const FString Text = SaveGood(40);
    USaveWriteTestSave* Probe = MakeSave(Slot);
    TArray<uint8> Bytes;
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Probe->GetSaveFilePath()));
    ASSERT_GE(Bytes.Num(), 2);
    EXPECT_EQ(Bytes[0], 0xFF);
    EXPECT_EQ(Bytes[1], 0xFE);
    EXPECT_EQ(RZ_SaveFileWriter::CheckChecksum(Text), RZ_SaveFileWriter::EChecksum::Valid);

    Barrel->Fill = 0;
    FLogCapture Capture;
    USaveWriteTestSave* Load = MakeSave(Slot);
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    EXPECT_EQ(Barrel->Fill, 40);
    EXPECT_FALSE(Capture.Contains(TEXT("is damaged")));
}

TEST_F(FSaveWriteTest, AFileAboveTheSizeLimitOrBeyondWhatTheReaderCanTakeIsRefusedWithTheReasonAndChangesNothing)
{
    SaveGood(40);
    URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
    const int64 SavedLimit = Settings->MaxSaveFileBytes;
    struct FRow
    {
        const TCHAR* Label;
        int64 Limit;
        // The file's new size (a sparse file for the large one); 0 keeps the file as saved.
        int64 SizeOnDisk;
    };
    const FRow Rows[] = {
        {TEXT("above the setting"), 64, 0},
        {TEXT("2.5 GiB with a larger setting"), int64(4) << 30, (int64(5) << 30) / 2},
    };
    for (const FRow& Row : Rows)
    {
        USaveWriteTestSave* Load = MakeSave(Slot);
        const std::string Path(*Load->GetSaveFilePath());
        if (Row.SizeOnDisk > 0) std::filesystem::resize_file(Path, static_cast<uintmax_t>(Row.SizeOnDisk));
        const int64 Size = static_cast<int64>(std::filesystem::file_size(Path));
        Settings->MaxSaveFileBytes = Row.Limit;
        Barrel->Fill = 3;
        FLogCapture Capture;
        Load->Load();
        Settings->MaxSaveFileBytes = SavedLimit;
        EXPECT_FALSE(Load->DidLoadSucceed()) << Row.Label;
        EXPECT_EQ(Barrel->Fill, 3) << Row.Label;
        EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("is %lld bytes, more than the %lld bytes a save file may have (MaxSaveFileBytes)"),
                                                     static_cast<long long>(Size),
                                                     static_cast<long long>(FMath::Min(Row.Limit, int64(std::numeric_limits<int32>::max())))),
                                     ELogVerbosity::Warning))
            << Row.Label;
    }
}

TEST_F(FSaveWriteTest, SavesAskedWhileAWriteRunsCollectAtOnceAndWriteOneAfterTheOther)
{
    // A large document; each write's outcome arrives only when the game thread takes its tasks, so the
    // first write is still running while the later saves are asked.
    TArray<ASaveWriteTestBarrel*> Barrels;
    for (int32 Index = 0; Index < 3000; ++Index) Barrels.Add(GetWorld()->SpawnActor<ASaveWriteTestBarrel>());
    USaveWriteTestSave* Save = MakeSave(Slot);
    Save->ToSave.Append(TArray<UObject*>(Barrels));
    TArray<FString> Finished;
    const FDelegateHandle FinishHandle =
        Subsystem->OnSaveFinished.AddLambda([&](const FString& Path, const FString& Error) { Finished.Add(Error); });
    const auto SetFill = [&](int32 Fill) {
        Barrel->Fill = Fill;
        for (ASaveWriteTestBarrel* Each : Barrels) Each->Fill = Fill;
    };

    for (int32 Round = 1; Round <= 4; ++Round)
    {
        SetFill(Round);
        Save->Save();
        EXPECT_TRUE(Save->IsSavePending());
        // The game thread reads the document of the save just asked, as callers do.
        EXPECT_EQ(Save->GetSavedObjectEntries().Num(), Barrels.Num() + 1);
    }
    // Only the first write ran: the others wait for its outcome on the game thread.
    GThreadPool->WaitForIdle();
    const FString AfterFirst = ReadText(Save->GetSaveFilePath());
    EXPECT_TRUE(AfterFirst.Contains(TEXT("\"Data\":[1]"))) << *AfterFirst.Left(300);
    EXPECT_FALSE(AfterFirst.Contains(TEXT("\"Data\":[4]")));

    // Each asked save was collected when it was asked (a later change is in none of them), and each
    // reports its outcome.
    SetFill(5);
    for (int32 Pass = 0; Pass < 100 && Save->IsSavePending(); ++Pass) FinishWrites();
    Subsystem->OnSaveFinished.Remove(FinishHandle);
    EXPECT_FALSE(Save->IsSavePending());
    EXPECT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
    EXPECT_EQ(Finished, TArray<FString>({TEXT(""), TEXT(""), TEXT(""), TEXT("")}));
    SetFill(0);
    USaveWriteTestSave* Load = MakeSave(Slot);
    Load->ToSave.Append(TArray<UObject*>(Barrels));
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    EXPECT_EQ(Barrel->Fill, 4);
    for (const ASaveWriteTestBarrel* Each : Barrels) ASSERT_EQ(Each->Fill, 4);
}

TEST_F(FSaveWriteTest, TheEngineMayEndWhileASaveWritesAndAnotherWaits)
{
    TArray<ASaveWriteTestBarrel*> Barrels;
    for (int32 Index = 0; Index < 3000; ++Index) Barrels.Add(GetWorld()->SpawnActor<ASaveWriteTestBarrel>());
    USaveWriteTestSave* Save = MakeSave(Slot);
    Save->ToSave.Append(TArray<UObject*>(Barrels));
    const FString Path = Save->GetSaveFilePath();
    for (ASaveWriteTestBarrel* Each : Barrels) Each->Fill = 1;
    Save->Save();
    for (ASaveWriteTestBarrel* Each : Barrels) Each->Fill = 2;
    Save->Save();
    // The engine ends with one write under way and one waiting.
    Subsystem = nullptr;
    Loop.Exit();
    GThreadPool->WaitForIdle();
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *Path));
    EXPECT_EQ(RZ_SaveFileWriter::CheckChecksum(Text), RZ_SaveFileWriter::EChecksum::Valid);
    EXPECT_TRUE(Text.Contains(TEXT("\"Data\":[2]"))) << *Text.Left(300);
}

namespace
{
// Flips one bit of the byte at Index of a file.
void FlipBitOf(const FString& Path, int32 Index)
{
    TArray<uint8> Bytes;
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Path));
    ASSERT_LT(Index, Bytes.Num());
    Bytes[Index] ^= 0x04;
    ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Path));
}
}

// A world's save with a location's and a player's file inside its folder, written as a world save
// writes them: the world's file names both with the CRCs of their bytes. Each row changes the folder;
// the world reads (and loads) only while its files are the ones it names, except that a player's file
// that is damaged or gone leaves the world usable (the player's own load finds another copy).
TEST_F(FSaveWriteTest, AWorldFileNamesTheFilesOfItsSaveAndIsReadOnlyWithThem)
{
    struct FRow
    {
        const char* Label;
        // "location" or "player": the file the row changes; how: "other" (whole, of another save),
        // "damaged", "missing"; empty for none.
        const char* File;
        const char* How;
        // The reason the world is refused with, empty when it reads.
        const TCHAR* Reason;
    };
    const FRow Rows[] = {
        {"untouched (control)", "", "", TEXT("")},
        {"location of another save", "location", "other", TEXT("its file Locations/Camp.json is not the one it was saved with")},
        {"location damaged", "location", "damaged", TEXT("its file Locations/Camp.json is damaged (it is damaged: its checksum does not match")},
        {"location missing", "location", "missing", TEXT("its file Locations/Camp.json is missing")},
        {"player of another save", "player", "other", TEXT("its file ServerPlayerData/Ann.json is not the one it was saved with")},
        {"player damaged", "player", "damaged", TEXT("")},
        {"player missing", "player", "missing", TEXT("")},
    };
    int32 RowNumber = 0;
    for (const FRow& Row : Rows)
    {
        const FString WorldSlot = FString::Printf(TEXT("%s_Named%d"), *Slot, ++RowNumber);
        Barrel->Fill = 10;
        USaveWriteTestSave* World = MakeSave(WorldSlot);
        USaveWriteTestSave* Location = NewObject<USaveWriteTestSave>(Subsystem);
        Location->Initialize(GetWorld(), TEXT("Camp"), World, TEXT("Locations"));
        Location->ToSave = {Barrel};
        USaveWriteTestSave* Player = NewObject<USaveWriteTestSave>(Subsystem);
        Player->Initialize(GetWorld(), TEXT("Ann"), World, TEXT("ServerPlayerData"));
        Player->ToSave = {Barrel};
        // The children are saved before the world, each time or once: its file follows them and names
        // what they wrote last. (Its backup, the world's file before, names the older files.)
        Location->Save();
        Player->Save();
        World->Save();
        FinishWrites();
        Player->Save();
        World->Save();
        FinishWrites();
        ASSERT_TRUE(World->DidSaveSucceed()) << *World->GetOperationError();
        const FString Text = ReadText(World->GetSaveFilePath());
        for (const URZ_SaveLoadObject* Child : {static_cast<URZ_SaveLoadObject*>(Location), static_cast<URZ_SaveLoadObject*>(Player)})
        {
            uint32 Crc = 0;
            ASSERT_TRUE(RZ_SaveFileWriter::CrcOfFile(Child->GetSaveFilePath(), std::numeric_limits<int64>::max(), Crc));
            const FString Named = FString::Printf(TEXT("\"%s/%s.json\":\"%08X\""), *Child->GetFolderName(), *Child->GetSaveFileName(), Crc);
            EXPECT_TRUE(Text.Contains(Named)) << Row.Label << ": " << *Named << " not in " << *Text.Right(300);
        }
        const FString Changed = FCStringAnsi::Strcmp(Row.File, "location") == 0 ? Location->GetSaveFilePath() : Player->GetSaveFilePath();
        if (FCStringAnsi::Strcmp(Row.How, "other") == 0)
        {
            // The same child saved again on its own, as a later save of the folder would: whole, but
            // not the file the world's save went with.
            Barrel->Fill = 11;
            (FCStringAnsi::Strcmp(Row.File, "location") == 0 ? Location : Player)->Save();
            FinishWrites();
        }
        else if (FCStringAnsi::Strcmp(Row.How, "damaged") == 0)
        {
            FlipBitOf(Changed, 40);
        }
        else if (FCStringAnsi::Strcmp(Row.How, "missing") == 0)
        {
            ASSERT_TRUE(IFileManager::Get().Delete(*Changed));
        }
        FString Reason;
        const FString Loadable = URZ_SaveLoadObject::FindLoadableFile(World->GetSaveFilePath(), nullptr, &Reason);
        const bool bReads = FCString::Strlen(Row.Reason) == 0;
        EXPECT_EQ(Loadable.IsEmpty(), !bReads) << Row.Label << ": " << *Reason;
        EXPECT_TRUE(Reason.StartsWith(Row.Reason)) << Row.Label << ": " << *Reason;
        Barrel->Fill = 0;
        USaveWriteTestSave* Load = MakeSave(WorldSlot);
        Load->Load();
        EXPECT_EQ(Load->DidLoadSucceed(), bReads) << Row.Label << ": " << *Load->GetOperationError();
        EXPECT_EQ(Barrel->Fill, bReads ? 10 : 0) << Row.Label;
        if (!bReads)
        {
            EXPECT_EQ(Load->GetOperationError(), TEXT("Could not read save: ") + Load->GetSaveFilePath() + TEXT(": ") + Reason) << Row.Label;
        }
    }
}

// A process stopped after a save's player file landed and before its world file did: the folder holds
// the world of one save and the player of the next, and it is refused (the previous whole save of
// another slot is what a continue takes); the next whole save of the folder reads again.
TEST_F(FSaveWriteTest, AProcessStoppedBetweenTheFilesOfASaveLeavesAFolderThatIsRefused)
{
    struct FEndStop
    {
        ~FEndStop() { RZ_SaveFileWriter::SetStopBeforeWriteOfForTesting(FString()); }
    } EndStop;
    const auto SaveWorld = [this](int32 Fill) {
        Barrel->Fill = Fill;
        USaveWriteTestSave* World = MakeSave(Slot);
        USaveWriteTestSave* Player = NewObject<USaveWriteTestSave>(Subsystem);
        Player->Initialize(GetWorld(), TEXT("Bo"), World, TEXT("ServerPlayerData"));
        Player->ToSave = {Barrel};
        Player->Save();
        World->Save();
        FinishWrites();
        return TPair<USaveWriteTestSave*, USaveWriteTestSave*>(World, Player);
    };
    const auto [World, Player] = SaveWorld(1);
    ASSERT_TRUE(World->DidSaveSucceed()) << *World->GetOperationError();
    const FString WorldBefore = ReadText(World->GetSaveFilePath());
    const FString PlayerBefore = ReadText(Player->GetSaveFilePath());
    ASSERT_FALSE(URZ_SaveLoadObject::FindLoadableFile(World->GetSaveFilePath()).IsEmpty());

    RZ_SaveFileWriter::SetStopBeforeWriteOfForTesting(World->GetSaveFilePath());
    const auto [Stopped, StoppedPlayer] = SaveWorld(2);
    EXPECT_FALSE(Stopped->DidSaveSucceed());
    EXPECT_EQ(ReadText(World->GetSaveFilePath()), WorldBefore) << "the world's file of the stopped save never landed";
    EXPECT_NE(ReadText(Player->GetSaveFilePath()), PlayerBefore) << "the player's file of the stopped save landed";
    FString Reason;
    EXPECT_TRUE(URZ_SaveLoadObject::FindLoadableFile(World->GetSaveFilePath(), nullptr, &Reason).IsEmpty());
    EXPECT_EQ(Reason, TEXT("its file ServerPlayerData/Bo.json is not the one it was saved with (the folder holds files of two saves)"));
    Barrel->Fill = 0;
    USaveWriteTestSave* Load = MakeSave(Slot);
    Load->Load();
    EXPECT_FALSE(Load->DidLoadSucceed());
    EXPECT_EQ(Barrel->Fill, 0) << "nothing of the mixed folder was applied";

    RZ_SaveFileWriter::SetStopBeforeWriteOfForTesting(FString());
    const auto [Whole, WholePlayer] = SaveWorld(3);
    ASSERT_TRUE(Whole->DidSaveSucceed()) << *Whole->GetOperationError();
    Barrel->Fill = 0;
    USaveWriteTestSave* Again = MakeSave(Slot);
    Again->Load();
    ASSERT_TRUE(Again->DidLoadSucceed()) << *Again->GetOperationError();
    EXPECT_EQ(Barrel->Fill, 3);
}

// The checksum member itself hit by a flipped bit, at any of its bytes: the file is damaged, never
// read unchecked as one written before the member existed (which a file without it still is).
TEST_F(FSaveWriteTest, AFlippedBitAnywhereInTheChecksumMemberMakesTheFileDamaged)
{
    const FString Text = SaveGood(40);
    const FString Tail = TEXT(",\"SaveChecksum\":\"00000000\"}");
    ASSERT_EQ(RZ_SaveFileWriter::CheckChecksum(Text), RZ_SaveFileWriter::EChecksum::Valid);
    for (int32 Offset = 1; Offset <= Tail.Len(); ++Offset)
    {
        std::string Bytes = Text.ToStdString();
        Bytes[Bytes.size() - Offset] ^= 0x01;
        const FString Flipped(Bytes.c_str());
        EXPECT_EQ(RZ_SaveFileWriter::CheckChecksum(Flipped), RZ_SaveFileWriter::EChecksum::Mismatch) << "byte " << Offset << " from the end";
        USaveWriteTestSave* Load = MakeSave(Slot);
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Flipped, *Load->GetSaveFilePath()));
        EXPECT_TRUE(URZ_SaveLoadObject::FindLoadableFile(Load->GetSaveFilePath()).IsEmpty()) << "byte " << Offset << " from the end";
    }
    const int32 At = Text.Find(TEXT(",\"SaveChecksum\":"), ESearchCase::CaseSensitive);
    EXPECT_EQ(RZ_SaveFileWriter::CheckChecksum(Text.Left(At) + TEXT("}")), RZ_SaveFileWriter::EChecksum::Absent);
}

// Carrying a save's files into another: a whole file is copied and named with its CRC; a damaged one
// is not carried (the copy already at the target, another save's, stays as it was), and the target
// names nothing of it.
TEST_F(FSaveWriteTest, ADamagedFileIsNotCarriedIntoAnotherSave)
{
    const FString Root = URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory() / Slot;
    const auto SaveAt = [this](const FString& Name, const FString& Folder, int32 Fill) {
        Barrel->Fill = Fill;
        USaveWriteTestSave* Save = MakeSave(Name, Folder);
        Save->Save();
        FinishWrites();
        EXPECT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
        return Save->GetSaveFilePath();
    };
    const FString Whole = SaveAt(TEXT("Whole"), Slot / TEXT("From/Players"), 1);
    const FString Damaged = SaveAt(TEXT("Damaged"), Slot / TEXT("From/Players"), 2);
    const FString Kept = SaveAt(TEXT("Damaged"), Slot / TEXT("To/Players"), 3);
    const FString KeptText = ReadText(Kept);
    FlipBitOf(Damaged, 30);
    FLogCapture Capture;
    FString Error;
    TMap<FString, uint32> Copied;
    ASSERT_TRUE(RZ_SaveUtilities::CopySupportingSaveFiles(Root / TEXT("From"), Root / TEXT("To"), true, Root / TEXT("From/From.json"), Error, &Copied))
        << *Error;
    uint32 Crc = 0;
    ASSERT_TRUE(RZ_SaveFileWriter::CrcOfFile(Root / TEXT("To/Players/Whole.json"), std::numeric_limits<int64>::max(), Crc));
    EXPECT_EQ(Copied.Num(), 1);
    ASSERT_TRUE(Copied.Contains(TEXT("Players/Whole.json")));
    EXPECT_EQ(Copied[TEXT("Players/Whole.json")], Crc);
    EXPECT_EQ(ReadText(Root / TEXT("To/Players/Whole.json")), ReadText(Whole));
    EXPECT_EQ(ReadText(Kept), KeptText) << "the damaged file was carried over the target's own";
    EXPECT_TRUE(Capture.Contains(TEXT("is damaged: its checksum does not match its contents; it is not copied to ") + Kept, ELogVerbosity::Warning));
}
