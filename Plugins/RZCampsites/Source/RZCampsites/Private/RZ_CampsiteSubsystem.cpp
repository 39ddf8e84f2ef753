/*
 * Streams campsites in and out around the players, decided wherever the world is not a network
 * client. Anchors register with a world subsystem at BeginPlay. Its timer releases anchors that no
 * player is near, then rebalances: it gathers free anchors in range, makes a weighted pick per tag
 * and claims it, loading the occupants' assets first if there are any. Anchors broadcast when
 * their campsite changes, and a clear leads back into a rebalance. Claim counts, pending loads and
 * dormancy times are shared by these steps, so an added claim has to be given back exactly once.
 */
#include "RZ_CampsiteSubsystem.h"

#include "Engine/AssetManager.h"
#include "Engine/StreamableManager.h"
#include "Engine/World.h"
#include "GameFramework/HUD.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "RZ_CampsiteConsoleVariables.h"
#include "RZ_CampsiteDebugColors.h"
#include "RZ_CampsiteOccupantSpec.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <limits>

DEFINE_LOG_CATEGORY_STATIC(LogRZCampsites, Log, All);

namespace
{
// A uniform draw below Count from the process-wide generator, never Count itself.
int32 DrawBelow(int32 Count)
{
    // For Count 3, a draw of 0.7 gives 2.1 and so 2, while a draw of exactly 1.0 would give 3 and
    // is held at 2. Count must be at least 1.
    return FMath::Min(FMath::TruncToInt32(FMath::FRand() * static_cast<float>(Count)), Count - 1);
}

FVector RootLocationOf(const AActor* Actor)
{
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

// The distance from the anchor to the nearest location; -1 without any location.
double NearestDistance(const AActor* Anchor, const TArray<FVector>& Locations)
{
    if (Locations.IsEmpty()) return -1.0;
    const FVector Position = RootLocationOf(Anchor);
    double Best = std::numeric_limits<double>::max();
    for (const FVector& Location : Locations) Best = FMath::Min(Best, FVector::Dist(Position, Location));
    return Best;
}

template <typename FOperation>
void ForEachOccupant(const URZ_CampsiteData* Data, FOperation&& Operation)
{
    if (!IsValid(Data)) return;
    // A copy: an occupant may change the data's list while it runs.
    const TArray<TObjectPtr<URZ_CampsiteOccupantSpec>> Occupants = Data->Occupants;
    for (URZ_CampsiteOccupantSpec* Occupant : Occupants)
    {
        if (IsValid(Occupant)) Operation(*Occupant);
    }
}
}

// ---------------------------------------------------------------------------------------------
// Data, settings and sockets

const FPrimaryAssetType URZ_CampsiteData::PrimaryAssetType = FPrimaryAssetType(TEXT("CampsiteData"));

FPrimaryAssetId URZ_CampsiteData::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(PrimaryAssetType, GetFName());
}

URZ_TaggedSceneComponent::URZ_TaggedSceneComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
}

// ---------------------------------------------------------------------------------------------
// Anchor

ARZ_CampsiteAnchorActor::ARZ_CampsiteAnchorActor()
{
    // Without replication ActiveCampsiteData would not reach the clients, which have no subsystem
    // and learn of a campsite through OnRep_ActiveCampsiteData.
    bReplicates = true;
    SceneRoot = CreateDefaultSubobject<USceneComponent>(TEXT("SceneRoot"));
    RootComponent = SceneRoot.Get();
}

void ARZ_CampsiteAnchorActor::BeginPlay()
{
    Super::BeginPlay();
    if (!HasAuthority()) return;
    // Must come before registration: RegisterAnchor rebalances at once and may activate a campsite
    // here, whose fresh actors would otherwise be destroyed.
    DestroySpawnedActors();
    if (URZ_CampsiteSubsystem* Subsystem = URZ_CampsiteSubsystem::Get(this)) Subsystem->RegisterAnchor(this);
}

void ARZ_CampsiteAnchorActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    URZ_CampsiteSubsystem* Subsystem = GetWorld() && HasAuthority() ? URZ_CampsiteSubsystem::Get(this) : nullptr;
    if (Subsystem)
    {
        // Comes before the clear because it reads the tag of the still active campsite to drop its
        // claim. It also takes the anchor off the list, so the rebalance set off by ClearCampsite
        // cannot claim it again.
        Subsystem->UnregisterAnchor(this);
        if (ActiveCampsiteData) ClearCampsite();
    }
    Super::EndPlay(EndPlayReason);
}

