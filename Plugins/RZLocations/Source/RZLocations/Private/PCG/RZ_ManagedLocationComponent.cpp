/*
 * Lets go of the locations a managed PCG component holds when PCG releases it. Each valid location
 * goes first to the subsystem, whose UnregisterLocation releases it, and is released directly only
 * when the subsystem is gone or does not hold it, so one pass releases it by exactly one of the
 * two routes.
 */
#include "PCG/RZ_ManagedLocationComponent.h"

#include "PCG/RZ_LocationsDebugDelegates.h"
#include "RZ_Location.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"

bool URZ_ManagedLocationComponent::Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete)
{
    URZ_LocationsWorldSubsystem* Subsystem = LocationsSubsystem;
    for (URZ_Location* Location : Locations)
    {
        if (!Location || !IsValid(Location))
        {
            continue;
        }
        // A location the registry no longer holds (its world went away) is still let go of.
        if (!Subsystem || !IsValid(Subsystem) || !Subsystem->UnregisterLocation(Location))
        {
            Location->Release();
        }
    }
    // Emptied so that a second Release finds no location to let go of.
    Locations.Empty();
    if (FRZ_LocationsDebugDelegates::IsListening())
    {
        FRZ_LocationsDebugDelegates::OnManagedComponentReleased().Broadcast(this);
    }
    return Super::Release(bHardRelease, OutActorsToDelete);
}

IMPLEMENT_CLASS(URZ_ManagedLocationComponent)
    .Property("Locations", &ThisClass::Locations, CPF_Transient)
    .Property("LocationsSubsystem", &ThisClass::LocationsSubsystem, CPF_Transient);
