#pragma once

#include "BehaviorTree/BtControls.h"
#include "BehaviorTree/BtDeclarations.h"
#include "CoreMinimal.h"

// Small node classes for the tests of declarations and compile.

class UBtTestTask : public UBtTask
{
    DECLARE_CLASS(UBtTestTask, UBtTask)

public:
    UBtTestTask() = default;
};

class UBtTestAbstractTask : public UBtTask
{
    DECLARE_CLASS(UBtTestAbstractTask, UBtTask)

public:
    UBtTestAbstractTask() = default;
};

// A task that refuses every declaration, as a script override of the validation would.
class UBtTestRefusingTask : public UBtTask
{
    DECLARE_CLASS(UBtTestRefusingTask, UBtTask)

public:
    UBtTestRefusingTask() = default;
    bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const override
    {
        Error = TEXT("Refused by the test task.");
        return false;
    }
};

class UBtTestGuard : public UBtGuard
{
    DECLARE_CLASS(UBtTestGuard, UBtGuard)

public:
    UBtTestGuard() = default;
};

// A subtree class whose body is a sequence of one test task; counts its builds.
class UBtTestSubtree : public UBtSubtree
{
    DECLARE_CLASS(UBtTestSubtree, UBtSubtree)

public:
    UBtTestSubtree() = default;
    UBtNodeDefinition* Build_Implementation() const override;
    static int32 BuildCount;
};

// A subtree class that builds nothing.
class UBtTestEmptySubtree : public UBtSubtree
{
    DECLARE_CLASS(UBtTestEmptySubtree, UBtSubtree)

public:
    UBtTestEmptySubtree() = default;
};

// A subtree class whose body calls the class again.
class UBtTestRecursiveSubtree : public UBtSubtree
{
    DECLARE_CLASS(UBtTestRecursiveSubtree, UBtSubtree)

public:
    UBtTestRecursiveSubtree() = default;
    UBtNodeDefinition* Build_Implementation() const override;
};

// Declaration shorthands of the tests.
namespace BtTest
{
UBtNodeDefinition* Task(const TCHAR* Label = TEXT("T"));
UBtNodeDefinition* Sequence(const TCHAR* Label);
// The LastError of compiling Root into a new definition (empty on success).
FString CompileError(UBtNodeDefinition* Root);
}
