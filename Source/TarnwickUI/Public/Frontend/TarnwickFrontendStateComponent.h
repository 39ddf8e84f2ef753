#pragma once

#include "CommonActivatableWidget.h"
#include "Components/ActorComponent.h"
#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "LoadingProcessInterface.h"
#include "UObject/SoftObjectPtr.h"

#include <memory>

class FControlFlow;
class FControlFlowNode;
class UCommonUserInfo;
enum class ECommonUserPrivilege : uint8;
enum class ECommonUserOnlineContext : uint8;
struct FOnlineResultInformation;

// The front-end map's game-state component (content adds it): on begin play it runs the flow
// "FrontendFlow" of four steps, "Wait For User Initialization" (users reset after a hard disconnect,
// sessions cleaned up), "Try Show Press Start Screen" (the first player signs in, with a press-start
// screen when the platform wants one), "Try Join Requested Session" (an accepted invitation is
// joined; a successful join ends the flow) and "Try Show Main Screen" (the main screen goes onto the
// menu layer). It keeps the loading screen up, naming the running step, until a screen was pushed.
// A screen step that finds no root layout logs a warning and tries again every frame.
class UTarnwickFrontendStateComponent : public UActorComponent, public ILoadingProcessInterface
{
    DECLARE_CLASS(UTarnwickFrontendStateComponent, UActorComponent)

public:
    UTarnwickFrontendStateComponent();
    ~UTarnwickFrontendStateComponent() override;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Bound by name to the user subsystem's sign-in event while automatic sign-in runs.
    void OnUserInitialized(const UCommonUserInfo* UserInfo, bool bSuccess, FText Error, ECommonUserPrivilege RequestedPrivilege,
                           ECommonUserOnlineContext OnlineContext);
    bool ShouldShowLoadingScreen(FString& OutReason) const override;

    // The step handlers, one per step.
    void WaitForUserInitialization(std::shared_ptr<FControlFlowNode> Node);
    void TryShowPressStartScreen(std::shared_ptr<FControlFlowNode> Node);
    void TryJoinRequestedSession(std::shared_ptr<FControlFlowNode> Node);
    void TryShowMainScreen(std::shared_ptr<FControlFlowNode> Node);

    // The running step's name; empty when no step runs.
    FString GetCurrentStepName() const;
    bool IsFlowRunning() const;
    bool WasFlowCancelled() const;
    bool IsWaitingForLayout() const { return LayoutRetryHandle.IsValid(); }

    TSoftClassPtr<UCommonActivatableWidget> PressStartScreenClass;
    TSoftClassPtr<UCommonActivatableWidget> MainScreenClass;

private:
    void HandleJoinSessionComplete(const FOnlineResultInformation& Result, std::shared_ptr<FControlFlowNode> Node);
    // Runs Step again each frame until a root layout exists (or the component is gone).
    void RetryWhenLayoutExists(void (UTarnwickFrontendStateComponent::*Step)(std::shared_ptr<FControlFlowNode>),
                               std::shared_ptr<FControlFlowNode> Node, const TCHAR* StepName);
    void StopLayoutRetry();

    bool bLoadingScreenWanted = true;
    std::shared_ptr<FControlFlow> FrontendFlow;
    std::shared_ptr<FControlFlowNode> PendingUserInitStep;
    FDelegateHandle JoinSessionCompleteHandle;
    FTSTicker::FDelegateHandle LayoutRetryHandle;
    std::shared_ptr<FControlFlowNode> PendingMainScreenNode;
};
