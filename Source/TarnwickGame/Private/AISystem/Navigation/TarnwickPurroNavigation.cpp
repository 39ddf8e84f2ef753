/*
 * Drives navigation from an actor component. BeginPlay creates the grid system controller and
 * looks up the world's navigation subsystem, each tick runs the controller and then the subsystem,
 * and EndPlay takes the controller down. Debug menu options arrive separately and set process-wide
 * switches.
 */
#include "AISystem/Navigation/TarnwickPurroNavigation.h"

#include "AISystem/Navigation/TarnwickNavGridSystemController.h"
#include "AISystem/Navigation/TarnwickPurroNavigationSubsystem.h"
#include "Engine/World.h"
#include "PurroNavTimers.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UTarnwickPurroNavigation)
    .Property("NavGridSystemController", &ThisClass::NavGridSystemController, CPF_Transient);

const TCHAR* const UTarnwickPurroNavigation::TickTimerName = TEXT("UTarnwickPurroNavigation::Tick");

UTarnwickPurroNavigation::UTarnwickPurroNavigation()
{
    PrimaryComponentTick.bCanEverTick = true;
}

UTarnwickPurroNavigationSubsystem* UTarnwickPurroNavigation::GetNavigationSubsystem() const
{
    return NavigationSubsystem.Get();
}

void UTarnwickPurroNavigation::BeginPlay()
{
    Super::BeginPlay();
    // The component is the outer of the controller, and the transient property registered above
    // refers to it.
    NavGridSystemController = NewObject<UTarnwickNavGridSystemController>(this);
    NavGridSystemController->Initialize();
    UWorld* World = GetWorld();
    NavigationSubsystem = World ? World->GetSubsystem<UTarnwickPurroNavigationSubsystem>() : nullptr;
}

void UTarnwickPurroNavigation::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // The world grid controllers are destroyed while their owner is still valid; it is marked as
    // garbage after that. Clearing the pointer makes a second call skip this block.
    if (UTarnwickNavGridSystemController* Controller = NavGridSystemController.Get())
    {
        Controller->DestroyWorldGridControllers();
        Controller->MarkAsGarbage();
        NavGridSystemController = nullptr;
    }
    Super::EndPlay(EndPlayReason);
    NavigationSubsystem = nullptr;
}

void UTarnwickPurroNavigation::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (UTarnwickNavGridSystemController* Controller = NavGridSystemController.Get(); IsValid(Controller))
    {
        // Static, so the timer name is built on the first tick and not on every one.
        static UTarnwickPerformanceDebugMenu::FTimerRef TickTimer{FName(TickTimerName)};
        const FPurroNavTimerScope Timer(TickTimer);
        Controller->Tick();
    }
    // Outside the timer's scope, so the subsystem's time is not counted under the tick timer.
    if (UTarnwickPurroNavigationSubsystem* Subsystem = NavigationSubsystem.Get())
    {
        Subsystem->Tick();
    }
}

void UTarnwickPurroNavigation::OnDebugOptionChanged(const FNavigationDebugOption& Option)
{
    // By name: the page's five options are its first five positions, so a dispatch by position would
    // take them all and never reach the switches.
    if (Option.Name == TEXT("Draw Navigation State"))
    {
        PurroNavigationDebug::bDrawNavigationState = Option.bValue;
    }
    else if (Option.Name == TEXT("Allowed To Move"))
    {
        PurroNavigationDebug::bAllowedToMove = Option.bValue;
    }
    else if (Option.Name == TEXT("Force All Movement As Blocked"))
    {
        // The option's value is not read: either state clears the flag, and in this handler only
        // "Allowed To Move" can set it again.
        PurroNavigationDebug::bAllowedToMove = false;
    }
    else if (Option.Name == TEXT("Generate"))
    {
        PurroNavigationDebug::bGenerate = Option.bValue;
    }
    // "Teleport" does nothing.
}
