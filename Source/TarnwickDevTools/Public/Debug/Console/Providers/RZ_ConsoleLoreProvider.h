#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsolePreviewProvider.h"

// Offers the lore entries of the lore type given in the argument this one depends on; the preview
// describes the loaded entry and its additional slots. Previewing unlocks nothing.
class URZ_ConsoleLoreProvider : public URZ_ConsolePreviewProvider
{
    DECLARE_CLASS(URZ_ConsoleLoreProvider, URZ_ConsolePreviewProvider)

public:
    URZ_ConsoleLoreProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    void BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset) override;
    FString CompactDetail_Implementation(const FRZ_ConsoleOption& Option) const override;
};
