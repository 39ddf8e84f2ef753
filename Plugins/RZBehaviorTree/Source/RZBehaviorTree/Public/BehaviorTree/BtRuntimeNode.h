#pragma once

#include "BehaviorTree/BtTypes.h"
#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <type_traits>

class UBtNodeDefinition;
class UBtContext;
class UBtInstance;
struct FBtProviderContext;
class UBtControl;
class UBtRuntimeNode;

// The native answers of one node class's tick operations as plain functions, each calling that class's
// own answer by its qualified name. The walk calls them instead of the virtual functions, so that a tick
// reads of a native node only the fields the node's own code reads, not the object's first line for its
// virtual table. Kept for every concrete native node class (see UBtRuntimeNode::GetNativeCallsIndex);
// CheckStatus and EvaluateChildren only for controls.
struct FBtNativeCalls
{
    bool (*CanEnter)(const UBtRuntimeNode& Node) = nullptr;
    bool (*CanContinue)(const UBtRuntimeNode& Node) = nullptr;
    EBtResult (*Enter)(UBtRuntimeNode& Node) = nullptr;
    EBtResult (*Tick)(UBtRuntimeNode& Node, double DeltaTime) = nullptr;
    EBtResult (*CheckStatus)(const UBtRuntimeNode& Node) = nullptr;
    EBtResult (*EvaluateChildren)(UBtRuntimeNode& Node, bool bAllowWork) = nullptr;
};

// The base of every node that runs in a behaviour tree: leaf tasks derive from UBtTask, composites and
// decorators from UBtControl. The instance makes one node object per occurrence and drives it only
// through the nine overridable operations below, each in a call frame of its own; the node talks back
// through its activation token, its inputs and the instance's queue, never by advancing the tree.
class UBtRuntimeNode : public UObject
{
    DECLARE_CLASS(UBtRuntimeNode, UObject)

public:
    UBtRuntimeNode() = default;

    // The nine operations. Each asks the script override when the class has one, else the native answer.
    bool ValidateDeclaration(UBtNodeDefinition* Declaration, FString& Error) const;
    bool InitializeNode(UBtContext* InContext);
    bool CanEnter() const;
    bool CanContinue() const;
    EBtResult Enter();
    EBtResult Tick(double DeltaTime);
    bool Cancel(EBtExitReason Reason);
    void Exit(EBtExitReason Reason);
    void OnEvent(const FBtEvent& Event);

    virtual bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const { return true; }
    virtual bool Initialize_Implementation(UBtContext* InContext);
    virtual bool CanEnter_Implementation() const { return true; }
    virtual bool CanContinue_Implementation() const { return true; }
    virtual EBtResult Enter_Implementation() { return EBtResult::Running; }
    virtual EBtResult Tick_Implementation(double DeltaTime) { return EBtResult::Running; }
    virtual bool Cancel_Implementation(EBtExitReason Reason) { return true; }
    virtual void Exit_Implementation(EBtExitReason Reason) {}
    virtual void OnEvent_Implementation(const FBtEvent& Event) {}

    // The token of the current activation; empty without a live instance.
    FBtActivationToken GetActivationToken() const;
    // Queue a result or an acknowledgement for the next tick; only for this node's own occurrence.
    bool Complete(const FBtActivationToken& Token, EBtResult Result);
    bool AcknowledgeCancellation(const FBtActivationToken& Token);
    bool SendEvent(const FBtEvent& Event);
    UBtContext* GetContext() const { return Context.Get(); }
    int32 GetOccurrenceId() const { return OccurrenceId; }
    UBtNodeDefinition* GetDeclaration() const;
    // The view through which this node reads and writes its inputs: filled only inside the node's own
    // callback, else the empty view through which every access fails.
    FBtProviderContext GetInputs() const;
    UBtInstance* GetInstance() const { return Instance.Get(); }
    // Which of the tick's operations (BtNodeOperation bits) Class answers otherwise than this base and
    // UBtControl do. A native class is noted when its class object is made, from its C++ type; a script
    // class, whose overrides a reload may change while an instance runs, counts as overriding them all.
    // A class never noted counts as overriding them all too.
    static uint8 GetOverriddenOperations(const UClass* Class);
    // Where Class's native calls are kept (FBtNativeCalls): 0 for a class that has none (abstract, a
    // script class, never noted, or past the table's 65,535 entries), whose operations go through the
    // virtual functions.
    static uint16 GetNativeCallsIndex(const UClass* Class);
    // The native calls at Index, a valid non-zero answer of GetNativeCallsIndex.
    static const FBtNativeCalls& GetNativeCalls(uint16 Index) { return NativeCallsTable()[Index]; }
    // Called by the class builder for every native node class (see OnNativeClassCreated in the engine's
    // class builder).
    template <typename TClass>
    static void OnNativeClassCreated(UClass* Class);
    // A named value or timer on this node's debug record; only from the node's own callback while
    // debug capture is on, ignored otherwise.
    void RecordDebugValue(FName Name, const FString& Value) const;
    void RecordDebugTimer(FName Name, double Deadline, double Duration) const;
    // Faults the calling instance against this node's occurrence: the script behind Operation failed.
    void FaultFailedScript(FName Operation, const FString& Error) const;
    // Where, from the object's start, the base's fields that a native call reads lie (the occurrence, the
    // attached instance and the context): [Begin, End). A subclass's fields follow them; a brain's record
    // notes a natively called node from Begin (the object system's part before it, with the virtual
    // table, is read only by the virtual and script calls).
    struct FFieldRange
    {
        size_t Begin = 0;
        size_t End = 0;
    };
    FFieldRange GetCalledFields() const;
    // The least alignment of a node's object: a cache line.
    static constexpr int32 NodeAlignment = 64;

protected:
    // The instance while it is inside one of this node's own callbacks (it is then running on the stack
    // and needs no lookup); else the same as GetInstance.
    UBtInstance* GetCallingInstance() const;

private:
    friend class UBtInstance;
    void Attach(UBtInstance* InInstance, UBtContext* InContext, int32 InOccurrence);
    void Detach();

