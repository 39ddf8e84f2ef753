/*
 * Gives mesh components blend ids, choosing where it can an id under which no kept box meets the
 * new one, and writes them into custom primitive data or per-instance data. ActivateActor walks an
 * actor's components in time slices, picks option and data index, and asks for an id per box. Ids
 * come from a band per size class, and each id has a bucket: a grid of the world boxes kept under
 * it. KeptBoxes records which component a box belongs to, so that it can leave its bucket when the
 * component is redone or destroyed.
 */
#include "MeshBlendProcessor.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "Components/MeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "GameFramework/Actor.h"
#include "MeshBlendNames.h"
#include "MeshBlendShared.h"
#include "PrimitiveDataHelper.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>
#include <limits>

IMPLEMENT_STRUCT(FGridCell);
IMPLEMENT_STRUCT(FBlendValueBucket).Property("GridCells", &ThisStruct::GridCells);
IMPLEMENT_STRUCT(FMeshBlendPrimitiveDataIndexHelperData).Property("PrimitiveDataIndex", &ThisStruct::PrimitiveDataIndex);
IMPLEMENT_STRUCT(FMeshBlendPrimitiveDataIndexHelper)
    .Property("CachedMeshIndexes", &ThisStruct::CachedMeshIndexes)
    .Property("CachedMaterialIndexes", &ThisStruct::CachedMaterialIndexes);

IMPLEMENT_CLASS(UMeshBlendProcessor)
    .Property("BlendValueBucket", &ThisClass::BlendValueBucket, CPF_Transient)
    .Property("PrimitiveDataIndexHelper", &ThisClass::PrimitiveDataIndexHelper, CPF_Transient);

IMPLEMENT_CLASS(UMeshBlendWorldPartitionRuntimeCellTransformer).Property("MeshBlendProcessor", &ThisClass::MeshBlendProcessor);

namespace
{
// Each size class's band: its counter's first value and the first of its three reserve ids.
struct FBlendBand
{
    int32 Start;
    int32 FirstReserve;
};
// A band holds 53 counter ids from Start on, with the reserve ids beyond them: Small uses 7 to 59
// and 61 to 63, Extra_Large 196 to 248 and 250 to 252. No two bands share an id, and all ids fit
// in a uint8.
constexpr int32 BandLength = 53;
constexpr int32 NumBandAttempts = 21;
constexpr int32 NumReserveIds = 3;

bool GetBand(EAutoBlendOption Option, FBlendBand& OutBand)
{
    switch (Option)
    {
    case EAutoBlendOption::Small: OutBand = {7, 61}; return true;
    case EAutoBlendOption::Medium: OutBand = {70, 124}; return true;
    case EAutoBlendOption::Large: OutBand = {133, 187}; return true;
    case EAutoBlendOption::Extra_Large: OutBand = {196, 250}; return true;
    default: return false;
    }
}

// The cells a box covers on X and Y, both ends included.
struct FCellRange
{
    FIntPoint Min;
    FIntPoint Max;
};
FCellRange CellRangeOf(const FBox& Box)
{
    return FCellRange{FIntPoint(FBlendValueBucket::CellOf(Box.Min.X), FBlendValueBucket::CellOf(Box.Min.Y)),
                      FIntPoint(FBlendValueBucket::CellOf(Box.Max.X), FBlendValueBucket::CellOf(Box.Max.Y))};
}

// Boxes that only touch count as meeting: one that ends at X = 10 meets one that starts there. Z
// has to be tested here because the grid sorts by X and Y alone.
bool BoxesMeet(const FBox& A, const FBox& B)
{
    return A.Max.X >= B.Min.X && A.Min.X <= B.Max.X && A.Max.Y >= B.Min.Y && A.Min.Y <= B.Max.Y && A.Max.Z >= B.Min.Z && A.Min.Z <= B.Max.Z;
}
}

// ---- Grid cells and buckets.

void FGridCell::Add(const FBox& Box)
{
    // Only the last chunk may be less than full, and no chunk stays empty; Add and RemoveOne both
    // rely on this.
    if (Boxes.IsEmpty() || Boxes.Last().Num() >= BoxesPerChunk)
    {
        TArray<FBox>& Chunk = Boxes.AddDefaulted_GetRef();
        Chunk.Reserve(BoxesPerChunk);
    }
    Boxes.Last().Add(Box);
    ++NumBoxes;
}

