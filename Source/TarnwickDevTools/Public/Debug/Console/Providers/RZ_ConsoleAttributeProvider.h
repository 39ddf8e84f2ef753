#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsolePreviewProvider.h"

// Offers the gameplay attribute names of the player's pawn's ability system (one per attribute of each
// spawned attribute set, repeats kept); the preview shows the first set's values of the named attribute.
class URZ_ConsoleAttributeProvider : public URZ_ConsolePreviewProvider
{
    DECLARE_CLASS(URZ_ConsoleAttributeProvider, URZ_ConsolePreviewProvider)

public:
    URZ_ConsoleAttributeProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    void BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset) override;
};
