/*
 * Drives one automated test run from engine events. Configure stores the controller's name and
 * starts a core ticker, while a world subsystem reports game worlds as they are made and as they
 * begin play. The first world to begin play that is not "Untitled" resolves the class and starts
 * the controller, and later worlds are reported to that same object. The state is the map's name,
 * with the time gathered by Tick. Once ExitCode is set, by EndTest or by a failed lookup, map
 * calls, state changes and ticks stop reaching the controller until Reset clears it.
 */
#include "GauntletModule.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GauntletTestController.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Modules/ModuleManager.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectIterator.h"

DEFINE_LOG_CATEGORY_STATIC(LogGauntlet, Log, All);

// Tells the framework of every game world: when it is made (a map is about to load) and when it has
// begun play (the map is loaded).
class UGauntletWorldWatcher : public UWorldSubsystem
{
    DECLARE_CLASS(UGauntletWorldWatcher, UWorldSubsystem)

public:
    UGauntletWorldWatcher() = default;

    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override
    {
        // Editor and preview worlds get no watcher, so they cannot start a run or change its
        // state.
        return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
    }
    void Initialize(FSubsystemCollectionBase& Collection) override
    {
        Super::Initialize(Collection);
        if (UWorld* World = GetWorld()) FGauntletTestFramework::Get().NotifyWorldMade(*World);
    }
    void OnWorldBeginPlay(UWorld& InWorld) override
    {
        Super::OnWorldBeginPlay(InWorld);
        FGauntletTestFramework::Get().NotifyWorldBeganPlay(InWorld);
    }
};

IMPLEMENT_CLASS(UGauntletWorldWatcher);
IMPLEMENT_CLASS(UGauntletTestController);
IMPLEMENT_MODULE(FDefaultModuleImpl, Gauntlet)

FName UGauntletTestController::GetCurrentState() const
{
    return FGauntletTestFramework::Get().GetCurrentState();
}

double UGauntletTestController::GetTimeInCurrentState() const
{
    return FGauntletTestFramework::Get().GetTimeInCurrentState();
}

void UGauntletTestController::EndTest(int32 ExitCode)
{
    FGauntletTestFramework::Get().EndTest(ExitCode);
}

UWorld* UGauntletTestController::GetWorld() const
{
    if (!GEngine) return nullptr;
    for (const TUniquePtr<FWorldContext>& Context : GEngine->GetWorldContexts())
    {
        UWorld* World = Context ? Context->World() : nullptr;
        // A world that is being torn down is passed over, so during a map change the answer can be
        // a later context's world or null.
        if (World && World->IsGameWorld() && !World->IsTearingDown()) return World;
    }
    return nullptr;
}

UGameInstance* UGauntletTestController::GetGameInstance() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetGameInstance() : nullptr;
}

FGauntletTestFramework& FGauntletTestFramework::Get()
{
    static FGauntletTestFramework Framework;
    return Framework;
}

UClass* FGauntletTestFramework::FindControllerClass(const FString& Name)
{
    if (Name.IsEmpty()) return nullptr;
    for (TObjectIterator<UClass> It; It; ++It)
    {
        UClass* Class = *It;
        // IsChildOf also holds for the class itself, so the base controller can be chosen by name
        // unless it is flagged abstract.
        if (!Class->IsChildOf(UGauntletTestController::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract)) continue;
        const FString ClassName = Class->GetName();
        // A class with the name Smoke and the prefix U answers to "smoke" as well as "USmoke".
        if (ClassName.Equals(Name, ESearchCase::IgnoreCase) || (Class->GetPrefixCPP() + ClassName).Equals(Name, ESearchCase::IgnoreCase))
        {
            return Class;
        }
    }
    return nullptr;
}

void FGauntletTestFramework::Configure(const FString& Name)
{
    // Removes the ticker of an earlier Configure, which would otherwise advance the time twice per
    // frame. Listeners on TestEnded are not cleared and stay bound.
    Reset();
    ControllerName = Name;
    // The lambda holds a bare pointer to the framework, which lives in a function static.
    // Returning true keeps the ticker registered until Reset removes it.
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([this](float DeltaTime) {
        Tick(DeltaTime);
        return true;
    }));
}

