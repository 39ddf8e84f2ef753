/*
 * Hosts the grid navigation as a component: it creates the grid system controller, ticks it
 * together with the navigation subsystem, and takes both down again in EndPlay. At BeginPlay it
 * also gives the engine's navigation system a default data actor if there is none yet. The debug
 * page built by GetDebugData and the handler for its buttons are tied together by the button
 * labels. Those buttons write to the shared PurroNavigationDebug switches, so a change is not
 * limited to one instance of the component.
 */
#include "Navigation/TarnwickPurroNavigation.h"

#include "AI/NavigationSystem.h"
#include "Navigation/TarnwickGridNavigationData.h"

#include "Navigation/PurroNavWorker.h"
#include "Navigation/TarnwickNavGridSystemController.h"
#include "Navigation/TarnwickPurroNavigationSubsystem.h"
#include "Engine/World.h"
#include "DebugMenu/TarnwickDebugMenuFunctionLibrary.h"
#include "PurroNavTimers.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UTarnwickPurroNavigation)
    .Implements<UTarnwickDebugMenu, ITarnwickDebugMenu>()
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
    // The component is the controller's outer, and the registered property keeps it from being
    // garbage collected. Initialize runs before the component's first tick can reach the
    // controller.
    NavGridSystemController = NewObject<UTarnwickNavGridSystemController>(this);
    NavGridSystemController->Initialize();
    UWorld* World = GetWorld();
    NavigationSubsystem = World ? World->GetSubsystem<UTarnwickPurroNavigationSubsystem>() : nullptr;
    RegisterGridNavigationData();
    UTarnwickDebugMenuFunctionLibrary::AddDebugContext(this, this);
}

ATarnwickGridNavigationData* UTarnwickPurroNavigation::GetGridNavigationData() const
{
    return GridNavigationData.Get();
}

// Spawns a data actor only if the navigation system has no default instance, so data that is
// already there is kept. GridNavigationData is set only for an actor spawned here, and
// UnregisterGridNavigationData relies on that to destroy nothing else.
void UTarnwickPurroNavigation::RegisterGridNavigationData()
{
    UWorld* World = GetWorld();
    UNavigationSystemV1* NavSys = UNavigationSystemV1::GetCurrent(World);
    if (!NavSys || NavSys->GetDefaultNavDataInstance()) return;
    FActorSpawnParameters Params;
    // Without this setting, something overlapping the world origin could stop the spawn.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    ATarnwickGridNavigationData* Data =
        World->SpawnActor<ATarnwickGridNavigationData>(ATarnwickGridNavigationData::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
    if (!Data) return;
    NavSys->SetDefaultNavDataInstance(Data);
    GridNavigationData = Data;
}

// Undoes RegisterGridNavigationData and does nothing if no actor was spawned or it is already
// gone.
void UTarnwickPurroNavigation::UnregisterGridNavigationData()
{
    ATarnwickGridNavigationData* Data = GridNavigationData.Get();
    GridNavigationData = nullptr;
    if (!Data) return;
    UNavigationSystemV1* NavSys = UNavigationSystemV1::GetCurrent(GetWorld());
    // The default is cleared only if it is still this actor, because another one may have been set
    // since. This comes before Destroy so that the navigation system is not left pointing at a
    // destroyed actor.
    if (NavSys && NavSys->GetDefaultNavDataInstance() == Data) NavSys->SetDefaultNavDataInstance(nullptr);
    Data->Destroy();
}

void UTarnwickPurroNavigation::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (UTarnwickNavGridSystemController* Controller = NavGridSystemController.Get())
    {
        // The grids are taken down while the controller is still usable. Marking it as garbage
        // makes IsValid fail for others who hold it, such as the function library.
        Controller->DestroyWorldGridControllers();
        Controller->MarkAsGarbage();
        NavGridSystemController = nullptr;
    }
    UnregisterGridNavigationData();
    Super::EndPlay(EndPlayReason);
    NavigationSubsystem = nullptr;
    UTarnwickDebugMenuFunctionLibrary::RemoveDebugContext(this, this);
}

