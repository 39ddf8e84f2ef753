/*
 * Registers the debug structs for reflection and maintains the records behind them. PrepareDebug
 * stamps the start time and creates the records; AttachToDebugNode and RecordDebugValue then add
 * to them as trace events and values arrive. CaptureSnapshot merges copies of the records with the
 * live States and TickStates, stores the result in Snapshot and emits it to the trace. DebugNodes
 * is a prefix of the definition's occurrences, so one index serves both, and occurrences past the
 * cap have no record.
 */
#include "Async/TaskGraphInterfaces.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtRuntimeNode.h"
#include "BehaviorTree/BtSnapshot.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "RZBehaviorTreeTrace.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FBtTraceEvent)
    .Property("Token", &ThisStruct::Token)
    .Property("TickNumber", &ThisStruct::TickNumber)
    .Property("GameTime", &ThisStruct::GameTime)
    .Property("Kind", &ThisStruct::Kind)
    .Property("Result", &ThisStruct::Result)
    .Property("Reason", &ThisStruct::Reason)
    .Property("Detail", &ThisStruct::Detail);
IMPLEMENT_STRUCT(FBtDebugValue)
    .Property("Name", &ThisStruct::Name)
    .Property("Value", &ThisStruct::Value)
    .Property("Deadline", &ThisStruct::Deadline)
    .Property("Duration", &ThisStruct::Duration)
    .Property("SampleTick", &ThisStruct::SampleTick)
    .Property("Activation", &ThisStruct::Activation)
    .Property("SampleTime", &ThisStruct::SampleTime);
// Index to Bindings describe the compiled node and are filled when the record is built. Phase,
// result, exit reason, activation, protection, cancellation and resource are written only into the
// copy CaptureNode makes, while Values, Decisions and Observations build up in the record itself.
IMPLEMENT_STRUCT(FBtDebugNode)
    .Property("Index", &ThisStruct::Index)
    .Property("Parent", &ThisStruct::Parent)
    .Property("Scope", &ThisStruct::Scope)
    .Property("Label", &ThisStruct::Label)
    .Property("Path", &ThisStruct::Path)
    .Property("ClassPath", &ThisStruct::ClassPath)
    .Property("SourceFile", &ThisStruct::SourceFile)
    .Property("SourceLine", &ThisStruct::SourceLine)
    .Property("ProtectionReason", &ThisStruct::ProtectionReason)
    .Property("Bindings", &ThisStruct::Bindings)
    .Property("Phase", &ThisStruct::Phase)
    .Property("Result", &ThisStruct::Result)
    .Property("ExitReason", &ThisStruct::ExitReason)
    .Property("Activation", &ThisStruct::Activation)
    .Property("bProtected", &ThisStruct::bProtected)
    .Property("bAwaitingAcknowledgement", &ThisStruct::bAwaitingAcknowledgement)
    .Property("CancellationAge", &ThisStruct::CancellationAge)
    .Property("WorkMilliseconds", &ThisStruct::WorkMilliseconds)
    .Property("Resource", &ThisStruct::Resource)
    .Property("Values", &ThisStruct::Values)
    .Property("Decisions", &ThisStruct::Decisions)
    .Property("Observations", &ThisStruct::Observations);
// TotalNodes equals the size of Nodes plus DroppedNodes: a tree of 600 occurrences gives 512 nodes
// and 88 dropped.
IMPLEMENT_STRUCT(FBtDebugSnapshot)
    .Property("SchemaVersion", &ThisStruct::SchemaVersion)
    .Property("Instance", &ThisStruct::Instance)
    .Property("DefinitionVersion", &ThisStruct::DefinitionVersion)
    .Property("Revision", &ThisStruct::Revision)
    .Property("TickNumber", &ThisStruct::TickNumber)
    .Property("GameTime", &ThisStruct::GameTime)
    .Property("TickMilliseconds", &ThisStruct::TickMilliseconds)
    .Property("SnapshotMilliseconds", &ThisStruct::SnapshotMilliseconds)
    .Property("State", &ThisStruct::State)
    .Property("OwnerName", &ThisStruct::OwnerName)
    .Property("WorldName", &ThisStruct::WorldName)
    .Property("ComponentName", &ThisStruct::ComponentName)
    .Property("Error", &ThisStruct::Error)
    .Property("TotalNodes", &ThisStruct::TotalNodes)
    .Property("DroppedNodes", &ThisStruct::DroppedNodes)
    .Property("DroppedEvents", &ThisStruct::DroppedEvents)
    .Property("DroppedValues", &ThisStruct::DroppedValues)
    .Property("bCapturedValues", &ThisStruct::bCapturedValues)
    .Property("Nodes", &ThisStruct::Nodes)
    .Property("Events", &ThisStruct::Events);

// Debug capture: one record per occurrence (up to 512) with its latest decisions, observations and named
// values, and a snapshot of the whole tree after every tick. Built only while capture is on.

