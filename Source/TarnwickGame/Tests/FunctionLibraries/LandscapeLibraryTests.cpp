/*
 * Checks how a square noise height map is made and cut into the heights, colours and bounds of
 * landscape components. One test runs RegenerateLandscape over a world with two proxies; another
 * calls ApplyHeightMapToComponent with a small map whose samples can be worked out by hand. Maps
 * are stored row by row, so a sample lies at row * side + column. The colour block repeats the
 * vertices that subsections share, while the plain height block holds each vertex once.
 */
#include "Engine/World.h"
#include "FunctionLibraries/TarnwickBlueprintLandscapeLibrary.h"
#include "Landscape/Landscape.h"
#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class FLandscapeLibrary : public FGameWorldTest
{
};

TEST_F(FLandscapeLibrary, WithoutAWorldOrALandscapeNothingIsGenerated)
{
    EXPECT_FALSE(UTarnwickBlueprintLandscapeLibrary::RegenerateLandscape(nullptr));
    // Capturing starts after the null call, so the error found below comes from the world without
    // a landscape.
    FLogCapture Capture;
    EXPECT_FALSE(UTarnwickBlueprintLandscapeLibrary::RegenerateLandscape(World));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTWLandscape")), ELogVerbosity::Error, TEXT("Found no landscape proxies in level.")));
}

