/*
 * Carries calls on a tree node to the code that implements them, and requests from a node back to
 * its instance. For each operation the node's class decides the way: a native class runs its
 * _Implementation, a script class goes through reflection, and a script that fails in an operation
 * of the tick faults the instance. In the other direction, completion, events, inputs and debug
 * records use the instance set by Attach and give false, null or an empty result once Detach has
 * cleared it. Declaration checks for controls and the SetTo node, which copies one provider's
 * value into another, complete the picture.
 */
#include "BehaviorTree/BtRuntimeNode.h"

#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtControls.h"
#include "BehaviorTree/BtDeclarations.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtSetTo.h"
#include "UObject/Package.h"
#include "UObject/ScriptCallOutcome.h"

#include <type_traits>
#include <utility>
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(EBtResult).Value("Running", EBtResult::Running).Value("Success", EBtResult::Success).Value("Failure", EBtResult::Failure);
IMPLEMENT_ENUM(EBtPhase)
    .Value("Inactive", EBtPhase::Inactive)
    .Value("Running", EBtPhase::Running)
    .Value("Stopping", EBtPhase::Stopping)
    .Value("Complete", EBtPhase::Complete);
IMPLEMENT_ENUM(EBtExitReason)
    .Value("Succeeded", EBtExitReason::Succeeded)
    .Value("Failed", EBtExitReason::Failed)
    .Value("Cancelled", EBtExitReason::Cancelled)
    .Value("ContinuationFailed", EBtExitReason::ContinuationFailed)
    .Value("Shutdown", EBtExitReason::Shutdown)
    .Value("OwnerInvalidated", EBtExitReason::OwnerInvalidated)
    .Value("Faulted", EBtExitReason::Faulted);
IMPLEMENT_ENUM(EBtInstanceState)
    .Value("Uninitialized", EBtInstanceState::Uninitialized)
    .Value("Stopped", EBtInstanceState::Stopped)
    .Value("Running", EBtInstanceState::Running)
    .Value("Stopping", EBtInstanceState::Stopping)
    .Value("Faulted", EBtInstanceState::Faulted);
// A node hands this back to Complete or AcknowledgeCancellation. The node compares Occurrence with
// its own and leaves the rest of the token to the instance.
IMPLEMENT_STRUCT(FBtActivationToken)
    .Property("Instance", &ThisStruct::Instance)
    .Property("Occurrence", &ThisStruct::Occurrence)
    .Property("Activation", &ThisStruct::Activation);
IMPLEMENT_STRUCT(FBtEvent).Property("Tag", &ThisStruct::Tag).Property("Payload", &ThisStruct::Payload);

