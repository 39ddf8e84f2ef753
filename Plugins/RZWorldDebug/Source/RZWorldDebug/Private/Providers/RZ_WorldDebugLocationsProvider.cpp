// The registered locations on the Locations layer, with the load state of their content instance,
// and the streaming ranges around the location generation sources on the LocationSources layer
// (one per source and distinct streaming distance). Registered as the capture hook "native.Locations".

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugLocationDetails.h"
#include "Components/SceneComponent.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_Location.h"
#include "RZ_LocationGenSource.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugInspectorPanel.h"
#include "UObject/UnrealType.h"

#include <algorithm>
#include <limits>
#include <map>

namespace
{
// Reads the location registry of the world and its list of generation sources, and reduces the
// sources to those that are live, with a position sampled once per capture. Both outputs use that
// same list: the range entries, one per source and distance, and the location entries, which count
// the sources in range and find the nearest. Ranges are captured first, because the function
// returns early when the Locations layer is not wanted. The selected entry alone gets detail text
// and a teleport command, and the permit at the end checks that command's argument against the
// local registry.
constexpr uint32 LocationsMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Locations) | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::LocationSources);
constexpr int32 MaxTypeFacts = 16;
// Used both as the command on the selected entry and as the name of the permit, so the two cannot
// drift apart.
constexpr const TCHAR* LocationTeleportCommand = TEXT("tw.Location.TeleportToLocation");

// Lives only for the duration of one capture: the component pointer is borrowed and does not keep
// the object alive.
struct FUsableSource
{
    URZ_LocationGenSource* Component = nullptr;
    FVector Position = FVector::ZeroVector;
};

// The service's generation sources, read through its reflection data: a property "GenSources" (own or
// inherited) that is an array of object references. False when there is no such property.
bool ReadGenSources(const URZ_LocationsWorldSubsystem& Locations, TArray<UObject*>& OutSources)
{
    for (TFieldIterator<FProperty> It(Locations.GetClass()); It; ++It)
    {
        const FArrayProperty* Array = CastField<FArrayProperty>(*It);
        // A property of that name that is not an array is passed over and the search goes on,
        // whereas an array of something other than objects ends it with false.
        if (!Array || It->GetFName() != FName(TEXT("GenSources"))) continue;
        const FObjectPropertyBase* Inner = CastField<FObjectPropertyBase>(Array->Inner);
        if (!Inner) return false;
        FScriptArrayHelper Helper(Array, Array->ContainerPtrToValuePtr<void>(&Locations));
        // Null slots are copied as well and are rejected later by IsUsableSource. An empty array
        // still returns true, which keeps "no sources" apart from "sources unknown".
        for (int32 Index = 0; Index < Helper.Num(); ++Index) OutSources.Add(Inner->GetObjectPropertyValue(Helper.GetRawPtr(Index)));
        return true;
    }
    return false;
}

// The position may be used only when this returns true; on failure it can be unset or not finite.
bool IsUsableSource(const URZ_LocationGenSource* Source, FVector& OutPosition)
{
    // Accepts null, which is what a failed cast in CaptureLocations passes in.
    if (!IsValid(Source) || !Source->IsRegistered()) return false;
    const AActor* Owner = Source->GetOwner();
    // Sources on actors that have not begun play are left out, which also leaves out those placed
    // in an editor world.
    if (!IsValid(Owner) || !Owner->HasActorBegunPlay()) return false;
    const USceneComponent* Root = Owner->GetRootComponent();
    if (!IsValid(Root) || !Root->IsRegistered()) return false;
    OutPosition = Source->GetSourceLocation();
    // A NaN would make each later distance comparison false and the source would look out of range
    // without any hint why.
    return !OutPosition.ContainsNaN();
}

// Height does not count: from (0, 0, 0) to (3000, 4000, 9000) the result is 5000.
double DistanceXY(const FVector& A, const FVector& B)
{
    return FVector2D(A.X - B.X, A.Y - B.Y).Size();
}

