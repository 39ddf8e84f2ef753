// The generated-content scan of one PCG component's managed resources (see RZ_WorldDebugContentScan.h).

#include "Capture/RZ_WorldDebugContentScan.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/ActorComponent.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SceneComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PCGComponent.h"
#include "PCGManagedResource.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
// True only when X, Y and Z are neither NaN nor infinite; both positions and scales go through
// this test.
bool IsFiniteScanVector(const FVector& Vector)
{
    return std::isfinite(Vector.X) && std::isfinite(Vector.Y) && std::isfinite(Vector.Z);
}

void AddScanFact(FRZ_WorldDebugContentScan& Scan, FString Label, FString Value)
{
    // Facts past ContentScanFactLimit are dropped without being counted, so the list keeps the
    // earliest ones.
    if (Scan.Facts.Num() < RZWorldDebug::ContentScanFactLimit) Scan.Facts.Emplace(MoveTemp(Label), MoveTemp(Value));
}

void AddUnresolvedContent(FRZ_WorldDebugContentScan& Scan)
{
    // Without a Content record the event is not counted at all, so callers need no null check of
    // their own.
    if (Scan.Content) ++Scan.Content->PCGContentUnresolved;
}

// The limits of one item; true when it is examined.
bool TakeScanItem(FRZ_WorldDebugContentScan& Scan)
{
    // The overall item limit is tested before the sample limit, so an item refused here leaves
    // ItemOrdinal untouched. While sampling, the refusal is also entered in the sampling counter.
    if (Scan.ItemsVisited >= RZWorldDebug::ContentScanItemLimit)
    {
        ++Scan.ItemsOmitted;
        if (Scan.bSample) ++Scan.ItemsOmittedWhileSampling;
        return false;
    }
    if (Scan.bSample)
    {
        // With a SampleLimit of 3, three items are taken with ordinals 1, 2 and 3; the fourth
        // finds ItemOrdinal at 3 and is omitted.
        if (Scan.ItemOrdinal >= Scan.SampleLimit)
        {
            ++Scan.ItemsOmitted;
            ++Scan.ItemsOmittedWhileSampling;
            return false;
        }
        ++Scan.ItemsSampledTotal;
        // After this step the ordinal is one-based for the item in hand. AttributePCGOutput
        // compares it with References as it is, while GetPCGContentQuota subtracts one to get an
        // index.
        ++Scan.ItemOrdinal;
    }
    ++Scan.ItemsVisited;
    return true;
}

// Where a mesh component's bounds are centred: the box around its shape and mesh, else its origin.
FVector MeshBoundsCenter(const UStaticMeshComponent& Component)
{
    const FTransform Placement = Component.GetComponentTransform();
    FBox Bounds = Component.CalcBounds(Placement);
    const FBox Mesh = Component.CalcMeshBounds(Placement);
    if (Mesh.IsValid) Bounds += Mesh;
    return Bounds.IsValid ? Bounds.GetCenter() : Placement.GetLocation();
}

void ScanComponentItem(FRZ_WorldDebugContentScan& Scan, const TSoftObjectPtr<UActorComponent>& Reference)
{
    if (!TakeScanItem(Scan)) return;
    UActorComponent* Component = Reference.Get();
    // Called before the null check on purpose of counting: while sampling, a reference that
    // resolves to nothing is entered there as unresolved content.
    ScanPCGGeneratedComponent(Scan, Component);
    if (!Component) return;
    const UStaticMeshComponent* MeshComponent = Cast<UStaticMeshComponent>(Component);
    const UStaticMesh* Mesh = MeshComponent ? MeshComponent->GetStaticMesh() : nullptr;
    if (Mesh)
    {
        // The path is built only when details are wanted, because NoteContentClass uses it for
        // nothing but the fact.
        NoteContentClass(Scan, TEXT("Mesh"), Mesh->GetName(), Scan.bDetails ? Mesh->GetPathName() : FString());
        const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(MeshComponent);
        if (Instanced && Scan.bDetails)
        {
            AddScanFact(Scan, TEXT("Mesh instances"), FString::Printf(TEXT("%s: %d"), *Mesh->GetName(), Instanced->GetInstanceCount()));
        }
        return;
    }
    const UClass* Class = Component->GetClass();
    NoteContentClass(Scan, TEXT("Component class"), Class->GetName(), Scan.bDetails ? Class->GetPathName() : FString());
}

