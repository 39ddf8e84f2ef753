#pragma once

#include "BehaviorTree/BtSnapshot.h"
#include "BehaviorTree/BtTypes.h"
#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <cstddef>
#include <memory>

struct FBtBrainLines;
class UBtContext;
class UBtDefinition;
class UBtNodeDefinition;
class UBtRuntimeNode;
class UBtControl;
class UBtProvider;
struct FBtProviderContext;

// The run-time record of one occurrence that a steady tick reads and writes: its phase and result, the
// activation every trace record names, the time gathered since its last tick, and whether the tick that
// runs now (or ran last) has evaluated it or checked its status (both cleared as each tick begins). Three
// 8-byte words, kept in a dense array of their own beside the definition's flat occurrence array; the
// rest of the record is FBtOccurrenceState.
struct FBtOccurrenceTickState
{
    int64 Activation = 0;
    double ElapsedSinceTick = 0.0;
    EBtPhase Phase = EBtPhase::Inactive;
    EBtResult Result = EBtResult::Running;
    bool bEvaluating = false;
    bool bEvaluatedThisTick = false;
    bool bStatusCheckedThisTick = false;
};
static_assert(sizeof(FBtOccurrenceTickState) == 24, "an occurrence's tick state is three 8-byte words");

// The rest of an occurrence's run-time record: what entry checks, stopping, cancellation, callbacks and
// resource claims use, which a steady tick of a running tree does not touch.
struct FBtOccurrenceState
{
    int64 LastEntryCheckTick = -1;
    double StoppingSince = 0.0;
    FName Resource;
    EBtExitReason ExitReason = EBtExitReason::Succeeded;
    bool bEntryAllowed = false;
    bool bCancelRequested = false;
    bool bCancelIssued = false;
    bool bAcknowledged = false;
    bool bCallbackPending = false;
};

// The callback that runs now: whose it is, its serial, how many provider accesses it made, whether it
// may change state. Laid out as three whole 8-byte words with no padding: a frame is saved and put back
// around every call into a node, and whole-word copies are the cheap ones.
struct FBtCallFrame
{
    int64 Serial = 0;
    int32 Occurrence = -1;
    int32 ProviderAccesses = 0;
    bool bMutable = false;
    EBtTraceKind Kind = EBtTraceKind::CanEnter;
    uint8 Unused[6] = {};
};

// A queued completion, acknowledgement or event; delivered at the next tick. Reflected, so the
// collector follows the objects an event's payload holds while it waits in the queue.
struct FBtQueuedCallback
{
    DECLARE_STRUCT(FBtQueuedCallback)

    FBtEvent Event;
    bool bIsEvent = false;
    FBtActivationToken Token;
    EBtResult Result = EBtResult::Running;
    bool bAcknowledgement = false;
};

// One running copy of a compiled tree. It binds a shared definition to one context, makes one node per
// occurrence, and advances the tree when ticked, within a work budget. Nothing reported from outside
// re-enters a tick: completions, acknowledgements and events are queued and delivered at the next one.
// Problems are reported in LastError and as trace events; the first fault wins.
class UBtInstance : public UObject
{
    DECLARE_CLASS(UBtInstance, UObject)

public:
    UBtInstance() = default;

    bool Initialize(UBtDefinition* InDefinition, UBtContext* InContext);
    bool IsInitialized() const { return bInitialized; }
    bool Start();
    void Stop(EBtExitReason Reason);
    void Reset();
    EBtResult Tick(double DeltaTime);

    EBtInstanceState GetState() const { return State; }
    bool HasActiveWork() const;
    UBtRuntimeNode* GetNode(int32 OccurrenceId) const;
    int32 GetNodeCount() const { return Nodes.Num(); }
    EBtPhase GetPhase(int32 OccurrenceId) const;
    EBtResult GetResult(int32 OccurrenceId) const;
    FBtActivationToken GetActivationToken(int32 OccurrenceId) const;
    UBtContext* GetContext() const { return Context.Get(); }
    UBtDefinition* GetDefinition() const { return Definition.Get(); }
    double GetGameTime() const { return GameTime; }
    FString GetLastError() const { return LastError; }
    // This tick's trace events (made from the recorder's plain records when first asked for after a change).
    const TArray<FBtTraceEvent>& GetTraceEvents() const;
    // The same, by value, for scripts.
    TArray<FBtTraceEvent> GetTraceEventsCopy() const { return GetTraceEvents(); }
    int32 GetDroppedTraceEvents() const { return DroppedTraceEvents; }

