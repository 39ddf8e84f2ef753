#pragma once

// Blend options: every blending mesh belongs to one of four size classes or is excluded. The option
// comes from the "AutoBlend_" tags of an actor (or of an actor that owns it), of a mesh component,
// or from the UAutoBlendUserData of its static or skeletal mesh asset. Game thread only.

#include "CoreMinimal.h"
#include "Engine/AssetUserData.h"

class AActor;
class UActorComponent;
class UClass;

enum class EAutoBlendOption : uint8
{
    Small = 0,
    Medium = 1,
    Large = 2,
    Extra_Large = 3,
    Disabled = 4,
};
DECLARE_ENUM(EAutoBlendOption)

// The blend option of the meshes that show a static (or skeletal) mesh asset, attached to the asset.
class UAutoBlendUserData : public UAssetUserData
{
    DECLARE_CLASS(UAutoBlendUserData, UAssetUserData)

public:
    UAutoBlendUserData() = default;

    EAutoBlendOption AutoBlendOption = EAutoBlendOption::Medium;
};

// Reads blend options from tags and answers whether an actor blends.
struct FUAutoBlendHelper
{
    // The option of the first option tag the actor has, in the order "AutoBlend_Disabled",
    // "AutoBlend_Small", "AutoBlend_Medium", "AutoBlend_Large", "AutoBlend_ExtraLarge"; without one,
    // that of its owner (up the owner chain). False (OutOption unchanged) when none has one.
    static bool TryGetBlendOptionFromActorTag(const AActor* Actor, EAutoBlendOption& OutOption);
    // The same tests on the component's own tags.
    static bool TryGetBlendOptionFromComponentTag(const UActorComponent* Component, EAutoBlendOption& OutOption);
    // A landscape never blends. Otherwise an actor blends when its option (from its tags or up its
    // owner chain) is not Disabled, or, without one, when one of its mesh components has an option
    // other than Disabled by its tags or a mesh carrying UAutoBlendUserData. Actor must be valid.
    static bool DoesItBlend(const AActor* Actor);
};

// Recognises the procedural-generation volumes and partition actors, which the activator pools.
struct FMeshBlendPCGHelper
{
    DECLARE_STRUCT(FMeshBlendPCGHelper)

    // While "r.MeshBlend.PCG" is on: whether the actor is a "PCG.PCGVolume" or a
    // "PCG.PCGPartitionActor" (or of a class derived from one). The classes are looked up by name
    // at the first call with the variable on, once: a failed lookup is not retried.
    bool IsPCGActor(const AActor* Actor);

    bool bClassesFound = false;
    bool bClassesLookedUp = false;
    UClass* PCGVolumeClass = nullptr;
    UClass* PCGPartitionActorClass = nullptr;
};