bool FGridCell::RemoveOne(const FBox& Box)
{
    for (TArray<FBox>& Chunk : Boxes)
    {
        const int32 Index = Chunk.IndexOfByPredicate([&Box](const FBox& Kept) { return Kept == Box; });
        if (Index == INDEX_NONE) continue;
        TArray<FBox>& LastChunk = Boxes.Last();
        // The cell's last box fills the gap, so the order of boxes is not kept. If the box to
        // remove is itself the last one, it is copied onto itself and then popped.
        Chunk[Index] = LastChunk.Last();
        LastChunk.Pop();
        // This may destroy the chunk that Chunk refers to, so nothing may use it afterwards.
        if (LastChunk.IsEmpty()) Boxes.Pop();
        --NumBoxes;
        return true;
    }
    return false;
}

int32 FBlendValueBucket::CellOf(double Coordinate)
{
    const double Cell = std::floor(Coordinate * CellsPerUnit);
    // Far outside any world (or not a number): the outermost cells, never an unrepresentable one.
    if (!(Cell > static_cast<double>(std::numeric_limits<int32>::min()))) return std::numeric_limits<int32>::min();
    if (Cell >= static_cast<double>(std::numeric_limits<int32>::max())) return std::numeric_limits<int32>::max();
    return static_cast<int32>(Cell);
}

bool FBlendValueBucket::Overlaps(const FBox& Box) const
{
    if (GridCells.IsEmpty()) return false;
    const FCellRange Range = CellRangeOf(Box);
    // The counters are 64-bit because the range can end at the largest int32, where a 32-bit
    // counter would overflow instead of ending the loop.
    for (int64 X = Range.Min.X; X <= Range.Max.X; ++X)
    {
        for (int64 Y = Range.Min.Y; Y <= Range.Max.Y; ++Y)
        {
            const FGridCell* Cell = GridCells.Find(FIntPoint(static_cast<int32>(X), static_cast<int32>(Y)));
            if (Cell && Cell->AnyOf([&Box](const FBox& Kept) { return BoxesMeet(Box, Kept); })) return true;
        }
    }
    return false;
}

// The box is stored in each cell it covers, so a query finds it from whichever cell the two share.
void FBlendValueBucket::AddBox(const FBox& Box)
{
    const FCellRange Range = CellRangeOf(Box);
    for (int64 X = Range.Min.X; X <= Range.Max.X; ++X)
    {
        for (int64 Y = Range.Min.Y; Y <= Range.Max.Y; ++Y) GridCells.FindOrAdd(FIntPoint(static_cast<int32>(X), static_cast<int32>(Y))).Add(Box);
    }
}

// Needs the very box that was given to AddBox: the cells are worked out from it again, and
// RemoveOne compares for equality. A box that is not there changes nothing.
void FBlendValueBucket::RemoveBox(const FBox& Box)
{
    const FCellRange Range = CellRangeOf(Box);
    for (int64 X = Range.Min.X; X <= Range.Max.X; ++X)
    {
        for (int64 Y = Range.Min.Y; Y <= Range.Max.Y; ++Y)
        {
            const FIntPoint Key(static_cast<int32>(X), static_cast<int32>(Y));
            FGridCell* Cell = GridCells.Find(Key);
            // Dropping emptied cells lets Overlaps return early once the bucket holds no box.
            if (Cell && Cell->RemoveOne(Box) && Cell->Num() == 0) GridCells.Remove(Key);
        }
    }
}

// ---- The processor.

UMeshBlendWorldPartitionRuntimeCellTransformer::UMeshBlendWorldPartitionRuntimeCellTransformer()
{
    // CreateDefaultSubobject works only during construction, so the processor has to be made here.
    MeshBlendProcessor = CreateDefaultSubobject<UMeshBlendProcessor>(TEXT("MeshBlendProcessor"));
}