    // Debug capture: on while this flag is set or the trace channel "RZBehaviorTreeChannel" is enabled.
    // Switching it on captures a snapshot at once; off drops the debug records.
    void SetDebugCaptureEnabled(bool bEnabled);
    bool IsDebugCaptureOn() const;
    // A copy of the last captured snapshot.
    FBtDebugSnapshot GetDebugSnapshot() const;
    // Records a named value or timer on the debug record of the current frame's occurrence (capture on).
    void RecordDebugValue(int32 Occurrence, const FString& Name, const FString& Value, double Deadline, double Duration);

    // Queued for the next tick; false (with a RejectedCallback trace) for a stale, foreign or early token.
    bool Complete(const FBtActivationToken& Token, EBtResult Result);
    bool AcknowledgeCancellation(const FBtActivationToken& Token);
    bool SendEvent(const FBtEvent& Event);

    // Settings (RandomSeed and CancellationTimeout, which a steady tick does not read, are with the
    // fields after TraceEvents). The first field: a brain's record of a tick's memory begins here.
    int32 MaxWorkPerTick = 32768;

    // Operations of the runner's controls and providers.
    EBtResult EvaluateOccurrence(int32 Occurrence, bool bAllowEntry);
    void Fault(int32 Occurrence, const FString& Message);
    void RecordTrace(int32 Occurrence, EBtTraceKind Kind, EBtResult Result, EBtExitReason Reason, const FString& Detail);
    // The view of Occurrence's callback when it is the current frame; else the empty view.
    FBtProviderContext MakeInputs(int32 Occurrence) const;
    // The concrete provider behind Provider for an access through Inputs, or null with PathText saying why.
    UBtProvider* ResolveProvider(UBtProvider* Provider, const FBtProviderContext& Inputs, bool bWrite,
                                 FBtProviderContext& OutResolved, FString& OutPathText);
    void RecordProviderAccess(const FBtProviderContext& Inputs, bool bWrite, bool bSuccess, const FString& Path,
                              const FString& ValueText);
    void EnterProviderRead() { ++ProviderReadDepth; }
    void LeaveProviderRead() { --ProviderReadDepth; }
    // The next draw in [0, 1) of the instance's random stream (a 32-bit linear congruential stream).
    double DrawRandomUnit();
    // Running, and its own or a running relative's declaration is uninterruptible.
    bool IsProtected(int32 Occurrence) const;
    int64 GetTickNumber() const { return TickNumber; }
    int32 GetInitialSeed() const { return InitialSeed; }
    const FBtCallFrame& GetCurrentFrame() const { return Frame; }
    const FBtOccurrenceState* GetOccurrenceState(int32 Occurrence) const;
    const FBtOccurrenceTickState* GetOccurrenceTickState(int32 Occurrence) const;
    // Whether the instance may still consume one unit of work (and consumes it).
    bool ConsumeWork(int32 Occurrence);
    // Inside its own Tick, synchronous Stop or Initialize.
    bool IsInsideCall() const { return bTicking || bInitializing; }
    // Some stopping occurrence has waited for its acknowledgement longer than CancellationTimeout.
    bool HasCancellationTimedOut() const;
    // Ends every occurrence that still runs or stops, as faulted: Exit is called, claims are released.
    // For an instance whose nodes will never acknowledge; refused inside a call of the instance.
    bool ForceRelease();
    void SetComponent(UObject* InComponent) { Component = InComponent; }
    UObject* GetComponent() const { return Component.Get(); }
    // The work budget of one tick for a setting: clamped to 1 ..= 1048576.
    static int32 ClampWorkBudget(int32 Setting);
    // Detaches the nodes, so none keeps pointing at this instance once it is destroyed.
    void BeginDestroy() override;
    // Adds to Lines the memory a tick of this instance reads: the instance, its occurrence block, its
    // trace records (as many as the last tick made), its context and its nodes.
    void NoteTickLines(FBtBrainLines& Lines) const;

