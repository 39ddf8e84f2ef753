// Campsite anchors on the Campsites layer (claimed, pending or waiting) and their spawn sockets on the
// Spawnpoints layer. Registered as the capture hook "native.Camps"; it also runs for the statistics
// capture, which fills the "Campsites" table from these observations.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_CampsiteSubsystem.h"

namespace
{
// Walks the actors of the frame's capture context and turns each campsite anchor inside the bounds
// into one entry, followed by one entry for each tagged component on that anchor, linked to it by
// the anchor's key. Claim state comes from two places: the anchor's own active data and the
// subsystem's pending claims, which are gathered into a set before the walk. Longer text is built
// just for the entry whose key equals the selected key, so an unselected camp costs little. The
// registration object at the end hands the capture function to the hook registry.
constexpr uint32 CampsMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Spawnpoints) | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Campsites);
const TCHAR* const UnavailableNote = TEXT("Campsite anchors counted; runtime claim state is unavailable in this world.");

FString NameOrNone(const UObject* Object)
{
    return Object ? Object->GetName() : FString(TEXT("None"));
}

// Reads Radius and OuterRadius back from the entry, so the caller has to fill them first. Now must
// be the world's time in seconds, because dormancy end times are compared with it.
void AddAnchorDetails(FRZ_WorldDebugEntry& Entry, const ARZ_CampsiteAnchorActor& Anchor, const URZ_CampsiteSubsystem* Campsites, bool bGameWorld,
                      double Now)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.AddFact(TEXT("Active data: ") + NameOrNone(Anchor.ActiveCampsiteData.Get()));
    TArray<FString> TagNames;
    for (const FGameplayTag& Tag : Anchor.SupportedCampsiteTags) TagNames.Add(Tag.GetTagName().ToString());
    Entry.AddFact(TEXT("Supported tags: ") + FString::Join(TagNames, TEXT(", ")));
    if (bGameWorld)
    {
        // Radii are held in centimeters; a claim radius of 15000 prints as 150.0 m.
        Entry.AddFact(FString::Printf(TEXT("Claim / release: %.1f / %.1f m"), Entry.Radius * 0.01, Entry.OuterRadius * 0.01));
    }
    else
    {
        Entry.AddFact(TEXT("Claim / release: unavailable in editor capture"));
    }
    Entry.AddFact(FString(), TEXT("Unclaimed camps retry automatically after tag dormancy ends"));
    if (!bGameWorld)
    {
        Entry.AddFact(TEXT("Editor observation"), TEXT("Anchor and socket transforms only; runtime claims and ranges unavailable."));
    }
    // Says outright that claims and dormancy are unknown, since leaving the lines out would read
    // as a camp with no claims and no dormant tags.
    if (!Campsites)
    {
        Entry.AddFact(TEXT("Server pending claims / dormancy: unavailable"));
        return;
    }
    for (const FPendingCampsiteClaim& Claim : Campsites->PendingClaims)
    {
        // A claim whose anchor no longer resolves gives null and matches nothing. The loop does
        // not stop at the first match, so several claims on one anchor each add a line.
        if (Claim.AnchorActor.Get() != &Anchor) continue;
        Entry.State = ERZ_WorldDebugState::Pending;
        Entry.AddFact(TEXT("Pending assets: ") + NameOrNone(Claim.CampsiteData.Get()));
    }
    for (const TPair<FGameplayTag, float>& Dormant : Campsites->DormantTags)
    {
        // The match is exact: a dormant parent tag is not reported for an anchor that lists just a
        // child of it.
        if (!Anchor.SupportedCampsiteTags.HasTagExact(Dormant.Key)) continue;
        // The stored value is the world time at which dormancy ends. With 130 stored and Now at
        // 100 the line shows 30.0 s; a stored 90 has already passed and is held at 0.0.
        const double Left = FMath::Max(0.0, static_cast<double>(Dormant.Value) - Now);
        Entry.AddFact(FString::Printf(TEXT("Tag %s dormant: %.1f s at capture"), *Dormant.Key.GetTagName().ToString(), Left));
    }
}

void AddSocketDetails(FRZ_WorldDebugEntry& Entry, const URZ_TaggedSceneComponent& Socket)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.AddFact(TEXT("Socket tag: ") + Socket.SocketTag.GetTagName().ToString());
    Entry.AddFact(TEXT("Position: tagged component transform"));
    Entry.AddFact(FString(), TEXT("Configured occupant offset is separate"));
    Entry.AddFact(TEXT("Spawn result / exact actor provenance: not captured"));
}

