/*
 * Runs a player's debug session and the window around it. On each tick the session refreshes the
 * map background, builds a query from preferences, selection and hover, and fills CurrentFrame
 * from a local capture or from the server's report held by the transport. Taking over a frame
 * reorders its entries, rebuilds the key index and raises Revision, while changing the selection
 * zeroes NextCaptureTime to bring the next capture forward. Travel clicks wait for the core
 * ticker. The local-player subsystem creates and tears down window and input layer together, and a
 * cheat-manager extension gives players their transport on the host.
 */
#include "Session/RZ_WorldDebugSession.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugServices.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Pawn.h"
#include "Containers/Ticker.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Internationalization/TextCase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "GameFramework/GameStateBase.h"
#include "RZ_MapManager.h"
#include "Transport/RZ_WorldDebugTransport.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "RZWorldDebugLog.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"
#include "Engine/Console.h"
#include "Engine/GameViewportClient.h"
#include "Framework/Application/SlateApplication.h"
#include "RZ_ConsoleSubsystem.h"
#include "UI/RZ_WorldDebugWindow.h"
#include "Components/Button.h"
#include "MM.h"
#include "MMWidget.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"

#include <limits>

IMPLEMENT_CLASS(URZ_WorldDebugSession)
    .Property("BackgroundMapMaterial", &ThisClass::BackgroundMapMaterial, CPF_None);
// FUNC_Exec makes the function callable by name from the console, besides the call made when the
// extension is added.
IMPLEMENT_CLASS(URZ_WorldDebugNetwork).Function("WorldDebugConnect", &ThisClass::WorldDebugConnect, FUNC_Exec);
IMPLEMENT_CLASS(URZ_WorldDebugInputLayer)
    .Property("FocusTarget", &ThisClass::FocusTarget, CPF_None);
IMPLEMENT_CLASS(URZ_WorldDebugSubsystem)
    .Property("Window", &ThisClass::Window, CPF_Transient)
    .Property("InputLayer", &ThisClass::InputLayer, CPF_Transient);

DEFINE_LOG_CATEGORY(LogRZWorldDebugTravel);
DEFINE_LOG_CATEGORY_STATIC(LogRZWorldDebugSession, Log, All);

// ---- Session

