#include "UI/RZ_UIVisibilityComponent.h"

#include "GameFramework/Actor.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

URZ_UIVisibilityComponent::URZ_UIVisibilityComponent()
{
    SetIsReplicatedByDefault(true);
}

bool URZ_UIVisibilityComponent::IsOnServer() const
{
    const AActor* Owner = GetOwner();
    return IsValid(Owner) && Owner->HasAuthority();
}

void URZ_UIVisibilityComponent::AddVisibleUIGameplayTag(FGameplayTag UIGameplayTag)
{
    const AActor* Owner = GetOwner();
    if (!IsValid(Owner)) return;
    if (!Owner->HasAuthority())
    {
        ServerAddVisibleUIGameplayTag(UIGameplayTag);
        return;
    }
    if (!UIGameplayTag.IsValid()) return;
    PlayerVisibleUIGameplayTags.AddTag(UIGameplayTag);
    OnVisibleUIGameplayTagsChangedEvent.Broadcast(PlayerVisibleUIGameplayTags);
}

void URZ_UIVisibilityComponent::ServerAddVisibleUIGameplayTag(FGameplayTag UIGameplayTag)
{
    ProcessEventWithArgs(this, TEXT("ServerAddVisibleUIGameplayTag"), UIGameplayTag);
}

void URZ_UIVisibilityComponent::ServerAddVisibleUIGameplayTag_Implementation(FGameplayTag UIGameplayTag)
{
    if (IsOnServer()) AddVisibleUIGameplayTag(UIGameplayTag);
}

bool URZ_UIVisibilityComponent::HasVisibleUIGameplayTag(FGameplayTag UIGameplayTag) const
{
    return UIGameplayTag.IsValid() && PlayerVisibleUIGameplayTags.HasTagExact(UIGameplayTag);
}

void URZ_UIVisibilityComponent::BroadcastVisibleUIGameplayTagEvent(FGameplayTag UIGameplayTag, bool Visible)
{
    OnUIGameplayTagVisibilityEvent.Broadcast(UIGameplayTag, Visible);
}

void URZ_UIVisibilityComponent::OnRep_PlayerVisibleUIGameplayTags()
{
    OnVisibleUIGameplayTagsChangedEvent.Broadcast(PlayerVisibleUIGameplayTags);
}

IMPLEMENT_CLASS(URZ_UIVisibilityComponent)
    .Property("PlayerVisibleUIGameplayTags", &ThisClass::PlayerVisibleUIGameplayTags, CPF_SaveGame)
        .Replicated(COND_None, &ThisClass::OnRep_PlayerVisibleUIGameplayTags)
    .Property("OnUIGameplayTagVisibilityEvent", &ThisClass::OnUIGameplayTagVisibilityEvent, CPF_BlueprintAssignable)
    .Property("OnVisibleUIGameplayTagsChangedEvent", &ThisClass::OnVisibleUIGameplayTagsChangedEvent, CPF_BlueprintAssignable)
    .Event("ServerAddVisibleUIGameplayTag", &ThisClass::ServerAddVisibleUIGameplayTag_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"UIGameplayTag"})
    .Function("AddVisibleUIGameplayTag", &ThisClass::AddVisibleUIGameplayTag, FUNC_BlueprintCallable, {"UIGameplayTag"})
    .Function("HasVisibleUIGameplayTag", &ThisClass::HasVisibleUIGameplayTag, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"UIGameplayTag"})
    .Function("BroadcastVisibleUIGameplayTagEvent", &ThisClass::BroadcastVisibleUIGameplayTagEvent, FUNC_BlueprintCallable,
              {"UIGameplayTag", "Visible"});