    TArray<FBtQueuedCallback> Callbacks;
    TArray<FBtQueuedCallback> EventBatch;
    TObjectPtr<UBtDefinition> Definition;
    TObjectPtr<UBtContext> Context;

private:
    friend class UBtControl;
    // Installs the frame of one call into a node and restores the previous frame after it.
    class FFrameScope
    {
    public:
        FFrameScope(UBtInstance& InOwner, int32 Occurrence, bool bMutable, EBtTraceKind Kind) : Owner(InOwner), Saved(InOwner.Frame)
        {
            Owner.Frame = {++Owner.FrameCounter, Occurrence, 0, bMutable, Kind};
        }
        ~FFrameScope() { Owner.Frame = Saved; }
        FFrameScope(const FFrameScope&) = delete;
        FFrameScope& operator=(const FFrameScope&) = delete;

    private:
        UBtInstance& Owner;
        // The frame this one interrupted: the call-frame stack lives on the native stack.
        FBtCallFrame Saved;
    };

    // What a tick needs of one occurrence, flattened at Initialize from the definition and the nodes, so
    // the walk reads one plain array: the node (and whether it is a control), its children in ChildList,
    // whether its operations go through a script override, and which of the tick's operations its class
    // overrides (BtNodeOperation bits): for one it keeps, the walk takes the base answer itself, with no
    // call and no call frame, and records the same trace. A native class's own answers are called
    // through its FBtNativeCalls (NativeCalls; 0: through the virtual functions), so the walk does not
    // read the node's virtual table. The declaration, which only guards read, is in Declarations beside it.
    struct FOccurrenceRuntime
    {
        UBtRuntimeNode* Node = nullptr;
        // Positions in ChildList, which holds fewer entries than the tree has occurrences.
        uint16 ChildBegin = 0;
        uint16 ChildEnd = 0;
        bool bControl : 1 = false;
        bool bScripted : 1 = false;
        bool bHasGuards : 1 = false;
        uint8 OverriddenOperations = BtNodeOperation::All;
        uint16 NativeCalls = 0;
        bool Overrides(uint8 Operation) const { return (OverriddenOperations & Operation) != 0; }
        // The node as a control; null for a task.
        UBtControl* GetControl() const;
    };
    static_assert(sizeof(FOccurrenceRuntime) == 16, "an occurrence's entry is two 8-byte words");
    static_assert(BtLimits::MaxOccurrences <= 65535, "a position in ChildList fits in 16 bits");

    bool IsValidOccurrence(int32 Occurrence) const { return TickStates.IsValidIndex(Occurrence); }
    // The children of an occurrence as occurrence indexes.
    TArrayView<const int32> ChildrenOf(int32 Occurrence) const
    {
        const FOccurrenceRuntime& Entry = Runtime[Occurrence];
        return TArrayView<const int32>(ChildList.GetData() + Entry.ChildBegin, Entry.ChildEnd - Entry.ChildBegin);
    }
    bool HasProtectedDescendant(int32 Occurrence) const;
    const FString& PathOf(int32 Occurrence) const;
    void TearDown();
    void ResetSubtree(int32 Occurrence);
    int32 SubtreeEnd(int32 Occurrence) const;
    bool CheckOwner() const;
    void DeliverBatch();
    void DeliverEvent(const FBtEvent& Event);
    void ApplyCallback(const FBtQueuedCallback& Callback);
    void ContinuationPass();
    bool CheckContinuation(int32 Occurrence);
    void StatusPass();
    void CheckStatusTree(int32 Occurrence);
    bool CheckControlStatus(int32 Occurrence);
    void RunGlobals();
    bool CheckEntry(int32 Occurrence);
    bool RunGuards(int32 Occurrence, bool bEntry);
    EBtResult EnterOrTick(int32 Occurrence, bool bAllowEntry, bool& bOutCalled);
    void FinishEvaluation(int32 Occurrence, EBtResult Returned, bool bAllowEntry);
    bool IsTokenValid(const FBtActivationToken& Token) const;
    // Leaving the running state: a brain that ticks this instance stops taking its frames as steady.
    void TellComponentLeftRunning() const;
    // The node operations of the walk: a native node's own answer is called directly, a script class's
    // through its override.
    bool NodeCanEnter(const FOccurrenceRuntime& Entry) const;
    bool NodeCanContinue(const FOccurrenceRuntime& Entry) const;
    EBtResult NodeEnter(const FOccurrenceRuntime& Entry) const;
    EBtResult NodeTick(const FOccurrenceRuntime& Entry, double DeltaTime) const;
    EBtResult ControlCheckStatus(const FOccurrenceRuntime& Entry) const;
    EBtResult ControlEvaluateChildren(const FOccurrenceRuntime& Entry, bool bAllowWork) const;
    bool QueueCallback(const FBtActivationToken& Token, EBtResult Result, bool bAcknowledgement);

