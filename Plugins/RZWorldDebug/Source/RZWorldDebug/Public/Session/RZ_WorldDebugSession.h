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

class URZ_WorldDebugSession : public UObject
{
    DECLARE_CLASS(URZ_WorldDebugSession, UObject)

public:
    URZ_WorldDebugSession() = default;

    // Binds the session to its player and, when given, to the world it observes (its host).
    void Initialize(APlayerController* Controller, UWorld* Host = nullptr);
    APlayerController* GetPlayerController() const;
    // The host when one was given (null once it is gone: no fallback), else the player
    // controller's world, else null.
    UWorld* GetWorld() const override;

    // The current frame's observation with the selected (hovered) key, or null (also for an empty key).
    const FRZ_WorldDebugEntry* GetSelectedEntry() const { return SelectedKey.IsEmpty() ? nullptr : FindEntry(SelectedKey); }
    const FRZ_WorldDebugEntry* GetHoveredEntry() const { return HoveredKey.IsEmpty() ? nullptr : FindEntry(HoveredKey); }

    // The current frame's observation with this key (case ignored), or null. Valid until the frame
    // is replaced; an empty key finds only an observation whose key is empty. Of two observations
    // with the same key the first is found. Looked up in the entry index while it matches the
    // frame's entries, else by a walk over them.
    const FRZ_WorldDebugEntry* FindEntry(const FString& Key) const;
    // Rebuilds the entry index (folded key -> index in Frame.Entries) from the current frame. Called
    // whenever the frame is replaced; a frame whose entries were changed in place without it is
    // searched by the walk until the next rebuild (a change of the entries' storage or count is
    // noticed; keys renamed in place are not).
    void RebuildEntryIndex();
    bool HasEntryIndex() const;

    FString SelectedKey;
    // The multi-selection; SelectedKey is one of them (or empty).
    TArray<FString> SelectedKeys;
    FString HoveredKey;
    // The location the next query asks placement details for.
    FString SelectedLocation;
    // The client a selected replicated actor was shown for (its NetClient); may be empty.
    FString SelectedClient;
    // The map's view: world X, Y at the map's centre and world units (cm) per pixel.
    FVector2D ViewCenter = FVector2D(0.0, 0.0);
    double ViewScale = 100.0;
    // The world XY rectangle the background map image covers; not valid without one.
    FBox2D MapBounds;
    // The background map image (reflected); may be null.
    TObjectPtr<UMaterialInstanceDynamic> BackgroundMapMaterial;
    // What is known of the background map image, shown as the canvas menu's "Map material" value.
    FString MapMaterialStatus;
    // While set, the map dims every other layer.
    std::optional<ERZ_WorldDebugLayer> FocusedLayer;
    // The keys the legend spotlights (lower case); unset while no legend row is hovered or pinned.
    std::optional<TSet<FString>> LegendHighlight;
    // Raised with every change of LegendHighlight.
    uint64 LegendRevision = 0;
    // Platform-clock seconds of the map's last legend trace line (unset before the first).
    mutable std::optional<double> LegendTraceTime;
    // The world point (cm) of the last right-click on the map; the camera and travel actions go there.
    bool bHasContextPoint = false;
    FVector ContextPoint = FVector::ZeroVector;
    // The point the context actions refer to: the observation, content item or clicked point.
    std::optional<FVector> ContextTarget;
    // The argument chosen for the selected observation's console command.
    FString CommandArgument;
    // Platform-clock seconds of the next capture or request; 0: at the next tick.
    double NextCaptureTime = 0.0;
    // The canvas size in pixels, written by the map's paint.
    FVector2D ViewSize = FVector2D(0.0, 0.0);
    // The inspector filter and how many rows it hid in the last frame.
    FString FilterText;
    int32 FilteredOutCount = 0;
    // The last feedback message (travel, selection limits, expired observations).
    FString FeedbackText;
    // Shown in the window's status bar.
    FString StatusText;
    // Raised by the toolbar's Refresh with the StatsCapturedAt it saw; cleared once a newer
    // capture with statistics arrived.
    bool bStatsRequested = false;
    double StatsRequestedSeen = 0.0;
    // Raised with every new frame.
    uint64 FrameRevision = 0;
    // Flipped by the toolbar's pause button; a paused session neither captures nor requests.
    bool bPaused = false;
    // Written at every window tick: whether the window is on screen.
    bool bWindowVisible = true;

