#pragma once

#include "CoreMinimal.h"
#include "Engine/CollisionQueryParams.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class AController;
class UActorComponent;
class UCharacterComponentDataAsset;

// Methods of actor components in scripts, answered for the component's owning actor. A missing
// component or owner gives false or null.
class URZ_ActorComponentScriptMixinLibrary : public UObject
{
    DECLARE_CLASS(URZ_ActorComponentScriptMixinLibrary, UObject)

public:
    URZ_ActorComponentScriptMixinLibrary() = default;

    static bool IsRegistered(const UActorComponent* Self);
    // The owner's controller when the owner is a pawn.
    static AController* GetController(const UActorComponent* Self);
    static bool IsPlayerControlled(const UActorComponent* Self);
    // Whether the owner is a character controlled on this machine.
    static bool IsLocalPlayerController(const UActorComponent* Self);
    // The owning character's component data asset of InType.
    static UCharacterComponentDataAsset* GetComponentDataAssetByType(const UActorComponent* Self, TSubclassOf<UCharacterComponentDataAsset> InType);
    // The primitive's responses to each channel; the engine's default responses for anything else.
    // Response containers are no script type yet: called from native code.
    static FCollisionResponseContainer GetCollisionResponseToChannels(const UActorComponent* Self);
    // On interactable foliage: creates the body of instance Index when it has none.
    static void InitInstanceBody(UActorComponent* Self, int32 Index);
};