// An actor that cannot stand for generated content here: gone, elsewhere, not playing or without a usable root.
bool IsUnusableActor(const FRZ_WorldDebugContentScan& Scan, const AActor& Actor)
{
    if (!IsValid(&Actor) || Actor.GetWorld() != Scan.World) return true;
    // Begun play is demanded only in a game world; in other worlds an actor may stand for content
    // without it.
    if (IsWorldDebugGameWorld(Scan.World) && !Actor.HasActorBegunPlay()) return true;
    if (Actor.IsActorBeingDestroyed()) return true;
    const USceneComponent* Root = Actor.GetRootComponent();
    return !IsValid(Root) || !Root->IsRegistered();
}

// Examines one actor reference. The class is noted before the usability test, so an actor that
// cannot be placed still shows up among the content names.
void ScanActorItem(FRZ_WorldDebugContentScan& Scan, const TSoftObjectPtr<AActor>& Reference)
{
    if (!TakeScanItem(Scan)) return;
    AActor* Actor = Reference.Get();
    if (!Actor)
    {
        if (Scan.bSample) AddUnresolvedContent(Scan);
        if (Scan.bDetails) AddScanFact(Scan, TEXT("Actor reference (unresolved)"), Reference.ToString());
        return;
    }
    const UClass* Class = Actor->GetClass();
    NoteContentClass(Scan, TEXT("Actor class"), Class->GetName(), Scan.bDetails ? Class->GetPathName() : FString());
    if (IsUnusableActor(Scan, *Actor))
    {
        if (Scan.bSample) AddUnresolvedContent(Scan);
        return;
    }
    // IsUnusableActor has already ruled out a missing root, which is what allows the root to be
    // dereferenced here.
    AttributePCGOutput(Scan, Actor->GetPathName(), Actor->GetName(), TEXT("Actor origin"), Class->GetPathName(),
                       Actor->GetRootComponent()->GetComponentLocation());
}

// Whether a candidate's footprint (its extent, turned by its yaw about its position) holds the position.
bool FootprintHolds(const FRZ_WorldDebugEntry& Candidate, const FVector& Position)
{
    const double DX = Position.X - Candidate.Position.X;
    const double DY = Position.Y - Candidate.Position.Y;
    const double Yaw = FMath::DegreesToRadians(Candidate.Yaw);
    const double Cos = std::cos(Yaw);
    const double Sin = std::sin(Yaw);
    // The offset is turned back by the yaw into the candidate's own axes. With yaw 90, extent
    // (100, 10) and an offset of (0, 50), LocalX is 50 and LocalY about 0, so the position is
    // inside; unturned, 50 would exceed 10. Height plays no part.
    const double LocalX = DX * Cos + DY * Sin;
    const double LocalY = -DX * Sin + DY * Cos;
    return std::abs(LocalX) <= Candidate.Extent.X && std::abs(LocalY) <= Candidate.Extent.Y;
}

bool IsSelectedByScanQuery(const FRZ_WorldDebugContentScan& Scan, const FString& Key)
{
    return Scan.Query && Scan.Query->IsSelected(Key);
}
}

// Sends a resource to the walker for its kind; the first matching cast wins and ends the visit.
// Each reference inside is one item against the limits, so a list of 30 components uses up to 30
// items, not one.
void ScanPCGManagedResource(FRZ_WorldDebugContentScan& Scan, UPCGManagedResource* Resource)
{
    if (!Resource || Resource->IsGarbage()) return;
    if (Scan.Observation) ++Scan.Observation->PCG.PCGResources;
    if (Scan.bDetails) Scan.ResourceKinds.Add(Resource->GetClass()->GetName());

    if (const UPCGManagedComponentList* List = Cast<UPCGManagedComponentList>(Resource))
    {
        for (const TSoftObjectPtr<UActorComponent>& Reference : List->GeneratedComponents) ScanComponentItem(Scan, Reference);
        return;
    }
    if (const UPCGManagedComponent* One = Cast<UPCGManagedComponent>(Resource))
    {
        ScanComponentItem(Scan, One->GeneratedComponent);
        return;
    }
    if (const UPCGManagedActors* Actors = Cast<UPCGManagedActors>(Resource))
    {
        for (const TSoftObjectPtr<AActor>& Reference : Actors->GeneratedActorsArray) ScanActorItem(Scan, Reference);
        return;
    }
    // A kind that none of the casts recognises has no items to walk, so it adds a single
    // unresolved entry while sampling.
    if (Scan.bSample) AddUnresolvedContent(Scan);
}

