/*
 * Controls how nodes reach providers and records each access reported to it. MakeInputs stamps a
 * context with the current frame, and ResolveProvider accepts it only while that same frame is
 * active. It then follows parameter placeholders from binding to binding, moving outward through
 * the calling scopes, until it reaches a concrete provider, and returns that with the scope it
 * belongs to. RecordProviderAccess writes the outcome to the trace and, while capture is on, to
 * the node's debug values.
 */
#include "Async/TaskGraphInterfaces.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtProviders.h"
#include "GameFramework/Actor.h"

namespace
{
// The 257th access counted in a frame is refused, reads and writes together.
constexpr int32 MaxAccessesPerFrame = 256;
constexpr int32 MaxPathText = 4096;
constexpr int32 MaxValueText = 512;
const TCHAR* const GExpired = TEXT("Expired or foreign provider context");
const TCHAR* const GForbidden = TEXT("Write forbidden in a pure check/read, or provider access budget exceeded");

// The table must follow the order of EBtTraceKind: a kind inserted in the middle of the enum
// shifts each later name, and one past the end reads Unknown.
const TCHAR* TraceKindName(EBtTraceKind Kind)
{
    static const TCHAR* const Names[] = {
        TEXT("CanEnter"), TEXT("CanContinue"), TEXT("GuardEnter"), TEXT("GuardContinue"), TEXT("Enter"), TEXT("Tick"),
        TEXT("Cancel"), TEXT("Acknowledged"), TEXT("Exit"), TEXT("Completion"), TEXT("RejectedCallback"),
        TEXT("BlockedByProtection"), TEXT("ProviderRead"), TEXT("ProviderWrite"), TEXT("EventQueued"),
        TEXT("EventDelivered"), TEXT("EventRejected"), TEXT("IntervalSkipped"), TEXT("RandomChoice"),
        TEXT("ResourceClaim"), TEXT("ResourceConflict"), TEXT("ResourceRelease"), TEXT("Fault"), TEXT("ControlProbe"),
        TEXT("ControlStatus"), TEXT("ControlEvaluate"), TEXT("PreemptionFailed")};
    const int32 Index = static_cast<int32>(Kind);
    return Index < static_cast<int32>(UE_ARRAY_COUNT(Names)) ? Names[Index] : TEXT("Unknown");
}
}

FBtProviderContext UBtInstance::MakeInputs(int32 Occurrence) const
{
    FBtProviderContext Inputs;
    // Outside the current frame the context comes back empty, and ResolveProvider then rejects it
    // because it names no instance.
    if (!IsInGameThread() || !bTicking || Frame.Occurrence < 0 || Frame.Occurrence != Occurrence) return Inputs;
    Inputs.Context = Context;
    Inputs.Instance = const_cast<UBtInstance*>(this);
    Inputs.Occurrence = Occurrence;
    Inputs.Scope = Definition->Occurrences[Occurrence].Scope;
    Inputs.FrameSerial = Frame.Serial;
    return Inputs;
}

