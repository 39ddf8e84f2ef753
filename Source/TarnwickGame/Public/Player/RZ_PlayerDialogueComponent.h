#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APawn;
class ARZ_DialogueInstance;
class ARZ_DialogueScene;
class ATarnwickPlayerController;
class URZ_DialogueWidget;
struct FRZ_DialogueLineContext;

// The camera blend into a dialogue scene.
struct FRZ_DialogueViewBlend
{
    float BlendTime = 1.5f;
    float BlendExponent = 2.0f;
    bool bEaseInOut = true;
    bool bLockOutgoing = true;
};

// Puts its player into a dialogue scene: on the server the pawn is let go, on the owning client the
// camera blends to the scene and the dialogue widget shows; the player's choices go to the scene
// (checked on the server against the choices the running dialogue offers); when the dialogue ends the
// pawn is possessed again and the camera blends home. Entering a new scene first lets go of the
// previous scene's events.
class URZ_PlayerDialogueComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_PlayerDialogueComponent, UActorComponent)

public:
    static constexpr float SceneTransitionSeconds = 1.5f;

    URZ_PlayerDialogueComponent();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // The controller binding, from the controller's begin play.
    void SetOwningController(ATarnwickPlayerController* InController);

    void EnterDialogueScene(ARZ_DialogueScene* InDialogueScene, bool InIsParticipant);
    // Reliable to the owning client.
    void Client_EnterDialogueScene(ARZ_DialogueScene* InDialogueScene, bool InIsParticipant);
    void Client_EnterDialogueScene_Implementation(ARZ_DialogueScene* InDialogueScene, bool InIsParticipant);
    void AdvanceDialogue(int32 Choice);
    // Reliable to the server.
    void Server_AdvanceDialogue(int32 Choice);
    void Server_AdvanceDialogue_Implementation(int32 Choice);
    void SetDialogueWidgetEnabled(bool NewEnabled);

    void OnControllerPawnChanged(APawn* OldPawn, APawn* NewPawn);
    void OnDialogueFinished(ARZ_DialogueInstance* DialogueInstance);
    void OnDialogueNodeAdvanced(ARZ_DialogueInstance* DialogueInstance);
    void OnDialogueLineStarted(ARZ_DialogueInstance* DialogueInstance, const FRZ_DialogueLineContext& LineContext);
    void OnDialogueSceneTransitionFinished();
    void OnDialogueWidgetClassLoaded();
    void CreateDialogueWidget();

    bool IsParticipant() const { return bParticipant; }
    bool IsWidgetEnabled() const { return bWidgetEnabled; }
    bool IsTransitionPending() const;
    APawn* GetRememberedPawn() const { return ControlledPawn.Get(); }
    const FRZ_DialogueViewBlend& GetLastViewBlend() const { return LastViewBlend; }

    TObjectPtr<ARZ_DialogueScene> DialogueScene;
    TObjectPtr<ATarnwickPlayerController> OwningController;
    TSubclassOf<URZ_DialogueWidget> DialogueWidgetClass;
    TObjectPtr<URZ_DialogueWidget> DialogueWidget;

private:
    void UnbindScene();
    // Registers a choice with the scene (authority) or sends it to the server.
    void SendChoice(int32 Choice);

    TWeakObjectPtr<APawn> ControlledPawn;
    TWeakObjectPtr<ARZ_DialogueScene> BoundScene;
    FDelegateHandle PawnChangedHandle;
    FTimerHandle TransitionTimer;
    FRZ_DialogueViewBlend LastViewBlend;
    bool bWidgetEnabled = false;
    bool bParticipant = false;
};
