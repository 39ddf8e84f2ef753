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
#include "Layers/RZ_WorldDebugViewState.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "RZWorldDebugLog.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_WorldDebugSession)
    .Property("BackgroundMapMaterial", &ThisClass::BackgroundMapMaterial, CPF_None);
IMPLEMENT_CLASS(URZ_WorldDebugTransport)
    .Event("ServerTeleport", &ThisClass::ServerTeleport_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Position", "bAll", "bSkipLoading"})
    .Event("ServerRequest", &ThisClass::ServerRequest_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"SelectedKey", "SelectedKeys", "LayerMask", "ObservationLimit", "BoundsMin", "BoundsMax"});
IMPLEMENT_CLASS(URZ_WorldDebugNetwork);
IMPLEMENT_CLASS(URZ_WorldDebugInputLayer);
IMPLEMENT_CLASS(URZ_WorldDebugSubsystem);

DEFINE_LOG_CATEGORY(LogRZWorldDebugTravel);

// ---- Session

void URZ_WorldDebugSession::Initialize(APlayerController* InController, UWorld* InHost)
{
    Controller = InController;
    Host = InHost;
    bHasHost = InHost != nullptr;
    // The map opens on the player's pawn.
    if (const APawn* Pawn = InController ? InController->GetPawn() : nullptr)
    {
        const USceneComponent* Root = Pawn->GetRootComponent();
        const FVector Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
        ViewCenter = FVector2D(Location.X, Location.Y);
    }
}

APlayerController* URZ_WorldDebugSession::GetPlayerController() const
{
    return Controller.Get();
}

UWorld* URZ_WorldDebugSession::GetWorld() const
{
    if (bHasHost) return Host.Get();
    const APlayerController* Owner = Controller.Get();
    return Owner ? Owner->GetWorld() : nullptr;
}

FString URZ_WorldDebugSession::GetSelectedPlayerKey() const
{
    if (const FRZ_WorldDebugEntry* Hovered = Frame.FindEntry(HoveredKey); Hovered && Hovered->Layer == ERZ_WorldDebugLayer::Clients) return Hovered->Key;
    if (SelectedKey.StartsWith(TEXT("player:"), ESearchCase::IgnoreCase)) return SelectedKey;
    return SelectedClient;
}

void URZ_WorldDebugSession::RebuildEntryIndex()
{
    EntryIndex.clear();
    EntryIndex.reserve(static_cast<size_t>(Frame.Entries.Num()));
    for (int32 Index = 0; Index < Frame.Entries.Num(); ++Index)
    {
        EntryIndex.emplace(TW::TextCase::Folded(Frame.Entries[Index].Key.ToStdString()), Index);
    }
    IndexedEntries = Frame.Entries.GetData();
    IndexedCount = Frame.Entries.Num();
}

bool URZ_WorldDebugSession::HasEntryIndex() const
{
    return IndexedCount == Frame.Entries.Num() && IndexedEntries == Frame.Entries.GetData();
}

const FRZ_WorldDebugEntry* URZ_WorldDebugSession::FindEntry(const FString& Key) const
{
    if (HasEntryIndex())
    {
        const auto Found = EntryIndex.find(TW::TextCase::Folded(Key.ToStdString()));
        if (Found == EntryIndex.end()) return nullptr;
        const FRZ_WorldDebugEntry& Entry = Frame.Entries[Found->second];
        if (RZWorldDebug::KeysEqual(Entry.Key, Key)) return &Entry;
        // Renamed in place since the rebuild: walk.
    }
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (RZWorldDebug::KeysEqual(Entry.Key, Key)) return &Entry;
    }
    return nullptr;
}

void URZ_WorldDebugSession::SelectKey(const FString& Key)
{
    SelectedKeys.Reset();
    if (!Key.IsEmpty()) SelectedKeys.Add(Key);
    SelectedKey = Key;
    SelectedClient.Reset();
    HoveredKey.Reset();
    SetSelectedKey(Key);
}

void URZ_WorldDebugSession::SetSelectedKey(const FString& Key)
{
    if (!Key.IsEmpty() && !SelectedKeys.ContainsByPredicate([&Key](const FString& Selected) { return RZWorldDebug::KeysEqual(Selected, Key); }))
    {
        return;
    }
    const FRZ_WorldDebugEntry* Entry = FindEntry(Key);
    if (!Entry) SelectedLocation.Reset();
    else SelectedLocation = Entry->Layer == ERZ_WorldDebugLayer::Locations ? Entry->Key : Entry->Location.LocationContext;
    FString Client = Entry && Entry->Replication.bNetActor ? Entry->Replication.NetClient : FString();
    SelectedKey = Key;
    SelectedClient = MoveTemp(Client);
    HoveredKey.Reset();
    NextCaptureTime = 0.0;
    CommandArgument.Reset();
    ComparisonText.Reset();
    bHasContextPoint = false;
}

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

