/*
 * Checks how the biome stamp spawner turns rows of biome settings into stamp points chosen from a
 * set of origin points. A fixture builds a fixed grid of origins, a start location and a known
 * world seed; its helpers turn short row descriptions into an attribute set, run the element on
 * labelled pins and hand back its output. The tests compare locations, attributes, debug events
 * and log lines with values worked out from that grid. The world seed and the listener count are
 * global state shared with the element, so the fixture restores the one and clears the other after
 * a test. Size drawing is tested on its own, without the fixture.
 */
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_BiomeStampSpawner.h"
#include "PCGNodeTestFixture.h"
#include "RZ_WorldSeedSubsystemActor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

// An attribute set whose copy for reading cannot be made.
class UBiomeStampUncopyableParams : public UPCGParamData
{
    DECLARE_CLASS(UBiomeStampUncopyableParams, UPCGParamData)

public:
    // The null result drives the "Unable to prepare ... for reading" errors. The cases that use
    // this class still give it a column and a row, so the failed copy is what ends the run and not
    // a lack of data.
    UPCGData* DuplicateData(UObject* Outer = nullptr) const override { return nullptr; }
};
IMPLEMENT_CLASS(UBiomeStampUncopyableParams);

namespace
{
// Draws many times per range, because one draw could land inside the bounds by luck.
TEST(BiomeStampSpawner, SizesAreWholeNumbersWithinTheRange)
{
    // Low and High are the bounds of the expected results, not of the input. For 0.3 to 1.7 the
    // only whole number is 1, so both are 1; for 0.5 to 0.9 there is none, so both are the
    // minimum, 0.5.
    struct FCase
    {
        float Min;
        float Max;
        float Low;
        float High;
    };
    // Never below the validated minimum: a range without a whole number in it gives the minimum.
    const FCase Cases[] = {
        {5000.9f, 5001.2f, 5001.0f, 5001.0f}, {0.5f, 0.9f, 0.5f, 0.5f}, {0.3f, 1.7f, 1.0f, 1.0f},
        {10.0f, 10.0f, 10.0f, 10.0f},         {100.0f, 103.0f, 100.0f, 103.0f},
    };
    // The fixed seed makes the draws repeatable. The stream is const yet still advances with each
    // draw, so later cases continue the sequence and depend on how many draws came before them.
    const FRandomStream Stream(3);
    for (const FCase& Case : Cases)
    {
        std::set<float> Seen;
        for (int32 Draw = 0; Draw < 200; ++Draw)
        {
            const float Size = FRZ_BiomeStampSpawnerElement::DrawSize(Stream, Case.Min, Case.Max);
            EXPECT_GE(Size, Case.Low) << Case.Min << " " << Case.Max;
            EXPECT_LE(Size, Case.High) << Case.Min << " " << Case.Max;
            EXPECT_GE(Size, Case.Min);
            Seen.insert(Size);
        }
        // Compares two conditions at once: a range with a single possible result must give one
        // distinct value in 200 draws, and a wider one, such as 100 to 103, must give more than
        // one.
        EXPECT_EQ(Seen.size() == 1u, Case.Low == Case.High) << Case.Min << " " << Case.Max;
    }
    // Both ends of a wide range are drawn.
    std::set<float> Seen;
    for (int32 Draw = 0; Draw < 400; ++Draw) Seen.insert(FRZ_BiomeStampSpawnerElement::DrawSize(Stream, 100.0f, 103.0f));
    EXPECT_EQ(Seen, (std::set<float>{100.0f, 101.0f, 102.0f, 103.0f}));
}

// One row of MicrobiomeData in short form. The defaults make a valid row that places one stamp
// with no height or distance condition, so a test names just the fields it changes. Designated
// initializers must follow the declaration order, so moving a field here can break the tests that
// name several.
struct FRowSpec
{
    FString Path = TEXT("/Game/Biomes/Meadow.Meadow");
    int32 Amount = 1;
    bool UseHeight = false;
    float Height = 0.0f;
    bool UseDistance = false;
    float Distance = 0.0f;
    float Spread = 0.0f;
    float SizeMin = 100.0f;
    float SizeMax = 200.0f;
    float NoiseFeatureScale = 2000.0f;
};

// Holds the inputs that the tests share. The grid has 100 points, so the amounts in the tests are
// chosen against that total.
class FBiomeStampSpawnerTest : public FPCGNodeTest
{
protected:
    void SetUp() override
    {
        // CurrentWorldSeed is static and outlives the test, so its value is saved before being
        // replaced; TearDown puts it back, also after a test that changes it again.
        SavedSeed = ARZ_WorldSeedSubsystemActor::CurrentWorldSeed;
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 99;
        Settings = MakeSettings<URZ_BiomeStampSpawner>();
        // A 10 x 10 grid, 1000 apart, rising 10 per point in X.
        TArray<FPCGPoint> Points;
        // Y is the outer loop, so the point at index i has X = 1000 * (i % 10) and Y = 1000 * (i /
        // 10). Height depends on X alone: the ten points with X = 0 lie at Z = 0 and the ten with
        // X = 9000 at Z = 90.
        for (int32 Y = 0; Y < 10; ++Y)
        {
            for (int32 X = 0; X < 10; ++X) Points.Add(PCGTestPointAt(1000.0 * X, 1000.0 * Y, 10.0 * X));
        }
        Origins = MakeData(Points);
        Start = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        // Adds exactly one row, as the element refuses a start location with more. At (0, 0) the
        // distance of a grid point from the start is simply the length of its X and Y.
        Start->MutableMetadata()->CreateAttribute<FVector2D>(FName(TEXT("StartLocation")), FVector2D(0.0, 0.0))->SetValue(Start->MutableMetadata()->AddEntry(),
                                                                                                                        FVector2D(0.0, 0.0));
    }

