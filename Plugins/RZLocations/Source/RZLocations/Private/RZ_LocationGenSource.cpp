/*
 * Marks an actor as a point around which locations stream. The component adds itself to the
 * subsystem's GenSources when play begins and takes itself off when play ends; in between,
 * ProcessGenSources reads its position on each pass.
 */
#include "RZ_LocationGenSource.h"

#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Null without an owner, in which case BeginPlay and EndPlay leave the list alone.
URZ_LocationsWorldSubsystem* FindSubsystem(const URZ_LocationGenSource& Source)
{
    const AActor* Owner = Source.GetOwner();
    return Owner ? UWorld::GetSubsystem<URZ_LocationsWorldSubsystem>(Owner->GetWorld()) : nullptr;
}
}

void URZ_LocationGenSource::BeginPlay()
{
    Super::BeginPlay();
    if (URZ_LocationsWorldSubsystem* Subsystem = FindSubsystem(*this))
    {
        Subsystem->GenSources.Add(this);
    }
}

void URZ_LocationGenSource::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    if (URZ_LocationsWorldSubsystem* Subsystem = FindSubsystem(*this))
    {
        Subsystem->GenSources.Remove(this);
    }
}

// Without an owner or root component the world origin stands in.
FVector URZ_LocationGenSource::GetSourceLocation() const
{
    const AActor* Owner = GetOwner();
    const USceneComponent* Root = Owner ? Owner->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

IMPLEMENT_CLASS(URZ_LocationGenSource)
    .Function("GetSourceLocation", &ThisClass::GetSourceLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure);