namespace
{
constexpr int32 MaxDebugNodes = 512;
// Applied separately to the values, decisions and observations of a node, so one record holds at
// most 48 entries.
constexpr int32 MaxNodeEntries = 16;

FString Cut(const FString& Text, int32 Characters)
{
    return Text.Len() > Characters ? Text.Left(Characters) : Text;
}

FString PathNameOf(const UObject* Object)
{
    return Object ? Object->GetPathName() : FString(TEXT("None"));
}

FString ProviderName(const UBtProvider* Provider)
{
    return Provider ? Provider->GetName() : FString(TEXT("None"));
}
}

// The trace channel can switch capture on or off without SetDebugCaptureEnabled, so users of
// DebugNodes must also check that the record exists.
bool UBtInstance::IsDebugCaptureOn() const
{
    return bDebugCaptureEnabled || UE_TRACE_CHANNELEXPR_IS_ENABLED(RZBehaviorTreeChannel);
}

void UBtInstance::SetDebugCaptureEnabled(bool bEnabled)
{
    // Refused during a tick, because dropping or building records then would pull them from under
    // the running capture.
    if (!IsInGameThread() || bTicking) return;
    bDebugCaptureEnabled = bEnabled;
    // Asks for the combined state, not bEnabled: switching the flag off while the trace channel is
    // on keeps the records. The 0.0 stands for no measured tick.
    if (IsDebugCaptureOn()) CaptureSnapshot(0.0);
    else DropDebugNodes();
}

FBtDebugSnapshot UBtInstance::GetDebugSnapshot() const
{
    return IsInGameThread() ? Snapshot : FBtDebugSnapshot();
}

// SnapshotRevision and DroppedValues are not reset, so revisions keep rising when capture is
// turned on again.
void UBtInstance::DropDebugNodes()
{
    DebugNodes.Empty();
    bHasDebugNodes = false;
    Snapshot = FBtDebugSnapshot();
}

// Fills the fixed part of the records once and returns early while they exist. With no occurrences
// bHasDebugNodes stays false, and the next call tries again.
void UBtInstance::BuildDebugNodes()
{
    if (bHasDebugNodes || !Definition) return;
    const TArray<FBtNodeOccurrence>& Occurrences = Definition->Occurrences;
    for (int32 Index = 0; Index < FMath::Min(Occurrences.Num(), MaxDebugNodes); ++Index)
    {
        const FBtNodeOccurrence& Compiled = Occurrences[Index];
        FBtDebugNode& Node = DebugNodes.AddDefaulted_GetRef();
        Node.Index = Index;
        Node.Parent = Compiled.Parent;
        Node.Scope = Compiled.Scope;
        Node.Label = Compiled.Definition ? Compiled.Definition->GetLabel().ToString() : FString(TEXT("None"));
        Node.Path = Cut(Compiled.Path, 1024);
        Node.ClassPath = PathNameOf(Compiled.NodeClass.Get());
        Node.ProtectionReason = Cut(Compiled.Definition ? Compiled.Definition->GetProtectionReason() : FString(), 512);
        FString Bindings;
        for (const FBtParameterBinding& Binding : Compiled.Bindings)
        {
            // Gives one line per binding, the parameter's object name followed by that of the
            // provider bound to it.
            Bindings += ProviderName(Binding.Parameter.Get()) + TEXT(" <- ") + ProviderName(Binding.Value.Get()) + TEXT("\n");
        }
        Node.Bindings = Cut(Bindings, 2048);
    }
    bHasDebugNodes = !DebugNodes.IsEmpty();
}

void UBtInstance::PrepareDebug()
{
    if (IsDebugCaptureOn())
    {
        TickStartSeconds = FPlatformTime::Seconds();
        BuildDebugNodes();
        // Work time is per tick, so it restarts here while values, decisions and observations
        // carry over.
        for (FBtDebugNode& Node : DebugNodes) Node.WorkMilliseconds = 0.0;
    }
    else if (bHasDebugNodes)
    {
        // Covers the trace channel going off between ticks, when nothing else would free the
        // records.
        DropDebugNodes();
    }
}

// Decisions keep the latest event for each kind and detail, observations the most recent events in
// order. A decision is stored in both lists.
void UBtInstance::AttachToDebugNode(int32 Occurrence, const FBtTraceEvent& Event)
{
    if (!IsDebugCaptureOn() || !DebugNodes.IsValidIndex(Occurrence)) return;
    FBtDebugNode& Node = DebugNodes[Occurrence];
    // Relies on the enum order: CanEnter, CanContinue, GuardEnter and GuardContinue must stay the
    // first kinds, or other events would be filed as decisions.
    if (static_cast<uint8>(Event.Kind) <= static_cast<uint8>(EBtTraceKind::GuardContinue))
    {
        FBtTraceEvent* Same = Node.Decisions.FindByPredicate([&Event](const FBtTraceEvent& Decision) {
            return Decision.Kind == Event.Kind && Decision.Detail.Equals(Event.Detail, ESearchCase::IgnoreCase);
        });
        if (Same) *Same = Event;
        else if (Node.Decisions.Num() < MaxNodeEntries) Node.Decisions.Add(Event);
        else ++DroppedValues;
    }
    // A full list loses its oldest observation, whereas a full decision list turns the new one
    // away. Both cases count in DroppedValues.
    if (Node.Observations.Num() >= MaxNodeEntries)
    {
        Node.Observations.RemoveAt(0);
        ++DroppedValues;
    }
    Node.Observations.Add(Event);
}

