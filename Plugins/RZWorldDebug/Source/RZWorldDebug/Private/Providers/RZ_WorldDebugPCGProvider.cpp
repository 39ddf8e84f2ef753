// Every PCG component of the captured world on the PCG layer: its generation footprint, whether it is
// an original, a partition cell or a partitioned domain, its generation state, the location level
// that owns it, and for the selected one a long list of placement and identity facts. Registered as
// the capture hook "native.PCG" (phase 1, after the PCG generation sources).

#include "Providers/RZ_WorldDebugPCGProvider.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugContentScan.h"
#include "Capture/RZ_WorldDebugDetails.h"
#include "Components/SceneComponent.h"
#include "Engine/Level.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Volume.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGManagedResource.h"
#include "PCGPartitionActor.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Providers/RZ_WorldDebugPCGBounds.h"
#include "Providers/RZ_WorldDebugPCGSelection.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <cmath>

namespace
{
// Tested against the query's layer mask to tell whether the PCG layer itself was requested.
constexpr uint32 PCGBit = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::PCG);

const TCHAR* YesNo(bool bValue)
{
    return bValue ? TEXT("Yes") : TEXT("No");
}

// Accepts null; a missing actor and an actor without a level both read "None".
FString LevelPath(const AActor* Actor)
{
    const ULevel* Level = Actor ? Actor->GetLevel() : nullptr;
    return Level ? Level->GetPathName() : FString(TEXT("None"));
}

// Excludes class templates and actors already on their way out, which can still be reached through
// their components. IsValid comes first and covers null.
bool IsLiveActor(const AActor* Actor)
{
    return IsValid(Actor) && !Actor->IsTemplate() && !Actor->IsActorBeingDestroyed();
}

bool IsRootRegistered(const AActor& Owner)
{
    const USceneComponent* Root = Owner.GetRootComponent();
    return IsValid(Root) && Root->IsRegistered();
}

// Uses the enumerator's reflected name, so the fact follows the engine's spelling and not the
// debugger's own trigger enum.
FString TriggerName(EPCGComponentGenerationTrigger Trigger)
{
    return StaticEnum<EPCGComponentGenerationTrigger>()->GetNameStringByValue(static_cast<int64>(Trigger));
}

ERZ_WorldDebugPCGTrigger TriggerOf(EPCGComponentGenerationTrigger Trigger)
{
    switch (Trigger)
    {
    case EPCGComponentGenerationTrigger::GenerateOnLoad: return ERZ_WorldDebugPCGTrigger::OnLoad;
    case EPCGComponentGenerationTrigger::GenerateOnDemand: return ERZ_WorldDebugPCGTrigger::OnDemand;
    case EPCGComponentGenerationTrigger::GenerateAtRuntime: return ERZ_WorldDebugPCGTrigger::Runtime;
    }
    // Reached by any value outside the three cases, so a trigger added to the engine would show as
    // unknown until it is mapped here.
    return ERZ_WorldDebugPCGTrigger::Unknown;
}

// Needed where a fact carries an identifier or a severity; plain label and value pairs go through
// AddFact.
void AddPCGFact(FRZ_WorldDebugEntry& Entry, const FString& Label, const FString& Value, FName Id = NAME_None,
             ERZ_WorldDebugSeverity Severity = ERZ_WorldDebugSeverity::Normal)
{
    FRZ_WorldDebugFact& Fact = Entry.Facts.Emplace_GetRef(Label, Value);
    Fact.Id = Id;
    Fact.Severity = Severity;
}

// What the provider works out of one component before it builds the observation.
struct FClassified
{
    // These pointers are borrowed for one pass of the capture loop; the struct owns none of them.
    UPCGComponent* Component = nullptr;
    AActor* Owner = nullptr;
    APCGPartitionActor* Partition = nullptr;
    bool bLocal = false;
    // The component itself when it is not local. For a local one it is whatever its partition
    // actor returns, which can be null.
    UPCGComponent* Original = nullptr;
    // Must be true before Original or its owner is used; it vouches for the world, the owner and
    // the owner's level.
    bool bOriginalAvailable = false;
    // Set only for local components; an ordinary component is never reported as having lost its
    // original.
    bool bOriginalUnresolved = false;
    // The first reason that prevents placement. Empty text is what marks the component as placed,
    // so every failure must write something here.
    FString Issue;
    // Meaningful only while IsPlaced() holds.
    FBox Bounds;
    bool bBrush = false;
    // True for the selected component and also for the cells of a selected original, while
    // bExactlySelected covers only the component whose own key is selected.
    bool bSelected = false;
    bool bExactlySelected = false;

    bool IsPlaced() const { return Issue.IsEmpty(); }
    AActor* OriginalOwner() const { return bOriginalAvailable ? Original->GetOwner() : nullptr; }
    // The actor whose level tells which location owns the component.
    AActor* ReferenceActor() const { return bOriginalAvailable ? Original->GetOwner() : Owner; }
};

