/*
 * Switches a player's god features on and off, with the server holding the list that counts. The
 * public setters and toggles raise reflected server events, whose implementations all end in
 * SetEnabledGodFeatures; that method checks the rights, stores the list and announces the change.
 * The list replicates to the owning player alone, whose copy raises the same change event.
 * Invulnerability is also applied here: it follows the player from pawn to pawn and is taken back
 * when the component unregisters.
 */
#include "Player/RZ_PlayerCheatComponent.h"

#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Player/TarnwickPlayerController.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

// Count has to stay behind the real features: the loops below run from 0 up to it, and the setter
// refuses values from it upward.
IMPLEMENT_ENUM(ERZ_GodFeature)
    .Value("Invulnerability", ERZ_GodFeature::Invulnerability)
    .Value("FreeCraftingAndConstruction", ERZ_GodFeature::FreeCraftingAndConstruction)
    .Value("InfiniteStamina", ERZ_GodFeature::InfiniteStamina)
    .Value("AllRecipes", ERZ_GodFeature::AllRecipes)
    .Value("IgnoreNegativeBuffs", ERZ_GodFeature::IgnoreNegativeBuffs)
    .Value("Count", ERZ_GodFeature::Count);

// The event names here are the strings that the public methods pass to ProcessEventWithArgs, so a
// renamed event has to change in both places.
IMPLEMENT_CLASS(URZ_PlayerCheatComponent)
    .Property("OnGodFeaturesChanged", &ThisClass::OnGodFeaturesChanged, CPF_BlueprintAssignable)
    .Property("EnabledGodFeatures", &ThisClass::EnabledGodFeatures, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated(COND_OwnerOnly, &ThisClass::OnRep_EnabledGodFeatures)
    .Function("AreAllGodFeaturesEnabled", &ThisClass::AreAllGodFeaturesEnabled, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsGodFeatureEnabled", &ThisClass::IsGodFeatureEnabled, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Feature"})
    .Event("SetAllGodFeaturesEnabled", &ThisClass::SetAllGodFeaturesEnabled_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"bEnabled"})
    .Event("SetGodFeatureEnabled", &ThisClass::SetGodFeatureEnabled_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"Feature", "bEnabled"})
    .Event("ToggleAllGodFeatures", &ThisClass::ToggleAllGodFeatures_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable)
    .Event("ToggleGodFeature", &ThisClass::ToggleGodFeature_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Feature"});

namespace
{
constexpr int32 GodFeatureCount = static_cast<int32>(ERZ_GodFeature::Count);

TArray<ERZ_GodFeature> AllGodFeatures()
{
    TArray<ERZ_GodFeature> All;
    for (int32 Index = 0; Index < GodFeatureCount; ++Index) All.Add(static_cast<ERZ_GodFeature>(Index));
    return All;
}
}

URZ_PlayerCheatComponent::URZ_PlayerCheatComponent()
{
    SetIsReplicatedByDefault(true);
}

URZ_PlayerCheatComponent* URZ_PlayerCheatComponent::ForPlayer(const APlayerController* Player)
{
    return IsValid(Player) ? Player->FindComponentByClass<URZ_PlayerCheatComponent>() : nullptr;
}

// Looks up each feature instead of comparing lists, so the order in which they were enabled does
// not matter.
bool URZ_PlayerCheatComponent::AreAllGodFeaturesEnabled() const
{
    for (int32 Index = 0; Index < GodFeatureCount; ++Index)
    {
        if (!EnabledGodFeatures.Contains(static_cast<ERZ_GodFeature>(Index))) return false;
    }
    return true;
}

APlayerController* URZ_PlayerCheatComponent::GetOwningController() const
{
    // An owner that is not a player controller gives null, and the setters then do nothing.
    return Cast<APlayerController>(GetOwner());
}

void URZ_PlayerCheatComponent::SetAllGodFeaturesEnabled(bool bEnabled)
{
    ProcessEventWithArgs(this, TEXT("SetAllGodFeaturesEnabled"), bEnabled);
}

void URZ_PlayerCheatComponent::SetGodFeatureEnabled(ERZ_GodFeature Feature, bool bEnabled)
{
    ProcessEventWithArgs(this, TEXT("SetGodFeatureEnabled"), Feature, bEnabled);
}

void URZ_PlayerCheatComponent::ToggleAllGodFeatures()
{
    ProcessEventWithArgs(this, TEXT("ToggleAllGodFeatures"));
}

void URZ_PlayerCheatComponent::ToggleGodFeature(ERZ_GodFeature Feature)
{
    ProcessEventWithArgs(this, TEXT("ToggleGodFeature"), Feature);
}

void URZ_PlayerCheatComponent::SetAllGodFeaturesEnabled_Implementation(bool bEnabled)
{
    SetEnabledGodFeatures(bEnabled ? AllGodFeatures() : TArray<ERZ_GodFeature>());
}

void URZ_PlayerCheatComponent::SetGodFeatureEnabled_Implementation(ERZ_GodFeature Feature, bool bEnabled)
{
    // The value can come from a client, so Count and anything above it are ignored.
    if (static_cast<int32>(Feature) >= GodFeatureCount) return;
    // Works on a copy, because SetEnabledGodFeatures compares the new list with the stored one to
    // find out whether anything changed.
    TArray<ERZ_GodFeature> Features = EnabledGodFeatures;
    if (bEnabled)
    {
        Features.AddUnique(Feature);
    }
    else
    {
        Features.Remove(Feature);
    }
    SetEnabledGodFeatures(Features);
}

void URZ_PlayerCheatComponent::ToggleGodFeature_Implementation(ERZ_GodFeature Feature)
{
    SetGodFeatureEnabled_Implementation(Feature, !IsGodFeatureEnabled(Feature));
}

void URZ_PlayerCheatComponent::ToggleAllGodFeatures_Implementation()
{
    // A partly enabled set counts as not all enabled, so the first toggle turns the rest on and
    // only the next one clears the list.
    SetAllGodFeaturesEnabled_Implementation(!AreAllGodFeaturesEnabled());
    APlayerController* Controller = GetOwningController();
    if (Controller && Controller->HasAuthority() && Controller->CheatManager)
    {
        // Reads the state back after the change. The condition above matches the one in
        // SetEnabledGodFeatures, so no message is sent where the change was refused.
        Controller->ClientMessage(AreAllGodFeaturesEnabled() ? TEXT("All God features ON for your player.")
                                                             : TEXT("All God features OFF for your player."));
    }
}

void URZ_PlayerCheatComponent::SetEnabledGodFeatures(const TArray<ERZ_GodFeature>& NewFeatures)
{
    APlayerController* Controller = GetOwningController();
    // Having a cheat manager on the server is the permission to change features; without one the
    // request is dropped silently.
    if (!Controller || !Controller->HasAuthority() || !Controller->CheatManager) return;
    // The comparison depends on order, so the same features in another order still count as a
    // change.
    if (NewFeatures == EnabledGodFeatures) return;
    // Stored before the next step, which asks whether invulnerability is now enabled. Passing null
    // there releases the pawn held so far.
    EnabledGodFeatures = NewFeatures;
    ApplyInvulnerability(IsGodFeatureEnabled(ERZ_GodFeature::Invulnerability) ? Controller->GetPawn() : nullptr);
    // The replication callback runs on the client, so the server has to announce the change to its
    // own listeners here.
    OnGodFeaturesChanged.Broadcast();
    Controller->ForceNetUpdate();
}

void URZ_PlayerCheatComponent::OnRep_EnabledGodFeatures()
{
    OnGodFeaturesChanged.Broadcast();
}

void URZ_PlayerCheatComponent::RestoreHeldPawn()
{
    // Puts back the remembered flag instead of plain true, so a pawn that could not be damaged
    // before stays that way. A pawn destroyed meanwhile is skipped.
    if (APawn* Held = InvulnerablePawn.Get()) Held->bCanBeDamaged = bPreviousCanBeDamaged;
    InvulnerablePawn = nullptr;
}

void URZ_PlayerCheatComponent::ApplyInvulnerability(APawn* Pawn)
{
    const AActor* Owner = GetOwner();
    if (!Owner || !Owner->HasAuthority()) return;
    if (Pawn && InvulnerablePawn.Get() == Pawn) return;
    // There is room for one remembered flag, so the old pawn gets its value back before the new
    // pawn's value overwrites it.
    RestoreHeldPawn();
    if (!Pawn) return;
    InvulnerablePawn = Pawn;
    // Has to be read before the next line clears it, or the pawn would stay undamageable after the
    // feature is turned off.
    bPreviousCanBeDamaged = Pawn->bCanBeDamaged;
    Pawn->bCanBeDamaged = false;
}

void URZ_PlayerCheatComponent::OnPawnChanged(APawn* /*OldPawn*/, APawn* NewPawn)
{
    ApplyInvulnerability(IsGodFeatureEnabled(ERZ_GodFeature::Invulnerability) ? NewPawn : nullptr);
}

void URZ_PlayerCheatComponent::OnRegister()
{
    Super::OnRegister();
    if (ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(GetOwner()))
    {
        // Registration can happen more than once; the check keeps a single subscription.
        if (!PawnChangedHandle.IsValid()) PawnChangedHandle = Controller->OnPossessedPawnChanged.AddUObject(this, &ThisClass::OnPawnChanged);
        // A pawn possessed before the subscription sends no event any more, so it is handled here.
        OnPawnChanged(nullptr, Controller->GetPawn());
    }
}

void URZ_PlayerCheatComponent::BeginPlay()
{
    Super::BeginPlay();
    APlayerController* Controller = GetOwningController();
    // Gives the player's own machine a cheat manager. It grants nothing on the server, which looks
    // at its own controller's manager.
    if (Controller && !Controller->HasAuthority() && Controller->IsLocalController()) Controller->EnableCheats();
}

void URZ_PlayerCheatComponent::OnUnregister()
{
    if (ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(GetOwner()))
    {
        Controller->OnPossessedPawnChanged.Remove(PawnChangedHandle);
    }
    PawnChangedHandle.Reset();
    // No later pawn change will reach this component, so the held pawn gets its flag back now.
    if (const AActor* Owner = GetOwner(); Owner && Owner->HasAuthority()) RestoreHeldPawn();
    Super::OnUnregister();
}
