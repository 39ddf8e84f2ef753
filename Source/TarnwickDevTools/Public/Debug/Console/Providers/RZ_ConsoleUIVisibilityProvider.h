#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsolePreviewProvider.h"

// Offers the gameplay tags below "UI" (every depth); the preview says whether the first player
// controller's UI visibility component shows the tag now.
class URZ_ConsoleUIVisibilityProvider : public URZ_ConsolePreviewProvider
{
    DECLARE_CLASS(URZ_ConsoleUIVisibilityProvider, URZ_ConsolePreviewProvider)

public:
    URZ_ConsoleUIVisibilityProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    void BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset) override;
};