namespace
{
// The number after "player:": an optional sign and decimal digits, anything after them ignored; no
// digits give 0, and a number beyond int32 stops at its bound.
int32 WorldDebugSession_PlayerId(const FString& Key)
{
    constexpr int32 PrefixLength = 7;
    int32 Index = PrefixLength;
    bool bNegative = false;
    if (Index < Key.Len() && (Key[Index] == TEXT('-') || Key[Index] == TEXT('+')))
    {
        bNegative = Key[Index] == TEXT('-');
        ++Index;
    }
    int64 Value = 0;
    for (; Index < Key.Len() && Key[Index] >= TEXT('0') && Key[Index] <= TEXT('9'); ++Index)
    {
        // Capping after each digit keeps the int64 from overflowing however long the number is.
        // The cap is 2147483648, one above the int32 maximum, so that "player:-2147483648" still
        // reaches the minimum; without the sign the clamp at the end brings it down to 2147483647.
        Value = FMath::Min<int64>(Value * 10 + (Key[Index] - TEXT('0')), int64(std::numeric_limits<int32>::max()) + 1);
    }
    if (bNegative) Value = -Value;
    return static_cast<int32>(FMath::Clamp<int64>(Value, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
}

// Seconds between captures, held within 0.25 to 5: a setting of 0.1 gives 0.25, 2 stays 2 and 30
// gives 5. The map background copy uses the same interval.
double WorldDebugSession_CaptureInterval(const URZ_WorldDebugPreferences& Preferences)
{
    // A NaN interval is taken as the shortest.
    const double Interval = Preferences.CaptureInterval;
    return Interval >= 0.25 ? FMath::Min(Interval, 5.0) : 0.25;
}

// Unset and empty count as different. Once the sizes match, finding each key of A in B is enough
// to prove the sets equal, so B needs no walk of its own.
bool WorldDebugSession_SameHighlight(const std::optional<TSet<FString>>& A, const std::optional<TSet<FString>>& B)
{
    if (A.has_value() != B.has_value()) return false;
    if (!A) return true;
    if (A->Num() != B->Num()) return false;
    for (const FString& Key : *A)
    {
        if (!B->Contains(Key)) return false;
    }
    return true;
}
}

void URZ_WorldDebugSession::Initialize(APlayerController* InController, UWorld* InOverride)
{
    PlayerController = InController;
    WorldOverride = InOverride;
    // Kept apart from the weak pointer: when an override world is destroyed, GetWorld must return
    // null and not slide over to the controller's world.
    bHasWorldOverride = InOverride != nullptr;
    // The map opens on the player's pawn.
    if (const APawn* Pawn = InController ? InController->GetPawn() : nullptr)
    {
        const USceneComponent* Root = Pawn->GetRootComponent();
        const FVector Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
        ViewCenter = FVector2D(Location.X, Location.Y);
    }
    // The window opens on the view the user left: older saved settings are brought up to date and
    // the saved preset (or the custom layers) applied again.
    RestoreWorldDebugSavedView(GetWorldDebugPreferences());
}

APlayerController* URZ_WorldDebugSession::GetPlayerController() const
{
    return PlayerController.Get();
}

UWorld* URZ_WorldDebugSession::GetWorld() const
{
    if (bHasWorldOverride) return WorldOverride.Get();
    const APlayerController* Owner = PlayerController.Get();
    return Owner ? Owner->GetWorld() : nullptr;
}

// A hovered player comes first, then a selected player, then the client that owns the selected
// network actor. Hovering a player therefore changes the client in the next query without touching
// the selection.
FString URZ_WorldDebugSession::GetSelectedPlayerKey() const
{
    if (const FRZ_WorldDebugEntry* Hovered = GetHoveredEntry(); Hovered && Hovered->Layer == ERZ_WorldDebugLayer::Clients) return Hovered->Key;
    if (SelectedKey.StartsWith(TEXT("player:"), ESearchCase::IgnoreCase)) return SelectedKey;
    return SelectedNetClient;
}

void URZ_WorldDebugSession::RebuildEntryIndex()
{
    KeyToIndex.clear();
    KeyToIndex.reserve(static_cast<size_t>(CurrentFrame.Entries.Num()));
    for (int32 Index = 0; Index < CurrentFrame.Entries.Num(); ++Index)
    {
        // Keys are case-folded here and in FindEntry alike. For duplicate keys emplace keeps the
        // first index, which is also the entry that the plain walk would return.
        KeyToIndex.emplace(TW::TextCase::Folded(CurrentFrame.Entries[Index].Key.ToStdString()), Index);
    }
    // Address and count serve as a stamp for the indexed array. Replacing or resizing the entries
    // makes HasEntryIndex fail, and lookups then walk until the next rebuild; an edit inside an
    // entry doesn't change the stamp.
    IndexedEntries = CurrentFrame.Entries.GetData();
    IndexedCount = CurrentFrame.Entries.Num();
}

bool URZ_WorldDebugSession::HasEntryIndex() const
{
    return IndexedCount == CurrentFrame.Entries.Num() && IndexedEntries == CurrentFrame.Entries.GetData();
}

// Uses the index while its stamp fits the frame and walks the entries otherwise. The result points
// into CurrentFrame, so it must not be kept across a capture, which replaces the array.
const FRZ_WorldDebugEntry* URZ_WorldDebugSession::FindEntry(const FString& Key) const
{
    if (HasEntryIndex())
    {
        const auto Found = KeyToIndex.find(TW::TextCase::Folded(Key.ToStdString()));
        if (Found == KeyToIndex.end()) return nullptr;
        const FRZ_WorldDebugEntry& Entry = CurrentFrame.Entries[Found->second];
        if (RZWorldDebug::KeysEqual(Entry.Key, Key)) return &Entry;
        // Renamed in place since the rebuild: walk.
    }
    for (const FRZ_WorldDebugEntry& Entry : CurrentFrame.Entries)
    {
        if (RZWorldDebug::KeysEqual(Entry.Key, Key)) return &Entry;
    }
    return nullptr;
}

void URZ_WorldDebugSession::SelectKey(const FString& Key)
{
    SelectedKeys.Reset();
    // The key has to be in SelectedKeys before SetSelectedKey runs, because that method refuses a
    // non-empty key outside the selection. An empty key clears the selection.
    if (!Key.IsEmpty()) SelectedKeys.Add(Key);
    SelectedKey = Key;
    SelectedNetClient.Reset();
    HoveredKey.Reset();
    SetSelectedKey(Key);
}

void URZ_WorldDebugSession::SetSelection(const TArray<FString>& Keys)
{
    constexpr int32 MaxSelection = 512;
    TArray<FString> Selection;
    int32 Omitted = 0;
    auto Contains = [](const TArray<FString>& List, const FString& Key) {
        return List.ContainsByPredicate([&Key](const FString& Entry) { return Entry.Equals(Key, ESearchCase::IgnoreCase); });
    };
    for (const FString& Key : Keys)
    {
        if (Key.IsEmpty() || Contains(Selection, Key)) continue;
        // A new key needs an entry in the current frame, but one that is already selected may stay
        // without it. An item that drops out of a capture for a while is thus not lost when the
        // selection is extended.
        if (!Contains(SelectedKeys, Key) && !FindEntry(Key)) continue;
        // Keys past the limit are counted, not stored. With 600 distinct usable keys, the first
        // 512 are selected and the status text reports 88 omitted.
        if (Selection.Num() >= MaxSelection)
        {
            ++Omitted;
            continue;
        }
        Selection.Add(Key);
    }
    // The primary key survives if it is still part of the selection. Otherwise the first selected
    // key takes over, and an empty selection leaves no primary. SelectedKeys is assigned first,
    // since SetSelectedKey checks against it.
    const FString Primary = !SelectedKey.IsEmpty() && Contains(Selection, SelectedKey) ? SelectedKey
                            : Selection.IsEmpty()                                    ? FString()
                                                                                     : Selection[0];
    SelectedKeys = MoveTemp(Selection);
    SetSelectedKey(Primary);
    StatusText = Omitted > 0 ? FString::Printf(TEXT("Selection limit: %d items omitted"), Omitted) : FString();
}

void URZ_WorldDebugSession::SetSelectedKey(const FString& Key)
{
    // The primary key must belong to SelectedKeys. A key from outside leaves the whole state
    // unchanged; the empty key passes and clears the primary.
    if (!Key.IsEmpty() && !SelectedKeys.ContainsByPredicate([&Key](const FString& Selected) { return RZWorldDebug::KeysEqual(Selected, Key); }))
    {
        return;
    }
    const FRZ_WorldDebugEntry* Entry = FindEntry(Key);
    // A location entry is its own context, while other entries point to the location they lie in.
    // A key with no entry in the frame leaves no location and, below, no network client.
    if (!Entry) SelectedLocation.Reset();
    else SelectedLocation = Entry->Layer == ERZ_WorldDebugLayer::Locations ? Entry->Key : Entry->Location.LocationContext;
    FString Client = Entry && Entry->Replication.bNetActor ? Entry->Replication.NetClient : FString();
    SelectedKey = Key;
    SelectedNetClient = MoveTemp(Client);
    HoveredKey.Reset();
    // Zero lies before any current time, so the next tick that gets as far as capturing does so at
    // once and doesn't wait out the interval.
    NextCaptureTime = 0.0;
    CommandArguments.Reset();
    InspectorMessage.Reset();
    bHasContextPoint = false;
}

// Gives the original behind the selected PCG entry, or an empty string when focusing is switched
// off or the selection doesn't qualify. The entry must have a position, more than partition
// bounds, and no positive radius.
FString URZ_WorldDebugSession::GetFocusedPCGOriginal() const
{
    if (!GetWorldDebugPreferences().bPCGFocusCells) return FString();
    const FRZ_WorldDebugEntry* Entry = FindEntry(SelectedKey);
    // A NaN radius fails the last test.
    if (!Entry || Entry->Layer != ERZ_WorldDebugLayer::PCG || !Entry->bHasPosition || Entry->PCG.bPCGPartitionBoundsOnly || !(Entry->Radius <= 0.0))
    {
        return FString();
    }
    return Entry->PCG.PCGOriginal;
}

bool URZ_WorldDebugSession::IsInFocusedLayer(const FRZ_WorldDebugEntry& Entry) const
{
    return !FocusedLayer || *FocusedLayer == Entry.Layer;
}

bool URZ_WorldDebugSession::IsLegendHighlighted(const FRZ_WorldDebugEntry& Entry) const
{
    return LegendHighlight && LegendHighlight->Contains(Entry.Key.ToLower());
}

void URZ_WorldDebugSession::SetLegendHighlight(std::optional<TSet<FString>>&& Highlight)
{
    // Keys are stored in lower case because IsLegendHighlighted looks them up that way. Folding
    // also comes before the comparison, so keys that differ only in case don't count as a change.
    std::optional<TSet<FString>> Folded;
    if (Highlight)
    {
        Folded.emplace();
        for (const FString& Key : *Highlight) Folded->Add(Key.ToLower());
    }
    Highlight.reset();
    // LegendRevision rises only on a real change, so handing in the same highlight again costs the
    // folding and the comparison but doesn't raise it.
    if (WorldDebugSession_SameHighlight(LegendHighlight, Folded)) return;
    LegendHighlight = MoveTemp(Folded);
    ++LegendRevision;
}

void URZ_WorldDebugSession::SetLegendHighlight(const TArray<FString>& Keys)
{
    // An empty array still gives a highlight that is set and matches nothing. ClearLegendHighlight
    // passes an unset one, and the comparison treats the two as different states.
    SetLegendHighlight(std::optional<TSet<FString>>(TSet<FString>(Keys)));
}

void URZ_WorldDebugSession::ClearLegendHighlight()
{
    SetLegendHighlight(std::optional<TSet<FString>>());
}

void URZ_WorldDebugSession::UpdateReceipt(TSharedPtr<const FRZ_WorldDebugFrame> Candidate, const FString& PlayerKey, double Now)
{
    // The report is compared by pointer, so its entries are walked only when another report
    // arrives or the player changes, not on each tick. A null candidate drops the old receipt and
    // its keys.
    if (Candidate != Receipt || !PlayerKey.Equals(ReceiptPlayerKey, ESearchCase::IgnoreCase))
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_ConsumeReceipt");
        Receipt = MoveTemp(Candidate);
        ReceiptPlayerKey = PlayerKey;
        ClientObservedKeys.Reset();
        if (Receipt)
        {
            for (const FRZ_WorldDebugEntry& Entry : Receipt->Entries)
            {
                if (Entry.Replication.bNetClientObserved && !Entry.ReceiptKey.IsEmpty()) ClientObservedKeys.Add(Entry.ReceiptKey.ToLower());
            }
        }
        ++Revision;
    }
    // The age has to be renewed before HasFreshRemoteReport is asked, since that method reads it.
    // Without a receipt it stays unset, which counts as not fresh.
    ReceiptAge.reset();
    if (Receipt) ReceiptAge = Now - Receipt->CapturedAt;
    const bool bFresh = HasFreshRemoteReport();
    // A report can go stale with no new data arriving, so freshness is compared on each call.
    // Revision rises only at the moment it flips, not while the age merely grows.
    if (bFresh != bReceiptFresh)
    {
        bReceiptFresh = bFresh;
        ++Revision;
    }
}

// The limit is three intervals but at least 5 s: an interval of 1 s allows 5 s, one of 4 s allows
// 12 s. A report exactly at the limit is still fresh.
bool URZ_WorldDebugSession::HasFreshRemoteReport() const
{
    if (!Receipt || !ReceiptAge) return false;
    // The freshness limit takes the interval as set, not as the capture cycle clamps it.
    const double Limit = FMath::Max(3.0 * GetWorldDebugPreferences().CaptureInterval, 5.0);
    // A NaN age fails the comparison.
    return *ReceiptAge <= Limit;
}

bool URZ_WorldDebugSession::IsReportedByClient(const FRZ_WorldDebugEntry& Entry, const FString& ClientKey) const
{
    // False means "not confirmed", which is more than "not seen by the client". It also covers
    // entries that aren't network actors, missing keys, a report from another player and a report
    // that has gone stale.
    if (!Entry.Replication.bNetActor || ClientKey.IsEmpty() || Entry.ReceiptKey.IsEmpty()) return false;
    if (!RZWorldDebug::KeysEqual(ClientKey, ReceiptPlayerKey) || !HasFreshRemoteReport()) return false;
    return ClientObservedKeys.Contains(Entry.ReceiptKey.ToLower());
}

// ---- Capture cycle

FRZ_WorldDebugQuery URZ_WorldDebugSession::BuildQuery() const
{
    const URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    FRZ_WorldDebugQuery Query;
    // Statistics are asked for when the preference is on, when a refresh was requested, or when
    // the current frame has none yet, which its capture time of 0 shows.
    Query.bStats = Preferences.bStats || bStatsRefreshRequested || CurrentFrame.StatsCapturedAt == 0.0;
    Query.ObservationLimit = FMath::Clamp(Preferences.ObservationLimit, 1024, 65536);
    // The players' layer is added even when it is hidden in the preferences, so hiding players
    // doesn't remove them from the query.
    Query.LayerMask = Preferences.VisibleLayers.GetMask() | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Clients);
    Query.SelectedKey = SelectedKey;
    Query.SelectedKeys = SelectedKeys;
    Query.SelectedLocation = SelectedLocation;
    const FString Player = GetSelectedPlayerKey();
    if (Player.StartsWith(TEXT("player:"), ESearchCase::IgnoreCase))
    {
        // "player:12" asks for client 12. A key without the prefix, such as an empty one, leaves
        // the query with no client at all, which differs from asking for client 0.
        Query.bHasClient = true;
        Query.ClientId = WorldDebugSession_PlayerId(Player);
    }
    Query.Grid = Preferences.Grid;
    return Query;
}

