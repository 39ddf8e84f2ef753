// The content statistics: what the PCG components' managed resources left in the world (meshes,
// actor classes, loaded resource assets) and how much of the resource records could be followed.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugServices.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SceneComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/Level.h"
#include "Engine/StaticMesh.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGManagedResource.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_Location.h"
#include "RZ_LocationsWorldSubsystem.h"

#include <algorithm>
#include <cmath>

namespace
{
// The notes written by FinishLinks spell this number out as "up to 8", so the two have to change
// together.
constexpr int32 MaxListedLinks = 8;

// What is known about the origin of one table row. The sizes of these collections become row
// counts and their contents become the row's note.
struct FContentLinks
{
    // Objects already counted for the row: mesh components for a mesh, actors for an actor class
    // or a resource asset.
    TSet<const UObject*> SeenObjects;
    // In the order they were recorded (the note lists the first eight).
    TArray<const UObject*> OwnerActors;
    TArray<const UObject*> ProducerComponents;
    TSet<FString> GraphPaths;
    TSet<FString> LocationPaths;
};

// Working state of a single capture. VisitResource feeds the tables and link maps, both keyed by
// object path, and FinishLinks joins them once all producers have been visited.
struct FContentPass
{
    UWorld* World = nullptr;
    FRZ_WorldDebugCaptureContext* Context = nullptr;
    TArray<URZ_WorldDebugResourceProvider*> ResourceProviders;
    FRZ_WorldDebugStatTable Meshes{ContentMeshesStatGroup()};
    FRZ_WorldDebugStatTable Actors{ContentActorsStatGroup()};
    FRZ_WorldDebugStatTable Resources{ContentResourcesStatGroup()};
    FRZ_WorldDebugStatTable Coverage{ContentCoverageStatGroup()};
    // A nameless group that only gathers issues; its list and completeness flag are copied into
    // the four published tables at the end.
    FRZ_WorldDebugStatGroup Issues{FString(), FString()};
    TMap<const UObject*, FString> PathNames;
    TMap<const UPCGComponent*, FString> GraphPaths;
    // Maps a loaded streaming level to the path of the location that owns it; RecordLinks uses it
    // to tell which location an actor belongs to.
    TMap<const ULevel*, FString> LocationLevels;
    TMap<FString, FContentLinks> MeshLinks;
    TMap<FString, FContentLinks> ActorLinks;
    TMap<FString, FContentLinks> ResourceLinks;
    // Actor and producer pairs already handled by CountResourceAssets.
    TSet<TPair<const AActor*, const UPCGComponent*>> VisitedPairs;
    // The assets found for an actor, kept so that the providers are asked once per actor even when
    // several producers lead to it.
    TMap<const AActor*, TArray<TWeakObjectPtr<UObject>>> ActorAssets;

    FString PathOf(const UObject* Object)
    {
        if (const FString* Found = PathNames.Find(Object)) return *Found;
        // Null is a legitimate key here and is cached as "None", so callers can pass an object
        // that may be missing.
        PathNames.Add(Object, Object ? Object->GetPathName() : FString(TEXT("None")));
        return PathNames.FindChecked(Object);
    }

    // Unlike PathOf this dereferences its argument, so the producer must not be null; the capture
    // loop skips invalid ones before any visit.
    FString GraphOf(const UPCGComponent* Producer)
    {
        if (const FString* Found = GraphPaths.Find(Producer)) return *Found;
        const UPCGGraph* Graph = Producer->GetGraph();
        GraphPaths.Add(Producer, Graph ? Graph->GetPathName() : FString(TEXT("None")));
        return GraphPaths.FindChecked(Producer);
    }

    // Notes who produced and who owns something. The producer is recorded even without an owner,
    // and the Contains checks keep the arrays free of duplicates while preserving the order of
    // recording.
    void RecordLinks(FContentLinks& Links, const UPCGComponent* Producer, const AActor* Owner)
    {
        if (!Links.ProducerComponents.Contains(Producer))
        {
            Links.ProducerComponents.Add(Producer);
            Links.GraphPaths.Add(GraphOf(Producer));
        }
        if (!Owner) return;
        if (!Links.OwnerActors.Contains(Owner)) Links.OwnerActors.Add(Owner);
        if (const FString* Location = LocationLevels.Find(Owner->GetLevel())) Links.LocationPaths.Add(*Location);
    }