UBtProvider* UBtInstance::ResolveProvider(UBtProvider* Provider, const FBtProviderContext& Inputs, bool bWrite,
                                          FBtProviderContext& OutResolved, FString& OutPathText)
{
    // The serial catches a context kept from an earlier frame of the same occurrence, which the
    // index alone would let through.
    if (!IsInGameThread() || !bInitialized || Inputs.Instance.Get() != this || Inputs.Context != Context || Frame.Occurrence == -1 ||
        Frame.Occurrence != Inputs.Occurrence || Frame.Serial != Inputs.FrameSerial)
    {
        OutPathText = GExpired;
        return nullptr;
    }
    // Writes need a mutable frame, a context that is not read-only and no provider read in
    // progress, so reading a value cannot change another.
    if (bWrite && (!Frame.bMutable || Inputs.bReadOnly || ProviderReadDepth != 0))
    {
        OutPathText = GForbidden;
        return nullptr;
    }
    // Counted before the provider is looked at, so failed lookups use up the budget too.
    if (++Frame.ProviderAccesses > MaxAccessesPerFrame)
    {
        OutPathText = GForbidden;
        return nullptr;
    }
    if (!CheckOwner())
    {
        OutPathText = TEXT("Provider owner invalidated");
        return nullptr;
    }
    OutPathText.Empty();
    // The trace keeps the first MaxPathText characters of the path; only the debug capture takes
    // it whole. Past what is kept nothing more is written, so a long chain of forwarding scopes
    // costs each step the same.
    const bool bWholePath = IsDebugCaptureOn();
    bool bPathFull = false;
    auto IsPathFull = [&]
    {
        // Characters are never more than bytes: they are counted only once the bytes are past it.
        bPathFull = bPathFull || (!bWholePath && OutPathText.View().size() > static_cast<size_t>(MaxPathText) && OutPathText.Len() > MaxPathText);
        return bPathFull;
    };
    OutResolved = Inputs;
    // The first provider fixes the type, and each later link must match it. A null provider fails
    // on the first pass of the loop.
    const EBtValueType Required = IsValid(Provider) ? Provider->GetValueType() : EBtValueType::Invalid;
    const TArray<FBtNodeOccurrence>& Occurrences = Definition->Occurrences;
    for (int32 Steps = 0;;)
    {
        if (!IsValid(Provider))
        {
            OutPathText += TEXT("Missing provider or forwarding depth exceeded");
            return nullptr;
        }
        // For a write each link must be writable, so one read-only parameter in the chain stops it
        // even if the final provider could be written.
        if (Provider->GetValueType() != Required || (bWrite && !Provider->IsWritable()))
        {
            OutPathText += TEXT(" -> Type or writable capability mismatch");
            return nullptr;
        }
        if (!Provider->IsParameter())
        {
            OutPathText += Provider->GetClass()->GetName();
            return Provider;
        }
        // Walks outward from the current scope to the nearest occurrence whose schema declared
        // this parameter; an invalid index ends the search.
        int32 Call = OutResolved.Scope;
        while (Occurrences.IsValidIndex(Call) && Occurrences[Call].Schema != Provider->GetSchema()) Call = Occurrences[Call].Scope;
        // A frame value of 0 is refused only in mutable frames; pure checks may still resolve
        // through it.
        if (!Occurrences.IsValidIndex(Call) || (Frame.bMutable && ParameterFrames[Call] == 0))
        {
            OutPathText += TEXT("Missing or expired parameter frame");
            return nullptr;
        }
        const FBtParameterBinding* Binding = Occurrences[Call].Bindings.FindByPredicate(
            [Provider](const FBtParameterBinding& Candidate) { return Candidate.Parameter == Provider; });
        if (!Binding)
        {
            OutPathText += TEXT("Missing binding");
            return nullptr;
        }
        if (!IsPathFull())
        {
            OutPathText += FString::Printf(TEXT("%s[%d:%lld].%s -> "), *Occurrences[Call].Path, Call,
                                           static_cast<long long>(ParameterFrames[Call]), *Provider->GetParameterName().ToString());
        }
        // The bound value belongs to the caller, so the search goes on from there. If occurrence 3
        // binds its parameter to one declared by occurrence 0, with CallerScope 0, the next pass
        // starts at 0.
        OutResolved.Scope = Binding->CallerScope;
        Provider = Binding->Value.Get();
        // The step limit also ends bindings that lead back to themselves.
        if (++Steps >= BtLimits::MaxForwardingSteps)
        {
            OutPathText += TEXT("Missing provider or forwarding depth exceeded");
            return nullptr;
        }
    }
}

void UBtInstance::RecordProviderAccess(const FBtProviderContext& Inputs, bool bWrite, bool bSuccess, const FString& Path,
                                       const FString& ValueText)
{
    if (!IsInGameThread()) return;
    const FString Label = FString(TEXT("EBtTraceKind::")) + TraceKindName(Frame.Kind);
    const FString PathText = Path.Len() > MaxPathText ? Path.Left(MaxPathText) : Path;
    const FString Value = ValueText.Len() > MaxValueText ? ValueText.Left(MaxValueText) : ValueText;
    if (IsDebugCaptureOn())
    {
        // Reads and writes of one path make separate entries because the prefix is part of the
        // name. The full texts are passed, and RecordDebugValue applies its own cuts.
        RecordDebugValue(Inputs.Occurrence, FString(bWrite ? TEXT("Write ") : TEXT("Read ")) + Path,
                         Label + (bSuccess ? TEXT(": ") : TEXT(": failed - ")) + ValueText, -1.0, 0.0);
    }
    // The detail reads like EBtTraceKind::Tick: path = value, where the kind is that of the frame
    // making the access, not the access itself.
    RecordTrace(Inputs.Occurrence, bWrite ? EBtTraceKind::ProviderWrite : EBtTraceKind::ProviderRead,
                bSuccess ? EBtResult::Success : EBtResult::Failure, EBtExitReason::Succeeded, Label + TEXT(": ") + PathText + TEXT(" = ") + Value);
}
