/*
 * Owns the debug menu page of a local player controller: the page is created in BeginPlay, ticked
 * while it is in the viewport and cleared in EndPlay. The bound input actions and outside callers
 * switch it through the same toggle methods. For any other owner no page is made, and the tick and
 * the menu toggle do nothing because they test the page first.
 */
#include "Debug/TarnwickDebugMenuComponent.h"

#include "Debug/TarnwickUWDebugMenuPage.h"
#include "EnhancedInputComponent.h"
#include "InputAction.h"
#include "InputTriggers.h"
#include "Player/TarnwickPlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickDebugMenuComponent)
    .Property("DebugMenuPageClass", &ThisClass::DebugMenuPageClass, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("DebugMenuPage", &ThisClass::DebugMenuPage, CPF_Transient | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("InputActionToggleDebugMenu", &ThisClass::InputActionToggleDebugMenu, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("InputActionToggleShowMouseCursor", &ThisClass::InputActionToggleShowMouseCursor, CPF_Edit | CPF_DisableEditOnInstance);

UTarnwickDebugMenuComponent::UTarnwickDebugMenuComponent()
{
    // The shown page's refresh runs on the component's tick.
    PrimaryComponentTick.bCanEverTick = true;
}

void UTarnwickDebugMenuComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (IsValid(DebugMenuPage) && DebugMenuPage->IsInViewport()) DebugMenuPage->NativeTick(DeltaTime);
}

void UTarnwickDebugMenuComponent::BeginPlay()
{
    Super::BeginPlay();
    ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(GetOwner());
    // A controller that is not local, such as a server's copy for a remote player, gets neither
    // page nor bindings.
    if (!IsValid(Controller) || !Controller->IsLocalController()) return;

    // DebugMenuPageClass is read here, so it must be set before BeginPlay runs.
    DebugMenuPage = UTarnwickUWDebugMenuPage::CreatePage(Controller, DebugMenuPageClass.Get());
    // The controller's input component: the enhanced input component it carries, if any.
    if (UEnhancedInputComponent* Input = Controller->FindComponentByClass<UEnhancedInputComponent>())
    {
        // An action that is not assigned is skipped; the menu can still be toggled from code.
        if (InputActionToggleDebugMenu)
        {
            Input->BindAction(InputActionToggleDebugMenu.Get(), ETriggerEvent::Triggered, this, &ThisClass::ToggleDebugMenu);
        }
        if (InputActionToggleShowMouseCursor)
        {
            Input->BindAction(InputActionToggleShowMouseCursor.Get(), ETriggerEvent::Triggered, this, &ThisClass::ToggleShowMouseCursor);
        }
    }
}

void UTarnwickDebugMenuComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (IsValid(DebugMenuPage))
    {
        // The page is cleared while it is still valid. Marking it as garbage then makes IsValid
        // false, so a late tick or toggle leaves it alone.
        DebugMenuPage->ClearPage();
        DebugMenuPage->MarkAsGarbage();
    }
    Super::EndPlay(EndPlayReason);
}

void UTarnwickDebugMenuComponent::ToggleDebugMenu()
{
    if (IsValid(DebugMenuPage)) DebugMenuPage->ToggleDebugMenuVisibility();
}

void UTarnwickDebugMenuComponent::ToggleShowMouseCursor()
{
    ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(GetOwner());
    if (!IsValid(Controller)) return;
    // Flipped only after the controller check, so the flag does not change when there is no
    // controller to apply it to.
    bMouseCursorShown = !bMouseCursorShown;
    // The shown cursor comes with game-and-UI input, the hidden one with game-only input.
    Controller->ToggleShowMouseCursor(bMouseCursorShown);
}