FVector2D URZ_WorldDebugSession::GetCaptureHalfExtent(bool* bClipped) const
{
    constexpr double MaxHalf = 2000000.0;
    // 0.65 of the view instead of 0.5 captures a margin of 30 percent around what is visible. A
    // view 1000 wide at scale 100 gives 65000 where its edge lies at 50000; at scale 4000 the
    // 2600000 is cut to 2000000.
    double HalfX = FMath::Abs(ViewSize.X) * ViewScale * 0.65;
    double HalfY = FMath::Abs(ViewSize.Y) * ViewScale * 0.65;
    // A NaN half size is cut as well.
    const bool bCut = !(HalfX <= MaxHalf) || !(HalfY <= MaxHalf);
    HalfX = HalfX <= MaxHalf ? HalfX : MaxHalf;
    HalfY = HalfY <= MaxHalf ? HalfY : MaxHalf;
    if (bClipped) *bClipped = bCut;
    return FVector2D(HalfX, HalfY);
}

FBox2D URZ_WorldDebugSession::GetCaptureBounds(bool* bClipped) const
{
    const FVector2D Half = GetCaptureHalfExtent(bClipped);
    return FBox2D(ViewCenter - Half, ViewCenter + Half);
}

void URZ_WorldDebugSession::UpdateMapBackground()
{
    const UWorld* World = GetWorld();
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    const URZ_MapManager* Manager = GameState ? GameState->FindComponentByClass<URZ_MapManager>() : nullptr;

    MapStatus = TEXT("Unavailable");
    UMaterialInstanceDynamic* Source = nullptr;
    FBox2D Bounds(ForceInit);
    UMaterialInstanceDynamic* ManagerMaterial = IsValid(Manager) ? Manager->MapMaterialInstance.Get() : nullptr;
    // Without a live material and a finite, positive world size the status stays "Unavailable" and
    // no source is set, so an earlier background is dropped further down.
    if (IsValid(ManagerMaterial) && FMath::IsFinite(Manager->MapWorldSize) && Manager->MapWorldSize > 0.0f)
    {
        MapStatus = Manager->IsGenerated() ? TEXT("Ready") : TEXT("Generating");
        // Source stays null until generation has finished. While the status reads "Generating" the
        // session therefore holds no background material and no valid bounds.
        if (Manager->IsGenerated())
        {
            Source = ManagerMaterial;
            Bounds = Manager->GetMapBounds();
        }
    }

    // Two invalid boxes count as equal, and their corners are left out of the comparison. Corners
    // are compared only when both boxes are valid.
    const bool bBoundsChanged = Bounds.bIsValid != MapBounds.bIsValid
                                || (Bounds.bIsValid
                                    && (Bounds.Min.X != MapBounds.Min.X || Bounds.Min.Y != MapBounds.Min.Y || Bounds.Max.X != MapBounds.Max.X
                                        || Bounds.Max.Y != MapBounds.Max.Y));
    if (Source != MapMaterialSource.Get() || bBoundsChanged)
    {
        MapMaterialSource = Source;
        // The session gets its own instance of the same parent material, so the reveal setting
        // below changes the debugger's map and not the instance that belongs to the map manager.
        // Its overrides are copied further down.
        BackgroundMapMaterial = Source ? UMaterialInstanceDynamic::Create(Source->Parent.Get(), this) : nullptr;
        ++Revision;
        MapBounds = Bounds;
        // Lets the copy below run in this same call; otherwise a new instance could show the
        // parent's plain values until the old refresh time had passed.
        NextMapRefresh = 0.0;
    }

    const URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    UMaterialInstanceDynamic* Background = BackgroundMapMaterial.Get();
    UMaterialInstanceDynamic* From = MapMaterialSource.Get();
    if (!Preferences.bMapBackground || !IsValid(Background) || !From) return;
    const double Now = WorldDebugNow();
    // The parameters are copied once per capture interval. A changed preference revision skips the
    // wait, so switching the reveal takes effect on the next tick, and an unset revision forces
    // the first copy.
    if (Now < NextMapRefresh && LastRevealRevision && *LastRevealRevision == Preferences.Revision) return;

    // The map manager's instance carries the reveal and the generated textures as overrides.
    for (const TPair<FName, float>& Value : From->ScalarParameterValues) Background->SetScalarParameterValue(Value.Key, Value.Value);
    for (const TPair<FName, FLinearColor>& Value : From->VectorParameterValues) Background->SetVectorParameterValue(Value.Key, Value.Value);
    for (const TPair<FName, TObjectPtr<UTexture>>& Value : From->TextureParameterValues) Background->SetTextureParameterValue(Value.Key, Value.Value.Get());
    const FName Reveal(TEXT("RevealMapValue"));
    // This has to follow the scalar loop, which may write the source's own reveal value. With the
    // preference on it is forced to 1; otherwise the source's value is taken over.
    Background->SetScalarParameterValue(Reveal, Preferences.bMapBackgroundReveal ? 1.0f : From->K2_GetScalarParameterValue(Reveal));
    LastRevealRevision = Preferences.Revision;
    NextMapRefresh = Now + WorldDebugSession_CaptureInterval(Preferences);
}