    void TearDown() override
    {
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = SavedSeed;
        // Clears the count even when a test stops early at a failed ASSERT, so that later tests
        // don't run with event reporting switched on.
        BiomeStampSpawnerDebugEvents::NumListeners = 0;
        FPCGNodeTest::TearDown();
    }

    // Builds the attribute set with one entry per row, in order, so the row numbers in log
    // messages match positions in Rows. Without names a column to leave out; its default,
    // NAME_None, matches no column.
    UPCGParamData* MakeRows(const TArray<FRowSpec>& Rows, FName Without = NAME_None)
    {
        UPCGParamData* Data = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        UPCGMetadata* Metadata = Data->MutableMetadata();
        // The type of the default decides the type of the column, which is why 0.0f, false and
        // int32(0) are spelled out: the element reports a column of an unexpected type as
        // unreadable. A column left out gives nullptr.
        auto Column = [&](const TCHAR* Name, auto Default) { return FName(Name) == Without ? nullptr : Metadata->CreateAttribute(FName(Name), Default); };
        auto* Path = Column(TEXT("VoxelMetadata"), FString());
        auto* Amount = Column(TEXT("Amount"), int32(0));
        auto* UseHeight = Column(TEXT("UseTargetWorldHeight"), false);
        auto* Height = Column(TEXT("TargetWorldHeight"), 0.0f);
        auto* UseDistance = Column(TEXT("UseTargetDistanceFromStart"), false);
        auto* Distance = Column(TEXT("TargetDistanceFromStart"), 0.0f);
        auto* Spread = Column(TEXT("Spread"), 0.0f);
        auto* SizeXMin = Column(TEXT("SizeXMin"), 0.0f);
        auto* SizeXMax = Column(TEXT("SizeXMax"), 0.0f);
        auto* SizeYMin = Column(TEXT("SizeYMin"), 0.0f);
        auto* SizeYMax = Column(TEXT("SizeYMax"), 0.0f);
        auto* NoiseAmplitude = Column(TEXT("NoiseAmplitude"), 0.0f);
        auto* NoiseFeatureScale = Column(TEXT("NoiseFeatureScale"), 0.0f);
        for (const FRowSpec& Row : Rows)
        {
            const int64 Key = Metadata->AddEntry();
            // The null check lets the same list of calls serve when a column was left out; the
            // other columns still get their values.
            auto Set = [Key](auto* Attribute, const auto& Value) { if (Attribute) Attribute->SetValue(Key, Value); };
            Set(Path, Row.Path);
            Set(Amount, Row.Amount);
            Set(UseHeight, Row.UseHeight);
            Set(Height, Row.Height);
            Set(UseDistance, Row.UseDistance);
            Set(Distance, Row.Distance);
            Set(Spread, Row.Spread);
            // One pair of sizes fills both axes, so a reversed or negative range in a spec is
            // wrong for X and Y alike.
            Set(SizeXMin, Row.SizeMin);
            Set(SizeXMax, Row.SizeMax);
            Set(SizeYMin, Row.SizeMin);
            Set(SizeYMax, Row.SizeMax);
            // Noise amplitude is the same for all rows and has no field in FRowSpec.
            Set(NoiseAmplitude, 500.0f);
            Set(NoiseFeatureScale, Row.NoiseFeatureScale);
        }
        return Data;
    }

