#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class URZ_ConsoleCommandBuilder;
class URZ_ConsoleRegistry;

// The base of a class that declares one command and implements it (a managed cheat). The handler
// is the reflected function that Define names with ExecuteByName; its first parameter is the
// execution, the others are the declared arguments in order.
class URZ_ConsoleCheat : public UObject
{
    DECLARE_CLASS(URZ_ConsoleCheat, UObject)

public:
    URZ_ConsoleCheat() = default;

    // The builder already names this class as the handler class.
    virtual void Define(URZ_ConsoleCommandBuilder* Command) const {}
    // Outside the registry (a handler inside an execution) the world of the execution.
    UWorld* GetWorld() const override;
};

// The base of a class that declares several commands and states through the registry.
class URZ_ConsoleDefinitions : public UObject
{
    DECLARE_CLASS(URZ_ConsoleDefinitions, UObject)

public:
    URZ_ConsoleDefinitions() = default;

    virtual void Define(URZ_ConsoleRegistry* Registry) const {}
};