    // Debug records and snapshots.
    void PrepareDebug();
    void BuildDebugNodes();
    void DropDebugNodes();
    void AttachToDebugNode(int32 Occurrence, const FBtTraceEvent& Event);
    void CaptureSnapshot(double TickMilliseconds);
    FBtDebugNode CaptureNode(int32 Occurrence) const;

    // Stopping: requests, completion, the pending stop and the settle walk.
    void RequestStop(int32 Occurrence, EBtExitReason Reason);
    void CompleteOccurrence(int32 Occurrence, EBtResult Result);
    void ApplyPendingStop();
    void SettleAll();
    bool Settle(int32 Occurrence);
    void ExitOccurrence(int32 Occurrence);

    EBtInstanceState State = EBtInstanceState::Uninitialized;
    bool bPendingStop = false;
    // Set whenever an occurrence starts stopping; cleared by a settle that leaves none stopping.
    bool bAnyStopping = false;
    EBtExitReason PendingStopReason = EBtExitReason::Shutdown;
    bool bInitialized = false;
    bool bInitializing = false;
    bool bTicking = false;
    bool bEntryPermission = false;
    uint32 RandomState = 0;
    bool bHadOwner = false;
    bool bOwnerIsActor = false;
    // Kept as found: a tick's owner check reads the owner, not its object-array slot.
    TKeptWeakObjectPtr<UObject> OwnerReference;
    double GameTime = 0.0;
    int64 TickNumber = 0;
    int32 RemainingWork = 0;
    int32 DroppedTraceEvents = 0;
    int32 EventsThisTick = 0;
    int64 ActivationCounter = 0;
    // Lays out the per-occurrence arrays below in one allocation (OccurrenceBlock), sized once at
    // Initialize, so a tick reads one block rather than six; ReleaseOccurrenceBlock empties them. What a
    // steady tick reads comes first (TickStates, Runtime, ChildList); the rest of the records, the
    // parameter frames and the declarations, which entries, stops, providers and guards read, after them
    // (their views are among the fields below that a steady tick does not read).
    void AllocateOccurrenceBlock(int32 Count, int32 ChildCount);
    void ReleaseOccurrenceBlock();
    TArrayView<FBtOccurrenceTickState> TickStates;
    // One entry per occurrence (see FOccurrenceRuntime); the nodes it points at are held by Nodes.
    TArrayView<FOccurrenceRuntime> Runtime;
    // The children of every occurrence, packed: those of occurrence i are ChildList[Runtime[i].ChildBegin
    // .. Runtime[i].ChildEnd). Copied from the definition at Initialize so the tick walks plain ints.
    TArrayView<int32> ChildList;
    FBtCallFrame Frame;
    // The trace recorder's events of this tick as plain records: no strings, nothing to destroy when the
    // next tick empties them. Most records (the walk's own decisions) are one 8-byte word: occurrence,
    // kind, result and the activation. A record whose reason is not Succeeded, that has a detail, or
    // whose activation does not fit in 32 bits holds instead the index of its extra (FTraceExtra, in
    // TraceExtras), which holds those; a detail's string is in TraceDetails. Both lists are kept from
    // tick to tick and overwritten in place. TraceEvents is made from them on demand.
    // A record holds neither the tick number nor the game time: every record of the list belongs to the
    // tick that ended last (or runs now), whose number is TickNumber, and was made at GameTime (the one
    // record a tick can make before it adds its elapsed time is the bad-time fault, after which it adds 0).
    struct FTraceRecord
    {
        // The activation, or for a record with an extra the index of the extra.
        uint32 ActivationOrExtra = 0;
        // -1: recorded for no occurrence (an empty token); a tree has at most BtLimits::MaxOccurrences.
        int16 Occurrence = -1;
        EBtTraceKind Kind = EBtTraceKind::CanEnter;
        // The result in the low bits, ExtraBit when the record has an extra.
        uint8 ResultAndExtra = 0;
        static constexpr uint8 ExtraBit = 0x80;
        EBtResult GetResult() const { return static_cast<EBtResult>(ResultAndExtra & ~ExtraBit); }
        bool HasExtra() const { return (ResultAndExtra & ExtraBit) != 0; }
    };
    struct FTraceExtra
    {
        int64 Activation = 0;
        // Index into TraceDetails (at most one per record, so below 256); -1: no detail.
        int16 Detail = -1;
        EBtExitReason Reason = EBtExitReason::Succeeded;
    };
    static_assert(sizeof(FTraceRecord) == 8, "a trace record is one 8-byte word");
    static_assert(BtLimits::MaxOccurrences <= 32767, "a trace record's occurrence fits in 16 bits");
    FBtTraceEvent MakeTraceEvent(const FTraceRecord& Record) const;
    // RecordTrace for one of the walk's decisions about Occurrence: reason Succeeded, no detail.
    void RecordDecision(int32 Occurrence, EBtTraceKind Kind, EBtResult Result);
    void ClearTrace();
    TArray<FTraceRecord> TraceRecords;
    int32 TraceDetailCount = 0;
    int32 TraceExtraCount = 0;
    int64 FrameCounter = 0;
    int32 ProviderReadDepth = 0;
    bool bDebugCaptureEnabled = false;
    mutable bool bTraceEventsCurrent = true;
    // Whether DebugNodes holds the debug records (set by BuildDebugNodes, cleared by DropDebugNodes, the
    // only two that change them): what the trace recorder and the walk ask of them while capture is off,
    // so that the records themselves stay among the fields a tick does not read.
    bool bHasDebugNodes = false;