    // Runs the element once and returns its point data, or nullptr when there is no output, which
    // is how the tests recognise a run that ended early. With bWithStart false the StartLocation
    // pin gets no data at all, rather than an empty set.
    const UPCGPointData* Spawn(const UPCGParamData* Rows, bool bWithStart = true)
    {
        TArray<TPair<FName, const UPCGData*>> Inputs = {{FName(TEXT("OriginPoints")), Origins}, {FName(TEXT("MicrobiomeData")), Rows}};
        if (bWithStart) Inputs.Add({FName(TEXT("StartLocation")), Start});
        const TArray<FPCGTaggedData> Outputs = Run(Settings, Inputs, FName(TEXT("OutputPoints")));
        EXPECT_LE(Outputs.Num(), 1);
        return Outputs.IsEmpty() ? nullptr : Cast<UPCGPointData>(Outputs[0].Data);
    }

    // Gives one asset name per point, in point order, so an index into the result is also an index
    // into GetPoints(). For "/Game/Biomes/Low.Low" the name is "Low". If the attribute is missing
    // the test fails, but the array keeps its length.
    static TArray<FString> BiomesOf(const UPCGPointData& Output)
    {
        const auto* Attribute = Output.ConstMetadata()->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("MicrobiomeMetadata")));
        EXPECT_NE(Attribute, nullptr);
        TArray<FString> Biomes;
        for (const FPCGPoint& Point : Output.GetPoints()) Biomes.Add(Attribute ? Attribute->GetValueFromItemKey(Point.MetadataEntry).GetAssetName() : FString());
        return Biomes;
    }

    int32 SavedSeed = 0;
    URZ_BiomeStampSpawner* Settings = nullptr;
    UPCGPointData* Origins = nullptr;
    UPCGParamData* Start = nullptr;
};

