/*
 * Runs one compiled definition as a live tree. Initialize creates a node object per occurrence and
 * a block of per-occurrence records, Start arms the tree, and each Tick applies pending stops,
 * checks continuation, delivers queued callbacks, checks control status, and evaluates the globals
 * and then the root. Phases in TickStates steer every step, while State says whether the walk may
 * go on at all. Fault and a Stop made during a tick just mark the instance; ApplyPendingStop acts
 * on the mark at fixed points. Reset is refused until no work is active.
 */
#include "BehaviorTree/BtInstance.h"

#include "Async/TaskGraphInterfaces.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtRuntimeNode.h"
#include "BehaviorTree/BtRuntimeSubsystem.h"
#include "BehaviorTree/RZ_BtComponent.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformTime.h"
#include "UObject/ReflectionBuilder.h"

#include <cstring>
#include <memory>
#include <type_traits>

IMPLEMENT_ENUM(EBtTraceKind)
    .Value("CanEnter", EBtTraceKind::CanEnter)
    .Value("CanContinue", EBtTraceKind::CanContinue)
    .Value("GuardEnter", EBtTraceKind::GuardEnter)
    .Value("GuardContinue", EBtTraceKind::GuardContinue)
    .Value("Enter", EBtTraceKind::Enter)
    .Value("Tick", EBtTraceKind::Tick)
    .Value("Cancel", EBtTraceKind::Cancel)
    .Value("Acknowledged", EBtTraceKind::Acknowledged)
    .Value("Exit", EBtTraceKind::Exit)
    .Value("Completion", EBtTraceKind::Completion)
    .Value("RejectedCallback", EBtTraceKind::RejectedCallback)
    .Value("BlockedByProtection", EBtTraceKind::BlockedByProtection)
    .Value("ProviderRead", EBtTraceKind::ProviderRead)
    .Value("ProviderWrite", EBtTraceKind::ProviderWrite)
    .Value("EventQueued", EBtTraceKind::EventQueued)
    .Value("EventDelivered", EBtTraceKind::EventDelivered)
    .Value("EventRejected", EBtTraceKind::EventRejected)
    .Value("IntervalSkipped", EBtTraceKind::IntervalSkipped)
    .Value("RandomChoice", EBtTraceKind::RandomChoice)
    .Value("ResourceClaim", EBtTraceKind::ResourceClaim)
    .Value("ResourceConflict", EBtTraceKind::ResourceConflict)
    .Value("ResourceRelease", EBtTraceKind::ResourceRelease)
    .Value("Fault", EBtTraceKind::Fault)
    .Value("ControlProbe", EBtTraceKind::ControlProbe)
    .Value("ControlStatus", EBtTraceKind::ControlStatus)
    .Value("ControlEvaluate", EBtTraceKind::ControlEvaluate)
    .Value("PreemptionFailed", EBtTraceKind::PreemptionFailed);

IMPLEMENT_STRUCT(FBtQueuedCallback)
    .Property("Event", &ThisStruct::Event)
    .Property("bIsEvent", &ThisStruct::bIsEvent)
    .Property("Token", &ThisStruct::Token)
    .Property("Result", &ThisStruct::Result)
    .Property("bAcknowledgement", &ThisStruct::bAcknowledgement);

