#include "AI/NavigationSystem.h"
#include "AI/NavigationData.h"

#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ANavigationData).Property("AgentMaxStepHeight", &ThisClass::AgentMaxStepHeight, CPF_Edit);
IMPLEMENT_CLASS(UNavigationSystemBase);
IMPLEMENT_CLASS(UNavigationSystemV1)
    .Property("bInitialBuildingLocked", &ThisClass::bInitialBuildingLocked, CPF_None);

bool UNavigationSystemBase::ShouldCreateSubsystem(UObject* Outer) const
{
    return GetClass() != UNavigationSystemBase::StaticClass() && Super::ShouldCreateSubsystem(Outer);
}

UNavigationSystemBase::FOnNavigationInitDone& UNavigationSystemBase::OnNavigationInitDone()
{
    static FOnNavigationInitDone Event;
    return Event;
}

UNavigationSystemV1* UNavigationSystemV1::GetCurrent(const UWorld* World)
{
    return World ? World->GetSubsystem<UNavigationSystemV1>() : nullptr;
}

ANavigationData* UNavigationSystemV1::GetDefaultNavDataInstance() const
{
    return MainNavData.Get();
}

void UNavigationSystemV1::SetDefaultNavDataInstance(ANavigationData* NavData)
{
    MainNavData = NavData;
}

ANavigationData* UNavigationSystemV1::GetNavDataForActor(const AActor& /*Actor*/) const
{
    return GetDefaultNavDataInstance();
}

void UNavigationSystemV1::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    if (bInitialized) return;
    bInitialized = true;
    OnNavigationInitDone().Broadcast();
}

void UNavigationSystemV1::AddNavigationBuildLock(uint8 Flags)
{
    NavBuildingLockFlags |= Flags;
}

void UNavigationSystemV1::RemoveNavigationBuildLock(uint8 Flags, bool bRebuild)
{
    const bool bWasLocked = IsNavigationBuildingLocked();
    NavBuildingLockFlags &= static_cast<uint8>(~Flags);
    if (bWasLocked && !IsNavigationBuildingLocked() && bRebuild) ++NumRebuilds;
}