// The rows compete for the same grid: Low needs all ten points at Z = 0 and High all ten at Z =
// 90, so their amounts are met only if no other row takes one of these first.
TEST_F(FBiomeStampSpawnerTest, PlacesEachRowOnPointsOfItsOwn)
{
    FRowSpec Low{.Path = TEXT("/Game/Biomes/Low.Low"), .Amount = 10, .UseHeight = true, .Height = 0.0f};
    FRowSpec High{.Path = TEXT("/Game/Biomes/High.High"), .Amount = 10, .UseHeight = true, .Height = 1.0f};
    // Ten grid points lie between 4400 and 5600 from the start. One of them, (0, 5000), is needed
    // by Low, which leaves nine for the five stamps asked for here.
    FRowSpec Ring{.Path = TEXT("/Game/Biomes/Ring.Ring"), .Amount = 5, .UseDistance = true, .Distance = 5000.0f, .Spread = 600.0f};
    FRowSpec Anywhere{.Path = TEXT("/Game/Biomes/Any.Any"), .Amount = 20, .SizeMin = 5000.9f, .SizeMax = 5001.2f};
    const UPCGPointData* Output = Spawn(MakeRows({Low, High, Ring, Anywhere}));
    ASSERT_NE(Output, nullptr);
    // 10 + 10 + 5 + 20 stamps; the grid is large enough for each row to get its full amount.
    ASSERT_EQ(Output->GetNumPoints(), 45);
    // Compares names and order, so an added, renamed or reordered output attribute fails here. The
    // biome path comes in as text in VoxelMetadata and leaves as a soft object path in
    // MicrobiomeMetadata.
    EXPECT_EQ(Output->ConstMetadata()->GetAttributeNames(),
              (TArray<FName>{FName(TEXT("MicrobiomeMetadata")), FName(TEXT("SizeX")), FName(TEXT("SizeY")), FName(TEXT("NoiseAmplitude")),
                             FName(TEXT("NoiseFeatureScale"))}));

    const TArray<FString> Biomes = BiomesOf(*Output);
    const auto* SizeX = Output->ConstMetadata()->GetConstTypedAttribute<float>(FName(TEXT("SizeX")));
    ASSERT_NE(SizeX, nullptr);
    std::set<std::pair<double, double>> Used;
    std::map<FString, int32> Counts;
    for (int32 Index = 0; Index < Output->GetNumPoints(); ++Index)
    {
        const FPCGPoint& Point = Output->GetPoints()[Index];
        const FVector Location = Point.Transform.GetLocation();
        // X and Y identify a grid point, and insert reports false for a pair already in the set,
        // so a point used by two rows is caught as well as one used twice by the same row.
        EXPECT_TRUE(Used.insert({Location.X, Location.Y}).second) << "an origin point used twice";
        const float Size = SizeX->GetValueFromItemKey(Point.MetadataEntry);
        ++Counts[Biomes[Index]];
        if (Biomes[Index] == TEXT("Low"))
        {
            EXPECT_EQ(Location.Z, 0.0);
        }
        else if (Biomes[Index] == TEXT("High"))
        {
            EXPECT_EQ(Location.Z, 90.0);
        }
        else if (Biomes[Index] == TEXT("Ring"))
        {
            EXPECT_LT(FMath::Abs(std::hypot(Location.X, Location.Y) - 5000.0), 600.0);
        }
        if (Biomes[Index] == TEXT("Any"))
        {
            // The range 5000.9 to 5001.2 holds one whole number, so the size is known exactly
            // although it is drawn.
            EXPECT_EQ(Size, 5001.0f);
        }
        else
        {
            EXPECT_TRUE(Size >= 100.0f && Size <= 200.0f && Size == std::floor(Size)) << Size;
        }
    }
    EXPECT_EQ(Counts, (std::map<FString, int32>{{TEXT("Low"), 10}, {TEXT("High"), 10}, {TEXT("Ring"), 5}, {TEXT("Any"), 20}}));

    // The same inputs give the same placement; another world seed another random choice.
    TArray<FVector> First;
    for (const FPCGPoint& Point : Output->GetPoints()) First.Add(Point.Transform.GetLocation());
    TArray<FVector> Again;
    for (const FPCGPoint& Point : Spawn(MakeRows({Low, High, Ring, Anywhere}))->GetPoints()) Again.Add(Point.Transform.GetLocation());
    // Compares the ordered lists, so the order of the output points must repeat too, not just the
    // set of locations.
    EXPECT_EQ(First, Again);
    // Low and High fill their ten points under any seed, so a difference has to come from the
    // choices for Ring and Any or from the order of the points. TearDown restores the seed.
    ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 100;
    TArray<FVector> Other;
    for (const FPCGPoint& Point : Spawn(MakeRows({Low, High, Ring, Anywhere}))->GetPoints()) Other.Add(Point.Transform.GetLocation());
    EXPECT_NE(First, Other);
}