// The asset name stands in when no display name is set, so a type is not listed as a blank.
FString TypeName(const URZ_LocationPrimaryDataAsset& Asset)
{
    const FString Display = Asset.DisplayName.ToString();
    return Display.IsEmpty() ? Asset.GetName() : Display;
}

void SortIgnoringCase(TArray<FString>& Texts)
{
    // Stable, so texts that differ only in letter case keep the order they arrived in.
    std::stable_sort(Texts.GetData(), Texts.GetData() + Texts.Num(),
                     [](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
}

void AddRangeDetails(FRZ_WorldDebugEntry& Entry, const URZ_LocationGenSource& Source, int32 Distance, bool bStreaming,
                     const TArray<const URZ_LocationPrimaryDataAsset*>& Group)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.AddFact(TEXT("System"), TEXT("RZLocations"));
    Entry.AddFact(TEXT("Source"), Source.GetPathName());
    Entry.AddFact(TEXT("XY threshold"), FString::Printf(TEXT("%.0f m"), Distance * 0.01));
    Entry.AddFact(TEXT("Streaming enabled"), bStreaming ? TEXT("Yes") : TEXT("No"));
    Entry.AddFact(TEXT("Location types"), FString::FromInt(Group.Num()));
    TArray<FString> Paths;
    for (const URZ_LocationPrimaryDataAsset* Asset : Group) Paths.Add(Asset->GetPathName());
    SortIgnoringCase(Paths);
    for (int32 Index = 0; Index < Paths.Num() && Index < MaxTypeFacts; ++Index) Entry.AddFact(TEXT("Location type"), Paths[Index]);
    // Twenty types give 16 path lines and an omitted count of 4. Sorting comes first, so the lines
    // shown are the first ones alphabetically.
    if (Paths.Num() > MaxTypeFacts) Entry.AddFact(TEXT("Types omitted"), FString::FromInt(Paths.Num() - MaxTypeFacts));
    Entry.AddFact(TEXT("Range meaning"),
                  TEXT("Location StreamingDistance\nCurrent source position; XY threshold\nAlways-loaded types excluded\nLoad history unavailable"));
}

// Groups are built from all registered locations, not just those inside the bounds, because a
// source's range applies wherever the locations are.
void CaptureRanges(const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame, const TArray<URZ_Location*>& All, const TArray<FUsableSource>& Sources)
{
    // Distance -> the assets streamed at it, each once.
    std::map<int32, TArray<const URZ_LocationPrimaryDataAsset*>> Groups;
    for (const URZ_Location* Location : All)
    {
        const URZ_LocationPrimaryDataAsset* Asset = IsValid(Location) ? Location->GetLocationAsset() : nullptr;
        // Always-loaded types do not depend on distance, and a distance of zero or less has no
        // ring to draw.
        if (!IsValid(Asset) || Asset->AlwaysLoaded || Asset->StreamingDistance <= 0) continue;
        // The first use of a distance creates its group. Many locations can share one asset: ten
        // locations of two types, all at 30000, give a single group of two.
        Groups[Asset->StreamingDistance].AddUnique(Asset);
    }
    const IConsoleVariable* Streaming = IConsoleManager::Get().FindConsoleVariable(TEXT("Locations.EnableStreaming"));
    // If the console variable does not exist, streaming is reported as off.
    const bool bStreaming = Streaming && Streaming->GetBool();
    for (const FUsableSource& Source : Sources)
    {
        // The map is ordered by distance, so a source with types at 20000 and 50000 gets two
        // entries, the smaller one first.
        for (const auto& [Distance, Group] : Groups)
        {
            const double D = Distance;
            // The distance is passed as the extent on both axes so that a ring can reach into the
            // capture area while its source stands outside.
            if (!IsInWorldDebugCaptureBounds(Bounds, FVector2D(Source.Position.X, Source.Position.Y), FVector2D(D, D))) continue;
            const AActor* Owner = Source.Component->GetOwner();
            FRZ_WorldDebugEntry Entry;
            MakeWorldDebugActorEntry(Entry, Source.Component, ERZ_WorldDebugLayer::LocationSources, Source.Position);
            // The rings of one source start from the same object key. The suffix, such as
            // ":location-range:50000", makes each one selectable, and it must be in place before
            // the comparison with the selected key below.
            Entry.Key += FString::Printf(TEXT(":location-range:%d"), Distance);
            Entry.Label = FString::Printf(TEXT("Locations / %.0f m"), D * 0.01);
            Entry.ContextName = Owner->GetName();
            // The parent is the actor that owns the source component, not the component itself.
            Entry.Parent = WorldDebugObjectKey(Owner);
            Entry.Radius = D;
            Entry.Location.bHasDistance = true;
            Entry.Location.LocationDistance = Distance;
            Entry.bActive = bStreaming;
            Entry.State = bStreaming ? ERZ_WorldDebugState::Present : ERZ_WorldDebugState::Absent;
            TArray<FString> Names;
            for (const URZ_LocationPrimaryDataAsset* Asset : Group) Names.Add(TypeName(*Asset));
            SortIgnoringCase(Names);
            // The minimum keeps the copy within the array when there are fewer than three names.
            // Five names show three, followed by "(+2 types)".
            TArray<FString> Shown(Names.GetData(), FMath::Min(3, Names.Num()));
            Entry.ContentSummary = FString::Join(Shown, TEXT(", "));
            if (Names.Num() > 3) Entry.ContentSummary += FString::Printf(TEXT(" (+%d types)"), Names.Num() - 3);
            if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey)) AddRangeDetails(Entry, *Source.Component, Distance, bStreaming, Group);
            Frame.AddEntry(MoveTemp(Entry));
        }
    }
}

