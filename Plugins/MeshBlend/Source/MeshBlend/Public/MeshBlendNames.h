#pragma once

#include "CoreMinimal.h"

// Names by which meshes opt into mesh blending and choose their blend size.
namespace MeshBlendNames
{
const FName AutoBlendID = TEXT("AutoBlendID");
const FName AutoBlendSmall = TEXT("AutoBlend_Small");
const FName AutoBlendMedium = TEXT("AutoBlend_Medium");
const FName AutoBlendLarge = TEXT("AutoBlend_Large");
const FName AutoBlendExtraLarge = TEXT("AutoBlend_ExtraLarge");
const FName AutoBlendDisabled = TEXT("AutoBlend_Disabled");
const FName AutoBlendPooledActor = TEXT("AutoBlend_PooledActor");
}