void CaptureCamps(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    // One of the two layers is enough to go on, and from there anchors and sockets are both handed
    // to the frame without a further layer check.
    if (!World || (Frame.Query.LayerMask & CampsMask) == 0) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_CampsProvider");
    const bool bGameWorld = IsWorldDebugGameWorld(World);
    const URZ_CampsiteSubsystem* Campsites = World->GetSubsystem<URZ_CampsiteSubsystem>();
    // Collected once so that each anchor needs a set lookup and not another pass over the claims.
    TSet<const ARZ_CampsiteAnchorActor*> PendingAnchors;
    if (Campsites)
    {
        for (const FPendingCampsiteClaim& Claim : Campsites->PendingClaims)
        {
            if (const ARZ_CampsiteAnchorActor* Anchor = Claim.AnchorActor.Get()) PendingAnchors.Add(Anchor);
        }
    }
    const double Now = World->GetTimeSeconds();
    // Declared outside the loop to reuse its storage; up to 24 sockets fit without a heap
    // allocation.
    TArray<URZ_TaggedSceneComponent*, TInlineAllocator<24>> Sockets;
    for (AActor* Actor : Frame.GetCaptureContext(World).GetActors())
    {
        ARZ_CampsiteAnchorActor* Anchor = Cast<ARZ_CampsiteAnchorActor>(Actor);
        if (!Anchor) continue;
        const USceneComponent* Root = Anchor->GetRootComponent();
        const FVector Position = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
        // The edges count as inside. Sockets follow their anchor: those of a skipped anchor are
        // skipped too, and those of a captured anchor are kept even when they lie outside the
        // bounds.
        if (Position.X < Bounds.Min.X || Position.X > Bounds.Max.X || Position.Y < Bounds.Min.Y || Position.Y > Bounds.Max.Y) continue;

        FRZ_WorldDebugEntry Entry;
        MakeWorldDebugActorEntry(Entry, Anchor, ERZ_WorldDebugLayer::Campsites, Position);
        const bool bClaimed = Anchor->ActiveCampsiteData != nullptr;
        Entry.bCampDetail = true;
        Entry.StatsActive = bClaimed;
        Entry.bActive = bClaimed;
        if (!bGameWorld || !Campsites) Entry.UnavailableNote = UnavailableNote;
        // Outside a game world claims are unknown, so the anchor counts as Present for merely
        // existing. In a game world an unclaimed anchor is Absent.
        Entry.State = !bGameWorld || bClaimed ? ERZ_WorldDebugState::Present : ERZ_WorldDebugState::Absent;
        // Has to come after the line above, because a pending claim overrides both Present and
        // Absent.
        if (PendingAnchors.Contains(Anchor)) Entry.State = ERZ_WorldDebugState::Pending;
        // An anchor without streaming settings has no ranges: they stay 0 and the anchor says why.
        const URZ_CampsiteStreamingSettings* Settings = Anchor->StreamingSettings.Get();
        if (bGameWorld && Settings)
        {
            Entry.Radius = Settings->ClaimRadius;
            Entry.OuterRadius = Settings->ReleaseRadius;
        }
        // Runs after the ranges are set and before the entry is moved into the frame, as the
        // details print those ranges.
        if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey))
        {
            AddAnchorDetails(Entry, *Anchor, Campsites, bGameWorld, Now);
            if (bGameWorld && !Settings) Entry.AddFact(TEXT("Streaming settings"), TEXT("None; claim and release ranges unknown"));
        }
        // Copied before the move below empties the entry; the sockets still need the key as their
        // parent.
        const FString AnchorKey = Entry.Key;
        Frame.AddEntry(MoveTemp(Entry));

        Sockets.Reset();
        Anchor->GetComponents(Sockets);
        for (URZ_TaggedSceneComponent* Socket : Sockets)
        {
            FRZ_WorldDebugEntry SocketEntry;
            MakeWorldDebugActorEntry(SocketEntry, Socket, ERZ_WorldDebugLayer::Spawnpoints, Socket->GetComponentLocation());
            SocketEntry.ContextName = Anchor->GetName();
            SocketEntry.Parent = AnchorKey;
            SocketEntry.bCampDetail = true;
            SocketEntry.State = ERZ_WorldDebugState::Present;
            if (RZWorldDebug::KeysEqual(SocketEntry.Key, Frame.Query.SelectedKey)) AddSocketDetails(SocketEntry, *Socket);
            Frame.AddEntry(MoveTemp(SocketEntry));
        }
    }
}

FRZ_WorldDebugCaptureHook CampsHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = &CaptureCamps;
    Hook.bStats = true;
    return Hook;
}

// Constructed during static initialisation, which is why CampsHook just fills a plain struct and
// touches no engine objects.
const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GCampsHook(GetWorldDebugCaptureHookRegistry(), TEXT("native.Camps"), CampsHook(), 5);
}
