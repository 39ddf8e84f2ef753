/*
 * Runs a host and one client together and follows a session ID from the host's game state to the
 * client's save data. Setting the ID on the host raises its event at once, while the client sees
 * it only after the session has been ticked, so the checks for its arrival sit behind TickUntil.
 * The cases share a fixture that starts the session and waits until the client has its game state
 * and player state. From there they cover the client's local save, an ID the client must refuse,
 * and a subsystem that exists on the host alone.
 */
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "Misc/QueuedThreadPool.h"
#include "PlayerSaveTestTypes.h"
#include "RZ_ActorPersistenceSubsystem.h"
#include "RZ_LocalPlayerSaveLoadObject.h"
#include "RZ_ServerPlayerSaveLoadObject.h"
#include "SaveTestSupport.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;

class FSaveSessionNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TemporarySavedDir();
        Session = MakeUnique<FNetTestSession>(FNetTestSession::FParams{.NumClients = 1, .GameModeClass = APlayerSaveTestGameMode::StaticClass()});
        ASSERT_TRUE(Session->IsReady());
        ServerState = Session->Server()->GetGameState<APlayerSaveTestGameState>();
        ASSERT_NE(ServerState, nullptr);
        // The pointers are fetched again on each try because the client's objects arrive by
        // replication; the wait ends once all of them are there together.
        ASSERT_TRUE(Session->TickUntil([&] {
            ClientState = Session->Client(0)->GetGameState<APlayerSaveTestGameState>();
            ClientPlayer = Session->ClientController(0) ? Session->ClientController(0)->GetPlayerState<APlayerSaveTestState>() : nullptr;
            return ClientState && ClientState->SaveSession && ClientPlayer && ClientPlayer->PlayerSave;
        }));
        ClientState->SaveSession->OnSessionIDChanged.AddLambda([this](const FString& Id) { ClientEvents.Add(Id); });
    }
    void TearDown() override
    {
        // A save the test started may still be writing.
        GThreadPool->WaitForIdle();
        Session = nullptr;
    }

    TUniquePtr<FNetTestSession> Session;
    // These raw pointers refer to objects in the session's worlds, so they are usable only while
    // Session lives.
    APlayerSaveTestGameState* ServerState = nullptr;
    APlayerSaveTestGameState* ClientState = nullptr;
    APlayerSaveTestState* ClientPlayer = nullptr;
    TArray<FString> ClientEvents;
};

