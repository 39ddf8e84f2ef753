/*
 * Drives the frontend from start to main menu as a control flow of four steps, queued in BeginPlay
 * and run in order. A step receives its flow node and must continue or cancel it, at once or from
 * a later callback; until then the flow stands still. Steps that push a screen need the primary
 * player's root layout and, while there is none, are called again from a core-ticker retry. The
 * component also acts as a loading processor: bLoadingScreenWanted holds the loading screen up
 * until a screen push has got past its first state. EndPlay undoes the subscriptions, the retry
 * and the held nodes.
 */
#include "Frontend/TarnwickFrontendStateComponent.h"

#include "CommonGameInstance.h"
#include "CommonSessionSubsystem.h"
#include "CommonUserSubsystem.h"
#include "ControlFlow.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "Kismet/GameplayStatics.h"
#include "LoadingScreenManager.h"
#include "NativeGameplayTags.h"
#include "PrimaryGameLayout.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

// OnUserInitialized has to be registered here because AddDynamic binds a function by its reflected
// name.
IMPLEMENT_CLASS(UTarnwickFrontendStateComponent)
    .Implements<ULoadingProcessInterface, ILoadingProcessInterface>()
    .Property("PressStartScreenClass", &ThisClass::PressStartScreenClass, CPF_Edit | CPF_BlueprintVisible)
    .Property("MainScreenClass", &ThisClass::MainScreenClass, CPF_Edit | CPF_BlueprintVisible)
    .Function("OnUserInitialized", &ThisClass::OnUserInitialized, FUNC_None,
              {"UserInfo", "bSuccess", "Error", "RequestedPrivilege", "OnlineContext"});

namespace
{
// The layer of the press-start and main screens: a tag of the content (the layout registers the
// layer), not one the code defines.
FGameplayTag MenuLayerTag()
{
    // With false, a tag that is not registered comes back as an empty tag instead of raising an
    // error.
    return FGameplayTag::RequestGameplayTag(FName(TEXT("UI.Layer.Menu")), false);
}

// A step's name serves twice: as its debug name in the flow, which the loading screen shows as its
// reason, and in the warning logged when the step has to wait for the layout.
const TCHAR* const FrontendFlowName = TEXT("FrontendFlow");
const TCHAR* const WaitForUserInitializationStep = TEXT("Wait For User Initialization");
const TCHAR* const TryShowPressStartScreenStep = TEXT("Try Show Press Start Screen");
const TCHAR* const TryJoinRequestedSessionStep = TEXT("Try Join Requested Session");
const TCHAR* const TryShowMainScreenStep = TEXT("Try Show Main Screen");

// Goes from context to world to game instance and gives null as soon as one of them is missing, so
// callers need a single check.
UGameInstance* GameInstanceOf(const UObject* Context)
{
    const UWorld* World = Context ? Context->GetWorld() : nullptr;
    return World ? World->GetGameInstance() : nullptr;
}

template <typename T>
T* GameInstanceSubsystemOf(const UObject* Context)
{
    UGameInstance* GameInstance = GameInstanceOf(Context);
    return GameInstance ? GameInstance->GetSubsystem<T>() : nullptr;
}
}

UTarnwickFrontendStateComponent::UTarnwickFrontendStateComponent()
{
    // Nothing here needs a component tick: the flow moves on from callbacks, and waiting for the
    // layout uses the core ticker.
    PrimaryComponentTick.bCanEverTick = false;
}

// Covers a component destroyed without EndPlay. The ticker entry belongs to the process-wide core
// ticker, not to this object, so it has to be taken out explicitly.
UTarnwickFrontendStateComponent::~UTarnwickFrontendStateComponent()
{
    StopLayoutRetry();
}

