#pragma once

#include "CoreMinimal.h"

// Names by which meshes opt into mesh blending and choose their blend size, and the marker of the
// actors and mesh components that carry blend data.
namespace MeshBlendNames
{
// The global scalar material parameter whose custom primitive data index holds a mesh's blend id.
const FName AutoBlendID = TEXT("AutoBlendID");
const FName AutoBlendSmall = TEXT("AutoBlend_Small");
const FName AutoBlendMedium = TEXT("AutoBlend_Medium");
const FName AutoBlendLarge = TEXT("AutoBlend_Large");
const FName AutoBlendExtraLarge = TEXT("AutoBlend_ExtraLarge");
const FName AutoBlendDisabled = TEXT("AutoBlend_Disabled");
const FName AutoBlendPooledActor = TEXT("AutoBlend_PooledActor");
// On an actor once all its mesh components are done, and on each mesh component given a blend id.
const FName AutoBlendHasPrimitiveData = TEXT("AutoBlend_HasPrimitiveData");
}
