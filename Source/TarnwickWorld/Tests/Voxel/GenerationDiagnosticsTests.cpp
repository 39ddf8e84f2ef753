/*
 * Checks the generation diagnostics: the terrain probe with its checksums and dumps, the stamp tie
 * report, the memory line, file names and sample points. Tests with worlds use
 * FGenerationDiagnostics, which sets console variables, builds playing worlds from a seed, starts
 * the probe and reads its outcome from the captured log. The probe's query finishes on worker
 * threads and reports on the game thread, so a test has to call Settle (Probe does so itself)
 * before it looks for lines or dump files. The plain TEST cases need no world.
 */
#include "Async/TaskGraphInterfaces.h"
#include "System/RZ_GenerationMemory.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDevice.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "System/RZ_FileNames.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"
#include "Voxel/RZ_VoxelTerrainProbe.h"
#include "VoxelStampComponent.h"
#include "VoxelWorld.h"
#include "World/RZ_BiomeDistributionWorldSubsystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace
{
const FName LogTarnwickName(TEXT("LogTarnwick"));

// Playing game worlds (no game instance, no player) with the probe switched on, centred on an
// explicit point; console variables come back to their earlier values at the end.
class FGenerationDiagnostics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCVar(TEXT("voxel.HoldNewStates"), TEXT("0"));
        SetCVar(TEXT("tw.Voxel.TerrainProbe.Enabled"), TEXT("1"));
        SetCVar(TEXT("tw.Voxel.TerrainProbe.CenterX"), TEXT("5000"));
        SetCVar(TEXT("tw.Voxel.TerrainProbe.CenterY"), TEXT("-3000"));
        // 40000 cm in steps of 1000 cm is 41 points a side, so a probe takes 41 x 41 = 1681
        // samples over a 400 m square unless a test changes these.
        SetCVar(TEXT("tw.Voxel.TerrainProbe.HalfExtentCm"), TEXT("20000"));
        SetCVar(TEXT("tw.Voxel.TerrainProbe.SpacingCm"), TEXT("1000"));
        SetCVar(TEXT("tw.Voxel.TerrainProbe.LayerPath"), TEXT(""));
        SetCVar(TEXT("tw.Voxel.TerrainProbe.MetadataPaths"), TEXT(""));
        SetCVar(TEXT("tw.Voxel.TerrainProbe.DumpDirectory"), TEXT(""));
        SetCVar(TEXT("tw.Voxel.TerrainProbe.DumpLabel"), TEXT(""));
        SetCVar(TEXT("tw.Voxel.StampTies.Mode"), TEXT("0"));
        AVoxelWorld::GraphSeedSource = nullptr;
    }

    void TearDown() override
    {
        // Query results still on their way are delivered while their worlds exist; destroying a
        // world first could leave a result with a dead one.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        for (UWorld* World : Worlds)
        {
            if (IsValid(World)) World->DestroyWorld(false);
        }
        CollectGarbage();
        for (const auto& [Name, Value] : SavedCVars)
        {
            if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name.c_str())) Variable->Set(*Value, ECVF_SetByConsole);
        }
        if (!DumpRoot.empty())
        {
            std::error_code Ignored;
            std::filesystem::remove_all(DumpRoot, Ignored);
        }
    }

    void SetCVar(const TCHAR* Name, const FString& Value)
    {
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
        ASSERT_NE(Variable, nullptr) << Name;
        // A name already saved keeps its entry: SetUp makes CenterX 5000, a test makes it 1000,
        // and the value restored is still the one from before SetUp.
        SavedCVars.try_emplace(Name, Variable->GetString());
        Variable->Set(*Value, ECVF_SetByConsole);
    }

    UWorld* MakeWorld(int32 Seed)
    {
        // The count of worlds made so far gives each its own name, ProbeMap0, ProbeMap1 and so on,
        // which holds as long as the world is added to Worlds below.
        UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(*FString::Printf(TEXT("ProbeMap%d"), Worlds.Num())));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("ProbeMap")));
        World->BeginPlay();
        // The world is already playing, so the actor would begin play as soon as it is spawned;
        // the deferred spawn leaves room to set the seed first.
        AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
        VoxelWorld->Seed = Seed;
        VoxelWorld->FinishSpawning(FTransform());
        Worlds.Add(World);
        return World;
    }

    // Runs the probe and lets its query report; answers the probe lines logged.
    TArray<FString> Probe(UWorld* World, const FString& Label)
    {
        // The capture is opened before Run and lives through Settle, because the fingerprint line
        // is logged when the query's result arrives.
        FLogCapture Capture;
        URZ_VoxelTerrainProbe::Run(World, Label);
        Settle();
        TArray<FString> Lines;
        for (const FCapturedLogMessage& Message : Capture.GetMessages(LogTarnwickName))
        {
            // Tie report and stamp key lines begin otherwise and drop out, but warnings and dump
            // notices of the probe share this prefix, so the answer can hold more than
            // fingerprints.
            if (Message.Message.StartsWith(TEXT("Voxel terrain probe '"))) Lines.Add(Message.Message);
        }
        return Lines;
    }

    static void Settle()
    {
        // One round waits for the workers and then runs the game-thread tasks they queued; those
        // may start new work, hence three rounds. A longer chain of hand-overs would need more.
        for (int32 Index = 0; Index < 3; ++Index)
        {
            GThreadPool->WaitForIdle();
            FTaskGraphInterface::Get().ProcessGameThreadTasks();
        }
    }

    // The "height CRC XXXXXXXX" of a probe line.
    static FString CrcOf(const FString& Line)
    {
        // The searched text is 11 characters long, so the 8 digits of the checksum begin at At +
        // 11. A line without it gives an empty string.
        const int32 At = Line.Find(TEXT("height CRC "));
        return At == INDEX_NONE ? FString() : Line.Mid(At + 11, 8);
    }

    FString MakeDumpDirectory()
    {
        // The process id keeps test processes that run side by side apart. Setting DumpRoot also
        // tells TearDown to remove the tree. The returned path lies two levels below it and is not
        // created here, so the probe has to make the directories.
        DumpRoot = std::filesystem::temp_directory_path() / ("tw_probe_dump_" + std::to_string(::getpid()));
        std::filesystem::remove_all(DumpRoot);
        return FString((DumpRoot / "nested" / "dumps").string().c_str());
    }

    static FVoxelQueryResult Sample(float Height)
    {
        FVoxelQueryResult Result;
        Result.Value = Height;
        return Result;
    }

    static FVoxelQueryResults Batch(TArrayView<const FVoxelQueryResult> Samples)
    {
        FVoxelQueryResults Results(Samples.Num(), {});
        for (int32 Index = 0; Index < Samples.Num(); ++Index) Results[Index] = Samples[Index];
        return Results;
    }

    TArray<UWorld*> Worlds;
    std::map<std::string, FString> SavedCVars;
    std::filesystem::path DumpRoot;
};

