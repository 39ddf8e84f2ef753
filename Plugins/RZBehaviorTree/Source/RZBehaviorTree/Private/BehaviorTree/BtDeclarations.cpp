/*
 * Builds the declarations that describe a behaviour tree before it runs, and registers their types
 * for reflection. MakeNode, MakeCollection and MakeCall create a node; AddChild and AddClass then
 * change that node in place, while With, Bind, Guard and Uninterruptible leave it alone and return
 * a changed copy. Mistakes in the input names or a missing shared subtree are stored in
 * ConfigurationError rather than stopping the chain of calls. Once a node or subtree definition is
 * sealed, the calls that would change its children or root are refused.
 */
#include "BehaviorTree/BtDeclarations.h"

#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtControls.h"
#include "BehaviorTree/BtDefinition.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(EBtNodeKind)
    .Value("Invalid", EBtNodeKind::Invalid)
    .Value("Task", EBtNodeKind::Task)
    .Value("Selector", EBtNodeKind::Selector)
    .Value("Sequence", EBtNodeKind::Sequence)
    .Value("ParallelAll", EBtNodeKind::ParallelAll)
    .Value("Subtree", EBtNodeKind::Subtree)
    .Value("Every", EBtNodeKind::Every)
    .Value("Wait", EBtNodeKind::Wait)
    .Value("Timeout", EBtNodeKind::Timeout)
    .Value("Cooldown", EBtNodeKind::Cooldown)
    .Value("Repeat", EBtNodeKind::Repeat)
    .Value("Retry", EBtNodeKind::Retry)
    .Value("ForceSuccess", EBtNodeKind::ForceSuccess)
    .Value("ForceFailure", EBtNodeKind::ForceFailure)
    .Value("MainWithCompanions", EBtNodeKind::MainWithCompanions)
    .Value("Services", EBtNodeKind::Services)
    .Value("Random", EBtNodeKind::Random)
    .Value("WeightedRandom", EBtNodeKind::WeightedRandom)
    .Value("Recover", EBtNodeKind::Recover)
    .Value("Resource", EBtNodeKind::Resource)
    .Value("Control", EBtNodeKind::Control);

// The event names must match the strings that the CanEnter and CanContinue wrappers pass to
// ProcessEventWithArgs, since the call is found by name.
IMPLEMENT_CLASS(UBtGuard)
    .Abstract()
    .Event("CanEnter", &ThisClass::CanEnter_Implementation, FUNC_Const, {"Context"})
    .Event("CanContinue", &ThisClass::CanContinue_Implementation, FUNC_Const, {"Context"});

