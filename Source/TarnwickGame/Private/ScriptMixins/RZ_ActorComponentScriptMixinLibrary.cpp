/*
 * Offers script-callable helpers that act on an actor component as if they were its own methods.
 * Those about control look from the component to its owning pawn or character and then ask that
 * object or the character function library. Collision and foliage calls cast the component itself
 * instead. The class keeps no state, and a component of an unsuitable kind gives a null, false or
 * default result or no action.
 */
#include "ScriptMixins/RZ_ActorComponentScriptMixinLibrary.h"

#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Components/ActorComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Environment/RZ_InteractableFoliageStaticMeshComponent.h"
#include "GameFramework/Controller.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "GameFramework/Character.h"
#include "GameFramework/Pawn.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Null when the component is invalid, its owner is not a pawn, or that pawn is being destroyed, so
// callers need a single null check.
const APawn* MixinOwnerPawn(const UActorComponent* Self)
{
    if (!IsValid(Self)) return nullptr;
    const APawn* Pawn = Cast<APawn>(Self->GetOwner());
    return IsValid(Pawn) ? Pawn : nullptr;
}

// Narrower than MixinOwnerPawn: an owner that is a pawn but not a character gives null here.
const ACharacter* MixinOwnerCharacter(const UActorComponent* Self)
{
    return Cast<ACharacter>(MixinOwnerPawn(Self));
}
}

bool URZ_ActorComponentScriptMixinLibrary::IsRegistered(const UActorComponent* Self)
{
    return IsValid(Self) && Self->IsRegistered();
}

AController* URZ_ActorComponentScriptMixinLibrary::GetController(const UActorComponent* Self)
{
    const APawn* Pawn = MixinOwnerPawn(Self);
    // Also null for a pawn that nobody possesses at the moment.
    return Pawn ? Pawn->GetController() : nullptr;
}

bool URZ_ActorComponentScriptMixinLibrary::IsPlayerControlled(const UActorComponent* Self)
{
    const APawn* Pawn = MixinOwnerPawn(Self);
    return Pawn && Pawn->IsPlayerControlled();
}

bool URZ_ActorComponentScriptMixinLibrary::IsLocalPlayerController(const UActorComponent* Self)
{
    // Despite the name, this asks about the owning character, not about a controller object.
    return URZ_CharacterFunctionLibrary::IsLocallyControlled(MixinOwnerCharacter(Self));
}

UCharacterComponentDataAsset* URZ_ActorComponentScriptMixinLibrary::GetComponentDataAssetByType(const UActorComponent* Self,
                                                                                                 TSubclassOf<UCharacterComponentDataAsset> InType)
{
    return URZ_CharacterFunctionLibrary::GetComponentDataAssetByType(MixinOwnerCharacter(Self), InType);
}

FCollisionResponseContainer URZ_ActorComponentScriptMixinLibrary::GetCollisionResponseToChannels(const UActorComponent* Self)
{
    const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Self);
    // A component that is not a primitive has no collision responses, so the caller gets a default
    // container, which looks no different from a real answer.
    return IsValid(Primitive) ? Primitive->GetCollisionResponseToChannels() : FCollisionResponseContainer();
}

void URZ_ActorComponentScriptMixinLibrary::InitInstanceBody(UActorComponent* Self, int32 Index)
{
    URZ_InteractableFoliageStaticMeshComponent* Foliage = Cast<URZ_InteractableFoliageStaticMeshComponent>(Self);
    // IsValid also covers the failed cast, so other components are left alone. Index is passed on
    // without a range check here.
    if (IsValid(Foliage)) Foliage->InitInstanceBody(Index);
}

// The ScriptMixin entry names the class these functions are attached to, and Self is the component
// they are called on. InitInstanceBody is not marked pure, because it acts on the component rather
// than only reading from it.
IMPLEMENT_CLASS(URZ_ActorComponentScriptMixinLibrary)
    .Meta("ScriptMixin", "UActorComponent")
    .Function("IsRegistered", &URZ_ActorComponentScriptMixinLibrary::IsRegistered, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Self"})
    .Function("GetController", &URZ_ActorComponentScriptMixinLibrary::GetController, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Self"})
    .Function("IsPlayerControlled", &URZ_ActorComponentScriptMixinLibrary::IsPlayerControlled, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Self"})
    .Function("IsLocalPlayerController", &URZ_ActorComponentScriptMixinLibrary::IsLocalPlayerController, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Self"})
    .Function("GetComponentDataAssetByType", &URZ_ActorComponentScriptMixinLibrary::GetComponentDataAssetByType,
              FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Self", "InType"})
    .Function("InitInstanceBody", &URZ_ActorComponentScriptMixinLibrary::InitInstanceBody, FUNC_BlueprintCallable, {"Self", "Index"});