// Places one generated component, or a sampled share of its instances, as outputs. It relies on
// the ItemOrdinal that TakeScanItem set for this item, since the instance quota is derived from
// it.
void ScanPCGGeneratedComponent(FRZ_WorldDebugContentScan& Scan, UActorComponent* Component)
{
    if (!Scan.bSample) return;
    USceneComponent* Scene = Cast<USceneComponent>(Component);
    const AActor* Owner = Scene ? Scene->GetOwner() : nullptr;
    // A null or non-scene component gives a null Scene, which fails here and is counted as
    // unresolved. The later code may therefore use Scene without further checks.
    const bool bUsable = IsValid(Scene) && Scene->IsRegistered() && Scene->GetWorld() == Scan.World && IsValid(Owner) &&
                         (!IsWorldDebugGameWorld(Scan.World) || Owner->HasActorBegunPlay());
    if (!bUsable)
    {
        AddUnresolvedContent(Scan);
        return;
    }
    const UStaticMeshComponent* MeshComponent = Cast<UStaticMeshComponent>(Scene);
    const UStaticMesh* Mesh = MeshComponent ? MeshComponent->GetStaticMesh() : nullptr;
    const FString Name = Mesh ? Mesh->GetName() : Scene->GetName();
    const FString Path = Scene->GetPathName();

    const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Scene);
    if (!Instanced)
    {
        if (MeshComponent)
        {
            AttributePCGOutput(Scan, Path, Name, TEXT("Mesh bounds center"), Path, MeshBoundsCenter(*MeshComponent));
        }
        else
        {
            AttributePCGOutput(Scan, Path, Name, TEXT("Component origin"), Path, Scene->GetComponentLocation());
        }
        return;
    }

    const int32 InstanceCount = Instanced->GetInstanceCount();
    int32 Granted = 0;
    if (Scan.Allowances)
    {
        // The largest quota among the keys decides how many instances are read; AttributePCGOutput
        // then cuts each key off at its own share. With quotas of 2 and 5, five instances are read
        // and the first key is offered only ordinals 0 and 1.
        for (const auto& Pair : *Scan.Allowances) Granted = std::max(Granted, GetPCGContentQuota(Scan, Pair.Value));
    }
    const int32 Count = std::min(InstanceCount, Granted);
    Scan.InstancesSkipped += InstanceCount - Count;
    Scan.InstancesSampled += Count;
    // Leaving here also guarantees at least one instance below, so InstanceCount - 1 cannot wrap
    // around when it is cast to unsigned.
    if (Count <= 0) return;

    // Bit-reversed indices spread the taken instances evenly over the instance array.
    const int32 Bits = std::max(1, static_cast<int32>(std::bit_width(static_cast<uint32>(InstanceCount - 1))));
    // Five instances need 3 bits, so 8 steps give the indices 0, 4, 2, 6, 1, 5, 3, 7, of which 0,
    // 4, 2, 1, 3 exist. A single instance would need 0 bits; Bits is raised to 1 because shifting
    // a 32-bit value by 32 is undefined.
    const uint64 Steps = uint64(1) << Bits;
    int32 Taken = 0;
    for (uint64 Step = 0; Step < Steps && Taken < Count; ++Step)
    {
        uint32 Reversed = static_cast<uint32>(Step);
        // The five swaps exchange single bits, pairs, nibbles, bytes and halves, which reverses
        // all 32 bits.
        Reversed = ((Reversed >> 1) & 0x55555555u) | ((Reversed & 0x55555555u) << 1);
        Reversed = ((Reversed >> 2) & 0x33333333u) | ((Reversed & 0x33333333u) << 2);
        Reversed = ((Reversed >> 4) & 0x0F0F0F0Fu) | ((Reversed & 0x0F0F0F0Fu) << 4);
        Reversed = ((Reversed >> 8) & 0x00FF00FFu) | ((Reversed & 0x00FF00FFu) << 8);
        Reversed = (Reversed >> 16) | (Reversed << 16);
        // Moves the reversed bits down to the bottom: for Bits 3, step 1 becomes 0x80000000 and
        // then index 4.
        const int32 Index = static_cast<int32>(Reversed >> (32 - Bits));
        // Indices past the array exist because Steps is rounded up to a power of two; skipping
        // them uses up none of the quota.
        if (Index >= InstanceCount) continue;
        // The ordinal is the order of taking, not the array index, because it is compared with a
        // quota. An instance whose transform cannot be used still consumes its ordinal.
        Scan.InstanceOrdinal = Taken;
        Scan.bInstanceOrdinalActive = true;
        ++Taken;
        FTransform Transform;
        const bool bRead = Instanced->GetInstanceTransform(Index, Transform, true);
        if (!bRead || Transform.GetRotation().ContainsNaN() || !IsFiniteScanVector(Transform.GetTranslation()) || !IsFiniteScanVector(Transform.GetScale3D()))
        {
            AddUnresolvedContent(Scan);
            continue;
        }
        AttributePCGOutput(Scan, Path + FString::Printf(TEXT("#%d"), Index), Name, FString::Printf(TEXT("Mesh instance %d"), Index), Path,
                           Transform.GetTranslation());
    }
    // Must be cleared, or the next actor or plain component would be tested against this
    // component's last instance ordinal.
    Scan.bInstanceOrdinalActive = false;
}