void URZ_WorldDebugSession::Tick()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_SessionTick");
    // A closed, hidden or paused session does nothing here: no background refresh, no capture, and
    // no renewed observe request to the server.
    if (!bWindowOpen || !bWindowVisible || bCapturePaused) return;
    UWorld* World = GetWorld();
    if (!World || World->IsTearingDown()) return;
    URZ_WorldDebugObserver::ObserveWorld(World, 0.75);
    UpdateMapBackground();

    const URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    const double Now = WorldDebugNow();
    const FRZ_WorldDebugQuery Query = BuildQuery();

    // The transport: found on the controller; an authority controller makes its own at most every
    // 2 s. A client's comes from the host, which gives one to every player it lets use cheats (see
    // URZ_WorldDebugNetwork): the client has nothing to send for it.
    APlayerController* Controller = PlayerController.Get();
    URZ_WorldDebugTransport* Transport = Controller ? GetWorldDebugTransport(Controller) : nullptr;
    if (!Transport && Controller && Now >= NextTransportAttempt)
    {
        NextTransportAttempt = Now + 2.0;
        if (Controller->GetLocalRole() == ROLE_Authority) Transport = GetOrCreateWorldDebugTransport(Controller);
    }
    // A negative id is never sent to the server. With no client in the query the request still
    // goes out, with its flag false and an id of 0.
    if (Transport && IsWorldDebugEnabled() && (!Query.bHasClient || Query.ClientId >= 0))
    {
        const double ObserveTime = WorldDebugNow();
        // The deadline is pushed forward on each tick, so once the session stops ticking it runs
        // out within 6 s without anyone having to cancel it.
        Transport->ObserveUntil = ObserveTime + 6.0;
        Transport->SetComponentTickEnabled(true);
        // The server call is limited to one per second, while the deadline above moves on each
        // tick. After a change of player the new id may therefore wait up to a second.
        if (!Transport->LastObserveSent || ObserveTime - *Transport->LastObserveSent >= 1.0)
        {
            Transport->LastObserveSent = ObserveTime;
            Transport->ServerObserve(Query.bHasClient, Query.bHasClient ? Query.ClientId : 0);
        }
    }

    // The server's report is used only on a network client, with the preference on and a report
    // already at hand. Until then the client shows its own local capture.
    const bool bUseServerReport = Preferences.bServerObservations && World->GetNetMode() == NM_Client && Transport && Transport->ServerReport;
    // Three things cut the wait short: a changed query, a switch between local and server data,
    // and a server report other than the one on show.
    if (!(Query == LastQuery) || bUseServerReport != bShowingServerReport || (bUseServerReport && Transport->ServerReport != ShownServerReport))
    {
        NextCaptureTime = 0.0;
    }

    if (Now >= NextCaptureTime)
    {
        bool bClipped = false;
        const FVector2D Half = GetCaptureHalfExtent(&bClipped);
        const FBox2D Bounds(ViewCenter - Half, ViewCenter + Half);
        if (Transport)
        {
            Transport->RequestReport(ViewCenter, Half, Query);
            // Travel feedback has the first claim on the status text. It is written again after
            // the capture block on each tick, so the transport's status appears only when there is
            // none.
            if (Transport->TravelFeedback.IsEmpty()) StatusText = Transport->TransportStatus;
        }
        // A server report that is already on show isn't copied again, which saves the reordering
        // and the index rebuild. A local capture has no such shortcut and is taken anew each time.
        if (!(bUseServerReport && bShowingServerReport && ShownServerReport == Transport->ServerReport))
        {
            TakeOverFrame(*World, Transport, bUseServerReport, Bounds, bClipped, Query);
        }
        bShowingServerReport = bUseServerReport;
        static const FName ServerCapture(TEXT("capture.server"));
        // A frame that was kept may still carry this note from the last pass. Removing it first
        // means it appears at most once and goes away when the report catches up.
        CurrentFrame.Availability.RemoveAll([](const FRZ_WorldDebugFact& Fact) { return Fact.Id == ServerCapture; });
        // The report on show answers an older query, for instance from before a change of
        // selection. It stays visible, marked as pending, instead of leaving the map empty.
        if (bUseServerReport && !(CurrentFrame.Query == Query))
        {
            FRZ_WorldDebugFact& Pending = CurrentFrame.Availability.Emplace_GetRef(TEXT("Server capture"), TEXT("Previous snapshot; update pending"));
            Pending.Id = ServerCapture;
        }
        if (bUseServerReport) LogShownServerReport();
        LastQuery = Query;
        NextCaptureTime = Now + WorldDebugSession_CaptureInterval(Preferences);
    }

    if (Transport && !Transport->TravelFeedback.IsEmpty()) StatusText = Transport->TravelFeedback;
    // This runs outside the capture block because the receipt's age grows between captures.
    // Without a transport, null and an empty key clear the receipt.
    UpdateReceipt(Transport ? Transport->ClientReport : nullptr, Transport ? Transport->RequestKey : FString(), Now);
}