    static void NoteNativeOverrides(const UClass* Class, uint8 Operations, const FBtNativeCalls* Calls);
    // Every native class's calls, filled as the classes are made (during static initialization or at a
    // class's first StaticClass call, both on one thread before any tick); entry 0 is empty.
    static TArray<FBtNativeCalls>& NativeCallsTable()
    {
        static TArray<FBtNativeCalls> Table{FBtNativeCalls()};
        return Table;
    }

    TWeakObjectPtr<UBtInstance> Instance;
    // The fields a native call reads, together and before the class's own: the occurrence (in the four
    // bytes after the weak pointer), the attached instance and the context (see GetCalledFields).
    int32 OccurrenceId = -1;
    // The same instance as a plain pointer for the operations' hot paths: set and cleared with Instance,
    // and cleared by the instance when it is destroyed before its nodes.
    UBtInstance* AttachedInstance = nullptr;
    TObjectPtr<UBtContext> Context;
};

// The base of leaf tasks.
class UBtTask : public UBtRuntimeNode
{
    DECLARE_CLASS(UBtTask, UBtRuntimeNode)

public:
    UBtTask() = default;
};

// The base of composites and decorators. Its child-count settings are class defaults: the runner reads
// them from the class default object. A control never touches the instance's records itself: it works
// through the operations below, each allowed only inside its own callbacks (misuse inside a tick
// faults the instance). Child is always a position among this control's children.
class UBtControl : public UBtRuntimeNode
{
    DECLARE_CLASS(UBtControl, UBtRuntimeNode)

public:
    UBtControl() = default;

    // The declaration exists, the settings are ordered within the limit and the declaration's child
    // count lies between them; else "Control requires %d..%d children.".
    bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const override;

    // Could this control start useful work now?
    bool ProbeChildren() const;
    virtual bool ProbeChildren_Implementation() const { return true; }
    // Asked once per tick while running; a result other than Running completes the control.
    EBtResult CheckStatus() const;
    virtual EBtResult CheckStatus_Implementation() const { return EBtResult::Running; }
    // Drives the children; bAllowWork is the entry permission of this evaluation.
    EBtResult EvaluateChildren(bool bAllowWork);
    virtual EBtResult EvaluateChildren_Implementation(bool bAllowWork) { return EBtResult::Running; }

    EBtResult EvaluateChild(int32 Child, bool bAllowWork);
    // For a control to which a child stopping with Failure is a failure of its own: Failure for such a
    // child without evaluating it (as GetChildPhase and GetChildResult would tell), else EvaluateChild.
    // The caller and the position are checked once for both.
    EBtResult EvaluateChildUnlessFailing(int32 Child, bool bAllowWork);
    bool ProbeChild(int32 Child) const;
    bool ResetChild(int32 Child);
    bool TryCancelChild(int32 Child);
    bool ClaimResource(FName Resource);
    double DrawRandom();
    void TraceDecision(EBtTraceKind Kind, const FString& Detail, EBtResult Result) const;
    bool WasCancelled() const;
    int32 GetChildCount() const;
    UBtNodeDefinition* GetChildDeclaration(int32 Child) const;
    FBtProviderContext GetChildInputs(int32 Child) const;
    EBtPhase GetChildPhase(int32 Child) const;
    EBtResult GetChildResult(int32 Child) const;
    bool IsChildActive(int32 Child) const;
    bool IsChildProtected(int32 Child) const;
    double GetGameTime() const;
    int64 GetTickNumber() const;