    void SeedRow(FRZ_WorldDebugStatRow& Row, const UObject* Object, const FVector& Location, bool bUsable)
    {
        // A filled ObjectPath marks the row as seeded, so the first object met stays its
        // representative and later ones change nothing.
        if (!Row.ObjectPath.IsEmpty()) return;
        Row.ObjectPath = PathOf(Object);
        const bool bFinite = std::isfinite(Location.X) && std::isfinite(Location.Y) && std::isfinite(Location.Z);
        // An object without a usable or finite location still represents the row by its path; only
        // the position is withheld and set to zero.
        Row.bHasPosition = IsValid(Object) && bUsable && bFinite;
        Row.Position = Row.bHasPosition ? Location : FVector::ZeroVector;
    }

    // The flag distinguishes an actor without a root from one whose root really lies at the world
    // origin, as both return the zero vector.
    static FVector RootLocation(const AActor* Actor, bool& bOutHasRoot)
    {
        const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
        bOutHasRoot = Root != nullptr;
        return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
    }

    // Enters one lost reference twice over: as a count on the resource class's coverage row and as
    // an issue that names the reference and its producer.
    void Unresolved(FRZ_WorldDebugStatRow& CoverageRow, const FString& Reference, const UPCGComponent* Producer)
    {
        CoverageRow.AddCount(TEXT("Unresolved"), 1);
        Issues.AddCaptureIssue(TEXT("Reference unresolved, destroyed or in another world."), ERZ_WorldDebugCaptureState::Unavailable, 1,
                               TEXT("references"), Reference.IsEmpty() ? FString(TEXT("Null reference")) : Reference, PathOf(Producer));
    }

    // Counts the assets that the resource providers report for an actor and links them to the
    // producer. A null or invalid actor is ignored, so callers may pass an owner unchecked.
    void CountResourceAssets(const AActor* Actor, const UPCGComponent* Producer)
    {
        if (!IsValid(Actor)) return;
        const TPair<const AActor*, const UPCGComponent*> Pair(Actor, Producer);
        // An actor with 20 components from one producer gets here many times but is processed
        // once. A second producer forms a new pair and goes on, so that its link is recorded too.
        if (VisitedPairs.Contains(Pair)) return;
        VisitedPairs.Add(Pair);
        TArray<TWeakObjectPtr<UObject>>* Assets = ActorAssets.Find(Actor);
        if (!Assets)
        {
            TArray<UObject*> Collected;
            for (URZ_WorldDebugResourceProvider* Provider : ResourceProviders)
            {
                if (IsValid(Provider)) Provider->CollectReferences(const_cast<AActor*>(Actor), Collected);
            }
            TArray<TWeakObjectPtr<UObject>>& Stored = ActorAssets.Add(Actor);
            // Stored weakly, so an asset that has gone by the time of a later producer reads as
            // null and is skipped in the loop below.
            for (UObject* Asset : Collected) Stored.Add(Asset);
            Assets = &Stored;
        }
        for (const TWeakObjectPtr<UObject>& Weak : *Assets)
        {
            const UObject* Asset = Weak.Get();
            if (!Asset) continue;
            const FString Key = PathOf(Asset);
            FRZ_WorldDebugStatRow& Row = Resources.FindOrAddRow(Key, Asset->GetName());
            FContentLinks& Links = ResourceLinks.FindOrAdd(Key);
            // The actor counts once per asset, while RecordLinks below runs regardless and adds
            // any further producer.
            if (!Links.SeenObjects.Contains(Actor))
            {
                Links.SeenObjects.Add(Actor);
                Row.AddCount(TEXT("Actors"), 1);
            }
            RecordLinks(Links, Producer, Actor);
            bool bHasRoot = false;
            const FVector Location = RootLocation(Actor, bHasRoot);
            SeedRow(Row, Actor, Location, bHasRoot);
        }
    }

