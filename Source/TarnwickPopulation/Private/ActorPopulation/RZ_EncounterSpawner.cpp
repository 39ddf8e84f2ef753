/*
 * Composes a random group of characters within a tier's budget and spawns them at points near the
 * actor. Except on clients, BeginPlay finds or loads the budget asset; only then are points
 * collected, the tier chosen, the descriptor filled and the spawns requested. SpawnEncounter needs
 * both descriptor and points, and if a point has no ground beneath it, the whole spawn is retried
 * on a timer. Pending request ids and weak character references record what was spawned, so that
 * it can be cleared. A derived spawner prefers stored points to searched ones.
 */
#include "ActorPopulation/RZ_EncounterSpawner.h"

#include "ActorPopulation/RZ_EncounterSpawnPointComponent.h"
#include "Character/RZ_CharacterSpawningSubsystem.h"
#include "Components/BoxComponent.h"
#include "Components/SceneComponent.h"
#include "Components/TextRenderComponent.h"
#include "Engine/AssetManager.h"
#include "Engine/CollisionProfile.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "RZ_SpatialPointsWorldSubsystem.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelStampComponent.h"
#include "World/RZ_WorldFunctionLibrary.h"

#include <algorithm>
#include <cmath>

namespace
{
FTransform PointTransform(const FVector& Location)
{
    return FTransform(FQuat::Identity, Location, FVector::OneVector);
}
}

ARZ_EncounterSpawner::ARZ_EncounterSpawner()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = false;
    SceneRoot = CreateDefaultSubobject<USceneComponent>(TEXT("SceneRoot"));
    RootComponent = SceneRoot;
    DebugTextRender = CreateDefaultSubobject<UTextRenderComponent>(TEXT("DebugTextRender"));
    DebugTextRender->SetupAttachment(SceneRoot);
    DebugTextRender->SetRelativeLocation(FVector(0.0, 0.0, 350.0));
    DebugTextRender->SetWorldSize(150.0f);
    DebugTextRender->SetHorizontalAlignment(EHTA_Right);
    DebugTextRender->SetHiddenInGame(true);
}

void ARZ_EncounterSpawner::BeginPlay()
{
    Super::BeginPlay();
    if (IsEncounterAuthority()) ResolveBudgetData();
}

bool ARZ_EncounterSpawner::IsEncounterAuthority() const
{
    // A spawner placed in a level does not replicate, so a client's own copy has authority too.
    return HasAuthority() && GetNetMode() != NM_Client;
}

// Uses the asset at once if it is already in memory, otherwise requests an async load whose
// callback finishes the work. An object of the wrong type, a null reference or an uninitialised
// asset manager leaves BudgetData null, and no encounter is set up.
void ARZ_EncounterSpawner::ResolveBudgetData()
{
    const TSoftObjectPtr<URZ_EncounterBudgetData>& Reference = GetDefault<URZ_EncounterDeveloperSettings>()->EncounterBudgetData;
    if (UObject* Loaded = Reference.ToSoftObjectPath().ResolveObject())
    {
        BudgetData = Cast<URZ_EncounterBudgetData>(Loaded);
        if (BudgetData) SetupEncounter();
        return;
    }
    BudgetData = nullptr;
    if (Reference.IsNull() || !UAssetManager::IsInitialized()) return;
    BudgetDataLoadHandle = UAssetManager::GetStreamableManager().RequestAsyncLoad(
        Reference.ToSoftObjectPath(), FStreamableDelegate::CreateWeakLambda(this, [this] { OnBudgetDataLoaded(); }));
}

void ARZ_EncounterSpawner::OnBudgetDataLoaded()
{
    const FSoftObjectPath Path = GetDefault<URZ_EncounterDeveloperSettings>()->EncounterBudgetData.ToSoftObjectPath();
    BudgetDataLoadHandle.reset();
    BudgetData = Cast<URZ_EncounterBudgetData>(Path.ResolveObject());
    if (BudgetData) SetupEncounter();
}

// Counts whole steps of TierDistance from the world origin, ignoring height. At (30000, 40000) the
// distance is 50000; were TierDistance 20000, the ratio of 2.5 would be cut to tier 2. Far out,
// the result stays at MaxTier.
uint32 ARZ_EncounterSpawner::TierForLocation(const FVector& Location)
{
    const double Horizontal = std::sqrt(Location.X * Location.X + Location.Y * Location.Y);
    return std::min(static_cast<uint32>(Horizontal / TierDistance), MaxTier);
}

