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
#include "Engine/Console.h"
#include "Engine/GameViewportClient.h"
#include "Framework/Application/SlateApplication.h"
#include "RZ_ConsoleSubsystem.h"
#include "UI/RZ_WorldDebugWindow.h"
#include "Components/Button.h"
#include "MM.h"
#include "MMWidget.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"

IMPLEMENT_CLASS(URZ_WorldDebugSession)
    .Property("BackgroundMapMaterial", &ThisClass::BackgroundMapMaterial, CPF_None);
IMPLEMENT_CLASS(URZ_WorldDebugNetwork);
IMPLEMENT_CLASS(URZ_WorldDebugInputLayer)
    .Property("FocusTarget", &ThisClass::FocusTarget, CPF_None);
IMPLEMENT_CLASS(URZ_WorldDebugSubsystem)
    .Property("Window", &ThisClass::Window, CPF_Transient)
    .Property("InputLayer", &ThisClass::InputLayer, CPF_Transient);

DEFINE_LOG_CATEGORY(LogRZWorldDebugTravel);

// ---- Session

namespace
{
bool WorldDebugSession_SameQuery(const FRZ_WorldDebugQuery& A, const FRZ_WorldDebugQuery& B)
{
    if (A.bStats != B.bStats || A.ObservationLimit != B.ObservationLimit || A.LayerMask != B.LayerMask || A.bHasClient != B.bHasClient
        || A.ClientId != B.ClientId || !A.SelectedKey.Equals(B.SelectedKey, ESearchCase::IgnoreCase)
        || !A.SelectedLocation.Equals(B.SelectedLocation, ESearchCase::IgnoreCase) || !A.Grid.Equals(B.Grid, ESearchCase::IgnoreCase)
        || A.SelectedKeys.Num() != B.SelectedKeys.Num())
    {
        return false;
    }
    for (int32 Index = 0; Index < A.SelectedKeys.Num(); ++Index)
    {
        if (!A.SelectedKeys[Index].Equals(B.SelectedKeys[Index], ESearchCase::IgnoreCase)) return false;
    }
    return true;
}
}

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
        if (!Contains(SelectedKeys, Key) && !FindEntry(Key)) continue;
        if (Selection.Num() >= MaxSelection)
        {
            ++Omitted;
            continue;
        }
        Selection.Add(Key);
    }
    const FString Primary = !SelectedKey.IsEmpty() && Contains(Selection, SelectedKey) ? SelectedKey
                            : Selection.IsEmpty()                                    ? FString()
                                                                                     : Selection[0];
    SelectedKeys = MoveTemp(Selection);
    SetSelectedKey(Primary);
    FeedbackText = Omitted > 0 ? FString::Printf(TEXT("Selection limit: %d items omitted"), Omitted) : FString();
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

// ---- Capture cycle

FRZ_WorldDebugQuery URZ_WorldDebugSession::BuildQuery() const
{
    const URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    FRZ_WorldDebugQuery Query;
    Query.ObservationLimit = FMath::Clamp(Preferences.ObservationLimit, 1024, 65536);
    Query.LayerMask = Preferences.VisibleLayers.GetMask() | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Clients);
    Query.SelectedKey = SelectedKey;
    Query.SelectedKeys = SelectedKeys;
    Query.SelectedLocation = SelectedLocation;
    Query.Grid = Preferences.Grid;
    const FString Player = GetSelectedPlayerKey();
    if (Player.StartsWith(TEXT("player:"), ESearchCase::IgnoreCase))
    {
        Query.bHasClient = true;
        Query.ClientId = FCString::Atoi(*Player.Mid(7));
    }
    Query.bStats = Preferences.bStats || bStatsRequested || Frame.StatsCapturedAt == 0.0;
    return Query;
}

FBox2D URZ_WorldDebugSession::GetCaptureBounds(bool* bClipped) const
{
    constexpr double MaxHalf = 2000000.0;
    double HalfX = FMath::Abs(ViewSize.X) * ViewScale * 0.65;
    double HalfY = FMath::Abs(ViewSize.Y) * ViewScale * 0.65;
    // A NaN half size is cut as well.
    const bool bCut = !(HalfX <= MaxHalf) || !(HalfY <= MaxHalf);
    HalfX = HalfX <= MaxHalf ? HalfX : MaxHalf;
    HalfY = HalfY <= MaxHalf ? HalfY : MaxHalf;
    if (bClipped) *bClipped = bCut;
    const FVector2D Half(HalfX, HalfY);
    return FBox2D(ViewCenter - Half, ViewCenter + Half);
}

