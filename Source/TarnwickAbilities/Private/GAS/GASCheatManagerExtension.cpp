/*
 * Two console commands change one attribute on the player's pawn, chosen by property name. Both
 * end in ChangeAttribute, where a flag picks between adding and overriding. It goes from
 * controller to pawn to ability system component, and asks for authority and the game mode's
 * consent before it touches a value.
 */
#include "GAS/GASCheatManagerExtension.h"

#include "AbilitySystemComponent.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGASCheatManagerExtension)
    .Function("AddAttribute", &ThisClass::AddAttribute, FUNC_Exec, {"AttributeName", "NewValue"})
    .Function("SetAttribute", &ThisClass::SetAttribute, FUNC_Exec, {"AttributeName", "NewValue"});

void UGASCheatManagerExtension::AddAttribute(const FString& AttributeName, float NewValue)
{
    ChangeAttribute(AttributeName, NewValue, false);
}

void UGASCheatManagerExtension::SetAttribute(const FString& AttributeName, float NewValue)
{
    ChangeAttribute(AttributeName, NewValue, true);
}

void UGASCheatManagerExtension::ChangeAttribute(const FString& AttributeName, float NewValue, bool bOverride)
{
    APlayerController* Controller = GetPlayerController();
    if (!Controller) return;
    APawn* Pawn = Controller->GetPawn();
    if (!IsValid(Pawn))
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("No Pawn found for PlayerController %s"), *Controller->GetName());
        return;
    }
    UAbilitySystemComponent* Component = Cast<UAbilitySystemComponent>(Pawn->FindComponentByClass(UAbilitySystemComponent::StaticClass()));
    if (!Component)
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("No AbilitySystemComponent found on Pawn %s"), *Pawn->GetName());
        return;
    }
    // Attributes are the server's: a client's copy would only be overwritten, and only a game that
    // allows this player cheats lets them change anything.
    UWorld* World = Pawn->GetWorld();
    // The game mode exists only on the server, so this is null on a network client and the check
    // below turns the command away.
    AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
    if (!Component->IsOwnerActorAuthoritative() || !GameMode || !GameMode->AllowCheats(Controller))
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("Attribute cheats are not allowed for PlayerController %s"), *Controller->GetName());
        return;
    }
    // The first spawned set with a gameplay attribute property of this name is changed and ends
    // the search. A name that matches nothing changes nothing.
    for (const TObjectPtr<UAttributeSet>& Set : Component->GetSpawnedAttributes())
    {
        if (!IsValid(Set.Get())) continue;
        FProperty* Property = Set->GetClass()->FindPropertyByName(FName(*AttributeName));
        if (!Property || !FGameplayAttribute::IsGameplayAttributeDataProperty(Property)) continue;
        // The base value is what changes: from a base of 50, a NewValue of 10 gives 60 when added
        // and 10 when overriding.
        Component->ApplyModToAttribute(FGameplayAttribute(Property), bOverride ? EGameplayModOp::Override : EGameplayModOp::Additive, NewValue);
        return;
    }
}