// Null when there is no budget data or no tier at that index, which callers treat as a budget of
// zero. The pointer refers into the asset's array, so it should not be kept. Only the low byte
// counts: 258 reads index 2.
const FRZ_EncounterTier* ARZ_EncounterSpawner::FindTier() const
{
    const int32 Index = static_cast<int32>(EncounterTier & 0xFF);
    return BudgetData && BudgetData->EncounterTiers.IsValidIndex(Index) ? &BudgetData->EncounterTiers[Index] : nullptr;
}

// Needs BudgetData to be set. In the main level the tier follows from the location and replaces
// the edited EncounterTier; elsewhere the edited value stands. With no tier found, the budget is
// zero, the descriptor comes out empty and SpawnEncounter returns without spawning.
void ARZ_EncounterSpawner::SetupEncounter()
{
    CollectSpawnPoints();
    if (URZ_WorldFunctionLibrary::IsInMainLevel(this)) EncounterTier = TierForLocation(GetActorLocation());
    const FRZ_EncounterTier* Tier = FindTier();
    GenerateDescriptor(BudgetData, Tier ? Tier->TierBudget : 0, Tier ? Tier->ClassLimitations : TArray<FRZ_EncounterTierClassLimitation>());
    SpawnEncounter();
    if (DebugSpawnCycling) SetActorTickEnabled(true);
    DebugTextRender->SetHiddenInGame(!DebugSpawnCycling);
}

// Outside the main level, points already set on the actor are kept, and its own transform is used
// only when there are none. In the main level the list is rebuilt from the spatial points within
// SpatialPointRadius; without that subsystem it stays empty and nothing spawns.
void ARZ_EncounterSpawner::CollectSpawnPoints()
{
    if (!URZ_WorldFunctionLibrary::IsInMainLevel(this))
    {
        if (SpawnPoints.IsEmpty()) SpawnPoints.Add(RootComponent ? RootComponent->GetComponentTransform() : FTransform::Identity);
        return;
    }
    SpawnPoints.Reset();
    const UWorld* World = GetWorld();
    const URZ_SpatialPointsWorldSubsystem* Points = World ? World->GetSubsystem<URZ_SpatialPointsWorldSubsystem>() : nullptr;
    if (!Points) return;
    TArray<FRZ_SpatialPoint> Found;
    Points->QuerySpatialPointsInRadius(GetActorLocation(), SpatialPointRadius, Found);
    for (const FRZ_SpatialPoint& Point : Found) SpawnPoints.Add(PointTransform(Point.Bounds.GetCenter()));
}

void ARZ_EncounterSpawner::GenerateDescriptor(const URZ_EncounterBudgetData* Data, uint32 Budget, const TArray<FRZ_EncounterTierClassLimitation>& Limitations)
{
    // Emptied before the checks, so a failed composition leaves no earlier encounter behind to be
    // spawned again.
    Descriptor.EncounterCharacters.Reset();
    if (!IsValid(Data) || Budget == 0) return;
    TArray<FRZ_EncounterCharacter> Composed;
    // Aims at three characters and allows at most ten; a tight budget or the class limits can
    // still yield fewer than three.
    if (!ComposeEncounterCharacters(Data, Composed, Budget, Limitations, 3, 10)) return;
    for (const FRZ_EncounterCharacter& Character : Composed)
    {
        if (Character.CharacterTag.IsValid()) Descriptor.EncounterCharacters.Add(Character);
    }
}