// The calls marked const return a new node, so the caller must use the result. AddChild and
// AddClass are not const because they alter the node they are called on.
IMPLEMENT_CLASS(UBtNodeDefinition)
    .Property("Guards", &ThisClass::Guards, CPF_None)
    .Property("Inputs", &ThisClass::Inputs, CPF_None)
    .Property("Bindings", &ThisClass::Bindings, CPF_None)
    .Property("SharedSubtree", &ThisClass::SharedSubtree, CPF_None)
    .Property("ConfigurationError", &ThisClass::ConfigurationError, CPF_None)
    .Property("Kind", &ThisClass::Kind, CPF_None)
    .Property("Label", &ThisClass::Label, CPF_None)
    .Property("NodeClass", &ThisClass::NodeClass, CPF_None)
    .Property("Children", &ThisClass::Children, CPF_None)
    .Property("SubtreeRoot", &ThisClass::SubtreeRoot, CPF_None)
    .Property("bSealed", &ThisClass::bSealed, CPF_None)
    .Property("bUninterruptible", &ThisClass::bUninterruptible, CPF_None)
    .Property("ProtectionReason", &ThisClass::ProtectionReason, CPF_None)
    .Function("MakeNode", &ThisClass::MakeNode, FUNC_BlueprintCallable | FUNC_Static, {"NodeClass", {"Label", "None"}})
    .Function("MakeCollection", &ThisClass::MakeCollection, FUNC_BlueprintCallable | FUNC_Static, {"Kind", "Label"})
    .Function("MakeCall", &ThisClass::MakeCall, FUNC_BlueprintCallable | FUNC_Static, {"Subtree"})
    .Function("AddChild", &ThisClass::AddChild, FUNC_BlueprintCallable, {"Child"})
    .Function("AddClass", &ThisClass::AddClass, FUNC_BlueprintCallable, {"ChildClass"})
    .Function("With", &ThisClass::With, FUNC_BlueprintCallable | FUNC_Const, {"Name", "Provider"})
    .Function("WithOptional", &ThisClass::WithOptional, FUNC_BlueprintCallable | FUNC_Const, {"Name", "Provider"})
    .Function("Bind", &ThisClass::Bind, FUNC_BlueprintCallable | FUNC_Const, {"Parameter", "Value"})
    .Function("Guard", &ThisClass::Guard, FUNC_BlueprintCallable | FUNC_Const, {"GuardClass"})
    .Function("Uninterruptible", &ThisClass::Uninterruptible, FUNC_BlueprintCallable | FUNC_Const, {{"Reason", ""}})
    .Function("GetChild", &ThisClass::GetChild, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Index"})
    .Function("GetChildCount", &ThisClass::GetChildCount, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetKind", &ThisClass::GetKind, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLabel", &ThisClass::GetLabel, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetProtectionReason", &ThisClass::GetProtectionReason, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetProvider", &ThisClass::GetProvider, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Name"})
    .Function("IsSealed", &ThisClass::IsSealed, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsUninterruptible", &ThisClass::IsUninterruptible, FUNC_BlueprintCallable | FUNC_BlueprintPure);

IMPLEMENT_CLASS(UBtSubtreeDefinition)
    .Property("Parameters", &ThisClass::Parameters, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Root", &ThisClass::Root, CPF_None)
    .Property("Label", &ThisClass::Label, CPF_None)
    .Function("Create", &ThisClass::Create, FUNC_BlueprintCallable | FUNC_Static, {"Label"})
    .Function("GetLabel", &ThisClass::GetLabel, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetRoot", &ThisClass::GetRoot, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsSealed", &ThisClass::IsSealed, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetRoot", &ThisClass::SetRoot, FUNC_BlueprintCallable, {"InRoot"})
    .Function("TrySetRoot", &ThisClass::TrySetRoot, FUNC_BlueprintCallable, {"InRoot"});

// Build is found by name here too, so the registered name and the one in the wrapper have to
// change together.
IMPLEMENT_CLASS(UBtSubtree).Abstract().Event("Build", &ThisClass::Build_Implementation, FUNC_Const);
IMPLEMENT_CLASS(UBtDefinitionFactory).Abstract().Event("Build", &ThisClass::Build_Implementation, FUNC_Const);

// Goes through the reflected event rather than calling CanEnter_Implementation directly, so that
// an override supplied through reflection is honoured. The cast only satisfies the non-const call.
bool UBtGuard::CanEnter(UBtContext* Context) const
{
    return ProcessEventWithArgs<bool>(const_cast<UBtGuard*>(this), TEXT("CanEnter"), Context);
}

bool UBtGuard::CanContinue(UBtContext* Context) const
{
    return ProcessEventWithArgs<bool>(const_cast<UBtGuard*>(this), TEXT("CanContinue"), Context);
}

// Dispatched by name like the guard events; native subclasses supply the tree through
// Build_Implementation.
UBtNodeDefinition* UBtSubtree::Build() const
{
    return ProcessEventWithArgs<UBtNodeDefinition*>(const_cast<UBtSubtree*>(this), TEXT("Build"));
}

UBtDefinition* UBtDefinitionFactory::Build() const
{
    return ProcessEventWithArgs<UBtDefinition*>(const_cast<UBtDefinitionFactory*>(this), TEXT("Build"));
}

// Makes a declaration for one runtime class and derives its kind from that class's ancestry. A
// null class still yields a node, with kind Task and no class.
UBtNodeDefinition* UBtNodeDefinition::MakeNode(TSubclassOf<UBtRuntimeNode> NodeClass, FName Label)
{
    UBtNodeDefinition* Declaration = NewObject<UBtNodeDefinition>(GetTransientPackage());
    UClass* RuntimeClass = NodeClass.Get();
    if (RuntimeClass && RuntimeClass->IsChildOf(UBtSubtree::StaticClass())) Declaration->Kind = EBtNodeKind::Subtree;
    else if (RuntimeClass && RuntimeClass->IsChildOf(UBtControl::StaticClass())) Declaration->Kind = EBtNodeKind::Control;
    else Declaration->Kind = EBtNodeKind::Task;
    Declaration->NodeClass = NodeClass;
    // An empty label falls back to the class name, so a node made from UBtControl_Wait without a
    // label is labelled with that class's name. A null class leaves the label None.
    Declaration->Label = Label.IsNone() && RuntimeClass ? RuntimeClass->GetFName() : Label;
    return Declaration;
}

// Ties each collection kind to the control class that runs it. A new collection kind needs a case
// here, or MakeCollection will leave its NodeClass null.
UClass* UBtNodeDefinition::CollectionClassFor(EBtNodeKind Kind)
{
    switch (Kind)
    {
    case EBtNodeKind::Selector: return UBtControl_Selector::StaticClass();
    case EBtNodeKind::Sequence: return UBtControl_Sequence::StaticClass();
    case EBtNodeKind::ParallelAll: return UBtControl_ParallelAll::StaticClass();
    case EBtNodeKind::Every: return UBtControl_Every::StaticClass();
    case EBtNodeKind::Wait: return UBtControl_Wait::StaticClass();
    case EBtNodeKind::Timeout: return UBtControl_Timeout::StaticClass();
    case EBtNodeKind::Cooldown: return UBtControl_CooldownAfterCompletion::StaticClass();
    case EBtNodeKind::Repeat: return UBtControl_Repeat::StaticClass();
    case EBtNodeKind::Retry: return UBtControl_Retry::StaticClass();
    case EBtNodeKind::ForceSuccess: return UBtControl_ForceSuccess::StaticClass();
    case EBtNodeKind::ForceFailure: return UBtControl_ForceFailure::StaticClass();
    case EBtNodeKind::MainWithCompanions: return UBtControl_MainWithCompanions::StaticClass();
    case EBtNodeKind::Services: return UBtControl_Services::StaticClass();
    case EBtNodeKind::Random: return UBtControl_Random::StaticClass();
    case EBtNodeKind::WeightedRandom: return UBtControl_WeightedRandom::StaticClass();
    case EBtNodeKind::Recover: return UBtControl_Recover::StaticClass();
    case EBtNodeKind::Resource: return UBtControl_Resource::StaticClass();
    // Invalid, Task, Subtree and Control end up here, as they have no fixed control class.
    default: return nullptr;
    }
}

UBtNodeDefinition* UBtNodeDefinition::MakeCollection(EBtNodeKind Kind, FName Label)
{
    UBtNodeDefinition* Declaration = NewObject<UBtNodeDefinition>(GetTransientPackage());
    Declaration->Kind = Kind;
    // Unlike MakeNode, the label is taken as given, without falling back to the class name.
    Declaration->Label = Label;
    Declaration->NodeClass = CollectionClassFor(Kind);
    return Declaration;
}

// Makes a node that refers to a shared subtree definition. The definition is referenced, not
// copied, so several calls can point to the same one.
UBtNodeDefinition* UBtNodeDefinition::MakeCall(UBtSubtreeDefinition* Subtree)
{
    UBtNodeDefinition* Declaration = NewObject<UBtNodeDefinition>(GetTransientPackage());
    Declaration->Kind = EBtNodeKind::Subtree;
    Declaration->SharedSubtree = Subtree;
    // A null subtree still returns a node, which carries the error, so further calls can be
    // chained on it. The label is read once here and does not follow later changes to the subtree.
    if (Subtree) Declaration->Label = Subtree->GetLabel();
    else Declaration->ConfigurationError = TEXT("Missing shared subtree definition.");
    return Declaration;
}

// Changes this node and returns it, so that calls can be chained. A refusal returns null instead,
// so a chain must not continue blindly after one.
UBtNodeDefinition* UBtNodeDefinition::AddChild(UBtNodeDefinition* Child)
{
    // Tasks and subtree calls take no children; a subtree's content comes from its own definition.
    if (bSealed || Kind == EBtNodeKind::Invalid || Kind == EBtNodeKind::Task || Kind == EBtNodeKind::Subtree) return nullptr;
    Children.Add(Child);
    return this;
}

UBtNodeDefinition* UBtNodeDefinition::AddClass(TSubclassOf<UBtRuntimeNode> ChildClass)
{
    // Refuse before making the child so a refused call leaves nothing behind.
    if (bSealed || Kind == EBtNodeKind::Invalid || Kind == EBtNodeKind::Task || Kind == EBtNodeKind::Subtree) return nullptr;
    // Passing no label lets MakeNode name the child after its class.
    return AddChild(MakeNode(ChildClass, NAME_None));
}

// The base of every call that returns a changed node. It carries over each registered property
// except bSealed, so a new property must be added here too or it will be lost along the chain.
UBtNodeDefinition* UBtNodeDefinition::Copy() const
{
    UBtNodeDefinition* Result = NewObject<UBtNodeDefinition>(GetTransientPackage());
    Result->Kind = Kind;
    Result->Label = Label;
    Result->NodeClass = NodeClass;
    // Only the list is copied: both nodes point to the same child objects, though adding a child
    // to one does not add it to the other.
    Result->Children = Children;
    Result->SubtreeRoot = SubtreeRoot;
    Result->Guards = Guards;
    Result->Inputs = Inputs;
    Result->Bindings = Bindings;
    Result->SharedSubtree = SharedSubtree;
    Result->ConfigurationError = ConfigurationError;
    Result->bUninterruptible = bUninterruptible;
    Result->ProtectionReason = ProtectionReason;
    return Result;
}

// Returns a copy with one more named input and leaves this node as it was.
UBtNodeDefinition* UBtNodeDefinition::With(FName Name, UBtProvider* Provider) const
{
    UBtNodeDefinition* Result = Copy();
    // The error is recorded and the input is still stored. Adding Duration twice leaves the second
    // provider in place and an error that later copies keep.
    if (Name.IsNone() || Inputs.Contains(Name)) Result->ConfigurationError = TEXT("Node input names must be nonempty and unique.");
    Result->Inputs.Add(Name, Provider);
    return Result;
}

UBtNodeDefinition* UBtNodeDefinition::WithOptional(FName Name, UBtProvider* Provider) const
{
    // A null provider means the input is left out without an error. Either way the caller gets a
    // new node, so the result can be treated alike.
    return Provider ? With(Name, Provider) : Copy();
}

UBtNodeDefinition* UBtNodeDefinition::Bind(UBtProvider* Parameter, UBtProvider* Value) const
{
    UBtNodeDefinition* Result = Copy();
    // The reference points into the copy's array and is filled at once, before anything else can
    // grow that array.
    FBtParameterBinding& Binding = Result->Bindings.AddDefaulted_GetRef();
    Binding.Parameter = Parameter;
    Binding.Value = Value;
    return Result;
}

UBtNodeDefinition* UBtNodeDefinition::Guard(TSubclassOf<UBtGuard> GuardClass) const
{
    UBtNodeDefinition* Result = Copy();
    // Guards are appended in call order, and adding the same class twice keeps both entries.
    Result->Guards.Add(GuardClass);
    return Result;
}

UBtNodeDefinition* UBtNodeDefinition::Uninterruptible(const FString& Reason) const
{
    UBtNodeDefinition* Result = Copy();
    // The flag and its reason are set together, so a second call replaces the earlier reason.
    Result->bUninterruptible = true;
    Result->ProtectionReason = Reason;
    return Result;
}

UBtNodeDefinition* UBtNodeDefinition::GetChild(int32 Index) const
{
    // An index outside the list gives null rather than failing, so callers must test the result.
    return Children.IsValidIndex(Index) ? Children[Index].Get() : nullptr;
}

UBtProvider* UBtNodeDefinition::GetProvider(FName Name) const
{
    const TObjectPtr<UBtProvider>* Found = Inputs.Find(Name);
    // Null means either that no input has this name or that the stored provider is itself null.
    return Found ? Found->Get() : nullptr;
}

UBtSubtreeDefinition* UBtSubtreeDefinition::Create(FName Label)
{
    UBtSubtreeDefinition* Subtree = NewObject<UBtSubtreeDefinition>(GetTransientPackage());
    Subtree->Label = Label;
    // The parameters are created with the subtree as their outer, so they belong to it. Root is
    // left for a later TrySetRoot.
    Subtree->Parameters = NewObject<UBtParameters>(Subtree);
    return Subtree;
}

bool UBtSubtreeDefinition::TrySetRoot(UBtNodeDefinition* InRoot)
{
    // Until sealing, the root can be set again and the last call wins; afterwards false tells the
    // caller that nothing changed.
    if (bSealed) return false;
    Root = InRoot;
    return true;
}

// Freezes the root and the parameters together. The root node's own bSealed flag is not set here.
void UBtSubtreeDefinition::Seal()
{
    bSealed = true;
    if (Parameters) Parameters->Seal();
}
