#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsolePreviewProvider.h"

// Offers the save slots of the save-game directory (from the player's console, which reads them in
// the background) and accepts only a name that is one safe path component (a slot name becomes a
// folder and a file below the save directory). Its preview tells what the slot's cached file data says.
class URZ_ConsoleSaveProvider : public URZ_ConsolePreviewProvider
{
    DECLARE_CLASS(URZ_ConsoleSaveProvider, URZ_ConsolePreviewProvider)

public:
    URZ_ConsoleSaveProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const override;
    void BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset) override;
    FString CompactDetail_Implementation(const FRZ_ConsoleOption& Option) const override;
};

// Offers the names of the players of the asking player's game state; its preview shows the named
// player's pawn and where it stands in the local world.
class URZ_ConsolePlayerProvider : public URZ_ConsolePreviewProvider
{
    DECLARE_CLASS(URZ_ConsolePlayerProvider, URZ_ConsolePreviewProvider)

public:
    URZ_ConsolePlayerProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const override;
    void BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset) override;
};
