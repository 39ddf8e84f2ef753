/*
 * Saves a player whose character stands at a chosen spot, gives the player a new pawn elsewhere,
 * loads, and checks that the new pawn takes over the saved place and turn. The save runs through a
 * world save object used as parent, and its result is read from the player state's save component
 * once the queued work is drained. The engine loop must outlive everything the inner block
 * creates.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Components/CapsuleComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "Misc/QueuedThreadPool.h"
#include "PlayerSaveTestTypes.h"
#include "RZ_ServerPlayerSaveLoadObject.h"
#include "SaveTestSupport.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;

// A player's character stands on its capsule, so the place it was saved at is the place its next
// pawn is given back on load.
TEST(FPlayerCharacterSaveTest, TheNextPawnIsPutWhereTheSavedCharacterStood)
{
    TemporarySavedDir();
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({.GameModeClass = APlayerSaveTestGameMode::StaticClass()}));
    URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get();
    ASSERT_NE(Subsystem, nullptr);
    {
        // Lives in the inner block so that the registered save classes are released before
        // Loop.Exit() runs.
        FScopedSaveClasses Classes{Entry(APlayerSaveTestState::StaticClass()), Entry(APlayerController::StaticClass()),
                                   Entry(APlayerSaveTestCharacter::StaticClass())};
        FString Error;
        ULocalPlayer* Local = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Local, nullptr) << *Error;
        APlayerController* Controller = Local->PlayerController;
        ASSERT_NE(Controller, nullptr);
        APlayerSaveTestState* State = Controller->GetPlayerState<APlayerSaveTestState>();
        ASSERT_NE(State, nullptr);
        State->SetUniqueId(TEXT("CharacterPlacementPlayer"));
        UWorld* World = Loop.GetWorld();

        // The height equals the capsule half height checked at the end, so the capsule's bottom
        // rests at 88 - 88 = 0.
        const FVector Stood(640.0, -1280.0, 88.0);
        APlayerSaveTestCharacter* Pawn =
            World->SpawnActor<APlayerSaveTestCharacter>(APlayerSaveTestCharacter::StaticClass(), Stood, FRotator(0.0, 30.0, 0.0));
        ASSERT_NE(Pawn, nullptr);
        ASSERT_TRUE(Pawn->GetActorLocation().Equals(Stood, 1e-9));
        Controller->Possess(Pawn);
        URZ_SaveLoadObject* Parent = NewObject<URZ_SaveLoadObject>(Subsystem);
        Parent->Initialize(World, TEXT("CharacterPlacementWorld"), nullptr, TEXT(""));

        URZ_PlayerSaveComponent::SaveAllServerPlayers(Parent);
        // Drain the pool first and the game thread second, so that tasks posted back by pool work
        // have run before the result is read.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
        ASSERT_NE(State->PlayerSave->ServerPlayerData, nullptr);
        ASSERT_TRUE(State->PlayerSave->ServerPlayerData->DidSaveSucceed()) << *State->PlayerSave->ServerPlayerData->GetOperationError();

        // The next session's pawn starts elsewhere and is moved back by the load.
        Pawn->Destroy();
        // X, Y and yaw all differ from the saved values, so a load that moved nothing would fail
        // below.
        APlayerSaveTestCharacter* NextPawn =
            World->SpawnActor<APlayerSaveTestCharacter>(APlayerSaveTestCharacter::StaticClass(), FVector(0.0, 0.0, 88.0), FRotator::ZeroRotator);
        ASSERT_NE(NextPawn, nullptr);
        Controller->Possess(NextPawn);
        // Dropping the held object makes the load build a new one and take its values from the
        // file.
        State->PlayerSave->ServerPlayerData = nullptr;
        URZ_PlayerSaveComponent::LoadAllServerPlayers(Parent);
        ASSERT_NE(State->PlayerSave->ServerPlayerData, nullptr);
        ASSERT_TRUE(State->PlayerSave->ServerPlayerData->DidLoadSucceed()) << *State->PlayerSave->ServerPlayerData->GetOperationError();

        EXPECT_TRUE(NextPawn->GetActorLocation().Equals(Stood, 1e-4)) << *NextPawn->GetActorLocation().ToString();
        EXPECT_NEAR(NextPawn->GetActorRotation().Yaw, 30.0, 1e-4);
        // Still standing on its own capsule.
        ASSERT_NE(NextPawn->GetCapsuleComponent(), nullptr);
        EXPECT_EQ(NextPawn->GetRootComponent(), NextPawn->GetCapsuleComponent());
        EXPECT_FLOAT_EQ(NextPawn->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 88.0f);
    }
    Loop.Exit();
}