void URZ_WorldDebugSession::LogShownServerReport()
{
    static const FName ServerCapture(TEXT("capture.server"));
    const bool bPending = CurrentFrame.Availability.ContainsByPredicate([](const FRZ_WorldDebugFact& Fact) { return Fact.Id == ServerCapture; });
    // One line is written per change of report or of its pending state, not per capture. The
    // caller must have settled the pending note in Availability beforehand, since it is read from
    // there.
    if (LoggedServerReport == ShownServerReport && bLoggedServerPending == bPending) return;
    LoggedServerReport = ShownServerReport;
    bLoggedServerPending = bPending;
    FString Ids;
    for (const FRZ_WorldDebugFact& Fact : CurrentFrame.Availability)
    {
        if (Fact.Id.IsNone()) continue;
        if (!Ids.IsEmpty()) Ids += TEXT(", ");
        Ids += Fact.Id.ToString();
    }
    UE_LOG(LogRZWorldDebugSession, Log, TEXT("Server report shown: %d observations; availability: %s"), CurrentFrame.Entries.Num(), *Ids);
}

// With bUseServerReport set, the caller guarantees a transport that holds a report; neither is
// checked here. Otherwise Transport may be null, which only adds a note outside the editor.
void URZ_WorldDebugSession::TakeOverFrame(UWorld& World, URZ_WorldDebugTransport* Transport, bool bUseServerReport, const FBox2D& Bounds,
                                          bool bClipped, const FRZ_WorldDebugQuery& Query)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_ConsumeSnapshot");
    if (bUseServerReport)
    {
        // The transport's report stays as it arrived: the session works on its own copy.
        ShownServerReport = Transport->ServerReport;
        CurrentFrame = *ShownServerReport;
    }
    else
    {
        CurrentFrame = FRZ_WorldDebugCapture::Capture(&World, Bounds, Query);
    }
    // The notes go into the session's copy only.
    if (!Transport && !IsEditorWorld())
    {
        CurrentFrame.Availability.Emplace(TEXT("Transport"), TEXT("No local controller; travel and reports unavailable"));
    }
    if (bClipped) CurrentFrame.Availability.Emplace(TEXT("Coverage"), TEXT("Limited to 20 km half-extent"));
    // Players are drawn over everything else: their observations go last, each group in its order.
    {
        // Splits the entries into two lists and joins them again without sorting: A, P1, B, P2
        // with players P1 and P2 becomes A, B, P1, P2.
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_PlayerOrder");
        TArray<FRZ_WorldDebugEntry> Players;
        TArray<FRZ_WorldDebugEntry> Others;
        Others.Reserve(CurrentFrame.Entries.Num());
        for (FRZ_WorldDebugEntry& Entry : CurrentFrame.Entries)
        {
            (Entry.Layer == ERZ_WorldDebugLayer::Clients ? Players : Others).Add(MoveTemp(Entry));
        }
        for (FRZ_WorldDebugEntry& Entry : Players) Others.Add(MoveTemp(Entry));
        CurrentFrame.Entries = MoveTemp(Others);
    }
    // The index stores positions, so it can only be built once the order is final. Until this
    // call, lookups could go by the old frame's positions.
    RebuildEntryIndex();
    // A stats request is met only by a frame that was asked for statistics and whose capture time
    // differs from the baseline. A report that still carries the old statistics leaves the request
    // standing.
    if (CurrentFrame.Query.bStats && CurrentFrame.StatsCapturedAt > 0.0 && CurrentFrame.StatsCapturedAt != StatsRefreshBaseline)
    {
        bStatsRefreshRequested = false;
    }
    ++Revision;
}