// Buys characters one at a time until the budget is spent, MaxCharacters is reached or nothing
// affordable remains. Classes without a limitation are unlimited. Returns false when nothing was
// bought, for example with a budget of 1 and three required: the first step may spend 1 - 2 = -1.
bool ARZ_EncounterSpawner::ComposeEncounterCharacters(const URZ_EncounterBudgetData* Data, TArray<FRZ_EncounterCharacter>& OutCharacters, uint32 Budget,
                                                      const TArray<FRZ_EncounterTierClassLimitation>& Limitations, int32 MinCharacters,
                                                      int32 MaxCharacters)
{
    if (!Data) return false;
    const float Spread = FMath::FRandRange(0.3f, 3.0f);
    TArray<FRZ_EncounterTierClassLimitation> Limits = Limitations;
    TArray<ERZ_EncounterCharacterClass> Excluded;
    // A limit of zero bars the class from the start. Walking backwards keeps RemoveAt from
    // skipping the entry that slides into the freed slot.
    for (int32 Index = Limits.Num() - 1; Index >= 0; --Index)
    {
        if (Limits[Index].ClassLimit != 0) continue;
        Excluded.AddUnique(Limits[Index].Class);
        Limits.RemoveAt(Index);
    }
    TArray<FRZ_EncounterCharacterCostOption> Candidates;
    // Signed and 64 bits wide, so that the reserve below can take it under zero without wrapping
    // round. With a budget of 10 and three required, the first step may spend 8; 2 then remain,
    // and the second may spend 1, leaving 1 for the third.
    int64 Remaining = Budget;
    for (int32 Step = 0; Remaining != 0 && Step < MaxCharacters; ++Step)
    {
        // Keep back a cost of one for every required character still to come.
        const int64 Affordable = Step < MinCharacters ? Remaining - (MinCharacters - Step - 1) : Remaining;
        Candidates.Reset();
        for (const FRZ_EncounterCharacterCost& Character : Data->CharacterCosts)
        {
            if (Excluded.Contains(Character.CharacterClass)) continue;
            // Each cost is an option of its own: a character with costs 2 and 5 is offered twice,
            // and the index of the chosen cost becomes its tier.
            for (int32 CostIndex = 0; CostIndex < Character.Costs.Num(); ++CostIndex)
            {
                if (Affordable < 0 || static_cast<int64>(Character.Costs[CostIndex]) > Affordable) continue;
                Candidates.Add({Character.CharacterType, Character.CharacterClass, Character.Costs[CostIndex], CostIndex});
            }
        }
        if (Candidates.IsEmpty()) break;
        Candidates.Sort([](const FRZ_EncounterCharacterCostOption& A, const FRZ_EncounterCharacterCostOption& B) { return A.Cost > B.Cost; });
        const int32 Count = Candidates.Num();
        // Later steps reach further down toward cheaper characters (the step counts as a fraction of the most).
        const double Drift = std::pow(1.0 + static_cast<double>(Step) / static_cast<double>(MaxCharacters), 0.7) - 1.0;
        // The options are sorted dearest first, and step 0 has a drift of 0, so it takes the
        // dearest. At step 5 of 10 the drift is about 0.33; with a spread of 2 and a roll of 5
        // that makes about 3.3, rounded up to index 4. The clamp keeps late steps inside the list.
        const int32 Pick = std::clamp(static_cast<int32>(std::ceil(Drift * Spread * FMath::RandHelper(Count))), 0, Count - 1);
        const FRZ_EncounterCharacterCostOption& Chosen = Candidates[Pick];
        OutCharacters.Add({Chosen.CharacterType, static_cast<uint8>(Chosen.CostIndex)});
        const int32 Limit = Limits.IndexOfByPredicate([&](const FRZ_EncounterTierClassLimitation& L) { return L.Class == Chosen.CharacterClass; });
        if (Limit != INDEX_NONE)
        {
            // A limit of 2 drops to 1 at the first pick; at the second, the class is excluded for
            // all later steps.
            if (Limits[Limit].ClassLimit > 1)
            {
                --Limits[Limit].ClassLimit;
            }
            else
            {
                Excluded.AddUnique(Chosen.CharacterClass);
                Limits.RemoveAt(Limit);
            }
        }
        Remaining -= Chosen.Cost;
    }
    return !OutCharacters.IsEmpty();
}

// Traces down through each point, from GroundTraceHalfHeight above it to the same below, with the
// pawn collision profile. A single miss fails the whole check, so the group waits until there is
// ground at all its points. An empty list passes, and a missing world fails.
bool ARZ_EncounterSpawner::CheckSpawnPoints() const
{
    const UWorld* World = GetWorld();
    if (SpawnPoints.IsEmpty()) return true;
    if (!World) return false;
    const FVector Half(0.0, 0.0, GroundTraceHalfHeight);
    for (const FTransform& Point : SpawnPoints)
    {
        FHitResult Hit;
        const FVector At = Point.GetTranslation();
        if (!World->LineTraceSingleByProfile(Hit, At + Half, At - Half, UCollisionProfile::Pawn_ProfileName)) return false;
    }
    return true;
}

bool ARZ_EncounterSpawner::IsRetryPending() const
{
    const UWorld* World = GetWorld();
    return World && World->GetTimerManager().IsTimerActive(RetryTimerHandle);
}

void ARZ_EncounterSpawner::CancelRetry()
{
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(RetryTimerHandle);
    RetryTimerHandle.Invalidate();
}