// Offers one output to the keys that may claim it and records it in PCGContent the first time a
// key does. Candidates claim by footprint, the observation's own keys by being selected in the
// query.
void AttributePCGOutput(FRZ_WorldDebugContentScan& Scan, const FString& OutputKey, const FString& Label, const FString& Kind,
                        const FString& Resource, const FVector& Position)
{
    if (!Scan.Allowances) return;
    if (!IsFiniteScanVector(Position))
    {
        AddUnresolvedContent(Scan);
        return;
    }

    // The output's keys, entered up front: a key is taken at most once, whether it went to the output
    // in an earlier call or comes up twice in this one. An output no key takes is not kept.
    const int32 Known = Scan.AttributedTo.Num();
    // This reference points into AttributedTo, so nothing may add to or remove from that map while
    // Consider is still in use; the lambda changes only OutputsOf and Overflow.
    TArray<FString>& Recorded = Scan.AttributedTo.FindOrAdd(OutputKey);
    const bool bNewOutput = Scan.AttributedTo.Num() != Known;
    const int32 RecordedBefore = Recorded.Num();
    const auto Consider = [&Scan, &OutputKey, &Recorded](const FString& Key) {
        const FRZ_WorldDebugContentAllowance* Allowance = Scan.Allowances->Find(Key);
        // A key takes part only in the first References items: with References 2, the item with
        // ordinal 3 is passed over.
        if (!Allowance || Allowance->References < Scan.ItemOrdinal) return;
        if (Scan.bInstanceOrdinalActive && Scan.InstanceOrdinal >= GetPCGContentQuota(Scan, *Allowance)) return;
        if (Recorded.Contains(Key)) return;
        TArray<FString>& Outputs = Scan.OutputsOf.FindOrAdd(Key);
        if (Outputs.Num() < Allowance->Markers)
        {
            Outputs.Add(OutputKey);
            if (!Scan.Overflow.IsEmpty())
            {
                // An output refused earlier can be accepted by a later call, so it is taken out of
                // the refused set to keep it from counting as both.
                if (TSet<FString>* Refused = Scan.Overflow.Find(Key)) Refused->Remove(OutputKey);
            }
            Recorded.Add(Key);
        }
        else
        {
            Scan.Overflow.FindOrAdd(Key).Add(OutputKey);
        }
    };
    if (Scan.Observation)
    {
        if (IsSelectedByScanQuery(Scan, Scan.Observation->Key)) Consider(Scan.Observation->Key);
        if (IsSelectedByScanQuery(Scan, Scan.Observation->PCG.PCGOriginal)) Consider(Scan.Observation->PCG.PCGOriginal);
    }
    for (const FRZ_WorldDebugEntry& Candidate : Scan.Candidates)
    {
        if (!Candidate.Key.IsEmpty() && FootprintHolds(Candidate, Position)) Consider(Candidate.Key);
    }

    // An output known from an earlier call already has its record; only its list of keys may have
    // grown.
    if (!bNewOutput) return;
    if (Recorded.Num() == RecordedBefore)
    {
        // Dropping the empty entry lets a later call treat the output as new and still record it.
        // Recorded is dangling from here on, hence the immediate return.
        Scan.AttributedTo.Remove(OutputKey);
        return;
    }
    if (!Scan.Content) return;
    FRZ_WorldDebugPCGOutput& Output = Scan.Content->PCGContent.AddDefaulted_GetRef();
    Output.Key = OutputKey;
    Output.Label = Label;
    Output.Kind = Kind;
    Output.Resource = Resource;
    Output.Position = Position;
}

