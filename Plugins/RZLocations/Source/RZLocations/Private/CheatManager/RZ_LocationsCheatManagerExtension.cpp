/*
 * Gives the console commands that activate, deactivate or teleport to the locations of the world.
 * The closest-location commands go through FindClosestLocation, which gets the locations from the
 * world subsystem and measures from the live pawn, while the named teleport asks the subsystem for
 * matches directly. Nothing is cached between commands: pawn and locations are looked up afresh on
 * each call, and either may be absent.
 */
#include "CheatManager/RZ_LocationsCheatManagerExtension.h"

#include "Components/SceneComponent.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "RZLocationsLog.h"
#include "RZ_Location.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <limits>

// FUNC_Exec is Unreal's flag for functions that can be called from the console. The name strings
// are registered apart from the method pointers, so renaming a method leaves the command name as
// it was.
IMPLEMENT_CLASS(URZ_LocationsCheatManagerExtension)
    .Function("LoadAllLocations", &ThisClass::LoadAllLocations, FUNC_Exec)
    .Function("UnloadAllLocations", &ThisClass::UnloadAllLocations, FUNC_Exec)
    .Function("LoadClosestLocation", &ThisClass::LoadClosestLocation, FUNC_Exec)
    .Function("UnloadClosestLocation", &ThisClass::UnloadClosestLocation, FUNC_Exec)
    .Function("TeleportToClosestLocation", &ThisClass::TeleportToClosestLocation, FUNC_Exec)
    .Function("TeleportToLocation", &ThisClass::TeleportToLocation, FUNC_Exec, {"LocationName"});

namespace
{
// The engine's general-purpose category, where the named teleport reports.
struct FLocationsCheatsGeneralLog : public TLogCategory<ELogVerbosity::Log, ELogVerbosity::All>
{
    FLocationsCheatsGeneralLog() : TLogCategory(TEXT("LogTemp")) {}
};
FLocationsCheatsGeneralLog GLocationsCheatsGeneralLog;

const TCHAR* const NoPawnMessage = TEXT("No pawn found for player controller");

// The pawn of the extension's player controller, unless it is missing or being destroyed.
APawn* GetLivePawn(const UCheatManagerExtension& Extension)
{
    const APlayerController* PlayerController = Extension.GetPlayerController();
    APawn* Pawn = PlayerController ? PlayerController->GetPawn() : nullptr;
    return IsValid(Pawn) && !Pawn->IsActorBeingDestroyed() ? Pawn : nullptr;
}

// A world without the subsystem gives an empty array, just like one without locations, so callers
// can loop without a null check on the subsystem. The elements are passed on unfiltered, which is
// why the callers test them with IsValid.
TArray<URZ_Location*> GetAllLocations(const UObject& WorldContext)
{
    TArray<URZ_Location*> Locations;
    if (const URZ_LocationsWorldSubsystem* Subsystem = URZ_LocationsWorldSubsystem::Get(&WorldContext))
    {
        Subsystem->GetAllLocations(Locations);
    }
    return Locations;
}
}

// Linear search for the valid location nearest the pawn. Null comes back when there is no live
// pawn, which is logged here, and also when no valid location exists, which is left to the caller
// to report.
URZ_Location* URZ_LocationsCheatManagerExtension::FindClosestLocation() const
{
    const TArray<URZ_Location*> Locations = GetAllLocations(*this);
    const APawn* Pawn = GetLivePawn(*this);
    if (!Pawn)
    {
        UE_LOG(LogRZLocations, Warning, TEXT("%s"), NoPawnMessage);
        return nullptr;
    }
    const USceneComponent* Root = Pawn->GetRootComponent();
    // Without a root component the pawn has no position to read, so distances are measured from
    // the world origin.
    const FVector PawnPosition = Root ? Root->GetComponentLocation() : FVector::ZeroVector;

    URZ_Location* Closest = nullptr;
    // Squared distances sort like real ones and spare the square root: for 300 and then 200 units,
    // 40000 beats 90000 and the second location wins. On a tie the strict comparison keeps the
    // earlier one.
    float ClosestDistanceSquared = std::numeric_limits<float>::max();
    for (URZ_Location* Location : Locations)
    {
        if (!IsValid(Location)) continue;
        const float DistanceSquared = static_cast<float>(FVector::DistSquared(Location->GetWorldPosition(), PawnPosition));
        if (DistanceSquared < ClosestDistanceSquared)
        {
            ClosestDistanceSquared = DistanceSquared;
            Closest = Location;
        }
    }
    return Closest;
}

void URZ_LocationsCheatManagerExtension::LoadAllLocations()
{
    for (URZ_Location* Location : GetAllLocations(*this))
    {
        if (IsValid(Location)) Location->Activate();
    }
}

void URZ_LocationsCheatManagerExtension::UnloadAllLocations()
{
    for (URZ_Location* Location : GetAllLocations(*this))
    {
        if (IsValid(Location)) Location->Deactivate();
    }
}

void URZ_LocationsCheatManagerExtension::LoadClosestLocation()
{
    if (URZ_Location* Location = FindClosestLocation(); IsValid(Location)) Location->Activate();
}

void URZ_LocationsCheatManagerExtension::UnloadClosestLocation()
{
    if (URZ_Location* Location = FindClosestLocation(); IsValid(Location)) Location->Deactivate();
}

void URZ_LocationsCheatManagerExtension::TeleportToClosestLocation()
{
    const URZ_Location* Location = FindClosestLocation();
    if (!IsValid(Location))
    {
        UE_LOG(LogRZLocations, Warning, TEXT("No locations found in the world"));
        return;
    }
    APawn* Pawn = GetLivePawn(*this);
    if (!Pawn)
    {
        UE_LOG(LogRZLocations, Warning, TEXT("%s"), NoPawnMessage);
        return;
    }
    // One try, straight above the location and with zero rotation; TeleportToLocation instead
    // retries and takes over the location's own rotation.
    Pawn->TeleportTo(Location->GetWorldPosition() + FVector::UpVector * ClosestTeleportHeight, FRotator::ZeroRotator);
}

void URZ_LocationsCheatManagerExtension::TeleportToLocation(const FString& LocationName)
{
    TArray<URZ_Location*> Locations;
    if (const URZ_LocationsWorldSubsystem* Subsystem = URZ_LocationsWorldSubsystem::Get(this))
    {
        Subsystem->GetLocationsByName(LocationName, Locations);
    }
    if (Locations.IsEmpty())
    {
        UE_LOG(GLocationsCheatsGeneralLog, Warning, TEXT("No locations found with name: %s"), *LocationName);
        return;
    }
    APawn* Pawn = GetLivePawn(*this);
    if (!Pawn)
    {
        UE_LOG(GLocationsCheatsGeneralLog, Warning, TEXT("%s"), NoPawnMessage);
        return;
    }

    // Several locations can share a name; the first one the subsystem returned is used.
    const URZ_Location* Location = Locations[0];
    const FVector Base = Location->GetWorldPosition() + FVector::UpVector * NamedTeleportHeight;
    const FRotator Rotation = Location->GetTransform().Rotator();
    // Attempt 0 tries the base position itself. Later attempts spiral outwards: attempt 3 is
    // turned by three yaw steps and lies three distance steps away. The loop ends at the first
    // teleport that succeeds.
    for (int32 Attempt = 0; Attempt < TeleportAttempts; ++Attempt)
    {
        const FVector Direction = FRotator(0.0, TeleportAttemptYawStep * Attempt, 0.0).Vector();
        if (Pawn->TeleportTo(Base + Direction * (TeleportAttemptDistanceStep * Attempt), Rotation)) return;
    }
}