// Later code reads the original's owner and that owner's level without further checks, so both are
// confirmed here along with the world.
bool IsAvailableOriginal(const UPCGComponent* Original, const UWorld* World)
{
    if (!IsValid(Original) || Original->GetWorld() != World) return false;
    const AActor* Owner = Original->GetOwner();
    return IsValid(Owner) && Owner->GetLevel() != nullptr;
}

// Works in three steps: resolve the original, find the first placement problem, then compute a box
// if none was found. Selection is settled last and does not depend on placement, so an unplaced
// component can still be selected.
FClassified Classify(UPCGComponent& Component, AActor& Owner, const UWorld& World, const FRZ_WorldDebugQuery& Query)
{
    FClassified Result;
    Result.Component = &Component;
    Result.Owner = &Owner;
    Result.Partition = Cast<APCGPartitionActor>(&Owner);
    Result.bLocal = Component.bIsComponentLocal;
    Result.Original = Result.bLocal ? (Result.Partition ? Result.Partition->GetOriginalComponent(&Component) : nullptr) : &Component;
    Result.bOriginalAvailable = IsAvailableOriginal(Result.Original, &World);
    Result.bOriginalUnresolved = Result.bLocal && !Result.bOriginalAvailable;

    // The first failing test supplies the reason. The order also protects the steps below: a local
    // component that gets past this chain has a partition actor with a nonzero grid.
    if (!Component.IsRegistered()) Result.Issue = TEXT("Component is not registered");
    else if (!IsRootRegistered(Owner)) Result.Issue = TEXT("Owner root is not registered");
    else if (IsWorldDebugGameWorld(&World) && !Owner.HasActorBegunPlay()) Result.Issue = TEXT("Owner has not begun play");
    else if (Result.bLocal && (!Result.Partition || Result.Partition->GetPCGGridSize() == 0)) Result.Issue = TEXT("No initialized partition actor/grid");

    if (Result.Issue.IsEmpty())
    {
        // A volume's brush takes precedence over the PCG bounds. An unusable brush makes the
        // component unplaced; there is no fallback to the other two boxes.
        if (const AVolume* Brush = Cast<AVolume>(&Owner))
        {
            Result.bBrush = true;
            const UBrushComponent* Shape = Brush->GetBrushComponent();
            if (IsValid(Shape) && Shape->IsRegistered()) Result.Bounds = Shape->CalcBounds(Shape->GetComponentTransform());
            else Result.Issue = TEXT("Brush unavailable or unregistered");
        }
        else if (Result.bOriginalUnresolved) Result.Bounds = Result.Partition->GetFixedBounds();
        else Result.Bounds = Component.GetGridBounds();
        if (Result.Issue.IsEmpty() && !IsFiniteWorldDebugBox(Result.Bounds)) Result.Issue = TEXT("Bounds unavailable or non-finite");
    }

    const FString Key = WorldDebugObjectKey(&Component);
    // Selecting an original also selects its cells, which keeps them in the capture even when they
    // lie outside the requested area.
    Result.bSelected = Query.IsSelected(Key) || (Result.bOriginalAvailable && Query.IsSelected(WorldDebugObjectKey(Result.Original)));
    Result.bExactlySelected = RZWorldDebug::KeysEqual(Key, Query.SelectedKey);
    return Result;
}

// Compares in plan view and ignores height. Edges that only touch count: a box ending at X = 100
// overlaps bounds starting at X = 100.
bool OverlapsXY(const FBox& Box, const FBox2D& Bounds)
{
    return Box.Max.X >= Bounds.Min.X && Box.Min.X <= Bounds.Max.X && Box.Max.Y >= Bounds.Min.Y && Box.Min.Y <= Bounds.Max.Y;
}

// The original link of a local component in its partition actor's reflected map of local components
// to soft references of their originals.
struct FOriginalLink
{
    // The map property was found and has the expected key and value types; false means that
    // nothing could be read.
    bool bShaped = false;
    // The map has an entry for this component, even if the reference stored in it is empty.
    bool bFound = false;
    FSoftObjectPtr Reference;
};