// Splits a key's Transforms over the items it shares, the first items taking the remainder. With
// Transforms 10, References 3 and 5 items, Shared is 3 and the items get 4, 3 and 3; the fourth
// gets 0. Zero also results when the component has no item count or no item has been taken yet.
int32 GetPCGContentQuota(const FRZ_WorldDebugContentScan& Scan, const FRZ_WorldDebugContentAllowance& Allowance)
{
    const int32* Found = Scan.ItemCounts.Find(Scan.Component);
    const int32 Items = Found ? *Found : 0;
    const int32 Shared = std::min(Allowance.References, Items);
    if (Shared <= 0) return 0;
    const int32 Item = Scan.ItemOrdinal - 1;
    if (Item < 0 || Item >= Shared) return 0;
    return Allowance.Transforms / Shared + (Item < Allowance.Transforms % Shared ? 1 : 0);
}

void NoteContentClass(FRZ_WorldDebugContentScan& Scan, const FString& Label, const FString& Name, const FString& Value)
{
    // Names are matched without regard to case and kept once, yet a fact is added on each call, so
    // repeated meshes repeat in the details.
    const bool bKnown = Scan.ContentNames.ContainsByPredicate([&Name](const FString& Known) { return Known.Equals(Name, ESearchCase::IgnoreCase); });
    if (!bKnown) Scan.ContentNames.Add(Name);
    if (Scan.bDetails) AddScanFact(Scan, Label, Value);
}

// Adds one per stored reference, the same unit ScanPCGManagedResource walks, including references
// that no longer resolve. Other kinds, and null, add nothing.
void CountPCGManagedItems(int32& Counter, const UPCGManagedResource* Resource)
{
    if (const UPCGManagedComponentList* List = Cast<UPCGManagedComponentList>(Resource))
    {
        Counter += List->GeneratedComponents.Num();
    }
    else if (Cast<UPCGManagedComponent>(Resource))
    {
        Counter += 1;
    }
    else if (const UPCGManagedActors* Actors = Cast<UPCGManagedActors>(Resource))
    {
        Counter += Actors->GeneratedActorsArray.Num();
    }
}

// Returns the first entry in array order that may touch the box, not the closest one, or null when
// none does.
const FRZ_WorldDebugEntry* FindEntryNearBox(const TArray<FRZ_WorldDebugEntry>& Observations, const FBox2D& Box)
{
    for (const FRZ_WorldDebugEntry& Entry : Observations)
    {
        // The half diagonal covers the footprint at any yaw, so the test may accept a near miss
        // but needs no rotation. Extent (3, 4) reaches 5: around the origin, a box starting at X 5
        // still counts and one starting at X 6 does not.
        const double Reach = std::sqrt(Entry.Extent.X * Entry.Extent.X + Entry.Extent.Y * Entry.Extent.Y);
        const double X = Entry.Position.X;
        const double Y = Entry.Position.Y;
        if (!(Box.Min.X > X + Reach) && !(Box.Max.X < X - Reach) && !(Box.Min.Y > Y + Reach) && !(Box.Max.Y < Y - Reach)) return &Entry;
    }
    return nullptr;
}
