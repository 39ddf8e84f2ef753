/*
 * Turns a graph of node declarations into a flat array of occurrences, one for each place a
 * declaration appears, with parents ahead of their children. CompileWithGlobals drives an
 * FBtCompiler: CompileNode checks a declaration, appends its occurrence and recurses through the
 * helper for a shared subtree call, a class subtree or plain children. A failure travels back as
 * -1 while its message waits in LastError. Declarations are sealed and the occurrences moved into
 * the definition after the root and the globals have compiled, so a failed compile leaves no
 * partial result there.
 */
#include "BehaviorTree/BtDefinition.h"

#include "BehaviorTree/BtControls.h"
#include "Containers/Set.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FBtNodeOccurrence)
    .Property("Definition", &ThisStruct::Definition)
    .Property("NodeClass", &ThisStruct::NodeClass)
    .Property("Children", &ThisStruct::Children)
    .Property("Parent", &ThisStruct::Parent)
    .Property("Path", &ThisStruct::Path)
    .Property("Scope", &ThisStruct::Scope)
    .Property("Schema", &ThisStruct::Schema)
    .Property("Bindings", &ThisStruct::Bindings);

IMPLEMENT_CLASS(UBtDefinition)
    .Property("Occurrences", &ThisClass::Occurrences, CPF_None)
    .Property("GlobalOccurrences", &ThisClass::GlobalOccurrences, CPF_None)
    .Property("Version", &ThisClass::Version, CPF_None)
    .Property("bCompiled", &ThisClass::bCompiled, CPF_None)
    .Property("LastError", &ThisClass::LastError, CPF_None)
    .Function("Compile", &ThisClass::Compile, FUNC_BlueprintCallable, {"Root"})
    .Function("CompileWithGlobals", &ThisClass::CompileWithGlobals, FUNC_BlueprintCallable, {"Root", "Globals"})
    .Function("IsCompiled", &ThisClass::IsCompiled, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLastError", &ThisClass::GetLastError, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetVersion", &ThisClass::GetVersion, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetOccurrenceCount", &ThisClass::GetOccurrenceCount, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetGlobalOccurrences", &ThisClass::GetGlobalOccurrences, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetOccurrenceDefinition", &ThisClass::GetOccurrenceDefinition, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Index"})
    .Function("GetOccurrencePath", &ThisClass::GetOccurrencePath, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Index"});

namespace
{
// Keeps the roots, the globals and every subtree body built during one compile from being collected
// while the compile runs.
class FBtCompileReferences final : public FGCObject
{
public:
    void Add(UObject* Object)
    {
        // A null is dropped here, so callers can pass a null root or global straight in;
        // CompileNode is what reports it.
        if (Object) Objects.Add(Object);
    }
    void AddReferencedObjects(FReferenceCollector& Collector) override { Collector.AddReferencedObjects(Objects); }
    FString GetReferencerName() const override { return TEXT("FBtCompileReferences"); }

private:
    TArray<TObjectPtr<UObject>> Objects;
};

// A class that may be instantiated: of the base, and neither abstract, deprecated nor superseded.
bool IsConcreteClassOf(const UClass* Class, const UClass* Base)
{
    return Class && Class->IsChildOf(Base) && !Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated | CLASS_NewerVersionExists);
}

// Kinds other than Subtree and Task fall through to the control base, so CheckKindAndClass must
// reject out-of-range kinds before it asks.
const UClass* RequiredBaseFor(EBtNodeKind Kind)
{
    if (Kind == EBtNodeKind::Subtree) return UBtSubtree::StaticClass();
    if (Kind == EBtNodeKind::Task) return UBtTask::StaticClass();
    return UBtControl::StaticClass();
}

// Used to build a child's path before CompileNode has checked that child, so a null declaration
// needs a printable label too.
FString LabelText(const UBtNodeDefinition* Declaration)
{
    return Declaration ? Declaration->GetLabel().ToString() : FString(TEXT("<null>"));
}

// One compile of one definition: the working state that the compile throws away when it ends.
class FBtCompiler
{
public:
    FBtCompiler(FString& InError, FBtCompileReferences& InReferences) : Error(InError), References(InReferences) {}

    // Returns the index of the new occurrence, or -1 with Error set. Parent is -1 for the root and
    // for globals. Scope is the index of the innermost shared subtree call whose parameters are
    // visible, or -1 outside such calls.
    int32 CompileNode(UBtNodeDefinition* Declaration, int32 Parent, int32 Depth, const FString& Path, int32 Scope);
    // Makes the result permanent: built bodies remembered, everything used sealed.
    void Seal();

    TArray<FBtNodeOccurrence> Occurrences;

private:
    // Returns -1 so that a caller can write "return Fail(...)". Outer levels pass the -1 on
    // without writing Error again, which keeps the message and path of the deepest failure.
    int32 Fail(const FString& Path, const FString& Message)
    {
        Error = Path + TEXT(": ") + Message;
        return -1;
    }
    // The compile-time twin of run-time provider resolution: empty when Provider, used at Scope, resolves.
    FString ValidateProvider(const UBtProvider* Provider, int32 Scope, bool bRequireWritable) const;
    FString CheckHeader(UBtNodeDefinition* Declaration, int32 Scope) const;
    FString CheckKindAndClass(UBtNodeDefinition* Declaration, TSubclassOf<UBtRuntimeNode>& OutClass) const;
    int32 CompileCall(UBtNodeDefinition* Declaration, int32 Index, int32 Depth, const FString& Path, int32 Scope);
    int32 CompileClassSubtree(UBtNodeDefinition* Declaration, int32 Index, int32 Depth, const FString& Path, int32 Scope);
    int32 CompileChildren(UBtNodeDefinition* Declaration, int32 Index, int32 Depth, const FString& Path, int32 Scope);
    bool AppendChild(int32 Index, int32 Child);

    FString& Error;
    FBtCompileReferences& References;
    // Declarations between the root and the node being compiled. Two branches may share a
    // declaration; one that turns up below itself is a cycle.
    TSet<const UBtNodeDefinition*> OnPath;
    // Each distinct declaration once, in the order first met, for Seal to mark. CompiledSet holds
    // the same members for a quick lookup.
    TArray<UBtNodeDefinition*> Compiled;
    TSet<const UBtNodeDefinition*> CompiledSet;
    TArray<UBtSubtreeDefinition*> CalledSubtrees;
    // Subtree classes whose bodies are being compiled now, used to refuse a class that invokes
    // itself directly or through another class.
    TSet<const UClass*> ClassesOnPath;
    // Lets declarations of the same class that have no body of their own share one built body, so
    // Build runs once per class in a compile.
    TMap<const UClass*, UBtNodeDefinition*> BuiltByClass;
    // Bodies found for class subtrees, held back until Seal so that a failed compile does not
    // change SubtreeRoot on the declarations.
    TArray<TPair<UBtNodeDefinition*, UBtNodeDefinition*>> BodiesByDeclaration;
};

// Follows a parameter through the bindings of the enclosing calls until it reaches a provider that
// is not a parameter. Say a node with scope 3 reads P, call 3 binds P to Q with caller scope 1,
// and call 1 binds Q to a plain value: the loop looks at P, then Q, then the value, and returns an
// empty string.
FString FBtCompiler::ValidateProvider(const UBtProvider* Provider, int32 Scope, bool bRequireWritable) const
{
    for (int32 Steps = 0;; ++Steps)
    {
        if (Steps >= BtLimits::MaxForwardingSteps) return TEXT("Parameter forwarding exceeds 128 scopes.");
        // Tested on every step of the chain, so a writable parameter that is finally bound to a
        // read-only provider is refused as well.
        if (!IsValid(Provider) || Provider->GetValueType() == EBtValueType::Invalid || (bRequireWritable && !Provider->IsWritable()))
        {
            return TEXT("Missing provider or required writable capability.");
        }
        if (!Provider->IsParameter()) return FString();
        // Climbs from the innermost call outwards to the one whose schema declares this parameter.
        // A scope of -1 is not a valid index and ends the climb.
        int32 Frame = Scope;
        while (Occurrences.IsValidIndex(Frame) && Occurrences[Frame].Schema != Provider->GetSchema()) Frame = Occurrences[Frame].Scope;
        if (!Occurrences.IsValidIndex(Frame))
        {
            return FString(TEXT("Parameter is outside its caller scope: ")) + Provider->GetParameterName().ToString();
        }
        const FBtParameterBinding* Binding = Occurrences[Frame].Bindings.FindByPredicate(
            [Provider](const FBtParameterBinding& Candidate) { return Candidate.Parameter == Provider; });
        if (!Binding || !IsValid(Binding->Value.Get()) || Binding->Value->GetValueType() != Provider->GetValueType())
        {
            return TEXT("Missing or wrong-type parameter binding.");
        }
        Provider = Binding->Value.Get();
        // The bound value was written by the caller, so the search for its own parameter has to go
        // on from the caller's scope.
        Scope = Binding->CallerScope;
    }
}

// Runs the checks that do not depend on the node's kind and returns the first problem as text, or
// an empty string.
FString FBtCompiler::CheckHeader(UBtNodeDefinition* Declaration, int32 Scope) const
{
    if (!Declaration->ConfigurationError.IsEmpty()) return Declaration->ConfigurationError;
    if (Declaration->Inputs.Num() > BtLimits::MaxInputs || Declaration->Bindings.Num() > BtLimits::MaxBindings)
    {
        return TEXT("A declaration supports at most 64 inputs/bindings.");
    }
    for (const TPair<FName, TObjectPtr<UBtProvider>>& Input : Declaration->Inputs)
    {
        const UBtProvider* Provider = Input.Value.Get();
        // Write access is demanded exactly when the provider itself claims it. A null input asks
        // for none here and is reported by ValidateProvider.
        const FString ProviderError = ValidateProvider(Provider, Scope, IsValid(Provider) && Provider->IsWritable());
        if (!ProviderError.IsEmpty()) return Input.Key.ToString() + TEXT(": ") + ProviderError;
    }
    if (Declaration->Guards.Num() > BtLimits::MaxGuards) return TEXT("A declaration supports at most 64 guards.");
    for (const TSubclassOf<UBtGuard>& GuardClass : Declaration->Guards)
    {
        if (!IsConcreteClassOf(GuardClass.Get(), UBtGuard::StaticClass())) return TEXT("Guard requires a concrete guard class.");
    }
    return FString();
}

// Picks the class that the runtime node will have. A shared subtree call has no node class of its
// own and runs as a sequence with its body as the single child.
FString FBtCompiler::CheckKindAndClass(UBtNodeDefinition* Declaration, TSubclassOf<UBtRuntimeNode>& OutClass) const
{
    const EBtNodeKind Kind = Declaration->GetKind();
    if (Kind == EBtNodeKind::Subtree && Declaration->SharedSubtree)
    {
        const UBtParameters* Schema = Declaration->SharedSubtree->Parameters.Get();
        if (!IsValid(Schema)) return TEXT("Missing Parameters schema.");
        if (!Schema->GetLastError().IsEmpty()) return Schema->GetLastError();
        OutClass = UBtControl_Sequence::StaticClass();
        return FString();
    }
    // Compares the raw values because an enum can hold a number that matches none of its names. It
    // must come before RequiredBaseFor.
    if (static_cast<uint8>(Kind) < static_cast<uint8>(EBtNodeKind::Task) || static_cast<uint8>(Kind) > static_cast<uint8>(EBtNodeKind::Control))
    {
        return TEXT("Invalid node kind.");
    }
    if (!IsConcreteClassOf(Declaration->NodeClass.Get(), RequiredBaseFor(Kind)))
    {
        return TEXT("Node requires a concrete task, subtree or control class.");
    }
    // CompileCall is the one place that reads bindings, so on other kinds they would be ignored
    // without a word.
    if (!Declaration->Bindings.IsEmpty()) return TEXT("Only a shared subtree call accepts parameter bindings.");
    OutClass = Declaration->NodeClass;
    return FString();
}

// Accepts the -1 of a failed child and passes it on as false. It takes the parent's index, not a
// reference, because compiling the child may have moved the array.
bool FBtCompiler::AppendChild(int32 Index, int32 Child)
{
    if (Child < 0) return false;
    Occurrences[Index].Children.Add(Child);
    return true;
}

// Checks a declaration completely before it appends anything, then appends the occurrence and
// compiles what lies below it.
int32 FBtCompiler::CompileNode(UBtNodeDefinition* Declaration, int32 Parent, int32 Depth, const FString& Path, int32 Scope)
{
    if (!IsValid(Declaration)) return Fail(Path, TEXT("Missing node declaration."));
    // Bounds both the recursion and the array. UBtInstance keeps child positions in 16 bits and
    // traced occurrences in a signed 16-bit field, so the occurrence limit has to stay below
    // 32768.
    if (Depth >= BtLimits::MaxDepth || Occurrences.Num() >= BtLimits::MaxOccurrences)
    {
        return Fail(Path, TEXT("Definition exceeds 128 levels or 4096 occurrences."));
    }
    if (OnPath.Contains(Declaration)) return Fail(Path, TEXT("Cycle in shared node declarations."));
    const FString HeaderError = CheckHeader(Declaration, Scope);
    if (!HeaderError.IsEmpty()) return Fail(Path, HeaderError);
    TSubclassOf<UBtRuntimeNode> NodeClass;
    const FString ClassError = CheckKindAndClass(Declaration, NodeClass);
    if (!ClassError.IsEmpty()) return Fail(Path, ClassError);
    FString ValidationError;
    // No runtime node exists during a compile, so the class default object does the validating.
    // CheckKindAndClass has already ruled out a null class.
    if (!NodeClass.GetDefaultObject()->ValidateDeclaration(Declaration, ValidationError)) return Fail(Path, ValidationError);

    // Taking the index before the children compile gives each parent a lower index than its
    // descendants and keeps a subtree contiguous. UBtInstance::SubtreeEnd depends on both.
    const int32 Index = Occurrences.Num();
    // The reference is good only until the next append, so the code after the recursion goes
    // through Index.
    FBtNodeOccurrence& Occurrence = Occurrences.AddDefaulted_GetRef();
    Occurrence.Definition = Declaration;
    Occurrence.NodeClass = NodeClass;
    Occurrence.Parent = Parent;
    Occurrence.Path = Path;
    Occurrence.Scope = Scope;
    OnPath.Add(Declaration);
    if (!CompiledSet.Contains(Declaration))
    {
        CompiledSet.Add(Declaration);
        Compiled.Add(Declaration);
    }

    int32 Result = Index;
    if (Declaration->GetKind() == EBtNodeKind::Subtree && Declaration->SharedSubtree) Result = CompileCall(Declaration, Index, Depth, Path, Scope);
    else if (Declaration->GetKind() == EBtNodeKind::Subtree) Result = CompileClassSubtree(Declaration, Index, Depth, Path, Scope);
    else Result = CompileChildren(Declaration, Index, Depth, Path, Scope);
    // Taken off again so that a sibling branch can use the same declaration.
    OnPath.Remove(Declaration);
    return Result;
}

// Resolves the arguments of a shared subtree call, stores them on the call's occurrence, and then
// compiles the body inside the scope that they form.
int32 FBtCompiler::CompileCall(UBtNodeDefinition* Declaration, int32 Index, int32 Depth, const FString& Path, int32 Scope)
{
    UBtSubtreeDefinition* Subtree = Declaration->SharedSubtree.Get();
    UBtParameters* Schema = Subtree->Parameters.Get();
    Occurrences[Index].Schema = Schema;
    TSet<const UBtProvider*> Bound;
    for (const FBtParameterBinding& Binding : Declaration->Bindings)
    {
        // Duplicates must be refused here, because the lookup below would silently take the first
        // of them.
        if (!Schema->FindEntry(Binding.Parameter.Get()) || Bound.Contains(Binding.Parameter.Get()))
        {
            return Fail(Path, TEXT("Duplicate or foreign-schema parameter binding."));
        }
        Bound.Add(Binding.Parameter.Get());
    }
    // Walks the schema, not the given bindings, so each parameter ends up with a value. With
    // parameters A and B and a call that binds only A, two bindings are stored: A from the call
    // and B from its default.
    for (const FBtParameterBinding& Entry : Schema->Entries)
    {
        const UBtProvider* Parameter = Entry.Parameter.Get();
        const FString Name = Parameter ? Parameter->GetParameterName().ToString() : FString(TEXT("None"));
        const FBtParameterBinding* Given = Declaration->Bindings.FindByPredicate(
            [Parameter](const FBtParameterBinding& Binding) { return Binding.Parameter == Parameter; });
        // A binding given with a null value does not fall back to the default; the check below
        // fails it.
        UBtProvider* Value = Given ? Given->Value.Get() : Entry.Value.Get();
        if (!IsValid(Value) || !Parameter || Value->GetValueType() != Parameter->GetValueType())
        {
            return Fail(Path, Name + TEXT(": missing or wrong-type binding/default."));
        }
        // Given values and defaults are both resolved in the caller's scope, since this call's own
        // bindings are still being filled.
        const FString ValueError = ValidateProvider(Value, Scope, Parameter->IsWritable());
        if (!ValueError.IsEmpty()) return Fail(Path, Name + TEXT(": ") + ValueError);
        FBtParameterBinding& Compiled = Occurrences[Index].Bindings.AddDefaulted_GetRef();
        Compiled.Parameter = Entry.Parameter;
        Compiled.Value = Value;
        Compiled.CallerScope = Scope;
    }
    CalledSubtrees.AddUnique(Subtree);
    // Passing Index as the scope is what makes the new bindings visible to the body, and it needs
    // them complete by now.
    const int32 Body = CompileNode(Subtree->GetRoot(), Index, Depth + 1, Path + TEXT("/Body"), Index);
    return AppendChild(Index, Body) ? Index : -1;
}

// Compiles the body of a subtree class, taking it from the declaration, from an earlier build in
// the same compile, or from a fresh Build, in that order.
int32 FBtCompiler::CompileClassSubtree(UBtNodeDefinition* Declaration, int32 Index, int32 Depth, const FString& Path, int32 Scope)
{
    const UClass* SubtreeClass = Declaration->NodeClass.Get();
    if (ClassesOnPath.Contains(SubtreeClass)) return Fail(Path, TEXT("Recursive subtree class invocation."));
    ClassesOnPath.Add(SubtreeClass);
    UBtNodeDefinition* BodyDeclaration = Declaration->SubtreeRoot.Get();
    if (!BodyDeclaration)
    {
        if (UBtNodeDefinition** Built = BuiltByClass.Find(SubtreeClass)) BodyDeclaration = *Built;
        else
        {
            BodyDeclaration = CastChecked<UBtSubtree>(SubtreeClass->GetDefaultObject())->Build();
            // Nothing else refers to the new body yet, so it is registered before further work can
            // trigger a collection.
            References.Add(BodyDeclaration);
            BuiltByClass.Add(SubtreeClass, BodyDeclaration);
        }
    }
    BodiesByDeclaration.Add({Declaration, BodyDeclaration});
    // Scope goes through unchanged: a class subtree opens no parameter scope, and its body sees
    // the parameters of the surrounding shared call.
    const int32 Body = CompileNode(BodyDeclaration, Index, Depth + 1, Path + TEXT("/Body"), Scope);
    ClassesOnPath.Remove(SubtreeClass);
    return AppendChild(Index, Body) ? Index : -1;
}

// Compiles the children in order and stops at the first failure. Below path "Root", the child at
// position 2 labelled "Move" gets "Root/2:Move", so siblings with equal labels still have
// different paths.
int32 FBtCompiler::CompileChildren(UBtNodeDefinition* Declaration, int32 Index, int32 Depth, const FString& Path, int32 Scope)
{
    for (int32 Position = 0; Position < Declaration->GetChildCount(); ++Position)
    {
        UBtNodeDefinition* Child = Declaration->Children[Position].Get();
        const FString ChildPath = FString::Printf(TEXT("%s/%d:%s"), *Path, Position, *LabelText(Child));
        if (!AppendChild(Index, CompileNode(Child, Index, Depth + 1, ChildPath, Scope))) return -1;
    }
    return Index;
}

// Has to run only after a wholly successful compile, because it changes declarations that other
// definitions may share. A body that is already set is kept.
void FBtCompiler::Seal()
{
    for (const TPair<UBtNodeDefinition*, UBtNodeDefinition*>& Body : BodiesByDeclaration)
    {
        if (!Body.Key->SubtreeRoot) Body.Key->SubtreeRoot = Body.Value;
    }
    for (UBtNodeDefinition* Declaration : Compiled) Declaration->bSealed = true;
    for (UBtSubtreeDefinition* Subtree : CalledSubtrees) Subtree->Seal();
}
}