// Looks the map up by property name through reflection and reads it without changing it. The two
// flags let the caller tell an unreadable map from a missing entry.
FOriginalLink ReadOriginalLink(const APCGPartitionActor& Partition, const UPCGComponent& Component)
{
    FOriginalLink Link;
    for (TFieldIterator<FProperty> It(Partition.GetClass()); It; ++It)
    {
        if (It->GetFName() != FName(TEXT("LocalToOriginal"))) continue;
        const FMapProperty* Map = CastField<FMapProperty>(*It);
        const FObjectPropertyBase* KeyProperty = Map ? CastField<FObjectPropertyBase>(Map->KeyProp) : nullptr;
        const FSoftObjectProperty* ValueProperty = Map ? CastField<FSoftObjectProperty>(Map->ValueProp) : nullptr;
        // A soft object property also passes the cast to the general object property, so soft keys
        // are rejected separately. The key must be a direct object reference for the pointer
        // comparison below.
        if (!KeyProperty || !ValueProperty || CastField<FSoftObjectProperty>(Map->KeyProp)) return Link;
        Link.bShaped = true;
        FScriptMapHelper Helper(Map, Map->ContainerPtrToValuePtr<void>(&Partition));
        // The index runs over storage slots, not pairs. After a removal the map can have holes,
        // for example three pairs within four slots, and IsValidIndex skips them.
        for (int32 Index = 0; Index < Helper.GetMaxIndex(); ++Index)
        {
            if (!Helper.IsValidIndex(Index)) continue;
            if (KeyProperty->GetObjectPropertyValue(Helper.GetKeyPtr(Index)) != &Component) continue;
            Link.bFound = true;
            // The cast relies on the value property having been checked above as a soft object
            // property. The reference is copied out, so the result does not point into the map.
            Link.Reference = *reinterpret_cast<const FSoftObjectPtr*>(Helper.GetValuePtr(Index));
            return Link;
        }
        return Link;
    }
    return Link;
}

// Requires a partition actor; the caller checks for one first.
void AddPartitionFacts(FRZ_WorldDebugEntry& Entry, const FClassified& C)
{
    const APCGPartitionActor& Partition = *C.Partition;
    Entry.AddFact(TEXT("Partition grid (cm)"), FString::Printf(TEXT("%u"), Partition.GetPCGGridSize()));
    Entry.AddFact(TEXT("Partition runtime generated"), YesNo(Partition.IsRuntimeGenerated()));
    Entry.AddFact(TEXT("Partition transient"), YesNo(Partition.HasAnyFlags(RF_Transient)));
    Entry.AddFact(TEXT("PCG enabled"), YesNo(C.Component->bActivated));

    const FOriginalLink Link = ReadOriginalLink(Partition, *C.Component);
    const FString Path = Link.Reference.ToString();
    FString State;
    // Goes from least to most known: no readable map, no entry, an empty reference, a loaded
    // object, a path without a loaded object. Get() only looks the object up and does not load it.
    if (!Link.bShaped) State = TEXT("Unavailable");
    else if (!Link.bFound) State = TEXT("No mapping");
    else if (Link.Reference.IsNull()) State = TEXT("Unset");
    else if (Link.Reference.Get()) State = TEXT("Resolved object");
    else State = TEXT("Unresolved path");
    // The severity follows the usability of the original, not the link text: an object that
    // resolves but belongs to another world still gives a warning.
    AddPCGFact(Entry, TEXT("Original link"), State, NAME_None, C.bOriginalAvailable ? ERZ_WorldDebugSeverity::Normal : ERZ_WorldDebugSeverity::Warning);
    Entry.AddFact(TEXT("Original reference"), Path.IsEmpty() ? FString(TEXT("None")) : Path);
    if (!C.bOriginalAvailable && !Path.IsEmpty())
    {
        const FSoftObjectPath& SoftPath = Link.Reference.ToSoftObjectPath();
        TArray<FString> Parts;
        // The object path inside the package splits at its dots: "PersistentLevel.Volume_2.PCG"
        // gives three parts, and the second is the actor. Shorter paths or another first part add
        // no facts, since the actor could not be told from them.
        SoftPath.GetSubPathString().ParseIntoArray(Parts, TEXT("."), true);
        if (Parts.Num() >= 3 && Parts[0].Equals(TEXT("PersistentLevel"), ESearchCase::IgnoreCase))
        {
            AddPCGFact(Entry, TEXT("Referenced actor"), Parts[1], FName(TEXT("pcg.reference.actor")));
            AddPCGFact(Entry, TEXT("Referenced level"), SoftPath.GetLongPackageName(), FName(TEXT("pcg.reference.level")));
        }
    }
    // Shown only when both hold: the component generates on load and its original cannot be used.
    if (C.bOriginalUnresolved && C.Component->GenerationTrigger == EPCGComponentGenerationTrigger::GenerateOnLoad)
    {
        Entry.AddFact(TEXT("Load-generation gate"), TEXT("Original unavailable"));
    }
}

