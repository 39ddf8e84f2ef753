#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleValueProvider.h"

class URZ_ConsoleCommandBuilder;
class URZ_ConsoleExecution;

namespace RZ_Console
{
// The saved group a typed text names: a position counting from 1 (at most nine digits, never
// falling back to names), else the first group whose trimmed name equals the text ignoring case.
TOptional<int32> FindGroup(const FString& Text);
}

// Accepts only the name or position of a saved group.
class URZ_ConsoleGroupValueProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(URZ_ConsoleGroupValueProvider, URZ_ConsoleValueProvider)

public:
    URZ_ConsoleGroupValueProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const override;
};

// "group.run": runs every command of a saved group in order, their output joining the group's.
class URZ_ConsoleGroupRunCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(URZ_ConsoleGroupRunCheat, URZ_ConsoleCheat)

public:
    URZ_ConsoleGroupRunCheat() = default;

    void Define(URZ_ConsoleCommandBuilder* Command) const override;
    void Run(URZ_ConsoleExecution* Context, const FString& Group);
};
