#pragma once

#include "BehaviorTree/BtParameters.h"
#include "BehaviorTree/BtRuntimeNode.h"
#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class UBtSubtreeDefinition;
class UBtDefinition;
class UBtContext;

// A check consulted before a node is entered and while it runs. Guards are stateless: the runner asks
// the class default object.
class UBtGuard : public UObject
{
    DECLARE_CLASS(UBtGuard, UObject)

public:
    UBtGuard() = default;

    bool CanEnter(UBtContext* Context) const;
    virtual bool CanEnter_Implementation(UBtContext* Context) const { return true; }
    bool CanContinue(UBtContext* Context) const;
    virtual bool CanContinue_Implementation(UBtContext* Context) const { return true; }
};

// One authored node: its kind and runtime class, its children, its named inputs, its guards and, for a
// call of a shared subtree, its parameter bindings. Children are added in place; every other modifier
// returns a modified open copy, so a declaration serves as a template even after a compile sealed it.
// Errors found while building are kept in ConfigurationError and reported by the compile.
class UBtNodeDefinition : public UObject
{
    DECLARE_CLASS(UBtNodeDefinition, UObject)

public:
    UBtNodeDefinition() = default;

    // Creators. Every object they make lives in the transient package.
    static UBtNodeDefinition* MakeNode(TSubclassOf<UBtRuntimeNode> NodeClass, FName Label = NAME_None);
    static UBtNodeDefinition* MakeCollection(EBtNodeKind Kind, FName Label);
    static UBtNodeDefinition* MakeCall(UBtSubtreeDefinition* Subtree);
    // The built-in control class of a collection kind; null for Invalid, Task, Subtree and Control.
    static UClass* CollectionClassFor(EBtNodeKind Kind);

    // In-place modifiers: this declaration, or null when sealed or of a kind without children.
    UBtNodeDefinition* AddChild(UBtNodeDefinition* Child);
    UBtNodeDefinition* AddClass(TSubclassOf<UBtRuntimeNode> ChildClass);

    // Copying modifiers: a new open declaration; this one is unchanged.
    UBtNodeDefinition* With(FName Name, UBtProvider* Provider) const;
    UBtNodeDefinition* WithOptional(FName Name, UBtProvider* Provider) const;
    UBtNodeDefinition* Bind(UBtProvider* Parameter, UBtProvider* Value) const;
    UBtNodeDefinition* Guard(TSubclassOf<UBtGuard> GuardClass) const;
    UBtNodeDefinition* Uninterruptible(const FString& Reason = FString()) const;

    UBtNodeDefinition* GetChild(int32 Index) const;
    int32 GetChildCount() const { return Children.Num(); }
    EBtNodeKind GetKind() const { return Kind; }
    FName GetLabel() const { return Label; }
    FString GetProtectionReason() const { return ProtectionReason; }
    UBtProvider* GetProvider(FName Name) const;
    bool IsSealed() const { return bSealed; }
    bool IsUninterruptible() const { return bUninterruptible; }

    TArray<TSubclassOf<UBtGuard>> Guards;
    TMap<FName, TObjectPtr<UBtProvider>> Inputs;
    TArray<FBtParameterBinding> Bindings;
    TObjectPtr<UBtSubtreeDefinition> SharedSubtree;
    FString ConfigurationError;
    EBtNodeKind Kind = EBtNodeKind::Invalid;
    FName Label;
    TSubclassOf<UBtRuntimeNode> NodeClass;
    TArray<TObjectPtr<UBtNodeDefinition>> Children;
    TObjectPtr<UBtNodeDefinition> SubtreeRoot;
    bool bSealed = false;
    bool bUninterruptible = false;
    FString ProtectionReason;

private:
    UBtNodeDefinition* Copy() const;
};

// A subtree written once and called from many places, with its parameter schema.
class UBtSubtreeDefinition : public UObject
{
    DECLARE_CLASS(UBtSubtreeDefinition, UObject)

public:
    UBtSubtreeDefinition() = default;

    // A new open subtree definition in the transient package with an empty schema inside it.
    static UBtSubtreeDefinition* Create(FName Label);

    FName GetLabel() const { return Label; }
    UBtNodeDefinition* GetRoot() const { return Root.Get(); }
    bool IsSealed() const { return bSealed; }
    void SetRoot(UBtNodeDefinition* InRoot) { TrySetRoot(InRoot); }
    // Refused (false) once sealed.
    bool TrySetRoot(UBtNodeDefinition* InRoot);
    void Seal();

    TObjectPtr<UBtParameters> Parameters;
    TObjectPtr<UBtNodeDefinition> Root;
    FName Label;

private:
    bool bSealed = false;
};

// A control whose default object builds its body on demand. Compiled, an occurrence of it has exactly
// one child, the built body.
class UBtSubtree : public UBtControl
{
    DECLARE_CLASS(UBtSubtree, UBtControl)

public:
    UBtSubtree() = default;

    UBtNodeDefinition* Build() const;
    virtual UBtNodeDefinition* Build_Implementation() const { return nullptr; }

    // At run time a pass-through over its body.
    bool ProbeChildren_Implementation() const override { return ProbeChild(0); }
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override { return EvaluateChild(0, bAllowWork); }
};

// Builds declarations and compiles them into a definition. The runtime subsystem asks each factory
// class once and keeps the result.
class UBtDefinitionFactory : public UObject
{
    DECLARE_CLASS(UBtDefinitionFactory, UObject)

public:
    UBtDefinitionFactory() = default;

    UBtDefinition* Build() const;
    virtual UBtDefinition* Build_Implementation() const { return nullptr; }
};
