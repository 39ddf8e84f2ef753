/*
 * Gives a possessed pawn its own enhanced input component for as long as a local player controls
 * it. Possession creates the component, pushes it onto the player's input subsystem and raises an
 * event so bindings can be added; losing the controller or ending play takes it off again.
 */
#include "Customization/RZ_CharacterCustomizationInputHandler.h"

#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(ARZ_CharacterCustomizationInputHandler)
    .Property("PlayerInputComponent", &ThisClass::PlayerInputComponent, CPF_Transient)
    .Event("ReceiveSetupPlayerInputComponent", &ThisClass::ReceiveSetupPlayerInputComponent_Implementation, FUNC_None,
           {"PlayerInputComponent"});

ARZ_CharacterCustomizationInputHandler::ARZ_CharacterCustomizationInputHandler()
{
    PrimaryActorTick.bCanEverTick = true;
}

void ARZ_CharacterCustomizationInputHandler::PossessedBy(AController* NewController)
{
    Super::PossessedBy(NewController);
    APlayerController* Controller = Cast<APlayerController>(NewController);
    // Super has to run first, since it sets the controller that SetupPlayerInputComponent reads.
    // AI and remote controllers get no input component.
    if (Controller && Controller->IsLocalController()) SetupPlayerInputComponent();
}

void ARZ_CharacterCustomizationInputHandler::UnPossessed()
{
    ReleasePlayerInput();
    Super::UnPossessed();
}

void ARZ_CharacterCustomizationInputHandler::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    ReleasePlayerInput();
    Super::EndPlay(EndPlayReason);
}

void ARZ_CharacterCustomizationInputHandler::SetupPlayerInputComponent()
{
    // Removes a component left from an earlier possession, so two are not pushed at once.
    ReleasePlayerInput();
    APlayerController* Controller = GetController<APlayerController>();
    PlayerInputComponent = NewObject<UEnhancedInputComponent>(this);
    if (UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::FindForController(Controller))
    {
        Input->PushInputComponent(PlayerInputComponent);
        // Remembered so the release can find the same subsystem even after the pawn has lost its
        // controller.
        InputController = Controller;
    }
    // Raised last, when the component exists and can take bindings. It is raised even if no
    // subsystem was found.
    ProcessEventWithArgs(this, TEXT("ReceiveSetupPlayerInputComponent"), PlayerInputComponent.Get());
}

void ARZ_CharacterCustomizationInputHandler::ReleasePlayerInput()
{
    // Makes a second call do nothing, as when EndPlay follows UnPossessed.
    if (!PlayerInputComponent) return;
    if (UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::FindForController(InputController.Get()))
    {
        Input->PopInputComponent(PlayerInputComponent);
    }
    PlayerInputComponent->ClearActionEventBindings();
    PlayerInputComponent = nullptr;
    InputController.Reset();
}