    // The fields above are those a tick reads; the ones below, what only its rarer paths, the debugger and
    // the queries touch, so that a tick of a steady tree reads the fewest cache lines of the instance.
public:
    // The events of GetTraceEvents as of its last call (the recorder keeps them as plain records).
    mutable TArray<FBtTraceEvent> TraceEvents;
    TArray<TObjectPtr<UBtRuntimeNode>> Nodes;
    FString LastError;
    int32 RandomSeed = 0;
    double CancellationTimeout = 5.0;

private:
    FGuid InstanceGuid;
    int32 InitialSeed = 0;
    // The brain that ticks this instance, told when it leaves the running state.
    TWeakObjectPtr<UObject> Component;
    // The rest of each occurrence's record (see FBtOccurrenceState) and its parameter frame, in the
    // occurrence block after what a steady tick reads.
    TArrayView<FBtOccurrenceState> States;
    TArrayView<int64> ParameterFrames;
    // Each occurrence's declaration (its guards, whether it is uninterruptible), copied at Initialize.
    TArrayView<const UBtNodeDefinition*> Declarations;
    // The block behind TickStates, Runtime, ChildList, States, ParameterFrames and Declarations (see
    // AllocateOccurrenceBlock), and where in it the part a steady tick does not read begins.
    std::unique_ptr<std::byte[]> OccurrenceBlock;
    size_t OccurrenceBlockSize = 0;
    size_t ColdOffset = 0;
    // The extras and detail strings of the trace records (see FTraceRecord).
    TArray<FTraceExtra> TraceExtras;
    TArray<FString> TraceDetails;
    // One debug record per occurrence (up to a limit) while capture is on; see bHasDebugNodes.
    TArray<FBtDebugNode> DebugNodes;
    TMap<FName, FBtActivationToken> ResourceClaims;
    FBtDebugSnapshot Snapshot;
    int64 SnapshotRevision = 0;
    int32 DroppedValues = 0;
    double TickStartSeconds = 0.0;
};