// ---- Camera and travel actions

bool URZ_WorldDebugSession::IsEditorWorld() const
{
    const UWorld* World = GetWorld();
    return World && World->WorldType == EWorldType::Editor;
}

namespace
{
// One action row: a keyed button (a new target makes a new button) with its label as tooltip.
bool TravelActions_Button(const FString& Label, const FString& Key)
{
    UMM::BeginButton(Key);
    UMM::PaddingHV(2.0f, 1.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Text(Label, 10.0f, RZWorldDebugWindow::IdleText, false, false);
    UMM::End();
    UButton* Button = nullptr;
    if (UMMWidget* Widget = UMM::GetCurrentWidget())
    {
        const TArray<FMMDeclaration>& Declarations = Widget->GetDeclarations();
        // The button closed just above is the newest one declared, but its text may have been
        // declared after it. Walking back from the end finds it before any earlier button.
        for (int32 Index = Declarations.Num() - 1; Index >= 0; --Index)
        {
            if (Declarations[Index].Kind != EMMDeclarationKind::Button) continue;
            Widget->FindDeclarationMutable(Declarations[Index].Widget)->ToolTip = Label;
            Button = Cast<UButton>(Declarations[Index].Widget);
            break;
        }
    }
    return UMM::WasClicked(Button);
}

void TravelActions_Header(const FString& Text)
{
    UMM::PaddingHV(0.0f, 3.0f);
    UMM::Text(Text, 9.0f, RZWorldDebugWindow::MutedText, true, false);
}
}

void URZ_WorldDebugSession::DrawTravelActions()
{
    // The target becomes part of the button keys. Rounding to three decimals means that X=1.0001
    // and X=1.0002 share a button, while a larger move of the context point makes a new one.
    const FString Target = FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), ContextPoint.X, ContextPoint.Y, ContextPoint.Z);
    UMM::BeginVerticalBox();
    if (IsEditorWorld())
    {
        TravelActions_Header(TEXT("Move preserves height and rotation."));
        if (TravelActions_Button(TEXT("Move Editor Camera"), TEXT("camera:") + Target)) QueueTravel(false);
        // Turning the editor camera has no effect of its own here.
        TravelActions_Button(TEXT("Rotate Editor Camera Towards"), TEXT("camera.rotate"));
    }
    else
    {
        TravelActions_Header(TEXT("Fast travel: terrain surface"));
        if (TravelActions_Button(TEXT("Teleport Local Player"), TEXT("teleport:local:") + Target)) QueueTravel(false);
        if (TravelActions_Button(TEXT("Teleport All Players"), TEXT("teleport:all:") + Target)) QueueTravel(true);
    }
    UMM::End();
}

void URZ_WorldDebugSession::QueueTravel(bool bAll)
{
    // Only one travel waits at a time; further clicks are dropped until the queued one has run and
    // cleared the flag.
    if (!bWindowOpen || bTravelPending) return;
    bTravelPending = true;
    FeedbackText = IsEditorWorld() ? TEXT("Camera move: queued.") : TEXT("Fast travel: queued.");
    FRZ_WorldDebugQueuedTravel Task;
    Task.Session = this;
    // The target is copied at the click, so a context point that moves before the ticker runs has
    // no influence. Only X and Y are passed on; the height is left out.
    Task.Target = FVector2D(ContextPoint.X, ContextPoint.Y);
    Task.bAll = bAll;
    FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([Task](float) { return RunWorldDebugQueuedTravel(Task); }));
}

