/*
 * Registers the editable settings of an actor type and derives the squared distances that range
 * checks compare against.
 */
#include "RZ_ActorTypeSettings.h"

#include "UObject/ReflectionBuilder.h"

const FPrimaryAssetType URZ_ActorTypeSettings::PrimaryAssetType = FPrimaryAssetType(TEXT("ActorType"));

IMPLEMENT_CLASS(URZ_ActorStreamingSettings)
    .Property("CullDistance", &ThisClass::CullDistance, CPF_Edit)
    .Property("SpawnDistance", &ThisClass::SpawnDistance, CPF_Edit);

void URZ_ActorStreamingSettings::PostLoad()
{
    Super::PostLoad();
    // Computed after the base load has filled in the distances; a SpawnDistance of 5000 gives
    // 25000000, which spares range checks a square root.
    SpawnDistanceSquared = SpawnDistance * SpawnDistance;
    CullDistanceSquared = CullDistance * CullDistance;
}

FPrimaryAssetId URZ_ActorTypeSettings::GetPrimaryAssetId() const
{
    // Ids share one asset type, so the object's own name is what tells two actor types apart.
    return FPrimaryAssetId(PrimaryAssetType, GetFName());
}

IMPLEMENT_CLASS(URZ_ActorTypeSettings)
    .Property("Enabled", &ThisClass::Enabled, CPF_Edit)
    .Property("Tag", &ThisClass::Tag, CPF_Edit)
    .Property("StreamingSettings", &ThisClass::StreamingSettings, CPF_Edit);
