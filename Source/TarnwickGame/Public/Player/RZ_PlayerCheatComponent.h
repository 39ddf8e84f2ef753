#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APawn;
class APlayerController;

// The god features that gameplay systems and scripts consult. Count is the number of features.
enum class ERZ_GodFeature : uint8
{
    Invulnerability = 0,
    FreeCraftingAndConstruction = 1,
    InfiniteStamina = 2,
    AllRecipes = 3,
    IgnoreNegativeBuffs = 4,
    Count = 5,
};
DECLARE_ENUM(ERZ_GodFeature)

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_OnGodFeaturesChanged);

// A player controller's god features: changed on the server (only for a player the server gave a
// cheat manager), replicated to the owning player, and invulnerability applied to the possessed pawn.
class URZ_PlayerCheatComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_PlayerCheatComponent, UActorComponent)

public:
    URZ_PlayerCheatComponent();

    // The first cheat component of the player controller, or null.
    static URZ_PlayerCheatComponent* ForPlayer(const APlayerController* Player);

    bool AreAllGodFeaturesEnabled() const;
    bool IsGodFeatureEnabled(ERZ_GodFeature Feature) const { return EnabledGodFeatures.Contains(Feature); }
    const TArray<ERZ_GodFeature>& GetEnabledGodFeatures() const { return EnabledGodFeatures; }

    // Reliable server calls.
    void SetAllGodFeaturesEnabled(bool bEnabled);
    void SetGodFeatureEnabled(ERZ_GodFeature Feature, bool bEnabled);
    void ToggleAllGodFeatures();
    void ToggleGodFeature(ERZ_GodFeature Feature);
    void SetAllGodFeaturesEnabled_Implementation(bool bEnabled);
    void SetGodFeatureEnabled_Implementation(ERZ_GodFeature Feature, bool bEnabled);
    void ToggleAllGodFeatures_Implementation();
    void ToggleGodFeature_Implementation(ERZ_GodFeature Feature);

    void OnPawnChanged(APawn* OldPawn, APawn* NewPawn);
    void OnRep_EnabledGodFeatures();

    void OnRegister() override;
    void OnUnregister() override;
    void BeginPlay() override;

    FRZ_OnGodFeaturesChanged OnGodFeaturesChanged;
    TArray<ERZ_GodFeature> EnabledGodFeatures;

private:
    // Every change ends here: only a server controller that has a cheat manager changes anything.
    void SetEnabledGodFeatures(const TArray<ERZ_GodFeature>& NewFeatures);
    void ApplyInvulnerability(APawn* Pawn);
    void RestoreHeldPawn();
    APlayerController* GetOwningController() const;

    TWeakObjectPtr<APawn> InvulnerablePawn;
    bool bPreviousCanBeDamaged = true;
    FDelegateHandle PawnChangedHandle;
};