// Location, priority and hash are the parts of the key set here; with the default hash and
// priority two stamps at one location tie, whatever their bounds and labels.
FRZ_VoxelStampRecord Stamp(const char* Label, const FVector& Location, const FBox& Bounds, uint64 Hash = 7, int32 Priority = 0)
{
    FRZ_VoxelStampRecord Record;
    Record.Key.Priority = Priority;
    Record.Key.Location = Location;
    Record.Key.PropertyHash = Hash;
    Record.Bounds = Bounds;
    Record.TypeName = TEXT("FVoxelHeightGraphStamp");
    Record.Label = Label;
    return Record;
}

FBox BoxAround(const FVector& Centre, double Half)
{
    return FBox(Centre - FVector(Half, Half, Half), Centre + FVector(Half, Half, Half));
}
}

TEST_F(FGenerationDiagnostics, TwoWorldsFromTheSameSeedGiveTheSameProbeCrcAndAnotherSeedDiffers)
{
    UWorld* First = MakeWorld(1234);
    UWorld* Second = MakeWorld(1234);
    UWorld* Other = MakeWorld(1235);

    const TArray<FString> A = Probe(First, TEXT("determinism"));
    const TArray<FString> B = Probe(Second, TEXT("determinism"));
    const TArray<FString> C = Probe(Other, TEXT("determinism"));
    ASSERT_EQ(A.Num(), 1);
    ASSERT_EQ(B.Num(), 1);
    ASSERT_EQ(C.Num(), 1);
    // Without this check two lines lacking a checksum would give two empty strings and pass as
    // equal.
    EXPECT_EQ(CrcOf(A[0]).Len(), 8) << *A[0];
    EXPECT_TRUE(CrcOf(A[0]).Equals(CrcOf(B[0]), ESearchCase::CaseSensitive)) << *A[0] << "\n" << *B[0];
    EXPECT_FALSE(CrcOf(A[0]).Equals(CrcOf(C[0]), ESearchCase::CaseSensitive)) << *A[0] << "\n" << *C[0];
    // Same terrain, same probe: the whole line agrees but for the query time.
    EXPECT_TRUE(A[0].Contains(TEXT("'determinism': 1681 samples, 400 m square at 10 m spacing around X=5000.000 Y=-3000.000 Z=0.000 (cvar), layer None: height CRC ")))
        << *A[0];
}