    // Counts a component under its static mesh; one without a mesh is ignored. An instanced
    // component with 40 instances adds 40 to Instances and 1 to Components, a plain one adds 1 to
    // both.
    void CountMeshComponent(UActorComponent* Component, const UPCGComponent* Producer)
    {
        const UStaticMeshComponent* MeshComponent = Cast<UStaticMeshComponent>(Component);
        const UObject* Mesh = MeshComponent ? MeshComponent->GetStaticMesh() : nullptr;
        if (!Mesh) return;
        const FString Key = PathOf(Mesh);
        FRZ_WorldDebugStatRow& Row = Meshes.FindOrAddRow(Key, Mesh->GetName());
        FContentLinks& Links = MeshLinks.FindOrAdd(Key);
        AActor* Owner = MeshComponent->GetOwner();
        // The same component can be reached through its actor and through a component resource, so
        // its instances are added only at the first meeting.
        if (!Links.SeenObjects.Contains(MeshComponent))
        {
            Links.SeenObjects.Add(MeshComponent);
            const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(MeshComponent);
            Row.AddCount(TEXT("Instances"), Instanced ? Instanced->GetInstanceCount() : 1);
            Row.AddCount(TEXT("Components"), 1);
            SeedRow(Row, MeshComponent, MeshComponent->GetComponentLocation(), MeshComponent->IsRegistered());
        }
        RecordLinks(Links, Producer, Owner);
        CountResourceAssets(Owner, Producer);
    }

    bool IsLiveHere(const UObject* Object) const { return IsValid(Object) && Object->GetWorld() == World; }

    // Follows one resource record. Actor records lead to the actor class, its assets and its mesh
    // components, component records to the owner's assets and the mesh. Anything else is left to
    // the providers.
    void VisitResource(UPCGManagedResource& Resource, UPCGComponent* Producer)
    {
        if (!IsValid(&Resource)) return;
        FRZ_WorldDebugStatRow& CoverageRow = Coverage.FindOrAddRow(PathOf(Resource.GetClass()), Resource.GetClass()->GetName());
        CoverageRow.AddCount(TEXT("Records"), 1);
        if (const UPCGManagedActors* Managed = Cast<UPCGManagedActors>(&Resource))
        {
            for (const TSoftObjectPtr<AActor>& Reference : Managed->GeneratedActorsArray)
            {
                AActor* Actor = Reference.Get();
                if (!IsLiveHere(Actor) || Actor->IsActorBeingDestroyed())
                {
                    // An empty reference is passed as an empty string, which Unresolved shows as
                    // "Null reference"; a broken one keeps its path.
                    Unresolved(CoverageRow, Reference.IsNull() ? FString() : Reference.ToString(), Producer);
                    continue;
                }
                const FString Key = PathOf(Actor->GetClass());
                FRZ_WorldDebugStatRow& Row = Actors.FindOrAddRow(Key, Actor->GetClass()->GetName());
                FContentLinks& Links = ActorLinks.FindOrAdd(Key);
                if (!Links.SeenObjects.Contains(Actor))
                {
                    Links.SeenObjects.Add(Actor);
                    Row.AddCount(TEXT("Actors"), 1);
                }
                RecordLinks(Links, Producer, Actor);
                bool bHasRoot = false;
                const FVector Location = RootLocation(Actor, bHasRoot);
                SeedRow(Row, Actor, Location, bHasRoot);
                // Called directly because an actor may have no mesh component at all. For those
                // that have one, the repeated calls from CountMeshComponent stop at the visited
                // pair.
                CountResourceAssets(Actor, Producer);
                TArray<UStaticMeshComponent*> MeshComponents;
                Actor->GetComponents(MeshComponents);
                for (UStaticMeshComponent* MeshComponent : MeshComponents) CountMeshComponent(MeshComponent, Producer);
            }
            return;
        }
        // Pointers to the references, so that a list and a single component share the loop below
        // without copying; they point into the resource and hold only while it stays unchanged.
        TArray<const TSoftObjectPtr<UActorComponent>*> References;
        if (const UPCGManagedComponentList* List = Cast<UPCGManagedComponentList>(&Resource))
        {
            for (const TSoftObjectPtr<UActorComponent>& Reference : List->GeneratedComponents) References.Add(&Reference);
        }
        else if (const UPCGManagedComponent* One = Cast<UPCGManagedComponent>(&Resource))
        {
            References.Add(&One->GeneratedComponent);
        }
        else
        {
            for (URZ_WorldDebugResourceProvider* Provider : ResourceProviders)
            {
                // The first provider that accepts the resource ends the visit, and the record then
                // does not count as unsupported.
                if (IsValid(Provider) && Provider->CountManagedResource(&Resource)) return;
            }
            CoverageRow.AddCount(TEXT("Unsupported"), 1);
            Issues.AddCaptureIssue(TEXT("No output-count adapter."), ERZ_WorldDebugCaptureState::Unsupported, 1, TEXT("resources"), PathOf(&Resource),
                                   PathOf(Producer), Resource.GetClass()->GetName());
            return;
        }
        for (const TSoftObjectPtr<UActorComponent>* Reference : References)
        {
            UActorComponent* Component = Reference->Get();
            if (!IsLiveHere(Component))
            {
                Unresolved(CoverageRow, Reference->IsNull() ? FString() : Reference->ToString(), Producer);
                continue;
            }
            // Comes before the mesh count because a component without a static mesh still has an
            // owner whose assets matter.
            CountResourceAssets(Component->GetOwner(), Producer);
            CountMeshComponent(Component, Producer);
        }
    }

