#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsolePreviewProvider.h"

// Offers the lore asset types configured for the lore compendium; the preview counts a type's entries.
class URZ_ConsoleLoreTypeProvider : public URZ_ConsolePreviewProvider
{
    DECLARE_CLASS(URZ_ConsoleLoreTypeProvider, URZ_ConsolePreviewProvider)

public:
    URZ_ConsoleLoreTypeProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    void BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset) override;
};
