/*
 * Turns the application of a gameplay effect into a callback that carries the tags the effect
 * grants. The path runs from the effect context to the instigator's ability system, its owning
 * pawn and that pawn's player state, and ends at the callback subsystem. If a link is missing,
 * nothing is emitted. The player reported is the one behind the effect, not the one who received
 * it.
 */
#include "GAS/RZ_TriggerCallbackGrantedTags.h"

#include "AbilitySystemComponent.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "System/TarnwickGameplayTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FTriggerPayload_Tags_Granted).Super<FRZ_CallbackSubsystemPayloadType>().Property("GrantedTags", &ThisStruct::GrantedTags);
IMPLEMENT_CLASS(URZ_TriggerCallbackGrantedTags);

void URZ_TriggerCallbackGrantedTags::OnGameplayEffectApplied(UAbilitySystemComponent&, const FGameplayEffectSpec& Spec, const FPredictionKey&) const
{
    const TCHAR* FunctionName = TEXT("URZ_TriggerCallbackGrantedTags::OnGameplayEffectApplied");
    const UAbilitySystemComponent* SourceASC = Spec.GetContext().GetInstigatorAbilitySystemComponent();
    if (!IsValid(SourceASC))
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("%s: The SourceASC was null"), FunctionName);
        return;
    }
    AActor* OwnerActor = SourceASC->GetOwner();
    if (!IsValid(OwnerActor))
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("%s: The owner actor of the ASC was null"), FunctionName);
        return;
    }
    // The ability system must be owned by the pawn itself. One owned by a player state fails this
    // cast and ends here.
    const APawn* Pawn = Cast<APawn>(OwnerActor);
    if (!Pawn)
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("%s: The OwnerActor was not a Pawn"), FunctionName);
        return;
    }
    APlayerState* PlayerState = Pawn->GetPlayerState();
    // Creatures have no player: their effects concern no quest.
    if (!IsValid(PlayerState)) return;
    URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(Pawn);
    if (!Callbacks)
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("%s: The CallbackSubsystem was null"), FunctionName);
        return;
    }
    FTriggerPayload_Tags_Granted Payload;
    Spec.GetAllGrantedTags(Payload.GrantedTags);
    // Testing before the emit means listeners do not get a payload without tags from here.
    if (Payload.GrantedTags.IsEmpty())
    {
        UE_LOG(LogTarnwickGameplayEffect, Verbose, TEXT("%s, %s: There were no granted tags in this gameplay effect"), FunctionName, *Spec.ToSimpleString());
        return;
    }
    Payload.PlayerContext = PlayerState;
    Callbacks->EmitCallback(TarnwickGameplayTags::Triggers_Tags_Granted, FInstancedStruct::Make(Payload));
}
