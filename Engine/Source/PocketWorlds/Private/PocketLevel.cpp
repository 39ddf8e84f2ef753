/*
 * Registers the pocket level classes for reflection and hands out instances by a linear search on
 * the pair of player and level. A first request makes and stores an instance; a later one for the
 * same pair gets it back at its first location, whatever DesiredLocation says.
 */
#include "PocketLevel.h"

#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "PocketLevelInstance.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UPocketLevel)
    .Property("Level", &ThisClass::Level, CPF_Edit)
    .Property("Bounds", &ThisClass::Bounds, CPF_Edit);

IMPLEMENT_CLASS(UPocketLevelSubsystem)
    .Property("PocketInstances", &ThisClass::PocketInstances, CPF_Transient)
    .Function("GetOrCreatePocketLevelFor", &ThisClass::GetOrCreatePocketLevelFor, FUNC_BlueprintCallable,
              {"LocalPlayer", "PocketLevel", "DesiredLocation"});

UPocketLevelInstance* UPocketLevelSubsystem::GetOrCreatePocketLevelFor(ULocalPlayer* LocalPlayer, UPocketLevel* PocketLevel, FVector DesiredLocation)
{
    if (!IsValid(LocalPlayer) || !IsValid(PocketLevel)) return nullptr;
    for (UPocketLevelInstance* Instance : PocketInstances)
    {
        // The instance holds both weakly, so one that has expired reads as null and cannot equal
        // the arguments checked above.
        if (Instance && Instance->GetLocalPlayer() == LocalPlayer && Instance->GetPocketLevel() == PocketLevel) return Instance;
    }
    UPocketLevelInstance* Instance = NewObject<UPocketLevelInstance>(this);
    Instance->Initialize(LocalPlayer, PocketLevel, DesiredLocation);
    // Later searches find the instance through this entry, by the pair that Initialize has just
    // stored.
    PocketInstances.Add(Instance);
    return Instance;
}

void UPocketLevelInstance::Initialize(ULocalPlayer* InLocalPlayer, UPocketLevel* InPocketLevel, const FVector& InLocation)
{
    LocalPlayer = InLocalPlayer;
    PocketLevel = InPocketLevel;
    Location = InLocation;
}