void UBtInstance::RecordDebugValue(int32 Occurrence, const FString& Name, const FString& Value, double Deadline, double Duration)
{
    // Only the occurrence whose frame is current may record, so a node cannot write into another
    // node's record.
    if (!IsInGameThread() || !IsDebugCaptureOn() || Frame.Occurrence != Occurrence || !DebugNodes.IsValidIndex(Occurrence)) return;
    if (Name.IsEmpty() || !FMath::IsFinite(Deadline) || !FMath::IsFinite(Duration)) return;
    const FString CutName = Cut(Name, 128);
    TArray<FBtDebugValue>& Values = DebugNodes[Occurrence].Values;
    // Names are compared after the cut and without case, so two that agree in their first 128
    // characters share one entry.
    FBtDebugValue* Entry = Values.FindByPredicate([&CutName](const FBtDebugValue& Candidate) { return Candidate.Name.Equals(CutName, ESearchCase::IgnoreCase); });
    if (!Entry)
    {
        // Only new names are turned away at the cap; entries already present go on updating.
        if (Values.Num() >= MaxNodeEntries)
        {
            ++DroppedValues;
            return;
        }
        Entry = &Values.AddDefaulted_GetRef();
        Entry->Name = CutName;
    }
    Entry->Value = Cut(Value, 512);
    Entry->Deadline = Deadline;
    Entry->Duration = Duration;
    // Tick, time and activation let a reader tell a value sampled now from one left over from an
    // earlier run.
    Entry->SampleTick = TickNumber;
    Entry->SampleTime = GameTime;
    Entry->Activation = TickStates[Occurrence].Activation;
}

// Works on a copy, so the stored record is not changed. The caller must pass an index that has a
// record; there is no check here.
FBtDebugNode UBtInstance::CaptureNode(int32 Occurrence) const
{
    FBtDebugNode Node = DebugNodes[Occurrence];
    const FBtOccurrenceState& Record = States[Occurrence];
    const FBtOccurrenceTickState& Live = TickStates[Occurrence];
    Node.Phase = Live.Phase;
    Node.Result = Live.Result;
    Node.ExitReason = Record.ExitReason;
    Node.Activation = Live.Activation;
    Node.bProtected = IsProtected(Occurrence);
    // True from the moment a cancel is requested, even before Cancel has been issued. An
    // occurrence that completed by itself and only waits for its children is not flagged.
    Node.bAwaitingAcknowledgement = Live.Phase == EBtPhase::Stopping && Record.bCancelRequested && !Record.bAcknowledged;
    Node.CancellationAge = Live.Phase == EBtPhase::Stopping ? FMath::Max(0.0, GameTime - Record.StoppingSince) : 0.0;
    Node.Resource = Record.Resource.ToString();
    return Node;
}

void UBtInstance::CaptureSnapshot(double TickMilliseconds)
{
    if (!IsDebugCaptureOn() || !bInitialized) return;
    const double Begin = FPlatformTime::Seconds();
    // Needed when SetDebugCaptureEnabled calls this before PrepareDebug has built the records.
    BuildDebugNodes();
    FBtDebugSnapshot Next;
    Next.Instance = InstanceGuid;
    Next.DefinitionVersion = Definition->GetVersion();
    Next.Revision = ++SnapshotRevision;
    Next.TickNumber = TickNumber;
    Next.GameTime = GameTime;
    Next.State = State;
    Next.TickMilliseconds = TickMilliseconds;
    Next.OwnerName = PathNameOf(Context ? Context->Owner.Get() : nullptr);
    Next.WorldName = PathNameOf(Context ? Context->GetWorld() : nullptr);
    Next.ComponentName = PathNameOf(Component.Get());
    Next.Error = Cut(LastError, 1024);
    Next.TotalNodes = States.Num();
    Next.DroppedNodes = States.Num() - DebugNodes.Num();
    Next.DroppedEvents = DroppedTraceEvents;
    Next.DroppedValues = DroppedValues;
    Next.bCapturedValues = true;
    Next.Events = GetTraceEvents();
    Next.Nodes.Reserve(DebugNodes.Num());
    for (int32 Occurrence = 0; Occurrence < DebugNodes.Num(); ++Occurrence) Next.Nodes.Add(CaptureNode(Occurrence));
    // Taken before the move and the emit, so the cost of sending is not included.
    Next.SnapshotMilliseconds = (FPlatformTime::Seconds() - Begin) * 1000.0;
    Snapshot = MoveTemp(Next);
    // Falls back to the instance itself when the component is gone, so the packet still has an
    // object to be filed under.
    const UObject* TracedComponent = Component.IsValid() ? Component.Get() : static_cast<const UObject*>(this);
    BtSnapshotPacket::Emit(Snapshot, Context ? Context->Owner.Get() : nullptr, TracedComponent);
}
