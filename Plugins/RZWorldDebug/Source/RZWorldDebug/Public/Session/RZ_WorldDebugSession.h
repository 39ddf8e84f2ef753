#pragma once

// The local player's side of the world debugger as far as the capture spine needs it: the session
// that holds the current frame, the selection and the travel state; the local-player subsystem
// that opens and closes it; the queued fast travel; and the cheat-manager extension. The transport
// on the player controller is in Transport/RZ_WorldDebugTransport.h.

#include "CommonActivatableWidget.h"
#include "Components/ActorComponent.h"
#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "GameFramework/CheatManager.h"
#include "Math/Box2D.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Transport/RZ_WorldDebugTransport.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class APlayerController;
class UMaterialInstanceDynamic;
class UWorld;
class URZ_WorldDebugTransport;

class URZ_WorldDebugSession : public UObject
{
    DECLARE_CLASS(URZ_WorldDebugSession, UObject)

public:
    URZ_WorldDebugSession() = default;

    // Binds the session to its player and, when given, to the world it observes instead of the
    // player's (its override), centres the map on the player's pawn and applies the saved view
    // (RestoreWorldDebugSavedView on the live preferences).
    void Initialize(APlayerController* Controller, UWorld* Override = nullptr);
    APlayerController* GetPlayerController() const;
    // The override when one was given (null once it is gone: no fallback), else the player
    // controller's world, else null.
    UWorld* GetWorld() const override;

    // Cleared when the window closes; the tick does nothing while clear.
    bool bWindowOpen = true;
    // The window's pause toggle; the tick does nothing while set (resuming sets NextCaptureTime to 0).
    bool bCapturePaused = false;
    // Written at every paint of the window: whether it is on screen. The tick does nothing while clear.
    bool bWindowVisible = true;
    // Raised with every change the map and the panels must redraw: a frame taken over, a new receipt
    // or receipt player, the receipt's freshness turning, the background material made anew.
    uint64 Revision = 0;
    // The session's own dynamic copy of the world map's material, drawn under the map (reflected); may be null.
    TObjectPtr<UMaterialInstanceDynamic> BackgroundMapMaterial;
    // The world XY rectangle the background map image covers; not valid without one.
    FBox2D MapBounds;
    // "Unavailable", "Generating" or "Ready".
    FString MapStatus = TEXT("Unavailable");
    // The frame on display.
    FRZ_WorldDebugFrame CurrentFrame;
    // The latest report the transport holds from the client of the current request, the request's
    // player key when it was taken, and its age in seconds at the last tick (unset without one).
    TSharedPtr<const FRZ_WorldDebugFrame> Receipt;
    FString ReceiptPlayerKey;
    std::optional<double> ReceiptAge;
    // The result text of an inspector action (the snapshot comparison's verdict), shown by the
    // inspector; cleared on selection.
    FString InspectorMessage;
    // The receipt keys (lower case) of the receipt's observations that its client has received.
    TSet<FString> ClientObservedKeys;
    // The layer row under the mouse in the layer menu.
    std::optional<ERZ_WorldDebugLayer> HoveredLayer;
    // Raised with every change of LegendHighlight.
    uint64 LegendRevision = 0;
    // The map's view: world X, Y at the map's centre, world units (cm) per pixel and the canvas size
    // in pixels (written by the map's paint).
    FVector2D ViewCenter = FVector2D(0.0, 0.0);
    double ViewScale = 200.0;
    FVector2D ViewSize = FVector2D(800.0, 500.0);
    // Shown in the window's status bar.
    FString StatusText;
    // The argument chosen for the selected observation's console command; cleared on selection.
    FString CommandArguments;
    // The keys the legend spotlights (lower case); unset while no legend row is hovered or pinned.
    std::optional<TSet<FString>> LegendHighlight;
    // The map manager's material the background copy was made from, when the next parameter copy
    // is due, and the preferences' revision at the last copy.
    TWeakObjectPtr<UMaterialInstanceDynamic> MapMaterialSource;
    double NextMapRefresh = 0.0;
    std::optional<uint64> LastRevealRevision;
    // The transport's server report last copied into CurrentFrame, and whether CurrentFrame came
    // from one in the last capture cycle.
    TSharedPtr<const FRZ_WorldDebugFrame> ShownServerReport;
    bool bShowingServerReport = false;
    // HasFreshRemoteReport at the last tick.
    bool bReceiptFresh = false;
    FString SelectedKey;
    FString HoveredKey;
    // The client a selected replicated actor was shown for (its NetClient); may be empty.
    FString SelectedNetClient;
    // The multi-selection (at most 512 keys, in selection order); SelectedKey is one of them (or empty).
    TArray<FString> SelectedKeys;
    // The location the next query asks placement details for.
    FString SelectedLocation;
    // The next queries ask for statistics until a frame with statistics newer than the baseline
    // (CurrentFrame.StatsCapturedAt when the refresh was asked for) arrives.
    bool bStatsRefreshRequested = true;
    double StatsRefreshBaseline = 0.0;
    // Platform-clock seconds of the next capture cycle; 0: at the next tick.
    double NextCaptureTime = 0.0;
    // Platform-clock seconds of the next attempt to obtain a transport.
    double NextTransportAttempt = 0.0;
    // The query of the last capture cycle.
    FRZ_WorldDebugQuery LastQuery;

