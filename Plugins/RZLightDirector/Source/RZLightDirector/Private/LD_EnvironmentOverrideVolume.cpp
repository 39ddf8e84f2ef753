/*
 * Keeps a brush volume listed with its world's light director subsystem from BeginPlay until
 * EndPlay. It doesn't tick, collide or raise overlaps; others find it through the shared
 * OverrideVolumes array.
 */
#include "LD_EnvironmentOverrideVolume.h"

#include "Engine/World.h"
#include "RZ_LightDirector.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ALD_EnvironmentOverrideVolume)
    .Property("EnvironmentTag", &ThisClass::EnvironmentTag, CPF_Edit | CPF_BlueprintVisible)
    .Property("Priority", &ThisClass::Priority, CPF_Edit | CPF_BlueprintVisible)
    .Property("BlendTime", &ThisClass::BlendTime, CPF_Edit | CPF_BlueprintVisible);

ALD_EnvironmentOverrideVolume::ALD_EnvironmentOverrideVolume()
{
    PrimaryActorTick.bCanEverTick = false;
    if (UBrushComponent* Brush = GetBrushComponent())
    {
        Brush->SetCollisionProfileName(FName(TEXT("NoCollision")));
        Brush->SetGenerateOverlapEvents(false);
        Brush->bAlwaysCreatePhysicsState = true;
    }
}

void ALD_EnvironmentOverrideVolume::BeginPlay()
{
    Super::BeginPlay();
    if (URZ_LightDirectorSubsystem* Directors = UWorld::GetSubsystem<URZ_LightDirectorSubsystem>(GetWorld()))
    {
        // The array holds weak pointers, so entries are resolved before the comparison. A volume
        // already present isn't added twice.
        const bool bListed = Directors->OverrideVolumes.ContainsByPredicate(
            [this](const TWeakObjectPtr<ALD_EnvironmentOverrideVolume>& Entry) { return Entry.Get() == this; });
        if (!bListed) Directors->OverrideVolumes.Add(this);
    }
}

void ALD_EnvironmentOverrideVolume::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (URZ_LightDirectorSubsystem* Directors = UWorld::GetSubsystem<URZ_LightDirectorSubsystem>(GetWorld()))
    {
        // The same pass drops entries whose volume no longer exists, so stale pointers don't pile
        // up. Without a subsystem there is nothing to remove.
        Directors->OverrideVolumes.RemoveAll(
            [this](const TWeakObjectPtr<ALD_EnvironmentOverrideVolume>& Entry) { return !Entry.IsValid() || Entry.Get() == this; });
    }
    Super::EndPlay(EndPlayReason);
}