void URZ_WorldDebugSession::Tick()
{
    if (!bActive || !bWindowVisible || bPaused) return;
    UWorld* World = GetWorld();
    if (!World || World->IsTearingDown()) return;
    URZ_WorldDebugObserver::ObserveWorld(World, 0.75);
    const FRZ_WorldDebugQuery Query = BuildQuery();
    if (!LastQuery || !WorldDebugSession_SameQuery(*LastQuery, Query)) NextCaptureTime = 0.0;
    const double Now = WorldDebugNow();
    if (Now < NextCaptureTime) return;

    bool bClipped = false;
    const FBox2D Bounds = GetCaptureBounds(&bClipped);
    Frame = FRZ_WorldDebugCapture::Capture(World, Bounds, Query);
    if (bClipped) Frame.Availability.Add(FRZ_WorldDebugFact(TEXT("Coverage"), TEXT("Limited to 20 km half-extent")));
    // Players are drawn over everything else: their observations go last, in their order.
    {
        TRACE_CPUPROFILER_EVENT_SCOPE(WorldDebug_PlayerOrder);
        TArray<FRZ_WorldDebugEntry> Players;
        TArray<FRZ_WorldDebugEntry> Others;
        Others.Reserve(Frame.Entries.Num());
        for (FRZ_WorldDebugEntry& Entry : Frame.Entries)
        {
            (Entry.Layer == ERZ_WorldDebugLayer::Clients ? Players : Others).Add(MoveTemp(Entry));
        }
        for (FRZ_WorldDebugEntry& Entry : Players) Others.Add(MoveTemp(Entry));
        Frame.Entries = MoveTemp(Others);
    }
    RebuildEntryIndex();
    ++FrameRevision;
    if (bStatsRequested && Frame.StatsCapturedAt > 0.0 && Frame.StatsCapturedAt != StatsRequestedSeen) bStatsRequested = false;
    NextCaptureTime = Now + FMath::Clamp(GetWorldDebugPreferences().CaptureInterval, 0.25, 5.0);
    LastQuery = Query;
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
    if (!bActive || bTravelPending) return;
    bTravelPending = true;
    FeedbackText = IsEditorWorld() ? TEXT("Camera move: queued.") : TEXT("Fast travel: queued.");
    FRZ_WorldDebugQueuedTravel Task;
    Task.Session = this;
    Task.Target = FVector2D(ContextPoint.X, ContextPoint.Y);
    Task.bAll = bAll;
    FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([Task](float) { return RunWorldDebugQueuedTravel(Task); }));
}

bool RunWorldDebugQueuedTravel(const FRZ_WorldDebugQueuedTravel& Task)
{
    URZ_WorldDebugSession* Session = Task.Session.Get();
    if (!Session || !Session->bActive) return false;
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

bool URZ_WorldDebugInputLayer::NativeOnHandleBackAction()
{
    if (!FocusTarget) return false;
    FocusTarget->bCloseRequested = true;
    return true;
}

UClass* ResolveWorldDebugInputLayerClass(const FString& Path)
{
    if (UClass* Class = FindObject<UClass>(nullptr, *Path)) return Class;
    // Without a script class at the default path the debugger's own layer stands in for it.
    return Path.Equals(URZ_WorldDebugSubsystem::DefaultInputLayerClassPath) ? URZ_WorldDebugInputLayer::StaticClass() : nullptr;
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
    DeactivatedHandle = InputLayer->OnDeactivated().AddLambda([WeakThis] {
        URZ_WorldDebugSubsystem* Self = WeakThis.Get();
        if (Self && Self->Window) Self->CloseWindow(true);
    });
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
        OldLayer->OnDeactivated().Remove(DeactivatedHandle);
        DeactivatedHandle.Reset();
        if (OldWindow->Session) OldWindow->Session->bActive = false;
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
    if (!InputLayer) return;
    URZ_WorldDebugWindow* OldWindow = Window;
    URZ_WorldDebugInputLayer* OldLayer = InputLayer;
    Window = nullptr;
    InputLayer = nullptr;
    // The window's menus close with it.
    if (OldWindow)
    {
        OldWindow->ContextMenu = nullptr;
        OldWindow->bContextMenuVisible = false;
        if (URZ_WorldDebugSession* Session = OldWindow->Session)
        {
            Session->bActive = false;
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
    OldLayer->SetRootWidget(nullptr);
    OldLayer->FocusTarget = nullptr;

    const UWorld* World = GetWorld();
    if (bRestoreFocus && World && !World->IsTearingDown() && FSlateApplication::IsInitialized())
    {
        TSharedPtr<SWidget> Target = PreviousFocus.lock();
        if (!Target)
        {
            const ULocalPlayer* Player = GetLocalPlayer();
            if (const UGameViewportClient* Viewport = Player ? Player->ViewportClient.Get() : nullptr) Target = Viewport->GetGameViewportWidget();
        }
        if (Target) FSlateApplication::Get().SetUserFocus(0, Target, EFocusCause::SetDirectly);
    }
    PreviousFocus.reset();
}