TEST_F(FGenerationDiagnostics, HeightCrcFollowsTheHeightsRoundedToTenthsInSampleOrder)
{
    const TArray<FVoxelQueryResult> Heights = {Sample(100.0f), Sample(-20.5f), Sample(3.25f)};
    // In tenths these round to 1000, -205 and 33, as do the heights above (3.25 is 32.5 tenths and
    // goes up). 3.45 in the next list gives at least 34 and so another checksum.
    const TArray<FVoxelQueryResult> Rounded = {Sample(100.04f), Sample(-20.46f), Sample(3.2501f)};
    const TArray<FVoxelQueryResult> Changed = {Sample(100.0f), Sample(-20.5f), Sample(3.45f)};
    const TArray<FVoxelQueryResult> Reordered = {Sample(-20.5f), Sample(100.0f), Sample(3.25f)};
    const uint32 Crc = URZ_VoxelTerrainProbe::HeightCrc(Heights);
    EXPECT_EQ(URZ_VoxelTerrainProbe::HeightCrc(Heights), Crc);
    EXPECT_EQ(URZ_VoxelTerrainProbe::HeightCrc(Rounded), Crc);
    EXPECT_NE(URZ_VoxelTerrainProbe::HeightCrc(Changed), Crc);
    EXPECT_NE(URZ_VoxelTerrainProbe::HeightCrc(Reordered), Crc);

    // Halves go up: 0.25 is 3 tenths, -0.25 is -2 tenths.
    EXPECT_EQ(URZ_VoxelTerrainProbe::HeightCrc(TArray<FVoxelQueryResult>{Sample(0.25f)}),
              URZ_VoxelTerrainProbe::HeightCrc(TArray<FVoxelQueryResult>{Sample(0.3f)}));
    EXPECT_EQ(URZ_VoxelTerrainProbe::HeightCrc(TArray<FVoxelQueryResult>{Sample(-0.25f)}),
              URZ_VoxelTerrainProbe::HeightCrc(TArray<FVoxelQueryResult>{Sample(-0.2f)}));

    // Minimum, maximum and mean use the heights as they are, not the rounded ones: the mean is
    // 82.75 / 3 = 27.583, where tenths would give 82.8 / 3 = 27.6.
    const FRZ_VoxelProbeFingerprint Print = URZ_VoxelTerrainProbe::Fingerprint(Batch(Heights), {});
    EXPECT_EQ(Print.NumSamples, 3);
    EXPECT_DOUBLE_EQ(Print.MinHeight, -20.5);
    EXPECT_DOUBLE_EQ(Print.MaxHeight, 100.0);
    EXPECT_NEAR(Print.MeanHeight, (100.0 - 20.5 + 3.25) / 3.0, 1e-9);
    EXPECT_TRUE(Print.MetadataSuffix.IsEmpty());

    // With no samples the figures come out as 0, instead of the starting limits of a search or the
    // result of a division by zero.
    const FRZ_VoxelProbeFingerprint Empty = URZ_VoxelTerrainProbe::Fingerprint(FVoxelQueryResults(), {});
    EXPECT_EQ(Empty.NumSamples, 0);
    EXPECT_EQ(Empty.MinHeight, 0.0);
    EXPECT_EQ(Empty.MeanHeight, 0.0);
}