// Requests one character per descriptor entry, at the point of the same index. It does not remove
// an earlier encounter, so ClearSpawnedEncounter has to come first when one is being replaced.
void ARZ_EncounterSpawner::SpawnEncounter()
{
    if (Descriptor.EncounterCharacters.IsEmpty() || SpawnPoints.IsEmpty()) return;
    while (SpawnPoints.Num() < Descriptor.EncounterCharacters.Num()) SpawnPoints.Add(SpawnPoints.Last());
    // The list now has a point for each character, which the indexing below relies on. Copies of
    // the last point fill the gap: five characters on three points put the last three on the
    // third.
    UWorld* World = GetWorld();
    if (!CheckSpawnPoints())
    {
        // Fires once; a further miss sets it again on the same handle, which replaces the old
        // timer.
        if (World) World->GetTimerManager().SetTimer(RetryTimerHandle, this, &ARZ_EncounterSpawner::SpawnEncounter, RetryDelaySeconds, false);
        return;
    }
    URZ_CharacterSpawningSubsystem* Spawning = URZ_CharacterSpawningSubsystem::Get(this);
    if (!Spawning) return;
    for (int32 Index = 0; Index < Descriptor.EncounterCharacters.Num(); ++Index)
    {
        const FRZ_EncounterCharacter& Character = Descriptor.EncounterCharacters[Index];
        FCharacterSpawnRequest Request;
        Request.CharacterTag = Character.CharacterTag;
        Request.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Location;
        Request.CharacterSpawnTarget.TargetLocation = SpawnPoints[Index].GetTranslation();
        Request.CharacterSpawnTarget.TargetRotation = SpawnPoints[Index].Rotator();
        Request.UseRotationForSpawning = true;
        // Were the callback to run inside RequestCharacterSpawn, it would remove its id before the
        // id is added below; the id would then stay pending and hold back the fully spawned event.
        Request.SpawnSameFrame = false;
        Request.DeferredSpawning = true;
        const uint8 Tier = Character.CharacterTier;
        Request.OnSpawned = FOnCharacterSpawned::CreateWeakLambda(this, [this, Tier](FGameplayTag, ACharacter* Spawned, int32 HandleId) {
            OnCharacterSpawned(Spawned, HandleId, Tier);
        });
        PendingSpawnRequestIds.Add(Spawning->RequestCharacterSpawn(Request).Id);
    }
}

// With deferred spawning, the Blueprint event runs before FinishSpawning, so it can set the
// character up ahead of its construction script and BeginPlay. The difficulty is half the
// character's tier: tier 3 gives 1.5. Removing the last pending id fires the fully spawned event.
void ARZ_EncounterSpawner::OnCharacterSpawned(ACharacter* SpawnedCharacter, int32 RequestId, uint8 CharacterTier)
{
    SpawnedCharacters.Add(SpawnedCharacter);
    const FRZ_EncounterTier* Tier = FindTier();
    BP_OnCharacterSpawned(SpawnedCharacter, CharacterTier * 0.5f, Tier ? Tier->DuvudeBuff : 0.0f);
    PendingSpawnRequestIds.Remove(RequestId);
    if (IsValid(SpawnedCharacter) && !SpawnedCharacter->IsActorInitialized()) SpawnedCharacter->FinishSpawning(SpawnedCharacter->GetActorTransform());
    if (PendingSpawnRequestIds.IsEmpty()) BP_OnEncounterFullySpawned();
}

void ARZ_EncounterSpawner::ClearSpawnedEncounter()
{
    // A retry still waiting would spawn the cleared encounter (or a newer one) a second time.
    CancelRetry();
    for (const TWeakObjectPtr<ACharacter>& Character : SpawnedCharacters)
    {
        if (ACharacter* Live = Character.Get()) Live->Destroy();
    }
    SpawnedCharacters.Reset();
    // Without this, characters still on order would arrive after the clear and mix with the next
    // encounter.
    for (const int32 Id : PendingSpawnRequestIds) URZ_CharacterSpawningSubsystem_CancelCharacterSpawnRequest(Id, this);
    PendingSpawnRequestIds.Reset();
}

void ARZ_EncounterSpawner::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (IsEncounterAuthority()) ClearSpawnedEncounter();
    CancelRetry();
    BudgetDataLoadHandle.reset();
    Super::EndPlay(EndPlayReason);
}

void ARZ_EncounterSpawner::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (IsEncounterAuthority() && DebugSpawnCycling) UpdateDebugSpawnCycling(DeltaSeconds);
}