// Returns true once the actor is finished, or when there is none, and false when the deadline has
// passed and the same actor must be given again. ActiveActor, NextComponentIndex and
// NextInstanceIndex hold the place between calls.
bool UMeshBlendProcessor::ActivateActor(AActor* Actor, double Deadline)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendProcessor::ActivateActor");
    if (!Actor) return true;
    if (ActiveActor.Get() != Actor)
    {
        ActiveActor = Actor;
        NextComponentIndex = 0;
        NextInstanceIndex = 0;
    }

    EAutoBlendOption ActorOption = EAutoBlendOption::Disabled;
    FUAutoBlendHelper::TryGetBlendOptionFromActorTag(Actor, ActorOption);

    const TArray<TObjectPtr<UActorComponent>>& Components = Actor->GetComponents();
    for (int32 Position = NextComponentIndex; Position < Components.Num(); ++Position)
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendProcessor::ActivateActor::StaticMeshComponent");
        if (FMeshBlendShared::IsPastDeadline(Deadline))
        {
            NextComponentIndex = Position;
            return false;
        }
        UMeshComponent* Mesh = Cast<UMeshComponent>(Components[Position].Get());
        // The tag marks components that are done, so they keep their ids until something removes
        // it.
        if (!Mesh || Mesh->ComponentHasTag(MeshBlendNames::AutoBlendHasPrimitiveData)) continue;

        EAutoBlendOption Option = ActorOption;
        // A component's own tag overrides the actor's; without one, Option stays as the actor gave
        // it. User data is asked only if the option is still Disabled after that.
        FUAutoBlendHelper::TryGetBlendOptionFromComponentTag(Mesh, Option);
        if (Option == EAutoBlendOption::Disabled)
        {
            if (const UAutoBlendUserData* UserData = FMeshBlendShared::GetAutoBlendUserData(Mesh)) Option = UserData->AutoBlendOption;
        }
        // Content may give a value that names no size class: such a mesh does not blend.
        FBlendBand Band;
        if (!GetBand(Option, Band)) continue;

        int32 DataIndex = INDEX_NONE;
        UStaticMeshComponent* StaticMeshComponent = Cast<UStaticMeshComponent>(Mesh);
        // Without override materials one lookup covers the whole component. Otherwise its slots
        // are searched in order, null materials are passed over, and the first material that
        // yields an index wins.
        if (StaticMeshComponent && StaticMeshComponent->OverrideMaterials.IsEmpty())
        {
            DataIndex = PrimitiveDataIndexHelper.GetPrimitiveDataForMesh(StaticMeshComponent);
        }
        else
        {
            const int32 NumMaterials = Mesh->GetNumMaterials();
            if (NumMaterials < 1) continue;
            for (int32 Slot = 0; Slot < NumMaterials && DataIndex == INDEX_NONE; ++Slot)
            {
                TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendProcessor::ActivateActor::GetMaterial");
                if (UMaterialInterface* Material = Mesh->GetMaterial(Slot)) DataIndex = PrimitiveDataIndexHelper.GetPrimitiveDataIndex(Material);
            }
        }
        if (DataIndex == INDEX_NONE) continue;

        FPrimitiveDataHelper::EnsurePrimitiveDataSlot(Mesh, DataIndex);
        const FBoxSphereBounds LocalBounds = FMeshBlendShared::GetMeshBounds(Mesh);
        if (UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Mesh))
        {
            // A component started afresh replaces the ids (and kept boxes) it was given before.
            if (NextInstanceIndex == 0) ForgetComponent(Mesh);
            for (int32 Instance = NextInstanceIndex; Instance < Instanced->GetInstanceCount(); ++Instance)
            {
                if (FMeshBlendShared::IsPastDeadline(Deadline))
                {
                    NextComponentIndex = Position;
                    // The component has no tag yet, so the next call comes back to it. With an
                    // index above 0 that call keeps the ids already given instead of forgetting
                    // them.
                    NextInstanceIndex = Instance;
                    return false;
                }
                FTransform InstanceTransform;
                // The last argument asks for world space, since boxes of different components are
                // compared with each other.
                Instanced->GetInstanceTransform(Instance, InstanceTransform, true);
                const FBox Box = LocalBounds.TransformBy(InstanceTransform).GetBox();
                const uint8 Id = AssignAutoBlendIdFor(Box, Option, Mesh);
                FPrimitiveDataHelper::SetInstanceCustomDataValue(Instanced, Instance, DataIndex, BlendIdToFloat(Id));
            }
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendProcessor::ActivateActor::InstancedStaticMeshComponent->MarkRenderStateDirty");
            // Stands after the loop, so a component cut short by the deadline is marked only when
            // its last instance is done.
            Instanced->MarkRenderStateDirty();
        }
        else
        {
            // The component's old box must leave its bucket first, or it could bar the component
            // from its own former id.
            ForgetComponent(Mesh);
            const FBox Box = LocalBounds.TransformBy(Mesh->GetComponentTransform()).GetBox();
            const uint8 Id = AssignAutoBlendIdFor(Box, Option, Mesh);
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendProcessor::ActivateActor::MeshComponent->SetCustomPrimitiveDataFloat");
            Mesh->SetCustomPrimitiveDataFloat(DataIndex, BlendIdToFloat(Id));
        }
        // The next component must start at its first instance, not where this one was resumed.
        NextInstanceIndex = 0;
        Mesh->ComponentTags.Add(MeshBlendNames::AutoBlendHasPrimitiveData);
    }
    NextComponentIndex = 0;
    NextInstanceIndex = 0;
    // Once: an actor finished again (after a refresh) keeps a single marker.
    Actor->Tags.AddUnique(MeshBlendNames::AutoBlendHasPrimitiveData);
    ActiveActor.Reset();
    return true;
}