// Adds the long fact list for the exactly selected component. It reads the scope, cell, resource
// and output fields of the entry, so Observe must have filled those and the scan must have run
// before this call.
void AddDiagnostics(FRZ_WorldDebugEntry& Entry, const FClassified& C, const UWorld& World, const URZ_Location* Location,
                    const FRZ_WorldDebugContentScan& Scan)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.Facts.Append(Scan.Facts);
    Entry.AddFact(TEXT("Resource types"), FString::Join(Scan.ResourceKinds.Array(), TEXT(", ")));
    Entry.AddFact(TEXT("References inspected"), FString::FromInt(Scan.ItemsVisited));
    if (Scan.ItemsOmitted > 0) Entry.AddFact(TEXT("References omitted"), FString::FromInt(Scan.ItemsOmitted));
    Entry.AddFact(TEXT("Content sampling"), TEXT("Up to 64 references / 16 details\nLoaded resources only"));

    const UPCGComponent& Component = *C.Component;
    const AActor& Owner = *C.Owner;
    const AActor* Reference = C.ReferenceActor();
    const bool bPlaced = C.IsPlaced();

    Entry.AddFact(TEXT("Owner name"), Reference->GetName());
    Entry.AddFact(TEXT("Owner class"), Reference->GetClass()->GetPathName());
    Entry.AddFact(TEXT("Owner level"), LevelPath(Reference));
    Entry.AddFact(TEXT("Runtime scheduler"), Component.GenerationTrigger == EPCGComponentGenerationTrigger::GenerateAtRuntime ? TEXT("Managed") : TEXT("Not managed"));
    if (Location)
    {
        const URZ_LocationPrimaryDataAsset* Asset = Location->GetLocationAsset();
        Entry.AddFact(TEXT("Location instance"), Location->GetLocationName());
        Entry.AddFact(TEXT("Location asset"), Asset ? Asset->GetPathName() : FString(TEXT("None")));
        Entry.AddFact(TEXT("Location level"), Asset ? Asset->Level.ToString() : FString());
        // The threshold is stored in centimetres: 50000 prints as "500 m". An always-loaded
        // location shows that text instead of a distance.
        Entry.AddFact(TEXT("Location threshold"), Asset && Asset->AlwaysLoaded ? FString(TEXT("Always loaded"))
                                                                                : FString::Printf(TEXT("%.0f m"), (Asset ? Asset->StreamingDistance : 0) * 0.01));
        Entry.AddFact(TEXT("Location relationship"), TEXT("Owned by this Location level\nPCG trigger independent of level loading"));
    }

    // For an unplaced component the reason itself becomes the placement text.
    FString Placement = C.Issue;
    FString Source = TEXT("Not drawn");
    if (bPlaced)
    {
        Placement = C.bBrush ? TEXT("Observed brush bounds") : TEXT("Observed PCG bounds");
        // Mirrors the order in which Classify picks the box: brush, then partition actor, then PCG
        // bounds. A change there must be repeated here or the fact names the wrong source.
        Source = C.bBrush ? TEXT("Brush AABB")
               : C.bOriginalUnresolved ? TEXT("Partition actor fixed bounds only; graph bounds unavailable")
                                       : TEXT("PCG evaluation AABB");
    }
    Entry.AddFact(TEXT("Placement"), Placement);
    AddPCGFact(Entry, TEXT("Bounds source"), Source, FName(TEXT("pcg.bounds.source")));

    Entry.AddFact(TEXT("Component object"), Component.GetPathName());
    AddPCGFact(Entry, TEXT("Component actor"), Owner.GetName(), FName(TEXT("pcg.component.actor")));
    AddPCGFact(Entry, TEXT("Component actor name"), Owner.GetName(), FName(TEXT("pcg.component.actor.name")));
    AddPCGFact(Entry, TEXT("Component actor class"), Owner.GetClass()->GetPathName(), FName(TEXT("pcg.component.actor.class")));
    AddPCGFact(Entry, TEXT("Component actor level"), LevelPath(&Owner), FName(TEXT("pcg.component.actor.level")));
    if (const AActor* OriginalOwner = C.OriginalOwner())
    {
        AddPCGFact(Entry, TEXT("Original actor"), OriginalOwner->GetName(), FName(TEXT("pcg.original.actor")));
        AddPCGFact(Entry, TEXT("Original actor name"), OriginalOwner->GetName(), FName(TEXT("pcg.original.actor.name")));
        AddPCGFact(Entry, TEXT("Original actor class"), OriginalOwner->GetClass()->GetPathName(), FName(TEXT("pcg.original.actor.class")));
        Entry.AddFact(TEXT("Original actor path"), OriginalOwner->GetPathName());
    }

    Entry.AddFact(TEXT("Component registered"), YesNo(Component.IsRegistered()));
    Entry.AddFact(TEXT("Component activated"), YesNo(Component.bActivated));
    Entry.AddFact(TEXT("Owner actor"), Owner.GetPathName());
    Entry.AddFact(TEXT("Owner root registered"), YesNo(IsRootRegistered(Owner)));
    Entry.AddFact(TEXT("Owner begun play"), YesNo(Owner.HasActorBegunPlay()));
    if (bPlaced)
    {
        const USceneComponent* Root = Owner.GetRootComponent();
        AddPCGFact(Entry, TEXT("Owner position (cm)"), WorldDebugVectorText(Root ? Root->GetComponentLocation() : FVector::ZeroVector),
                FName(TEXT("pcg.owner.position")));
    }
    if (C.Partition) AddPartitionFacts(Entry, C);
    if (C.bOriginalUnresolved)
    {
        Entry.AddFact(TEXT("Original resolution"), TEXT("Original unresolved\nStored mapping available in inspector\nUnload, deletion and startup history unknown"));
    }
    Entry.AddFact(TEXT("Map state"), DescribeWorldDebugEntryState(Entry));
    // Cell facts apply to local components only. Coordinates may still be missing, as Observe
    // fills them only for a placed cell.
    if (C.bLocal)
    {
        Entry.AddFact(TEXT("Observed cell"), Entry.PCG.PCGCellCoordinates.IsEmpty() ? FString(TEXT("Coordinates unavailable")) : Entry.PCG.PCGCellCoordinates);
        Entry.AddFact(TEXT("Grid size"), FString::Printf(TEXT("%u cm"), Entry.PCG.PCGGridSize));
    }

    const FPCGTaskId Task = Component.GetGenerationTaskId();
    Entry.AddFact(TEXT("Demand attribution"),
                  TEXT("Unavailable. This is an observed component, not proof of a current source request. Cells without instantiated components are not captured."));
    Entry.AddFact(TEXT("Retained output entries"), FString::FromInt(Entry.PCG.PCGOutputs));
    Entry.AddFact(TEXT("Managed resource records"),
                  Entry.PCG.bResourcesAvailable ? FString::FromInt(Entry.PCG.PCGResources) : FString(TEXT("Unavailable during resource access")));
    Entry.AddFact(TEXT("Result meaning"), TEXT("Retained resource records\nNot object counts or generated coverage"));
    Entry.AddFact(TEXT("Generated"), YesNo(Component.bGenerated));
    Entry.AddFact(TEXT("Generated meaning"), TEXT("PCG generated flag, including saved state\nOutput quantity unknown"));
    // An outstanding task identifier is the only evidence used, which is why the text does not
    // claim that work is running.
    Entry.AddFact(TEXT("Generating now"), Task == InvalidPCGTaskId ? TEXT("No") : TEXT("Yes - outstanding task; not proof of CPU execution"));
    if (Task != InvalidPCGTaskId)
    {
        // The cast makes the argument match %llu whatever integer type the identifier has.
        Entry.AddFact(TEXT("Task ID"), FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(Task)));
        Entry.AddFact(TEXT("Progress"), TEXT("Unavailable"));
        Entry.AddFact(TEXT("Queue rank"), TEXT("Unavailable"));
    }
    if (bPlaced)
    {
        const FVector Size = C.Bounds.GetSize();
        Entry.AddFact(TEXT("Footprint size"), FString::Printf(TEXT("%.0f x %.0f m"), Size.X * 0.01, Size.Y * 0.01));
    }

    const TCHAR* Scope = Entry.PCG.PCGScope == ERZ_WorldDebugPCGScope::GlobalGrid       ? TEXT("Global PCG grid")
                       : Entry.PCG.PCGScope == ERZ_WorldDebugPCGScope::LocalComponent ? TEXT("Local PCG component")
                                                                                      : TEXT("PCG / scope unknown");
    Entry.AddFact(TEXT("PCG scope"), Scope);
    // A weaker test than bOriginalAvailable: a valid original is described here even if it belongs
    // to another world, which helps to explain why it was not accepted.
    const UPCGComponent* LiveOriginal = IsValid(C.Original) ? C.Original : nullptr;
    const AActor* LiveOriginalOwner = LiveOriginal && IsValid(LiveOriginal->GetOwner()) ? LiveOriginal->GetOwner() : nullptr;
    const ULevel* OriginalLevel = LiveOriginalOwner ? LiveOriginalOwner->GetLevel() : nullptr;
    Entry.AddFact(TEXT("Original partitioned"), LiveOriginal ? YesNo(LiveOriginal->IsPartitioned()) : TEXT("Unknown"));
    Entry.AddFact(TEXT("Original in persistent level"), OriginalLevel ? YesNo(OriginalLevel == World.PersistentLevel) : TEXT("Unknown"));
    Entry.AddFact(TEXT("Original component"), LiveOriginal ? LiveOriginal->GetPathName() : FString(TEXT("Unavailable")));
    // Keeps two cases apart: "Unavailable" when there is no valid original owner, "None" when the
    // owner exists but has no level.
    AddPCGFact(Entry, TEXT("Original owner level"),
            !LiveOriginalOwner ? FString(TEXT("Unavailable")) : OriginalLevel ? OriginalLevel->GetPathName() : FString(TEXT("None")),
            FName(TEXT("pcg.original.actor.level")));
    const UPCGGraph* Graph = Component.GetGraph();
    Entry.AddFact(TEXT("Graph"), Graph ? Graph->GetPathName() : FString(TEXT("None")));
    if (bPlaced)
    {
        Entry.AddFact(TEXT("Grid bounds min (cm)"), WorldDebugVectorText(C.Bounds.Min));
        Entry.AddFact(TEXT("Grid bounds max (cm)"), WorldDebugVectorText(C.Bounds.Max));
    }
    Entry.AddFact(TEXT("Footprint meaning"), TEXT("Component grid bounds, not proof that every point inside generated or that POIs exist throughout"));
    Entry.AddFact(TEXT("Component role"), C.bLocal ? TEXT("Observed partition-cell component; scope inherited from original") : TEXT("Original component"));
    Entry.AddFact(TEXT("Scope rule"),
                  TEXT("Partitioned original in persistent level = global grid; otherwise local. Local does not mean small or POI-owned. Unresolved original = unknown."));
}

