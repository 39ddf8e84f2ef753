#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsoleValueProvider.h"

// Offers the save slots of the save-game directory and accepts only a name that is one safe path
// component (a slot name becomes a folder and a file below the save directory).
class URZ_ConsoleSaveProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(URZ_ConsoleSaveProvider, URZ_ConsoleValueProvider)

public:
    URZ_ConsoleSaveProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const override;
};

// Offers the names of the players in the asking player's world.
class URZ_ConsolePlayerProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(URZ_ConsolePlayerProvider, URZ_ConsoleValueProvider)

public:
    URZ_ConsolePlayerProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const override;
};