    // One step of the window's session, called once in every drawn frame: while open, visible, not
    // paused and with a live world, it keeps the world observed, keeps the map background in step,
    // builds the query, keeps the transport observing, captures (or takes the server's report over)
    // once per capture interval and asks the transport for the next report, and tracks the receipt.
    void Tick();
    // The query of a capture cycle, from the preferences and the selection.
    FRZ_WorldDebugQuery BuildQuery() const;
    // The capture area's half sizes, |ViewSize| x ViewScale x 0.65 each at most 2,000,000 (bClipped
    // tells whether one was cut), and its box, centred on ViewCenter.
    FVector2D GetCaptureHalfExtent(bool* bClipped = nullptr) const;
    FBox2D GetCaptureBounds(bool* bClipped = nullptr) const;
    // Keeps MapStatus, MapBounds and BackgroundMapMaterial in step with the world's map manager.
    void UpdateMapBackground();
    // Takes the candidate receipt (the transport's client report and its request key) when it is
    // another report or another player, then the receipt's age and freshness at Now.
    void UpdateReceipt(TSharedPtr<const FRZ_WorldDebugFrame> Candidate, const FString& PlayerKey, double Now);

    // The current frame's observation with the selected (hovered) key, or null (also for an empty key).
    const FRZ_WorldDebugEntry* GetSelectedEntry() const { return SelectedKey.IsEmpty() ? nullptr : FindEntry(SelectedKey); }
    const FRZ_WorldDebugEntry* GetHoveredEntry() const { return HoveredKey.IsEmpty() ? nullptr : FindEntry(HoveredKey); }

    // The current frame's observation with this key (case ignored), or null. Valid until the frame
    // is replaced; an empty key finds only an observation whose key is empty. Of two observations
    // with the same key the first is found. Looked up in KeyToIndex while it matches the frame's
    // entries, else by a walk over them.
    const FRZ_WorldDebugEntry* FindEntry(const FString& Key) const;
    // Rebuilds KeyToIndex (folded key -> index in CurrentFrame.Entries) from the current frame.
    // Called whenever a frame is taken over; a frame whose entries were changed in place without it
    // is searched by the walk until the next rebuild (a change of the entries' storage or count is
    // noticed; keys renamed in place are not).
    void RebuildEntryIndex();
    bool HasEntryIndex() const;

    // While set, the map dims every other layer.
    std::optional<ERZ_WorldDebugLayer> FocusedLayer;
    // Platform-clock seconds of the map's last legend trace line (unset before the first).
    mutable std::optional<double> LegendTraceTime;
    // The world point (cm) of the last right-click on the map; the camera and travel actions go there.
    bool bHasContextPoint = false;
    FVector ContextPoint = FVector::ZeroVector;
    // The point the context actions refer to: the observation, content item or clicked point.
    std::optional<FVector> ContextTarget;
    // The inspector filter and how many rows it hid in the last frame.
    FString FilterText;
    int32 FilteredOutCount = 0;
    // The last travel feedback of the session's own actions (queued travel, no transport).
    FString FeedbackText;

