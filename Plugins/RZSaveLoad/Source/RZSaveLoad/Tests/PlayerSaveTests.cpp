/*
 * Exercises the saving of players from both sides: the host's file for each player inside a world
 * save, and the local player's own file for each session. Tests change values on live objects,
 * save through the player save component, wait for the writes, clear the values and load again, so
 * that a matching value can only have come from disk. Damaged and missing files are made by
 * writing or deleting them directly between those steps. Results are read from the data object the
 * component holds, and messages from a log capture that has to be started before the call that
 * logs.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "PlayerSaveTestTypes.h"
#include "RZ_LocalPlayerSaveLoadObject.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveUtilities.h"
#include "RZ_ServerPlayerSaveLoadObject.h"
#include "SaveTestSupport.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;

// Gives each test a running engine loop with one local player, its controller, player state and
// possessed pawn, plus a world save object to act as parent. The raw pointers are set in SetUp and
// are only good until TearDown ends the loop.
class FPlayerSaveTest : public ::testing::Test
{
protected:
    // The order matters: the loop starts with the test game mode, which is what makes the new
    // player's state an APlayerSaveTestState, and the player must exist before it can be given an
    // identity and a pawn. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        TemporarySavedDir();
        ASSERT_TRUE(Loop.Init({.GameModeClass = APlayerSaveTestGameMode::StaticClass()}));
        Subsystem = URZ_SaveSubsystem::Get();
        ASSERT_NE(Subsystem, nullptr);
        // Held by pointer so that TearDown can release the registration at a chosen moment, before
        // the loop exits.
        Classes = MakeUnique<FScopedSaveClasses>(std::initializer_list<FSaveLoadHandlerInfo>{
            Entry(APlayerSaveTestState::StaticClass()), Entry(APlayerController::StaticClass()), Entry(APlayerSaveTestCharacter::StaticClass()),
            Entry(ULocalPlayer::StaticClass()), Entry(ULocalPlayerSubsystem::StaticClass())});
        FString Error;
        Local = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Local, nullptr) << *Error;
        Controller = Local->PlayerController;
        ASSERT_NE(Controller, nullptr);
        State = Controller->GetPlayerState<APlayerSaveTestState>();
        ASSERT_NE(State, nullptr);
        // Counts on across the tests of one process, so each test has its own names: the first
        // gets Player1 and PlayerWorld1, the second Player2 and PlayerWorld2. Files of one test
        // are then not found by another.
        ++Counter;
        State->SetUniqueId(FString::Printf(TEXT("Player%d"), Counter));
        Pawn = SpawnCharacter();
        Controller->Possess(Pawn);
        // Saving goes by the pawn the player state knows, so possession must have reached the
        // state as well as the controller.
        ASSERT_EQ(State->GetPawn(), Pawn);
        GameState = GetWorld()->GetGameState<APlayerSaveTestGameState>();
        ASSERT_NE(GameState, nullptr);
        Parent = NewObject<URZ_SaveLoadObject>(Subsystem);
        Parent->Initialize(GetWorld(), FString::Printf(TEXT("PlayerWorld%d"), Counter), nullptr, TEXT(""));
    }
    void TearDown() override
    {
        // Must come before Loop.Exit(). It also holds when SetUp stopped early, as resetting an
        // empty pointer does nothing.
        Classes = nullptr;
        Loop.Exit();
    }
    UWorld* GetWorld() const { return Loop.GetWorld(); }
    // Looks the component up through State on each call, so it needs a SetUp that got as far as
    // the player state.
    URZ_PlayerSaveComponent* Component() const { return State->PlayerSave; }

    APlayerSaveTestCharacter* SpawnCharacter()
    {
        return GetWorld()->SpawnActor<APlayerSaveTestCharacter>(APlayerSaveTestCharacter::StaticClass(), FActorSpawnParameters());
    }
    // Waits for a save to end. The pool goes first because its work may queue tasks for the game
    // thread; in the reverse order those tasks could still be pending when a test reads
    // DidSaveSucceed() or the file.
    static void FinishWrites()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }

    static inline int32 Counter = 0;
    FEngineLoop Loop;
    URZ_SaveSubsystem* Subsystem = nullptr;
    TUniquePtr<FScopedSaveClasses> Classes;
    ULocalPlayer* Local = nullptr;
    APlayerController* Controller = nullptr;
    APlayerSaveTestState* State = nullptr;
    APlayerSaveTestCharacter* Pawn = nullptr;
    APlayerSaveTestGameState* GameState = nullptr;
    URZ_SaveLoadObject* Parent = nullptr;
};

// The component holds one data object at a time, tied to a parent save. Asking again with the same
// parent returns the same object, and asking with another parent replaces it.
TEST_F(FPlayerSaveTest, EachPlayerHasOneServerFileInsideTheWorldSave)
{
    URZ_ServerPlayerSaveLoadObject* Data = Component()->GetServerPlayerData(Parent);
    ASSERT_NE(Data, nullptr);
    EXPECT_EQ(Component()->GetServerPlayerData(Parent), Data);
    EXPECT_EQ(Data->GetFolderName(), TEXT("ServerPlayerData"));
    EXPECT_EQ(Data->GetSaveFilePath(),
              FPaths::Combine(Parent->GetSaveFolderPath(), TEXT("ServerPlayerData"), State->GetUniqueId() + TEXT(".json")));
    EXPECT_EQ(Data->GetSavedObjectKinds(), static_cast<int32>(ERZ_ObjectFlag::PlayerObjects));

    URZ_SaveLoadObject* OtherParent = NewObject<URZ_SaveLoadObject>(Subsystem);
    OtherParent->Initialize(GetWorld(), TEXT("OtherWorld"), nullptr, TEXT(""));
    URZ_ServerPlayerSaveLoadObject* Other = Component()->GetServerPlayerData(OtherParent);
    ASSERT_NE(Other, nullptr);
    EXPECT_NE(Other, Data);
    // The new object has taken the place of the first, so code that needs the data of a given save
    // has to ask with that parent and not read the field.
    EXPECT_EQ(Component()->ServerPlayerData, Other);
    // Without a parent there is no world save folder to put the file in, so no object is returned.
    EXPECT_EQ(Component()->GetServerPlayerData(nullptr), nullptr);
}

// Turns an identity into one path part by writing risky characters as a percent sign and two hex
// digits. Slashes, backslashes, colons and percent signs are encoded wherever they stand, dots
// only at the start or the end of the name.
TEST_F(FPlayerSaveTest, NetworkIdentitiesBecomeOneFileNameEach)
{
    struct FCase
    {
        const char* Id;
        const char* Expected;
    };
    // In "../../escape" the first dot leads the name and becomes %2E, each slash becomes %2F, and
    // the other dots stay, as they are inside the name. In ".." one dot leads and the other ends
    // the name, so both are encoded. Encoding the percent sign itself keeps an identity that
    // already contains "%2F" apart from one that contains a slash.
    const FCase Cases[] = {
        {"Player_7-b", "Player_7-b"},
        {"127.0.0.1:7777", "127.0.0.1%3A7777"},
        {"../../escape", "%2E.%2F..%2Fescape"},
        {"..", "%2E%2E"},
        {"name.", "name%2E"},
        {"C:\\Windows", "C%3A%5CWindows"},
        {"/etc/passwd", "%2Fetc%2Fpasswd"},
        {"100%", "100%25"},
        {"", ""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Id);
        State->SetUniqueId(FString(Case.Id));
        EXPECT_EQ(URZ_PlayerSaveComponent::GetPlayerSlotName(State), FString(Case.Expected));
    }
    // An identity too long for a file name gives no file, as does none.
    State->SetUniqueId(FString::ChrN(300, TEXT('a')));
    // The letters need no encoding, so length alone is the reason for the empty name. The empty
    // name then stops GetServerPlayerData from making an object.
    EXPECT_EQ(URZ_PlayerSaveComponent::GetPlayerSlotName(State), FString());
    EXPECT_EQ(Component()->GetServerPlayerData(Parent), nullptr);

    // The encoded file stays inside the world save's player folder.
    State->SetUniqueId(TEXT("../../escape"));
    URZ_ServerPlayerSaveLoadObject* Data = Component()->GetServerPlayerData(Parent);
    ASSERT_NE(Data, nullptr);
    // GetPath drops the last path part. Had a slash survived the encoding, the rest would be a
    // deeper or a different folder and this comparison would fail.
    EXPECT_EQ(FPaths::GetPath(Data->GetSaveFilePath()), FPaths::Combine(Parent->GetSaveFolderPath(), TEXT("ServerPlayerData")));
    EXPECT_TRUE(RZ_SaveUtilities::IsInsideSaveDirectory(Data->GetSaveFilePath()));
}

// The saved character belongs to the player and not to one pawn object: a record written from the
// first pawn has to be applied to whichever pawn the player has at load time.
TEST_F(FPlayerSaveTest, AServerSaveRestoresThePlayerOntoItsNextPawn)
{
    State->Coins = 40;
    Pawn->Stamina = 9;
    URZ_PlayerSaveComponent::SaveAllServerPlayers(Parent);
    FinishWrites();
    URZ_ServerPlayerSaveLoadObject* Data = Component()->ServerPlayerData;
    ASSERT_NE(Data, nullptr);
    ASSERT_TRUE(Data->DidSaveSucceed()) << *Data->GetOperationError();
    EXPECT_TRUE(Data->ExistsOnDisk());
    // The data object keeps the GUIDs of state, controller and pawn at save time; they name the
    // records to look for later, when the pawn is a different object.
    EXPECT_EQ(Data->PlayerStateGUID, Subsystem->FindOrAddGuidByObject(State));
    EXPECT_EQ(Data->PlayerControllerGUID, Subsystem->FindOrAddGuidByObject(Controller));
    EXPECT_EQ(Data->CharacterGUID, Subsystem->FindOrAddGuidByObject(Pawn));

    // A later session: the player comes back with another pawn.
    State->Coins = 0;
    // The new pawn starts with Stamina 0 and Coins was just reset, so 9 and 40 can only come from
    // the file. The held data object is dropped below for the same reason.
    Pawn->Destroy();
    APlayerSaveTestCharacter* NextPawn = SpawnCharacter();
    Controller->Possess(NextPawn);
    Component()->ServerPlayerData = nullptr;
    URZ_PlayerSaveComponent::LoadAllServerPlayers(Parent);
    URZ_ServerPlayerSaveLoadObject* Loaded = Component()->ServerPlayerData;
    ASSERT_NE(Loaded, nullptr);
    ASSERT_TRUE(Loaded->DidLoadSucceed()) << *Loaded->GetOperationError();
    EXPECT_EQ(State->Coins, 40);
    EXPECT_EQ(NextPawn->Stamina, 9);
}

// A server file that cannot be read is moved to the same path with ".damaged" added as part of the
// load, so the following saves can write the normal path without destroying it.
TEST_F(FPlayerSaveTest, AServerFileThatDoesNotLoadIsKeptAsideOnceAndThePlayerIsTold)
{
    URZ_ServerPlayerSaveLoadObject* Data = Component()->GetServerPlayerData(Parent);
    ASSERT_NE(Data, nullptr);
    const FString Path = Data->GetSaveFilePath();
    // The string is never closed, so the text cannot be parsed as a JSON object.
    const FString Damaged = TEXT("{\"half a charac");
    ASSERT_TRUE(FFileHelper::SaveStringToFile(Damaged, *Path));
    FLogCapture Capture;
    Component()->LoadPlayerData(Parent, Pawn);
    // Completed and succeeded are separate answers: a load that ran and failed is completed, while
    // one that never ran because there was no file is not.
    ASSERT_TRUE(Data->HasLoadCompleted());
    EXPECT_FALSE(Data->DidLoadSucceed());
    EXPECT_TRUE(Capture.Contains(TEXT("The host could not load your saved character (Could not read save: ") + Path +
                                     TEXT(": it is damaged: it is not a JSON object); it is kept aside and you play a new one."),
                                 ELogVerbosity::Warning));
    // What did not load is kept aside at once, where it lay.
    FString Kept;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Kept, *(Path + TEXT(".damaged"))));
    EXPECT_EQ(Kept, Damaged);
    // The file was moved and not copied, which leaves the normal path free for the next save.
    EXPECT_FALSE(IFileManager::Get().FileExists(*Path));

    // The player leaves (or the world is saved): what did not load stays kept, the new file is a save.
    State->Coins = 12;
    Component()->SaveServerPlayerData(Parent);
    FinishWrites();
    // Read again after the save to show that the kept copy was not overwritten by the new file.
    ASSERT_TRUE(FFileHelper::LoadFileToString(Kept, *(Path + TEXT(".damaged"))));
    EXPECT_EQ(Kept, Damaged);
    EXPECT_TRUE(Data->DidSaveSucceed()) << *Data->GetOperationError();
    // Later saves replace the file written since, and set nothing more aside.
    State->Coins = 13;
    Component()->SaveServerPlayerData(Parent);
    FinishWrites();
    // A second set-aside would need a new name, as ".damaged" is taken. The absence of ".damaged1"
    // shows that the good file from the first save was replaced in place.
    EXPECT_FALSE(IFileManager::Get().FileExists(*(Path + TEXT(".damaged1"))));
    State->Coins = 0;
    Component()->ServerPlayerData = nullptr;
    Component()->LoadPlayerData(Parent, Pawn);
    ASSERT_NE(Component()->ServerPlayerData, nullptr);
    ASSERT_TRUE(Component()->ServerPlayerData->DidLoadSucceed()) << *Component()->ServerPlayerData->GetOperationError();
    // 13 is the value of the second save; 12 would mean that the first file was left standing.
    EXPECT_EQ(State->Coins, 13);
}

// Covers the two cases that do nothing and are no failure: a save for a player without a pawn, and
// a load for a player without a file.
TEST_F(FPlayerSaveTest, PlayersWithoutPawnOrFileAreLeftAlone)
{
    Controller->UnPossess();
    // The state keeps its own pawn pointer, so it is cleared too; a pawn still found there would
    // let the save go ahead.
    State->SetPawnPrivate(nullptr);
    Component()->SaveServerPlayerData(Parent);
    // The save gives up before it makes a data object, so no file can follow from it.
    EXPECT_EQ(Component()->ServerPlayerData, nullptr);

    // No file yet: nothing is loaded.
    Component()->LoadPlayerData(Parent, Pawn);
    ASSERT_NE(Component()->ServerPlayerData, nullptr);
    // The object exists because its path was needed to look for the file, but no load was started
    // on it.
    EXPECT_FALSE(Component()->ServerPlayerData->HasLoadCompleted());
}

// A data object has to be bound with InitializeFrom before it saves or loads. Unbound calls log an
// error and return without touching the player.
TEST_F(FPlayerSaveTest, AServerObjectNeedsItsPlayerBoundFirst)
{
    URZ_ServerPlayerSaveLoadObject* Data = Component()->GetServerPlayerData(Parent);
    FLogCapture Capture;
    Data->InitializeFrom(nullptr, Pawn);
    EXPECT_TRUE(Capture.Contains(TEXT("InitializeFrom: InPlayerState or InPawn is not valid."), ELogVerbosity::Error));
    Data->BuildSaveDocument();
    EXPECT_TRUE(Capture.Contains(TEXT("SavePlayerData: PlayerController is not valid. Run InitializeFrom first."), ELogVerbosity::Error));
    // The failed build left no record for the player state in the document.
    EXPECT_FALSE(Data->FindSavedRecord(Subsystem->FindOrAddGuidByObject(State)));

    Data->LoadData();
    EXPECT_TRUE(Capture.Contains(TEXT("LoadPlayerData: PlayerState or Pawn is not valid. Run InitializeFrom first."), ELogVerbosity::Error));
    // Beside the log line, a failed load leaves its reason in the operation result, where calling
    // code can read it.
    EXPECT_EQ(Data->GetOperationResult().Error, TEXT("Cannot restore player data without a valid PlayerState and Pawn."));
}

class FLocalPlayerSaveTest : public FPlayerSaveTest
{
protected:
    // Reads the live subsystem of the local player, whose Volume is the value the local save tests
    // write and expect back. Null if the player has none, hence the assertions before its first
    // use.
    UPlayerSaveTestLocalSubsystem* Settings() const { return Local->GetSubsystem<UPlayerSaveTestLocalSubsystem>(); }
};

// Setting up the component only subscribes as long as there is no session ID. The data object is
// made when an ID arrives and replaced when the ID changes.
TEST_F(FLocalPlayerSaveTest, TheLocalSaveFollowsTheSessionID)
{
    FLogCapture Capture;
    Component()->InitializeFrom(Controller);
    EXPECT_TRUE(Capture.Contains(FString(TEXT("SetupLocalSaveFile: Subscribed to session ID changes for player ")) + State->GetPlayerName()));
    EXPECT_EQ(Component()->LocalPlayerData, nullptr);

    const FString W1 = FString::Printf(TEXT("LocalWorld%dA"), Counter);
    const FString W2 = FString::Printf(TEXT("LocalWorld%dB"), Counter);
    // The set call raises the change event at once, so the data object can be read on the next
    // line without waiting.
    GameState->SaveSession->SetSessionID(W1);
    URZ_LocalPlayerSaveLoadObject* First = Component()->LocalPlayerData;
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->LocalPlayer, Local);
    // A local save stands alone, outside any world save. For the ID LocalWorld1A its file is
    // LocalPlayerData/LocalWorld1A/LocalWorld1A.json below the save game directory.
    EXPECT_EQ(First->GetParentSaveLoadObject(), nullptr);
    EXPECT_EQ(First->GetSaveFilePath(),
              FPaths::Combine(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), TEXT("LocalPlayerData"), W1, W1 + TEXT(".json")));

    GameState->SaveSession->SetSessionID(W2);
    URZ_LocalPlayerSaveLoadObject* Second = Component()->LocalPlayerData;
    ASSERT_NE(Second, nullptr);
    EXPECT_NE(Second, First);
    EXPECT_EQ(Second->GetSaveFileName(), W2);
    // The same ID again must keep the object, or its load state would be lost for no reason.
    GameState->SaveSession->SetSessionID(W2);
    EXPECT_EQ(Component()->LocalPlayerData, Second);

    // Unsafe IDs are refused where they are set and where they arrive.
    GameState->SaveSession->SetSessionID(TEXT("../../outside"));
    EXPECT_EQ(GameState->SaveSession->GetSessionID(), W2);
    // Writing the field and calling the replication handler skips the setter and its check, as a
    // value arriving from the host would. The listener has to refuse the ID by itself and keep the
    // object it has.
    GameState->SaveSession->SessionID = TEXT("../../outside");
    GameState->SaveSession->OnRep_SessionID();
    EXPECT_EQ(Component()->LocalPlayerData, Second);
}

TEST_F(FLocalPlayerSaveTest, TheLocalFileIsSavedAtEndOfPlayAndLoadedForItsSession)
{
    ASSERT_NE(Settings(), nullptr);
    const FString Session = FString::Printf(TEXT("LocalSession%d"), Counter);
    // Here the ID is set before the set-up, so InitializeFrom makes the data object itself and
    // needs no event.
    GameState->SaveSession->SetSessionID(Session);
    Component()->InitializeFrom(Controller);
    URZ_LocalPlayerSaveLoadObject* Data = Component()->LocalPlayerData;
    ASSERT_NE(Data, nullptr);
    // There is no file for this session yet, so no load has run.
    EXPECT_FALSE(Data->HasLoadCompleted());

    Settings()->Volume = 7;
    // Ending play is what starts the save; the write is finished only after FinishWrites.
    Component()->EndPlay(EEndPlayReason::Quit);
    FinishWrites();
    ASSERT_TRUE(Data->DidSaveSucceed()) << *Data->GetOperationError();
    EXPECT_TRUE(Data->ExistsOnDisk());

    // The next set-up of that session finds the file and loads it.
    Settings()->Volume = 0;
    // With the held object gone, the set-up makes a new one for the same session, finds the file
    // and loads it straight away.
    Component()->LocalPlayerData = nullptr;
    FLogCapture Capture;
    Component()->InitializeFrom(Controller);
    URZ_LocalPlayerSaveLoadObject* Loaded = Component()->LocalPlayerData;
    ASSERT_NE(Loaded, nullptr);
    ASSERT_TRUE(Loaded->DidLoadSucceed()) << *Loaded->GetOperationError();
    EXPECT_EQ(Settings()->Volume, 7);
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("OnClientSessionIDReceived: Local save loaded for player %s with session ID %s"),
                                                 *State->GetPlayerName(), *Session)));
}

TEST_F(FLocalPlayerSaveTest, ALocalFileThatFailedToLoadIsKeptAsideBeforeTheNextSave)
{
    ASSERT_NE(Settings(), nullptr);
    const FString Session = FString::Printf(TEXT("LocalDamaged%d"), Counter);
    const FString Path =
        FPaths::Combine(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), TEXT("LocalPlayerData"), Session, Session + TEXT(".json"));
    const FString Damaged = TEXT("{\"not quite a save");
    // The file is in place before the session ID is known, so the set-up below finds it and tries
    // to load it.
    ASSERT_TRUE(FFileHelper::SaveStringToFile(Damaged, *Path));
    GameState->SaveSession->SetSessionID(Session);
    FLogCapture Capture;
    Component()->InitializeFrom(Controller);
    URZ_LocalPlayerSaveLoadObject* Data = Component()->LocalPlayerData;
    ASSERT_NE(Data, nullptr);
    // The failed load keeps the data object alive and marked as failed, and the save at end of
    // play goes through that same object.
    ASSERT_TRUE(Data->HasLoadCompleted());
    EXPECT_FALSE(Data->DidLoadSucceed());

    Component()->EndPlay(EEndPlayReason::Quit);
    FinishWrites();
    FString Kept;
    // The old text must sit under the new name by the time the save has written the normal path;
    // otherwise the save would have destroyed the only copy.
    ASSERT_TRUE(FFileHelper::LoadFileToString(Kept, *(Path + TEXT(".damaged"))));
    EXPECT_EQ(Kept, Damaged);
    EXPECT_TRUE(Capture.Contains(TEXT("could not be loaded; it is kept as ") + Path + TEXT(".damaged"), ELogVerbosity::Warning));
    // The new file is a save of what the player has now.
    EXPECT_TRUE(Data->DidSaveSucceed()) << *Data->GetOperationError();
    EXPECT_TRUE(Data->ExistsOnDisk());

    // Later saves replace the file written since: nothing more is set aside.
    Settings()->Volume = 9;
    // Two saves in a row, because the failed load must count only for the first save after it. If
    // the mark stayed, one of these would move a good file to ".damaged1".
    Component()->SaveLocalPlayerData();
    FinishWrites();
    Component()->SaveLocalPlayerData();
    FinishWrites();
    EXPECT_FALSE(IFileManager::Get().FileExists(*(Path + TEXT(".damaged1"))));
    FString Still;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Still, *(Path + TEXT(".damaged"))));
    EXPECT_EQ(Still, Damaged);
    ASSERT_TRUE(IFileManager::Get().FileExists(*Path));
    Settings()->Volume = 0;
    Component()->LocalPlayerData = nullptr;
    Component()->InitializeFrom(Controller);
    ASSERT_NE(Component()->LocalPlayerData, nullptr);
    ASSERT_TRUE(Component()->LocalPlayerData->DidLoadSucceed()) << *Component()->LocalPlayerData->GetOperationError();
    EXPECT_EQ(Settings()->Volume, 9);
}

// A restore checks each record against the live local player, and a record without a matching
// instance fails the load with a message naming the record and its class.
TEST_F(FLocalPlayerSaveTest, ASavedSubsystemTheLocalPlayerLacksFailsTheLocalLoad)
{
    const FString Session = FString::Printf(TEXT("LocalMismatch%d"), Counter);
    GameState->SaveSession->SetSessionID(Session);
    Component()->InitializeFrom(Controller);
    URZ_LocalPlayerSaveLoadObject* Data = Component()->LocalPlayerData;
    ASSERT_NE(Data, nullptr);
    // Builds the document in memory, so the test can alter a record and restore from it without a
    // file in between.
    Data->BuildSaveDocument();
    const FString Key = RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(Settings()));
    TSharedPtr<FJsonObject> Record = Data->FindSavedRecord(Subsystem->FindOrAddGuidByObject(Settings()));
    ASSERT_TRUE(Record);
    const FString AbsentPath = UPlayerSaveTestAbsentSubsystem::StaticClass()->GetPathName();
    // The record is shared with the document, so this edit is what the restore reads. The class
    // exists, but its ShouldCreateSubsystem returns false, so the player has no instance and the
    // message ends in "(current: None)".
    Record->SetStringField(RZ_SaveLoadFieldNames::Path, AbsentPath);

    FString Error;
    EXPECT_FALSE(Data->RestoreLocalPlayerData(Error));
    EXPECT_EQ(Error, FString(TEXT("Local player has no matching saved instance for ")) + Key + TEXT(": ") + AbsentPath + TEXT(" (current: None)"));

    // This path names no class at all, which is reported differently from a known class without an
    // instance.
    Record->SetStringField(RZ_SaveLoadFieldNames::Path, TEXT("/Script/Missing.NoSuchSubsystem"));
    EXPECT_FALSE(Data->RestoreLocalPlayerData(Error));
    EXPECT_EQ(Error, FString(TEXT("Saved class is unavailable for ")) + Key + TEXT(": /Script/Missing.NoSuchSubsystem"));

    // The record is still broken, yet the error is now about the owner, so the owner is checked
    // before the records.
    Data->LocalPlayer = nullptr;
    EXPECT_FALSE(Data->RestoreLocalPlayerData(Error));
    EXPECT_EQ(Error, TEXT("Cannot restore local player data without its owning player."));
}

// The session ID may already be there when the component starts to listen. A notification for the
// player's own state then makes the component read the current ID instead of waiting for a change.
TEST_F(FLocalPlayerSaveTest, ANotifiedPlayerStateSetsUpTheLocalSaveOfTheCurrentSession)
{
    Component()->InitializeFrom(Controller);
    ASSERT_TRUE(Component()->SubscriptionHandle.IsValid());
    // The ID is in place without its event (it came with the game state's first replication).
    GameState->SaveSession->SessionID = FString::Printf(TEXT("Notified%d"), Counter);
    // A notification for another object, here the controller, must be ignored even though a usable
    // ID is set.
    Subsystem->OnObjectNotified.Broadcast(Controller);
    EXPECT_EQ(Component()->LocalPlayerData, nullptr);
    Subsystem->OnObjectNotified.Broadcast(State);
    ASSERT_NE(Component()->LocalPlayerData, nullptr);
    EXPECT_EQ(Component()->LocalPlayerData->GetSaveFileName(), GameState->SaveSession->SessionID);

    // Ending play leaves the subscription.
    Component()->EndPlay(EEndPlayReason::Quit);
    // A subscription left behind could call into a component whose play has ended. The same
    // EndPlay also saves, so the writes are drained afterwards.
    EXPECT_FALSE(Component()->SubscriptionHandle.IsValid());
    FinishWrites();
}

// The copies of a player's file a host has: the running save's, the one of the save the world was
// loaded from, and those of two older saves. Each row damages or removes some of them; the player gets
// the newest copy that loads, every copy that did not load is kept aside where it lay, and the player
// is told when the copy came from an earlier save or no copy loaded.
TEST_F(FPlayerSaveTest, APlayerGetsTheNewestCopyThatLoadsAndTheCopiesThatDoNotAreKeptAside)
{
    enum class ECopy : uint8
    {
        Whole,
        Damaged,
        Missing,
    };
    // One case: the condition of each of the four copies, newest first, and what the load must
    // give. Told is null where no warning is expected, and the test then checks that none was
    // logged.
    struct FRow
    {
        const char* Label;
        ECopy Running, Loaded, Older, Oldest;
        // The coins the player has after the load (0: a new character), and what is told.
        int32 Coins;
        const TCHAR* Note;
        const TCHAR* Told;
    };
    // The coins tell which copy was used: 40 running, 30 Loaded, 20 Older, 10 Oldest. Using Loaded
    // brings no warning, as the world itself came from that save. Using Older or Oldest does, even
    // where the newer copies are missing and not damaged.
    const FRow Rows[] = {
        {"all whole (control)", ECopy::Whole, ECopy::Whole, ECopy::Whole, ECopy::Whole, 40, TEXT(""), nullptr},
        {"the running copy missing", ECopy::Missing, ECopy::Whole, ECopy::Whole, ECopy::Whole, 30, TEXT(""), nullptr},
        {"the world's save damaged", ECopy::Damaged, ECopy::Damaged, ECopy::Whole, ECopy::Whole, 20, TEXT("comes from the save Older"),
         TEXT("you play on with your character of the save Older.")},
        {"only the oldest whole", ECopy::Damaged, ECopy::Damaged, ECopy::Damaged, ECopy::Whole, 10, TEXT("comes from the save Oldest"),
         TEXT("you play on with your character of the save Oldest.")},
        {"the loaded save has none", ECopy::Missing, ECopy::Missing, ECopy::Whole, ECopy::Whole, 20, TEXT("comes from the save Older"),
         TEXT("(the save Loaded holds no copy of it)")},
        {"none whole", ECopy::Damaged, ECopy::Damaged, ECopy::Damaged, ECopy::Damaged, 0, TEXT("could be loaded: it plays a new one"),
         TEXT("it is kept aside and you play a new one.")},
    };
    int32 RowNumber = 0;
    for (const FRow& Row : Rows)
    {
        ++RowNumber;
        // Each row in a world folder of its own: its saves Loaded, Older and Oldest and the running one.
        const FString World = FString::Printf(TEXT("CopiesWorld%d_%d"), Counter, RowNumber);
        const FString Folder = FPaths::Combine(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), World);
        const TCHAR* Names[] = {TEXT("Running"), TEXT("Loaded"), TEXT("Older"), TEXT("Oldest")};
        const ECopy States[] = {Row.Running, Row.Loaded, Row.Older, Row.Oldest};
        TArray<FString> Paths;
        // Writes the four copies with 40, 30, 20 and 10 coins for Index 0 to 3, then damages or
        // deletes the ones the row asks for.
        for (int32 Index = 0; Index < 4; ++Index)
        {
            URZ_SaveLoadObject* Save = NewObject<URZ_SaveLoadObject>(Subsystem);
            Save->Initialize(GetWorld(), Names[Index], nullptr, World + TEXT("/") + Names[Index]);
            State->Coins = 40 - 10 * Index;
            Component()->SaveServerPlayerData(Save);
            // The write has to be finished before the file is damaged or deleted, or it could put
            // a whole file back afterwards.
            FinishWrites();
            URZ_ServerPlayerSaveLoadObject* Data = Component()->GetServerPlayerData(Save);
            ASSERT_TRUE(Data->DidSaveSucceed()) << Row.Label;
            Paths.Add(Data->GetSaveFilePath());
            if (States[Index] == ECopy::Damaged)
            {
                ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(TEXT("{\"half a charac")), *Paths.Last()));
            }
            else if (States[Index] == ECopy::Missing)
            {
                ASSERT_TRUE(IFileManager::Get().Delete(*Paths.Last()));
            }
        }
        URZ_SaveLoadObject* Running = NewObject<URZ_SaveLoadObject>(Subsystem);
        Running->Initialize(GetWorld(), TEXT("Running"), nullptr, World + TEXT("/Running"));
        // The folders are tried in this order after the running save's own file, so they must be
        // listed from newest to oldest.
        Running->SetSourceSaveFolders({Folder / TEXT("Loaded"), Folder / TEXT("Older"), Folder / TEXT("Oldest")});
        State->Coins = 0;
        Component()->ServerPlayerData = nullptr;
        FLogCapture Capture;
        Component()->LoadPlayerData(Running, Pawn);
        EXPECT_EQ(State->Coins, Row.Coins) << Row.Label;
        EXPECT_TRUE(Component()->GetCharacterLoadNote().Contains(Row.Note)) << Row.Label << ": " << *Component()->GetCharacterLoadNote();
        if (Row.Told)
        {
            EXPECT_TRUE(Capture.Contains(Row.Told, ELogVerbosity::Warning)) << Row.Label;
        }
        else
        {
            EXPECT_FALSE(Capture.Contains(TEXT("The host could not load your saved character"), ELogVerbosity::Warning)) << Row.Label;
        }
        for (int32 Index = 0; Index < 4; ++Index)
        {
            const bool bAside = IFileManager::Get().FileExists(*(Paths[Index] + TEXT(".damaged")));
            // Only the copies tried and found damaged go aside: those before the one that loaded.
            const bool bTried = Row.Coins == 0 || 40 - 10 * Index >= Row.Coins;
            // bTried follows from the coins: with 20 expected, Index 0 to 2 (40, 30, 20) were
            // tried and Index 3 (10) was not. Zero means that nothing loaded, so all four were
            // tried.
            EXPECT_EQ(bAside, States[Index] == ECopy::Damaged && bTried) << Row.Label << ", copy " << Names[Index];
            // The whole copies, and the damaged ones never tried, stay where they are.
            EXPECT_EQ(IFileManager::Get().FileExists(*Paths[Index]), States[Index] == ECopy::Whole || (States[Index] == ECopy::Damaged && !bTried))
                << Row.Label << ", copy " << Names[Index];
        }
        // The next save of the running save holds the character the player has now, whole.
        State->Coins += 1;
        // Goes to the running save's own path, even if the character was loaded from another
        // save's folder.
        Component()->SaveServerPlayerData(Running);
        FinishWrites();
        // No row expects this value, so a load that changed nothing cannot pass the check below.
        State->Coins = -1;
        Component()->ServerPlayerData = nullptr;
        Component()->LoadPlayerData(Running, Pawn);
        // The extra coin shows that the running copy is now the one used: in the row where it was
        // missing, 30 became 31, while the Loaded copy would still give 30.
        EXPECT_EQ(State->Coins, Row.Coins + 1) << Row.Label;
        // Holds both ways: a damaged running copy is still kept after the new save, and a whole or
        // missing one has left no kept file.
        EXPECT_TRUE(IFileManager::Get().FileExists(*(Paths[0] + TEXT(".damaged"))) == (Row.Running == ECopy::Damaged)) << Row.Label;
    }
}