    int32 MinChildren = 0;
    int32 MaxChildren = BtLimits::MaxChildren;
    bool bConcurrentChildren = false;

private:
    // Which callbacks an operation is allowed in.
    enum class ECallback : uint8
    {
        Any,
        Evaluate,
        EvaluateWithEntry,
        Enter,
    };
    // The instance when the operation is allowed now; else null, having faulted a ticking instance.
    UBtInstance* Allowed(ECallback Callback, bool bDuringRead) const;
    // The same for Owner, the calling instance already found on the game thread.
    UBtInstance* AllowedFor(UBtInstance* Owner, ECallback Callback, bool bDuringRead) const;
    // EvaluateChild once the operation is allowed and the child's occurrence is known.
    EBtResult EvaluateChildOccurrence(UBtInstance& Owner, int32 Occurrence, bool bAllowWork);
    // The child's occurrence index; -1 (faulting the instance) for a bad position.
    int32 ChildOccurrence(UBtInstance& Owner, int32 Child) const;
    // The child's occurrence for a query: no frame needed, but a bad position still faults.
    int32 QueryChild(int32 Child, UBtInstance*& OutOwner) const;
};

// A member-function pointer's type names the class that declared the function that name lookup found:
// when it is still the base that introduced the operation, TClass and every class between keep the
// base answer.
template <typename TClass>
void UBtRuntimeNode::OnNativeClassCreated(UClass* Class)
{
    // A node's objects begin on a cache line, so the fields its calls read (the base's, then its class's)
    // lie on as few lines as their bytes need: from a 16-byte start, a node whose fields fit one line
    // crosses into a second in some of the four placements. A script subclass keeps its parent's.
    Class->SetMinAlignment(FMath::Max(Class->GetMinAlignment(), NodeAlignment));
    uint8 Operations = 0;
    if constexpr (!std::is_same_v<decltype(&TClass::CanEnter_Implementation), bool (UBtRuntimeNode::*)() const>)
    {
        Operations |= BtNodeOperation::CanEnter;
    }
    if constexpr (!std::is_same_v<decltype(&TClass::CanContinue_Implementation), bool (UBtRuntimeNode::*)() const>)
    {
        Operations |= BtNodeOperation::CanContinue;
    }
    if constexpr (!std::is_same_v<decltype(&TClass::Enter_Implementation), EBtResult (UBtRuntimeNode::*)()>)
    {
        Operations |= BtNodeOperation::Enter;
    }
    if constexpr (!std::is_same_v<decltype(&TClass::Tick_Implementation), EBtResult (UBtRuntimeNode::*)(double)>)
    {
        Operations |= BtNodeOperation::Tick;
    }
    if constexpr (std::is_base_of_v<UBtControl, TClass>)
    {
        if constexpr (!std::is_same_v<decltype(&TClass::CheckStatus_Implementation), EBtResult (UBtControl::*)() const>)
        {
            Operations |= BtNodeOperation::CheckStatus;
        }
        if constexpr (!std::is_same_v<decltype(&TClass::EvaluateChildren_Implementation), EBtResult (UBtControl::*)(bool)>)
        {
            Operations |= BtNodeOperation::EvaluateChildren;
        }
    }
    if constexpr (std::is_abstract_v<TClass>)
    {
        NoteNativeOverrides(Class, Operations, nullptr);
    }
    else
    {
        // An object of a native class is of exactly its C++ type (the class's constructor makes it), so
        // the qualified calls answer what the virtual ones would.
        FBtNativeCalls Calls;
        Calls.CanEnter = [](const UBtRuntimeNode& Node) { return static_cast<const TClass&>(Node).TClass::CanEnter_Implementation(); };
        Calls.CanContinue = [](const UBtRuntimeNode& Node) { return static_cast<const TClass&>(Node).TClass::CanContinue_Implementation(); };
        Calls.Enter = [](UBtRuntimeNode& Node) { return static_cast<TClass&>(Node).TClass::Enter_Implementation(); };
        Calls.Tick = [](UBtRuntimeNode& Node, double DeltaTime) { return static_cast<TClass&>(Node).TClass::Tick_Implementation(DeltaTime); };
        if constexpr (std::is_base_of_v<UBtControl, TClass>)
        {
            Calls.CheckStatus = [](const UBtRuntimeNode& Node) { return static_cast<const TClass&>(Node).TClass::CheckStatus_Implementation(); };
            Calls.EvaluateChildren = [](UBtRuntimeNode& Node, bool bAllowWork) {
                return static_cast<TClass&>(Node).TClass::EvaluateChildren_Implementation(bAllowWork);
            };
        }
        NoteNativeOverrides(Class, Operations, &Calls);
    }
}