    FString JoinSorted(const TSet<FString>& Texts, const TCHAR* WhenEmpty)
    {
        TArray<FString> Sorted = Texts.Array();
        // A set has no dependable order, so sorting without regard to case keeps the note text
        // steady between captures.
        std::sort(Sorted.GetData(), Sorted.GetData() + Sorted.Num(),
                  [](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
        return Sorted.IsEmpty() ? FString(WhenEmpty) : FString::Join(Sorted, TEXT(", "));
    }

    // Takes the first eight objects in order of recording and sorts only those. With 12 producers
    // the row's count says 12 while the note names 8, which need not be the alphabetically first.
    FString FirstLinks(const TArray<const UObject*>& Objects)
    {
        TSet<FString> Listed;
        TArray<FString> Paths;
        for (int32 Index = 0; Index < Objects.Num() && Index < MaxListedLinks; ++Index)
        {
            Paths.Add(IsValid(Objects[Index]) ? PathOf(Objects[Index]) : FString(TEXT("None")));
        }
        std::sort(Paths.GetData(), Paths.GetData() + Paths.Num(), [](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
        return FString::Join(Paths, TEXT(", "));
    }

    // Completes a table's rows from their links and publishes it. It must run after all visits,
    // since counts, notes and issues are taken as they stand now.
    void FinishLinks(FRZ_WorldDebugStatTable& Table, TMap<FString, FContentLinks>& LinksByKey, TArray<FRZ_WorldDebugStatGroup>& Out)
    {
        for (FRZ_WorldDebugStatRow& Row : Table.Rows)
        {
            const FContentLinks* Links = LinksByKey.Find(Row.Key);
            if (!Links) continue;
            Row.SetCount(TEXT("Producers"), Links->ProducerComponents.Num());
            // The table's address tells which extra column applies: Owners for meshes, Locations
            // for actor classes, neither for resources.
            if (&Table == &Meshes) Row.SetCount(TEXT("Owners"), Links->OwnerActors.Num());
            if (&Table == &Actors) Row.SetCount(TEXT("Locations"), Links->LocationPaths.Num());
            Row.Note = TEXT("Asset/class: ") + Row.Key;
            Row.Note += TEXT("\nRecorded producer graphs: ") + JoinSorted(Links->GraphPaths, TEXT(""));
            Row.Note += TEXT("\nLocation level ownership: ") + JoinSorted(Links->LocationPaths, TEXT("No recorded link"));
            Row.Note += TEXT("\nProducer component links (up to 8): ") + FirstLinks(Links->ProducerComponents);
            Row.Note += TEXT("\nOwner actor links (up to 8): ") + FirstLinks(Links->OwnerActors);
            Row.Note += TEXT("\nBiome ownership: not recorded. Inspector/editor selection uses a representative component or actor, not the asset.");
        }
        // The issues are common to the whole pass, so one unreadable producer marks each of the
        // tables as incomplete.
        Table.bComplete = Issues.bComplete;
        Table.CaptureIssues = Issues.CaptureIssues;
        // Only the group part of the table is moved into the frame; the table must not be read
        // afterwards.
        Out.Add(MoveTemp(static_cast<FRZ_WorldDebugStatGroup&>(Table)));
    }
};
}

// Runs the pass in a fixed order: location levels, then producers and their resources, then
// coverage severities, then publishing. A null world leaves the frame unchanged.
void FRZ_WorldDebugCapture::CaptureContentStats(UWorld* World, FRZ_WorldDebugFrame& Frame)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_ContentStats");
    if (!World) return;
    FContentPass Pass;
    Pass.World = World;
    Pass.Context = &Frame.GetCaptureContext(World);
    Pass.ResourceProviders = GetWorldDebugResourceProviders(World);

    if (const URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(World))
    {
        TArray<URZ_Location*> All;
        Locations->GetAllLocations(All);
        for (URZ_Location* Location : All)
        {
            const ULevelStreamingDynamic* Streaming = IsValid(Location) ? Location->GetStreamingDynamic() : nullptr;
            const ULevel* Loaded = Streaming ? Streaming->GetLoadedLevel() : nullptr;
            // Has to be filled before the first resource is visited, because RecordLinks looks the
            // level up at once and does not return to it. Locations without a loaded level have
            // nothing to enter.
            if (Loaded) Pass.LocationLevels.Add(Loaded, Location->GetPathName());
        }
    }

    for (AActor* Actor : Pass.Context->GetActors())
    {
        for (UPCGComponent* Producer : Pass.Context->GetPCGComponents(Actor))
        {
            if (!IsValid(Producer)) continue;
            const bool bUpdating = Producer->IsGenerating();
            // A producer in the middle of generating is reported but not skipped: if its resources
            // can be read, they are counted as well.
            if (bUpdating)
            {
                FRZ_WorldDebugStatRow& Row = Pass.Coverage.FindOrAddRow(TEXT("updating"), TEXT("Producers generating or cleaning up"));
                Row.AddCount(TEXT("Records"), 1);
                Row.Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked);
                Row.Note = TEXT("Generation or cleanup in progress.");
                Pass.Issues.AddCaptureIssue(TEXT("Generation or cleanup in progress."), ERZ_WorldDebugCaptureState::Updating, 1, TEXT("PCG producers"),
                                            Pass.PathOf(Producer));
            }
            if (Pass.Context->CanReadManagedResources(Producer))
            {
                Pass.Context->ForEachManagedResource(Producer, [&Pass, Producer](UPCGManagedResource& Resource) { Pass.VisitResource(Resource, Producer); });
                continue;
            }
            FRZ_WorldDebugStatRow& Row = Pass.Coverage.FindOrAddRow(TEXT("inaccessible"), TEXT("Components with inaccessible resources"));
            Row.AddCount(TEXT("Records"), 1);
            Row.AddCount(TEXT("Unresolved"), 1);
            Row.Note = TEXT("Resource list locked.");
            Row.Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked);
            // For an updating producer the issue above already explains the gap, so the lock is
            // not reported a second time; the coverage row still counts it.
            if (!bUpdating)
            {
                Pass.Issues.AddCaptureIssue(TEXT("Resource list locked."), ERZ_WorldDebugCaptureState::Unavailable, 1, TEXT("PCG producers"),
                                            Pass.PathOf(Producer));
            }
        }
    }