bool FGauntletTestFramework::ResolveController()
{
    if (ControllerClass) return true;
    // ExitCode is tested for being set, not for its value, so a run ended with 0 counts as ended
    // too.
    if (ControllerName.IsEmpty() || ExitCode) return false;
    ControllerClass = FindControllerClass(ControllerName);
    if (!ControllerClass)
    {
        UE_LOG(LogGauntlet, Error, TEXT("Gauntlet: no test controller named '%s'"), *ControllerName);
        // Setting the exit code also makes the check above fail for later worlds, so the search
        // and its error happen once per run.
        EndTest(-1);
        return false;
    }
    UE_LOG(LogGauntlet, Display, TEXT("Gauntlet: the run is driven by %s"), *ControllerClass->GetName());
    return true;
}

void FGauntletTestFramework::Reset()
{
    if (TickerHandle.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
    TickerHandle.Reset();
    if (UGauntletTestController* Live = Controller.Get()) Live->RemoveFromRoot();
    Controller.Reset();
    ControllerName = FString();
    ControllerClass = nullptr;
    CurrentState = NAME_None;
    TimeInState = 0.0;
    ExitCode.Reset();
}

UGauntletTestController* FGauntletTestFramework::GetController() const
{
    return Controller.Get();
}

void FGauntletTestFramework::StartController(UWorld& World)
{
    UGauntletTestController* Made = NewObject<UGauntletTestController>(GetTransientPackage(), ControllerClass);
    // Controller is a weak pointer, so the root set is what keeps the object from being garbage
    // collected. Reset takes it out again.
    Made->AddToRoot();
    Controller = Made;
    // Called after Controller is set, so GetController already works inside OnInit. OnInit may end
    // the run, which is why the caller tests ExitCode again.
    Made->OnInit();
}

void FGauntletTestFramework::NotifyWorldMade(UWorld& World)
{
    // Before the first map there is no controller to tell, so NotifyWorldBeganPlay makes this call
    // itself for that map.
    if (UGauntletTestController* Live = Controller.Get(); Live && !ExitCode) Live->OnPreMapChange(&World);
}

void FGauntletTestFramework::NotifyWorldBeganPlay(UWorld& World)
{
    // The engine's start-up world is no map: the run begins with the first map that loads.
    if (!Controller.IsValid() && World.GetMapName() == TEXT("Untitled")) return;
    if (!ResolveController()) return;
    if (!Controller.IsValid())
    {
        // The controller starts with the first game world's play (the content's classes exist by
        // then), which counts as the first map it is told of.
        StartController(World);
        if (UGauntletTestController* Live = Controller.Get(); Live && !ExitCode) Live->OnPreMapChange(&World);
    }
    UGauntletTestController* Live = Controller.Get();
    if (!Live || ExitCode) return;
    Live->OnPostMapChange(&World);
    // The state changes after OnPostMapChange, so that callback still reads the previous map's
    // name from GetCurrentState.
    if (!ExitCode) ChangeState(FName(*World.GetMapName()));
}

void FGauntletTestFramework::ChangeState(FName NewState)
{
    const FName OldState = CurrentState;
    CurrentState = NewState;
    // Name and time are set before the callback, which therefore reads the new state at 0 seconds.
    // Loading the same map again also restarts the time and calls OnStateChange with two equal
    // names.
    TimeInState = 0.0;
    if (UGauntletTestController* Live = Controller.Get()) Live->OnStateChange(OldState, NewState);
}

void FGauntletTestFramework::Tick(float DeltaTime)
{
    UGauntletTestController* Live = Controller.Get();
    if (!Live || ExitCode) return;
    TimeInState += DeltaTime;
    Live->OnTick(DeltaTime);
}

void FGauntletTestFramework::EndTest(int32 Code)
{
    if (ExitCode) return;
    // Set before the broadcast, so a listener that calls EndTest again returns at the check above
    // and cannot replace the code.
    ExitCode = Code;
    UE_LOG(LogGauntlet, Display, TEXT("Gauntlet: the run ends with exit code %d"), Code);
    if (GLog) GLog->Flush();
    TestEnded.Broadcast(Code);
}
