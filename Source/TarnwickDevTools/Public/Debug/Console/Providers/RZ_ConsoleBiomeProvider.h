#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsolePreviewProvider.h"

// Offers every microbiome definition (primary asset type "MicroBiome"). A command receives the name of
// the biome's metadata asset, which the terrain's stamps carry: a definition's id resolves to it once
// the definition is loaded, and a typed metadata name stands as it is. The preview lists the
// definition's authored content and the stamp origins of the local terrain whose metadata name
// contains the value. Nothing is loaded by completion or resolution.
class URZ_ConsoleBiomeProvider : public URZ_ConsolePreviewProvider
{
    DECLARE_CLASS(URZ_ConsoleBiomeProvider, URZ_ConsolePreviewProvider)

public:
    static constexpr double TerrainScanSeconds = 0.002;
    static constexpr int32 TerrainScanStamps = 8192;
    static constexpr double AuthoredRowSeconds = 0.001;
    static constexpr int32 AuthoredRowLimit = 100;
    static constexpr int32 StampRowLimit = 40;

    URZ_ConsoleBiomeProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const override;
    void BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset) override;
};
