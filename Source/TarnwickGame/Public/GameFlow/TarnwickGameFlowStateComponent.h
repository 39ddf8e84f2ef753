#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Engine/TimerHandle.h"
#include "LoadingProcessInterface.h"
#include "UObject/SoftObjectPtr.h"

#include <memory>

class FTarnwickControlFlow;
class FTarnwickControlFlowStep;

// A game-state component that runs the in-game flow "GameFlow" when the game state begins play:
// "Wait For Players" waits until the world has a player controller and the primary player's root
// layout exists, then "Finalize Experience" ends the loading phase. Until then it keeps the loading
// screen up (it registers itself with the loading-screen manager) with the current step's name as
// the reason. Servers, standalone games and clients alike poll for the layout ten times a second
// when it is not there at once.
class UTarnwickGameFlowStateComponent : public UActorComponent, public ILoadingProcessInterface
{
    DECLARE_CLASS(UTarnwickGameFlowStateComponent, UActorComponent)

public:
    static constexpr float LayoutPollSeconds = 0.1f;

    UTarnwickGameFlowStateComponent();
    ~UTarnwickGameFlowStateComponent() override;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // The polling timer's callback.
    void OnPlayerControllerLayoutCheck();
    bool ShouldShowLoadingScreen(FString& OutReason) const override;

    bool IsPolling() const { return PollTimer.IsValid(); }
    // The running step's name; empty before begin play and after the flow ended.
    FString GetCurrentStepName() const;

    // Content settings; scripts read them.
    TSoftClassPtr<UObject> ReadyScreen;
    FPrimaryAssetId MapToTravel;
    FString NextGameMode;

private:
    void WaitForPlayers(const std::shared_ptr<FTarnwickControlFlowStep>& Step);
    void FinalizeExperience(const std::shared_ptr<FTarnwickControlFlowStep>& Step);

    bool bLoading = false;
    std::shared_ptr<FTarnwickControlFlow> Flow;
    std::shared_ptr<FTarnwickControlFlowStep> PendingStep;
    FTimerHandle PollTimer;
};
