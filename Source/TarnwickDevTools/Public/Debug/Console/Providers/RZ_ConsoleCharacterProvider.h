#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsolePreviewProvider.h"

// Offers the character gameplay tags (the children of "Character") with the spawn definition each
// stands for; the preview describes the loaded definition without spawning or loading anything.
class URZ_ConsoleCharacterProvider : public URZ_ConsolePreviewProvider
{
    DECLARE_CLASS(URZ_ConsoleCharacterProvider, URZ_ConsolePreviewProvider)

public:
    URZ_ConsoleCharacterProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    void BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset) override;
    FString CompactDetail_Implementation(const FRZ_ConsoleOption& Option) const override;
};