// The first three content names in alphabetical order, and how many more there are.
FString SummarizeContent(TArray<FString> Names)
{
    if (Names.IsEmpty()) return TEXT("Content not identified");
    // The list was passed by value, so sorting it leaves the scan's own order untouched. Case is
    // ignored, so "rock" and "Tree" sort by letter.
    Names.Sort([](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
    TArray<FString> First;
    for (int32 Index = 0; Index < Names.Num() && Index < 3; ++Index) First.Add(Names[Index]);
    FString Summary = FString::Join(First, TEXT(", "));
    // Five names give the first three followed by "(+2 types)"; three or fewer get no suffix.
    if (Names.Num() > 3) Summary += FString::Printf(TEXT(" (+%d types)"), Names.Num() - 3);
    return Summary;
}

FString LocationContext(const URZ_Location& Location)
{
    const URZ_LocationPrimaryDataAsset* Asset = Location.GetLocationAsset();
    const FString Display = Asset ? Asset->DisplayName.ToString() : FString();
    // Falls back to the instance name when the asset is missing or its display name is empty.
    return Display.IsEmpty() ? Location.GetLocationName() : Display;
}

// Turns one classified component into a frame entry: placement and state first, then the PCG
// fields, the resource scan, the label and, for the exactly selected component, the detailed
// facts. The entry is handed to the frame at the very end.
void Observe(FRZ_WorldDebugFrame& Frame, const UWorld& World, const FClassified& C, const TMap<const ULevel*, const URZ_Location*>& Locations,
             FRZ_WorldDebugPCGSelection& Selection, bool bInContentScope)
{
    UPCGComponent& Component = *C.Component;
    const bool bPlaced = C.IsPlaced();
    FRZ_WorldDebugEntry Entry;
    // An unplaced component has no usable box, so it gets the origin as a placeholder, and
    // bHasPosition below tells that this is no real position.
    MakeWorldDebugActorEntry(Entry, &Component, ERZ_WorldDebugLayer::PCG, bPlaced ? C.Bounds.GetCenter() : FVector::ZeroVector);
    const AActor* Reference = C.ReferenceActor();
    // The level is taken from the original's owner when there is one, so a cell is credited to the
    // location that holds its original and not to the level of the partition actor.
    const URZ_Location* const* Owning = Reference->GetLevel() ? Locations.Find(Reference->GetLevel()) : nullptr;
    const URZ_Location* Location = Owning ? *Owning : nullptr;
    Entry.ContextName = Location ? LocationContext(*Location) : Reference->GetName();
    Entry.bHasPosition = bPlaced;
    if (bPlaced)
    {
        const FVector Size = C.Bounds.GetSize();
        // Stored as half sizes: a footprint 4000 wide gives 2000.
        Entry.Extent = FVector2D(Size.X * 0.5, Size.Y * 0.5);
    }
    // An outstanding task outranks the generated flag, so a component that is being regenerated
    // shows as generating although it still has its earlier result.
    Entry.State = Component.GetGenerationTaskId() != InvalidPCGTaskId ? ERZ_WorldDebugState::Generating
                : Component.bGenerated                                 ? ERZ_WorldDebugState::Present
                                                                       : ERZ_WorldDebugState::Absent;
    // Only a component that differs from its original gets a parent; an original would otherwise
    // become its own parent.
    if (C.bOriginalAvailable && C.Original != &Component) Entry.Parent = WorldDebugObjectKey(C.Original);

    FRZ_WorldDebugPCGData& PCG = Entry.PCG;
    // Without a usable original the scope keeps its default, because scope is a property of the
    // original and cannot be judged from the cell.
    if (C.bOriginalAvailable)
    {
        const AActor* OriginalOwner = C.Original->GetOwner();
        PCG.PCGScope = C.Original->IsPartitioned() && OriginalOwner->GetLevel() == World.PersistentLevel ? ERZ_WorldDebugPCGScope::GlobalGrid
                                                                                                         : ERZ_WorldDebugPCGScope::LocalComponent;
        PCG.PCGOriginal = WorldDebugObjectKey(C.Original);
        PCG.PCGOriginalLabel = (OriginalOwner ? OriginalOwner->GetName() : FString(TEXT("None"))) + TEXT(" / ") + C.Original->GetName();
    }
    PCG.PCGTrigger = TriggerOf(Component.GenerationTrigger);
    if (C.bLocal) PCG.PCGGridSize = Component.GenerationGridSize;
    // Requires a nonzero grid and placement, so empty coordinates mean unknown and not cell zero.
    if (C.bLocal && bPlaced && C.Partition && C.Partition->GetPCGGridSize() != 0) PCG.PCGCellCoordinates = C.Partition->GetGridCoord().ToString();
    // The two flags exclude each other. With neither set, the component is an unpartitioned
    // original, labelled "standalone" below.
    PCG.bPCGDomain = Component.IsPartitioned() && !C.bLocal;
    PCG.bPCGCell = C.bLocal;
    PCG.bPCGPartitionBoundsOnly = C.bOriginalUnresolved;
    PCG.PCGPlacementIssue = C.Issue;
    if (bPlaced && C.bBrush)
    {
        PCG.bPCGBrushBounds = true;
        PCG.PCGBrushCenter = C.Bounds.GetCenter();
        PCG.PCGBrushExtent = C.Bounds.GetExtent();
    }
    PCG.bPCGGenerated = Component.bGenerated;
    PCG.PCGOutputs = Component.GetGeneratedGraphOutput().TaggedData.Num();

    FRZ_WorldDebugCaptureContext& Context = Frame.GetCaptureContext(const_cast<UWorld*>(&World));
    // Passes the entry on while it is still being built: its resource fields, content summary and
    // label are filled in afterwards.
    Selection.BeginComponent(Component, Entry, C.bExactlySelected, bInContentScope);
    FRZ_WorldDebugContentScan& Scan = Selection.GetScan();
    // Managed resources are read only when the context allows it. Otherwise a component in content
    // scope is counted as unresolved, so that its missing content is not taken for empty content.
    if (Context.CanReadManagedResources(&Component))
    {
        PCG.bResourcesAvailable = true;
        PCG.PCGResources = 0;
        if (bInContentScope) Selection.Content.bPCGContentSampled = true;
        Context.ForEachManagedResource(&Component, [&Scan](UPCGManagedResource& Resource) { ScanPCGManagedResource(Scan, &Resource); });
    }
    else if (bInContentScope)
    {
        ++Selection.Content.PCGContentUnresolved;
    }
    Entry.ContentSummary = SummarizeContent(Scan.ContentNames);

    // The cell size goes from centimetres to metres, so a grid of 25600 reads "256 m cells".
    const FString Grid = PCG.bPCGDomain ? FString(TEXT("domain"))
                       : C.bLocal       ? FString::Printf(TEXT("%.0f m cells"), Component.GenerationGridSize * 0.01)
                                        : FString(TEXT("standalone"));
    const UPCGGraph* Graph = Component.GetGraph();
    const FString Base = Graph ? Graph->GetName() : C.Owner->GetName() + TEXT(" / PCG");
    // The identity uses the graph's full path, so two graphs with the same short name stay apart.
    // The profile uses the short name and is meant for display.
    PCG.PCGIdentity = (Graph ? Graph->GetPathName() : FString(TEXT("None"))) + TEXT(" / ") + Grid;
    PCG.PCGProfile = Base + TEXT(" / ") + Grid;
    Entry.Label = PCG.PCGProfile;
    // Coordinates go into the label but not the profile, so the cells of one graph and grid size
    // share a profile while their labels differ.
    if (!PCG.PCGCellCoordinates.IsEmpty()) Entry.Label += TEXT(" / ") + PCG.PCGCellCoordinates;
    if (C.bOriginalUnresolved) Entry.Label += TEXT(" / original unresolved");
    if (!bPlaced) Entry.Label += TEXT(" / not placed");

    FRZ_WorldDebugFact& Trigger = Entry.Facts.Emplace_GetRef(TEXT("Generation trigger"), TriggerName(Component.GenerationTrigger));
    // Kept out of the inspector rows but retained in summaries; both flags are set through the
    // reference before another fact is added, since growth of the array could invalidate it.
    Trigger.bShowInInspector = false;
    Trigger.bRetainInSummary = true;

    if (C.bExactlySelected)
    {
        AddDiagnostics(Entry, C, World, Location, Scan);
        // The bounds report compares against the captured box, which exists only for a placed
        // component.
        if (bPlaced)
        {
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
            DescribeWorldDebugPCGBounds(Component, C.Bounds, Entry);
        }
    }
    Frame.AddEntry(MoveTemp(Entry));
}
}

// Maps loaded levels to locations, prepares the selection, then classifies, filters and observes
// each component, and finally lets the selection attribute what it gathered. It runs for the PCG
// layer and also for content queries with that layer hidden; in the second case only components in
// content scope become entries.
void CaptureWorldDebugPCGComponents(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_PCGProvider");
    if (!World) return;

    TMap<const ULevel*, const URZ_Location*> Locations;
    if (const URZ_LocationsWorldSubsystem* Subsystem = URZ_LocationsWorldSubsystem::Get(World))
    {
        TArray<URZ_Location*> All;
        Subsystem->GetAllLocations(All);
        for (const URZ_Location* Location : All)
        {
            if (!IsValid(Location) || !IsValid(Location->GetLocationAsset())) continue;
            const ULevelStreamingDynamic* Streaming = Location->GetStreamingDynamic();
            // Locations are indexed by their loaded level, which is how Observe finds them. One
            // whose level is not loaded is left out, as no component can refer to that level yet.
            if (const ULevel* Level = Streaming ? Streaming->GetLoadedLevel() : nullptr) Locations.Add(Level, Location);
        }
    }

    FRZ_WorldDebugPCGSelection Selection;
    // Must come before the loop, which asks the selection for nearby candidates and passes it each
    // observed component.
    Selection.Prepare(*World, Bounds, Frame);
    const bool bWantsPCG = (Frame.Query.LayerMask & PCGBit) != 0;
    int32 Unplaced = 0;
    int32 Unresolved = 0;

    const TArray<UPCGComponent*> Components = Frame.GetCaptureContext(World).GetAllPCGComponents();
    for (UPCGComponent* Component : Components)
    {
        // The list may hold templates or components of other worlds; neither belongs in this
        // capture.
        if (!IsValid(Component) || Component->IsTemplate() || Component->GetWorld() != World) continue;
        AActor* Owner = Component->GetOwner();
        if (!IsLiveActor(Owner)) continue;
        const FClassified C = Classify(*Component, *Owner, *World, Frame.Query);
        // The area filter drops only placed, unselected components. An unplaced one has no box to
        // test and stays, so its problem can be reported.
        if (C.IsPlaced() && !C.bSelected && !OverlapsXY(C.Bounds, Bounds)) continue;
        // A selected component is in scope even when unplaced; any other needs a box near a
        // candidate. The placement test comes first because the box is meaningless without it.
        const bool bInContentScope = C.bSelected || (C.IsPlaced() && Selection.FindCandidateNear(C.Bounds));
        if (!bWantsPCG && !bInContentScope) continue;
        if (bInContentScope) ++Selection.SelectionComponents;
        // Counted after the filters, so both totals describe components that really became
        // entries.
        if (!C.IsPlaced()) ++Unplaced;
        if (C.bOriginalUnresolved) ++Unresolved;
        Observe(Frame, *World, C, Locations, Selection, bInContentScope);
    }
    // Runs after the loop because it needs the results of all the components observed.
    Selection.Attribute(Frame);

    // With the layer hidden the counts cover only part of the components, so no availability notes
    // are written.
    if (!bWantsPCG) return;
    if (Unplaced > 0) Frame.Availability.Emplace(TEXT("PCG placement"), FString::Printf(TEXT("%d unplaced components; use Quick-Select"), Unplaced));
    if (Unresolved > 0) Frame.Availability.Emplace(TEXT("PCG originals"), FString::Printf(TEXT("%d unresolved"), Unresolved));
}

namespace
{
// Reads biome entries already in the frame, so it can only find those captured before this hook
// runs. Entries without a key are passed over.
bool HasSelectedBiome(const FRZ_WorldDebugFrame& Frame)
{
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (Entry.Layer == ERZ_WorldDebugLayer::Biomes && !Entry.Key.IsEmpty() && Frame.Query.IsSelected(Entry.Key)) return true;
    }
    return false;
}

FRZ_WorldDebugCaptureHook PCGHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Phase = 1;
    // Names the hook that has to be present for this one, as the PCG sources form an earlier step.
    Hook.Requires.Add(FName(TEXT("native.PCGSources")));
    Hook.Capture = [](UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
    {
        // Skips the whole pass when neither reason for it exists. A selected biome is enough even
        // with the PCG layer hidden, because its content is worked out from these components.
        if ((Frame.Query.LayerMask & PCGBit) == 0 && !HasSelectedBiome(Frame)) return;
        CaptureWorldDebugPCGComponents(World, Bounds, Frame);
    };
    return Hook;
}

// A namespace-scope object whose construction registers the hook during static initialization, so
// no other code has to call PCGHook().
const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GPCGHook(GetWorldDebugCaptureHookRegistry(), TEXT("native.PCG"), PCGHook(), 7);
}
