/*
 * Regenerates a landscape's heights from Perlin noise. RegenerateLandscape picks a landscape,
 * counts its components and has MakeNoiseHeightMap build one square map for all of them.
 * ApplyHeightMapToComponent then cuts each component's part out of that map, starting at its
 * section base, and updates its bounds and collision. The map and its side length belong together
 * and must be passed on as a pair, with the same layout values that sized them.
 */
#include "FunctionLibraries/TarnwickBlueprintLandscapeLibrary.h"

#include "Engine/World.h"
#include "EngineUtils.h"
#include "System/ScriptLibraryWorld.h"
#include "Landscape/Landscape.h"
#include "Logging/LogMacros.h"
#include "Math/PerlinNoise.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectionBuilder.h"

#include "TarnwickGameLog.h"

#include <cmath>

IMPLEMENT_CLASS(UTarnwickBlueprintLandscapeLibrary)
    .Function("RegenerateLandscape", &ThisClass::RegenerateLandscape, FUNC_BlueprintCallable, {"WorldContextObject"});

namespace
{
// A height-map sample; reads past the map's edge take the nearest edge sample.
uint16 LandscapeSampleAt(const TArray<uint16>& HeightMap, int32 Side, int32 Row, int32 Column)
{
    // Needs a Side of at least 1 and a full Side * Side map, which ApplyHeightMapToComponent
    // checks before it reads.
    const int32 R = FMath::Clamp(Row, 0, Side - 1);
    const int32 C = FMath::Clamp(Column, 0, Side - 1);
    return HeightMap[R * Side + C];
}
}

TArray<uint16> UTarnwickBlueprintLandscapeLibrary::MakeNoiseHeightMap(int32 NumComponents, int32 ComponentNumSubsections, int32 SubsectionSizeQuads,
                                                                      int32& OutSide)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("Noise Function");
    // Rounds up to a square that holds all components: 5 components give a root of about 2.24, so
    // 3 per side.
    const int32 ComponentsPerSide = static_cast<int32>(std::ceil(std::sqrt(static_cast<double>(FMath::Max(NumComponents, 0)))));
    // A run of n quads has n + 1 samples. With 3 components per side, 2 subsections and 63 quads
    // this is 2 * 3 * 64 = 384. Zero or negative input gives 0 and an empty map.
    OutSide = FMath::Max(ComponentNumSubsections, 0) * ComponentsPerSide * (FMath::Max(SubsectionSizeQuads, 0) + 1);
    TArray<uint16> HeightMap;
    HeightMap.Reserve(OutSide * OutSide);
    for (int32 Row = 0; Row < OutSide; ++Row)
    {
        for (int32 Column = 0; Column < OutSide; ++Column)
        {
            // Perlin noise is zero at whole coordinates, and the half-step offsets keep the
            // samples off them. A noise cell spans 50 samples here and 1000 in the coarse layer.
            const float Fine = FPerlinNoise::Noise2D(FVector2D(Column * 0.02 + 0.01, Row * 0.02 + 0.01));
            const float Coarse = FPerlinNoise::Noise2D(FVector2D(Column * 0.001 + 0.0005, Row * 0.001 + 0.0005));
            // The weights add up to 0.525, and 0.525 * 0.952381 is 0.5. Noise between -1 and 1
            // therefore stays within 0.5 plus or minus 0.5, and the clamp catches rounding. Zero
            // noise gives 32767.
            const float Mixed = Coarse * 0.5f * 0.952381f + 0.5f + Fine * 0.025f * 0.952381f;
            HeightMap.Add(static_cast<uint16>(FMath::Clamp(Mixed, 0.0f, 1.0f) * 65535.0f));
        }
    }
    return HeightMap;
}