// The caller has already checked that the location is valid and inside the bounds. All locations
// are passed along because the placement details compare the selected one with the others.
void CaptureLocation(UWorld* World, FRZ_WorldDebugFrame& Frame, URZ_Location& Location, const TArray<URZ_Location*>& All, const TArray<FUsableSource>& Sources,
                     bool bSourcesObserved)
{
    const FVector Position = Location.GetWorldPosition();
    const URZ_LocationPrimaryDataAsset* Asset = Location.GetLocationAsset();
    const bool bLiveAsset = IsValid(Asset);
    const ULevelStreamingDynamic* Streaming = Location.GetStreamingDynamic();

    FRZ_WorldDebugEntry Entry;
    MakeWorldDebugActorEntry(Entry, &Location, ERZ_WorldDebugLayer::Locations, Position);
    Entry.Label = Location.GetLocationName();
    Entry.ContextName = bLiveAsset ? Asset->DisplayName.ToString() : FString();
    const bool bLoaded = Streaming && Streaming->GetLoadedLevel();
    const bool bRequested = Streaming && Streaming->ShouldBeLoaded();
    // Loaded is tested first, so a level that is still in memory after its request was dropped
    // counts as Present. Pending means requested but not loaded yet, and without a streaming
    // object the state is Absent.
    Entry.State = bLoaded ? ERZ_WorldDebugState::Present : bRequested ? ERZ_WorldDebugState::Pending : ERZ_WorldDebugState::Absent;
    // Visibility is kept apart from loading: a loaded but hidden level is Present and not active.
    Entry.bActive = Streaming && Streaming->IsLevelVisible();
    const bool bSelected = RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey);
    if (bSelected)
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
        Entry.AddFact(FString::Printf(TEXT("Loaded: %s"), bLoaded ? TEXT("yes") : TEXT("no")));
        Entry.AddFact(FString::Printf(TEXT("Visible: %s"), Entry.bActive ? TEXT("yes") : TEXT("no")));
        Entry.AddFact(TEXT("Generation: registered location; placement-stage history unavailable"));
        Entry.AddFact(TEXT("World position (cm)"), FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Position.X, Position.Y, Position.Z));
        Entry.AddFact(TEXT("Location asset"), bLiveAsset ? Asset->GetPathName() : FString(TEXT("None")));
    }
    if (bLiveAsset)
    {
        if (bSelected)
        {
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
            // Called after the entry's position is set, which the placement distances need, and
            // before the distance and source fields below are filled.
            BuildWorldDebugLocationDetails(World, Location, All, Entry);
        }
        // Refers into the entry, so it must not be used once the entry has been moved into the
        // frame.
        FRZ_WorldDebugLocationData& Data = Entry.Location;
        Data.LocationType = Asset->GetPathName();
        Data.bLocationAlwaysLoaded = Asset->AlwaysLoaded;
        Data.bHasDistance = true;
        Data.LocationDistance = Asset->StreamingDistance;
        // Lets a reader tell zero sources in range from a source list that could not be read.
        Data.bSourcesObserved = bSourcesObserved;
        // Starts at the largest value so that the first source becomes the nearest.
        double Nearest = std::numeric_limits<double>::max();
        for (const FUsableSource& Source : Sources)
        {
            const double Distance = DistanceXY(Source.Position, Position);
            // The limit itself counts as in range. With a streaming distance of 30000 and sources
            // at 12000 and 45000, the count is 1 and the nearest is 12000.
            if (Distance <= Asset->StreamingDistance) ++Data.LocationSourcesInRange;
            // Kept separate from the range test, so the nearest source is known even when none is
            // in range.
            if (Distance < Nearest)
            {
                Nearest = Distance;
                Data.bHasNearestSource = true;
                Data.LocationNearestSource = Distance;
            }
        }
        if (bSelected)
        {
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
            Entry.AddFact(TEXT("Load policy"), Asset->AlwaysLoaded ? TEXT("Always loaded") : TEXT("Distance"));
            // The counter is 0 as well when the source list could not be read, so that case is
            // written as unknown.
            Entry.AddFact(TEXT("Sources in range"), bSourcesObserved ? FString::FromInt(Data.LocationSourcesInRange) : FString(TEXT("Unknown")));
            Entry.AddFact(TEXT("Nearest source"), Data.bHasNearestSource ? FString::Printf(TEXT("%.0f m"), Data.LocationNearestSource * 0.01)
                                                                         : FString(TEXT("None observed")));
            Entry.AddFact(TEXT("Load requested"), bRequested ? TEXT("Yes") : TEXT("No"));
            Entry.AddFact(TEXT("Range observation"), TEXT("Current XY overlap\nLoad history unavailable"));
            Entry.AddFact(TEXT("Level asset"), Asset->Level.ToSoftObjectPath().ToString());
            Entry.AddFact(TEXT("Streaming distance"), Asset->AlwaysLoaded ? FString(TEXT("Always loaded"))
                                                                          : FString::Printf(TEXT("%.0f m"), Asset->StreamingDistance * 0.01));
        }
    }
    if (bSelected)
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
        // Set even when the location has no live asset, since the command needs just the
        // location's name.
        Entry.Command = LocationTeleportCommand;
        Entry.Arguments = {Entry.Label};
    }
    Frame.AddEntry(MoveTemp(Entry));
}