    // Selects the one key (an empty key clears the selection), then SetSelectedKey.
    void SelectKey(const FString& Key);
    // Makes Key the primary selection within SelectedKeys (a key outside them changes nothing; an
    // empty key clears it) and refreshes what the next query carries.
    void SetSelectedKey(const FString& Key);
    // The multi-selection made from Keys: in order, each key once (case ignored) that is already
    // selected or names an observation of the frame, at most 512; the primary key stays when it is
    // still there, else the first. StatusText tells how many keys the limit cut.
    void SetSelection(const TArray<FString>& Keys);
    // The selected PCG component's original while the view focuses PCG cells; else empty.
    FString GetFocusedPCGOriginal() const;
    // False only while FocusedLayer is set to another layer.
    bool IsInFocusedLayer(const FRZ_WorldDebugEntry& Entry) const;
    // Whether the legend's highlight holds the observation's key.
    bool IsLegendHighlighted(const FRZ_WorldDebugEntry& Entry) const;
    // Takes the highlight (its keys lower-cased) when it differs from the current one (one of them
    // unset, or other keys, case ignored) and raises LegendRevision; the argument is left empty.
    void SetLegendHighlight(std::optional<TSet<FString>>&& Highlight);
    // The highlight of these keys; an unset one.
    void SetLegendHighlight(const TArray<FString>& Keys);
    void ClearLegendHighlight();

    // The player in focus: the hovered Clients observation's key, else a selected "player:" key,
    // else SelectedNetClient (may be empty).
    FString GetSelectedPlayerKey() const;

    // There is a receipt with a known age of at most max(3 x the capture interval, 5 s).
    bool HasFreshRemoteReport() const;
    // The fresh receipt of that client lists the replicated actor under its receipt key.
    bool IsReportedByClient(const FRZ_WorldDebugEntry& Entry, const FString& ClientKey) const;
    // A snapshot comparison runs; its result goes to InspectorMessage.
    bool bComparisonRunning = false;
    // Compares the selected save-load object's held snapshot with its file, on a worker
    // (Capture/RZ_WorldDebugPersistence.h); false when none started.
    bool StartPersistenceComparison();
    // Raised by QueueTravel, lowered when the queued action runs: one request at a time.
    bool bTravelPending = false;

    // The session's world exists and is an editor world.
    bool IsEditorWorld() const;
    // The camera and travel rows for ContextPoint in the panel being drawn (the map's context menu,
    // the inspector).
    void DrawTravelActions();
    // Queues the travel (or, in an editor world, the camera move) to ContextPoint for the next core
    // tick; nothing while the window is closed or while a request is pending.
    void QueueTravel(bool bAll);

private:
    // Logs the shown server report (its observation count and availability fact ids) once when it
    // is taken over and again when it turns into, or stops being, the snapshot of an older query.
    void LogShownServerReport();
    TSharedPtr<const FRZ_WorldDebugFrame> LoggedServerReport;
    bool bLoggedServerPending = false;

    // Step 8.3 of the tick: the frame on display becomes the server's report (shared, copied) or a
    // capture of the session's world, with the session's notes, players last and the index rebuilt.
    void TakeOverFrame(UWorld& World, URZ_WorldDebugTransport* Transport, bool bUseServerReport, const FBox2D& Bounds, bool bClipped,
                       const FRZ_WorldDebugQuery& Query);

    TWeakObjectPtr<APlayerController> PlayerController;
    TWeakObjectPtr<UWorld> WorldOverride;
    bool bHasWorldOverride = false;
    std::unordered_map<std::string, int32> KeyToIndex;
    // The entries the index was built from.
    const FRZ_WorldDebugEntry* IndexedEntries = nullptr;
    int32 IndexedCount = -1;
};

