/*
 * Lets scripts call pawn helpers straight from an APawn, through the ScriptMixin metadata and a
 * pawn as each function's first parameter. Each helper tests the pawn before using it. The two
 * queries first narrow it with a cast, so a pawn of an unsuitable class is handled like a null
 * one.
 */
#include "ScriptMixins/RZ_PawnScriptMixinLibrary.h"

#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "GameFramework/Character.h"
#include "GameFramework/Pawn.h"
#include "UObject/ReflectionBuilder.h"

FVector URZ_PawnScriptMixinLibrary::GetCharacterHeadOffset(const APawn* Pawn)
{
    const ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(Pawn);
    return IsValid(Character) ? Character->GetCharacterHeadOffset() : FVector(0.0, 0.0, 0.0);
}

bool URZ_PawnScriptMixinLibrary::IsLocalPlayerController(const APawn* Pawn)
{
    const ACharacter* Character = Cast<ACharacter>(Pawn);
    // A null or non-character pawn is passed on as null, so the library function decides that
    // answer.
    return URZ_CharacterFunctionLibrary::IsLocallyControlled(IsValid(Character) ? Character : nullptr);
}

bool URZ_PawnScriptMixinLibrary::TryTeleportTo(APawn* Pawn, const FVector& InDestination, const FRotator& InRotation, bool IsATest, bool NoCheck)
{
    // The validity test short-circuits: an invalid pawn gives false and no teleport is attempted.
    return IsValid(Pawn) && Pawn->TeleportTo(InDestination, InRotation, IsATest, NoCheck);
}

IMPLEMENT_CLASS(URZ_PawnScriptMixinLibrary)
    .Meta("ScriptMixin", "APawn")
    .Function("GetCharacterHeadOffset", &URZ_PawnScriptMixinLibrary::GetCharacterHeadOffset, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Pawn"})
    .Function("IsLocalPlayerController", &URZ_PawnScriptMixinLibrary::IsLocalPlayerController, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Pawn"})
    .Function("TryTeleportTo", &URZ_PawnScriptMixinLibrary::TryTeleportTo, FUNC_BlueprintCallable,
              {"Pawn", "InDestination", "InRotation", "IsATest", "NoCheck"});