void UTarnwickFrontendStateComponent::BeginPlay()
{
    Super::BeginPlay();
    if (ULoadingScreenManager* LoadingScreen = GameInstanceSubsystemOf<ULoadingScreenManager>(this))
    {
        // Registered before the flow starts, so that the loading screen can already ask about the
        // first step.
        LoadingScreen->RegisterLoadingProcessor(TScriptInterface<ILoadingProcessInterface>(this));
    }
    FrontendFlow = FControlFlowStatics::Create(this, FrontendFlowName);
    TWeakObjectPtr<UTarnwickFrontendStateComponent> WeakThis(this);
    // Wraps a member step so that the flow holds the component weakly. If the component is gone
    // when the step comes up, the step does nothing and its node is not continued.
    const auto Bind = [WeakThis](void (UTarnwickFrontendStateComponent::*Step)(std::shared_ptr<FControlFlowNode>)) {
        return [WeakThis, Step](std::shared_ptr<FControlFlowNode> Node) {
            if (UTarnwickFrontendStateComponent* Self = WeakThis.Get()) (Self->*Step)(std::move(Node));
        };
    };
    FrontendFlow->QueueStep(WaitForUserInitializationStep, Bind(&ThisClass::WaitForUserInitialization))
        .QueueStep(TryShowPressStartScreenStep, Bind(&ThisClass::TryShowPressStartScreen))
        .QueueStep(TryJoinRequestedSessionStep, Bind(&ThisClass::TryJoinRequestedSession))
        .QueueStep(TryShowMainScreenStep, Bind(&ThisClass::TryShowMainScreen));
    // The first step can run and continue inside this call, so the whole queue has to be in place
    // before it.
    FrontendFlow->ExecuteFlow();
}

void UTarnwickFrontendStateComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // The retry goes first, so no step can be started again while the rest is taken down.
    StopLayoutRetry();
    if (UCommonUserSubsystem* Users = GameInstanceSubsystemOf<UCommonUserSubsystem>(this))
    {
        Users->OnUserInitializeComplete.RemoveDynamic(this, &ThisClass::OnUserInitialized);
    }
    if (UCommonSessionSubsystem* Sessions = GameInstanceSubsystemOf<UCommonSessionSubsystem>(this))
    {
        // The handle is valid just while a requested join is under way; in other cases there is no
        // subscription to remove.
        if (JoinSessionCompleteHandle.IsValid()) Sessions->OnJoinSessionCompleteEvent.Remove(JoinSessionCompleteHandle);
    }
    JoinSessionCompleteHandle.Reset();
    // Dropping the nodes releases this component's hold on the flow. A sign-in result that still
    // arrives finds no pending step and is ignored.
    PendingUserInitStep.reset();
    PendingMainScreenNode.reset();
    if (ULoadingScreenManager* LoadingScreen = GameInstanceSubsystemOf<ULoadingScreenManager>(this))
    {
        LoadingScreen->UnregisterLoadingProcessor(TScriptInterface<ILoadingProcessInterface>(this));
    }
    Super::EndPlay(EndPlayReason);
}

void UTarnwickFrontendStateComponent::WaitForUserInitialization(std::shared_ptr<FControlFlowNode> Node)
{
    const UWorld* World = GetWorld();
    const AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
    // Looks for the option in the URL the game mode was started with: "?closed" counts as a hard
    // disconnect, an options string without that key does not. On a world without a game mode the
    // answer is false.
    const bool bHardDisconnect = GameMode && UGameplayStatics::HasOption(GameMode->OptionsString, TEXT("closed"));
    if (bHardDisconnect)
    {
        if (UCommonUserSubsystem* Users = GameInstanceSubsystemOf<UCommonUserSubsystem>(this)) Users->ResetUserState();
    }
    // Session clean-up happens on every pass, whereas the user state is reset just after a hard
    // disconnect.
    if (UCommonSessionSubsystem* Sessions = GameInstanceSubsystemOf<UCommonSessionSubsystem>(this)) Sessions->CleanUpSessions();
    Node->ContinueFlow();
}