void URZ_WorldDebugSession::SetLegendHighlight(const TArray<FString>& Keys)
{
    TSet<FString> Highlight;
    for (const FString& Key : Keys) Highlight.Add(Key.ToLower());
    if (LegendHighlight && LegendHighlight->Num() == Highlight.Num())
    {
        bool bSame = true;
        for (const FString& Key : Highlight) bSame = bSame && LegendHighlight->Contains(Key);
        if (bSame) return;
    }
    LegendHighlight = MoveTemp(Highlight);
    ++LegendRevision;
}

void URZ_WorldDebugSession::ClearLegendHighlight()
{
    if (!LegendHighlight) return;
    LegendHighlight.reset();
    ++LegendRevision;
}

void URZ_WorldDebugSession::SetRemoteReport(std::shared_ptr<const FRZ_WorldDebugFrame> Report, const FString& Client)
{
    RemoteReport = MoveTemp(Report);
    RemoteReportClient = RemoteReport ? Client : FString();
    RemoteReportAge.reset();
    RemoteReceiptKeys.Reset();
    if (!RemoteReport) return;
    RemoteReportAge = WorldDebugNow() - RemoteReport->CapturedAt;
    for (const FRZ_WorldDebugEntry& Entry : RemoteReport->Entries)
    {
        if (Entry.Replication.bNetClientObserved && !Entry.ReceiptKey.IsEmpty()) RemoteReceiptKeys.Add(Entry.ReceiptKey.ToLower());
    }
}

bool URZ_WorldDebugSession::HasFreshRemoteReport() const
{
    if (!RemoteReport || !RemoteReportAge) return false;
    const double Limit = FMath::Max(3.0 * GetWorldDebugPreferences().CaptureInterval, 5.0);
    // A NaN age fails the comparison.
    return *RemoteReportAge <= Limit;
}

bool URZ_WorldDebugSession::IsReportedByClient(const FRZ_WorldDebugEntry& Entry, const FString& ClientKey) const
{
    if (!Entry.Replication.bNetActor || ClientKey.IsEmpty() || Entry.ReceiptKey.IsEmpty()) return false;
    if (!RZWorldDebug::KeysEqual(ClientKey, RemoteReportClient) || !HasFreshRemoteReport()) return false;
    return RemoteReceiptKeys.Contains(Entry.ReceiptKey.ToLower());
}

// ---- Queued fast travel

bool QueueWorldDebugTravel(URZ_WorldDebugSession& Session, bool bAll)
{
    if (!Session.bActive || Session.bTravelQueued) return false;
    Session.bTravelQueued = true;
    const UWorld* World = Session.GetWorld();
    Session.TravelFeedback = World && World->WorldType == EWorldType::Editor ? TEXT("Camera move: queued.") : TEXT("Fast travel: queued.");
    FRZ_WorldDebugQueuedTravel Task;
    Task.Session = &Session;
    Task.Target = Session.TravelTarget;
    Task.bAll = bAll;
    FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([Task](float) { return RunWorldDebugQueuedTravel(Task); }));
    return true;
}

bool RunWorldDebugQueuedTravel(const FRZ_WorldDebugQueuedTravel& Task)
{
    URZ_WorldDebugSession* Session = Task.Session.Get();
    if (!Session || !Session->bActive) return false;
    Session->bTravelQueued = false;
    // The headless stand-in opens no menus that would need dismissing before the travel.
    const UWorld* World = Session->GetWorld();
    if (!World || World->IsTearingDown()) return false;
    if (URZ_WorldDebugTransport* Transport = URZ_WorldDebugTransport::ForPlayer(Session->GetPlayerController()))
    {
        Transport->RequestFastTravel(*Session, Task.Target.X, Task.Target.Y, Task.bAll, GetWorldDebugPreferences().bSkipTeleportLoading);
        return false;
    }
    Session->TravelFeedback = TEXT("Fast travel unavailable: no debug transport.");
    return false;
}

// ---- Transport

URZ_WorldDebugTransport::URZ_WorldDebugTransport()
{
    SetIsReplicatedByDefault(true);
}

