#pragma once

#include "CollisionHandling/InteractableCollisionSettings.h"
#include "Components/PrimitiveComponent.h"
#include "CoreMinimal.h"
#include "UObject/WeakObjectPtrTemplates.h"

// The collision state of one primitive component as it was before interaction changed it.
struct FSnapshotCollisionConfig
{
    DECLARE_STRUCT(FSnapshotCollisionConfig)

    FName CollisionProfileName;
    FCollisionResponseContainer ResponseToChannels;
    TEnumAsByte<ECollisionEnabled::Type> CollisionEnabled = ECollisionEnabled::NoCollision;
    TEnumAsByte<ECollisionChannel> ObjectType = ECC_MAX;
    bool bGenerateOverlapEvents = false;

    void SaveConfigFromComponent(const UPrimitiveComponent& Component);
    // A named profile (other than "Custom") is set back alone; otherwise the responses, the
    // collision-enabled value, the overlap flag and (when it differs) the object type are.
    void LoadConfigIntoComponent(UPrimitiveComponent& Component) const;
};

// One changed component: what it was, and the bodies the interaction settings went to (-1 is the
// component's own body).
struct FCollisionSnapshot
{
    DECLARE_STRUCT(FCollisionSnapshot)

    TWeakObjectPtr<UPrimitiveComponent> Component;
    TSet<int32> AppliedIndices;
    FSnapshotCollisionConfig Config;

    // The first snapshot of a live Component in Snapshots, else null.
    static FCollisionSnapshot* TryFindSnapshot(TArray<FCollisionSnapshot>& Snapshots, const UPrimitiveComponent* Component);
    // The component's current collision; a default snapshot for a missing or dying component.
    static FCollisionSnapshot SaveSnapshot(UPrimitiveComponent* Component);

    // Makes the body at Index query-able and blocking on the settings' channel, with overlap events,
    // once per index.
    void ApplyCollisionSettings(const FInteractableCollisionSettings& Settings, int32 Index);
    // Writes the saved collision back when the component lives and something was applied.
    void RestoreSnapshot();
};

// The changed components of one actor, in the order they were changed.
struct FCollisionSnapshots
{
    DECLARE_STRUCT(FCollisionSnapshots)

    TArray<FCollisionSnapshot> Snapshots;
};