void CaptureLocations(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    if (!World || (Frame.Query.LayerMask & LocationsMask) == 0) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_LocationsProvider");
    const URZ_LocationsWorldSubsystem* Locations = World->GetSubsystem<URZ_LocationsWorldSubsystem>();
    // Reported as unavailable so that an empty layer is not taken for a world without locations.
    if (!Locations)
    {
        Frame.Availability.Emplace(TEXT("Location registry"), TEXT("Unavailable"));
        return;
    }
    TArray<URZ_Location*> All;
    Locations->GetAllLocations(All);

    TArray<UObject*> Listed;
    // Read whichever of the two layers is wanted, because location entries need the sources too.
    const bool bSourcesObserved = ReadGenSources(*Locations, Listed);
    TArray<FUsableSource> Sources;
    for (UObject* Object : Listed)
    {
        FUsableSource Source;
        Source.Component = Cast<URZ_LocationGenSource>(Object);
        if (IsUsableSource(Source.Component, Source.Position)) Sources.Add(Source);
    }

    if (Frame.Query.WantsLayer(ERZ_WorldDebugLayer::LocationSources))
    {
        if (bSourcesObserved)
        {
            CaptureRanges(Bounds, Frame, All, Sources);
        }
        else
        {
            // Without the list no ranges can be drawn, and the note says why the layer is empty.
            Frame.Availability.Emplace(TEXT("Location ranges"), TEXT("Source registry unavailable"));
        }
    }
    if (!Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Locations)) return;

    int32 Registered = 0;
    int32 Inside = 0;
    // The extremes start the wrong way round so that the first location sets both. They mean
    // nothing until then, which is why they are printed below only when something was registered.
    FVector2D Min(std::numeric_limits<double>::max());
    FVector2D Max(std::numeric_limits<double>::lowest());
    for (URZ_Location* Location : All)
    {
        if (!IsValid(Location)) continue;
        const FVector Position = Location->GetWorldPosition();
        ++Registered;
        Min = FVector2D(FMath::Min(Min.X, Position.X), FMath::Min(Min.Y, Position.Y));
        Max = FVector2D(FMath::Max(Max.X, Position.X), FMath::Max(Max.Y, Position.Y));
        // The registered count and the extremes are updated before this check and so cover the
        // whole registry, while the inside count covers the capture area. Positions on the edge
        // are inside.
        if (Position.X < Bounds.Min.X || Position.X > Bounds.Max.X || Position.Y < Bounds.Min.Y || Position.Y > Bounds.Max.Y) continue;
        ++Inside;
        CaptureLocation(World, Frame, *Location, All, Sources, bSourcesObserved);
    }
    Frame.Availability.Emplace(TEXT("Registered locations"), FString::FromInt(Registered));
    Frame.Availability.Emplace(TEXT("Inside capture"), FString::FromInt(Inside));
    if (Registered > 0)
    {
        // Converted from centimeters: -250000 to 400000 prints as "-2500 .. 4000".
        Frame.Availability.Emplace(TEXT("Registry X (m)"), FString::Printf(TEXT("%.0f .. %.0f"), Min.X * 0.01, Max.X * 0.01));
        Frame.Availability.Emplace(TEXT("Registry Y (m)"), FString::Printf(TEXT("%.0f .. %.0f"), Min.Y * 0.01, Max.Y * 0.01));
    }
}