    // One frame of the window's session, called first in every shown frame: while active, visible,
    // not paused and with a live world, it keeps the world observed, builds the query from the
    // preferences and the selection and captures around the view when the capture is due.
    void Tick();
    // The query the next capture would carry.
    FRZ_WorldDebugQuery BuildQuery() const;
    // The capture box of the view: centred on ViewCenter, half sizes |ViewSize| x ViewScale x 0.65,
    // each at most 2,000,000 (bClipped tells whether one was cut).
    FBox2D GetCaptureBounds(bool* bClipped = nullptr) const;

    // Selects the one key (an empty key clears the selection), then SetSelectedKey.
    void SelectKey(const FString& Key);
    // Makes Key the primary selection within SelectedKeys (a key outside them changes nothing; an
    // empty key clears it) and refreshes what the next query carries.
    void SetSelectedKey(const FString& Key);
    // The multi-selection made from Keys: in order, each key once (case ignored) that is already
    // selected or names an observation of the frame, at most 512; the primary key stays when it is
    // still there, else the first. FeedbackText tells how many keys the limit cut.
    void SetSelection(const TArray<FString>& Keys);
    // The selected PCG component's original while the view focuses PCG cells; else empty.
    FString GetFocusedPCGOriginal() const;
    // False only while FocusedLayer is set to another layer.
    bool IsInFocusedLayer(const FRZ_WorldDebugEntry& Entry) const;
    // Whether the legend's highlight holds the observation's key.
    bool IsLegendHighlighted(const FRZ_WorldDebugEntry& Entry) const;
    // A highlight equal to the current one (same keys, case ignored) changes nothing; any other
    // raises LegendRevision.
    void SetLegendHighlight(const TArray<FString>& Keys);
    void ClearLegendHighlight();

    // The player in focus: the hovered Clients observation's key, else a selected "player:" key,
    // else SelectedClient (may be empty).
    FString GetSelectedPlayerKey() const;

    // The last report a client sent: the frame, its age at the last tick (unset without a report),
    // the player key of that client and the receipt keys of the actors it observed.
    std::shared_ptr<const FRZ_WorldDebugFrame> RemoteReport;
    std::optional<double> RemoteReportAge;
    FString RemoteReportClient;
    // Takes a client's report and rebuilds the receipt keys from it; a null report forgets it.
    void SetRemoteReport(std::shared_ptr<const FRZ_WorldDebugFrame> Report, const FString& Client);
    // The report is at most max(3 x the capture interval, 5 s) old.
    bool HasFreshRemoteReport() const;
    // The fresh report of that client lists the replicated actor under its receipt key.
    bool IsReportedByClient(const FRZ_WorldDebugEntry& Entry, const FString& ClientKey) const;
    bool bComparisonRunning = false;
    FString ComparisonText;
    // Compares the selected save-load object's held snapshot with its file, on a worker
    // (Capture/RZ_WorldDebugPersistence.h); false when none started.
    bool StartPersistenceComparison();
    // Cleared when the session's window closes.
    bool bActive = true;
    // Raised by QueueTravel, lowered when the queued action runs: one request at a time.
    bool bTravelPending = false;
    FRZ_WorldDebugFrame Frame;

    // The session's world exists and is an editor world.
    bool IsEditorWorld() const;
    // The camera and travel rows for ContextPoint in the panel being drawn (the map's context menu,
    // the inspector).
    void DrawTravelActions();
    // Queues the travel (or, in an editor world, the camera move) to ContextPoint for the next core
    // tick; nothing while inactive or while a request is pending.
    void QueueTravel(bool bAll);

private:
    TWeakObjectPtr<APlayerController> Controller;
    TWeakObjectPtr<UWorld> Host;
    bool bHasHost = false;
    // The query of the last capture; a different one captures at once.
    std::optional<FRZ_WorldDebugQuery> LastQuery;
    std::unordered_map<std::string, int32> EntryIndex;
    // The entries the index was built from.
    const FRZ_WorldDebugEntry* IndexedEntries = nullptr;
    int32 IndexedCount = -1;
    // Lower case: receipt keys are compared without regard to case.
    TSet<FString> RemoteReceiptKeys;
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

// The debugger's cheat-manager extension, added to every cheat manager.
class URZ_WorldDebugNetwork : public UCheatManagerExtension
{
    DECLARE_CLASS(URZ_WorldDebugNetwork, UCheatManagerExtension)

public:
    URZ_WorldDebugNetwork() = default;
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