TEST_F(FSaveSessionNetTest, TheSessionIDReachesTheClientAndSetsUpItsLocalSave)
{
    // The client's player is set up before the host has named its world: it waits for the ID.
    ClientPlayer->PlayerSave->InitializeFrom(Session->ClientController(0));
    EXPECT_EQ(ClientPlayer->PlayerSave->LocalPlayerData, nullptr);

    TArray<FString> ServerEvents;
    ServerState->SaveSession->OnSessionIDChanged.AddLambda([&](const FString& Id) { ServerEvents.Add(Id); });
    ServerState->SaveSession->SetSessionID(TEXT("NetWorldOne"));
    // There is no tick in between: the host's event fires inside SetSessionID, exactly once.
    ASSERT_EQ(ServerEvents.Num(), 1);
    EXPECT_EQ(ServerEvents[0], TEXT("NetWorldOne"));

    ASSERT_TRUE(Session->TickUntil([&] { return ClientState->SaveSession->GetSessionID() == TEXT("NetWorldOne"); }));
    ASSERT_EQ(ClientEvents.Num(), 1);
    EXPECT_EQ(ClientEvents[0], TEXT("NetWorldOne"));
    URZ_LocalPlayerSaveLoadObject* Local = ClientPlayer->PlayerSave->LocalPlayerData;
    ASSERT_NE(Local, nullptr);
    EXPECT_EQ(Local->GetSaveFileName(), TEXT("NetWorldOne"));
    EXPECT_EQ(Local->GetFolderName(), TEXT("LocalPlayerData/NetWorldOne"));

    // The host saving the player asks the owning client to save its local data.
    APlayerController* ServerController = Session->ServerControllerOf(0);
    APlayerSaveTestState* ServerPlayer = ServerController->GetPlayerState<APlayerSaveTestState>();
    ASSERT_NE(ServerPlayer, nullptr);
    FScopedSaveClasses Classes({Entry(APlayerSaveTestState::StaticClass()), Entry(APlayerController::StaticClass()),
                                Entry(APlayerSaveTestCharacter::StaticClass())});
    APlayerSaveTestCharacter* Pawn = Session->Server()->SpawnActor<APlayerSaveTestCharacter>(APlayerSaveTestCharacter::StaticClass(),
                                                                                          FActorSpawnParameters());
    ServerController->Possess(Pawn);
    URZ_SaveLoadObject* WorldSave = NewObject<URZ_SaveLoadObject>(URZ_SaveSubsystem::Get());
    WorldSave->Initialize(Session->Server(), TEXT("NetWorldOne"), nullptr, TEXT(""));
    ServerPlayer->PlayerSave->SaveServerPlayerData(WorldSave);
    ASSERT_NE(ServerPlayer->PlayerSave->ServerPlayerData, nullptr);
    // Either state is accepted, because the write may already have finished by now.
    EXPECT_TRUE(ServerPlayer->PlayerSave->ServerPlayerData->IsSavePending() || ServerPlayer->PlayerSave->ServerPlayerData->DidSaveSucceed());
    // Waiting for the pool inside the condition lets each round finish the writes begun so far, so
    // a slow disk does not use up the tries.
    ASSERT_TRUE(Session->TickUntil([&] {
        GThreadPool->WaitForIdle();
        return Local->DidSaveSucceed();
    }));
    EXPECT_TRUE(Local->ExistsOnDisk());
}

TEST_F(FSaveSessionNetTest, AnUnsafeSessionIDFromTheHostIsRefused)
{
    ServerState->SaveSession->SetSessionID(TEXT("NetWorldTwo"));
    ClientPlayer->PlayerSave->InitializeFrom(Session->ClientController(0));
    ASSERT_TRUE(Session->TickUntil([&] { return ClientPlayer->PlayerSave->LocalPlayerData != nullptr; }));
    URZ_LocalPlayerSaveLoadObject* Local = ClientPlayer->PlayerSave->LocalPlayerData;
    // Drops the NetWorldTwo event, so the later check for an empty list covers just the refused
    // ID.
    ClientEvents.Empty();

    // The host refuses to set it; a hostile host writing it anyway does not get it used on the client.
    ServerState->SaveSession->SetSessionID(TEXT("../../escape"));
    EXPECT_EQ(ServerState->SaveSession->GetSessionID(), TEXT("NetWorldTwo"));
    FLogCapture Capture;
    // Writes the property directly, past SetSessionID, which has just turned this value down.
    ServerState->SaveSession->SessionID = TEXT("../../escape");
    // Waits on the raw property: once the value has arrived, an empty event list means it was
    // refused and not that it is still on its way.
    ASSERT_TRUE(Session->TickUntil([&] { return ClientState->SaveSession->SessionID == TEXT("../../escape"); }));
    EXPECT_TRUE(ClientEvents.IsEmpty());
    EXPECT_EQ(ClientPlayer->PlayerSave->LocalPlayerData, Local);
    EXPECT_TRUE(Capture.Contains(TEXT("OnRep_SessionID: refused session ID '../../escape'"), ELogVerbosity::Warning));
}

TEST_F(FSaveSessionNetTest, OnlyTheHostRecordsDestroyedPlacedActors)
{
    EXPECT_NE(Session->Server()->GetSubsystem<URZ_ActorPersistenceSubsystem>(), nullptr);
    EXPECT_EQ(Session->Client(0)->GetSubsystem<URZ_ActorPersistenceSubsystem>(), nullptr);
}
