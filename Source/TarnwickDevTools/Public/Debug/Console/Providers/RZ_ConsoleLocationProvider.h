#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsolePreviewProvider.h"

// Offers every location definition (primary asset type "LocationAsset"). A command receives the
// location's authored name: a definition's id resolves to it once the definition is loaded. The
// preview lists the placed instances of that name in the local world and the definition's placement
// rules (once per definition). Nothing is loaded by completion or resolution.
class URZ_ConsoleLocationProvider : public URZ_ConsolePreviewProvider
{
    DECLARE_CLASS(URZ_ConsoleLocationProvider, URZ_ConsolePreviewProvider)

public:
    static constexpr double PreviewSeconds = 0.002;
    static constexpr int32 PreviewRowLimit = 100;

    URZ_ConsoleLocationProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const override;
    void BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset) override;
};