// Counts down in seconds and, at zero, replaces the encounter with a newly rolled one. The order
// matters: clearing after SpawnEncounter would cancel the new requests. The text is updated on
// each tick, the encounter only at a refresh.
void ARZ_EncounterSpawner::UpdateDebugSpawnCycling(float DeltaSeconds)
{
    if (!IsValid(BudgetData)) return;
    TimeUntilRefresh -= DeltaSeconds;
    const FRZ_EncounterTier* Tier = FindTier();
    const uint32 Budget = Tier ? Tier->TierBudget : 0;
    DebugTextRender->SetText(FText::FromString(FString::Printf(TEXT("Tier: %u Budget: %u"), EncounterTier, Budget)));
    if (TimeUntilRefresh > 0.0f) return;
    TimeUntilRefresh = DebugTimeBetweenRefreshes;
    ClearSpawnedEncounter();
    GenerateDescriptor(BudgetData, Budget, Tier ? Tier->ClassLimitations : TArray<FRZ_EncounterTierClassLimitation>());
    SpawnEncounter();
}

// ---------------------------------------------------------------------------------------------

ARZ_EncounterPOISpawner::ARZ_EncounterPOISpawner()
{
    PrimaryActorTick.bCanEverTick = false;
    BrushComponent = CreateDefaultSubobject<UBoxComponent>(TEXT("BrushComponent"));
    BrushComponent->SetupAttachment(SceneRoot);
    SpawnPointComponent = CreateDefaultSubobject<URZ_EncounterSpawnPointComponent>(TEXT("Spawn Point Component"));
    VoxelCollisionInvoker = CreateDefaultSubobject<UVoxelCollisionInvokerComponent>(TEXT("Voxel Collision Invoker"));
    VoxelCollisionInvoker->SetupAttachment(SceneRoot);
    // Kept off until BeginPlay has measured the volume and set the radius.
    VoxelCollisionInvoker->SetActive(false);
}

void ARZ_EncounterPOISpawner::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // Placed instances only (the class default keeps the brush's defaults): the volume marks an
    // area and blocks nothing.
    BrushComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    BrushComponent->SetCollisionResponseToAllChannels(ECR_Ignore);
    BrushComponent->SetGenerateOverlapEvents(false);
}

void ARZ_EncounterPOISpawner::BeginPlay()
{
    // If the budget asset is already in memory, this call tries to spawn before the invoker is on;
    // a ground trace that misses is then repeated by the retry timer.
    Super::BeginPlay();
    if (!HasAuthority() || !IsValid(BrushComponent)) return;
    const FBox Bounds = BrushComponent->CalcBounds(BrushComponent->GetComponentTransform());
    // Half the box's diagonal: a half size of (300, 400, 0) gives a radius of 500.
    VoxelCollisionInvoker->Radius = static_cast<float>(Bounds.GetExtent().Size());
    VoxelCollisionInvoker->SetActive(true);
}

// Stored points win over the base class's choice, in the main level and outside it. They are
// relative to the actor's location: a centre of (100, 0, 0) on an actor at (5000, 2000, 0) becomes
// (5100, 2000, 0). The actor's rotation and scale are not applied.
void ARZ_EncounterPOISpawner::CollectSpawnPoints()
{
    if (!IsValid(SpawnPointComponent) || SpawnPointComponent->StoredSpawnPoints.IsEmpty())
    {
        Super::CollectSpawnPoints();
        return;
    }
    SpawnPoints.Reset();
    for (const FRZ_EncounterSpawnPoint& Point : SpawnPointComponent->StoredSpawnPoints)
    {
        SpawnPoints.Add(PointTransform(Point.SpawnPointBounds.GetCenter() + GetActorLocation()));
    }
}

// ---------------------------------------------------------------------------------------------

IMPLEMENT_ENUM(ERZ_EncounterCharacterClass)
    .Value("Light", ERZ_EncounterCharacterClass::Light)
    .Value("Medium", ERZ_EncounterCharacterClass::Medium)
    .Value("Heavy", ERZ_EncounterCharacterClass::Heavy);