TEST_F(FGenerationDiagnostics, MetadataFingerprintsCountTheSamplesThatLackAValue)
{
    UVoxelFloatMetadata* Water = NewObject<UVoxelFloatMetadata>(GetTransientPackage(), FName(TEXT("MetaData_Water")));
    const TArray<const UVoxelMetadata*> Metadata = {Water};
    // Room for two samples with one metadata value each. Sample 1 gets a height but no value at
    // first, and is the one counted as missing.
    FVoxelQueryResults Results(2, Metadata);
    Results[0] = Sample(1.0f);
    Results[1] = Sample(2.0f);
    const FVoxelMetadataValue Half{0.5f};
    Results.SetMetadataValue(0, 0, &Half);
    Results[0].SurfaceType.Name = FName(TEXT("Water"));

    const FRZ_VoxelProbeFingerprint Print = URZ_VoxelTerrainProbe::Fingerprint(Results, Metadata);
    EXPECT_TRUE(Print.MetadataSuffix.StartsWith(TEXT(", surface CRC "))) << *Print.MetadataSuffix;
    EXPECT_TRUE(Print.MetadataSuffix.Contains(TEXT(", MetaData_Water CRC "))) << *Print.MetadataSuffix;
    EXPECT_TRUE(Print.MetadataSuffix.EndsWith(TEXT(" (1 missing)"))) << *Print.MetadataSuffix;

    const FVoxelMetadataValue Quarter{0.25f};
    Results.SetMetadataValue(1, 0, &Quarter);
    const FRZ_VoxelProbeFingerprint Full = URZ_VoxelTerrainProbe::Fingerprint(Results, Metadata);
    EXPECT_FALSE(Full.MetadataSuffix.Contains(TEXT("missing"))) << *Full.MetadataSuffix;
    EXPECT_FALSE(Full.MetadataSuffix.Equals(Print.MetadataSuffix, ESearchCase::CaseSensitive));
}

TEST_F(FGenerationDiagnostics, ExtentAndSpacingHaveFloors)
{
    UWorld* World = MakeWorld(9);
    SetCVar(TEXT("tw.Voxel.TerrainProbe.CenterX"), TEXT("1000"));
    SetCVar(TEXT("tw.Voxel.TerrainProbe.CenterY"), TEXT("1000"));
    // Both requests lie under the floors: the half extent of 50 is raised to 100 cm and the
    // spacing of 1 to 10 cm.
    SetCVar(TEXT("tw.Voxel.TerrainProbe.HalfExtentCm"), TEXT("50"));
    SetCVar(TEXT("tw.Voxel.TerrainProbe.SpacingCm"), TEXT("1"));
    // The log gives lengths in whole metres, so the 10 cm spacing reads as 0 m.
    const TArray<FString> Lines = Probe(World, TEXT("floors"));
    ASSERT_EQ(Lines.Num(), 1);
    // A 200 cm square sampled every 10 cm: 21 x 21 samples.
    EXPECT_TRUE(Lines[0].Contains(TEXT("'floors': 441 samples, 2 m square at 0 m spacing"))) << *Lines[0];
}