// The data is set before the occupants run, so they can already read it from the anchor. No
// counting happens here: BeginClaimAnchor has added the claim beforehand.
void ARZ_CampsiteAnchorActor::ActivateCampsite(URZ_CampsiteData* Data)
{
    ActiveCampsiteData = Data;
    ForEachOccupant(Data, [this](URZ_CampsiteOccupantSpec& Occupant) { Occupant.Populate(this); });
    OnActiveCampsiteDataChanged.Broadcast(this);
}

// Occupants clean up while the data is still set, then the actors recorded by
// SpawnActorAtComponent go. The pointer must be null before the broadcast, since
// OnAnchorCampsiteChanged rebalances only for an anchor without a campsite. Dropping the claim is
// left to the caller.
void ARZ_CampsiteAnchorActor::ClearCampsite()
{
    ForEachOccupant(ActiveCampsiteData, [this](URZ_CampsiteOccupantSpec& Occupant) { Occupant.Depopulate(this); });
    DestroySpawnedActors();
    ActiveCampsiteData = nullptr;
    OnActiveCampsiteDataChanged.Broadcast(this);
}

void ARZ_CampsiteAnchorActor::DestroySpawnedActors()
{
    // The list is moved out and emptied first, so that code run by a Destroy call can change
    // SpawnedActors without disturbing this loop.
    const TArray<TObjectPtr<AActor>> Spawned = MoveTemp(SpawnedActors);
    SpawnedActors.Reset();
    for (AActor* Actor : Spawned)
    {
        if (IsValid(Actor)) Actor->Destroy();
    }
}

// Compares squared distances and counts the edge as inside: with a radius of 5000, a location 3000
// away on one axis and 4000 on another gives 25,000,000 on both sides and passes. Without
// locations the answer is false, so UpdateStreaming releases claimed anchors when no player is
// known.
bool ARZ_CampsiteAnchorActor::IsAnyLocationWithin(float Radius, const TArray<FVector>& Locations) const
{
    const FVector Position = RootLocationOf(this);
    const double RadiusSquared = static_cast<double>(Radius * Radius);
    for (const FVector& Location : Locations)
    {
        if (FVector::DistSquared(Position, Location) <= RadiusSquared) return true;
    }
    return false;
}

// Tag matching is hierarchical: a component tagged A.B is returned for A, but one tagged A is not
// returned for A.B. Earlier contents of the output array are dropped.
void ARZ_CampsiteAnchorActor::GetTaggedComponents(FGameplayTag Tag, TArray<URZ_TaggedSceneComponent*>& OutComponents) const
{
    OutComponents.Reset();
    for (UActorComponent* Component : GetComponents())
    {
        URZ_TaggedSceneComponent* Tagged = Cast<URZ_TaggedSceneComponent>(Component);
        if (IsValid(Tagged) && Tagged->GetSocketTag().MatchesTag(Tag)) OutComponents.Add(Tagged);
    }
}

// Uses the anchor's root if no component is given, and records the actor so that
// DestroySpawnedActors can remove it later. Returns null without a world, for a class that is not
// an actor, or when the spawn fails.
AActor* ARZ_CampsiteAnchorActor::SpawnActorAtComponent(UClass* ActorClass, USceneComponent* Component, const FTransform& RelativeTransform, bool bAttach)
{
    USceneComponent* Parent = Component ? Component : GetRootComponent();
    UWorld* World = GetWorld();
    if (!World || !ActorClass || !ActorClass->IsChildOf(AActor::StaticClass())) return nullptr;
    // Transforms apply from left to right, the offset first and then the parent: an offset of 100
    // on X under an unrotated, unscaled parent at 500 lands at 600.
    const FTransform SpawnTransform = Parent ? RelativeTransform * Parent->GetComponentTransform() : RelativeTransform;
    FActorSpawnParameters Parameters;
    Parameters.Owner = this;
    Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    Parameters.ObjectFlags |= RF_Transient;
    AActor* Spawned = World->SpawnActor(ActorClass, &SpawnTransform, Parameters);
    if (!Spawned) return nullptr;
    // The spawn transform already includes the parent, so the world transform is kept; a relative
    // rule would apply the parent a second time.
    if (bAttach && Parent) Spawned->AttachToComponent(Parent, FAttachmentTransformRules::KeepWorldTransform);
    Spawned->SetOwner(this);
    SpawnedActors.Add(Spawned);
    return Spawned;
}

void ARZ_CampsiteAnchorActor::OnRep_ActiveCampsiteData()
{
    OnActiveCampsiteDataChanged.Broadcast(this);
}