TEST_F(FLandscapeLibrary, FourComponentsOfOneSubsectionGetBlocksOfATwoByTwoComponentHeightMap)
{
    ULandscapeInfo* Info = NewObject<ULandscapeInfo>(World);
    Info->ComponentSizeQuads = 63;
    Info->SubsectionSizeQuads = 63;
    Info->ComponentNumSubsections = 1;
    ALandscapeProxy* Main = World->SpawnActor<ALandscape>(ALandscape::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ALandscapeProxy* Streamed = World->SpawnActor<ALandscapeProxy>(ALandscapeProxy::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    // Both proxies point to one info object, so their four components form a single landscape.
    Main->SetLandscapeInfo(Info);
    Streamed->SetLandscapeInfo(Info);
    // Section bases count in quads. Components are 63 quads wide, so bases 0 and 63 on each axis
    // give a two by two square spread over both proxies.
    Main->AddLandscapeComponent(0, 0);
    Main->AddLandscapeComponent(63, 0);
    Streamed->AddLandscapeComponent(0, 63);
    ULandscapeComponent* Far = Streamed->AddLandscapeComponent(63, 63);

    int32 Side = 0;
    // The arguments are the component count, subsections per component and quads per subsection.
    // Four components make two per side, each with 63 + 1 samples, so Side becomes 128. The noise
    // has to be repeatable, because this map is compared below with what RegenerateLandscape
    // applied by itself.
    const TArray<uint16> HeightMap = UTarnwickBlueprintLandscapeLibrary::MakeNoiseHeightMap(4, 1, 63, Side);
    EXPECT_EQ(Side, 128);
    ASSERT_EQ(HeightMap.Num(), 128 * 128);

    ASSERT_TRUE(UTarnwickBlueprintLandscapeLibrary::RegenerateLandscape(World));
    for (ALandscapeProxy* Proxy : {Main, Streamed})
    {
        for (ULandscapeComponent* Component : Proxy->LandscapeComponents)
        {
            const ULandscapeHeightfieldCollisionComponent* Collision = Component->CollisionComponent;
            // Colours and heights are equally many here, since a single subsection has no inner
            // edge to repeat.
            EXPECT_EQ(Collision->GetRuntimeHeightmapColors().Num(), 64 * 64);
            EXPECT_EQ(Collision->GetRuntimeHeights().Num(), 64 * 64);
            EXPECT_DOUBLE_EQ(Collision->GetComponentLocation().Z, -90.0);
            EXPECT_TRUE(Component->CachedLocalBox.IsValid);
            EXPECT_EQ(Collision->CachedLocalBox, Component->CachedLocalBox);
        }
    }
    // The far component reads the map from its section base on.
    EXPECT_EQ(Far->CollisionComponent->GetRuntimeHeights()[0], HeightMap[63 * 128 + 63]);
    // Neighbouring components share their edge samples, so the last vertex lies at 63 + 63 = 126
    // and not at 127, the end of the map.
    EXPECT_EQ(Far->CollisionComponent->GetRuntimeHeights().Last(), HeightMap[126 * 128 + 126]);
}

TEST_F(FLandscapeLibrary, SubsectionsRepeatTheirSharedEdgeAndMidHeightLiesAtZeroInTheBox)
{
    // Side 8; sample (row r, column c) = (10 c + r) x 257, so its grey value is 10 c + r.
    constexpr int32 Side = 8;
    TArray<uint16> HeightMap;
    for (int32 Row = 0; Row < Side; ++Row)
    {
        // Multiplying by 257 puts the same byte into both halves of the 16 bits, so the grey value
        // comes back exactly. The largest is 77 * 257 = 19789, which fits.
        for (int32 Column = 0; Column < Side; ++Column) HeightMap.Add(static_cast<uint16>((10 * Column + Row) * 257));
    }
    ALandscapeProxy* Proxy = World->SpawnActor<ALandscape>(ALandscape::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    // The section base is column 1, row 2, the offsets added in the expected grey below.
    ULandscapeComponent* Component = Proxy->AddLandscapeComponent(1, 2);
    Component->ComponentSizeQuads = 2; // two subsections of one quad

    UTarnwickBlueprintLandscapeLibrary::ApplyHeightMapToComponent(*Component, HeightMap, Side, 2, 1);

    const TArray<FColor>& Colours = Component->CollisionComponent->GetRuntimeHeightmapColors();
    ASSERT_EQ(Colours.Num(), 16);
    // Each subsection of one quad has two vertices, 0 and 1 for the first, 1 and 2 for the second.
    // Vertex 1 comes twice, giving four entries per side.
    const int32 SourceOffsets[] = {0, 1, 1, 2};
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Column = 0; Column < 4; ++Column)
        {
            // Row 1, column 3 reads map row 3 and column 3: 10 * (1 + 2) + (2 + 1) = 33.
            const int32 Grey = 10 * (1 + SourceOffsets[Column]) + (2 + SourceOffsets[Row]);
            EXPECT_EQ(Colours[Row * 4 + Column], FColor(Grey, Grey, Grey, 255)) << Row << ", " << Column;
        }
    }
    const TArray<uint16>& Plain = Component->CollisionComponent->GetRuntimeHeights();
    ASSERT_EQ(Plain.Num(), 9);
    // Index 4 is the centre of the three by three block: one step from the base in both
    // directions, so column 2 and row 3.
    EXPECT_EQ(Plain[4], HeightMap[3 * Side + 2]) << "the plain block has no repeat";

    // A component lying partly beyond the map (a layout the landscape's square does not cover) reads
    // the nearest edge samples instead of past the end.
    ULandscapeComponent* Outside = Proxy->AddLandscapeComponent(6, 7);
    Outside->ComponentSizeQuads = 2;
    UTarnwickBlueprintLandscapeLibrary::ApplyHeightMapToComponent(*Outside, HeightMap, Side, 2, 1);
    const TArray<uint16>& Edge = Outside->CollisionComponent->GetRuntimeHeights();
    ASSERT_EQ(Edge.Num(), 9);
    // From base (6, 7) the columns 6, 7, 8 are held to 6, 7, 7 and the rows 7, 8, 9 all to 7.
    EXPECT_EQ(Edge[0], HeightMap[7 * Side + 6]);
    EXPECT_EQ(Edge[8], HeightMap[7 * Side + 7]);

    TArray<uint16> Flat;
    // Init takes the value first and the count second: 64 samples at 32768, the middle of the
    // 16-bit range.
    Flat.Init(32768, Side * Side);
    UTarnwickBlueprintLandscapeLibrary::ApplyHeightMapToComponent(*Component, Flat, Side, 2, 1);
    EXPECT_DOUBLE_EQ(Component->CachedLocalBox.Min.Z, 0.0);
    EXPECT_DOUBLE_EQ(Component->CachedLocalBox.Max.Z, 0.0);
    EXPECT_EQ(Component->CachedLocalBox.Max.X, 2.0) << "16 samples laid out 3 to a row";
    // The last of the 16 samples has index 15, and 15 / 3 puts it in row 5.
    EXPECT_EQ(Component->CachedLocalBox.Max.Y, 5.0);
}
}