TEST_F(FGenerationDiagnostics, SwitchedOffOrWithoutACentreTheProbeLogsNoFingerprint)
{
    UWorld* World = MakeWorld(9);
    SetCVar(TEXT("tw.Voxel.TerrainProbe.Enabled"), TEXT("0"));
    EXPECT_EQ(Probe(World, TEXT("off")).Num(), 0);

    SetCVar(TEXT("tw.Voxel.TerrainProbe.Enabled"), TEXT("1"));
    // A centre of 0, 0 counts as not set, so the probe looks for a start location or a camera, and
    // this world has neither yet.
    SetCVar(TEXT("tw.Voxel.TerrainProbe.CenterX"), TEXT("0"));
    SetCVar(TEXT("tw.Voxel.TerrainProbe.CenterY"), TEXT("0"));
    const TArray<FString> Lines = Probe(World, TEXT("nowhere"));
    ASSERT_EQ(Lines.Num(), 1);
    EXPECT_TRUE(Lines[0].Equals(TEXT("Voxel terrain probe 'nowhere': no start location and no camera, skipped."), ESearchCase::CaseSensitive));

    // An actor tagged StartPOI is the start.
    AActor* Start = World->SpawnActor<AVoxelStampActor>(AVoxelStampActor::StaticClass(), FVector(2000.0, 3000.0, 0.0), FRotator::ZeroRotator);
    Start->Tags.Add(FName(TEXT("StartPOI")));
    const TArray<FString> Found = Probe(World, TEXT("start"));
    ASSERT_EQ(Found.Num(), 1);
    EXPECT_TRUE(Found[0].Contains(TEXT("around X=2000.000 Y=3000.000 Z=0.000 (actor tagged StartPOI)"))) << *Found[0];
}

TEST_F(FGenerationDiagnostics, MissingLayersAndMetadataAreWarnedAboutAndLeftOut)
{
    UWorld* World = MakeWorld(9);
    SetCVar(TEXT("tw.Voxel.TerrainProbe.LayerPath"), TEXT(" /Game/Nothing.Nothing ; ;"));
    SetCVar(TEXT("tw.Voxel.TerrainProbe.MetadataPaths"), TEXT("/Game/NoMeta.NoMeta"));
    FLogCapture Capture;
    const TArray<FString> Lines = Probe(World, TEXT("paths"));
    EXPECT_TRUE(Capture.Contains(LogTarnwickName, ELogVerbosity::Warning,
                                 TEXT("Voxel terrain probe 'paths': metadata '/Game/NoMeta.NoMeta' not found, left out.")));
    EXPECT_TRUE(Capture.Contains(LogTarnwickName, ELogVerbosity::Warning,
                                 TEXT("Voxel terrain probe 'paths': layer '/Game/Nothing.Nothing' not found, using the settings layer.")));
    // One path (the empty parts are dropped), probed with the settings layer and no metadata.
    int32 Fingerprints = 0;
    // The lines include the two warnings, which share the probe's prefix, so fingerprints are
    // counted by their checksum text.
    for (const FString& Line : Lines) Fingerprints += Line.Contains(TEXT("height CRC")) ? 1 : 0;
    EXPECT_EQ(Fingerprints, 1);
}

TEST_F(FGenerationDiagnostics, DumpsGoIntoTheDirectoryUnderAValidFileNameAndOnlyForMatchingLabels)
{
    UWorld* World = MakeWorld(9);
    SetCVar(TEXT("tw.Voxel.TerrainProbe.HalfExtentCm"), TEXT("1000"));
    SetCVar(TEXT("tw.Voxel.TerrainProbe.SpacingCm"), TEXT("100"));
    const FString Directory = MakeDumpDirectory();
    SetCVar(TEXT("tw.Voxel.TerrainProbe.DumpDirectory"), Directory);
    // Differs in case from the label used below: the match ignores case, so stage End is dumped
    // and stage Begin is not.
    SetCVar(TEXT("tw.Voxel.TerrainProbe.DumpLabel"), TEXT("STAGE end"));

    Probe(World, TEXT("stage Begin"));
    EXPECT_FALSE(FPaths::DirectoryExists(Directory));

    FLogCapture Capture;
    Probe(World, TEXT("stage End"));
    // The name is the label, an underscore and the layer's name, which is None here.
    const FString File = FPaths::Combine(Directory, TEXT("stage End_None.txt"));
    ASSERT_TRUE(FPaths::FileExists(File));
    TArray<FString> Lines;
    ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, *File));
    ASSERT_EQ(Lines.Num(), 21 * 21);
    // A line starts with X and Y. The first sample is the lower corner: 5000 - 1000 = 4000 and
    // -3000 - 1000 = -4000.
    EXPECT_TRUE(Lines[0].StartsWith(TEXT("4000 -4000 "))) << *Lines[0];
    EXPECT_TRUE(Capture.Contains(LogTarnwickName, ELogVerbosity::Display,
                                 FString::Printf(TEXT("Voxel terrain probe 'stage End': 441 samples written to %s"), *File)));

    // A label that would climb out of the directory still writes inside it.
    SetCVar(TEXT("tw.Voxel.TerrainProbe.DumpLabel"), TEXT(""));
    Probe(World, TEXT("../../escape/stage End"));
    EXPECT_TRUE(FPaths::FileExists(FPaths::Combine(Directory, TEXT(".._.._escape_stage End_None.txt"))));
    // The directory is DumpRoot/nested/dumps, so ../../escape would have landed right under
    // DumpRoot.
    EXPECT_FALSE(std::filesystem::exists(DumpRoot / "escape"));
    int32 Files = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(std::string(*Directory))) Files += Entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(Files, 2);
}