URZ_WorldDebugTransport* URZ_WorldDebugTransport::ForPlayer(const APlayerController* Controller)
{
    return IsValid(Controller) ? Controller->FindComponentByClass<URZ_WorldDebugTransport>() : nullptr;
}

APlayerController* URZ_WorldDebugTransport::GetOwningController() const
{
    return Cast<APlayerController>(GetOwner());
}

void URZ_WorldDebugTransport::RequestFastTravel(URZ_WorldDebugSession& Session, double X, double Y, bool bAll, bool bSkipLoading)
{
    Session.TravelFeedback = TEXT("Fast travel: requesting destination.");
    if (!IsWorldDebugEnabled())
    {
        Session.TravelFeedback = TEXT("Fast travel rejected: debugger disabled.");
        return;
    }
    ServerTeleport(FVector(X, Y, 0.0), bAll, bSkipLoading);
}

void URZ_WorldDebugTransport::ServerTeleport(const FVector& Position, bool bAll, bool bSkipLoading)
{
    ProcessEventWithArgs(this, TEXT("ServerTeleport"), Position, bAll, bSkipLoading);
}

void URZ_WorldDebugTransport::ServerRequest(const FString& SelectedKey, const TArray<FString>& SelectedKeys, int32 LayerMask, int32 ObservationLimit,
                                            const FVector& BoundsMin, const FVector& BoundsMax)
{
    ProcessEventWithArgs(this, TEXT("ServerRequest"), SelectedKey, SelectedKeys, LayerMask, ObservationLimit, BoundsMin, BoundsMax);
}

bool URZ_WorldDebugTransport::IsOwnerAuthorised() const
{
    const APlayerController* Owner = GetOwningController();
    if (!Owner || !Owner->HasAuthority() || !IsWorldDebugEnabled()) return false;
    // The host's own player, or a client the host gave a cheat manager (client cheats allowed).
    return Owner->IsLocalController() || Owner->CheatManager != nullptr;
}

bool URZ_WorldDebugTransport::TakeRequestAllowance()
{
    const double Now = Clock ? Clock() : WorldDebugNow();
    while (!RecentRequestTimes.IsEmpty() && Now - RecentRequestTimes[0] >= 1.0) RecentRequestTimes.RemoveAt(0);
    if (RecentRequestTimes.Num() >= MaxRequestsPerSecond) return false;
    RecentRequestTimes.Add(Now);
    return true;
}

FRZ_WorldDebugQuery URZ_WorldDebugTransport::SanitizePeerQuery(const FRZ_WorldDebugQuery& Query)
{
    FRZ_WorldDebugQuery Safe = Query;
    const auto Cap = [](const FString& Key) { return Key.Len() > MaxKeyLength ? FString() : Key; };
    Safe.SelectedKey = Cap(Query.SelectedKey);
    Safe.SelectedLocation = Cap(Query.SelectedLocation);
    Safe.Grid = Cap(Query.Grid);
    Safe.SelectedKeys.Reset();
    for (const FString& Key : Query.SelectedKeys)
    {
        if (Safe.SelectedKeys.Num() >= MaxSelectedKeys) break;
        if (!Key.IsEmpty() && Key.Len() <= MaxKeyLength) Safe.SelectedKeys.Add(Key);
    }
    Safe.LayerMask &= RZWorldDebug::AllLayersMask;
    Safe.ObservationLimit = RZWorldDebug::ClampObservationLimit(Query.ObservationLimit);
    return Safe;
}

void URZ_WorldDebugTransport::ServerTeleport_Implementation(const FVector& Position, bool bAll, bool bSkipLoading)
{
    APlayerController* Owner = GetOwningController();
    const auto Refuse = [this, Owner](const TCHAR* Why) {
        ++RefusedTeleports;
        LastTravelFeedback = FString::Printf(TEXT("Fast travel refused: %s"), Why);
        UE_LOG(LogRZWorldDebugTravel, Warning, TEXT("URZ_WorldDebugTransport::ServerTeleport: %s for %s"), *LastTravelFeedback,
               Owner ? *Owner->GetName() : TEXT("None"));
    };
    if (!IsOwnerAuthorised()) return Refuse(TEXT("player not authorised."));
    if (bAll && !Owner->IsLocalController()) return Refuse(TEXT("only the host moves everyone."));
    if (!TakeRequestAllowance()) return Refuse(TEXT("too many requests."));
    if (!std::isfinite(Position.X) || !std::isfinite(Position.Y)) return Refuse(TEXT("bad destination."));
    UWorld* World = GetWorld();
    URZ_WorldDebugActionProvider* Actions = World ? World->GetSubsystem<URZ_WorldDebugActionProvider>() : nullptr;
    TWeakObjectPtr<URZ_WorldDebugTransport> Weak(this);
    const auto Feedback = [Weak](const FString& Text) {
        if (URZ_WorldDebugTransport* Self = Weak.Get()) Self->LastTravelFeedback = Text;
        UE_LOG(LogRZWorldDebugTravel, Log, TEXT("%s"), *Text);
    };
    if (!Actions || !Actions->RequestQuickTravel(Owner, Position, false, Feedback))
    {
        return Refuse(TEXT("no travel in this world."));
    }
    ++ServedTeleports;
}

