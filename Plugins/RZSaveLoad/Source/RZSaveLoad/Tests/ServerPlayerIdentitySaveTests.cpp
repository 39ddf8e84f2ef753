/*
 * Checks which save file a player on a listen server gets, first by calling the address lookup on
 * hand-made files and then by running whole network sessions. The session tests share one path: a
 * first session saves known values under the player's id and ends, then a second session with the
 * same identity loads them into fresh objects. A callback between the second start and its load
 * lets a test rearrange the files on disk. Background writes have to be finished before the files
 * are checked or the first session is torn down.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Engine/NetConnection.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "Net/NetPlayerIdentity.h"
#include "PlayerSaveTestTypes.h"
#include "RZ_PlayerSaveComponent.h"
#include "RZ_ServerPlayerSaveLoadObject.h"
#include "SaveTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace SaveTestSupport;

TEST(ServerPlayerSaveKeys, AnAddressKeyedSaveIsFoundByItsAddressOrItsHost)
{
    const std::filesystem::path Folder = TemporarySavedDir() / "AddressKeyedSaves";
    std::filesystem::create_directories(Folder);
    // The names hold the colon of an address as %3A. The last two are decoys: one has text where
    // the port belongs, the other has no address at all.
    for (const char* Name : {"10.0.0.5%3A40001", "10.0.0.7%3A5000", "10.0.0.7%3A5001", "10.0.0.9%3Axyz", "0123abcd"})
    {
        ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("{}"), *FString((Folder / (std::string(Name) + ".json")).string().c_str())));
    }
    const FString Dir(Folder.string().c_str());
    struct FCase
    {
        const char* Address;
        const char* Expected;
    };
    const FCase Cases[] = {
        {"10.0.0.5:40001", "10.0.0.5%3A40001.json"},
        // The port changes from run to run: the only save of the host is the player's.
        {"10.0.0.5:51000", "10.0.0.5%3A40001.json"},
        // Two saves of one host: whose is unclear, so neither.
        {"10.0.0.7:6000", ""},
        {"10.0.0.9:1", ""},
        {"10.0.0.50:1", ""},
        {"loopback#2", ""},
        {"", ""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Address);
        const FString Found = URZ_PlayerSaveComponent::FindAddressKeyedSave(Dir, FString(Case.Address));
        // An empty Expected stands for no match and is compared with an empty string, not with the
        // bare folder path.
        EXPECT_EQ(Found, *Case.Expected ? FPaths::Combine(Dir, FString(Case.Expected)) : FString());
    }
}

namespace
{
// One session of a listen server with a client that proves Identity and plays a saved character.
class FPlayerSession
{
public:
    explicit FPlayerSession(std::shared_ptr<const FNetPlayerIdentity> Identity)
        : Session({.NumClients = 1, .GameModeClass = APlayerSaveTestGameMode::StaticClass(), .ClientIdentities = {std::move(Identity)}})
    {
        Classes = MakeUnique<FScopedSaveClasses>(std::initializer_list<FSaveLoadHandlerInfo>{
            Entry(APlayerSaveTestState::StaticClass()), Entry(APlayerController::StaticClass()),
            Entry(APlayerSaveTestCharacter::StaticClass())});
    }

    // False when the session did not come up.
    bool Begin(const TCHAR* WorldSlot)
    {
        // Each step depends on the one before: the controller comes from a ready session, and the
        // player state from the controller. Parent and Pawn stay null when this returns false, so
        // callers must stop there.
        if (!Session.IsReady()) return false;
        Controller = Session.ServerControllerOf(0);
        State = Controller ? Controller->GetPlayerState<APlayerSaveTestState>() : nullptr;
        if (!State || !State->PlayerSave) return false;
        Pawn = Session.Server()->SpawnActor<APlayerSaveTestCharacter>(APlayerSaveTestCharacter::StaticClass(), FActorSpawnParameters());
        // The server controller possesses the pawn, so this character is the one played by the
        // client whose state is saved.
        Controller->Possess(Pawn);
        Parent = NewObject<URZ_SaveLoadObject>(URZ_SaveSubsystem::Get());
        Parent->Initialize(Session.Server(), WorldSlot, nullptr, TEXT(""));
        return true;
    }

    static void FinishWrites()
    {
        // The pool is drained first because its work can queue follow-up tasks for the game
        // thread, and those are then run here. In the opposite order such tasks would still be
        // pending on return.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }

    // Needs Parent, so it can be called only after Begin has succeeded.
    FString PlayerFolder() const { return FPaths::Combine(Parent->GetSaveFolderPath(), TEXT("ServerPlayerData")); }

    FNetTestSession Session;
    TUniquePtr<FScopedSaveClasses> Classes;
    APlayerController* Controller = nullptr;
    APlayerSaveTestState* State = nullptr;
    APlayerSaveTestCharacter* Pawn = nullptr;
    URZ_SaveLoadObject* Parent = nullptr;
};

// A first session saves the player's data under its id; a second one, of the same installation,
// runs Prepare and then loads the player.
void SaveThenRejoin(const TCHAR* WorldSlot, const std::function<void(FPlayerSession&)>& Prepare, int32& OutCoins, int32& OutStamina)
{
    // Both sessions get this one identity. A second Generate would give the rejoining player
    // another id, and its save would not be found under it.
    const std::shared_ptr<const FNetPlayerIdentity> Identity = FNetPlayerIdentity::Generate();
    TemporarySavedDir();
    {
        // The inner scope ends the first session before the second one starts, so nothing but the
        // files carries the values over.
        FPlayerSession First(Identity);
        // A failed ASSERT leaves only this helper, not the calling test. The outputs then keep the
        // caller's zeros, and its checks for 40 and 9 fail as well.
        ASSERT_TRUE(First.Begin(WorldSlot));
        EXPECT_EQ(First.State->GetUniqueId(), Identity->GetPlayerId());
        First.State->Coins = 40;
        First.Pawn->Stamina = 9;
        First.State->PlayerSave->SaveServerPlayerData(First.Parent);
        FPlayerSession::FinishWrites();
        ASSERT_TRUE(First.State->PlayerSave->ServerPlayerData->DidSaveSucceed());
        EXPECT_TRUE(IFileManager::Get().FileExists(*FPaths::Combine(First.PlayerFolder(), Identity->GetPlayerId() + TEXT(".json"))));
    }
    FPlayerSession Second(Identity);
    ASSERT_TRUE(Second.Begin(WorldSlot));
    // Runs after Begin, so the callback can use the folder and the live connection, and before the
    // load, so its file changes are what the load sees.
    Prepare(Second);
    Second.State->PlayerSave->LoadPlayerData(Second.Parent, Second.Pawn);
    OutCoins = Second.State->Coins;
    OutStamina = Second.Pawn->Stamina;
}
}

TEST(ServerPlayerSaveKeys, AJoiningPlayerGetsBackWhatItsIdSaved)
{
    int32 Coins = 0, Stamina = 0;
    // Nothing is changed between the sessions, so the file is still named after the id when the
    // load looks for it.
    SaveThenRejoin(TEXT("IdentityRejoinWorld"), [](FPlayerSession&) {}, Coins, Stamina);
    EXPECT_EQ(Coins, 40);
    EXPECT_EQ(Stamina, 9);
}

TEST(ServerPlayerSaveKeys, ASaveUnderThePlayersFormerAddressIsTakenOverByItsId)
{
    FString IdFile, AddressFile;
    int32 Coins = 0, Stamina = 0;
    SaveThenRejoin(
        TEXT("AddressKeyedWorld"),
        [&](FPlayerSession& Second)
        {
            // The file as an older version named it: after the connection's address.
            const UNetConnection* Connection = Cast<UNetConnection>(Second.Controller->GetPlayer());
            ASSERT_NE(Connection, nullptr);
            // Both paths are captured by reference because they are checked again after the helper
            // has returned and the second session is gone.
            IdFile = FPaths::Combine(Second.PlayerFolder(), Second.State->GetUniqueId() + TEXT(".json"));
            AddressFile = FPaths::Combine(Second.PlayerFolder(),
                                          URZ_PlayerSaveComponent::EncodePlayerSlotName(Connection->GetRemoteAddress()) + TEXT(".json"));
            // Move takes the destination first: the file named by id becomes the one named by
            // address, leaving no file under the id.
            ASSERT_TRUE(IFileManager::Get().Move(*AddressFile, *IdFile));
        },
        Coins, Stamina);
    EXPECT_EQ(Coins, 40);
    EXPECT_EQ(Stamina, 9);
    // It is kept by the id from now on, and nobody else can take it.
    EXPECT_TRUE(IFileManager::Get().FileExists(*IdFile));
    EXPECT_FALSE(IFileManager::Get().FileExists(*AddressFile));
}