TEST(GenerationFileNames, NamesBecomeOneValidComponent)
{
    // Separators, reserved punctuation and the tab become underscores one for one. Dots are
    // replaced at the end of a name but not at its start, as ../up shows; CON, a device name on
    // Windows, gets a leading underscore even with an extension.
    const struct
    {
        const char* Text;
        const char* Expected;
    } Cases[] = {
        {"stage End_Layer.txt", "stage End_Layer.txt"},
        {"../up/and\\out.txt", ".._up_and_out.txt"},
        {"/absolute", "_absolute"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {"name. ", "name__"},
        {"CON.txt", "_CON.txt"},
        {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"tab\there", "tab_here"},
    };
    for (const auto& Case : Cases)
    {
        const FString Made = RZ_FileNames::MakeValidFileName(Case.Text);
        EXPECT_TRUE(Made.Equals(Case.Expected, ESearchCase::CaseSensitive)) << Case.Text << " -> " << *Made;
        EXPECT_TRUE(FPaths::IsValidPathComponent(Made)) << *Made;
    }
}

TEST(GenerationStampTies, ThreeTiedStampsOfWhichTwoOverlapGiveOneGroupAndOnePair)
{
    const FVector At(100.0, 200.0, 0.0);
    // Input order is C, A, B, so the report has to sort. A spans X -100 to 100 and B 50 to 250,
    // which overlap from 50 to 100 with the middle at 75; C lies around 5000 and meets neither.
    TArray<FRZ_VoxelStampRecord> Stamps = {
        Stamp("C/Stamp", At, BoxAround(FVector(5000.0, 0.0, 0.0), 100.0)),
        Stamp("A/Stamp", At, BoxAround(FVector(0.0, 0.0, 0.0), 100.0)),
        Stamp("B/Stamp", At, BoxAround(FVector(150.0, 0.0, 0.0), 100.0)),
        // Same place, another priority: no tie.
        Stamp("D/Stamp", At, BoxAround(FVector(0.0, 0.0, 0.0), 100.0), 7, 1),
    };
    const FRZ_VoxelStampTieReport Report = URZ_VoxelTerrainProbe::BuildTieReport(Stamps, false);
    ASSERT_EQ(Report.Groups.Num(), 1);
    // A group is a pair: Key is the index of its first stamp in Report.Stamps, Value its number of
    // stamps.
    EXPECT_EQ(Report.Groups[0].Value, 3);
    EXPECT_EQ(Report.NumTiedStamps, 3);
    ASSERT_EQ(Report.Overlaps.Num(), 1);
    const FRZ_VoxelStampOverlap& Pair = Report.Overlaps[0];
    // First and Second index the report's own sorted stamps, not the input array, where A comes
    // second.
    EXPECT_EQ(Report.Stamps[Pair.First].Label, FString(TEXT("A/Stamp")));
    EXPECT_EQ(Report.Stamps[Pair.Second].Label, FString(TEXT("B/Stamp")));
    EXPECT_EQ(Pair.Location, FVector(75.0, 0.0, 0.0));
    // Ties are ordered by label within their key.
    EXPECT_EQ(Report.Stamps[Report.Groups[0].Key].Label, FString(TEXT("A/Stamp")));
}

TEST(GenerationStampTies, PropertyHashesSplitTiesUnlessIgnored)
{
    const FVector At(0.0, 0.0, 0.0);
    // Same place, priority and bounds, so the hashes 1 and 2 alone decide: compared, they keep the
    // stamps apart; ignored, they leave one tie with one overlapping pair.
    const TArray<FRZ_VoxelStampRecord> Stamps = {Stamp("A/Stamp", At, BoxAround(At, 10.0), 1), Stamp("B/Stamp", At, BoxAround(At, 10.0), 2)};
    EXPECT_EQ(URZ_VoxelTerrainProbe::BuildTieReport(Stamps, false).Groups.Num(), 0);
    const FRZ_VoxelStampTieReport Ignored = URZ_VoxelTerrainProbe::BuildTieReport(Stamps, true);
    ASSERT_EQ(Ignored.Groups.Num(), 1);
    EXPECT_EQ(Ignored.Overlaps.Num(), 1);
}

TEST_F(FGenerationDiagnostics, TheTieReportLogsTheStampsOfTheWorldAndProbesTheirOverlapInModeTwo)
{
    UWorld* World = MakeWorld(9);
    SetCVar(TEXT("tw.Voxel.TerrainProbe.Enabled"), TEXT("0"));
    SetCVar(TEXT("tw.Voxel.StampTies.Mode"), TEXT("2"));
    // The probe of a pair covers 2000 cm in steps of 500 cm, which is 5 x 5 = 25 samples.
    SetCVar(TEXT("tw.Voxel.StampTies.ProbeHalfExtentCm"), TEXT("1000"));
    SetCVar(TEXT("tw.Voxel.StampTies.ProbeSpacingCm"), TEXT("500"));
    // Semicolons separate the labels. STAGE matches stage End by a part of it and without regard
    // to case, which brings the stamp key lines into the log.
    SetCVar(TEXT("tw.Voxel.StampTies.DumpLabels"), TEXT("nothing;STAGE"));
    const FVector At(1000.0, 0.0, 0.0);
    // Three stamps alike in place and properties form one group, and three stamps make 3 x 2 / 2 =
    // 3 pairs, hence three pair probes.
    for (int32 Index = 0; Index < 3; ++Index)
    {
        AVoxelStampActor* Actor = World->SpawnActor<AVoxelStampActor>(AVoxelStampActor::StaticClass(), At, FRotator::ZeroRotator);
        TSharedPtr<FVoxelHeightGraphStamp> Height = MakeShared<FVoxelHeightGraphStamp>();
        Actor->GetStampComponent()->SetStamp(Height);
    }
    FLogCapture Capture;
    // Run is called directly because Probe would keep just the terrain probe lines and drop the
    // tie report.
    URZ_VoxelTerrainProbe::Run(World, TEXT("stage End"));
    Settle();
    EXPECT_EQ(Capture.Count(TEXT("Voxel stamp key 'stage End': layer None, priority 0, blend 0, at X=1000.000 Y=0.000 Z=0.000, hash ")), 3);
    EXPECT_TRUE(Capture.Contains(TEXT("Voxel stamp ties 'stage End': group 1, 3 stamps, layer None, priority 0, blend 0, at X=1000.000 Y=0.000 Z=0.000")));
    EXPECT_TRUE(Capture.Contains(LogTarnwickName, ELogVerbosity::Display,
                                 TEXT("Voxel stamp ties 'stage End': 3 stamps, 1 tie groups holding 3 stamps, 3 overlapping tied pairs.")));
    EXPECT_TRUE(Capture.Contains(TEXT("Voxel stamp ties 'stage End': overlapping pair 1 at X=1000.000 Y=0.000 Z=")));
    // Mode 2 probes around each pair (the probe switch only governs the probe of the label itself).
    EXPECT_TRUE(Capture.Contains(TEXT("Voxel terrain probe 'stage End tie 1 at 1000,0': 25 samples, 20 m square at 5 m spacing")));
    EXPECT_EQ(Capture.Count(TEXT("(explicit), layer None: height CRC")), 3);
}

TEST_F(FGenerationDiagnostics, TheConsoleCommandProbesTheWorldItRunsIn)
{
    UWorld* World = MakeWorld(9);
    SetCVar(TEXT("tw.Voxel.TerrainProbe.HalfExtentCm"), TEXT("1000"));
    SetCVar(TEXT("tw.Voxel.TerrainProbe.SpacingCm"), TEXT("100"));
    IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject(TEXT("tw.Voxel.TerrainProbe.Run"));
    ASSERT_NE(Object, nullptr);
    ASSERT_NE(Object->AsCommand(), nullptr);
    FLogCapture Capture;
    FOutputDeviceNull Null;
    FOutputDevice* Ar = &Null;
    // Without arguments the label is console; several arguments are joined by a space. Both
    // queries are started before Settle, and the output device can discard its text because the
    // results go to the log.
    Object->AsCommand()->Execute({}, World, *Ar);
    Object->AsCommand()->Execute({TEXT("stage"), TEXT("End")}, World, *Ar);
    Settle();
    EXPECT_TRUE(Capture.Contains(TEXT("Voxel terrain probe 'console': 441 samples")));
    EXPECT_TRUE(Capture.Contains(TEXT("Voxel terrain probe 'stage End': 441 samples")));
}

TEST(GenerationMemoryLine, ReportsMegabytesOfUsedPeakAndAvailableMemory)
{
    FRZ_MemorySnapshot Snapshot;
    // Bytes are divided by 2 to the 20th and the rest dropped, so 3 MB and 12345 bytes read as 3
    // MB.
    Snapshot.UsedPhysical = (3ull << 20) + 12345;
    Snapshot.PeakUsedPhysical = 5ull << 20;
    Snapshot.AvailablePhysical = 70000ull << 20;
    EXPECT_TRUE(RZ_GenerationMemory::FormatMemoryLine(TEXT("stage Begin"), Snapshot)
                    .Equals(TEXT("Memory 'stage Begin': used 3 MB, peak 5 MB, available 70000 MB"), ESearchCase::CaseSensitive));

    const FRZ_MemorySnapshot Live = FRZ_MemorySnapshot::Capture();
    EXPECT_GT(Live.UsedPhysical, 0u);
    EXPECT_GE(Live.PeakUsedPhysical, Live.UsedPhysical / 2);
    FLogCapture Capture;
    RZ_GenerationMemory::LogMemoryLine(TEXT("after Generate Foliage"));
    // The figures change from run to run, so the text is checked up to the first of them.
    EXPECT_TRUE(Capture.Contains(LogTarnwickName, ELogVerbosity::Display, TEXT("Memory 'after Generate Foliage': used ")));
}

TEST(GenerationSampleRequest, PointsLieOnTheWorldAlignedLattice)
{
    FRZ_VoxelSampleSettings Settings;
    // The area spans X 50 to 250 and Y -150 to 50. Multiples of the step inside it are 100 and 200
    // on X, -100 and 0 on Y; the centre itself is no sample. Y varies fastest in the expected
    // order.
    Settings.Center = FVector2D(150.0, -50.0);
    Settings.HalfExtent = FVector2D(100.0, 100.0);
    Settings.Step = 100.0f;
    const TArray<FVector> Points = URZ_BiomeDistributionWorldSubsystem::MakeSamplePoints(Settings);
    const TArray<FVector> Expected = {FVector(100.0, -100.0, 0.0), FVector(100.0, 0.0, 0.0), FVector(200.0, -100.0, 0.0),
                                      FVector(200.0, 0.0, 0.0)};
    EXPECT_EQ(Points, Expected);

    // A step of 0 has no lattice and yields no points, rather than a loop that never advances.
    Settings.Step = 0.0f;
    EXPECT_EQ(URZ_BiomeDistributionWorldSubsystem::MakeSamplePoints(Settings).Num(), 0);
}