    for (FRZ_WorldDebugStatRow& Row : Pass.Coverage.Rows)
    {
        const bool bUnresolved = Row.GetCount(TEXT("Unresolved")) > 0;
        const bool bUnsupported = Row.GetCount(TEXT("Unsupported")) > 0;
        if (!bUnresolved && !bUnsupported) continue;
        Row.Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked);
        // Rows that were given a note during the loop, such as the one for inaccessible
        // components, keep their more specific text.
        if (!Row.Note.IsEmpty()) continue;
        Row.Note = bUnsupported ? TEXT("Output-count adapter missing.") : TEXT("Referenced objects unavailable.");
        if (bUnsupported && bUnresolved) Row.Note += TEXT("\nReferenced objects unavailable.");
    }

    Pass.FinishLinks(Pass.Meshes, Pass.MeshLinks, Frame.Stats);
    Pass.FinishLinks(Pass.Actors, Pass.ActorLinks, Frame.Stats);
    Pass.FinishLinks(Pass.Resources, Pass.ResourceLinks, Frame.Stats);
    // Coverage has no links to join, so it takes over the issues here instead of going through
    // FinishLinks, and it is published last.
    Pass.Coverage.bComplete = Pass.Issues.bComplete;
    Pass.Coverage.CaptureIssues = Pass.Issues.CaptureIssues;
    Frame.Stats.Add(MoveTemp(static_cast<FRZ_WorldDebugStatGroup&>(Pass.Coverage)));
}
