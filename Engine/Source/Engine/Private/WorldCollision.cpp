/*
 * Answers line, sweep and overlap queries against a collision snapshot: a copy of the visible
 * levels' query-enabled shapes plus registered terrains, taken at one moment. A UWorld query turns
 * its channel, object types or profile name into an FCollisionQueryFilter, gets a snapshot, and
 * lets Trace or Overlap run the scene and map its hits back to actors and components. On the game
 * thread each snapshot request builds and publishes a new one; other threads read the last
 * published through a per-thread cache. FWorldCollisionState holds the terrains and the published
 * snapshot under one mutex, so workers find nothing until the game thread has published.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

#include <atomic>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// Query parameters and results.

uint64 GetCollisionObjectId(const UObject* Object)
{
    // Zero means "no object" to the callers here, which test for it before storing an id.
    if (!Object) return 0;
    const FWeakObjectPtr Weak(Object);
    if (Weak.GetObjectIndex() == INDEX_NONE) return 0;
    // The serial number fills the high 32 bits and the index the low 32, so an object that later
    // takes over the same index gets a different id. Index 5 with serial 3 gives 3 * 2^32 + 5 =
    // 12884901893. Both go through uint32 first, or a negative int32 would sign-extend and
    // overwrite the other half.
    return (static_cast<uint64>(static_cast<uint32>(Weak.GetObjectSerialNumber())) << 32) | static_cast<uint32>(Weak.GetObjectIndex());
}

const FCollisionQueryParams FCollisionQueryParams::DefaultQueryParam;
const FCollisionResponseParams FCollisionResponseParams::DefaultResponseParam;
const FCollisionObjectQueryParams FCollisionObjectQueryParams::DefaultObjectQueryParam;

FCollisionQueryParams::FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex, const AActor* InIgnoreActor)
    : TraceTag(InTraceTag), bTraceComplex(bInTraceComplex)
{
    // A null actor is accepted here and adds nothing, so callers need not test it first.
    AddIgnoredActor(InIgnoreActor);
}

void FCollisionQueryParams::AddIgnoredActor(const AActor* InIgnoreActor)
{
    // The list keeps ids, not pointers, so the parameters neither hold the actor alive nor dangle
    // once it is gone. Matching is by the OwnerId that the snapshot builder gives to every body of
    // the actor.
    const uint64 Id = GetCollisionObjectId(InIgnoreActor);
    if (Id != 0) IgnoredActors.AddUnique(Id);
}

void FCollisionQueryParams::AddIgnoredActors(const TArray<AActor*>& InIgnoreActors)
{
    // Null entries are skipped and repeated ones stored once, both by AddIgnoredActor.
    for (const AActor* Actor : InIgnoreActors) AddIgnoredActor(Actor);
}

void FCollisionQueryParams::AddIgnoredComponent(const UPrimitiveComponent* InIgnoreComponent)
{
    // A component without query collision gets no body in a snapshot, so listing it would only
    // lengthen the list that queries carry. The test is made now: a component whose query
    // collision is switched on afterwards has to be added again.
    if (!InIgnoreComponent || !InIgnoreComponent->IsQueryCollisionEnabled()) return;
    const uint64 Id = GetCollisionObjectId(InIgnoreComponent);
    if (Id != 0) IgnoredComponents.AddUnique(Id);
}

// Builds the object type mask from a preset. A value without a case adds no types and leaves the
// mask at its default.
FCollisionObjectQueryParams::FCollisionObjectQueryParams(InitType QueryType)
{
    switch (QueryType)
    {
    case AllObjects:
        // The same channels as AllStaticObjects and AllDynamicObjects together; a type added to
        // either of those belongs here too.
        for (const ECollisionChannel Channel : {ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn, ECC_PhysicsBody, ECC_Vehicle, ECC_Destructible})
            AddObjectTypesToQuery(Channel);
        break;
    case AllStaticObjects: AddObjectTypesToQuery(ECC_WorldStatic); break;
    case AllDynamicObjects:
        for (const ECollisionChannel Channel : {ECC_WorldDynamic, ECC_Pawn, ECC_PhysicsBody, ECC_Vehicle, ECC_Destructible})
            AddObjectTypesToQuery(Channel);
        break;
    }
}

// Each name is paired by hand with its member, so a renamed or added field needs its entry here
// kept in step.
IMPLEMENT_STRUCT(FHitResult)
    .Property("bBlockingHit", &ThisStruct::bBlockingHit, CPF_BlueprintVisible)
    .Property("bStartPenetrating", &ThisStruct::bStartPenetrating, CPF_BlueprintVisible)
    .Property("FaceIndex", &ThisStruct::FaceIndex, CPF_BlueprintVisible)
    .Property("Time", &ThisStruct::Time, CPF_BlueprintVisible)
    .Property("Distance", &ThisStruct::Distance, CPF_BlueprintVisible)
    .Property("Location", &ThisStruct::Location, CPF_BlueprintVisible)
    .Property("ImpactPoint", &ThisStruct::ImpactPoint, CPF_BlueprintVisible)
    .Property("Normal", &ThisStruct::Normal, CPF_BlueprintVisible)
    .Property("ImpactNormal", &ThisStruct::ImpactNormal, CPF_BlueprintVisible)
    .Property("TraceStart", &ThisStruct::TraceStart, CPF_BlueprintVisible)
    .Property("TraceEnd", &ThisStruct::TraceEnd, CPF_BlueprintVisible)
    .Property("PenetrationDepth", &ThisStruct::PenetrationDepth, CPF_BlueprintVisible)
    .Property("BoneName", &ThisStruct::BoneName, CPF_BlueprintVisible)
    .Property("MyBoneName", &ThisStruct::MyBoneName, CPF_BlueprintVisible)
    .Property("HitObjectHandle", &ThisStruct::HitObjectHandle, CPF_BlueprintVisible)
    .Property("Component", &ThisStruct::Component, CPF_BlueprintVisible);

AActor* FHitResult::GetActor() const
{
    // The handle is weak: this gives null once the actor is gone, even though the hit's positions
    // and times remain readable. Callers that keep a hit for later must test the result.
    return HitObjectHandle.Get();
}

UPrimitiveComponent* FHitResult::GetComponent() const
{
    // Also null for a terrain hit, since FindOwner fills in only the actor there.
    return Component.Get();
}

void FHitResult::Reset(float InTime, bool bPreserveTraceData)
{
    // Both ends are copied out first because the assignment of a fresh FHitResult below wipes them
    // along with the rest.
    const FVector SavedStart = TraceStart;
    const FVector SavedEnd = TraceEnd;
    *this = FHitResult();
    // Set after the wipe, which would otherwise put the default time back.
    Time = InTime;
    if (bPreserveTraceData)
    {
        TraceStart = SavedStart;
        TraceEnd = SavedEnd;
    }
}

AActor* FOverlapResult::GetActor() const
{
    // Weak like the handle in FHitResult, so it gives null after the actor is gone.
    return OverlapObjectHandle.Get();
}

UPrimitiveComponent* FOverlapResult::GetComponent() const
{
    return Component.Get();
}

// ---------------------------------------------------------------------------------------------
// Profiles.

const FName UCollisionProfile::NoCollision_ProfileName(TEXT("NoCollision"));
// These names find their profiles only by text: each has to match the string passed to Add in the
// constructor below.
const FName UCollisionProfile::BlockAll_ProfileName(TEXT("BlockAll"));
const FName UCollisionProfile::BlockAllDynamic_ProfileName(TEXT("BlockAllDynamic"));
const FName UCollisionProfile::OverlapAll_ProfileName(TEXT("OverlapAll"));
const FName UCollisionProfile::OverlapAllDynamic_ProfileName(TEXT("OverlapAllDynamic"));
const FName UCollisionProfile::Pawn_ProfileName(TEXT("Pawn"));
// The constructor adds no profile of this name, so looking it up fails unless AddProfile has
// registered one.
const FName UCollisionProfile::CustomCollisionProfileName(TEXT("Custom"));

// Fills in the built-in profiles. No lock is taken: the shared instance is constructed inside Get,
// and the language lets no other thread use it before that is finished.
UCollisionProfile::UCollisionProfile()
{
    auto Add = [this](const TCHAR* Name, ECollisionEnabled::Type Enabled, ECollisionChannel ObjectType, ECollisionResponse Response)
    {
        FCollisionResponseTemplate& Profile = Profiles.AddDefaulted_GetRef();
        Profile.Name = FName(Name);
        Profile.CollisionEnabled = Enabled;
        Profile.ObjectType = ObjectType;
        // One response goes to all channels first; exceptions, as for Pawn, are set afterwards
        // through the returned pointer, since this call would overwrite them.
        Profile.ResponseToChannels.SetAllChannels(Response);
        // Points into the Profiles array, which may move when it grows, so the pointer is good
        // only until the next Add.
        return &Profile;
    };
    Add(TEXT("NoCollision"), ECollisionEnabled::NoCollision, ECC_WorldStatic, ECR_Ignore);
    Add(TEXT("BlockAll"), ECollisionEnabled::QueryAndPhysics, ECC_WorldStatic, ECR_Block);
    Add(TEXT("OverlapAll"), ECollisionEnabled::QueryOnly, ECC_WorldStatic, ECR_Overlap);
    Add(TEXT("BlockAllDynamic"), ECollisionEnabled::QueryAndPhysics, ECC_WorldDynamic, ECR_Block);
    Add(TEXT("OverlapAllDynamic"), ECollisionEnabled::QueryOnly, ECC_WorldDynamic, ECR_Overlap);
    // A character's capsule: seen through (visibility traces pass), blocking everything else.
    Add(TEXT("Pawn"), ECollisionEnabled::QueryAndPhysics, ECC_Pawn, ECR_Block)->ResponseToChannels.SetResponse(ECC_Visibility, ECR_Ignore);
    Add(TEXT("Trigger"), ECollisionEnabled::QueryOnly, ECC_WorldDynamic, ECR_Overlap);
}

UCollisionProfile* UCollisionProfile::Get()
{
    // A local static is constructed once, on the first call, even when several threads arrive
    // together.
    static UCollisionProfile Instance;
    return &Instance;
}

// Replaces the profile of the same name or appends a new one, so names stay unique and a lookup by
// name has one answer.
void UCollisionProfile::AddProfile(const FCollisionResponseTemplate& Profile)
{
    // Exclusive: no GetProfileTemplate call can read an entry while it is overwritten or while the
    // array moves.
    std::unique_lock Lock(Mutex);
    // Counted under the lock, before the change: a reader that saw the old count re-reads.
    Version.fetch_add(1, std::memory_order_acq_rel);
    for (FCollisionResponseTemplate& Existing : Profiles)
    {
        if (Existing.Name == Profile.Name)
        {
            Existing = Profile;
            return;
        }
    }
    Profiles.Add(Profile);
}

// Copies the profile out while the shared lock is held, so the caller keeps no reference into an
// array that AddProfile may change. When the name is unknown, OutTemplate is left as it came.
bool UCollisionProfile::GetProfileTemplate(FName ProfileName, FCollisionResponseTemplate& OutTemplate) const
{
    std::shared_lock Lock(Mutex);
    for (const FCollisionResponseTemplate& Profile : Profiles)
    {
        if (Profile.Name == ProfileName)
        {
            OutTemplate = Profile;
            return true;
        }
    }
    return false;
}

// The profile's object type doubles as the channel to trace on. On failure neither output is
// touched, so the caller's own defaults stay in place.
bool UCollisionProfile::GetChannelAndResponseParams(FName ProfileName, ECollisionChannel& OutChannel, FCollisionResponseParams& OutResponseParams)
{
    FCollisionResponseTemplate Template;
    if (!Get()->GetProfileTemplate(ProfileName, Template)) return false;
    OutChannel = Template.ObjectType;
    OutResponseParams.CollisionResponse = Template.ResponseToChannels;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Snapshots.

struct FWorldCollisionState
{
    // One height field registered through SetCollisionTerrain. It lives outside the actors'
    // components, so the builder adds it in a separate pass.
    struct FTerrain
    {
        // Weak, so registering a terrain does not keep its actor alive. Entries whose owner has
        // died are skipped by the builder and removed at the next SetCollisionTerrain.
        TWeakObjectPtr<AActor> Owner;
        TSharedPtr<const IPhysicsHeightField> Field;
    };

    // Guards Terrains and Published; Generation changes (under it) whenever Published does.
    mutable std::mutex Mutex;
    TArray<FTerrain> Terrains;
    // Replaced as a whole and pointing to const: a thread still querying the previous snapshot
    // holds its own reference and is not disturbed by a new one. Null until the game thread first
    // asks for a snapshot.
    TSharedPtr<const FWorldCollisionSnapshot> Published;
    // Atomic so that workers can compare it with their cached number without taking the mutex.
    std::atomic<uint64> Generation{0};
    // Tells states apart in the threads' caches even when one is made where another was.
    const uint64 Serial = NextSerial();

    // Counts up before returning, so the first state gets 1 and 0 is left to mean a thread cache
    // that has never been filled.
    static uint64 NextSerial()
    {
        static std::atomic<uint64> Counter{0};
        return ++Counter;
    }
};

namespace
{
// Makes the state on first use and returns the same one afterwards. The slot is tested and filled
// without a lock, as the mutex lives inside the state itself, so the first call for a world must
// not overlap with another thread's use of the slot.
FWorldCollisionState& StateOf(const UWorld& World, TSharedPtr<FWorldCollisionState>& Slot)
{
    if (!Slot) Slot = MakeShared<FWorldCollisionState>();
    return *Slot;
}

// Decides what takes part in collision. The builder and EncroachingBlockingGeometry both use it,
// so an actor is tested with the same components that others would meet in the snapshot.
// OutPrimitive may be non-null even when the answer is false; use it only after true.
bool IsQueryPrimitive(const UActorComponent* Component, const UPrimitiveComponent*& OutPrimitive)
{
    OutPrimitive = Cast<UPrimitiveComponent>(Component);
    return OutPrimitive && IsValid(OutPrimitive) && OutPrimitive->IsRegistered() && OutPrimitive->IsQueryCollisionEnabled();
}

// Actors attached to the tested one move with it and never stand in its way.
bool IsAttachedTo(const AActor* Actor, const AActor* Parent)
{
    // Starts at the parent, so an actor does not count as attached to itself, and climbs the whole
    // chain. With C attached to B and B to A, IsAttachedTo(C, A) looks at B, then A, and returns
    // true. A null Actor gives false.
    for (const AActor* Step = Actor ? Actor->GetAttachParentActor() : nullptr; Step; Step = Step->GetAttachParentActor())
    {
        if (Step == Parent) return true;
    }
    return false;
}

// Calls Visit with each live actor of the visible levels. The snapshot and the encroachment test
// share this walk, so both see the same set; Visit never receives null.
template <typename FVisit>
void ForEachWorldActor(const UWorld& World, FVisit&& Visit)
{
    for (const ULevel* Level : World.GetLevels())
    {
        // A streamed level that is not shown has no collision in the world.
        if (!IsValid(Level) || !Level->bIsVisible) continue;
        for (const AActor* Actor : Level->Actors)
        {
            // Levels may hold null slots and actors on their way out; neither should leave a body
            // in the snapshot.
            if (IsValid(Actor) && !Actor->IsActorBeingDestroyed()) Visit(Actor);
        }
    }
}
}

// Turns live actors and components into a snapshot that can be queried without touching them
// again. Bodies and terrains are numbered separately, and those numbers are the only link from a
// physics hit back to its actor.
class FWorldCollisionBuilder
{
public:
    // A null State means no terrains are added. State's mutex is taken inside, so the caller must
    // not already hold it.
    static TSharedPtr<const FWorldCollisionSnapshot> Build(const UWorld& World, const FWorldCollisionState* State)
    {
        auto Snapshot = MakeShared<FWorldCollisionSnapshot>();
        ForEachWorldActor(World,
                          [&](const AActor* Actor)
                          {
                              // Computed once per actor and given to all its bodies, so ignoring
                              // the actor skips every one of them.
                              const uint64 OwnerId = GetCollisionObjectId(Actor);
                              for (const UActorComponent* Component : Actor->GetComponents())
                              {
                                  const UPrimitiveComponent* Primitive = nullptr;
                                  if (!IsQueryPrimitive(Component, Primitive)) continue;
                                  // Read once and used for both the shape and the body's position,
                                  // so the two cannot disagree.
                                  const FTransform Placement = Primitive->GetComponentTransform();
                                  FCollisionShape Shape;
                                  // Left before anything is added, so a component without a shape
                                  // uses up no index.
                                  if (!Primitive->CalcCollisionShape(Placement, Shape)) continue;
                                  FPhysicsFilter Filter;
                                  Filter.ObjectType = Primitive->GetCollisionObjectType();
                                  Filter.Responses = Primitive->GetCollisionResponseToChannels();
                                  Filter.OwnerId = OwnerId;
                                  Filter.ComponentId = GetCollisionObjectId(Primitive);
                                  // Taken before the two arrays grow, so it is the index the new
                                  // entries are about to get. If the first actor has two query
                                  // components they become 0 and 1, and BodyActors holds that
                                  // actor twice.
                                  Filter.UserIndex = Snapshot->BodyActors.Num();
                                  Snapshot->BodyActors.Add(const_cast<AActor*>(Actor));
                                  // BodyActors and BodyComponents must grow together: FindOwner
                                  // checks the index against the first and then uses it on both.
                                  Snapshot->BodyComponents.Add(const_cast<UPrimitiveComponent*>(Primitive));
                                  Snapshot->Scene.AddBody(FConvexCore::MakeShape(Shape, Placement.GetLocation(), Placement.GetRotation()), Filter);
                              }
                          });
        if (State)
        {
            // Held only while the terrain list is read; the longer walk over the actors above runs
            // without it.
            std::lock_guard Lock(State->Mutex);
            for (const FWorldCollisionState::FTerrain& Terrain : State->Terrains)
            {
                const AActor* Owner = Terrain.Owner.Get();
                // Dead or dying owners and empty fields are passed over without being removed,
                // since State is const here.
                if (!Owner || Owner->IsActorBeingDestroyed() || !Terrain.Field) continue;
                FPhysicsFilter Filter;
                // Terrains count as static world objects. ComponentId is not set, as no component
                // stands behind a terrain.
                Filter.ObjectType = ECC_WorldStatic;
                Filter.OwnerId = GetCollisionObjectId(Owner);
                // Counted from 0 apart from the bodies, so index 0 may name a body or a terrain;
                // the hit's bTerrain flag tells FindOwner which array to use.
                Filter.UserIndex = Snapshot->TerrainActors.Num();
                Snapshot->TerrainActors.Add(Terrain.Owner);
                Snapshot->Scene.AddTerrain(Terrain.Field, Filter);
            }
        }
        return Snapshot;
    }
};

TSharedPtr<const FWorldCollisionSnapshot> FWorldCollisionSnapshot::Capture(const UWorld& World)
{
    // With no state passed, the snapshot holds only the actors' components, without registered
    // terrains, and it is not published to other threads.
    return FWorldCollisionBuilder::Build(World, nullptr);
}

// Bodies are judged by how they and the query respond to each other on Channel, instead of by a
// mask of object types.
FCollisionQueryFilter FCollisionQueryFilter::ByChannel(ECollisionChannel Channel, const FCollisionResponseParams& Responses)
{
    FCollisionQueryFilter Filter;
    Filter.Channel = Channel;
    Filter.Responses = Responses.CollisionResponse;
    return Filter;
}

FCollisionQueryFilter FCollisionQueryFilter::ByObjectType(const FCollisionObjectQueryParams& ObjectQueryParams)
{
    FCollisionQueryFilter Filter;
    Filter.bObjectTypeQuery = true;
    Filter.ObjectTypeMask = static_cast<uint32>(ObjectQueryParams.ObjectTypesToQuery);
    // An invalid set of types is carried along in the filter; Trace and Overlap then return false
    // before reaching the scene.
    Filter.bValid = ObjectQueryParams.IsValid();
    return Filter;
}

FCollisionQueryFilter FCollisionQueryFilter::ByProfile(FName ProfileName)
{
    // Worker threads trace by the same few profiles thousands of times a second: each thread keeps
    // its latest filters, good while the profiles' count of changes stays what it was when read.
    struct FKnown
    {
        FName Name;
        uint32 Version = 0;
        bool bSet = false;
        FCollisionQueryFilter Filter;
    };
    // One set per thread, so the entries need no lock. A profile change elsewhere does not clear
    // them; it only makes their Version stale.
    static thread_local FKnown Known[4];
    static thread_local uint32 NextSlot = 0;
    // Read before the profile itself. Read afterwards, it could pair an old profile with the new
    // count and keep the outdated filter in use.
    const uint32 Version = UCollisionProfile::Get()->GetVersion();
    for (const FKnown& Entry : Known)
    {
        // The count covers all profiles, so one AddProfile call makes every kept filter stale,
        // whichever name it changed. bSet keeps untouched slots from matching.
        if (Entry.bSet && Entry.Name == ProfileName && Entry.Version == Version) return Entry.Filter;
    }
    FCollisionQueryFilter Filter;
    FCollisionResponseParams Responses;
    // An unknown name gives a filter with bValid false. That answer is kept as well, and adding
    // the profile later raises the count, so the name is then looked up afresh.
    Filter.bValid = UCollisionProfile::GetChannelAndResponseParams(ProfileName, Filter.Channel, Responses);
    Filter.Responses = Responses.CollisionResponse;
    // Kept only if nothing changed while it was read.
    if (UCollisionProfile::Get()->GetVersion() == Version)
    {
        Known[NextSlot] = FKnown{ProfileName, Version, true, Filter};
        // Slots are reused in turn: after four different names the fifth overwrites slot 0. A
        // thread cycling through five names therefore misses every time.
        NextSlot = (NextSlot + 1) % 4;
    }
    return Filter;
}

// Joins what is being looked for (Filter) with what the caller wants left out (Params) into the
// one form the physics scene takes. A new query option has to be copied here to reach the scene.
FPhysicsQueryFilter FWorldCollisionSnapshot::MakeFilter(const FCollisionQueryFilter& Filter, const FCollisionQueryParams& Params) const
{
    FPhysicsQueryFilter Query;
    Query.Channel = Filter.Channel;
    Query.ResponseToObjects = Filter.Responses;
    Query.bObjectTypeQuery = Filter.bObjectTypeQuery;
    Query.ObjectTypeMask = Filter.ObjectTypeMask;
    Query.IgnoredOwners = Params.GetIgnoredActors();
    Query.IgnoredComponents = Params.GetIgnoredComponents();
    Query.bFindInitialOverlaps = Params.bFindInitialOverlaps;
    Query.bIgnoreBlocks = Params.bIgnoreBlocks;
    Query.bIgnoreTouches = Params.bIgnoreTouches;
    return Query;
}

// Maps a scene index back to its owner. An index outside the array leaves both outputs as they
// were, and a terrain leaves OutComponent as it was.
void FWorldCollisionSnapshot::FindOwner(bool bTerrain, int32 UserIndex, TWeakObjectPtr<AActor>& OutActor,
                                        TWeakObjectPtr<UPrimitiveComponent>& OutComponent) const
{
    if (bTerrain)
    {
        if (TerrainActors.IsValidIndex(UserIndex)) OutActor = TerrainActors[UserIndex];
    }
    else if (BodyActors.IsValidIndex(UserIndex))
    {
        OutActor = BodyActors[UserIndex];
        OutComponent = BodyComponents[UserIndex];
    }
}

// Runs one sweep and translates its hits. Hits are appended to OutHits without clearing it, so
// callers reset the array first. The return value is the scene's own answer, not a count of the
// hits; the two are passed on separately.
bool FWorldCollisionSnapshot::Trace(const FCollisionQueryFilter& Filter, const FCollisionShape& Shape, const FQuat& Rotation, const FVector& Start,
                                    const FVector& End, const FCollisionQueryParams& Params, EPhysicsQueryMode Mode, TArray<FHitResult>* OutHits) const
{
    if (!Filter.bValid) return false;
    TArray<FPhysicsHit> Hits;
    const bool bResult = Scene.Sweep(Shape, Rotation, Start, End, MakeFilter(Filter, Params), Mode, Hits);
    // Yes-or-no callers pass null and skip the translation and the owner lookups.
    if (!OutHits) return bResult;
    for (const FPhysicsHit& Hit : Hits)
    {
        FHitResult& Result = OutHits->AddDefaulted_GetRef();
        Result.bBlockingHit = Hit.bBlockingHit;
        Result.bStartPenetrating = Hit.bStartPenetrating;
        // Face indices are handed out only on request; otherwise INDEX_NONE tells the caller there
        // is none.
        Result.FaceIndex = Params.bReturnFaceIndex ? Hit.FaceIndex : INDEX_NONE;
        Result.Time = static_cast<float>(Hit.Time);
        Result.Distance = static_cast<float>(Hit.Distance);
        Result.Location = Hit.Location;
        Result.ImpactPoint = Hit.ImpactPoint;
        Result.Normal = Hit.Normal;
        Result.ImpactNormal = Hit.ImpactNormal;
        // Every hit carries the ends of the whole query, not of the part travelled up to the hit.
        Result.TraceStart = Start;
        Result.TraceEnd = End;
        Result.PenetrationDepth = static_cast<float>(Hit.PenetrationDepth);
        FindOwner(Hit.bTerrain, Hit.UserIndex, Result.HitObjectHandle, Result.Component);
    }
    return bResult;
}

// The counterpart of Trace for a shape at rest: it also appends without clearing, and returns
// whether the scene reports a block, so touches may be listed alongside false.
bool FWorldCollisionSnapshot::Overlap(const FCollisionQueryFilter& Filter, const FCollisionShape& Shape, const FQuat& Rotation, const FVector& Location,
                                      const FCollisionQueryParams& Params, EPhysicsQueryMode Mode, TArray<FOverlapResult>* OutOverlaps) const
{
    if (!Filter.bValid) return false;
    TArray<FPhysicsOverlap> Overlaps;
    const bool bBlocked = Scene.Overlap(Shape, Rotation, Location, MakeFilter(Filter, Params), Mode, Overlaps);
    if (!OutOverlaps) return bBlocked;
    for (const FPhysicsOverlap& Entry : Overlaps)
    {
        FOverlapResult& Result = OutOverlaps->AddDefaulted_GetRef();
        Result.bBlockingHit = Entry.bBlockingHit;
        FindOwner(Entry.bTerrain, Entry.UserIndex, Result.OverlapObjectHandle, Result.Component);
    }
    return bBlocked;
}

// ---------------------------------------------------------------------------------------------
// The world's queries.

TSharedPtr<const FWorldCollisionSnapshot> UWorld::GetCollisionSnapshot() const
{
    // The game thread builds anew on every call, so its queries see actors where they are now, at
    // the cost of a full walk each time. Code with several queries to make should hold one
    // snapshot, as EncroachingBlockingGeometry does. These calls are also what refreshes the other
    // threads' view.
    if (IsInGameThread())
    {
        FWorldCollisionState& State = StateOf(*this, CollisionState);
        // Built before the lock below is taken: Build locks the same mutex for the terrains, and
        // std::mutex cannot be locked twice by one thread.
        TSharedPtr<const FWorldCollisionSnapshot> Snapshot = FWorldCollisionBuilder::Build(*this, &State);
        std::lock_guard Lock(State.Mutex);
        State.Published = Snapshot;
        // Raised in the same locked section that sets Published, so whoever holds the lock sees a
        // number and a snapshot that belong together.
        State.Generation.fetch_add(1, std::memory_order_release);
        return Snapshot;
    }
    // Other threads: the snapshot the game thread published last, kept per thread so that a thread
    // running many queries takes the lock only when a new one has been published.
    const FWorldCollisionState* State = CollisionState.get();
    // No state yet means nothing was ever published for this world; the queries treat the null as
    // "nothing hit".
    if (!State) return nullptr;
    struct FCache
    {
        uint64 Serial = 0;
        uint64 Generation = 0;
        // Keeps the snapshot alive for as long as this thread caches it, even after the game
        // thread has published a newer one.
        TSharedPtr<const FWorldCollisionSnapshot> Snapshot;
    };
    // One entry per thread, not one per world: a thread switching between two worlds refills it,
    // and takes the lock, at each switch.
    static thread_local FCache Cache;
    const uint64 Generation = State->Generation.load(std::memory_order_acquire);
    // Generation alone is not enough, since two worlds can both be at 3; the serial tells them
    // apart.
    if (Cache.Serial != State->Serial || Cache.Generation != Generation)
    {
        std::lock_guard Lock(State->Mutex);
        Cache.Serial = State->Serial;
        // Read again under the lock, because a publish may have come in since the first read. If
        // that saw 7 and the game thread then published 8, storing 7 beside the newer snapshot
        // would cause a needless refill next time. Relaxed is enough here, as the mutex already
        // orders it.
        Cache.Generation = State->Generation.load(std::memory_order_relaxed);
        Cache.Snapshot = State->Published;
    }
    // Can still be null when the state was made by SetCollisionTerrain and no snapshot has been
    // published.
    return Cache.Snapshot;
}

// Sets the one terrain an owner may have, replacing an earlier one; a null Field just removes it.
// Only the list changes here: queries see it once the game thread builds its next snapshot, and
// workers keep the previous terrain until then.
void UWorld::SetCollisionTerrain(const AActor* Owner, TSharedPtr<const IPhysicsHeightField> Field)
{
    if (!Owner) return;
    FWorldCollisionState& State = StateOf(*this, CollisionState);
    std::lock_guard Lock(State.Mutex);
    // Runs backwards so that RemoveAt shifts only entries already looked at. The same pass drops
    // terrains whose owners no longer exist.
    for (int32 Index = State.Terrains.Num() - 1; Index >= 0; --Index)
    {
        const FWorldCollisionState::FTerrain& Terrain = State.Terrains[Index];
        if (Terrain.Owner.Get() == Owner || !Terrain.Owner.IsValid()) State.Terrains.RemoveAt(Index);
    }
    if (Field) State.Terrains.Add(FWorldCollisionState::FTerrain{const_cast<AActor*>(Owner), MoveTemp(Field)});
}

namespace
{
// Line traces go through the same sweep as shapes, with a default FCollisionShape and this
// rotation.
const FQuat& NoRotation()
{
    return FQuat::Identity;
}

bool TraceSingle(const UWorld& World, FHitResult& OutHit, const FCollisionQueryFilter& Filter, const FCollisionShape& Shape, const FQuat& Rot,
                 const FVector& Start, const FVector& End, const FCollisionQueryParams& Params)
{
    // Set before anything can fail, so that after a miss OutHit holds the trace's own ends and
    // nothing from an earlier query.
    OutHit = FHitResult(Start, End);
    const TSharedPtr<const FWorldCollisionSnapshot> Snapshot = World.GetCollisionSnapshot();
    if (!Snapshot) return false;
    TArray<FHitResult> Hits;
    const bool bHit = Snapshot->Trace(Filter, Shape, Rot, Start, End, Params, EPhysicsQueryMode::Single, &Hits);
    // Taken whenever the scene gave a hit, whatever bHit says; the return value remains the
    // scene's answer.
    if (!Hits.IsEmpty()) OutHit = Hits[0];
    return bHit;
}

bool TraceMulti(const UWorld& World, TArray<FHitResult>& OutHits, const FCollisionQueryFilter& Filter, const FCollisionShape& Shape,
                const FQuat& Rot, const FVector& Start, const FVector& End, const FCollisionQueryParams& Params)
{
    // Cleared before the snapshot is fetched, because Trace only appends and an early false must
    // not leave old hits behind.
    OutHits.Reset();
    const TSharedPtr<const FWorldCollisionSnapshot> Snapshot = World.GetCollisionSnapshot();
    return Snapshot && Snapshot->Trace(Filter, Shape, Rot, Start, End, Params, EPhysicsQueryMode::Multi, &OutHits);
}

// Asks only whether something is hit: Test mode and a null output, so no hit results are built.
bool TraceTest(const UWorld& World, const FCollisionQueryFilter& Filter, const FCollisionShape& Shape, const FQuat& Rot, const FVector& Start,
               const FVector& End, const FCollisionQueryParams& Params)
{
    const TSharedPtr<const FWorldCollisionSnapshot> Snapshot = World.GetCollisionSnapshot();
    return Snapshot && Snapshot->Trace(Filter, Shape, Rot, Start, End, Params, EPhysicsQueryMode::Test, nullptr);
}

// OutOverlaps may be null for a plain test. The result is about blocking, so an array of touches
// can come with false; callers interested in any contact use OverlapAny.
bool OverlapQuery(const UWorld& World, TArray<FOverlapResult>* OutOverlaps, const FCollisionQueryFilter& Filter, const FCollisionShape& Shape,
                  const FQuat& Rot, const FVector& Pos, const FCollisionQueryParams& Params, EPhysicsQueryMode Mode)
{
    if (OutOverlaps) OutOverlaps->Reset();
    const TSharedPtr<const FWorldCollisionSnapshot> Snapshot = World.GetCollisionSnapshot();
    return Snapshot && Snapshot->Overlap(Filter, Shape, Rot, Pos, Params, Mode, OutOverlaps);
}

// An any-overlap test also counts touches: it asks for every overlap and looks at whether there is one.
bool OverlapAny(const UWorld& World, const FCollisionQueryFilter& Filter, const FCollisionShape& Shape, const FQuat& Rot, const FVector& Pos,
                const FCollisionQueryParams& Params)
{
    TArray<FOverlapResult> Overlaps;
    // The returned flag is dropped on purpose, as it would miss shapes that only touch. With no
    // snapshot or an invalid filter the array stays empty and the answer is false.
    OverlapQuery(World, &Overlaps, Filter, Shape, Rot, Pos, Params, EPhysicsQueryMode::Multi);
    return !Overlaps.IsEmpty();
}
}

// This and the queries below differ only in how the filter is made (channel, object types or
// profile) and in which helper runs it; behaviour common to them belongs in the helpers.
bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                      const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    return TraceSingle(*this, OutHit, FCollisionQueryFilter::ByChannel(TraceChannel, ResponseParam), FCollisionShape(), NoRotation(), Start, End, Params);
}

bool UWorld::LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                     const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    return TraceMulti(*this, OutHits, FCollisionQueryFilter::ByChannel(TraceChannel, ResponseParam), FCollisionShape(), NoRotation(), Start, End, Params);
}

bool UWorld::LineTestByChannel(const FVector& Start, const FVector& End, ECollisionChannel TraceChannel, const FCollisionQueryParams& Params,
                               const FCollisionResponseParams& ResponseParam) const
{
    return TraceTest(*this, FCollisionQueryFilter::ByChannel(TraceChannel, ResponseParam), FCollisionShape(), NoRotation(), Start, End, Params);
}

bool UWorld::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
                                  const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
                                  const FCollisionResponseParams& ResponseParam) const
{
    return TraceSingle(*this, OutHit, FCollisionQueryFilter::ByChannel(TraceChannel, ResponseParam), CollisionShape, Rot, Start, End, Params);
}

bool UWorld::SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
                                 ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
                                 const FCollisionResponseParams& ResponseParam) const
{
    return TraceMulti(*this, OutHits, FCollisionQueryFilter::ByChannel(TraceChannel, ResponseParam), CollisionShape, Rot, Start, End, Params);
}

bool UWorld::SweepTestByChannel(const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
                                const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
                                const FCollisionResponseParams& ResponseParam) const
{
    return TraceTest(*this, FCollisionQueryFilter::ByChannel(TraceChannel, ResponseParam), CollisionShape, Rot, Start, End, Params);
}

bool UWorld::OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
                                   const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
                                   const FCollisionResponseParams& ResponseParam) const
{
    return OverlapQuery(*this, &OutOverlaps, FCollisionQueryFilter::ByChannel(TraceChannel, ResponseParam), CollisionShape, Rot, Pos, Params,
                        EPhysicsQueryMode::Multi);
}

// Counts blocking only: a shape that merely touches others gives false here and true from
// OverlapAnyTestByChannel.
bool UWorld::OverlapBlockingTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                                          const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    return OverlapQuery(*this, nullptr, FCollisionQueryFilter::ByChannel(TraceChannel, ResponseParam), CollisionShape, Rot, Pos, Params,
                        EPhysicsQueryMode::Test);
}

bool UWorld::OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                                     const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    return OverlapAny(*this, FCollisionQueryFilter::ByChannel(TraceChannel, ResponseParam), CollisionShape, Rot, Pos, Params);
}

// ObjectQueryParams that are not valid give false, with OutHit reset to a miss between Start and
// End.
bool UWorld::LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                         const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params) const
{
    return TraceSingle(*this, OutHit, FCollisionQueryFilter::ByObjectType(ObjectQueryParams), FCollisionShape(), NoRotation(), Start, End, Params);
}

bool UWorld::LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                                        const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params) const
{
    return TraceMulti(*this, OutHits, FCollisionQueryFilter::ByObjectType(ObjectQueryParams), FCollisionShape(), NoRotation(), Start, End, Params);
}

bool UWorld::LineTestByObjectType(const FVector& Start, const FVector& End, const FCollisionObjectQueryParams& ObjectQueryParams,
                                  const FCollisionQueryParams& Params) const
{
    return TraceTest(*this, FCollisionQueryFilter::ByObjectType(ObjectQueryParams), FCollisionShape(), NoRotation(), Start, End, Params);
}

bool UWorld::SweepSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
                                     const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
                                     const FCollisionQueryParams& Params) const
{
    return TraceSingle(*this, OutHit, FCollisionQueryFilter::ByObjectType(ObjectQueryParams), CollisionShape, Rot, Start, End, Params);
}

bool UWorld::SweepMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
                                    const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
                                    const FCollisionQueryParams& Params) const
{
    return TraceMulti(*this, OutHits, FCollisionQueryFilter::ByObjectType(ObjectQueryParams), CollisionShape, Rot, Start, End, Params);
}

bool UWorld::SweepTestByObjectType(const FVector& Start, const FVector& End, const FQuat& Rot, const FCollisionObjectQueryParams& ObjectQueryParams,
                                   const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
    return TraceTest(*this, FCollisionQueryFilter::ByObjectType(ObjectQueryParams), CollisionShape, Rot, Start, End, Params);
}

bool UWorld::OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
                                      const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
                                      const FCollisionQueryParams& Params) const
{
    return OverlapQuery(*this, &OutOverlaps, FCollisionQueryFilter::ByObjectType(ObjectQueryParams), CollisionShape, Rot, Pos, Params,
                        EPhysicsQueryMode::Multi);
}

bool UWorld::OverlapAnyTestByObjectType(const FVector& Pos, const FQuat& Rot, const FCollisionObjectQueryParams& ObjectQueryParams,
                                        const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
    return OverlapAny(*this, FCollisionQueryFilter::ByObjectType(ObjectQueryParams), CollisionShape, Rot, Pos, Params);
}

// The profile supplies both the channel and the responses. An unknown ProfileName gives false, the
// same as a trace that hits nothing, so a misspelt name is not reported.
bool UWorld::LineTraceSingleByProfile(FHitResult& OutHit, const FVector& Start, const FVector& End, FName ProfileName,
                                      const FCollisionQueryParams& Params) const
{
    return TraceSingle(*this, OutHit, FCollisionQueryFilter::ByProfile(ProfileName), FCollisionShape(), NoRotation(), Start, End, Params);
}

bool UWorld::LineTraceMultiByProfile(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, FName ProfileName,
                                     const FCollisionQueryParams& Params) const
{
    return TraceMulti(*this, OutHits, FCollisionQueryFilter::ByProfile(ProfileName), FCollisionShape(), NoRotation(), Start, End, Params);
}

bool UWorld::LineTestByProfile(const FVector& Start, const FVector& End, FName ProfileName, const FCollisionQueryParams& Params) const
{
    return TraceTest(*this, FCollisionQueryFilter::ByProfile(ProfileName), FCollisionShape(), NoRotation(), Start, End, Params);
}

bool UWorld::SweepSingleByProfile(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, FName ProfileName,
                                  const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
    return TraceSingle(*this, OutHit, FCollisionQueryFilter::ByProfile(ProfileName), CollisionShape, Rot, Start, End, Params);
}

bool UWorld::SweepMultiByProfile(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot, FName ProfileName,
                                 const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
    return TraceMulti(*this, OutHits, FCollisionQueryFilter::ByProfile(ProfileName), CollisionShape, Rot, Start, End, Params);
}

bool UWorld::SweepTestByProfile(const FVector& Start, const FVector& End, const FQuat& Rot, FName ProfileName, const FCollisionShape& CollisionShape,
                                const FCollisionQueryParams& Params) const
{
    return TraceTest(*this, FCollisionQueryFilter::ByProfile(ProfileName), CollisionShape, Rot, Start, End, Params);
}

bool UWorld::OverlapMultiByProfile(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, FName ProfileName,
                                   const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
    return OverlapQuery(*this, &OutOverlaps, FCollisionQueryFilter::ByProfile(ProfileName), CollisionShape, Rot, Pos, Params,
                        EPhysicsQueryMode::Multi);
}

// Like its channel version, it reports blocks and not touches; an unknown profile reads as not
// blocked.
bool UWorld::OverlapBlockingTestByProfile(const FVector& Pos, const FQuat& Rot, FName ProfileName, const FCollisionShape& CollisionShape,
                                          const FCollisionQueryParams& Params) const
{
    return OverlapQuery(*this, nullptr, FCollisionQueryFilter::ByProfile(ProfileName), CollisionShape, Rot, Pos, Params, EPhysicsQueryMode::Test);
}

bool UWorld::OverlapAnyTestByProfile(const FVector& Pos, const FQuat& Rot, FName ProfileName, const FCollisionShape& CollisionShape,
                                     const FCollisionQueryParams& Params) const
{
    return OverlapAny(*this, FCollisionQueryFilter::ByProfile(ProfileName), CollisionShape, Rot, Pos, Params);
}

// ---------------------------------------------------------------------------------------------
// Encroachment and teleporting.

bool UWorld::EncroachingBlockingGeometry(const AActor* TestActor, FVector TestLocation, FRotator TestRotation) const
{
    // An actor with no root has no placement to move, so it counts as not blocked.
    if (!IsValid(TestActor) || !TestActor->GetRootComponent()) return false;
    // Also answers "not blocked", so a caller that must refuse such a placement has to test for
    // it, as FindTeleportSpot does.
    if (TestLocation.ContainsNaN() || TestRotation.ContainsNaN()) return false;

    // Passing TestActor makes the query ignore its own bodies, which the snapshot holds at its
    // present place; a short move would otherwise collide with them.
    FCollisionQueryParams Params(FName(TEXT("EncroachingBlockingGeometry")), false, TestActor);
    ForEachWorldActor(*this,
                      [&](const AActor* Other)
                      {
                          if (IsAttachedTo(Other, TestActor)) Params.AddIgnoredActor(Other);
                      });
    // Fetched once for all components: on the game thread each fetch rebuilds the snapshot, and a
    // single one also tests every shape against the same world.
    const TSharedPtr<const FWorldCollisionSnapshot> Snapshot = GetCollisionSnapshot();
    if (!Snapshot) return false;

    // The tested actor's shapes where it would be: each keeps its placement relative to the root.
    const FTransform RootNow = TestActor->GetRootComponent()->GetComponentTransform();
    // Location and rotation are the proposed ones, while the scale stays as it is, since a move
    // does not resize the actor.
    const FTransform RootThen(TestRotation, TestLocation, RootNow.GetScale3D());
    for (const UActorComponent* Component : TestActor->GetComponents())
    {
        const UPrimitiveComponent* Primitive = nullptr;
        if (!IsQueryPrimitive(Component, Primitive)) continue;
        // Takes the component's offset from the present root and applies it to the proposed one.
        // Without rotation or scale, a root at (100,0,0) with a component at (100,0,50) gives the
        // offset (0,0,50); tested at (500,0,0), the component lands at (500,0,50).
        const FTransform Placement = Primitive->GetComponentTransform().GetRelativeTransform(RootNow) * RootThen;
        FCollisionShape Shape;
        if (!Primitive->CalcCollisionShape(Placement, Shape)) continue;
        // Queries as the component itself, with its own type as the channel and its own responses,
        // so it is stopped only by what it would block against in the world.
        const FCollisionQueryFilter Filter = FCollisionQueryFilter::ByChannel(
            Primitive->GetCollisionObjectType(), FCollisionResponseParams(Primitive->GetCollisionResponseToChannels()));
        // The first blocked component settles the answer; the rest are not tested.
        if (Snapshot->Overlap(Filter, Shape, Placement.GetRotation(), Placement.GetLocation(), Params, EPhysicsQueryMode::Test, nullptr)) return true;
    }
    return false;
}

bool UWorld::FindTeleportSpot(const AActor* TestActor, FVector& TestLocation, FRotator TestRotation) const
{
    // Needed before the call below, which answers false for such values: negated, that would
    // accept a placement that is not a number.
    if (TestLocation.ContainsNaN() || TestRotation.ContainsNaN()) return false;
    // Tests the given placement alone and leaves TestLocation as it came. An actor that is invalid
    // or has no root is never reported as blocked, so it yields true.
    return !EncroachingBlockingGeometry(TestActor, TestLocation, TestRotation);
}