// Returns false on each path, which takes it off the ticker after a single run. The session may
// have been destroyed or its window closed since the click, and then nothing happens.
bool RunWorldDebugQueuedTravel(const FRZ_WorldDebugQueuedTravel& Task)
{
    URZ_WorldDebugSession* Session = Task.Session.Get();
    if (!Session || !Session->bWindowOpen) return false;
    // Cleared before the world and transport are checked, so a travel that fails there doesn't
    // block the next click.
    Session->bTravelPending = false;
    // The window's menus are immediate-mode and close with the next frame's declarations.
    const UWorld* World = Session->GetWorld();
    if (!World || World->IsTearingDown()) return false;
    if (URZ_WorldDebugTransport* Transport = URZ_WorldDebugTransport::ForPlayer(Session->GetPlayerController()))
    {
        Transport->RequestFastTravel(*Session, Task.Target.X, Task.Target.Y, Task.bAll, GetWorldDebugPreferences().bSkipTeleportLoading);
        return false;
    }
    Session->FeedbackText = TEXT("Fast travel unavailable: no debug transport.");
    return false;
}

// ---- Cheat-manager extension

namespace
{
FDelegateHandle GWorldDebugCheatCreation;
TArray<TWeakObjectPtr<URZ_WorldDebugNetwork>>& WorldDebugNetworkExtensions()
{
    // The list lets unregistering find the extensions it has to detach. Its pointers are weak, so
    // it doesn't keep an extension alive beyond its cheat manager.
    static TArray<TWeakObjectPtr<URZ_WorldDebugNetwork>> Extensions;
    return Extensions;
}
}

void URZ_WorldDebugNetwork::WorldDebugConnect()
{
    APlayerController* Controller = GetPlayerController();
    // On a network client the command ends here, because a transport is made only with authority
    // over the controller.
    if (!Controller || !Controller->HasAuthority()) return;
    GetOrCreateWorldDebugTransport(Controller);
}

void URZ_WorldDebugNetwork::AddedToCheatManager()
{
    // Only the host makes cheat managers for its players: the authorised player gets its transport now.
    WorldDebugConnect();
}

void RegisterWorldDebugCheatExtension()
{
    // A valid handle means the delegate is already in place. A second one would run the whole
    // check again for each new cheat manager.
    if (GWorldDebugCheatCreation.IsValid()) return;
    GWorldDebugCheatCreation = UCheatManager::RegisterForOnCheatManagerCreated(FOnCheatManagerCreated::FDelegate::CreateLambda([](UCheatManager* CheatManager) {
        // Templates are skipped because they only serve as patterns for real cheat managers and
        // stand for no player. The next check keeps a manager from getting a second extension.
        if (!CheatManager || !IsWorldDebugEnabled() || CheatManager->IsTemplate()) return;
        if (CheatManager->FindCheatManagerExtension(URZ_WorldDebugNetwork::StaticClass())) return;
        URZ_WorldDebugNetwork* Extension = NewObject<URZ_WorldDebugNetwork>(CheatManager);
        TArray<TWeakObjectPtr<URZ_WorldDebugNetwork>>& Extensions = WorldDebugNetworkExtensions();
        // Entries whose extension is gone are dropped whenever another one is about to be added,
        // so the list doesn't grow as players come and go.
        Extensions.RemoveAll([](const TWeakObjectPtr<URZ_WorldDebugNetwork>& Weak) { return !Weak.IsValid(); });
        if (CheatManager->AddCheatManagerExtension(Extension)) Extensions.Add(Extension);
    }));
}

void UnregisterWorldDebugCheatExtension()
{
    // The event is let go first, so no extension can be added while the existing ones are being
    // detached. A dead extension or a missing manager is passed over.
    if (GWorldDebugCheatCreation.IsValid()) UCheatManager::UnregisterFromOnCheatManagerCreated(GWorldDebugCheatCreation);
    GWorldDebugCheatCreation.Reset();
    for (const TWeakObjectPtr<URZ_WorldDebugNetwork>& Weak : WorldDebugNetworkExtensions())
    {
        URZ_WorldDebugNetwork* Extension = Weak.Get();
        if (UCheatManager* CheatManager = Extension ? Extension->GetOuterUCheatManager() : nullptr) CheatManager->RemoveCheatManagerExtension(Extension);
    }
    WorldDebugNetworkExtensions().Reset();
}

// ---- Local-player subsystem

bool URZ_WorldDebugInputLayer::NativeOnHandleBackAction()
{
    // The close is only requested on the window, not carried out inside the input handler. True
    // marks the back action as handled; without a target it is left to others.
    if (!FocusTarget) return false;
    FocusTarget->bCloseRequested = true;
    return true;
}

// FindObject finds only classes that are already loaded and doesn't load one. An unknown path
// other than the default gives null, and ToggleWindow then opens nothing.
UClass* ResolveWorldDebugInputLayerClass(const FString& Path)
{
    if (UClass* Class = FindObject<UClass>(nullptr, *Path)) return Class;
    // Without a script class at the default path the debugger's own layer stands in for it.
    return Path.Equals(URZ_WorldDebugSubsystem::DefaultInputLayerClassPath) ? URZ_WorldDebugInputLayer::StaticClass() : nullptr;
}

bool URZ_WorldDebugSubsystem::ShouldCreateSubsystem(UObject* /*Outer*/) const
{
    return IsWorldDebugEnabled();
}

URZ_WorldDebugSession* URZ_WorldDebugSubsystem::GetSession() const
{
    return Window ? Window->Session.Get() : nullptr;
}

namespace
{
// Closes the player's developer console view and the viewport's own console before the debugger opens.
void WorldDebugSubsystem_HideConsoles(ULocalPlayer& Player, APlayerController& Controller)
{
    if (URZ_ConsoleSubsystem* Console = URZ_ConsoleSubsystem::ForPlayer(&Controller)) Console->HideConsole();
    UGameViewportClient* Viewport = Player.ViewportClient;
    if (Viewport && Viewport->ViewportConsole && Viewport->ViewportConsole->GetConsoleState() != NAME_None)
    {
        Viewport->ViewportConsole->FakeGotoState(NAME_None);
    }
}
}