// The three settings are editable and the rest is transient runtime state. Scripts get
// GetTraceEvents through a copying version, because the native one returns a reference to a cache
// that later calls rebuild.
IMPLEMENT_CLASS(UBtInstance)
    .Property("RandomSeed", &ThisClass::RandomSeed, CPF_Edit | CPF_BlueprintVisible)
    .Property("MaxWorkPerTick", &ThisClass::MaxWorkPerTick, CPF_Edit | CPF_BlueprintVisible)
    .Property("CancellationTimeout", &ThisClass::CancellationTimeout, CPF_Edit | CPF_BlueprintVisible)
    .Property("Definition", &ThisClass::Definition, CPF_Transient)
    .Property("Context", &ThisClass::Context, CPF_Transient)
    .Property("Nodes", &ThisClass::Nodes, CPF_Transient)
    .Property("LastError", &ThisClass::LastError, CPF_Transient)
    .Property("Callbacks", &ThisClass::Callbacks, CPF_Transient)
    .Property("EventBatch", &ThisClass::EventBatch, CPF_Transient)
    .Property("TraceEvents", &ThisClass::TraceEvents, CPF_Transient)
    .Function("Initialize", &ThisClass::Initialize, FUNC_BlueprintCallable, {"InDefinition", "InContext"})
    .Function("IsInitialized", &ThisClass::IsInitialized, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("Start", &ThisClass::Start, FUNC_BlueprintCallable)
    .Function("Stop", &ThisClass::Stop, FUNC_BlueprintCallable, {"Reason"})
    .Function("Reset", &ThisClass::Reset, FUNC_BlueprintCallable)
    .Function("Tick", &ThisClass::Tick, FUNC_BlueprintCallable, {"DeltaTime"})
    .Function("GetState", &ThisClass::GetState, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("HasActiveWork", &ThisClass::HasActiveWork, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetNode", &ThisClass::GetNode, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"OccurrenceId"})
    .Function("GetNodeCount", &ThisClass::GetNodeCount, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetPhase", &ThisClass::GetPhase, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"OccurrenceId"})
    .Function("GetResult", &ThisClass::GetResult, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"OccurrenceId"})
    .Function("GetActivationToken", &ThisClass::GetActivationToken, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"OccurrenceId"})
    .Function("GetContext", &ThisClass::GetContext, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetDefinition", &ThisClass::GetDefinition, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetGameTime", &ThisClass::GetGameTime, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLastError", &ThisClass::GetLastError, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetDroppedTraceEvents", &ThisClass::GetDroppedTraceEvents, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetTraceEvents", &ThisClass::GetTraceEventsCopy, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetDebugCaptureEnabled", &ThisClass::SetDebugCaptureEnabled, FUNC_BlueprintCallable, {"bEnabled"})
    .Function("GetDebugSnapshot", &ThisClass::GetDebugSnapshot, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("Complete", &ThisClass::Complete, FUNC_BlueprintCallable, {"Token", "Result"})
    .Function("AcknowledgeCancellation", &ThisClass::AcknowledgeCancellation, FUNC_BlueprintCallable, {"Token"})
    .Function("SendEvent", &ThisClass::SendEvent, FUNC_BlueprintCallable, {"Event"});

namespace
{
// Records past this number in a tick are counted in DroppedTraceEvents instead of stored.
constexpr int32 MaxTraceEventsPerTick = 256;
// Sets the room reserved at initialization: 3 occurrences would give 12 and are raised to 16, 20
// give 80, and 100 would give 400 and are cut to 256.
constexpr int32 TraceRecordsPerOccurrence = 4;
constexpr int32 MinTraceRecordsReserved = 16;
constexpr int32 MaxWorkBudget = 1048576;
constexpr int32 MaxDetail = 512;
// The largest activation a trace record holds itself; a larger one is in the record's extra.
constexpr int64 MaxCompactActivation = 0xFFFFFFFFll;
}

// A setting of zero or less becomes 1, so a tick always has some budget to start with.
int32 UBtInstance::ClampWorkBudget(int32 Setting)
{
    return FMath::Clamp(Setting, 1, MaxWorkBudget);
}

// Yields an empty path for an unknown occurrence or when no definition is set. The reference
// points into the definition, so copy the text before letting go of it.
const FString& UBtInstance::PathOf(int32 Occurrence) const
{
    static const FString Empty;
    const UBtDefinition* Compiled = Definition.Get();
    return Compiled && Compiled->Occurrences.IsValidIndex(Occurrence) ? Compiled->Occurrences[Occurrence].Path : Empty;
}

// Binds the definition and context, lays out the occurrence records and then creates and
// initializes the nodes in occurrence order. If a node refuses the context, everything is torn
// down and the instance can be initialized again.
bool UBtInstance::Initialize(UBtDefinition* InDefinition, UBtContext* InContext)
{
    // InitializeNode runs node code while bInitializing is set, so a nested call from there ends
    // here.
    if (!IsInGameThread() || bInitialized || bInitializing || bTicking)
    {
        LastError = TEXT("Reset the instance before initialization; reentrant initialization is not allowed.");
        return false;
    }
    if (!IsValid(InDefinition) || !InDefinition->IsCompiled() || !IsValid(InContext))
    {
        LastError = TEXT("Initialization requires a compiled definition and a valid context.");
        return false;
    }
    // A context serves one instance at a time. An owner that is no longer valid does not block a
    // new one.
    if (UBtInstance* Other = InContext->RuntimeOwner.Get(); IsValid(Other) && Other != this)
    {
        LastError = TEXT("Context already belongs to another instance; share definitions, not mutable context.");
        return false;
    }
    bInitializing = true;
    LastError.Empty();
    DroppedValues = 0;
    Definition = InDefinition;
    Context = InContext;
    InContext->RuntimeOwner = this;
    InstanceGuid = FGuid::NewGuid();
    // A seed of 0 means a new one per initialization, taken from the fresh guid. A nonzero seed
    // gives the same random sequence each time.
    InitialSeed = RandomSeed != 0 ? RandomSeed : static_cast<int32>(GetTypeHash(InstanceGuid));
    RandomState = static_cast<uint32>(InitialSeed);
    OwnerReference = InContext->Owner.Get();
    // Tells a context that never had an owner, which CheckOwner accepts, from one whose owner has
    // since gone.
    bHadOwner = InContext->Owner != nullptr;
    bOwnerIsActor = Cast<AActor>(InContext->Owner.Get()) != nullptr;
    const int32 Count = InDefinition->GetOccurrenceCount();
    int32 ChildCount = 0;
    // The child total is needed first, because the block is allocated once at its final size.
    for (int32 Occurrence = 0; Occurrence < Count; ++Occurrence) ChildCount += InDefinition->Occurrences[Occurrence].Children.Num();
    AllocateOccurrenceBlock(Count, ChildCount);
    // Room for what a tick of this tree usually records (a few records per occurrence; the list grows
    // once for a tick that records more, up to the limit, and keeps that room). Not the limit itself:
    // each instance's records would then fill 4 KiB of their own between the instance and its nodes,
    // and a world of brains would touch a memory page more for every brain it ticks.
    TraceRecords.Reserve(FMath::Clamp(TraceRecordsPerOccurrence * Count, MinTraceRecordsReserved, MaxTraceEventsPerTick));
    // The children of all occurrences lie in one list, each occurrence owning a half-open range of
    // it. If 0 has children 1 and 3, and 1 has child 2, the list is 1, 3, 2; occurrence 0 owns 0
    // to 2, occurrence 1 owns 2 to 3, and the leaves own empty ranges.
    int32 NextChild = 0;
    for (int32 Occurrence = 0; Occurrence < Count; ++Occurrence)
    {
        const FBtNodeOccurrence& Compiled = InDefinition->Occurrences[Occurrence];
        FOccurrenceRuntime& Entry = Runtime[Occurrence];
        Entry.ChildBegin = static_cast<uint16>(NextChild);
        for (const int32 Child : Compiled.Children) ChildList[NextChild++] = Child;
        Entry.ChildEnd = static_cast<uint16>(NextChild);
        Declarations[Occurrence] = Compiled.Definition.Get();
        Entry.bHasGuards = Declarations[Occurrence] && !Declarations[Occurrence]->Guards.IsEmpty();
    }
    // A separate pass, so the child ranges and declarations of the whole tree are ready before
    // node code runs. Nodes of later occurrences do not exist yet while an earlier one
    // initializes, and GetNode returns null for them.
    for (int32 Occurrence = 0; Occurrence < Count; ++Occurrence)
    {
        UBtRuntimeNode* Node = NewObject<UBtRuntimeNode>(this, InDefinition->Occurrences[Occurrence].NodeClass.Get());
        Node->Attach(this, InContext, Occurrence);
        Nodes.Add(Node);
        FOccurrenceRuntime& Entry = Runtime[Occurrence];
        Entry.Node = Node;
        Entry.bControl = Cast<UBtControl>(Node) != nullptr;
        Entry.bScripted = !Node->GetClass()->HasAnyClassFlags(CLASS_Native);
        // Noted once here so that the walk can skip the call to an operation that the class leaves
        // alone and use the default outcome.
        Entry.OverriddenOperations = UBtRuntimeNode::GetOverriddenOperations(Node->GetClass());
        // Index 0 stands for no native calls. Scripted nodes get it as well, since they have to go
        // through the script entry points.
        Entry.NativeCalls = Entry.bScripted ? 0 : UBtRuntimeNode::GetNativeCallsIndex(Node->GetClass());
        if (!Node->InitializeNode(InContext))
        {
            // Built before TearDown, which drops the definition that PathOf reads.
            const FString Error = PathOf(Occurrence) + TEXT(": node rejected the context.");
            TearDown();
            LastError = Error;
            bInitializing = false;
            return false;
        }
    }
    bInitialized = true;
    State = EBtInstanceState::Stopped;
    bInitializing = false;
    return true;
}

namespace
{
// Rounds an offset up to the alignment of T: with an alignment of 8, offset 13 becomes 20 / 8 * 8
// = 16, and 16 stays 16.
template <typename T>
size_t AlignedFor(size_t Offset)
{
    return (Offset + alignof(T) - 1) / alignof(T) * alignof(T);
}

// Constructs Count default Ts at Offset of Block and moves Offset past them.
template <typename T>
TArrayView<T> PlaceInBlock(std::byte* Block, size_t& Offset, int32 Count)
{
    Offset = AlignedFor<T>(Offset);
    T* First = reinterpret_cast<T*>(Block + Offset);
    // The block is allocated without being initialized, so this is what gives the records their
    // starting values.
    std::uninitialized_value_construct_n(First, Count);
    Offset += sizeof(T) * static_cast<size_t>(Count);
    return TArrayView<T>(First, Count);
}
}

// Puts six arrays into one allocation. Those that a steady tick reads come first, so NoteTickLines
// can name them as a single range that ends at ColdOffset.
void UBtInstance::AllocateOccurrenceBlock(int32 Count, int32 ChildCount)
{
    // Nothing in the block needs destroying: releasing it frees the memory.
    static_assert(std::is_trivially_destructible_v<FBtOccurrenceTickState> && std::is_trivially_destructible_v<FBtOccurrenceState> &&
                  std::is_trivially_destructible_v<FOccurrenceRuntime>);
    // An array of bytes from new is aligned to the default new alignment and no further, so no
    // record type may ask for more.
    static_assert(alignof(FBtOccurrenceTickState) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && alignof(FBtOccurrenceState) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                  alignof(FOccurrenceRuntime) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    ReleaseOccurrenceBlock();
    const size_t Occurrences = static_cast<size_t>(Count);
    // The sum must follow the same order and rounding as the placements below. An array added to
    // one list and not to the other breaks the closing check or runs past the block.
    size_t Size = sizeof(FBtOccurrenceTickState) * Occurrences;
    Size = AlignedFor<FOccurrenceRuntime>(Size) + sizeof(FOccurrenceRuntime) * Occurrences;
    Size = AlignedFor<int32>(Size) + sizeof(int32) * static_cast<size_t>(ChildCount);
    Size = AlignedFor<FBtOccurrenceState>(Size) + sizeof(FBtOccurrenceState) * Occurrences;
    Size = AlignedFor<int64>(Size) + sizeof(int64) * Occurrences;
    Size = AlignedFor<const UBtNodeDefinition*>(Size) + sizeof(const UBtNodeDefinition*) * Occurrences;
    OccurrenceBlock = std::make_unique_for_overwrite<std::byte[]>(Size);
    OccurrenceBlockSize = Size;
    size_t Offset = 0;
    TickStates = PlaceInBlock<FBtOccurrenceTickState>(OccurrenceBlock.get(), Offset, Count);
    Runtime = PlaceInBlock<FOccurrenceRuntime>(OccurrenceBlock.get(), Offset, Count);
    ChildList = PlaceInBlock<int32>(OccurrenceBlock.get(), Offset, ChildCount);
    // Rounded up in the same way as the placement on the next line, so it is exactly where States
    // begins.
    ColdOffset = AlignedFor<FBtOccurrenceState>(Offset);
    States = PlaceInBlock<FBtOccurrenceState>(OccurrenceBlock.get(), Offset, Count);
    ParameterFrames = PlaceInBlock<int64>(OccurrenceBlock.get(), Offset, Count);
    Declarations = PlaceInBlock<const UBtNodeDefinition*>(OccurrenceBlock.get(), Offset, Count);
    check(Offset == Size);
}

// Clears the views along with the memory they point into, so none is left dangling. With
// TickStates empty, HasActiveWork reports false.
void UBtInstance::ReleaseOccurrenceBlock()
{
    TickStates = {};
    Runtime = {};
    ChildList = {};
    States = {};
    ParameterFrames = {};
    Declarations = {};
    OccurrenceBlock.reset();
    OccurrenceBlockSize = 0;
    ColdOffset = 0;
}

// Lists the memory that the next tick will probably touch, so that it can be asked for ahead of
// time. It changes nothing on the instance, and the ranges follow the field order of the classes,
// so moving a field can make them wrong.
void UBtInstance::NoteTickLines(FBtBrainLines& Lines) const
{
    // A node is asked for with the fields its class adds, up to four lines.
    constexpr size_t MaxNodeBytes = 256;
    // The instance from its first field up to the first of the fields a steady tick does not read (the
    // trace events made on demand lead them). A tick reads nothing of the object system's part before its
    // fields (it makes no virtual call on the instance and no check of its validity): in three of the four
    // 16-byte placements of the object that part alone fills its first line, which is then not asked for.
    Lines.Add(&MaxWorkPerTick, static_cast<size_t>(reinterpret_cast<const char*>(&TraceEvents) - reinterpret_cast<const char*>(&MaxWorkPerTick)));
    // The occurrence block up to the records a steady tick does not read.
    Lines.Add(OccurrenceBlock.get(), ColdOffset);
    // The next tick clears these records but keeps their memory, and the last count is the best
    // guess for how much it will write again.
    Lines.Add(TraceRecords.GetData(), sizeof(FTraceRecord) * static_cast<size_t>(TraceRecords.Num()));
    // Of the context, what a tick reads: its owner (the owner check) through the elapsed time (written at
    // the tick's start), not the object system's part before them or the instance it is bound to after.
    if (const UBtContext* Bound = Context.Get())
    {
        Lines.Add(&Bound->Owner, static_cast<size_t>(reinterpret_cast<const char*>(&Bound->DeltaTime + 1) - reinterpret_cast<const char*>(&Bound->Owner)));
    }
    for (const FOccurrenceRuntime& Entry : Runtime)
    {
        if (!Entry.Node) continue;
        const size_t Bytes = FMath::Max<size_t>(sizeof(UBtRuntimeNode), static_cast<size_t>(FMath::Max(0, Entry.Node->GetClass()->GetPropertiesSize())));
        // A native node called through its native calls is read from its own fields on (its occurrence,
        // the instance it answers to and its context, then its class's): the object system's part before
        // them, with the virtual table, is read only by the virtual and script calls.
        const char* const Object = reinterpret_cast<const char*>(Entry.Node);
        const size_t From = Entry.NativeCalls ? Entry.Node->GetCalledFields().Begin : 0;
        // Capped at 256 bytes measured from the start of the object. A native node of 320 bytes
        // whose called fields begin at byte 48 is asked for with 256 - 48 = 208 bytes.
        Lines.Add(Object + From, FMath::Min(Bytes, MaxNodeBytes) - From);
    }
}

// The nodes may outlive the instance in the collector's order, so they are detached from it before
// it goes.
void UBtInstance::BeginDestroy()
{
    for (const TObjectPtr<UBtRuntimeNode>& Node : Nodes)
    {
        if (Node) Node->Detach();
    }
    Super::BeginDestroy();
}

// Arms a stopped instance without running a node; the first Tick enters the tree. Callbacks queued
// before the start are thrown away. ActivationCounter is not set back, so activations of the new
// run get numbers that the last run did not use.
bool UBtInstance::Start()
{
    if (!IsInGameThread() || !bInitialized || bTicking || State != EBtInstanceState::Stopped) return false;
    ResetSubtree(0);
    for (int32 Global : Definition->GlobalOccurrences) ResetSubtree(Global);
    Callbacks.Empty();
    EventsThisTick = 0;
    LastError.Empty();
    State = EBtInstanceState::Running;
    CaptureSnapshot(0.0);
    return true;
}

// Outside a tick the stop is applied at once. If some work needs longer to clean up, the instance
// stays in Stopping and has to be ticked until that work is done. A second call replaces the
// reason of a stop still pending.
void UBtInstance::Stop(EBtExitReason Reason)
{
    if (!IsInGameThread() || !bInitialized) return;
    PendingStopReason = Reason;
    bPendingStop = true;
    if (State == EBtInstanceState::Running) TellComponentLeftRunning();
    // A fault is kept visible even when somebody stops the instance afterwards.
    if (State != EBtInstanceState::Faulted) State = EBtInstanceState::Stopping;
    // The running tick applies the pending stop at its own points, where no node call is in
    // progress on the walk's behalf.
    if (bTicking) return;
    // Cleanup calls into nodes, and the flag keeps them from starting, ticking or resetting the
    // instance meanwhile.
    bTicking = true;
    ApplyPendingStop();
    if (!HasActiveWork() && State != EBtInstanceState::Faulted) State = EBtInstanceState::Stopped;
    CaptureSnapshot(0.0);
    bTicking = false;
}

// Called on each way out of Running, before State changes. A Component of another class, or none,
// is passed over.
void UBtInstance::TellComponentLeftRunning() const
{
    if (URZ_BtComponent* Brain = Cast<URZ_BtComponent>(Component.Get())) Brain->OnInstanceLeftRunning();
}

// Gives up the definition and context so that the instance can be initialized anew. A refusal is
// reported through LastError alone.
void UBtInstance::Reset()
{
    if (!IsInGameThread() || bInitializing || bTicking || HasActiveWork())
    {
        LastError = TEXT("Cannot reset during callbacks or while work is owned; stop and await cleanup first.");
        return;
    }
    TearDown();
    LastError.Empty();
}

// Brings the instance back to Uninitialized from any stage, including an initialization that broke
// off halfway, so each step has to cope with what was never set up. The editable settings and
// LastError are left alone.
void UBtInstance::TearDown()
{
    for (const TObjectPtr<UBtRuntimeNode>& Node : Nodes)
    {
        if (Node) Node->Detach();
    }
    Nodes.Empty();
    ReleaseOccurrenceBlock();
    Callbacks.Empty();
    EventBatch.Empty();
    ResourceClaims.Empty();
    TraceEvents.Empty();
    TraceRecords.Empty();
    TraceExtras.Empty();
    TraceDetails.Empty();
    TraceDetailCount = 0;
    TraceExtraCount = 0;
    // Both the records and the cached events are empty, so the cache is up to date.
    bTraceEventsCurrent = true;
    DropDebugNodes();
    DroppedValues = 0;
    Frame = FBtCallFrame();
    OwnerReference = nullptr;
    InstanceGuid = FGuid();
    GameTime = 0.0;
    bPendingStop = false;
    bHadOwner = false;
    bOwnerIsActor = false;
    bInitialized = false;
    // The context is released only if it is still bound to this instance, as it may have been
    // given to another.
    if (UBtContext* Bound = Context.Get(); Bound && Bound->RuntimeOwner.Get() == this) Bound->RuntimeOwner = nullptr;
    Context = nullptr;
    Definition = nullptr;
    // Reset can arrive here in Running when the tree was started but has no active node.
    if (State == EBtInstanceState::Running) TellComponentLeftRunning();
    State = EBtInstanceState::Uninitialized;
}

// Returns the index one past the last descendant. With parents -1, 0, 1, 0 for occurrences 0 to 3,
// the subtree of 1 ends at 3: occurrence 2 has parent 1, while 3 climbs to 0 and breaks the loop.
int32 UBtInstance::SubtreeEnd(int32 Occurrence) const
{
    // Pre-order: a subtree ends at the first later occurrence that is not one of its descendants.
    const TArray<FBtNodeOccurrence>& Occurrences = Definition->Occurrences;
    int32 End = Occurrence + 1;
    while (End < Occurrences.Num())
    {
        // Parents have lower indexes than their children, so the climb always goes down in index
        // and stops at or before Occurrence.
        int32 Ancestor = Occurrences[End].Parent;
        while (Ancestor > Occurrence) Ancestor = Occurrences[Ancestor].Parent;
        if (Ancestor != Occurrence) break;
        ++End;
    }
    return End;
}

// Returns a whole subtree to its default records, phase and activation included. Work still
// running there would be forgotten without cleanup, so callers reset only what has finished or
// never ran.
void UBtInstance::ResetSubtree(int32 Occurrence)
{
    if (!IsValidOccurrence(Occurrence)) return;
    const int32 End = SubtreeEnd(Occurrence);
    for (int32 Index = Occurrence; Index < End; ++Index)
    {
        TickStates[Index] = FBtOccurrenceTickState();
        States[Index] = FBtOccurrenceState();
        ParameterFrames[Index] = 0;
    }
}

// Stopping counts as active: such a node has not finished its cleanup and still needs ticks.
bool UBtInstance::HasActiveWork() const
{
    return TickStates.ContainsByPredicate(
        [](const FBtOccurrenceTickState& S) { return S.Phase == EBtPhase::Running || S.Phase == EBtPhase::Stopping; });
}

UBtRuntimeNode* UBtInstance::GetNode(int32 OccurrenceId) const
{
    return Nodes.IsValidIndex(OccurrenceId) ? Nodes[OccurrenceId].Get() : nullptr;
}

EBtPhase UBtInstance::GetPhase(int32 OccurrenceId) const
{
    return IsValidOccurrence(OccurrenceId) ? TickStates[OccurrenceId].Phase : EBtPhase::Inactive;
}

// An unknown occurrence reads as Failure, so a wrong index cannot be taken for success.
EBtResult UBtInstance::GetResult(int32 OccurrenceId) const
{
    return IsValidOccurrence(OccurrenceId) ? TickStates[OccurrenceId].Result : EBtResult::Failure;
}

const FBtOccurrenceState* UBtInstance::GetOccurrenceState(int32 Occurrence) const
{
    return IsValidOccurrence(Occurrence) ? &States[Occurrence] : nullptr;
}

const FBtOccurrenceTickState* UBtInstance::GetOccurrenceTickState(int32 Occurrence) const
{
    return IsValidOccurrence(Occurrence) ? &TickStates[Occurrence] : nullptr;
}

// The activation number makes the token specific to one run of the node. A late callback from an
// earlier run carries another number and can be told apart.
FBtActivationToken UBtInstance::GetActivationToken(int32 OccurrenceId) const
{
    if (!IsValidOccurrence(OccurrenceId)) return FBtActivationToken();
    return {InstanceGuid, OccurrenceId, TickStates[OccurrenceId].Activation};
}

// The first fault wins; later ones are ignored so that LastError keeps the cause and not its
// consequences. Nothing is stopped here: leaving Running makes ConsumeWork refuse, the walk
// unwinds, and the next ApplyPendingStop does the cleanup.
void UBtInstance::Fault(int32 Occurrence, const FString& Message)
{
    if (State == EBtInstanceState::Faulted) return;
    LastError = PathOf(Occurrence) + TEXT(": ") + Message;
    if (State == EBtInstanceState::Running) TellComponentLeftRunning();
    State = EBtInstanceState::Faulted;
    bPendingStop = true;
    PendingStopReason = EBtExitReason::Faulted;
    RecordTrace(Occurrence, EBtTraceKind::Fault, EBtResult::Failure, EBtExitReason::Faulted, LastError);
}

// Stores an event in a small record and moves what does not fit into TraceExtras. Activation 7
// with reason Succeeded and no detail is kept as 7 in the record. With a detail or another reason,
// the first extra becomes 7, the detail's index and the reason, and the record holds extra index 0
// with ExtraBit set.
void UBtInstance::RecordTrace(int32 Occurrence, EBtTraceKind Kind, EBtResult Result, EBtExitReason Reason, const FString& Detail)
{
    if (TraceRecords.Num() >= MaxTraceEventsPerTick)
    {
        ++DroppedTraceEvents;
        return;
    }
    FTraceRecord& Record = TraceRecords.Emplace_GetRef();
    int64 Activation = 0;
    // Without a valid occurrence the record keeps its default occurrence, and the activation stays
    // 0.
    if (IsValidOccurrence(Occurrence))
    {
        Record.Occurrence = static_cast<int16>(Occurrence);
        Activation = TickStates[Occurrence].Activation;
    }
    Record.Kind = Kind;
    Record.ResultAndExtra = static_cast<uint8>(Result);
    int16 DetailIndex = -1;
    if (!Detail.IsEmpty())
    {
        // Slots left from earlier ticks are used again, since ClearTrace resets the count and not
        // the array. That spares an allocation per detail.
        if (TraceDetailCount == TraceDetails.Num()) TraceDetails.AddDefaulted();
        FString& Stored = TraceDetails[TraceDetailCount];
        Stored = Detail.Len() > MaxDetail ? Detail.Left(MaxDetail) : Detail;
        DetailIndex = static_cast<int16>(TraceDetailCount++);
    }
    if (Reason == EBtExitReason::Succeeded && DetailIndex < 0 && Activation >= 0 && Activation <= MaxCompactActivation)
    {
        Record.ActivationOrExtra = static_cast<uint32>(Activation);
    }
    else
    {
        if (TraceExtraCount == TraceExtras.Num()) TraceExtras.AddDefaulted();
        TraceExtras[TraceExtraCount] = {Activation, DetailIndex, Reason};
        Record.ActivationOrExtra = static_cast<uint32>(TraceExtraCount++);
        // The flag shares its byte with the result, so it is added with an OR after the result has
        // been written.
        Record.ResultAndExtra |= FTraceRecord::ExtraBit;
    }
    bTraceEventsCurrent = false;
    // Debug nodes receive the event right away, as they do not read the record list later.
    if (bHasDebugNodes) AttachToDebugNode(Occurrence, MakeTraceEvent(Record));
}

void UBtInstance::RecordDecision(int32 Occurrence, EBtTraceKind Kind, EBtResult Result)
{
    // The walk's own decisions, always about a valid occurrence and without a detail.
    const int64 Activation = TickStates[Occurrence].Activation;
    // RecordTrace takes over the cases that the short form cannot handle: a full list to count, a
    // debug node to inform, or an activation beyond 32 bits.
    if (TraceRecords.Num() >= MaxTraceEventsPerTick || bHasDebugNodes || Activation > MaxCompactActivation)
    {
        RecordTrace(Occurrence, Kind, Result, EBtExitReason::Succeeded, FString());
        return;
    }
    FTraceRecord& Record = TraceRecords.Emplace_GetRef();
    Record.ActivationOrExtra = static_cast<uint32>(Activation);
    Record.Occurrence = static_cast<int16>(Occurrence);
    Record.Kind = Kind;
    Record.ResultAndExtra = static_cast<uint8>(Result);
    bTraceEventsCurrent = false;
}

// Unpacks a record into a full event. Tick number and game time come from the instance, not from
// the record, so the result is right only for records of the current tick; Tick clears the old
// ones before it raises TickNumber.
FBtTraceEvent UBtInstance::MakeTraceEvent(const FTraceRecord& Record) const
{
    FBtTraceEvent Event;
    int64 Activation = Record.ActivationOrExtra;
    if (Record.HasExtra())
    {
        const FTraceExtra& Extra = TraceExtras[Record.ActivationOrExtra];
        Activation = Extra.Activation;
        Event.Reason = Extra.Reason;
        if (Extra.Detail >= 0) Event.Detail = TraceDetails[Extra.Detail];
    }
    if (Record.Occurrence >= 0) Event.Token = {InstanceGuid, Record.Occurrence, Activation};
    Event.TickNumber = TickNumber;
    Event.GameTime = GameTime;
    Event.Kind = Record.Kind;
    Event.Result = Record.GetResult();
    return Event;
}

// Builds the full events on demand and keeps them until another record is added, so ticks that
// nobody inspects pay nothing for them. The returned array is rebuilt in place by a later call.
const TArray<FBtTraceEvent>& UBtInstance::GetTraceEvents() const
{
    if (!bTraceEventsCurrent)
    {
        TraceEvents.Reset();
        TraceEvents.Reserve(TraceRecords.Num());
        for (const FTraceRecord& Record : TraceRecords) TraceEvents.Add(MakeTraceEvent(Record));
        bTraceEventsCurrent = true;
    }
    return TraceEvents;
}

void UBtInstance::ClearTrace()
{
    TraceRecords.Reset();
    TraceDetailCount = 0;
    TraceExtraCount = 0;
    bTraceEventsCurrent = false;
}

// Charges one unit and reports whether the walk may go on. With a budget of 3, three calls succeed
// and leave 0; the fourth reaches -1 and faults the instance. It also refuses whenever the
// instance has left Running, so a false must end the caller's step.
bool UBtInstance::ConsumeWork(int32 Occurrence)
{
    if (State != EBtInstanceState::Running) return false;
    if (--RemainingWork >= 0) return true;
    Fault(Occurrence, TEXT("Traversal/check work budget exhausted."));
    return false;
}

UBtControl* UBtInstance::FOccurrenceRuntime::GetControl() const
{
    return bControl ? static_cast<UBtControl*>(Node) : nullptr;
}

// Chooses one of three routes, as the sibling wrappers below do: a scripted class goes through the
// script entry point, a native class with registered calls through those, and other native classes
// through the virtual implementation. Scripted must be tested first, or a script override would be
// bypassed.
bool UBtInstance::NodeCanEnter(const FOccurrenceRuntime& Entry) const
{
    if (Entry.bScripted) return Entry.Node->CanEnter();
    if (Entry.NativeCalls) return UBtRuntimeNode::GetNativeCalls(Entry.NativeCalls).CanEnter(*Entry.Node);
    return Entry.Node->CanEnter_Implementation();
}

bool UBtInstance::NodeCanContinue(const FOccurrenceRuntime& Entry) const
{
    if (Entry.bScripted) return Entry.Node->CanContinue();
    if (Entry.NativeCalls) return UBtRuntimeNode::GetNativeCalls(Entry.NativeCalls).CanContinue(*Entry.Node);
    return Entry.Node->CanContinue_Implementation();
}

EBtResult UBtInstance::NodeEnter(const FOccurrenceRuntime& Entry) const
{
    if (Entry.bScripted) return Entry.Node->Enter();
    if (Entry.NativeCalls) return UBtRuntimeNode::GetNativeCalls(Entry.NativeCalls).Enter(*Entry.Node);
    return Entry.Node->Enter_Implementation();
}

EBtResult UBtInstance::NodeTick(const FOccurrenceRuntime& Entry, double DeltaTime) const
{
    if (Entry.bScripted) return Entry.Node->Tick(DeltaTime);
    if (Entry.NativeCalls) return UBtRuntimeNode::GetNativeCalls(Entry.NativeCalls).Tick(*Entry.Node, DeltaTime);
    return Entry.Node->Tick_Implementation(DeltaTime);
}

// Callers test bControl beforehand, because GetControl returns null for other nodes.
EBtResult UBtInstance::ControlCheckStatus(const FOccurrenceRuntime& Entry) const
{
    if (Entry.bScripted) return Entry.GetControl()->CheckStatus();
    if (Entry.NativeCalls) return UBtRuntimeNode::GetNativeCalls(Entry.NativeCalls).CheckStatus(*Entry.Node);
    return Entry.GetControl()->CheckStatus_Implementation();
}

EBtResult UBtInstance::ControlEvaluateChildren(const FOccurrenceRuntime& Entry, bool bAllowWork) const
{
    if (Entry.bScripted) return Entry.GetControl()->EvaluateChildren(bAllowWork);
    if (Entry.NativeCalls) return UBtRuntimeNode::GetNativeCalls(Entry.NativeCalls).EvaluateChildren(*Entry.Node, bAllowWork);
    return Entry.GetControl()->EvaluateChildren_Implementation(bAllowWork);
}

// Fails when the owner noted at initialization is gone, when the context now names a different
// owner, or when an owning actor has begun its destruction.
bool UBtInstance::CheckOwner() const
{
    if (!bHadOwner) return true;
    const UObject* Owner = OwnerReference.Get();
    if (!IsValid(Owner) || Context->Owner.Get() != Owner) return false;
    // The reference only ever yields the object it was made from, whose class was noted then.
    return !bOwnerIsActor || !static_cast<const AActor*>(Owner)->IsActorBeingDestroyed();
}

// Runs one step of the tree. The result is Failure when the call is refused or the instance is no
// longer Running at the end; otherwise it is the root's result, or Running while the root has not
// completed.
EBtResult UBtInstance::Tick(double DeltaTime)
{
    // Stopping and Faulted instances are let through on purpose, since their remaining cleanup
    // needs further ticks.
    if (!IsInGameThread() || !bInitialized || bTicking || State == EBtInstanceState::Stopped) return EBtResult::Failure;
    TGuardValue<bool> Ticking(bTicking, true);
    PrepareDebug();
    ClearTrace();
    ++TickNumber;
    DroppedTraceEvents = 0;
    RemainingWork = ClampWorkBudget(MaxWorkPerTick);
    // The sum is tested as well, because two finite times can add up to infinity. After the fault
    // the tick goes on with a delta of 0 so that cleanup still happens.
    if (!FMath::IsFinite(DeltaTime) || DeltaTime < 0.0 || !FMath::IsFinite(GameTime + DeltaTime))
    {
        Fault(0, TEXT("Tick requires finite, nonnegative elapsed game time."));
        DeltaTime = 0.0;
    }
    Context->DeltaTime = DeltaTime;
    GameTime += DeltaTime;
    // A new tick: none of the occurrences has been evaluated or had its status checked in it yet.
    for (FBtOccurrenceTickState& Occurrence : TickStates)
    {
        // Time adds up while a running node is not ticked. With ticks of 0.1 seconds, a node
        // passed over twice and ticked on the third receives about 0.3.
        if (Occurrence.Phase == EBtPhase::Running) Occurrence.ElapsedSinceTick += DeltaTime;
        Occurrence.bEvaluatedThisTick = false;
        Occurrence.bStatusCheckedThisTick = false;
    }
    // The queue is taken over as a whole and left empty, so a callback queued while the batch is
    // being delivered is not mixed into it.
    EventBatch = MoveTemp(Callbacks);
    Callbacks.Reset();
    EventsThisTick = 0;
    // A completed root starts over on the next tick. Resetting it here and not at completion keeps
    // its result readable between ticks. Globals are not reset, so a completed one stays
    // completed.
    if (State == EBtInstanceState::Running && TickStates[0].Phase == EBtPhase::Complete) ResetSubtree(0);
    // As bTicking is set, Stop only marks the instance; the call below carries it out before any
    // node is asked to continue.
    if (!CheckOwner()) Stop(EBtExitReason::OwnerInvalidated);
    ApplyPendingStop();
    ContinuationPass();
    ApplyPendingStop();
    DeliverBatch();
    StatusPass();
    RunGlobals();
    EBtResult RootResult = EBtResult::Running;
    if (State == EBtInstanceState::Running)
    {
        // The root comes after the globals, so it does not run in a tick in which a global has
        // faulted the instance.
        RootResult = EvaluateOccurrence(0, true);
        ApplyPendingStop();
        SettleAll();
    }
    if (State == EBtInstanceState::Stopping && !HasActiveWork()) State = EBtInstanceState::Stopped;
    EBtResult Result = EBtResult::Failure;
    // The phase is looked at again because settling can complete the root after its evaluation
    // returned Running.
    if (State == EBtInstanceState::Running) Result = TickStates[0].Phase == EBtPhase::Complete ? TickStates[0].Result : RootResult;
    if (IsDebugCaptureOn()) CaptureSnapshot((FPlatformTime::Seconds() - TickStartSeconds) * 1000.0);
    return Result;
}

void UBtInstance::ContinuationPass()
{
    if (State != EBtInstanceState::Running) return;
    for (int32 Global : Definition->GlobalOccurrences) CheckContinuation(Global);
    CheckContinuation(0);
}

// Asks a running node, then its guards, then its children. A node that fails is stopped with its
// whole subtree, so its children are not asked. The shown callers ignore the return value: a
// child's failure stops the child and leaves its parent running.
bool UBtInstance::CheckContinuation(int32 Occurrence)
{
    if (State != EBtInstanceState::Running || TickStates[Occurrence].Phase != EBtPhase::Running) return true;
    if (!ConsumeWork(Occurrence)) return false;
    const FOccurrenceRuntime& Entry = Runtime[Occurrence];
    bool bContinue = true;
    // A class that does not override the operation passes without a call, yet the decision is
    // still traced.
    if (Entry.Overrides(BtNodeOperation::CanContinue))
    {
        FFrameScope Scope(*this, Occurrence, false, EBtTraceKind::CanContinue);
        bContinue = NodeCanContinue(Entry);
    }
    RecordDecision(Occurrence, EBtTraceKind::CanContinue, bContinue ? EBtResult::Success : EBtResult::Failure);
    if (bContinue && (!Entry.bHasGuards || RunGuards(Occurrence, false)))
    {
        for (int32 Child : ChildrenOf(Occurrence)) CheckContinuation(Child);
        return true;
    }
    // RunGuards also returns false when the budget ran out. The instance is then Faulted already,
    // and the pending fault stop covers this node.
    if (State == EBtInstanceState::Running) RequestStop(Occurrence, EBtExitReason::ContinuationFailed);
    return false;
}

// Runs the guards in declared order and ends at the first that fails. Each guard costs one unit of
// work, and running out of budget counts as not passing.
bool UBtInstance::RunGuards(int32 Occurrence, bool bEntry)
{
    const FOccurrenceRuntime& Entry = Runtime[Occurrence];
    if (!Entry.bHasGuards) return true;
    for (const TSubclassOf<UBtGuard>& GuardClass : Declarations[Occurrence]->Guards)
    {
        if (State != EBtInstanceState::Running || !ConsumeWork(Occurrence)) return false;
        // Guards are called on the class default object shared by all instances, so whatever they
        // decide has to come from the context.
        const UBtGuard* Guard = GuardClass.GetDefaultObject();
        const bool bPassed = Guard && (bEntry ? Guard->CanEnter(Context.Get()) : Guard->CanContinue(Context.Get()));
        RecordTrace(Occurrence, bEntry ? EBtTraceKind::GuardEnter : EBtTraceKind::GuardContinue,
                    bPassed ? EBtResult::Success : EBtResult::Failure, EBtExitReason::Succeeded, GuardClass->GetName());
        if (!bPassed) return false;
    }
    return true;
}

// Settling and the pending stop sit outside the test for Running, so that work being stopped moves
// on in Stopping and Faulted as well.
void UBtInstance::StatusPass()
{
    if (State == EBtInstanceState::Running)
    {
        for (int32 Global : Definition->GlobalOccurrences) CheckStatusTree(Global);
        CheckStatusTree(0);
    }
    SettleAll();
    ApplyPendingStop();
}

void UBtInstance::CheckStatusTree(int32 Occurrence)
{
    // Only controls have a status; a task's subtree is itself.
    if (State != EBtInstanceState::Running || TickStates[Occurrence].Phase != EBtPhase::Running || !Runtime[Occurrence].bControl) return;
    CheckControlStatus(Occurrence);
    // The check may have completed the control or begun to stop it; its children are then no
    // longer to be asked.
    if (TickStates[Occurrence].Phase != EBtPhase::Running) return;
    for (int32 Child : ChildrenOf(Occurrence))
    {
        if (Runtime[Child].bControl) CheckStatusTree(Child);
    }
}

// Lets a control finish on its own status before its children are evaluated. It takes effect once
// per tick: a control checked by StatusPass is passed over when FinishEvaluation asks again.
// Returns true if a check was made.
bool UBtInstance::CheckControlStatus(int32 Occurrence)
{
    const FOccurrenceRuntime& Entry = Runtime[Occurrence];
    FBtOccurrenceTickState& Record = TickStates[Occurrence];
    if (!Entry.bControl || Record.Phase != EBtPhase::Running || Record.bStatusCheckedThisTick) return false;
    if (!ConsumeWork(Occurrence)) return false;
    // Set before the call, so a nested request from inside CheckStatus finds the check already
    // taken.
    TickStates[Occurrence].bStatusCheckedThisTick = true;
    EBtResult Status = EBtResult::Running;
    if (Entry.Overrides(BtNodeOperation::CheckStatus))
    {
        FFrameScope Scope(*this, Occurrence, false, EBtTraceKind::ControlStatus);
        Status = ControlCheckStatus(Entry);
    }
    RecordDecision(Occurrence, EBtTraceKind::ControlStatus, Status);
    // A status other than Running completes the control, unless the call itself stopped or faulted
    // the instance.
    if (Status != EBtResult::Running && State == EBtInstanceState::Running && !bPendingStop) CompleteOccurrence(Occurrence, Status);
    return true;
}

void UBtInstance::RunGlobals()
{
    if (State != EBtInstanceState::Running) return;
    for (int32 Global : Definition->GlobalOccurrences)
    {
        if (State != EBtInstanceState::Running) break;
        const EBtResult Result = EvaluateOccurrence(Global, true);
        const FBtOccurrenceTickState& Record = TickStates[Global];
        // A failed global faults the whole instance. The failure counts as soon as it is recorded,
        // even while the global is still Stopping and its evaluation therefore reports Running.
        if (Result == EBtResult::Failure || (Record.Phase == EBtPhase::Stopping && Record.Result == EBtResult::Failure))
        {
            Fault(Global, TEXT("Global task failed."));
        }
    }
    ApplyPendingStop();
}

// Decides whether a node may be entered and remembers the answer for the tick. Asking again in the
// same tick returns the stored answer without another call or charge.
bool UBtInstance::CheckEntry(int32 Occurrence)
{
    FBtOccurrenceState& Record = States[Occurrence];
    if (Record.LastEntryCheckTick == TickNumber) return Record.bEntryAllowed;
    // Returns without storing an answer, since nothing was asked; the instance is no longer
    // Running in that case.
    if (!ConsumeWork(Occurrence)) return false;
    const FOccurrenceRuntime& Entry = Runtime[Occurrence];
    bool bAllowed = true;
    if (Entry.Overrides(BtNodeOperation::CanEnter))
    {
        FFrameScope Scope(*this, Occurrence, false, EBtTraceKind::CanEnter);
        bAllowed = NodeCanEnter(Entry);
    }
    RecordDecision(Occurrence, EBtTraceKind::CanEnter, bAllowed ? EBtResult::Success : EBtResult::Failure);
    // Guards are run only after CanEnter has agreed, so a refusal there saves their work.
    bAllowed = bAllowed && RunGuards(Occurrence, true);
    States[Occurrence].LastEntryCheckTick = TickNumber;
    States[Occurrence].bEntryAllowed = bAllowed;
    return bAllowed;
}

namespace
{
// Adds the wall-clock time of one evaluation, children included, to the occurrence's debug record.
class FWorkTimer
{
public:
    // With a null node the clock is never read, so ticks without debug capture do not pay for the
    // timing.
    explicit FWorkTimer(FBtDebugNode* InNode) : Node(InNode), Begin(InNode ? FPlatformTime::Seconds() : 0.0) {}
    ~FWorkTimer()
    {
        if (Node) Node->WorkMilliseconds += (FPlatformTime::Seconds() - Begin) * 1000.0;
    }
    FWorkTimer(const FWorkTimer&) = delete;
    FWorkTimer& operator=(const FWorkTimer&) = delete;

private:
    FBtDebugNode* Node;
    double Begin;
};
}

// Brings an occurrence forward by at most one step per tick. A completed one returns its stored
// result, a stopping one or one already evaluated returns Running, and the others go through
// EnterOrTick and FinishEvaluation. What comes back follows the phase afterwards, so a node that
// returned success but is still stopping reads as Running.
EBtResult UBtInstance::EvaluateOccurrence(int32 Occurrence, bool bAllowEntry)
{
    // Debug records are not added to or removed from during a tick, so the pointer stays valid.
    FWorkTimer Timer(bHasDebugNodes && DebugNodes.IsValidIndex(Occurrence) ? &DebugNodes[Occurrence] : nullptr);
    if (!IsValidOccurrence(Occurrence) || !ConsumeWork(Occurrence)) return EBtResult::Running;
    const FBtOccurrenceTickState& Record = TickStates[Occurrence];
    if (Record.Phase == EBtPhase::Complete) return Record.Result;
    if (Record.Phase == EBtPhase::Stopping) return EBtResult::Running;
    // Tested ahead of bEvaluatedThisTick: both flags are set while a node runs, and the other
    // order would hide the reentry behind a plain Running.
    if (Record.bEvaluating)
    {
        Fault(Occurrence, TEXT("Reentrant child evaluation is forbidden."));
        return EBtResult::Running;
    }
    if (Record.bEvaluatedThisTick) return EBtResult::Running;
    const bool bWasEvaluating = Record.bEvaluating;
    bool bCalled = false;
    const EBtResult Returned = EnterOrTick(Occurrence, bAllowEntry, bCalled);
    if (bCalled)
    {
        FinishEvaluation(Occurrence, Returned, bAllowEntry);
        // Cleared only after FinishEvaluation, so a child that tries to evaluate its own ancestor
        // is caught while the ancestor works on its children.
        TickStates[Occurrence].bEvaluating = bWasEvaluating;
    }
    else if (TickStates[Occurrence].Phase == EBtPhase::Complete)
    {
        return TickStates[Occurrence].Result;
    }
    const FBtOccurrenceTickState& After = TickStates[Occurrence];
    return After.Phase == EBtPhase::Complete ? After.Result : EBtResult::Running;
}

// Enters an inactive node or ticks a running one, never both in one evaluation. bOutCalled tells
// the caller whether there is an evaluation to finish; it stays false when entry was not allowed
// or was refused.
EBtResult UBtInstance::EnterOrTick(int32 Occurrence, bool bAllowEntry, bool& bOutCalled)
{
    bOutCalled = false;
    if (TickStates[Occurrence].Phase == EBtPhase::Inactive)
    {
        if (!bAllowEntry) return EBtResult::Running;
        if (!CheckEntry(Occurrence))
        {
            // A refused node completes with Failure without getting an activation or seeing Enter.
            TickStates[Occurrence].Phase = EBtPhase::Complete;
            TickStates[Occurrence].Result = EBtResult::Failure;
            return EBtResult::Failure;
        }
        // CanEnter or a guard may have stopped the instance even though entry was allowed.
        if (State != EBtInstanceState::Running) return EBtResult::Running;
        FBtOccurrenceTickState& Record = TickStates[Occurrence];
        Record.Phase = EBtPhase::Running;
        // Set before Enter runs, so a token that the node takes inside Enter already belongs to
        // this activation.
        Record.Activation = ++ActivationCounter;
        ParameterFrames[Occurrence] = Record.Activation;
        Record.bEvaluating = true;
        Record.bEvaluatedThisTick = true;
        bOutCalled = true;
        EBtResult Result = EBtResult::Running;
        if (const FOccurrenceRuntime& Entry = Runtime[Occurrence]; Entry.Overrides(BtNodeOperation::Enter))
        {
            FFrameScope Scope(*this, Occurrence, true, EBtTraceKind::Enter);
            Result = NodeEnter(Entry);
        }
        RecordDecision(Occurrence, EBtTraceKind::Enter, Result);
        // Time counts from the end of Enter, so the first Tick does not receive time from before
        // the activation.
        TickStates[Occurrence].ElapsedSinceTick = 0.0;
        return Result;
    }
    FBtOccurrenceTickState& Record = TickStates[Occurrence];
    Record.bEvaluating = true;
    Record.bEvaluatedThisTick = true;
    bOutCalled = true;
    // A running node is not ticked when entry is not allowed, and its elapsed time is kept.
    // bOutCalled is already true, so a control still gets to evaluate its children without that
    // permission.
    if (!bAllowEntry) return EBtResult::Running;
    EBtResult Result = EBtResult::Running;
    const double Elapsed = Record.ElapsedSinceTick;
    if (const FOccurrenceRuntime& Entry = Runtime[Occurrence]; Entry.Overrides(BtNodeOperation::Tick))
    {
        FFrameScope Scope(*this, Occurrence, true, EBtTraceKind::Tick);
        Result = NodeTick(Entry, Elapsed);
    }
    RecordDecision(Occurrence, EBtTraceKind::Tick, Result);
    TickStates[Occurrence].ElapsedSinceTick = 0.0;
    return Result;
}

// Turns the value a node returned into a phase change. A final result completes it; a control that
// returned Running has its status checked and then its children evaluated, and either step may
// complete it.
void UBtInstance::FinishEvaluation(int32 Occurrence, EBtResult Returned, bool bAllowEntry)
{
    // The call may have stopped or faulted the instance. Its result is then dropped and the
    // pending stop decides how the node ends.
    if (State != EBtInstanceState::Running || bPendingStop) return;
    if (Returned != EBtResult::Running)
    {
        CompleteOccurrence(Occurrence, Returned);
    }
    else
    {
        // Needed for a control entered in this tick, which was not yet running when StatusPass
        // went by.
        CheckControlStatus(Occurrence);
        const FOccurrenceRuntime& Entry = Runtime[Occurrence];
        if (Entry.bControl && TickStates[Occurrence].Phase == EBtPhase::Running && !bPendingStop)
        {
            EBtResult Children = EBtResult::Running;
            if (Entry.Overrides(BtNodeOperation::EvaluateChildren))
            {
                // Restored when the block ends, so a nested control with less permission does not
                // change that of the control around it.
                TGuardValue<bool> Permission(bEntryPermission, bAllowEntry);
                FFrameScope Scope(*this, Occurrence, bAllowEntry, EBtTraceKind::ControlEvaluate);
                Children = ControlEvaluateChildren(Entry, bAllowEntry);
            }
            RecordDecision(Occurrence, EBtTraceKind::ControlEvaluate, Children);
            // The phase is tested again because something done by the children may already have
            // ended this control.
            if (Children != EBtResult::Running && TickStates[Occurrence].Phase == EBtPhase::Running && !bPendingStop)
            {
                CompleteOccurrence(Occurrence, Children);
            }
        }
    }
    // Tried at once, so that a node able to finish without waiting can show its result in the same
    // evaluation.
    if (TickStates[Occurrence].Phase == EBtPhase::Stopping) Settle(Occurrence);
}

// Advances a linear congruential generator, whose product wraps at 32 bits, and returns a number
// from 0 up to but not including 1. The top 23 bits become the mantissa of a float between 1 and
// 2, and 1 is taken off. State 0x80000000 gives the bits 0x3FC00000, which is 1.5, so the result
// is 0.5.
double UBtInstance::DrawRandomUnit()
{
    RandomState = RandomState * 196314165u + 907633515u;
    const uint32 Bits = 0x3F800000u | (RandomState >> 9);
    float Fraction = 0.0f;
    // Copying the bytes is the well-defined way to read the bits as a float; a pointer cast would
    // break the aliasing rules.
    std::memcpy(&Fraction, &Bits, sizeof(Fraction));
    return static_cast<double>(Fraction - 1.0f);
}

// Counts the occurrence itself as well, and trusts the caller that it is running. Below it only
// running children are followed, so an uninterruptible node that has completed or is stopping no
// longer protects anything.
bool UBtInstance::HasProtectedDescendant(int32 Occurrence) const
{
    const FBtNodeOccurrence& Compiled = Definition->Occurrences[Occurrence];
    if (Compiled.Definition && Compiled.Definition->IsUninterruptible()) return true;
    for (int32 Child : Compiled.Children)
    {
        if (TickStates[Child].Phase == EBtPhase::Running && HasProtectedDescendant(Child)) return true;
    }
    return false;
}

// Protection reaches both ways from a running uninterruptible node: down to its running
// descendants and up to its running ancestors, since stopping either would disturb it. If 1 is
// uninterruptible, has parent 0 and child 2, and all three run, then all are protected, while a
// running sibling of 1 is not protected by it.
bool UBtInstance::IsProtected(int32 Occurrence) const
{
    if (!IsValidOccurrence(Occurrence) || TickStates[Occurrence].Phase != EBtPhase::Running) return false;
    if (HasProtectedDescendant(Occurrence)) return true;
    // Ends at the root or at a global, whose parent is -1.
    for (int32 Ancestor = Definition->Occurrences[Occurrence].Parent; Ancestor >= 0; Ancestor = Definition->Occurrences[Ancestor].Parent)
    {
        const UBtNodeDefinition* Declaration = Definition->Occurrences[Ancestor].Definition.Get();
        if (TickStates[Ancestor].Phase == EBtPhase::Running && Declaration && Declaration->IsUninterruptible()) return true;
    }
    return false;
}