void URZ_WorldDebugTransport::ServerRequest_Implementation(const FString& SelectedKey, const TArray<FString>& SelectedKeys, int32 LayerMask,
                                                           int32 ObservationLimit, const FVector& BoundsMin, const FVector& BoundsMax)
{
    if (!IsOwnerAuthorised() || !TakeRequestAllowance())
    {
        ++RefusedRequests;
        return;
    }
    FRZ_WorldDebugQuery Query;
    Query.SelectedKey = SelectedKey;
    Query.SelectedKeys = SelectedKeys;
    Query.LayerMask = static_cast<uint32>(LayerMask);
    Query.ObservationLimit = ObservationLimit;
    const APlayerController* Owner = GetOwningController();
    if (const APlayerState* PlayerState = Owner->GetPlayerState<APlayerState>())
    {
        Query.bHasClient = true;
        Query.ClientId = PlayerState->GetPlayerId();
    }
    const FBox2D Bounds(FVector2D(BoundsMin.X, BoundsMin.Y), FVector2D(BoundsMax.X, BoundsMax.Y));
    LastServedFrame = FRZ_WorldDebugCapture::Capture(GetWorld(), Bounds, SanitizePeerQuery(Query));
    ++ServedRequests;
}

// ---- Cheat-manager extension

namespace
{
FDelegateHandle GWorldDebugCheatCreation;
TArray<TWeakObjectPtr<URZ_WorldDebugNetwork>>& WorldDebugNetworkExtensions()
{
    static TArray<TWeakObjectPtr<URZ_WorldDebugNetwork>> Extensions;
    return Extensions;
}
}

void RegisterWorldDebugCheatExtension()
{
    if (GWorldDebugCheatCreation.IsValid()) return;
    GWorldDebugCheatCreation = UCheatManager::RegisterForOnCheatManagerCreated(FOnCheatManagerCreated::FDelegate::CreateLambda([](UCheatManager* CheatManager) {
        if (!CheatManager || CheatManager->FindCheatManagerExtension(URZ_WorldDebugNetwork::StaticClass())) return;
        URZ_WorldDebugNetwork* Extension = NewObject<URZ_WorldDebugNetwork>(CheatManager);
        if (CheatManager->AddCheatManagerExtension(Extension)) WorldDebugNetworkExtensions().Add(Extension);
    }));
}

void UnregisterWorldDebugCheatExtension()
{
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

UClass* ResolveWorldDebugInputLayerClass(const FString& Path)
{
    if (UClass* Class = FindObject<UClass>(nullptr, *Path)) return Class;
    // Without a script class at the default path the debugger's own layer stands in for it.
    return Path.Equals(URZ_WorldDebugSubsystem::DefaultInputLayerClassPath) ? URZ_WorldDebugInputLayer::StaticClass() : nullptr;
}

void URZ_WorldDebugSubsystem::ToggleWindow()
{
    ++ToggleCount;
    if (InputLayer)
    {
        CloseWindow(true);
        return;
    }
    ULocalPlayer* Player = GetLocalPlayer();
    APlayerController* Controller = Player ? Player->GetPlayerController(Player->GetWorld()) : nullptr;
    if (!Controller) return;
    UClass* LayerClass = ResolveWorldDebugInputLayerClass(InputLayerClassPath);
    if (!LayerClass || !LayerClass->IsChildOf(URZ_WorldDebugInputLayer::StaticClass())) return;
    InputLayer = NewObject<URZ_WorldDebugInputLayer>(this, LayerClass);
    Session = NewObject<URZ_WorldDebugSession>(this);
    Session->Initialize(Controller);
    InputLayer->ActivateWidget();
}

void URZ_WorldDebugSubsystem::CloseWindow(bool)
{
    if (!InputLayer) return;
    URZ_WorldDebugInputLayer* Layer = InputLayer;
    InputLayer = nullptr;
    if (Session) Session->bActive = false;
    Layer->DeactivateWidget();
}