FRZ_WorldDebugCaptureHook LocationsHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = &CaptureLocations;
    return Hook;
}

const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GLocationsHook(GetWorldDebugCaptureHookRegistry(), TEXT("native.Locations"), LocationsHook(), 4);

// The teleport command a selected location carries, allowed for a peer's frame when its argument names a
// location registered in this process's world.
bool IsLocalLocationName(URZ_WorldDebugSession& Session, const FString& Name)
{
    // Without a world or a location registry the answer is false, so the name is refused.
    UWorld* World = Session.GetWorld();
    const URZ_LocationsWorldSubsystem* Locations = World ? World->GetSubsystem<URZ_LocationsWorldSubsystem>() : nullptr;
    if (!Locations) return false;
    TArray<URZ_Location*> All;
    Locations->GetAllLocations(All);
    for (const URZ_Location* Location : All)
    {
        // Letter case is ignored, and one valid location with the name is enough, even if several
        // share it.
        if (IsValid(Location) && Location->GetLocationName().Equals(Name, ESearchCase::IgnoreCase)) return true;
    }
    return false;
}

// Both the registry name and the permit's own command field use the constant that CaptureLocation
// puts on the entry. The constant is fixed at compile time, so it is ready when this object is
// built during static initialisation.
const TRZ_WorldDebugRegistration<FRZ_WorldDebugCommandPermit> GLocationTeleportPermit(GetWorldDebugCommandPermitRegistry(), LocationTeleportCommand,
                                                                                       FRZ_WorldDebugCommandPermit{LocationTeleportCommand, &IsLocalLocationName}, 0);
}