// ---------------------------------------------------------------------------------------------
// Subsystem: lifetime

URZ_CampsiteSubsystem* URZ_CampsiteSubsystem::Get(const UObject* WorldContextObject)
{
    // Callers must expect null: an invalid context object, a network client or a world that is not
    // a game world has no subsystem to return.
    if (!IsValid(WorldContextObject)) return nullptr;
    URZ_CampsiteSubsystem* Subsystem = UWorld::GetSubsystem<URZ_CampsiteSubsystem>(WorldContextObject->GetWorld());
    return IsValid(Subsystem) ? Subsystem : nullptr;
}

bool URZ_CampsiteSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    return Super::ShouldCreateSubsystem(Outer) && World && World->IsGameWorld() && World->GetNetMode() != NM_Client;
}

void URZ_CampsiteSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // The index has to exist before the timer starts, because StartStreamingTimer updates at once
    // and a claim can pick only from indexed data.
    BuildCampsiteDataIndex();
    StartStreamingTimer();
}

void URZ_CampsiteSubsystem::Deinitialize()
{
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(StreamingTimerHandle);
    StreamingTimerHandle.Invalidate();
    for (FPendingCampsiteClaim& Claim : PendingClaims)
    {
        if (Claim.LoadHandle) Claim.LoadHandle->CancelHandle();
    }
    PendingClaims.Reset();
    CampsiteDatasByTag.Reset();
    Super::Deinitialize();
}

void URZ_CampsiteSubsystem::BuildCampsiteDataIndex()
{
    const UAssetManager* Assets = UAssetManager::GetIfInitialized();
    TArray<FPrimaryAssetId> Ids;
    if (!Assets || !Assets->GetPrimaryAssetIdList(URZ_CampsiteData::PrimaryAssetType, Ids)) return;
    CampsiteDatasByTag.Reserve(Ids.Num());
    for (const FPrimaryAssetId& Id : Ids)
    {
        // Campsite data is small and read once per world: what is not in memory yet is loaded here,
        // before the first claim, so that every kind of the content can be chosen.
        URZ_CampsiteData* Data = Assets->GetPrimaryAssetObject<URZ_CampsiteData>(Id);
        if (!Data) Data = Cast<URZ_CampsiteData>(UAssetManager::GetStreamableManager().LoadSynchronous(Assets->GetPrimaryAssetPath(Id)));
        if (!IsValid(Data))
        {
            UE_LOG(LogRZCampsites, Warning, TEXT("Campsite data %s could not be loaded and is left out"), *Id.ToString());
            continue;
        }
        CampsiteDatasByTag.FindOrAdd(Data->CampsiteTag).Datas.Add(Data);
    }
}

void URZ_CampsiteSubsystem::StartStreamingTimer()
{
    UWorld* World = GetWorld();
    if (!World) return;
    // The interval is read once, when the timer is set. The direct call below gives a first update
    // without waiting for a full interval, 5 seconds by default.
    World->GetTimerManager().SetTimer(StreamingTimerHandle, this, &ThisClass::UpdateStreaming, RZ_CampsiteCVars::StreamingUpdateInterval, true);
    UpdateStreaming();
}