void UTarnwickFrontendStateComponent::TryShowPressStartScreen(std::shared_ptr<FControlFlowNode> Node)
{
    UCommonUserSubsystem* Users = GameInstanceSubsystemOf<UCommonUserSubsystem>(this);
    const UCommonUserInfo* FirstUser = Users ? Users->GetUserInfoForLocalPlayerIndex(0) : nullptr;
    // A first player who is already signed in, online or locally, needs neither the press-start
    // screen nor another sign-in, for example on coming back to the menu from a game.
    if (FirstUser && (FirstUser->InitializationState == ECommonUserInitializationState::LoggedInOnline ||
                      FirstUser->InitializationState == ECommonUserInitializationState::LoggedInLocalOnly))
    {
        Node->ContinueFlow();
        return;
    }
    if (Users && Users->ShouldWaitForStartInput())
    {
        UPrimaryGameLayout* Layout = UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(this);
        if (!Layout)
        {
            RetryWhenLayoutExists(&ThisClass::TryShowPressStartScreen, std::move(Node), TryShowPressStartScreenStep);
            return;
        }
        // The layout is there now, so a retry that may have led here has done its work.
        StopLayoutRetry();
        TWeakObjectPtr<UTarnwickFrontendStateComponent> WeakThis(this);
        Layout->PushWidgetToLayerStackAsync(MenuLayerTag(), true, PressStartScreenClass,
                                            [WeakThis, Node](EAsyncWidgetLayerState State, UCommonActivatableWidget* Screen) {
                                                UTarnwickFrontendStateComponent* Self = WeakThis.Get();
                                                // Initialize comes before the screen is on the
                                                // layer; the flow must not move on and the loading
                                                // screen must stay until a later state.
                                                if (!Self || State == EAsyncWidgetLayerState::Initialize) return;
                                                Self->bLoadingScreenWanted = false;
                                                if (State == EAsyncWidgetLayerState::AfterPush && IsValid(Screen))
                                                {
                                                    // The flow waits here for the player: it goes on
                                                    // when the pushed screen is deactivated, not when it
                                                    // appears.
                                                    Screen->OnDeactivated().AddWeakLambda(Self, [Node] { Node->ContinueFlow(); });
                                                    return;
                                                }
                                                // Reached when the push ended without a usable
                                                // screen. Continuing keeps the flow from waiting for
                                                // a deactivation that cannot come.
                                                Node->ContinueFlow();
                                            });
        return;
    }
    if (!Users)
    {
        // Nobody can sign in: nothing to wait for.
        Node->ContinueFlow();
        return;
    }
    // Both the node and the subscription are in place before the attempt starts, so a result
    // delivered during the call itself still finds the step waiting.
    PendingUserInitStep = Node;
    Users->OnUserInitializeComplete.AddDynamic(this, &ThisClass::OnUserInitialized);
    Users->TryToInitializeForLocalPlay(0, INDEX_NONE, false);
}

void UTarnwickFrontendStateComponent::OnUserInitialized(const UCommonUserInfo* UserInfo, bool bSuccess, FText Error,
                                                        ECommonUserPrivilege RequestedPrivilege, ECommonUserOnlineContext OnlineContext)
{
    UCommonUserSubsystem* Users = GameInstanceSubsystemOf<UCommonUserSubsystem>(this);
    // The event belongs to the subsystem and may fire for other sign-ins; without a pending step
    // there is nothing to continue.
    if (!PendingUserInitStep || !Users) return;
    Users->OnUserInitializeComplete.RemoveDynamic(this, &ThisClass::OnUserInitialized);
    // The member is emptied before the flow goes on, because ContinueFlow can run the following
    // steps at once. The flow continues whether or not bSuccess is set.
    const std::shared_ptr<FControlFlowNode> Node = std::move(PendingUserInitStep);
    PendingUserInitStep.reset();
    Node->ContinueFlow();
}

void UTarnwickFrontendStateComponent::TryJoinRequestedSession(std::shared_ptr<FControlFlowNode> Node)
{
    UCommonGameInstance* GameInstance = Cast<UCommonGameInstance>(GameInstanceOf(this));
    UCommonSessionSubsystem* Sessions = GameInstance ? GameInstance->GetSessionSubsystem() : nullptr;
    if (GameInstance && GameInstance->RequestedSession && GameInstance->CanJoinRequestedSession() && Sessions)
    {
        TWeakObjectPtr<UTarnwickFrontendStateComponent> WeakThis(this);
        // The lambda owns the node while the join is under way and the component weakly. It is
        // added before JoinRequestedSession so that a result given during that call is not missed.
        JoinSessionCompleteHandle = Sessions->OnJoinSessionCompleteEvent.AddLambda([WeakThis, Node](const FOnlineResultInformation& Result) {
            if (UTarnwickFrontendStateComponent* Self = WeakThis.Get()) Self->HandleJoinSessionComplete(Result, Node);
        });
        GameInstance->JoinRequestedSession();
        return;
    }
    Node->ContinueFlow();
}

void UTarnwickFrontendStateComponent::HandleJoinSessionComplete(const FOnlineResultInformation& Result, std::shared_ptr<FControlFlowNode> Node)
{
    if (UCommonSessionSubsystem* Sessions = GameInstanceSubsystemOf<UCommonSessionSubsystem>(this))
    {
        // One result ends the wait: with the subscription removed, a later join by other code
        // cannot continue this node again. Node is a parameter by value, so it outlives the
        // removed lambda.
        Sessions->OnJoinSessionCompleteEvent.Remove(JoinSessionCompleteHandle);
    }
    JoinSessionCompleteHandle.Reset();
    if (Result.bWasSuccessful)
    {
        // The join travels to the host: no main screen.
        Node->CancelFlow();
        return;
    }
    // A failed join falls through to the main screen, the next step in the queue.
    Node->ContinueFlow();
}

