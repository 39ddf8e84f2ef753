#pragma once

#include "CoreMinimal.h"
#include "Data/TarnwickPrimaryDataAsset.h"
#include "Engine/DeveloperSettings.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Actor.h"
#include "GameplayTagContainer.h"
#include "UObject/SoftObjectPtr.h"

class ACharacter;
class UBoxComponent;
class UPCGComponent;
class UPCGGraph;
class URZ_EncounterSpawnPointComponent;
class UTextRenderComponent;
class UVoxelCollisionInvokerComponent;
struct FStreamableHandle;

enum class ERZ_EncounterCharacterClass : uint32
{
    Light = 0,
    Medium = 1,
    Heavy = 2,
};
DECLARE_ENUM(ERZ_EncounterCharacterClass)

// One character an encounter may hold, with its cost at each tier index.
struct FRZ_EncounterCharacterCost
{
    DECLARE_STRUCT(FRZ_EncounterCharacterCost)

    FGameplayTag CharacterType;
    ERZ_EncounterCharacterClass CharacterClass = ERZ_EncounterCharacterClass::Light;
    // The index of a cost becomes the spawned character's tier.
    TArray<uint32> Costs;
};

// At most ClassLimit characters of the class; 0 forbids it.
struct FRZ_EncounterTierClassLimitation
{
    DECLARE_STRUCT(FRZ_EncounterTierClassLimitation)

    ERZ_EncounterCharacterClass Class = ERZ_EncounterCharacterClass::Light;
    uint32 ClassLimit = 0;
};

struct FRZ_EncounterTier
{
    DECLARE_STRUCT(FRZ_EncounterTier)

    uint32 TierBudget = 0;
    // Handed to scripts with every spawned character.
    float DuvudeBuff = 0.0f;
    // Classes without an entry are unlimited.
    TArray<FRZ_EncounterTierClassLimitation> ClassLimitations;
};

// The budget table every encounter spawner composes from.
class URZ_EncounterBudgetData : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(URZ_EncounterBudgetData, UTarnwickPrimaryDataAsset)

public:
    URZ_EncounterBudgetData() = default;

    TArray<FRZ_EncounterCharacterCost> CharacterCosts;
    // By encounter tier.
    TArray<FRZ_EncounterTier> EncounterTiers;
};

class URZ_EncounterDeveloperSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_EncounterDeveloperSettings, UDeveloperSettings)

public:
    URZ_EncounterDeveloperSettings() = default;

    TSoftObjectPtr<UPCGGraph> EncounterPCGPointGenerationGraph;
    TSoftObjectPtr<URZ_EncounterBudgetData> EncounterBudgetData;
};

struct FRZ_EncounterCharacter
{
    DECLARE_STRUCT(FRZ_EncounterCharacter)

    FGameplayTag CharacterTag;
    uint8 CharacterTier = 0;
};

struct FRZ_EncounterDescriptor
{
    DECLARE_STRUCT(FRZ_EncounterDescriptor)

    TArray<FRZ_EncounterCharacter> EncounterCharacters;
};

// A candidate of one composition step.
struct FRZ_EncounterCharacterCostOption
{
    DECLARE_STRUCT(FRZ_EncounterCharacterCostOption)

    FGameplayTag CharacterType;
    ERZ_EncounterCharacterClass CharacterClass = ERZ_EncounterCharacterClass::Light;
    uint32 Cost = 0;
    int32 CostIndex = 0;
};

// A placed volume that, when play begins on the server, composes a group of characters from the
// budget table within its tier's budget and class limits, and spawns them at its spawn points. In
// the main level the tier follows the horizontal distance from the origin (one per 30000 units, at
// most 4). Clients run none of it.
class ARZ_EncounterSpawner : public AActor
{
    DECLARE_CLASS(ARZ_EncounterSpawner, AActor)

public:
    static constexpr float TierDistance = 30000.0f;
    static constexpr uint32 MaxTier = 4;
    static constexpr float SpatialPointRadius = 1000.0f;
    static constexpr float RetryDelaySeconds = 5.0f;
    static constexpr double GroundTraceHalfHeight = 500.0;

    ARZ_EncounterSpawner();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void Tick(float DeltaSeconds) override;

    void SpawnEncounter();
    void ResolveBudgetData();
    void SetupEncounter();
    virtual void CollectSpawnPoints();
    void GenerateDescriptor(const URZ_EncounterBudgetData* Data, uint32 Budget, const TArray<FRZ_EncounterTierClassLimitation>& Limitations);
    static bool ComposeEncounterCharacters(const URZ_EncounterBudgetData* Data, TArray<FRZ_EncounterCharacter>& OutCharacters, uint32 Budget,
                                           const TArray<FRZ_EncounterTierClassLimitation>& Limitations, int32 MinCharacters = 3,
                                           int32 MaxCharacters = 10);
    bool CheckSpawnPoints() const;
    void ClearSpawnedEncounter();
    void OnCharacterSpawned(ACharacter* SpawnedCharacter, int32 RequestId, uint8 CharacterTier);
    void UpdateDebugSpawnCycling(float DeltaSeconds);

    // Script events; the native bodies do nothing.
    virtual void BP_OnCharacterSpawned(ACharacter* SpawnedCharacter, float CharacterDifficulty, float CharacterDuvudeBuff) {}
    virtual void BP_OnEncounterFullySpawned() {}

    // The tier a spawner at this horizontal place has in the main level.
    static uint32 TierForLocation(const FVector& Location);
    // The tier entry of EncounterTier (by its low byte), or null.
    const FRZ_EncounterTier* FindTier() const;
    bool IsRetryPending() const;

    FRZ_EncounterDescriptor Descriptor;
    TObjectPtr<URZ_EncounterBudgetData> BudgetData;
    TArray<FTransform> SpawnPoints;
    uint32 EncounterTier = 0;
    bool DebugSpawnCycling = false;
    float DebugTimeBetweenRefreshes = 2.0f;
    TObjectPtr<USceneComponent> SceneRoot;
    TObjectPtr<UTextRenderComponent> DebugTextRender;

    float TimeUntilRefresh = 0.0f;
    TArray<TWeakObjectPtr<ACharacter>> SpawnedCharacters;
    TArray<int32> PendingSpawnRequestIds;

private:
    // The authority the encounter runs on: the server's (or a standalone game's) copy.
    bool IsEncounterAuthority() const;
    void OnBudgetDataLoaded();
    void CancelRetry();

    FTimerHandle RetryTimerHandle;
    TSharedPtr<FStreamableHandle> BudgetDataLoadHandle;
};

// The point-of-interest variant: its spawn points come from a component filled by procedural
// generation; it keeps terrain collision built over its volume.
class ARZ_EncounterPOISpawner : public ARZ_EncounterSpawner
{
    DECLARE_CLASS(ARZ_EncounterPOISpawner, ARZ_EncounterSpawner)

public:
    ARZ_EncounterPOISpawner();

    void PostInitializeComponents() override;
    void BeginPlay() override;
    void CollectSpawnPoints() override;

    bool GenerateInsideExclusionSpline = true;
    float GenerationPointDistance = 250.0f;
    bool ShowDebug = false;
    // The volume's extent (the engine stand-in has no brush volumes).
    TObjectPtr<UBoxComponent> BrushComponent;
    TObjectPtr<URZ_EncounterSpawnPointComponent> SpawnPointComponent;
    TObjectPtr<UVoxelCollisionInvokerComponent> VoxelCollisionInvoker;
    TObjectPtr<UPCGGraph> PCGPointGenerationGraph;
    TObjectPtr<UPCGComponent> PCGComponent;
};
