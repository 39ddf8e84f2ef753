/*
 * Ties subsystems to the world that is their outer object and decides which kinds of world get
 * them. The tickable variant adds a flag, set in Initialize and cleared in Deinitialize, that
 * limits ticking to the time between the two.
 */
#include "Subsystems/WorldSubsystem.h"

#include "Templates/Casts.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UWorldSubsystem)
    .Abstract();
IMPLEMENT_CLASS(UTickableWorldSubsystem)
    .Abstract();

UWorld* UWorldSubsystem::GetWorld() const
{
    return Cast<UWorld>(GetOuter());
}

UWorld& UWorldSubsystem::GetWorldRef() const
{
    UWorld* World = GetWorld();
    // For callers that cannot go on without a world; GetWorld is the variant that may return null.
    check(World);
    return *World;
}

bool UWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    if (!Super::ShouldCreateSubsystem(Outer)) return false;
    const UWorld* World = Cast<UWorld>(Outer);
    return World && DoesSupportWorldType(World->WorldType);
}

bool UWorldSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::Editor || WorldType == EWorldType::PIE;
}

void UTickableWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    bInitialized = true;
}

void UTickableWorldSubsystem::Deinitialize()
{
    // Cleared before the base class shuts down, so ticking is already refused by then.
    bInitialized = false;
    Super::Deinitialize();
}

ETickableTickType UTickableWorldSubsystem::GetTickableTickType() const
{
    // Templates such as the class default object exist for their default values and must not tick.
    return IsTemplate() ? ETickableTickType::Never : ETickableTickType::Conditional;
}

bool UTickableWorldSubsystem::IsAllowedToTick() const
{
    return !IsTemplate() && bInitialized;
}
