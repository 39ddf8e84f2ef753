#include "RZ_ActorTypeSettings.h"

#include "UObject/ReflectionBuilder.h"

const FPrimaryAssetType URZ_ActorTypeSettings::PrimaryAssetType = FPrimaryAssetType(TEXT("ActorType"));

FPrimaryAssetId URZ_ActorTypeSettings::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(PrimaryAssetType, GetFName());
}

IMPLEMENT_CLASS(URZ_ActorTypeSettings)
    .Property("Enabled", &ThisClass::Enabled, CPF_Edit)
    .Property("Tag", &ThisClass::Tag, CPF_Edit);
