/*
 * Takes a player into a dialogue scene and out again, and carries the player's choices to it. On
 * entry the server releases the pawn and tells a remote client to enter too; the player's own
 * machine turns the view to the scene and shows the widget once a transition timer ends. Choices
 * are registered directly on the server or sent there by the client. The scene's events refresh
 * the widget, and its end gives back the pawn remembered in ControlledPawn and removes the widget.
 */
#include "Player/RZ_PlayerDialogueComponent.h"

#include "Character/RZ_CharacterBase.h"
#include "Dialogue/RZ_DialogueScene.h"
#include "Dialogue/RZ_DialogueSettings.h"
#include "Engine/NetConnection.h"
#include "Player/RZ_DialogueWidget.h"
#include "Engine/AssetManager.h"
#include "Engine/StreamableManager.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "Player/TarnwickPlayerController.h"
#include "TarnwickGameLog.h"
#include "TimerManager.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

// The three OnDialogue functions are registered although Blueprints cannot call them, because
// dynamic delegates find their target by its reflected name.
IMPLEMENT_CLASS(URZ_PlayerDialogueComponent)
    .Property("DialogueScene", &ThisClass::DialogueScene, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("OwningController", &ThisClass::OwningController, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("DialogueWidgetClass", &ThisClass::DialogueWidgetClass, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("DialogueWidget", &ThisClass::DialogueWidget, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Function("EnterDialogueScene", &ThisClass::EnterDialogueScene, FUNC_BlueprintCallable, {"InDialogueScene", "InIsParticipant"})
    .Event("Client_EnterDialogueScene", &ThisClass::Client_EnterDialogueScene_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable,
           {"InDialogueScene", "InIsParticipant"})
    .Function("AdvanceDialogue", &ThisClass::AdvanceDialogue, FUNC_BlueprintCallable, {"Choice"})
    .Event("Server_AdvanceDialogue", &ThisClass::Server_AdvanceDialogue_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"Choice"})
    .Function("SetDialogueWidgetEnabled", &ThisClass::SetDialogueWidgetEnabled, FUNC_BlueprintCallable, {"NewEnabled"})
    .Function("OnDialogueFinished", &ThisClass::OnDialogueFinished, FUNC_None, {"DialogueInstance"})
    .Function("OnDialogueNodeAdvanced", &ThisClass::OnDialogueNodeAdvanced, FUNC_None, {"DialogueInstance"})
    .Function("OnDialogueLineStarted", &ThisClass::OnDialogueLineStarted, FUNC_None, {"DialogueInstance", "LineContext"});

URZ_PlayerDialogueComponent::URZ_PlayerDialogueComponent()
{
    SetIsReplicatedByDefault(true);
    PrimaryComponentTick.bCanEverTick = false;
}

void URZ_PlayerDialogueComponent::BeginPlay()
{
    Super::BeginPlay();
    // A client may get its controller's component through replication after the controller's own
    // begin play handed the controller to the one it made.
    if (!OwningController)
    {
        if (ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(GetOwner())) SetOwningController(Controller);
    }
    const URZ_DialogueSettings* Settings = URZ_DialogueSettings::GetDefaultSettings();
    if (!Settings || Settings->DialogueWidget.IsNull()) return;
    // A class already in memory is used at once. Without an asset manager nothing can be
    // requested, so the result is then whatever is loaded.
    if (Settings->DialogueWidget.Get() || !UAssetManager::IsInitialized())
    {
        OnDialogueWidgetClassLoaded();
        return;
    }
    // The delegate is bound to this object and does not fire once the component is gone.
    UAssetManager::GetStreamableManager().RequestAsyncLoad(Settings->DialogueWidget.ToSoftObjectPath(),
                                                           FStreamableDelegate::CreateUObject(this, &ThisClass::OnDialogueWidgetClassLoaded));
}

void URZ_PlayerDialogueComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    UnbindScene();
    // The timer would otherwise still be pending for a component that has ended play.
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(TransitionTimer);
    Super::EndPlay(EndPlayReason);
}

void URZ_PlayerDialogueComponent::OnDialogueWidgetClassLoaded()
{
    const URZ_DialogueSettings* Settings = URZ_DialogueSettings::GetDefaultSettings();
    UClass* Class = Settings ? Settings->DialogueWidget.Get() : nullptr;
    // Get gives null when the load failed, and a class of another type is refused because
    // CreateDialogueWidget builds it as a URZ_DialogueWidget. With no class, the dialogue runs
    // without a widget.
    DialogueWidgetClass = Class && Class->IsChildOf(URZ_DialogueWidget::StaticClass()) ? Class : nullptr;
}

void URZ_PlayerDialogueComponent::SetOwningController(ATarnwickPlayerController* InController)
{
    // The old controller is unsubscribed first, so handing over a controller twice does not leave
    // two subscriptions.
    if (OwningController && PawnChangedHandle.IsValid()) OwningController->OnPossessedPawnChanged.Remove(PawnChangedHandle);
    PawnChangedHandle.Reset();
    OwningController = InController;
    if (!IsValid(InController)) return;
    // A pawn possessed before the subscription will not be announced, so it is picked up here.
    if (APawn* Pawn = InController->GetPawn()) ControlledPawn = Pawn;
    PawnChangedHandle = InController->OnPossessedPawnChanged.AddUObject(this, &ThisClass::OnControllerPawnChanged);
}

void URZ_PlayerDialogueComponent::OnControllerPawnChanged(APawn* /*OldPawn*/, APawn* NewPawn)
{
    // Null is ignored because entering a scene releases the pawn: forgetting it then would leave
    // OnDialogueFinished with nothing to possess again.
    if (IsValid(NewPawn)) ControlledPawn = NewPawn;
}

void URZ_PlayerDialogueComponent::UnbindScene()
{
    // A scene destroyed meanwhile reads as null and needs no unbinding.
    ARZ_DialogueScene* Previous = BoundScene.Get();
    if (Previous)
    {
        Previous->OnDialogueFinished.RemoveDynamic(this, &ThisClass::OnDialogueFinished);
        Previous->OnDialogueNodeAdvanced.RemoveDynamic(this, &ThisClass::OnDialogueNodeAdvanced);
        Previous->OnDialogueLineStartedDelegate.RemoveDynamic(this, &ThisClass::OnDialogueLineStarted);
    }
    BoundScene = nullptr;
}

// Runs on the server and, for a remote player, once more on the client through
// Client_EnterDialogueScene. An invalid scene leaves the current dialogue untouched.
void URZ_PlayerDialogueComponent::EnterDialogueScene(ARZ_DialogueScene* InDialogueScene, bool InIsParticipant)
{
    if (!IsValid(InDialogueScene)) return;
    // The previous scene's events would otherwise still reach this player (its end would give the
    // pawn back in the middle of the new dialogue).
    UnbindScene();
    bParticipant = InIsParticipant;
    DialogueScene = InDialogueScene;

    if (ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(ControlledPawn.Get()))
    {
        // The hook is optional: a character whose class has no such function is passed over.
        if (Character->FindFunction(FName(TEXT("ReceiveOnCharacterEnteredDialogue"))))
        {
            ProcessEventWithArgs(Character, TEXT("ReceiveOnCharacterEnteredDialogue"), InDialogueScene);
        }
    }

    InDialogueScene->OnDialogueFinished.AddDynamic(this, &ThisClass::OnDialogueFinished);
    InDialogueScene->OnDialogueNodeAdvanced.AddDynamic(this, &ThisClass::OnDialogueNodeAdvanced);
    InDialogueScene->OnDialogueLineStartedDelegate.AddDynamic(this, &ThisClass::OnDialogueLineStarted);
    BoundScene = InDialogueScene;

    ATarnwickPlayerController* Controller = OwningController;
    if (!IsValid(Controller)) return;
    if (Controller->HasAuthority())
    {
        // Sends a pawn change with null, which OnControllerPawnChanged ignores, so ControlledPawn
        // still names the pawn to give back.
        Controller->UnPossess();
        if (!Controller->IsLocalController())
        {
            // View, timer and widget belong to the player's machine, so the server stops here for
            // a remote player. A listen server's host has authority and is local, and goes on
            // below.
            Client_EnterDialogueScene(InDialogueScene, InIsParticipant);
            return;
        }
    }
    if (!Controller->IsLocalController()) return;
    LastViewBlend = FRZ_DialogueViewBlend();
    Controller->SetViewTarget(InDialogueScene);
    // Keeps the controller from choosing its own view target on a possession change, which would
    // take the camera off the scene.
    Controller->bAutoManageActiveCameraTarget = false;
    if (UWorld* World = GetWorld())
    {
        // Fires once. Entering another scene before it fires reuses the handle, so the wait starts
        // again in full.
        World->GetTimerManager().SetTimer(TransitionTimer, this, &ThisClass::OnDialogueSceneTransitionFinished, SceneTransitionSeconds, false);
    }
}

void URZ_PlayerDialogueComponent::Client_EnterDialogueScene(ARZ_DialogueScene* InDialogueScene, bool InIsParticipant)
{
    ProcessEventWithArgs(this, TEXT("Client_EnterDialogueScene"), InDialogueScene, InIsParticipant);
}

void URZ_PlayerDialogueComponent::Client_EnterDialogueScene_Implementation(ARZ_DialogueScene* InDialogueScene, bool InIsParticipant)
{
    // A scene that does not exist on this client arrives as null.
    if (!IsValid(InDialogueScene))
    {
        UE_LOG(LogPlayerDialogue, Error, TEXT("Invalid dialogue scene in: %s"),
               TEXT("URZ_PlayerDialogueComponent::Client_EnterDialogueScene_Implementation"));
        return;
    }
    // The server's first choices may have reached this copy already (it started then).
    if (!InDialogueScene->HasStarted()) InDialogueScene->StartDialogue();
    EnterDialogueScene(InDialogueScene, InIsParticipant);
}

bool URZ_PlayerDialogueComponent::IsTransitionPending() const
{
    const UWorld* World = GetWorld();
    return World && World->GetTimerManager().IsTimerActive(TransitionTimer);
}

void URZ_PlayerDialogueComponent::OnDialogueSceneTransitionFinished()
{
    // A participant sends choice 0 when the transition ends; an onlooker only gets the widget.
    // This runs on the player's own machine, since only the local branch of EnterDialogueScene
    // sets the timer.
    if (bParticipant && IsValid(DialogueScene.Get()) && IsValid(OwningController.Get())) SendChoice(0);
    SetDialogueWidgetEnabled(true);
}

// Uses the controller and the scene without checking them, so callers have to make sure both are
// valid.
void URZ_PlayerDialogueComponent::SendChoice(int32 Choice)
{
    if (OwningController->HasAuthority())
    {
        // The index comes from the player: only a choice the running dialogue offers is registered.
        if (!DialogueScene->CanAcceptChoice(Choice))
        {
            // This decides only whether the refusal is logged, with the number held back since;
            // the choice is refused either way.
            if (int32 HeldBack = 0; ShouldLogNetRefusal(this, TEXT("DialogueChoice"), HeldBack))
            {
                UE_LOG(LogPlayerDialogue, Warning, TEXT("Dialogue choice %d refused for %s: the current node of %s does not offer it.%s"), Choice,
                       *OwningController->GetName(), *DialogueScene->GetName(), *DescribeHeldBackRefusals(HeldBack));
            }
            return;
        }
        DialogueScene->RegisterChoice(Choice, false);
        return;
    }
    // The client sends the choice unchecked, because the server decides whether the running
    // dialogue offers it.
    Server_AdvanceDialogue(Choice);
}

void URZ_PlayerDialogueComponent::AdvanceDialogue(int32 Choice)
{
    // Drops choices from onlookers and choices made without a scene or controller.
    if (!bParticipant || !IsValid(DialogueScene.Get()) || !IsValid(OwningController.Get())) return;
    SendChoice(Choice);
}

void URZ_PlayerDialogueComponent::Server_AdvanceDialogue(int32 Choice)
{
    ProcessEventWithArgs(this, TEXT("Server_AdvanceDialogue"), Choice);
}

void URZ_PlayerDialogueComponent::Server_AdvanceDialogue_Implementation(int32 Choice)
{
    if (!IsValid(OwningController.Get()) || !OwningController->HasAuthority()) return;
    // Goes through the same checks as a local call, so the participant flag held by the server
    // decides, not the client's copy.
    AdvanceDialogue(Choice);
}

void URZ_PlayerDialogueComponent::OnDialogueNodeAdvanced(ARZ_DialogueInstance* DialogueInstance)
{
    if (IsValid(DialogueWidget.Get()) && DialogueInstance)
    {
        // Called by name so that a Blueprint override runs. This event brings no line, so the
        // current one is asked for; OnDialogueLineStarted is handed its line.
        ProcessEventWithArgs(DialogueWidget.Get(), TEXT("UpdateDialogueLine"), DialogueInstance->GetCurrentDialogueLine());
    }
}

void URZ_PlayerDialogueComponent::OnDialogueLineStarted(ARZ_DialogueInstance* /*DialogueInstance*/, const FRZ_DialogueLineContext& LineContext)
{
    if (IsValid(DialogueWidget.Get())) ProcessEventWithArgs(DialogueWidget.Get(), TEXT("UpdateDialogueLine"), LineContext);
}

void URZ_PlayerDialogueComponent::OnDialogueFinished(ARZ_DialogueInstance* /*DialogueInstance*/)
{
    ATarnwickPlayerController* Controller = OwningController;
    if (!IsValid(Controller)) return;
    // The dialogue can end during the transition, and the timer would then open the widget after
    // the end.
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(TransitionTimer);
    if (Controller->HasAuthority())
    {
        // Only the server can possess. If the pawn was destroyed during the dialogue, the
        // controller stays without one.
        if (APawn* Pawn = ControlledPawn.Get()) Controller->Possess(Pawn);
    }
    if (!Controller->IsLocalController()) return;
    if (ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(ControlledPawn.Get())) Character->ResetCamera(false);
    SetDialogueWidgetEnabled(false);
}

// An existing widget is removed in either case, so enabling twice replaces it instead of stacking
// a second one.
void URZ_PlayerDialogueComponent::SetDialogueWidgetEnabled(bool NewEnabled)
{
    bWidgetEnabled = NewEnabled;
    if (URZ_DialogueWidget* Existing = DialogueWidget.Get())
    {
        Existing->RemoveFromParent();
        DialogueWidget = nullptr;
    }
    if (NewEnabled && DialogueWidgetClass && DialogueWidgetClass->IsChildOf(URZ_DialogueWidget::StaticClass())) CreateDialogueWidget();
}

void URZ_PlayerDialogueComponent::CreateDialogueWidget()
{
    if (!IsValid(OwningController.Get()) || !DialogueWidgetClass) return;
    URZ_DialogueWidget* Widget = NewObject<URZ_DialogueWidget>(OwningController.Get(), DialogueWidgetClass.Get());
    if (!Widget) return;
    DialogueWidget = Widget;
    Widget->AddToViewport(0);
    Widget->bVisible = true;
    // Set before the first line is sent below, so the widget's handler can already reach its
    // component.
    Widget->OwningDialogueComponent = this;
    // Line events that came before this widget existed updated nothing, so it is filled with the
    // current line now, or with an empty one if there is no scene.
    const FRZ_DialogueLineContext Line = IsValid(DialogueScene.Get()) ? DialogueScene->GetCurrentDialogueLine() : FRZ_DialogueLineContext();
    ProcessEventWithArgs(Widget, TEXT("UpdateDialogueLine"), Line);
}