TEST_F(FBiomeStampSpawnerTest, FiltersRowsAndReportsWhatWentWrong)
{
    // Message is the start of the expected text, or nullptr when the row must be dropped without a
    // word.
    struct FCase
    {
        const char* Name;
        FRowSpec Row;
        const TCHAR* Message;
    };
    // The range faults share one message, so the part of it given here is the same for them. In
    // the last case Amount 0 comes with a negative size: the row is dropped for its amount before
    // its other values are judged, so no error is logged.
    const FCase Cases[] = {
        {"negative amount", {.Amount = -1}, TEXT("Skipping MicrobiomeData row 1: use a non-negative Amount")},
        {"height above 1", {.UseHeight = true, .Height = 1.5f}, TEXT("Skipping MicrobiomeData row 1: use a non-negative Amount")},
        {"size range reversed", {.SizeMin = 300.0f, .SizeMax = 200.0f}, TEXT("Skipping MicrobiomeData row 1: use a non-negative Amount")},
        {"zero feature scale", {.NoiseFeatureScale = 0.0f}, TEXT("Skipping MicrobiomeData row 1: use a non-negative Amount")},
        {"not an asset path", {.Path = TEXT("")}, TEXT("Skipping MicrobiomeData row 1: VoxelMetadata must be a non-empty asset path.")},
        {"zero amount, silently, even when invalid", {.Amount = 0, .SizeMin = -1.0f}, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        // The default row at index 0 is valid and places one stamp, which shows that a bad row at
        // index 1 is skipped without ending the run. It also explains "row 1" in the messages.
        const UPCGPointData* Output = Spawn(MakeRows({FRowSpec{}, Case.Row}));
        ASSERT_NE(Output, nullptr) << Case.Name;
        EXPECT_EQ(Output->GetNumPoints(), 1) << Case.Name;
        const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(FName(TEXT("LogPCG")));
        if (Case.Message)
        {
            ASSERT_EQ(Messages.Num(), 1) << Case.Name;
            EXPECT_TRUE(Messages[0].Message.Contains(Case.Message)) << Case.Name << ": " << *Messages[0].Message;
            EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Error) << Case.Name;
        }
        else
        {
            EXPECT_EQ(Messages.Num(), 0) << Case.Name;
        }
    }

    // A column that cannot be read ends the run; so does a missing start location, though no row
    // uses the distance.
    FLogCapture Capture;
    // Spread is missing while the row has UseDistance false, so a column must be readable even
    // when its value wouldn't be used.
    EXPECT_EQ(Spawn(MakeRows({FRowSpec{}}, FName(TEXT("Spread")))), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("Unable to read MicrobiomeData attribute 'Spread' at row 0."), ELogVerbosity::Error));
    EXPECT_EQ(Spawn(MakeRows({FRowSpec{}}), false), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("Provide exactly one StartLocation parameter dataset."), ELogVerbosity::Error));
    // Nothing to place is a warning, not an error, but it gives no output either.
    EXPECT_EQ(Spawn(MakeRows({FRowSpec{.Amount = 0}})), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("MicrobiomeData contains no valid biomes with a positive Amount."), ELogVerbosity::Warning));
}