// Blueprints can read DeltaTime but not set it, and RuntimeOwner is not visible to them at all.
// Both are transient, so neither is saved.
IMPLEMENT_CLASS(UBtContext)
    .Property("Owner", &ThisClass::Owner, CPF_BlueprintVisible)
    .Property("Data", &ThisClass::Data, CPF_BlueprintVisible)
    .Property("DeltaTime", &ThisClass::DeltaTime, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("RuntimeOwner", &ThisClass::RuntimeOwner, CPF_Transient);
IMPLEMENT_CLASS(UBtContextFactory)
    .Event("CreateContext", &ThisClass::CreateContext_Implementation, FUNC_Const, {"Owner", "Error"});

// The event names here are the strings that the dispatching methods below look up, so a rename
// must be made in both places. Initialize is the one whose C++ entry has another name:
// InitializeNode.
IMPLEMENT_CLASS(UBtRuntimeNode)
    .Property("Instance", &ThisClass::Instance, CPF_Transient)
    .Property("Context", &ThisClass::Context, CPF_Transient)
    .Property("OccurrenceId", &ThisClass::OccurrenceId, CPF_Transient)
    .Event("ValidateDeclaration", &ThisClass::ValidateDeclaration_Implementation, FUNC_Const, {"Declaration", "Error"})
    .Event("Initialize", &ThisClass::Initialize_Implementation, FUNC_None, {"InContext"})
    .Event("CanEnter", &ThisClass::CanEnter_Implementation, FUNC_Const)
    .Event("CanContinue", &ThisClass::CanContinue_Implementation, FUNC_Const)
    .Event("Enter", &ThisClass::Enter_Implementation, FUNC_None)
    .Event("Tick", &ThisClass::Tick_Implementation, FUNC_None, {"DeltaTime"})
    .Event("Cancel", &ThisClass::Cancel_Implementation, FUNC_None, {"Reason"})
    .Event("Exit", &ThisClass::Exit_Implementation, FUNC_None, {"Reason"})
    .Event("OnEvent", &ThisClass::OnEvent_Implementation, FUNC_None, {"Event"})
    .Function("GetActivationToken", &ThisClass::GetActivationToken, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("Complete", &ThisClass::Complete, FUNC_BlueprintCallable, {"Token", "Result"})
    .Function("AcknowledgeCancellation", &ThisClass::AcknowledgeCancellation, FUNC_BlueprintCallable, {"Token"})
    .Function("SendEvent", &ThisClass::SendEvent, FUNC_BlueprintCallable, {"Event"})
    .Function("GetContext", &ThisClass::GetContext, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetOccurrenceId", &ThisClass::GetOccurrenceId, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetDeclaration", &ThisClass::GetDeclaration, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetInputs", &ThisClass::GetInputs, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("RecordDebugValue", &ThisClass::RecordDebugValue, FUNC_BlueprintCallable | FUNC_Const, {"Name", "Value"})
    .Function("RecordDebugTimer", &ThisClass::RecordDebugTimer, FUNC_BlueprintCallable | FUNC_Const, {"Name", "Deadline", "Duration"});
IMPLEMENT_CLASS(UBtTask);
// The child limits belong to the class: they can be edited on its defaults but not on a single
// instance. UBtControl::ValidateDeclaration_Implementation holds declarations to them.
IMPLEMENT_CLASS(UBtControl)
    .Abstract()
    .Property("MinChildren", &ThisClass::MinChildren, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("MaxChildren", &ThisClass::MaxChildren, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("bConcurrentChildren", &ThisClass::bConcurrentChildren, CPF_Edit | CPF_DisableEditOnInstance)
    .Event("ProbeChildren", &ThisClass::ProbeChildren_Implementation, FUNC_Const)
    .Event("CheckStatus", &ThisClass::CheckStatus_Implementation, FUNC_Const)
    .Event("EvaluateChildren", &ThisClass::EvaluateChildren_Implementation, FUNC_None, {"bAllowWork"})
    .Function("EvaluateChild", &ThisClass::EvaluateChild, FUNC_BlueprintCallable, {"Child", "bAllowWork"})
    .Function("ProbeChild", &ThisClass::ProbeChild, FUNC_BlueprintCallable | FUNC_Const, {"Child"})
    .Function("ResetChild", &ThisClass::ResetChild, FUNC_BlueprintCallable, {"Child"})
    .Function("TryCancelChild", &ThisClass::TryCancelChild, FUNC_BlueprintCallable, {"Child"})
    .Function("ClaimResource", &ThisClass::ClaimResource, FUNC_BlueprintCallable, {"Resource"})
    .Function("DrawRandom", &ThisClass::DrawRandom, FUNC_BlueprintCallable)
    .Function("TraceDecision", &ThisClass::TraceDecision, FUNC_BlueprintCallable | FUNC_Const, {"Kind", "Detail", "Result"})
    .Function("WasCancelled", &ThisClass::WasCancelled, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetChildCount", &ThisClass::GetChildCount, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetChildDeclaration", &ThisClass::GetChildDeclaration, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Child"})
    .Function("GetChildInputs", &ThisClass::GetChildInputs, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Child"})
    .Function("GetChildPhase", &ThisClass::GetChildPhase, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Child"})
    .Function("GetChildResult", &ThisClass::GetChildResult, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Child"})
    .Function("IsChildActive", &ThisClass::IsChildActive, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Child"})
    .Function("IsChildProtected", &ThisClass::IsChildProtected, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Child"})
    .Function("GetGameTime", &ThisClass::GetGameTime, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetTickNumber", &ThisClass::GetTickNumber, FUNC_BlueprintCallable | FUNC_BlueprintPure);

// These classes register no members of their own, so reflection sees on them only what their base
// classes register.
IMPLEMENT_CLASS(UBtControl_Sequence);
IMPLEMENT_CLASS(UBtControl_Selector);
IMPLEMENT_CLASS(UBtControl_ParallelAll);
IMPLEMENT_CLASS(UBtControl_MainWithCompanions);
IMPLEMENT_CLASS(UBtControl_Services);
IMPLEMENT_CLASS(UBtControl_Random);
IMPLEMENT_CLASS(UBtControl_WeightedRandom);
IMPLEMENT_CLASS(UBtControl_Recover);
IMPLEMENT_CLASS(UBtControl_Decorator);
IMPLEMENT_CLASS(UBtControl_ForceSuccess);
IMPLEMENT_CLASS(UBtControl_ForceFailure);
// Abstract, so only subclasses can be created; they inherit the Duration input check below unless
// they override it.
IMPLEMENT_CLASS(UBtControl_Duration).Abstract();
IMPLEMENT_CLASS(UBtControl_Wait);
IMPLEMENT_CLASS(UBtControl_Timeout);
IMPLEMENT_CLASS(UBtControl_Every);
IMPLEMENT_CLASS(UBtControl_CooldownAfterCompletion);
IMPLEMENT_CLASS(UBtControl_Repeat);
IMPLEMENT_CLASS(UBtControl_Retry);
IMPLEMENT_CLASS(UBtControl_Resource);
IMPLEMENT_CLASS(UBtSetTo);

namespace
{
// Script classes override the node operations through reflection; native classes are called directly.
bool IsScripted(const UObject* Object)
{
    // GetClass gives the most derived class, so a script class built on a native node counts as
    // scripted even for operations it does not override.
    return !Object->GetClass()->HasAnyClassFlags(CLASS_Native);
}

// The operation's name is made once per operation (a name is a table lookup), not once per call.
template <typename R, typename... A>
R CallScripted(const UObject* Object, FName Name, A&&... Args)
{
    // The const operations come through here too, hence the const_cast. Forwarding keeps an
    // argument such as Error an lvalue, so it reaches the call as the caller's own string and not
    // as a temporary.
    if constexpr (std::is_void_v<R>) ProcessEventWithArgs(const_cast<UObject*>(Object), Name, std::forward<A>(Args)...);
    else return ProcessEventWithArgs<R>(const_cast<UObject*>(Object), Name, std::forward<A>(Args)...);
}

// A node operation of the tick run by a script: a script that fails (an exception, the time or memory
// limit, a recursion without end) answers the operation's default, which would read as a node that
// runs on; the node's instance faults instead, with the script's error, against the node's occurrence.
template <typename R, typename... A>
R CallScriptedOperation(const UBtRuntimeNode* Node, FName Name, A&&... Args)
{
    // Has to exist before the script runs and is asked only afterwards; built after the call, it
    // could not cover it.
    const FScriptCallOutcome Outcome;
    if constexpr (std::is_void_v<R>)
    {
        CallScripted<void>(Node, Name, std::forward<A>(Args)...);
        if (Outcome.HasFailed()) Node->FaultFailedScript(Name, Outcome.GetError());
    }
    else
    {
        // The result is kept while the fault is raised and then returned all the same, so a caller
        // cannot tell from the return value alone that the script failed.
        R Result = CallScripted<R>(Node, Name, std::forward<A>(Args)...);
        if (Outcome.HasFailed()) Node->FaultFailedScript(Name, Outcome.GetError());
        return Result;
    }
}

// Each use expands to a lambda of its own with its own static, so the names do not mix. Text must
// be a string literal, because TEXT is applied to it.
#define BT_OPERATION_NAME(Text) [] { static const FName Name(TEXT(Text)); return Name; }()
}

bool UBtRuntimeNode::ValidateDeclaration(UBtNodeDefinition* Declaration, FString& Error) const
{
    // Uses the plain CallScripted: a script failing in this check does not fault an instance, and
    // the caller sees only the returned bool and Error.
    if (IsScripted(this)) return CallScripted<bool>(this, BT_OPERATION_NAME("ValidateDeclaration"), Declaration, Error);
    return ValidateDeclaration_Implementation(Declaration, Error);
}

// Like the declaration check, this is no operation of the tick, so a failing script shows in the
// returned bool and raises no fault here.
bool UBtRuntimeNode::InitializeNode(UBtContext* InContext)
{
    return IsScripted(this) ? CallScripted<bool>(this, BT_OPERATION_NAME("Initialize"), InContext) : Initialize_Implementation(InContext);
}

bool UBtRuntimeNode::Initialize_Implementation(UBtContext* InContext)
{
    return IsValid(InContext);
}

// This and the operations that follow share one pattern: scripts go through CallScriptedOperation,
// native classes straight to the _Implementation. Call these methods and not the _Implementation,
// or a script override is passed over.
bool UBtRuntimeNode::CanEnter() const
{
    return IsScripted(this) ? CallScriptedOperation<bool>(this, BT_OPERATION_NAME("CanEnter")) : CanEnter_Implementation();
}

bool UBtRuntimeNode::CanContinue() const
{
    return IsScripted(this) ? CallScriptedOperation<bool>(this, BT_OPERATION_NAME("CanContinue")) : CanContinue_Implementation();
}

EBtResult UBtRuntimeNode::Enter()
{
    return IsScripted(this) ? CallScriptedOperation<EBtResult>(this, BT_OPERATION_NAME("Enter")) : Enter_Implementation();
}

EBtResult UBtRuntimeNode::Tick(double DeltaTime)
{
    return IsScripted(this) ? CallScriptedOperation<EBtResult>(this, BT_OPERATION_NAME("Tick"), DeltaTime) : Tick_Implementation(DeltaTime);
}

bool UBtRuntimeNode::Cancel(EBtExitReason Reason)
{
    return IsScripted(this) ? CallScriptedOperation<bool>(this, BT_OPERATION_NAME("Cancel"), Reason) : Cancel_Implementation(Reason);
}

void UBtRuntimeNode::Exit(EBtExitReason Reason)
{
    if (IsScripted(this)) CallScriptedOperation<void>(this, BT_OPERATION_NAME("Exit"), Reason);
    else Exit_Implementation(Reason);
}

void UBtRuntimeNode::OnEvent(const FBtEvent& Event)
{
    if (IsScripted(this)) CallScriptedOperation<void>(this, BT_OPERATION_NAME("OnEvent"), Event);
    else OnEvent_Implementation(Event);
}

// The operations that only controls have follow the same pattern, so a script failing here faults
// the instance against the control's own occurrence.
EBtResult UBtControl::CheckStatus() const
{
    return IsScripted(this) ? CallScriptedOperation<EBtResult>(this, BT_OPERATION_NAME("CheckStatus")) : CheckStatus_Implementation();
}

EBtResult UBtControl::EvaluateChildren(bool bAllowWork)
{
    return IsScripted(this) ? CallScriptedOperation<EBtResult>(this, BT_OPERATION_NAME("EvaluateChildren"), bAllowWork) : EvaluateChildren_Implementation(bAllowWork);
}

namespace
{
// What is noted of a native node class: the operations it overrides and where its native calls are.
struct FNativeNodeClass
{
    // Starts at All, so a class whose overrides are not known is taken to override everything.
    uint8 Operations = BtNodeOperation::All;
    // Index into NativeCallsTable; 0 means that the class has no native calls noted.
    uint16 CallsIndex = 0;
};

// The record of every native node class, filled as the classes are made (during static initialization
// or at a class's first StaticClass call, both on one thread before any tick).
TMap<const UClass*, FNativeNodeClass>& NativeOverrides()
{
    // A static inside the function is made on first use, so classes registering during static
    // initialization find the map ready whatever order the source files are initialized in.
    static TMap<const UClass*, FNativeNodeClass> Classes;
    return Classes;
}
}

// Noting a class again replaces its operations and reuses its table entry, so indices already
// handed out stay good and the table does not grow. A null Calls drops the index to 0. The calls
// are copied into the table, so the caller need not keep them.
void UBtRuntimeNode::NoteNativeOverrides(const UClass* Class, uint8 Operations, const FBtNativeCalls* Calls)
{
    FNativeNodeClass Noted{Operations, 0};
    // The index is copied out now because the Add at the end may move the map's entries and
    // overwrites this one.
    if (const FNativeNodeClass* Earlier = NativeOverrides().Find(Class)) Noted.CallsIndex = Earlier->CallsIndex;
    TArray<FBtNativeCalls>& Table = NativeCallsTable();
    if (!Calls) Noted.CallsIndex = 0;
    else if (Noted.CallsIndex != 0) Table[Noted.CallsIndex] = *Calls;
    else if (Table.Num() <= 65535)
    {
        // The index must fit in a uint16. With 65535 entries the new one gets index 65535, the
        // largest possible; with 65536 the branch is not taken and the class keeps index 0.
        Noted.CallsIndex = static_cast<uint16>(Table.Num());
        Table.Add(*Calls);
    }
    NativeOverrides().Add(Class, Noted);
}

uint8 UBtRuntimeNode::GetOverriddenOperations(const UClass* Class)
{
    // Null, script classes and native classes without a note all answer All, so an operation is
    // reported as not overridden only when that was noted for exactly this class. Notes of a
    // parent class are not looked up.
    if (!Class || !Class->HasAnyClassFlags(CLASS_Native)) return BtNodeOperation::All;
    const FNativeNodeClass* Noted = NativeOverrides().Find(Class);
    return Noted ? Noted->Operations : static_cast<uint8>(BtNodeOperation::All);
}

uint16 UBtRuntimeNode::GetNativeCallsIndex(const UClass* Class)
{
    // A script class gets 0 even when its native parent has calls noted, because its operations
    // may be overridden in script and must go through reflection.
    if (!Class || !Class->HasAnyClassFlags(CLASS_Native)) return 0;
    const FNativeNodeClass* Noted = NativeOverrides().Find(Class);
    return Noted ? Noted->CallsIndex : 0;
}

// Instance and AttachedInstance must always name the same instance: GetCallingInstance uses one as
// the short way and the other as the fallback.
void UBtRuntimeNode::Attach(UBtInstance* InInstance, UBtContext* InContext, int32 InOccurrence)
{
    Instance = InInstance;
    AttachedInstance = InInstance;
    Context = InContext;
    OccurrenceId = InOccurrence;
}

void UBtRuntimeNode::Detach()
{
    Instance = nullptr;
    AttachedInstance = nullptr;
    Context = nullptr;
    // No real occurrence is expected to match -1, so a detached node does not pass for the one it
    // was attached to.
    OccurrenceId = -1;
}

void UBtRuntimeNode::FaultFailedScript(FName Operation, const FString& Error) const
{
    // A node that has no instance left has nothing to fault, and the script's error is then
    // dropped.
    if (UBtInstance* Owner = GetCallingInstance()) Owner->Fault(OccurrenceId, FString::Printf(TEXT("%s failed in script: %s"), *Operation.ToString(), *Error));
}

// Gives the byte range, counted from the start of the object, that covers OccurrenceId,
// AttachedInstance and Context, with End just past the last of them. It is measured from
// addresses, so the fields may be declared in any order, but whatever lies between them falls into
// the range too. For example, fields of 4, 8 and 8 bytes at offsets 40, 48 and 56 give 40 and 64.
UBtRuntimeNode::FFieldRange UBtRuntimeNode::GetCalledFields() const
{
    const char* const Object = reinterpret_cast<const char*>(this);
    const auto Offset = [Object](const void* Field) { return static_cast<size_t>(static_cast<const char*>(Field) - Object); };
    const size_t Begin = FMath::Min(Offset(&OccurrenceId), FMath::Min(Offset(&AttachedInstance), Offset(&Context)));
    const size_t End = FMath::Max(Offset(&OccurrenceId + 1), FMath::Max(Offset(&AttachedInstance + 1), Offset(&Context + 1)));
    return {Begin, End};
}

// While the attached instance is inside a call for this very occurrence, it is returned directly;
// otherwise the answer comes from Instance, which may be null. IsInsideCall is tested first, so
// the current frame is asked for only while there is a call.
UBtInstance* UBtRuntimeNode::GetCallingInstance() const
{
    UBtInstance* Owner = AttachedInstance;
    if (Owner && Owner->IsInsideCall() && Owner->GetCurrentFrame().Occurrence == OccurrenceId) return Owner;
    return Instance.Get();
}

FBtActivationToken UBtRuntimeNode::GetActivationToken() const
{
    const UBtInstance* Owner = Instance.Get();
    return Owner ? Owner->GetActivationToken(OccurrenceId) : FBtActivationToken();
}

// A token for another occurrence is turned away before the instance sees it: a node at occurrence
// 4 cannot complete occurrence 7. The instance still has the last word on a token that matches.
bool UBtRuntimeNode::Complete(const FBtActivationToken& Token, EBtResult Result)
{
    UBtInstance* Owner = Instance.Get();
    return Owner && Token.Occurrence == OccurrenceId && Owner->Complete(Token, Result);
}

// Applies the same occurrence check as Complete, so a node can acknowledge only its own
// cancellation.
bool UBtRuntimeNode::AcknowledgeCancellation(const FBtActivationToken& Token)
{
    UBtInstance* Owner = Instance.Get();
    return Owner && Token.Occurrence == OccurrenceId && Owner->AcknowledgeCancellation(Token);
}

bool UBtRuntimeNode::SendEvent(const FBtEvent& Event)
{
    UBtInstance* Owner = Instance.Get();
    return Owner && Owner->SendEvent(Event);
}

// Null when the node is detached or its instance has no definition, so callers have to test it, as
// UBtSetTo does.
UBtNodeDefinition* UBtRuntimeNode::GetDeclaration() const
{
    const UBtInstance* Owner = Instance.Get();
    const UBtDefinition* Compiled = Owner ? Owner->GetDefinition() : nullptr;
    return Compiled ? Compiled->GetOccurrenceDefinition(OccurrenceId) : nullptr;
}

void UBtRuntimeNode::RecordDebugValue(FName Name, const FString& Value) const
{
    // Values and timers share one call on the instance. A plain value sends -1.0 and 0.0 where
    // RecordDebugTimer sends its deadline and duration, and a timer sends an empty text.
    if (UBtInstance* Owner = Instance.Get()) Owner->RecordDebugValue(OccurrenceId, Name.ToString(), Value, -1.0, 0.0);
}

void UBtRuntimeNode::RecordDebugTimer(FName Name, double Deadline, double Duration) const
{
    if (UBtInstance* Owner = Instance.Get()) Owner->RecordDebugValue(OccurrenceId, Name.ToString(), FString(), Deadline, Duration);
}

// Without an instance this gives a default context, which names no instance either, so a read or
// write through it fails in BtProviderAccess::Resolve.
FBtProviderContext UBtRuntimeNode::GetInputs() const
{
    const UBtInstance* Owner = Instance.Get();
    return Owner ? Owner->MakeInputs(OccurrenceId) : FBtProviderContext();
}

UWorld* UBtContext::GetWorld() const
{
    const UObject* TheOwner = Owner.Get();
    // A context that is its own owner would call this method again without end, hence the
    // comparison with this.
    if (!IsValid(TheOwner) || TheOwner == this || TheOwner->HasAnyFlags(RF_BeginDestroyed)) return nullptr;
    return TheOwner->GetWorld();
}

UBtContext* UBtContextFactory::CreateContext(UObject* Owner, FString& Error) const
{
    // Goes through the plain CallScripted, so no instance is faulted when the script fails; the
    // caller has to test the returned pointer.
    if (IsScripted(this)) return CallScripted<UBtContext*>(this, BT_OPERATION_NAME("CreateContext"), Owner, Error);
    return CreateContext_Implementation(Owner, Error);
}

// Sets only Owner; Data and the other fields keep their defaults. The new context is not stored
// here, so the caller has to keep a reference to it. Error is written only on failure.
UBtContext* UBtContextFactory::CreateContext_Implementation(UObject* Owner, FString& Error) const
{
    if (!IsValid(Owner) || Owner->HasAnyFlags(RF_BeginDestroyed))
    {
        Error = TEXT("Context requires a valid owner.");
        return nullptr;
    }
    UBtContext* Created = NewObject<UBtContext>(GetTransientPackage());
    Created->Owner = Owner;
    return Created;
}

// Checks the class's own limits along with the child count, and gives one message for every
// failure, a null Declaration included. With limits 1 and 3, four children give "Control requires
// 1..3 children."; limits set the wrong way round, such as 3 and 1, refuse every declaration.
bool UBtControl::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    const bool bSettingsOrdered = 0 <= MinChildren && MinChildren <= MaxChildren && MaxChildren <= BtLimits::MaxChildren;
    if (Declaration && bSettingsOrdered && MinChildren <= Declaration->GetChildCount() &&
        Declaration->GetChildCount() <= MaxChildren)
    {
        return true;
    }
    Error = FString::Printf(TEXT("Control requires %d..%d children."), MinChildren, MaxChildren);
    return false;
}

namespace
{
// The declaration's input of that name is a provider of class T (or a subclass).
template <typename T>
bool HasInputOf(const UBtNodeDefinition* Declaration, const TCHAR* Name)
{
    // Declaration must not be null here. A missing input comes back as an invalid provider and
    // gives false.
    const UBtProvider* Provider = Declaration->GetProvider(FName(Name));
    return IsValid(Provider) && Provider->IsA(T::StaticClass());
}

// The child-count rule of every control, then one typed input.
template <typename T>
bool ValidateWithInput(const UBtControl* Control, UBtNodeDefinition* Declaration, const TCHAR* Name, const TCHAR* Message,
                       FString& Error)
{
    // The qualified name calls the base version itself; a virtual call would land in the override
    // that called this helper and recurse without end. It also refuses a null Declaration, which
    // HasInputOf relies on.
    if (!Control->UBtControl::ValidateDeclaration_Implementation(Declaration, Error)) return false;
    if (HasInputOf<T>(Declaration, Name)) return true;
    Error = Message;
    return false;
}
}

bool UBtControl_Random::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    if (!UBtControl::ValidateDeclaration_Implementation(Declaration, Error)) return false;
    if (!bWeighted) return true;
    for (int32 Index = 0; Index < Declaration->GetChildCount(); ++Index)
    {
        const UBtNodeDefinition* Child = Declaration->GetChild(Index);
        // The weight is an input of the child's declaration, not of this control's, and one child
        // without it refuses the whole control.
        if (!IsValid(Child) || !HasInputOf<UBtFloatProvider>(Child, TEXT("Weight")))
        {
            Error = TEXT("Each weighted choice requires a Float Weight input.");
            return false;
        }
    }
    return true;
}

bool UBtControl_Duration::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    // Only the input's type is settled here. Whether the seconds are finite and not negative is
    // judged at each read, by BtValueRules::Accepts.
    return ValidateWithInput<UBtDurationProvider>(this, Declaration, TEXT("Duration"), TEXT("Missing or wrong-type Duration input."),
                                                  Error);
}

bool UBtControl_Repeat::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    // The number itself is not checked here, only that an Int provider is there to supply it.
    return ValidateWithInput<UBtIntProvider>(this, Declaration, TEXT("Count"), TEXT("Missing or wrong-type Count input."), Error);
}

bool UBtControl_Resource::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    return ValidateWithInput<UBtNameProvider>(this, Declaration, TEXT("Resource"), TEXT("Missing or wrong-type Resource input."),
                                              Error);
}

bool UBtSetTo::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    const UBtProvider* Source = Declaration ? Declaration->GetProvider(FName(TEXT("Source"))) : nullptr;
    const UBtProvider* Destination = Declaration ? Declaration->GetProvider(FName(TEXT("Destination"))) : nullptr;
    // The types have to match because the copy casts Destination to the slot class of the source's
    // own type, and any other slot would make every copy fail.
    if (IsValid(Source) && IsValid(Destination) && Destination->IsWritable() &&
        Source->GetValueType() == Destination->GetValueType())
    {
        return true;
    }
    Error = TEXT("SetTo requires Source and writable Destination providers of the same type.");
    return false;
}

EBtResult UBtSetTo::Enter_Implementation()
{
    const UBtNodeDefinition* Declaration = GetDeclaration();
    const UBtProvider* Source = Declaration ? Declaration->GetProvider(FName(TEXT("Source"))) : nullptr;
    UBtProvider* Destination = Declaration ? Declaration->GetProvider(FName(TEXT("Destination"))) : nullptr;
    // Finishes within Enter and never answers Running. A null Destination needs no test here,
    // since CopyValue refuses it. If the source cannot be read, for example a Float that is not
    // finite, the destination is left unwritten and the node fails.
    return Source && Source->CopyValueTo(GetInputs(), Destination) ? EBtResult::Success : EBtResult::Failure;
}

#undef BT_OPERATION_NAME