// The queued travel: held by a one-shot core ticker; the target's X and Y only.
struct FRZ_WorldDebugQueuedTravel
{
    TWeakObjectPtr<URZ_WorldDebugSession> Session;
    FVector2D Target = FVector2D(0.0, 0.0);
    bool bAll = false;
};
// The ticker's body; always false, so it runs once.
bool RunWorldDebugQueuedTravel(const FRZ_WorldDebugQueuedTravel& Task);

// The debugger's cheat-manager extension, added to every cheat manager made while the debugger
// is enabled. A cheat manager is made on the host for a player it lets use cheats, so the host
// gives that player's controller its transport as the extension is added (it reaches a client by
// replication); a client never sends the host a command line to get one.
class URZ_WorldDebugNetwork : public UCheatManagerExtension
{
    DECLARE_CLASS(URZ_WorldDebugNetwork, UCheatManagerExtension)

public:
    URZ_WorldDebugNetwork() = default;

    // Exec command "WorldDebugConnect", without parameters: the transport of the extension's player
    // controller (made when it has none); nothing on a controller without authority.
    void WorldDebugConnect();
    void AddedToCheatManager() override;
};
void RegisterWorldDebugCheatExtension();
void UnregisterWorldDebugCheatExtension();

class URZ_WorldDebugWindow;
class SWidget;

// The modal layer that hosts the debugger's window on the player's screen and answers the
// platform's back action.
class URZ_WorldDebugInputLayer : public UCommonActivatableWidget
{
    DECLARE_CLASS(URZ_WorldDebugInputLayer, UCommonActivatableWidget)

public:
    URZ_WorldDebugInputLayer() = default;

    // With a window to host: raises its close request and reports the action handled; without one
    // the action is not handled.
    virtual bool NativeOnHandleBackAction();

    bool bIsBackHandler = true;
    bool bIsModal = true;
    // The window it hosts.
    TObjectPtr<URZ_WorldDebugWindow> FocusTarget;
};

// The class at the input layer's path (see URZ_WorldDebugSubsystem::InputLayerClassPath), or null.
UClass* ResolveWorldDebugInputLayerClass(const FString& Path);

// One local player's debugger: open exactly while InputLayer is set. A new window and input layer
// are made at every opening; the preferences carry the settings from one opening to the next.
class URZ_WorldDebugSubsystem : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(URZ_WorldDebugSubsystem, ULocalPlayerSubsystem)

public:
    static constexpr int32 InputLayerZOrder = 10010;

    URZ_WorldDebugSubsystem() = default;

    // Made only while the debugger is enabled (never in a commandlet); the outer is not consulted.
    bool ShouldCreateSubsystem(UObject* Outer) const override;

    // Closes the debugger when open; otherwise opens it for the player's controller, when the
    // input-layer class exists: other consoles close, the window and its layer are made, the layer
    // goes on the player's screen and the window takes focus on its first tick.
    void ToggleWindow();
    // Closes the debugger; with bRestoreFocus (and a world that is not being torn down) the widget
    // that had keyboard focus before the opening gets it back, else the game viewport does.
    void CloseWindow(bool bRestoreFocus);
    bool IsOpen() const { return InputLayer != nullptr; }
    // The open window's session, or null.
    URZ_WorldDebugSession* GetSession() const;

    // The script class of the input layer, found among the existing classes (never loaded); without
    // a class at the default path, URZ_WorldDebugInputLayer itself.
    static constexpr const TCHAR* DefaultInputLayerClassPath = TEXT("/Script/Angelscript.WorldDebugInputLayer");
    FString InputLayerClassPath = DefaultInputLayerClassPath;
    int32 ToggleCount = 0;

    TObjectPtr<URZ_WorldDebugWindow> Window;
    TObjectPtr<URZ_WorldDebugInputLayer> InputLayer;

private:
    // What had keyboard focus before the debugger opened.
    TWeakPtr<SWidget> PreviousFocus;
    FDelegateHandle DeactivatedHandle;
};
