#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class ACharacter;
struct FDebugData;
class UNavGenerationDataAsset;
class URZ_WorldGridController;
class UWorld;

// Keeps one world grid controller per navigation generation data asset (created on first use) and the
// generation data asset chosen for each character, and ticks the controllers. Game thread only; it
// does not tick by itself (the game mode's navigation component or the editor tester drives it).
class UTarnwickNavGridSystemController : public UObject
{
    DECLARE_CLASS(UTarnwickNavGridSystemController, UObject)

public:
    UTarnwickNavGridSystemController() = default;

    UWorld* GetWorld() const override;

    // Makes the system controller's world the one the navigation traces query.
    void Initialize();
    // Ticks every live world grid controller, in map order.
    void Tick();

    // The controller of the asset, created (outer: this) and initialised with the asset's generation
    // data on the first request; none without an asset.
    URZ_WorldGridController* GetOrCreateWorldGridController(const UNavGenerationDataAsset* Asset);
    URZ_WorldGridController* FindWorldGridController(const UNavGenerationDataAsset* Asset) const;

    // Adds or replaces the character's entry.
    void RegisterCharacterNavGenerationData(ACharacter* Character, UNavGenerationDataAsset* Asset);
    void UnregisterCharacter(const ACharacter* Character);
    UNavGenerationDataAsset* FindCharacterNavGenerationData(const ACharacter* Character) const;

    // Destroys the grids of every live controller, marks the controllers as garbage and forgets them.
    void DestroyWorldGridControllers();
    // One titled section per world grid controller, in map order: its collision profile, then its
    // partition count ("Active Grids: ") and queued count ("Queued Grids: ").
    void AddDebugSections(FDebugData& Page) const;

    const TMap<TObjectPtr<UNavGenerationDataAsset>, TObjectPtr<URZ_WorldGridController>>& GetWorldGridControllers() const
    {
        return WorldGridControllers;
    }
    const TMap<TObjectPtr<ACharacter>, TObjectPtr<UNavGenerationDataAsset>>& GetCharacterNavGenerationData() const
    {
        return CharacterToNavGenerationDataAsset;
    }

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    TMap<TObjectPtr<UNavGenerationDataAsset>, TObjectPtr<URZ_WorldGridController>> WorldGridControllers;
    TMap<TObjectPtr<ACharacter>, TObjectPtr<UNavGenerationDataAsset>> CharacterToNavGenerationDataAsset;
};