bool UBtDefinition::Compile(UBtNodeDefinition* Root)
{
    return CompileWithGlobals(Root, {});
}

// Compiles the root first and then the globals, so the root is occurrence 0, which UBtInstance
// takes for granted. A failure leaves bCompiled false, and the call may be tried again; a success
// is final.
bool UBtDefinition::CompileWithGlobals(UBtNodeDefinition* Root, const TArray<UBtNodeDefinition*>& Globals)
{
    // Build and ValidateDeclaration run foreign code in the middle of a compile, and bCompiling
    // turns away a nested call from there.
    if (bCompiled || bCompiling)
    {
        LastError = TEXT("Cannot compile a sealed definition or reenter compilation.");
        return false;
    }
    bCompiling = true;
    LastError.Empty();
    FBtCompileReferences References;
    References.Add(Root);
    for (UBtNodeDefinition* Global : Globals) References.Add(Global);

    bool bSucceeded = false;
    if (Globals.Num() > BtLimits::MaxGlobals) LastError = TEXT("A definition supports at most 64 globals.");
    else
    {
        FBtCompiler Compiler(LastError, References);
        TArray<int32> NewGlobals;
        // The label is read before CompileNode can reject a null root, hence the test.
        bSucceeded = Compiler.CompileNode(Root, -1, 0, Root ? Root->GetLabel().ToString() : FString(TEXT("Root")), -1) >= 0;
        for (int32 Index = 0; bSucceeded && Index < Globals.Num(); ++Index)
        {
            const int32 Occurrence = Compiler.CompileNode(Globals[Index], -1, 0, FString::Printf(TEXT("Globals/%d"), Index), -1);
            bSucceeded = Occurrence >= 0;
            // A failed global adds -1, which does no harm as the list is then discarded.
            NewGlobals.Add(Occurrence);
        }
        if (bSucceeded)
        {
            Compiler.Seal();
            Occurrences = MoveTemp(Compiler.Occurrences);
            GlobalOccurrences = MoveTemp(NewGlobals);
            Version = FGuid::NewGuid();
            bCompiled = true;
        }
    }
    bCompiling = false;
    return bSucceeded;
}

UBtNodeDefinition* UBtDefinition::GetOccurrenceDefinition(int32 Index) const
{
    return Occurrences.IsValidIndex(Index) ? Occurrences[Index].Definition.Get() : nullptr;
}

FString UBtDefinition::GetOccurrencePath(int32 Index) const
{
    return Occurrences.IsValidIndex(Index) ? Occurrences[Index].Path : FString();
}