void UTarnwickFrontendStateComponent::TryShowMainScreen(std::shared_ptr<FControlFlowNode> Node)
{
    UPrimaryGameLayout* Layout = UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(this);
    if (!Layout)
    {
        RetryWhenLayoutExists(&ThisClass::TryShowMainScreen, std::move(Node), TryShowMainScreenStep);
        return;
    }
    StopLayoutRetry();
    TWeakObjectPtr<UTarnwickFrontendStateComponent> WeakThis(this);
    std::weak_ptr<FControlFlowNode> WeakNode = Node;
    Layout->PushWidgetToLayerStackAsync(MenuLayerTag(), true, MainScreenClass,
                                        [WeakThis, WeakNode](EAsyncWidgetLayerState State, UCommonActivatableWidget*) {
                                            // Every state after Initialize ends the step, so a
                                            // push that came to nothing also lowers the loading
                                            // screen and finishes the flow.
                                            if (State == EAsyncWidgetLayerState::Initialize) return;
                                            if (UTarnwickFrontendStateComponent* Self = WeakThis.Get()) Self->bLoadingScreenWanted = false;
                                            if (const std::shared_ptr<FControlFlowNode> Pinned = WeakNode.lock()) Pinned->ContinueFlow();
                                        });
    // The push's callback holds the node weakly: keep it while the push is under way.
    PendingMainScreenNode = std::move(Node);
}

void UTarnwickFrontendStateComponent::RetryWhenLayoutExists(void (UTarnwickFrontendStateComponent::*Step)(std::shared_ptr<FControlFlowNode>),
                                                            std::shared_ptr<FControlFlowNode> Node, const TCHAR* StepName)
{
    // One retry at a time: a valid handle means a step is already waiting, and this call's node is
    // then dropped.
    if (LayoutRetryHandle.IsValid()) return;
    UE_LOG(LogTarnwick, Warning, TEXT("Frontend flow: step \"%s\" found no root layout for the primary player; trying again every frame"),
           StepName);
    TWeakObjectPtr<UTarnwickFrontendStateComponent> WeakThis(this);
    LayoutRetryHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([WeakThis, Step, Node](float) {
        UTarnwickFrontendStateComponent* Self = WeakThis.Get();
        if (!Self) return false;
        // True asks for another tick. Both false returns end the ticker, either because the
        // component is gone or because the step has been run.
        if (!UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(Self)) return true;
        // The handle must be cleared before the step runs. The step may continue into a later one
        // that needs a retry of its own, and a handle still valid would make RetryWhenLayoutExists
        // return without setting it up.
        Self->StopLayoutRetry();
        (Self->*Step)(Node);
        return false;
    }));
}

void UTarnwickFrontendStateComponent::StopLayoutRetry()
{
    if (!LayoutRetryHandle.IsValid()) return;
    FTSTicker::GetCoreTicker().RemoveTicker(LayoutRetryHandle);
    LayoutRetryHandle.Reset();
}

bool UTarnwickFrontendStateComponent::ShouldShowLoadingScreen(FString& OutReason) const
{
    // Once a screen push has cleared the flag, the flow no longer holds the loading screen up,
    // even if it is still running, as while the press-start screen waits for the player.
    if (!bLoadingScreenWanted) return false;
    OutReason = TEXT("Frontend Flow Pending...");
    FString StepName;
    // The general text stays when the flow has no current step to name; otherwise the reason is
    // for example "Try Show Main Screen".
    if (FrontendFlow && FrontendFlow->GetCurrentStepDebugName(StepName)) OutReason = StepName;
    return true;
}

FString UTarnwickFrontendStateComponent::GetCurrentStepName() const
{
    // Stays empty before BeginPlay has made the flow, or when no step is current.
    FString StepName;
    if (FrontendFlow) FrontendFlow->GetCurrentStepDebugName(StepName);
    return StepName;
}

bool UTarnwickFrontendStateComponent::IsFlowRunning() const
{
    return FrontendFlow && FrontendFlow->IsRunning();
}

bool UTarnwickFrontendStateComponent::WasFlowCancelled() const
{
    // Among the steps here, a successful join is the one that cancels the flow; running to the
    // main screen does not.
    return FrontendFlow && FrontendFlow->WasCancelled();
}
