#include "RZ_Location.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_LocationFragment.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

namespace
{
int64 RoundHalfUp(double Value)
{
    return static_cast<int64>(std::floor(Value + 0.5));
}

}

UWorld* URZ_Location::GetWorld() const
{
    const URZ_LocationsWorldSubsystem* Subsystem = GetLocationsWorldSubsystem();
    return Subsystem ? Subsystem->GetWorld() : nullptr;
}

void URZ_Location::Initialize(URZ_LocationPrimaryDataAsset* InLocationAsset, const FTransform& InTransform)
{
    LocationAsset = InLocationAsset;
    Transform = InTransform;
    if (LocationAsset)
    {
        // A fragment may add fragments or drop them: walk a copy.
        const TArray<TObjectPtr<URZ_LocationFragment>> Fragments = LocationAsset->Fragments;
        for (URZ_LocationFragment* Fragment : Fragments)
        {
            if (IsValid(Fragment))
            {
                Fragment->OnLocationCreated(this);
            }
        }
    }
    const UWorld* World = GetWorld();
    if (World && World->IsGameWorld())
    {
        ActivateGen();
    }
}

void URZ_Location::ActivateGen()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_Location::ActivateGen");
    // The generation level instance is made here once level instances can be streamed.
}

void URZ_Location::DeactivateGen()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_Location::DeactivateGen");
}

void URZ_Location::Activate()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_Location::Activate");
    ActivateGen();
    if (!LocationAsset)
    {
        return;
    }
    const TSoftObjectPtr<UWorld>& ContentLevel = LocationAsset->UsesSplitLevels() ? LocationAsset->ContentLevel : LocationAsset->Level;
    if (ContentLevel.ToSoftObjectPath().GetLongPackageFName().IsNone())
    {
        OnActivated.Broadcast();
    }
    // A type with content streams it in as a level instance once level instances can be streamed.
}

void URZ_Location::Deactivate()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_Location::Deactivate");
    const UWorld* World = GetWorld();
    if (!World || !World->IsGameWorld())
    {
        DeactivateGen();
    }
}

void URZ_Location::Release()
{
    if (URZ_LocationsWorldSubsystem* Subsystem = GetLocationsWorldSubsystem())
    {
        Subsystem->RemoveLoadingLocation(this);
        Subsystem->LoadingGenerationLocations.Remove(this);
    }
    const TArray<TObjectPtr<AActor>> Actors = MoveTemp(TempActors);
    TempActors.Reset();
    for (AActor* Actor : Actors)
    {
        if (IsValid(Actor) && !Actor->IsActorBeingDestroyed())
        {
            Actor->Destroy();
        }
    }
}

FString URZ_Location::GetLocationName() const
{
    const FVector Position = GetWorldPosition();
    return FString::Printf(TEXT("%s_%lld_%lld"), LocationAsset ? *LocationAsset->GetName() : TEXT("None"),
                           static_cast<long long>(RoundHalfUp(Position.X)), static_cast<long long>(RoundHalfUp(Position.Y)));
}

FText URZ_Location::GetLocationDisplayName() const
{
    return LocationAsset ? LocationAsset->DisplayName : FText();
}

FBox URZ_Location::GetLocationBounds() const
{
    return LocationAsset ? LocationAsset->LevelBounds.TransformBy(Transform) : FBox();
}

URZ_LocationFragment* URZ_Location::GetFragment(TSubclassOf<URZ_LocationFragment> FragmentClassToGet) const
{
    const UClass* Wanted = FragmentClassToGet.Get();
    if (!LocationAsset || !Wanted || !Wanted->IsChildOf(URZ_LocationFragment::StaticClass()))
    {
        return nullptr;
    }
    for (URZ_LocationFragment* Fragment : LocationAsset->Fragments)
    {
        if (IsValid(Fragment) && Fragment->GetClass() == Wanted)
        {
            return Fragment;
        }
    }
    return nullptr;
}

URZ_LocationsWorldSubsystem* URZ_Location::GetLocationsWorldSubsystem() const
{
    return Cast<URZ_LocationsWorldSubsystem>(GetOuter());
}

bool URZ_Location::HasAuthority() const
{
    const UWorld* World = GetWorld();
    return !World || World->GetNetMode() != NM_Client;
}

bool URZ_Location::IsAlwaysLoaded() const
{
    return LocationAsset && LocationAsset->AlwaysLoaded;
}

IMPLEMENT_CLASS(URZ_Location)
    .Property("LocationAsset", &ThisClass::LocationAsset, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("TempActors", &ThisClass::TempActors, CPF_BlueprintVisible)
    .Property("OnActivated", &ThisClass::OnActivated, CPF_BlueprintAssignable)
    .Function("GetLocationAsset", &ThisClass::GetLocationAsset, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLocationName", &ThisClass::GetLocationName, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLocationDisplayName", &ThisClass::GetLocationDisplayName, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetTransform", &ThisClass::GetTransform, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetWorldPosition", &ThisClass::GetWorldPosition, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLocationBounds", &ThisClass::GetLocationBounds, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetFragment", &ThisClass::GetFragment, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"FragmentClassToGet"})
    .Function("GetLocationsWorldSubsystem", &ThisClass::GetLocationsWorldSubsystem, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("HasAuthority", &ThisClass::HasAuthority, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsAlwaysLoaded", &ThisClass::IsAlwaysLoaded, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsPinned", &ThisClass::IsPinned, FUNC_BlueprintCallable | FUNC_BlueprintPure);