void URZ_WorldDebugSubsystem::ToggleWindow()
{
    // Counts calls, including those that close the window or give up before opening one.
    ++ToggleCount;
    // The input layer doubles as the "open" flag; CloseWindow tests the same member.
    if (InputLayer)
    {
        CloseWindow(true);
        return;
    }
    ULocalPlayer* Player = GetLocalPlayer();
    APlayerController* Controller = Player ? Player->GetPlayerController(Player->GetWorld()) : nullptr;
    if (!Controller) return;
    UClass* LayerClass = ResolveWorldDebugInputLayerClass(InputLayerClassPath);
    // The class comes from a path, so its ancestry is checked before NewObject hands the result
    // over as an input layer.
    if (!LayerClass || !LayerClass->IsChildOf(URZ_WorldDebugInputLayer::StaticClass())) return;
    WorldDebugSubsystem_HideConsoles(*Player, *Controller);

    // Both widgets belong to the player; the window makes and binds its session as it is constructed.
    Window = NewObject<URZ_WorldDebugWindow>(this);
    InputLayer = NewObject<URZ_WorldDebugInputLayer>(this, LayerClass);
    if (!Window || !InputLayer)
    {
        Window = nullptr;
        InputLayer = nullptr;
        return;
    }
    Window->SetOwningLocalPlayer(Player);
    InputLayer->SetOwningLocalPlayer(Player);
    Window->Initialize();
    InputLayer->Initialize();
    Window->NativeConstruct();
    InputLayer->SetRootWidget(Window);
    InputLayer->FocusTarget = Window;
    TWeakObjectPtr<URZ_WorldDebugSubsystem> WeakThis(this);
    // Handles a layer that is deactivated from elsewhere. The weak pointer covers a subsystem that
    // has gone, and the test on Window covers a close already under way, which clears that member
    // early.
    DeactivatedHandle = InputLayer->OnDeactivated().AddLambda([WeakThis] {
        URZ_WorldDebugSubsystem* Self = WeakThis.Get();
        if (Self && Self->Window) Self->CloseWindow(true);
    });
    // Focus is recorded before the layer goes on screen and is activated, since afterwards it
    // might already have moved. It is held weakly, so the debugger doesn't keep the widget alive.
    PreviousFocus.reset();
    if (FSlateApplication::IsInitialized())
    {
        if (const FSlateUser* User = FSlateApplication::Get().GetUser(0)) PreviousFocus = User->GetFocusedWidget();
    }
    InputLayer->AddToViewport(InputLayerZOrder);
    if (!InputLayer->IsInViewport())
    {
        // The screen refused the layer: everything made goes again, focus untouched.
        URZ_WorldDebugWindow* OldWindow = Window;
        URZ_WorldDebugInputLayer* OldLayer = InputLayer;
        Window = nullptr;
        InputLayer = nullptr;
        // The handler goes before the layer is taken apart, so a late deactivation can't call back
        // into the subsystem. CloseWindow isn't used here because it would also deactivate the
        // layer, which was never activated, and set the focus.
        OldLayer->OnDeactivated().Remove(DeactivatedHandle);
        DeactivatedHandle.Reset();
        if (OldWindow->Session) OldWindow->Session->bWindowOpen = false;
        OldWindow->NativeDestruct();
        OldLayer->RemoveFromParent();
        OldLayer->SetRootWidget(nullptr);
        OldLayer->FocusTarget = nullptr;
        PreviousFocus.reset();
        return;
    }
    InputLayer->ActivateWidget();
    Window->bFocusPending = true;
}

void URZ_WorldDebugSubsystem::CloseWindow(bool bRestoreFocus)
{
    // Makes a second call harmless: with no layer there is nothing to close, and neither focus nor
    // widgets are touched.
    if (!InputLayer) return;
    URZ_WorldDebugWindow* OldWindow = Window;
    URZ_WorldDebugInputLayer* OldLayer = InputLayer;
    // Both members are cleared before any teardown, with the locals carrying on the work. A nested
    // CloseWindow then returns at its first line, and GetSession gives null from here on.
    Window = nullptr;
    InputLayer = nullptr;
    // The window's menus close with it, as it destructs below.
    if (OldWindow)
    {
        if (URZ_WorldDebugSession* Session = OldWindow->Session)
        {
            // Stops the session even if something still holds it: Tick returns early, QueueTravel
            // refuses new clicks, and a travel already queued is dropped when its turn comes.
            Session->bWindowOpen = false;
            Session->bWindowVisible = false;
        }
    }
    // The deactivation event would close again: it is let go first.
    OldLayer->OnDeactivated().Remove(DeactivatedHandle);
    DeactivatedHandle.Reset();
    OldLayer->DeactivateWidget();
    OldLayer->RemoveFromParent();
    if (OldWindow)
    {
        OldWindow->NativeDestruct();
        OldWindow->ReleaseSlateResources(true);
    }
    // The layer's links to the window are cut last, after both have left the screen, so a layer
    // that lives on doesn't refer to a destructed window.
    OldLayer->SetRootWidget(nullptr);
    OldLayer->FocusTarget = nullptr;

    const UWorld* World = GetWorld();
    // Focus is left alone while the world is being torn down or when Slate isn't running, as there
    // may be no sensible widget to give it to.
    if (bRestoreFocus && World && !World->IsTearingDown() && FSlateApplication::IsInitialized())
    {
        TSharedPtr<SWidget> Target = PreviousFocus.lock();
        // The widget that had the focus may have been destroyed while the debugger was open. The
        // game viewport then takes it, and if that is missing too, focus stays where it is.
        if (!Target)
        {
            const ULocalPlayer* Player = GetLocalPlayer();
            if (const UGameViewportClient* Viewport = Player ? Player->ViewportClient.Get() : nullptr) Target = Viewport->GetGameViewportWidget();
        }
        if (Target) FSlateApplication::Get().SetUserFocus(0, Target, EFocusCause::SetDirectly);
    }
    PreviousFocus.reset();
}