// No component is recorded for the box, so ForgetComponent cannot release it; if kept, it stays in
// its bucket until Reset.
uint8 UMeshBlendProcessor::AssignAutoBlendId(const FBox& WorldBox, EAutoBlendOption Option)
{
    bool bKept = false;
    return AssignAutoBlendIdInternal(WorldBox, Option, bKept);
}

// Tries up to 21 ids from the counter, then the three reserve ids, and keeps the box under the
// first id whose bucket has no box meeting it. If all 24 fail, it hands out the next counter id
// without keeping the box: bOutKept is then false, and meeting boxes may share an id. A result of
// 0 means the option has no band.
uint8 UMeshBlendProcessor::AssignAutoBlendIdInternal(const FBox& WorldBox, EAutoBlendOption Option, bool& bOutKept)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMeshBlendProcessor::AssignAutoBlendId");
    bOutKept = false;
    FBlendBand Band;
    if (!GetBand(Option, Band)) return 0;
    for (int32 Attempt = 0; Attempt < NumBandAttempts; ++Attempt)
    {
        const uint8 Id = GetNextBlendId(Option);
        if (TryKeep(Id, WorldBox))
        {
            bOutKept = true;
            return Id;
        }
    }
    for (int32 Reserve = 0; Reserve < NumReserveIds; ++Reserve)
    {
        const uint8 Id = static_cast<uint8>(Band.FirstReserve + Reserve);
        if (TryKeep(Id, WorldBox))
        {
            bOutKept = true;
            return Id;
        }
    }
    return GetNextBlendId(Option);
}

// Tests and inserts in one step, so the boxes kept under one id do not meet each other.
bool UMeshBlendProcessor::TryKeep(uint8 Id, const FBox& WorldBox)
{
    FBlendValueBucket& Bucket = BlendValueBucket.FindOrAdd(Id);
    if (Bucket.Overlaps(WorldBox)) return false;
    Bucket.AddBox(WorldBox);
    return true;
}

uint8 UMeshBlendProcessor::AssignAutoBlendIdFor(const FBox& WorldBox, EAutoBlendOption Option, const UMeshComponent* Component)
{
    bool bKept = false;
    const uint8 Id = AssignAutoBlendIdInternal(WorldBox, Option, bKept);
    if (bKept && Component)
    {
        // Must come before FindOrAdd, because the sweep may move the entries into another map and
        // leave a reference to the old one dangling.
        if (KeptBoxes.Num() >= ForgetDestroyedThreshold) ForgetDestroyedComponents();
        KeptBoxes.FindOrAdd(TWeakObjectPtr<const UMeshComponent>(Component)).Add(FKeptBox{Id, WorldBox});
        if (AActor* Owner = Component->GetOwner()) WatchActor(Owner);
    }
    return Id;
}

// Returns the counter's id and steps the counter by two, whether or not the caller can use the id.
// As 53 is odd, each id comes up once before any repeats: Small gives 7, 9 and so on to 59, then
// (59 - 5) % 53 + 7 = 8 starts the even ids, and after 58 comes (58 - 5) % 53 + 7 = 7 again.
uint8 UMeshBlendProcessor::GetNextBlendId(EAutoBlendOption Option)
{
    int32* Counter = nullptr;
    FBlendBand Band;
    switch (Option)
    {
    case EAutoBlendOption::Small: Counter = &NextSmallId; break;
    case EAutoBlendOption::Medium: Counter = &NextMediumId; break;
    case EAutoBlendOption::Large: Counter = &NextLargeId; break;
    case EAutoBlendOption::Extra_Large: Counter = &NextExtraLargeId; break;
    default: return 0;
    }
    GetBand(Option, Band);
    const uint8 Id = static_cast<uint8>(*Counter & 0xFF);
    // S + 2 within the band of 53 that starts at S (the counters never leave their bands).
    *Counter = ((*Counter - (Band.Start - 2)) % BandLength) + Band.Start;
    return Id;
}