void UTarnwickBlueprintLandscapeLibrary::ApplyHeightMapToComponent(ULandscapeComponent& Component, const TArray<uint16>& HeightMap, int32 Side,
                                                                   int32 ComponentNumSubsections, int32 SubsectionSizeQuads)
{
    // Guards the sample reads and the division by ComponentNumSubsections below; a component that
    // fails is left unchanged.
    if (Side <= 0 || HeightMap.Num() < Side * Side || ComponentNumSubsections <= 0) return;
    const int32 X0 = Component.SectionBaseX;
    const int32 Y0 = Component.SectionBaseY;
    const int32 SamplesPerSide = ComponentNumSubsections * (SubsectionSizeQuads + 1);
    const int32 FirstSubsection = SamplesPerSide / ComponentNumSubsections;
    const int32 Quads = Component.ComponentSizeQuads;

    // The subsections share their edge samples: past the first one, every read steps one back.
    TArray<uint16> Block;
    Block.Reserve(SamplesPerSide * SamplesPerSide);
    for (int32 Row = 0; Row < SamplesPerSide; ++Row)
    {
        // With 2 subsections of 63 quads, rows 63 and 64 both read source row 63, and the last
        // row, 127, reads 126.
        const int32 SourceRow = Row < FirstSubsection ? Row : Row - 1;
        for (int32 Column = 0; Column < SamplesPerSide; ++Column)
        {
            const int32 SourceColumn = Column < FirstSubsection ? Column : Column - 1;
            Block.Add(LandscapeSampleAt(HeightMap, Side, Y0 + SourceRow, X0 + SourceColumn));
        }
    }
    TArray<FColor> Colours;
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("Array Conversion");
        Colours.Reserve(Block.Num());
        for (const uint16 Sample : Block)
        {
            // 65535 / 257 is exactly 255, so the full 16-bit range maps onto 8 bits; 32767 becomes
            // 127.
            const uint8 Grey = static_cast<uint8>(Sample / 257);
            Colours.Add(FColor(Grey, Grey, Grey, 255));
        }
    }
    // The same heights once more, without the doubled edge samples: one sample for each quad
    // corner.
    TArray<uint16> Plain;
    Plain.Reserve((Quads + 1) * (Quads + 1));
    for (int32 Row = 0; Row <= Quads; ++Row)
    {
        for (int32 Column = 0; Column <= Quads; ++Column) Plain.Add(LandscapeSampleAt(HeightMap, Side, Y0 + Row, X0 + Column));
    }

    FBox LocalBox;
    for (int32 Index = 0; Index < Block.Num(); ++Index)
    {
        // 32768 is height zero: a sample of 0 gives -256 and 65535 gives just under 256.
        const double Z = (static_cast<double>(Block[Index]) - 32768.0) / 128.0;
        LocalBox += FVector(Index % (Quads + 1), Index / (Quads + 1), Z);
    }
    Component.CachedLocalBox = LocalBox;
    if (ULandscapeHeightfieldCollisionComponent* Collision = Component.CollisionComponent)
    {
        Collision->WriteRuntimeData(Colours, Plain);
        Collision->AddWorldOffset(FVector(0.0, 0.0, -90.0));
        Collision->CachedLocalBox = LocalBox;
    }
}

// Returns false if there is no world or no landscape proxy. True means the loop ran, even if there
// was no valid component to update.
bool UTarnwickBlueprintLandscapeLibrary::RegenerateLandscape(const UObject* WorldContextObject)
{
    const UWorld* World = ScriptLibraryWorldOf(WorldContextObject);
    if (!World) return false;
    // The first proxy found decides which landscape is regenerated; proxies outside its landscape
    // info are not touched.
    TActorIterator<ALandscapeProxy> First(World);
    if (!First)
    {
        UE_LOG(LogTWLandscape, Error, TEXT("Found no landscape proxies in level."));
        return false;
    }
    ULandscapeInfo* Info = First->GetLandscapeInfo();
    // A proxy that joined no landscape stands alone, with the default layout.
    const ULandscapeInfo& Layout = Info ? *Info : *GetDefault<ULandscapeInfo>();
    TArray<ALandscapeProxy*> Proxies = Info ? Info->GetProxies() : TArray<ALandscapeProxy*>{*First};

    int32 NumComponents = 0;
    // Invalid components are counted here too, though the loop below skips them, so they can only
    // make the map larger.
    for (const ALandscapeProxy* Proxy : Proxies) NumComponents += Proxy->LandscapeComponents.Num();
    int32 Side = 0;
    const TArray<uint16> HeightMap = MakeNoiseHeightMap(NumComponents, Layout.ComponentNumSubsections, Layout.SubsectionSizeQuads, Side);

    int32 ComponentCount = 0;
    for (ALandscapeProxy* Proxy : Proxies)
    {
        for (ULandscapeComponent* Component : Proxy->LandscapeComponents)
        {
            if (!IsValid(Component)) continue;
            ApplyHeightMapToComponent(*Component, HeightMap, Side, Layout.ComponentNumSubsections, Layout.SubsectionSizeQuads);
            ++ComponentCount;
            UE_LOG(LogTWLandscape, Verbose, TEXT("Finished Component %i"), ComponentCount);
        }
    }
    UE_LOG(LogTWLandscape, Verbose, TEXT("Finished generating Landscape"));
    return true;
}