void UTarnwickPurroNavigation::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (UTarnwickNavGridSystemController* Controller = NavGridSystemController.Get(); IsValid(Controller))
    {
        static UTarnwickPerformanceDebugMenu::FTimerRef TickTimer{FName(TickTimerName)};
        const FPurroNavTimerScope Timer(TickTimer);
        // The controller ticks before the subsystem, and only its own work falls inside the
        // timer's scope.
        Controller->Tick();
    }
    if (UTarnwickPurroNavigationSubsystem* Subsystem = NavigationSubsystem.Get())
    {
        Subsystem->Tick();
    }
}

// Compares against the button labels from GetDebugData, so a label has to be changed in both
// places or its button stops working.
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
        // This button carries no state of its own, so the value is fixed. Movement is allowed
        // again through "Allowed To Move".
        PurroNavigationDebug::bAllowedToMove = false;
    }
    else if (Option.Name == TEXT("Generate"))
    {
        PurroNavigationDebug::bGenerate = Option.bValue;
    }
    // "Teleport" does nothing.
}

namespace
{
// Appends a paragraph to the page's last section, making an untitled one when there is none.
void NavDebugAddParagraph(FDebugData& Page, const FString& Text)
{
    // Last() must not be called on an empty array, so a section is made first.
    if (Page.TitlesWithParagraphs.IsEmpty())
    {
        Page.AddTitle(FText::GetEmpty());
    }
    Page.TitlesWithParagraphs.Last().Paragraphs.Add(FText::FromString(Text));
}
}

// Builds the page anew on each call, so the switches and worker counts are those of that moment.
FDebugData UTarnwickPurroNavigation::GetDebugData()
{
    FDebugData Page;
    Page.Headline = FText::FromString(TEXT("Purro Navigation"));
    NavDebugAddParagraph(Page, TEXT("ENABLE DRAW DEBUG Not Enabled"));
    Page.AddToggleButton(FText::FromString(TEXT("Draw Navigation State")), PurroNavigationDebug::bDrawNavigationState);
    Page.AddVoidButton(FText::FromString(TEXT("Force All Movement As Blocked")));
    Page.AddToggleButton(FText::FromString(TEXT("Allowed To Move")), PurroNavigationDebug::bAllowedToMove);
    Page.AddVoidButton(FText::FromString(TEXT("Teleport")));
    Page.AddToggleButton(FText::FromString(TEXT("Generate")), PurroNavigationDebug::bGenerate);
    const struct
    {
        const TCHAR* Label;
        int32 Count;
    } Counts[] = {
        {TEXT("SurfaceAnalyzerWorker Alive: "), FPurroNavWorker::GetAliveCount(EPurroWorkerKind::SurfaceAnalyzer)},
        {TEXT("SurfaceAnalyzerWorker Working: "), FPurroNavWorker::GetWorkingCount(EPurroWorkerKind::SurfaceAnalyzer)},
        {TEXT("WorldGridTaskWorker Alive: "), FPurroNavWorker::GetAliveCount(EPurroWorkerKind::WorldGridTask)},
        {TEXT("WorldGridTaskWorker Working: "), FPurroNavWorker::GetWorkingCount(EPurroWorkerKind::WorldGridTask)},
    };
    for (const auto& [Label, Count] : Counts)
    {
        NavDebugAddParagraph(Page, FString::Printf(TEXT("%s%d"), Label, Count));
    }
    if (UTarnwickNavGridSystemController* Controller = NavGridSystemController.Get(); IsValid(Controller))
    {
        // Comes last because paragraphs go to the page's last section; the worker counts would
        // otherwise land among the controller's entries.
        Controller->AddDebugSections(Page);
    }
    return Page;
}

// Turns the button into an option whose name is the visible text, which is what
// OnDebugOptionChanged compares.
void UTarnwickPurroNavigation::OnDebugButtonPressed(const FDebugButtonData& Button)
{
    OnDebugOptionChanged(FNavigationDebugOption{Button.Id, Button.ButtonText.ToString(), Button.bValue});
}
