#include "Camera/PlayerCameraManager.h"
#include "EnhancedInputSubsystems.h"
#include "EnhancedPlayerInput.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "InputCoreTypes.h"
#include "LocalPlayerGameFixture.h"
#include "RZ_TasksSubsystem.h"
#include "TaskSystem/RZ_WorldRenderingTasks.h"
#include "Viewport/TarnwickGameViewportClient.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct FGameViewportClientGame : FLocalPlayerGameFixture
{
    UTarnwickGameViewportClient* Client = nullptr;

    void SetUp() override
    {
        FLocalPlayerGameFixture::SetUp();
        if (HasFatalFailure()) return;
        Client = NewObject<UTarnwickGameViewportClient>(Loop.GetGameInstance());
        Client->Init(Loop.GetGameInstance());
        UTarnwickGameViewportClient::BindWorldRenderingFlag();
    }
    void TearDown() override
    {
        UTarnwickGameViewportClient::UpdateSignificance = nullptr;
        UTarnwickGameViewportClient::UnbindWorldRenderingFlag();
        FLocalPlayerGameFixture::TearDown();
    }
    void RunTask(URZ_Task* Task)
    {
        Task->AddToRoot();
        World->GetSubsystem<URZ_TasksSubsystem>()->RunTasks(FName(TEXT("Rendering")), {Task}, FRZ_OnTasksFinished());
        Task->RemoveFromRoot();
    }
};
}

TEST_F(FGameViewportClientGame, TheWorldRenderingTasksSwitchTheGameInstancesViewportClient)
{
    RunTask(NewObject<URZ_DisableWorldRendering_Task>());
    EXPECT_TRUE(Client->bDisableWorldRendering);
    RunTask(NewObject<URZ_EnableWorldRendering_Task>());
    EXPECT_FALSE(Client->bDisableWorldRendering);

    // Another game instance has no viewport client: no flag.
    UGameInstance* Other = NewObject<UGameInstance>();
    EXPECT_EQ(RZ_WorldRendering::FindDisableWorldRenderingFlag(*Other), nullptr);
    EXPECT_EQ(RZ_WorldRendering::FindDisableWorldRenderingFlag(*Loop.GetGameInstance()), &Client->bDisableWorldRendering);
}

TEST_F(FGameViewportClientGame, EveryFrameTheSignificanceUpdateGetsTheViewOfEveryPlayer)
{
    APlayerController* Second = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
    ASSERT_NE(Second, nullptr);
    Second->SetActorLocation(FVector(100.0, 0.0, 0.0));
    std::vector<int32> Counts;
    TArray<FTransform> Last;
    UTarnwickGameViewportClient::UpdateSignificance = [&](UWorld& InWorld, const TArray<FTransform>& ViewPoints) {
        EXPECT_EQ(&InWorld, World);
        Counts.push_back(ViewPoints.Num());
        Last = ViewPoints;
    };
    Client->Tick(1.0f / 30.0f);
    Client->Tick(1.0f / 30.0f);
    EXPECT_EQ(Counts, (std::vector<int32>{2, 2}));
    const TArray<APlayerController*> Controllers = World->GetPlayerControllers();
    ASSERT_EQ(Controllers.Num(), 2);
    for (int32 Index = 0; Index < 2; ++Index)
    {
        const APlayerController* Controller = Controllers[Index];
        const FVector Expected = Controller->PlayerCameraManager ? Controller->PlayerCameraManager->GetCameraLocation() : Controller->GetActorLocation();
        EXPECT_EQ(Last[Index].GetLocation(), Expected) << Index;
        EXPECT_EQ(Last[Index].GetScale3D(), FVector(1.0, 1.0, 1.0));
    }
}

TEST_F(FGameViewportClientGame, WithoutAWorldOrALocalPlayerThereIsNoSignificanceUpdate)
{
    int32 Calls = 0;
    UTarnwickGameViewportClient::UpdateSignificance = [&Calls](UWorld&, const TArray<FTransform>&) { ++Calls; };
    UTarnwickGameViewportClient* Orphan = NewObject<UTarnwickGameViewportClient>();
    Orphan->Tick(0.1f);
    Orphan->LostFocus();
    EXPECT_EQ(Calls, 0);

    // The game instance's world without any player controller: no update either, not even an empty one.
    Controller->Destroy();
    ASSERT_TRUE(World->GetPlayerControllers().IsEmpty());
    Client->Tick(0.1f);
    EXPECT_EQ(Calls, 0);
}

TEST_F(FGameViewportClientGame, LosingFocusReleasesTheKeysThePlayersHold)
{
    UEnhancedPlayerInput* Input = Controller->GetLocalPlayer()->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>()->GetPlayerInput();
    ASSERT_NE(Input, nullptr);
    Input->InputKey(EKeys::W, true);
    Input->InputKey(EKeys::A, true);
    ASSERT_TRUE(Input->IsKeyPressed(EKeys::W));
    Client->ReceivedFocus();
    EXPECT_TRUE(Input->IsKeyPressed(EKeys::W));
    Client->LostFocus();
    EXPECT_FALSE(Input->IsKeyPressed(EKeys::W));
    EXPECT_FALSE(Input->IsKeyPressed(EKeys::A));
}