IMPLEMENT_STRUCT(FRZ_EncounterCharacterCost)
    .Property("CharacterType", &ThisStruct::CharacterType, CPF_Edit | CPF_BlueprintVisible)
    .Property("CharacterClass", &ThisStruct::CharacterClass, CPF_Edit | CPF_BlueprintVisible)
    .Property("Costs", &ThisStruct::Costs, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_STRUCT(FRZ_EncounterTierClassLimitation)
    .Property("Class", &ThisStruct::Class, CPF_Edit | CPF_BlueprintVisible)
    .Property("ClassLimit", &ThisStruct::ClassLimit, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_STRUCT(FRZ_EncounterTier)
    .Property("TierBudget", &ThisStruct::TierBudget, CPF_Edit | CPF_BlueprintVisible)
    .Property("DuvudeBuff", &ThisStruct::DuvudeBuff, CPF_Edit | CPF_BlueprintVisible)
    .Property("ClassLimitations", &ThisStruct::ClassLimitations, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_STRUCT(FRZ_EncounterCharacter)
    .Property("CharacterTag", &ThisStruct::CharacterTag, CPF_BlueprintVisible)
    .Property("CharacterTier", &ThisStruct::CharacterTier, CPF_BlueprintVisible);
IMPLEMENT_STRUCT(FRZ_EncounterDescriptor).Property("EncounterCharacters", &ThisStruct::EncounterCharacters, CPF_BlueprintVisible);
// Working data of one composition step, filled by position from a braced list, so the order of the
// struct's members matters.
IMPLEMENT_STRUCT(FRZ_EncounterCharacterCostOption)
    .Property("CharacterType", &ThisStruct::CharacterType)
    .Property("CharacterClass", &ThisStruct::CharacterClass)
    .Property("Cost", &ThisStruct::Cost)
    .Property("CostIndex", &ThisStruct::CostIndex);

// A tier's number is its index in EncounterTiers, so reordering that array changes which tier a
// distance selects.
IMPLEMENT_CLASS(URZ_EncounterBudgetData)
    .Property("CharacterCosts", &ThisClass::CharacterCosts, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("EncounterTiers", &ThisClass::EncounterTiers, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

// Read from the Game config. With EncounterBudgetData left empty, spawners set up no encounter.
IMPLEMENT_CLASS(URZ_EncounterDeveloperSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("EncounterPCGPointGenerationGraph", &ThisClass::EncounterPCGPointGenerationGraph, CPF_Config | CPF_Edit)
    .Property("EncounterBudgetData", &ThisClass::EncounterBudgetData, CPF_Config | CPF_Edit);

IMPLEMENT_CLASS(ARZ_EncounterSpawner)
    .Property("Descriptor", &ThisClass::Descriptor, CPF_Edit | CPF_BlueprintVisible)
    .Property("BudgetData", &ThisClass::BudgetData, CPF_Edit | CPF_BlueprintVisible)
    .Property("SpawnPoints", &ThisClass::SpawnPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("EncounterTier", &ThisClass::EncounterTier, CPF_Edit | CPF_BlueprintVisible)
    .Property("DebugSpawnCycling", &ThisClass::DebugSpawnCycling, CPF_Edit | CPF_BlueprintVisible)
    .Property("DebugTimeBetweenRefreshes", &ThisClass::DebugTimeBetweenRefreshes, CPF_Edit | CPF_BlueprintVisible)
    .Property("SceneRoot", &ThisClass::SceneRoot)
    .Property("DebugTextRender", &ThisClass::DebugTextRender, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Function("SpawnEncounter", &ThisClass::SpawnEncounter, FUNC_BlueprintCallable)
    .Event("BP_OnCharacterSpawned", &ThisClass::BP_OnCharacterSpawned, FUNC_BlueprintEvent,
           {{TEXT("SpawnedCharacter")}, {TEXT("CharacterDifficulty")}, {TEXT("CharacterDuvudeBuff")}})
    .Event("BP_OnEncounterFullySpawned", &ThisClass::BP_OnEncounterFullySpawned, FUNC_BlueprintEvent);

IMPLEMENT_CLASS(ARZ_EncounterPOISpawner)
    .Property("GenerateInsideExclusionSpline", &ThisClass::GenerateInsideExclusionSpline, CPF_Edit | CPF_BlueprintVisible)
    .Property("GenerationPointDistance", &ThisClass::GenerationPointDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowDebug", &ThisClass::ShowDebug, CPF_Edit | CPF_BlueprintVisible)
    .Property("BrushComponent", &ThisClass::BrushComponent)
    .Property("SpawnPointComponent", &ThisClass::SpawnPointComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("VoxelCollisionInvoker", &ThisClass::VoxelCollisionInvoker, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("PCGPointGenerationGraph", &ThisClass::PCGPointGenerationGraph, CPF_Edit)
    .Property("PCGComponent", &ThisClass::PCGComponent);