TEST_F(FBiomeStampSpawnerTest, EachFaultyInputGivesItsOwnResult)
{
    // The execution context carries the engine's loading state.
    EXPECT_NE(dynamic_cast<IPCGAsyncLoadingContext*>(Settings->GetElement()->CreateContext().get()), nullptr);

    const FName OriginPin(TEXT("OriginPoints"));
    const FName BiomePin(TEXT("MicrobiomeData"));
    const FName StartPin(TEXT("StartLocation"));
    const UPCGParamData* Rows = MakeRows({FRowSpec{}});
    // Adds one attribute, typed after Value, and the given number of rows to Data, then returns
    // the same Data for use inside an input list. Two entries give the "two rows" case, an FString
    // value the "text" case, and another Name a set without the expected attribute.
    auto StartWith = [&](UPCGParamData* Data, auto Value, int32 Entries = 1, const TCHAR* Name = TEXT("StartLocation"))
    {
        auto* Attribute = Data->MutableMetadata()->CreateAttribute(FName(Name), Value);
        for (int32 Entry = 0; Entry < Entries; ++Entry) Attribute->SetValue(Data->MutableMetadata()->AddEntry(), Value);
        return Data;
    };
    auto NewParams = [&] { return Keep(NewObject<UPCGParamData>(GetTransientPackage())); };
    // Changes one point in a copy of the grid and leaves Origins as it was for the other cases. A
    // single bad transform among 100 must stop the whole run, and index 37, in the middle, can't
    // be found by looking at just the first or last point.
    auto OriginsWith = [&](const FTransform& Transform)
    {
        TArray<FPCGPoint> Points = Origins->GetPoints();
        Points[37].Transform = Transform;
        return MakeData(Points);
    };
    FTransform NaNLocation;
    NaNLocation.SetLocation(FVector(std::nan(""), 0.0, 0.0));
    FTransform LongRotation;
    // The components give a length of 1.2 where a rotation needs 1. Location and scale keep their
    // defaults, so the rotation alone makes this transform invalid.
    LongRotation.SetRotation(FQuat(0.0, 0.0, 0.0, 1.2));
    UPCGParamData* EmptySet = NewParams();
    // Creates the column but no entry, so the set has metadata and zero rows.
    EmptySet->MutableMetadata()->CreateAttribute<int32>(FName(TEXT("Amount")), 1);

    using FInputs = TArray<TPair<FName, const UPCGData*>>;
    // Inputs is a list of pairs and not a map because a pin can appear more than once, as in the
    // cases with two start locations or two microbiome sets.
    struct FCase
    {
        const char* Name;
        FInputs Inputs;
        const TCHAR* Message;
        ELogVerbosity::Type Verbosity;
        // Points placed; -1 for no output at all.
        int32 Placed;
    };
    // Each case differs from a valid run in one respect, so its single message can be tied to that
    // fault. Faults in a whole input end the run with -1, while a bad row costs only itself: with
    // one good row beside it, one point is still placed. Asking for 150 stamps from 100 origins
    // places 100 and warns.
    const FCase Cases[] = {
        {"no origin input", {{BiomePin, Rows}, {StartPin, Start}}, TEXT("OriginPoints and MicrobiomeData are required."), ELogVerbosity::Error, -1},
        {"no microbiome input", {{OriginPin, Origins}, {StartPin, Start}}, TEXT("OriginPoints and MicrobiomeData are required."), ELogVerbosity::Error, -1},
        {"origins that are not points", {{OriginPin, Start}, {BiomePin, Rows}, {StartPin, Start}}, TEXT("OriginPoints must contain non-null point data."),
         ELogVerbosity::Error, -1},
        {"an origin off the map", {{OriginPin, OriginsWith(NaNLocation)}, {BiomePin, Rows}, {StartPin, Start}},
         TEXT("OriginPoints contains an invalid transform."), ELogVerbosity::Error, -1},
        {"an origin turned by a long quaternion", {{OriginPin, OriginsWith(LongRotation)}, {BiomePin, Rows}, {StartPin, Start}},
         TEXT("OriginPoints contains an invalid transform."), ELogVerbosity::Error, -1},
        {"no origin points", {{OriginPin, MakeData({})}, {BiomePin, Rows}, {StartPin, Start}}, TEXT("OriginPoints contains no points to place biomes on."),
         ELogVerbosity::Warning, -1},
        {"microbiomes that are points", {{OriginPin, Origins}, {BiomePin, Origins}, {StartPin, Start}},
         TEXT("MicrobiomeData must contain non-null parameter data with metadata."), ELogVerbosity::Error, -1},
        {"microbiomes that cannot be copied", {{OriginPin, Origins}, {BiomePin, StartWith(Keep(NewObject<UBiomeStampUncopyableParams>(GetTransientPackage())), 1, 1, TEXT("Amount"))}, {StartPin, Start}},
         TEXT("Unable to prepare MicrobiomeData for reading."), ELogVerbosity::Error, -1},
        {"a microbiome column missing", {{OriginPin, Origins}, {BiomePin, MakeRows({FRowSpec{}}, FName(TEXT("SizeYMax")))}, {StartPin, Start}},
         TEXT("Unable to read MicrobiomeData attribute 'SizeYMax' at row 0. Check that it exists and has the expected type."), ELogVerbosity::Error, -1},
        {"a path that is no asset", {{OriginPin, Origins}, {BiomePin, MakeRows({FRowSpec{}, FRowSpec{.Path = TEXT("/Game/Biomes/Meadow.Meadow:Part")}})}, {StartPin, Start}},
         TEXT("Skipping MicrobiomeData row 1: VoxelMetadata must be a non-empty asset path."), ELogVerbosity::Error, 1},
        {"values out of range", {{OriginPin, Origins}, {BiomePin, MakeRows({FRowSpec{.UseDistance = true, .Spread = -1.0f}, FRowSpec{}})}, {StartPin, Start}},
         TEXT("Skipping MicrobiomeData row 0: use a non-negative Amount, height in [0, 1], non-negative distance/spread, positive ordered size ranges, "
              "positive noise feature scale, and finite values."),
         ELogVerbosity::Error, 1},
        // An empty set is passed over; with nothing else there is no biome to place.
        {"no valid biome", {{OriginPin, Origins}, {BiomePin, EmptySet}, {BiomePin, MakeRows({FRowSpec{.Amount = 0}})}, {StartPin, Start}},
         TEXT("MicrobiomeData contains no valid biomes with a positive Amount."), ELogVerbosity::Warning, -1},
        {"no start location", {{OriginPin, Origins}, {BiomePin, Rows}}, TEXT("Provide exactly one StartLocation parameter dataset."), ELogVerbosity::Error, -1},
        {"two start locations", {{OriginPin, Origins}, {BiomePin, Rows}, {StartPin, Start}, {StartPin, Start}},
         TEXT("Provide exactly one StartLocation parameter dataset."), ELogVerbosity::Error, -1},
        {"a start location of points", {{OriginPin, Origins}, {BiomePin, Rows}, {StartPin, Origins}},
         TEXT("StartLocation must contain parameter data with exactly one metadata row."), ELogVerbosity::Error, -1},
        {"a start location of two rows", {{OriginPin, Origins}, {BiomePin, Rows}, {StartPin, StartWith(NewParams(), FVector2D(1.0, 2.0), 2)}},
         TEXT("StartLocation must contain parameter data with exactly one metadata row."), ELogVerbosity::Error, -1},
        {"a start location that cannot be copied",
         {{OriginPin, Origins}, {BiomePin, Rows}, {StartPin, StartWith(Keep(NewObject<UBiomeStampUncopyableParams>(GetTransientPackage())), FVector2D(1.0, 2.0))}},
         TEXT("Unable to prepare StartLocation for reading."), ELogVerbosity::Error, -1},
        {"a start location under another name", {{OriginPin, Origins}, {BiomePin, Rows}, {StartPin, StartWith(NewParams(), FVector2D(1.0, 2.0), 1, TEXT("Start"))}},
         TEXT("Unable to read the required StartLocation attribute."), ELogVerbosity::Error, -1},
        {"a start location that is text", {{OriginPin, Origins}, {BiomePin, Rows}, {StartPin, StartWith(NewParams(), FString(TEXT("0,0")))}},
         TEXT("Unable to read the required StartLocation attribute."), ELogVerbosity::Error, -1},
        {"a start location at infinity", {{OriginPin, Origins}, {BiomePin, Rows}, {StartPin, StartWith(NewParams(), FVector2D(INFINITY, 0.0))}},
         TEXT("Unable to read the required StartLocation attribute."), ELogVerbosity::Error, -1},
        {"more stamps than origins", {{OriginPin, Origins}, {BiomePin, MakeRows({FRowSpec{.Amount = 150}})}, {StartPin, Start}},
         TEXT("Not enough suitable points were found for biome Meadow."), ELogVerbosity::Warning, 100},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        const TArray<FPCGTaggedData> Outputs = Run(Settings, Case.Inputs, FName(TEXT("OutputPoints")));
        if (Case.Placed < 0)
        {
            EXPECT_TRUE(Outputs.IsEmpty()) << Case.Name;
        }
        else
        {
            ASSERT_EQ(Outputs.Num(), 1) << Case.Name;
            const UPCGPointData* Output = Cast<UPCGPointData>(Outputs[0].Data);
            ASSERT_NE(Output, nullptr) << Case.Name;
            EXPECT_EQ(Output->GetNumPoints(), Case.Placed) << Case.Name;
        }
        const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(FName(TEXT("LogPCG")));
        // Exactly one line means that an early exit doesn't set off further messages, and that a
        // skipped row is reported once.
        ASSERT_EQ(Messages.Num(), 1) << Case.Name;
        // The log line has a prefix ending in "]: "; by including that in the match, the whole
        // message is compared, not just its tail.
        EXPECT_TRUE(Messages[0].Message.EndsWith(FString(TEXT("]: ")) + Case.Message)) << Case.Name << ": " << *Messages[0].Message;
        EXPECT_EQ(Messages[0].Verbosity, Case.Verbosity) << Case.Name;
    }
}