// The band counters are left alone, so new ids go on from where the old ones stopped.
void UMeshBlendProcessor::Reset()
{
    BlendValueBucket.Empty();
    PrimitiveDataIndexHelper.Reset();
    ActiveActor.Reset();
    NextComponentIndex = 0;
    NextInstanceIndex = 0;
    KeptBoxes.Empty();
    WatchedActors.Empty();
    ForgetDestroyedThreshold = 1024;
}

void UMeshBlendProcessor::ForgetComponent(const UMeshComponent* Component)
{
    if (!Component) return;
    const TWeakObjectPtr<const UMeshComponent> Key(Component);
    TArray<FKeptBox>* Kept = KeptBoxes.Find(Key);
    if (!Kept) return;
    for (const FKeptBox& Entry : *Kept)
    {
        if (FBlendValueBucket* Bucket = BlendValueBucket.Find(Entry.Id)) Bucket->RemoveBox(Entry.Box);
    }
    KeptBoxes.Remove(Key);
}

void UMeshBlendProcessor::ForgetActor(const AActor* Actor)
{
    if (!Actor) return;
    for (const UActorComponent* Component : Actor->GetComponents())
    {
        if (const UMeshComponent* Mesh = Cast<UMeshComponent>(Component)) ForgetComponent(Mesh);
    }
}

int32 UMeshBlendProcessor::NumKeptBoxesOf(const UMeshComponent* Component) const
{
    const TArray<FKeptBox>* Kept = Component ? KeptBoxes.Find(TWeakObjectPtr<const UMeshComponent>(Component)) : nullptr;
    return Kept ? Kept->Num() : 0;
}

void UMeshBlendProcessor::WatchActor(AActor* Actor)
{
    const TWeakObjectPtr<AActor> Key(Actor);
    // Keeps an actor with many instances from being bound again for each box it gets.
    if (WatchedActors.Contains(Key)) return;
    WatchedActors.Add(Key);
    Actor->OnDestroyed.AddUObject(this, &UMeshBlendProcessor::HandleActorDestroyed);
}

void UMeshBlendProcessor::HandleActorDestroyed(AActor* Actor)
{
    ForgetActor(Actor);
    WatchedActors.Remove(TWeakObjectPtr<AActor>(Actor));
}

void UMeshBlendProcessor::ForgetDestroyedComponents()
{
    // Components that went without their actor's destruction (a level unloaded, a component removed).
    TArray<TWeakObjectPtr<const UMeshComponent>> Gone;
    // The boxes are released before the map is rebuilt, because its entries are the record of
    // which id and box to remove.
    for (const auto& [Component, Kept] : KeptBoxes)
    {
        if (Component.IsValid()) continue;
        for (const FKeptBox& Entry : Kept)
        {
            if (FBlendValueBucket* Bucket = BlendValueBucket.Find(Entry.Id)) Bucket->RemoveBox(Entry.Box);
        }
        Gone.Add(Component);
    }
    if (!Gone.IsEmpty())
    {
        TMap<TWeakObjectPtr<const UMeshComponent>, TArray<FKeptBox>> Live;
        for (auto& [Component, Kept] : KeptBoxes)
        {
            if (Component.IsValid()) Live.Add(Component, MoveTemp(Kept));
        }
        KeptBoxes = MoveTemp(Live);
    }
    TSet<TWeakObjectPtr<AActor>> LiveActors;
    for (const TWeakObjectPtr<AActor>& Watched : WatchedActors)
    {
        if (Watched.IsValid()) LiveActors.Add(Watched);
    }
    WatchedActors = MoveTemp(LiveActors);
    // The threshold stays above the number of components, so sweeps grow rarer as the map grows:
    // 1500 live components put the next sweep at 3000, while 300 leave it at 1024.
    ForgetDestroyedThreshold = FMath::Max(1024, KeptBoxes.Num() * 2);
}
