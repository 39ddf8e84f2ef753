/*
 * Connects tick functions to the level that schedules them and forwards each tick to an actor or
 * component. A function registers with one level at a time, and changes to its enabled state,
 * interval or prerequisites are passed on to that level. A last tick time of -1 stands for not
 * having ticked since registration or enabling. The two ExecuteTick versions check that their
 * target can still tick before they call it.
 */
#include "Engine/EngineBaseTypes.h"

#include "Components/ActorComponent.h"
#include "Engine/Level.h"
#include "GameFramework/Actor.h"

IMPLEMENT_ENUM(ETickingGroup)
    .Value("TG_PrePhysics", TG_PrePhysics)
    .Value("TG_StartPhysics", TG_StartPhysics)
    .Value("TG_DuringPhysics", TG_DuringPhysics)
    .Value("TG_EndPhysics", TG_EndPhysics)
    .Value("TG_PostPhysics", TG_PostPhysics)
    .Value("TG_PostUpdateWork", TG_PostUpdateWork)
    .Value("TG_LastDemotable", TG_LastDemotable)
    .Value("TG_NewlySpawned", TG_NewlySpawned);

IMPLEMENT_ENUM(ENetMode)
    .Value("NM_Standalone", NM_Standalone)
    .Value("NM_DedicatedServer", NM_DedicatedServer)
    .Value("NM_ListenServer", NM_ListenServer)
    .Value("NM_Client", NM_Client);

FTickFunction* FTickPrerequisite::Get() const
{
    // The function pointer is raw and is taken to live as long as the object, so it is handed out
    // only while the weak object reference is valid.
    return PrerequisiteObject.IsValid() ? PrerequisiteTickFunction : nullptr;
}

uint64 FTickFunction::PrerequisiteEdits = 0;

FTickFunction::FTickFunction() = default;

FTickFunction::~FTickFunction()
{
    // The level holds a plain pointer to this function, which must be taken out before the memory
    // goes away.
    UnRegisterTickFunction();
}

void FTickFunction::RegisterTickFunction(ULevel* Level)
{
    if (!Level || !bCanEverTick || RegisteredLevel == Level) return;
    // Leaves the former level first, so that two levels never list the same function.
    UnRegisterTickFunction();
    RegisteredLevel = Level;
    LastTickGameTimeSeconds = -1.0;
    Level->AddTickFunction(this);
}

void FTickFunction::UnRegisterTickFunction()
{
    if (!RegisteredLevel) return;
    RegisteredLevel->RemoveTickFunction(this);
    RegisteredLevel = nullptr;
}

void FTickFunction::SetTickFunctionEnable(bool bInEnabled)
{
    if (bInEnabled && !bEnabled)
    {
        // An interval function runs at its first frame after being enabled (the level's schedule
        // starts afresh as it is listed again).
        LastTickGameTimeSeconds = -1.0;
    }
    // Compared before bEnabled is overwritten, so the level hears about real changes only.
    if (RegisteredLevel && bEnabled != bInEnabled) RegisteredLevel->SetTickFunctionListedEnabled(this, bInEnabled);
    bEnabled = bInEnabled;
}

void FTickFunction::UpdateTickIntervalAndCoolDown(float NewTickInterval)
{
    TickInterval = NewTickInterval;
    ULevel::FTickSchedule* Schedule = RegisteredLevel ? RegisteredLevel->FindTickSchedule(this) : nullptr;
    if (!Schedule) return;
    Schedule->TickInterval = NewTickInterval;
    // The due time is counted again from the last run, not from now: last run at 10.0 with a new
    // interval of 0.5 gives 10.5, which may already have passed. A negative interval counts as 0.
    // A function that has not run yet keeps its due time.
    if (Schedule->LastTickGameTimeSeconds >= 0.0) Schedule->NextDueGameTimeSeconds = Schedule->LastTickGameTimeSeconds + FMath::Max(0.0f, NewTickInterval);
}

void FTickFunction::AddPrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction)
{
    // A function that waited for itself could never run, so that request is ignored.
    if (!TargetObject || &TargetTickFunction == this) return;
    const FTickPrerequisite Entry(TargetObject, TargetTickFunction);
    if (!Prerequisites.Contains(Entry)) Prerequisites.Add(Entry);
    // One counter shared by all tick functions. It goes up even if the entry was already present,
    // so a changed value means that prerequisites may have changed, not that they did.
    ++PrerequisiteEdits;
    if (RegisteredLevel) RegisteredLevel->NoteTickPrerequisites(this);
}

void FTickFunction::RemovePrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction)
{
    Prerequisites.Remove(FTickPrerequisite(TargetObject, TargetTickFunction));
    ++PrerequisiteEdits;
    if (RegisteredLevel) RegisteredLevel->NoteTickPrerequisites(this);
}

void FActorTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
    // The target may be on its way out while its tick function is still listed; the tick is then
    // skipped.
    if (Target && IsValid(Target) && !Target->IsActorBeingDestroyed())
    {
        Target->TickActor(DeltaTime, TickType, *this);
    }
}

FString FActorTickFunction::DiagnosticMessage()
{
    return Target ? Target->GetFullName() + TEXT("[TickActor]") : FString(TEXT("[TickActor]"));
}

void FActorComponentTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
    if (Target && IsValid(Target) && !Target->IsBeingDestroyed() && Target->IsRegistered())
    {
        // Players-only mode: a component ticks with its owner.
        const AActor* Owner = Target->GetOwner();
        // A component without an owner does not tick in this mode.
        if (TickType == LEVELTICK_ViewportsOnly && !(Owner && Owner->ShouldTickIfViewportsOnly())) return;
        Target->TickComponent(DeltaTime, TickType, this);
    }
}

FString FActorComponentTickFunction::DiagnosticMessage()
{
    return Target ? Target->GetFullName() + TEXT("[TickComponent]") : FString(TEXT("[TickComponent]"));
}