// The handlers write each event as text, so one array comparison covers the order and the
// arguments of all five events.
TEST_F(FBiomeStampSpawnerTest, ReportsToListenersOnly)
{
    TArray<FString> Events;
    const FDelegateHandle Begin = BiomeStampSpawnerDebugEvents::OnBegin().AddLambda([&](const FPCGContext*) { Events.Add(TEXT("Begin")); });
    const FDelegateHandle Origin = BiomeStampSpawnerDebugEvents::OnOriginPoint().AddLambda(
        [&](const FPCGContext*, int32 Index, const FRZ_BiomeStampRow&, int32 Amount) { Events.Add(FString::Printf(TEXT("Origin %d %d"), Index, Amount)); });
    const FDelegateHandle Candidate = BiomeStampSpawnerDebugEvents::OnStampCandidate().AddLambda(
        [&](const FPCGContext*, int32 Index, int32 Pool) { Events.Add(FString::Printf(TEXT("Candidate %d %d"), Index, Pool)); });
    const FDelegateHandle Built = BiomeStampSpawnerDebugEvents::OnStampBuilt().AddLambda(
        [&](const FPCGContext*, int32 Index, int32 Chosen) { Events.Add(FString::Printf(TEXT("Built %d %d"), Index, Chosen)); });
    const FDelegateHandle End = BiomeStampSpawnerDebugEvents::OnEnd().AddLambda([&](const FPCGContext*) { Events.Add(TEXT("End")); });

    const UPCGParamData* Rows = MakeRows({FRowSpec{.Amount = 90}, FRowSpec{.Amount = 30}, FRowSpec{.Amount = 4}});
    // The handlers are already bound here, yet nothing may arrive: NumListeners decides whether
    // events are sent, not the presence of a handler.
    Spawn(Rows);
    EXPECT_TRUE(Events.IsEmpty());

    BiomeStampSpawnerDebugEvents::NumListeners = 1;
    // Starts after the first run, so the shortage warnings of that run aren't counted below.
    FLogCapture Capture;
    const UPCGPointData* Output = Spawn(Rows);
    ASSERT_NE(Output, nullptr);
    EXPECT_EQ(Output->GetNumPoints(), 100);
    // All rows are announced before the first stamp is chosen; then each row reports its pool and
    // its result. The pool shrinks as rows take points: 100 candidates give 90, the 10 left give
    // 10 of the 30 wanted, and the last row finds 0 for its 4.
    EXPECT_EQ(Events, (TArray<FString>{TEXT("Begin"), TEXT("Origin 0 90"), TEXT("Origin 1 30"), TEXT("Origin 2 4"), TEXT("Candidate 0 100"), TEXT("Built 0 90"),
                                       TEXT("Candidate 1 10"), TEXT("Built 1 10"), TEXT("Candidate 2 0"), TEXT("Built 2 0"), TEXT("End")}));
    // One shortage warning each for the second and third rows; the first got all it asked for.
    EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogPCG"))).Num(), 2);
    EXPECT_TRUE(Capture.Contains(TEXT("Not enough suitable points were found for biome Meadow."), ELogVerbosity::Warning));

    // The handlers hold a reference to the local Events array, while the delegates outlive this
    // test, so they must be unbound before the array is destroyed.
    BiomeStampSpawnerDebugEvents::OnBegin().Remove(Begin);
    BiomeStampSpawnerDebugEvents::OnOriginPoint().Remove(Origin);
    BiomeStampSpawnerDebugEvents::OnStampCandidate().Remove(Candidate);
    BiomeStampSpawnerDebugEvents::OnStampBuilt().Remove(Built);
    BiomeStampSpawnerDebugEvents::OnEnd().Remove(End);
}
}