float URZ_CampsiteSubsystem::Now() const
{
    const UWorld* World = GetWorld();
    return World ? static_cast<float>(World->GetTimeSeconds()) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Subsystem: anchors

void URZ_CampsiteSubsystem::RegisterAnchor(ARZ_CampsiteAnchorActor* Anchor)
{
    if (!IsValid(Anchor) || RegisteredAnchorActors.Contains(Anchor)) return;
    if (!IsValid(Anchor->StreamingSettings))
    {
        // Claims, releases and dormancy all read the settings: an anchor without them stays out.
        UE_LOG(LogRZCampsites, Warning, TEXT("Campsite anchor %s has no streaming settings and is not registered"), *Anchor->GetName());
        return;
    }
    RegisteredAnchorActors.Add(Anchor);
    Anchor->OnActiveCampsiteDataChanged.AddUObject(this, &ThisClass::OnAnchorCampsiteChanged);
    RebalanceClaims();
}

void URZ_CampsiteSubsystem::UnregisterAnchor(ARZ_CampsiteAnchorActor* Anchor)
{
    if (!Anchor) return;
    // An anchor holds its claim either through active data or through a pending load, so both are
    // settled here. The active data stays set; EndPlay clears it afterwards.
    if (const URZ_CampsiteData* Active = Anchor->ActiveCampsiteData)
    {
        RemoveClaim(Active->CampsiteTag);
        StartDormancy(Active->CampsiteTag, Anchor->StreamingSettings);
    }
    for (int32 Index = RegisteredAnchorActors.Num() - 1; Index >= 0; --Index)
    {
        if (RegisteredAnchorActors[Index] == Anchor) RegisteredAnchorActors.RemoveAtSwap(Index);
    }
    for (int32 Index = PendingClaims.Num() - 1; Index >= 0; --Index)
    {
        FPendingCampsiteClaim& Claim = PendingClaims[Index];
        if (Claim.AnchorActor.Get(true) != Anchor) continue;
        if (Claim.LoadHandle) Claim.LoadHandle->CancelHandle();
        // Copied out first, because RemoveAt destroys the entry that the Claim reference points
        // to.
        const FGameplayTag Tag = Claim.Tag;
        PendingClaims.RemoveAt(Index);
        RemoveClaim(Tag);
    }
    RebalanceClaims();
}

void URZ_CampsiteSubsystem::OnAnchorCampsiteChanged(ARZ_CampsiteAnchorActor* Anchor)
{
    // A newly activated campsite is ignored: BeginClaimAnchor can activate from inside
    // RebalanceClaims, and reacting to that would start a nested pass.
    if (Anchor && !Anchor->ActiveCampsiteData) RebalanceClaims();
}

// ---------------------------------------------------------------------------------------------
// Subsystem: claims

void URZ_CampsiteSubsystem::AddClaim(FGameplayTag Tag)
{
    // Claims are counted per tag because bForceStreaming lets several anchors hold the same one.
    // ClaimedTags mirrors the counts for quick lookup, so the two must change together.
    ++ClaimCounts.FindOrAdd(Tag);
    ClaimedTags.AddTag(Tag);
}

void URZ_CampsiteSubsystem::RemoveClaim(FGameplayTag Tag)
{
    // With a count of 2, the first call leaves 1 and returns with the tag still claimed; the
    // second reaches 0 and drops both entries. For an unknown tag the removals simply find
    // nothing.
    int32* Count = ClaimCounts.Find(Tag);
    if (Count && --*Count > 0) return;
    ClaimCounts.Remove(Tag);
    ClaimedTags.RemoveTag(Tag);
}

int32 URZ_CampsiteSubsystem::GetClaimCount(FGameplayTag Tag) const
{
    const int32* Count = ClaimCounts.Find(Tag);
    return Count ? *Count : 0;
}

bool URZ_CampsiteSubsystem::IsPending(const ARZ_CampsiteAnchorActor* Anchor) const
{
    return PendingClaims.ContainsByPredicate([Anchor](const FPendingCampsiteClaim& Claim) { return Claim.AnchorActor.Get(true) == Anchor; });
}

bool URZ_CampsiteSubsystem::IsTagDormant(FGameplayTag Tag) const
{
    const float* End = DormantTags.Find(Tag);
    return End && *End > Now();
}

void URZ_CampsiteSubsystem::GatherPlayerLocations(TArray<FVector>& OutLocations) const
{
    OutLocations.Reset();
    if (PlayerLocationsProvider.IsBound())
    {
        PlayerLocationsProvider.Execute(OutLocations);
        return;
    }
    const UWorld* World = GetWorld();
    if (!World) return;
    for (const APlayerController* Controller : World->GetPlayerControllers())
    {
        const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
        if (IsValid(Pawn)) OutLocations.Add(RootLocationOf(Pawn));
    }
}

// Releasing looks at ReleaseRadius, claiming at ClaimRadius: with 8000 and 5000, for example, a
// player at 6000 keeps an active campsite alive but does not start a new one. Anchors that are
// still loading are passed over, as they have no active data yet.
void URZ_CampsiteSubsystem::UpdateStreaming()
{
    ExpireDormancy();
    TArray<FVector> Locations;
    GatherPlayerLocations(Locations);
    // A copy: releasing lets other anchors be claimed while the walk goes on.
    const TArray<TObjectPtr<ARZ_CampsiteAnchorActor>> Anchors = RegisteredAnchorActors;
    for (ARZ_CampsiteAnchorActor* Anchor : Anchors)
    {
        if (!IsValid(Anchor) || !Anchor->ActiveCampsiteData) continue;
        if (!Anchor->IsAnyLocationWithin(Anchor->StreamingSettings->ReleaseRadius, Locations)) ReleaseAnchor(Anchor);
    }
    RebalanceClaims();
}

// Adds one entry for each pair of anchor and campsite data under a tag, so 2 free anchors in range
// and 3 campsites give 6 entries. The settings are read unchecked because RegisterAnchor turns
// away anchors without them.
void URZ_CampsiteSubsystem::CollectCandidates(const TArray<FVector>& Locations, TMap<FGameplayTag, TArray<FCandidate>>& OutCandidates) const
{
    for (ARZ_CampsiteAnchorActor* Anchor : RegisteredAnchorActors)
    {
        if (!IsValid(Anchor) || Anchor->ActiveCampsiteData || IsPending(Anchor)) continue;
        if (!Anchor->IsAnyLocationWithin(Anchor->StreamingSettings->ClaimRadius, Locations)) continue;
        for (const FGameplayTag& Tag : Anchor->SupportedCampsiteTags)
        {
            // Normally one anchor at a time holds a tag. Force streaming lifts just this limit;
            // range and dormancy still apply.
            if (!RZ_CampsiteCVars::bForceStreaming && Tag.IsValid() && ClaimedTags.HasTagExact(Tag)) continue;
            if (IsTagDormant(Tag)) continue;
            const FRZ_CampsiteDataList* List = CampsiteDatasByTag.Find(Tag);
            if (!List) continue;
            TArray<FCandidate>& Candidates = OutCandidates.FindOrAdd(Tag);
            for (URZ_CampsiteData* Data : List->Datas)
            {
                if (IsValid(Data)) Candidates.Add(FCandidate(Anchor, Data));
            }
        }
    }
}

// Claims at most one anchor per tag in a pass, so further anchors for the same tag, possible under
// bForceStreaming, wait for a later one. Without a player location nothing is claimed.
void URZ_CampsiteSubsystem::RebalanceClaims()
{
    ExpireDormancy();
    TArray<FVector> Locations;
    GatherPlayerLocations(Locations);
    if (Locations.IsEmpty()) return;

    TMap<FGameplayTag, TArray<FCandidate>> CandidatesByTag;
    CollectCandidates(Locations, CandidatesByTag);
    TArray<FGameplayTag> Tags;
    CandidatesByTag.GetKeys(Tags);
    // Shuffles the tags, since an anchor that supports several goes to the first one that picks it
    // and a fixed order would favour some. With 3 tags, the first place draws from 3, the second
    // from 2, and the last is left over.
    for (int32 Index = 0; Index + 1 < Tags.Num(); ++Index)
    {
        const int32 Other = Index + DrawBelow(Tags.Num() - Index);
        if (Other != Index) Tags.Swap(Index, Other);
    }

    // The candidate lists were built before the first claim of this pass, so they may still offer
    // an anchor that an earlier tag has just taken.
    TSet<ARZ_CampsiteAnchorActor*> ClaimedThisPass;
    for (const FGameplayTag& Tag : Tags)
    {
        const FCandidate Picked = PickWeightedCandidate(CandidatesByTag[Tag], ClaimedThisPass);
        if (!IsValid(Picked.Key)) continue;
        ClaimedThisPass.Add(Picked.Key);
        BeginClaimAnchor(Picked.Key, Picked.Value);
    }
}

// Draws a point within the sum of the weights and walks the entries until it is used up. With
// weights 1 and 3, a draw of 0.5 gives 2; the first entry leaves 1, the second -2 and is returned.
// Both loops must skip the same anchors, or the sum would not fit the walk.
URZ_CampsiteSubsystem::FCandidate URZ_CampsiteSubsystem::PickWeightedCandidate(const TArray<FCandidate>& Candidates,
                                                                                 const TSet<ARZ_CampsiteAnchorActor*>& Excluded) const
{
    float Sum = 0.0f;
    for (const FCandidate& Candidate : Candidates)
    {
        if (!Excluded.Contains(Candidate.Key)) Sum += Candidate.Value->SelectionWeight;
    }
    if (Candidates.IsEmpty() || !(Sum > 0.0f)) return FCandidate(nullptr, nullptr);
    float Remaining = FMath::FRand() * Sum;
    for (const FCandidate& Candidate : Candidates)
    {
        if (Excluded.Contains(Candidate.Key)) continue;
        Remaining -= Candidate.Value->SelectionWeight;
        if (Remaining <= 0.0f) return Candidate;
    }
    return FCandidate(nullptr, nullptr);
}

void URZ_CampsiteSubsystem::BeginClaimAnchor(ARZ_CampsiteAnchorActor* Anchor, URZ_CampsiteData* Data)
{
    if (!IsValid(Anchor) || !IsValid(Data)) return;
    // Counted before the load starts, so that the tag already reads as taken while its assets are
    // on their way.
    AddClaim(Data->CampsiteTag);
    TArray<FSoftObjectPath> Assets;
    ForEachOccupant(Data, [&Assets](URZ_CampsiteOccupantSpec& Occupant) { Occupant.GatherAssetsToLoad(Assets); });
    // Without an asset manager nothing can be loaded: the occupants take what is in memory.
    if (Assets.IsEmpty() || !UAssetManager::IsInitialized())
    {
        Anchor->ActivateCampsite(Data);
        return;
    }
    // Weak, so the anchor may go away during the load. The callback receives it too, as the key
    // for finding its claim.
    const TWeakObjectPtr<ARZ_CampsiteAnchorActor> WeakAnchor(Anchor);
    FPendingCampsiteClaim Claim;
    Claim.AnchorActor = WeakAnchor;
    Claim.CampsiteData = Data;
    Claim.Tag = Data->CampsiteTag;
    Claim.LoadHandle = UAssetManager::GetStreamableManager().RequestAsyncLoad(
        MoveTemp(Assets), FStreamableDelegate::CreateUObject(this, &ThisClass::OnClaimAssetsLoaded, WeakAnchor), FStreamableManager::DefaultAsyncLoadPriority);
    PendingClaims.Add(MoveTemp(Claim));
}

void URZ_CampsiteSubsystem::OnClaimAssetsLoaded(TWeakObjectPtr<ARZ_CampsiteAnchorActor> Anchor)
{
    const int32 Index = PendingClaims.IndexOfByPredicate([&Anchor](const FPendingCampsiteClaim& Claim) { return Claim.AnchorActor == Anchor; });
    // No match means that the claim was withdrawn in the meantime, as UnregisterAnchor does, and
    // its count is already settled.
    if (Index == INDEX_NONE) return;
    // Taken off the list before activation, so that the anchor is not pending and active at once.
    // The moved claim still owns the load handle.
    FPendingCampsiteClaim Claim = MoveTemp(PendingClaims[Index]);
    PendingClaims.RemoveAt(Index);
    ARZ_CampsiteAnchorActor* LoadedAnchor = Claim.AnchorActor.Get();
    URZ_CampsiteData* Data = Claim.CampsiteData.Get();
    if (!IsValid(LoadedAnchor) || !IsValid(Data))
    {
        // The claim was counted when the load began, so a lost anchor or campsite must give it
        // back; the freed tag is then offered again.
        RemoveClaim(Claim.Tag);
        RebalanceClaims();
    }
    else
    {
        LoadedAnchor->ActivateCampsite(Data);
    }
    // Released after activation, so that the handle holds the loaded assets while the occupants
    // populate.
    if (Claim.LoadHandle) Claim.LoadHandle->ReleaseHandle();
}

// Dormancy must start before the clear, because ClearCampsite broadcasts and so runs
// RebalanceClaims straight away. Without the dormancy entry, that pass could hand the freed tag
// out again at once.
void URZ_CampsiteSubsystem::ReleaseAnchor(ARZ_CampsiteAnchorActor* Anchor)
{
    if (!Anchor || !Anchor->ActiveCampsiteData) return;
    const FGameplayTag Tag = Anchor->ActiveCampsiteData->CampsiteTag;
    RemoveClaim(Tag);
    StartDormancy(Tag, Anchor->StreamingSettings);
    Anchor->ClearCampsite();
}

// ---------------------------------------------------------------------------------------------
// Subsystem: dormancy

void URZ_CampsiteSubsystem::StartDormancy(FGameplayTag Tag, const URZ_CampsiteStreamingSettings* Settings)
{
    // Nothing is stored unless the settings allow dormancy and give a positive duration. A tag
    // released at 100 seconds of world time with a duration of 30 is held back until 130, and a
    // later release replaces that end time.
    if (!IsValid(Settings) || !Settings->CanGoDormant || !(Settings->DormancyDuration > 0.0f)) return;
    DormantTags.Add(Tag, Now() + Settings->DormancyDuration);
}

void URZ_CampsiteSubsystem::ExpireDormancy()
{
    const float Time = Now();
    for (auto It = DormantTags.CreateIterator(); It; ++It)
    {
        if (It->Value <= Time) It.RemoveCurrent();
    }
}

// ---------------------------------------------------------------------------------------------
// Subsystem: debug report

FString URZ_CampsiteSubsystem::GetAnchorDebugState(const ARZ_CampsiteAnchorActor* Anchor, const TArray<FVector>& Locations) const
{
    // The first match wins, in the order claimed, loading, dormant, eligible, idle. One dormant
    // tag is enough for the dormant state, though the text then lists all supported tags.
    if (!Anchor) return FString();
    const FString Supported = Anchor->SupportedCampsiteTags.ToStringSimple();
    if (const URZ_CampsiteData* Active = Anchor->ActiveCampsiteData) return FString::Printf(TEXT("Claimed: %s"), *Active->CampsiteTag.ToString());
    for (const FPendingCampsiteClaim& Claim : PendingClaims)
    {
        if (Claim.AnchorActor.Get(true) == Anchor) return FString::Printf(TEXT("Loading: %s"), *Claim.Tag.ToString());
    }
    for (const FGameplayTag& Tag : Anchor->SupportedCampsiteTags)
    {
        if (IsTagDormant(Tag)) return FString::Printf(TEXT("Dormant: %s"), *Supported);
    }
    const double Nearest = NearestDistance(Anchor, Locations);
    if (Nearest >= 0.0 && IsValid(Anchor->StreamingSettings) && Nearest <= Anchor->StreamingSettings->ClaimRadius)
    {
        return FString::Printf(TEXT("Eligible: %s"), *Supported);
    }
    return FString::Printf(TEXT("Idle: %s"), *Supported);
}

void URZ_CampsiteSubsystem::OnShowDebugInfo(AHUD* HUD, TArray<FRZ_CampsiteDebugLine>& OutLines) const
{
    if (!HUD || !HUD->ShouldDisplayDebug(FName(TEXT("Campsites")))) return;
    TArray<FVector> Locations;
    GatherPlayerLocations(Locations);
    auto Line = [&OutLines](FColor Color, FString Text) { OutLines.Add(FRZ_CampsiteDebugLine{MoveTemp(Text), Color}); };

    TArray<TPair<double, const ARZ_CampsiteAnchorActor*>> Claimed;
    for (const ARZ_CampsiteAnchorActor* Anchor : RegisteredAnchorActors)
    {
        if (IsValid(Anchor) && Anchor->ActiveCampsiteData) Claimed.Add({NearestDistance(Anchor, Locations), Anchor});
    }
    // Nearest first. The stable sort keeps the registered order for equal distances, as when no
    // player is known and they are all -1.
    std::stable_sort(Claimed.begin(), Claimed.end(), [](const auto& A, const auto& B) { return A.Key < B.Key; });
    const int32 Anchors = RegisteredAnchorActors.Num();
    // Whatever is neither claimed nor pending, dormant and eligible anchors included: 5 anchors
    // with 2 claimed and 1 pending leave 2.
    const int32 Idle = FMath::Max(0, Anchors - PendingClaims.Num() - Claimed.Num());

    Line(RZ_CampsiteDebugColors::Yellow, TEXT("--- Campsite Subsystem ---"));
    Line(FColor::White, FString::Printf(TEXT("Players tracked: %d"), Locations.Num()));
    Line(FColor::White, FString::Printf(TEXT("Anchors: %d  (Claimed %d / Pending %d / Idle %d)"), Anchors, Claimed.Num(), PendingClaims.Num(), Idle));
    Line(FColor::White, FString::Printf(TEXT("Claimed tags: %s"), *ClaimedTags.ToString()));

    Line(RZ_CampsiteDebugColors::Cyan, FString::Printf(TEXT("--- Claimed (%d) ---"), Claimed.Num()));
    for (const auto& [Distance, Anchor] : Claimed)
    {
        const URZ_CampsiteData* Data = Anchor->ActiveCampsiteData;
        // How much farther the nearest player can move away before the release. A radius of 8000
        // and a distance of 6500 leave 1500 centimetres, printed as 15m.
        const double ReleaseIn = IsValid(Anchor->StreamingSettings) ? Anchor->StreamingSettings->ReleaseRadius - Distance : -Distance;
        Line(RZ_CampsiteDebugColors::Green, FString::Printf(TEXT("[%s]  %s (Tag: %s) (Distance: %.0fm) (Release In: %.0fm)"), *Anchor->GetName(),
                                                            *Data->GetName(), *Data->CampsiteTag.ToString(), Distance / 100.0, ReleaseIn / 100.0));
    }

    Line(RZ_CampsiteDebugColors::Cyan, FString::Printf(TEXT("--- Pending (%d) ---"), PendingClaims.Num()));
    for (const FPendingCampsiteClaim& Claim : PendingClaims)
    {
        const ARZ_CampsiteAnchorActor* Anchor = Claim.AnchorActor.Get();
        const float Progress = Claim.LoadHandle && Claim.LoadHandle->HasLoadCompleted() ? 1.0f : 0.0f;
        Line(RZ_CampsiteDebugColors::Yellow,
             FString::Printf(TEXT("  [%s]  %s  (%.0f%%)"), Anchor ? *Anchor->GetName() : TEXT("<lost>"), *Claim.Tag.ToString(), Progress * 100.0f));
    }

    Line(RZ_CampsiteDebugColors::Cyan, FString::Printf(TEXT("--- Dormant Tags (%d) ---"), DormantTags.Num()));
    TArray<TPair<float, FGameplayTag>> Dormant;
    for (const auto& [Tag, End] : DormantTags) Dormant.Add({End, Tag});
    std::stable_sort(Dormant.begin(), Dormant.end(), [](const auto& A, const auto& B) { return A.Key < B.Key; });
    const float Time = Now();
    for (const auto& [End, Tag] : Dormant)
    {
        // Entries that have run out stay in the map until ExpireDormancy next runs, so they are
        // skipped here.
        if (End - Time > 0.0f) Line(RZ_CampsiteDebugColors::Blue, FString::Printf(TEXT("  %s  ->  %.1fs remaining"), *Tag.ToString(), End - Time));
    }

    for (ARZ_CampsiteAnchorActor* Anchor : RegisteredAnchorActors)
    {
        if (!IsValid(Anchor)) continue;
        const FString Label = FString::Printf(TEXT("%s\n%s"), *Anchor->GetName(), *GetAnchorDebugState(Anchor, Locations));
        HUD->AddDebugText(Label, Anchor, 0.0f, FVector(0, 0, 200), FVector(0, 0, 200), FColor::White, false, false, true, 1.0f, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Reflection

IMPLEMENT_CLASS(URZ_CampsiteOccupantSpec);

IMPLEMENT_CLASS(URZ_CampsiteData)
    .Property("CampsiteTag", &ThisClass::CampsiteTag, CPF_Edit)
    .Property("SelectionWeight", &ThisClass::SelectionWeight, CPF_Edit)
    .Property("Occupants", &ThisClass::Occupants, CPF_Edit | CPF_InstancedReference);

IMPLEMENT_CLASS(URZ_CampsiteStreamingSettings)
    .Property("ClaimRadius", &ThisClass::ClaimRadius, CPF_Edit)
    .Property("ReleaseRadius", &ThisClass::ReleaseRadius, CPF_Edit)
    .Property("CanGoDormant", &ThisClass::CanGoDormant, CPF_None)
    .Property("DormancyDuration", &ThisClass::DormancyDuration, CPF_Edit);

IMPLEMENT_CLASS(URZ_TaggedSceneComponent)
    .Property("SocketTag", &ThisClass::SocketTag, CPF_Edit)
    .Function("GetSocketTag", &ThisClass::GetSocketTag, FUNC_Const);

// ActiveCampsiteData is the one property replicated here, with the notify that clients rely on.
// Being transient, it and SpawnedActors are not saved with the level.
IMPLEMENT_CLASS(ARZ_CampsiteAnchorActor)
    .Property("SceneRoot", &ThisClass::SceneRoot, CPF_None)
    .Property("SupportedCampsiteTags", &ThisClass::SupportedCampsiteTags, CPF_Edit)
    .Property("StreamingSettings", &ThisClass::StreamingSettings, CPF_Edit)
    .Property("ActiveCampsiteData", &ThisClass::ActiveCampsiteData, CPF_Transient)
        .Replicated(COND_None, &ThisClass::OnRep_ActiveCampsiteData)
    .Property("SpawnedActors", &ThisClass::SpawnedActors, CPF_Transient);

IMPLEMENT_STRUCT(FRZ_CampsiteDataList).Property("Datas", &FRZ_CampsiteDataList::Datas);
IMPLEMENT_STRUCT(FPendingCampsiteClaim);

IMPLEMENT_CLASS(URZ_CampsiteSubsystem)
    .Property("RegisteredAnchorActors", &ThisClass::RegisteredAnchorActors, CPF_Transient)
    .Property("CampsiteDatasByTag", &ThisClass::CampsiteDatasByTag, CPF_Transient)
    .Property("ClaimedTags", &ThisClass::ClaimedTags, CPF_Transient)
    .Property("DormantTags", &ThisClass::DormantTags, CPF_Transient);
