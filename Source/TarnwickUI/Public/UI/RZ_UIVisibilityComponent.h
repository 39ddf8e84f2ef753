#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameplayTag.h"
#include "GameplayTagContainer.h"
#include "UObject/DynamicDelegates.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRZ_OnUIGameplayTagVisibilityEvent, FGameplayTag, UIGameplayTag, bool, Visible);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnVisibleUIGameplayTagsChanged, FGameplayTagContainer, VisibleUIGameplayTags);

// Tells the widgets of a player which tagged parts of the UI are to be shown. The set of visible
// tags lives on the server and replicates to every client.
class URZ_UIVisibilityComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_UIVisibilityComponent, UActorComponent)

public:
    URZ_UIVisibilityComponent();

    // On the server: adds a valid tag and broadcasts the whole set. Elsewhere: asks the server.
    void AddVisibleUIGameplayTag(FGameplayTag UIGameplayTag);
    void ServerAddVisibleUIGameplayTag(FGameplayTag UIGameplayTag);
    void ServerAddVisibleUIGameplayTag_Implementation(FGameplayTag UIGameplayTag);
    // Exact membership (a parent tag does not match its children); false for the empty tag.
    bool HasVisibleUIGameplayTag(FGameplayTag UIGameplayTag) const;
    const FGameplayTagContainer& GetPlayerVisibleUIGameplayTags() const { return PlayerVisibleUIGameplayTags; }

    // Broadcasts OnUIGameplayTagVisibilityEvent with the same arguments.
    void BroadcastVisibleUIGameplayTagEvent(FGameplayTag UIGameplayTag, bool Visible);
    void OnRep_PlayerVisibleUIGameplayTags();

    FRZ_OnUIGameplayTagVisibilityEvent OnUIGameplayTagVisibilityEvent;
    // Broadcast with the whole set after every change.
    FRZ_OnVisibleUIGameplayTagsChanged OnVisibleUIGameplayTagsChangedEvent;

private:
    // The owner exists, is not being destroyed and has authority.
    bool IsOnServer() const;

    FGameplayTagContainer PlayerVisibleUIGameplayTags;
};
