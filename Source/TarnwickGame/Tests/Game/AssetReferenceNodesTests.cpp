/*
 * Checks how references to assets are exchanged for versioned snapshot copies, and which save
 * version a partition cell uses for that. The early tests cover the path helpers, the exchange on
 * bare metadata and the nodes' behaviour on input they cannot use. The later ones run the snapshot
 * node for cells in a real world, where the game state's save component keeps the version each
 * cell was first generated under. The current version comes from settings shared by the whole
 * process, so the fixture saves them before a test and puts them back afterwards.
 */
#include "Engine/URL.h"
#include "Engine/World.h"
#include "PCG/RZ_PCGSaveComponent.h"
#include "Game/TarnwickGameState.h"
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGAssetReferenceNodes.h"
#include "PCGComponent.h"
#include "PCGNodeTestFixture.h"
#include "PCGPartitionActor.h"
#include "RZ_SaveSettings.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST(SnapshotAssets, PathsAndNames)
{
    // The asset name makes up the folder, and with the version added it forms both the package
    // name and the object name after the dot.
    EXPECT_EQ(RZSnapshotAssets::VersionedPath(TEXT("Rock01"), 1234), TEXT("/Game/Versioning/Rock01/Rock01_CL-1234.Rock01_CL-1234"));
    // The name is what follows the dot in the last path segment, cut off before a colon that
    // starts a subobject. Without such a dot there is no name: in "/Game/Props.x/Rock01" the dot
    // belongs to a folder, so the result is empty.
    const TPair<const TCHAR*, const TCHAR*> Names[] = {
        {TEXT("/Game/Props/Rock01.Rock01"), TEXT("Rock01")},
        {TEXT("/Game/Props/Rock01.Rock01:Sub"), TEXT("Rock01")},
        {TEXT("Rock01"), TEXT("")},
        {TEXT("/Game/Props/Rock01"), TEXT("")},
        {TEXT("/Game/Props.x/Rock01"), TEXT("")},
        {TEXT(""), TEXT("")},
    };
    for (const auto& [Path, Name] : Names) EXPECT_EQ(RZSnapshotAssets::AssetNameOfPath(Path), FString(Name)) << Path;
}

std::set<FString>& ExistingSnapshots()
{
    // Made on first use and kept for the rest of the process, so a test assigns a whole new set
    // and does not add to what is there.
    static std::set<FString> Paths;
    return Paths;
}

// Handed over by address and without any state of its own, which is why the set of known paths is
// reached through a static.
bool SnapshotExistsForTest(const FString& Path)
{
    return ExistingSnapshots().count(Path) > 0;
}

TEST(SnapshotAssets, EveryEntryKeepsItsOwnReference)
{
    UPCGMetadata* Input = NewObject<UPCGMetadata>(GetTransientPackage());
    FPCGMetadataAttribute<FSoftObjectPath>* Meshes = Input->CreateAttribute<FSoftObjectPath>(FName(TEXT("Mesh")), FSoftObjectPath());
    // Holds numbers and not references, to show what happens to an attribute the exchange cannot
    // handle.
    Input->CreateAttribute<float>(FName(TEXT("Weight")), 1.0f);
    const TCHAR* Paths[] = {TEXT("/Game/Props/Rock01.Rock01"), TEXT("/Game/Props/Tree02.Tree02"), TEXT("/Game/Props/Bush03.Bush03")};
    // Every path gets an entry of its own, so the keys are 0, 1 and 2 in the order of the list.
    for (const TCHAR* Path : Paths) Meshes->SetValue(Input->AddEntry(), FSoftObjectPath(Path));
    // Of the three assets just Tree02 has a copy under version 7, and it sits in the middle so
    // that unchanged entries lie on both sides of the changed one.
    ExistingSnapshots() = {RZSnapshotAssets::VersionedPath(TEXT("Tree02"), 7)};

    UPCGMetadata* Output = NewObject<UPCGMetadata>(GetTransientPackage());
    FLogCapture Capture;
    RZSnapshotAssets::ReplaceWithSnapshots(*Input, 7, *Output, &SnapshotExistsForTest);
    ASSERT_EQ(Output->GetNumEntries(), 3);
    const FPCGMetadataAttribute<FSoftObjectPath>* Replaced = Output->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("Mesh")));
    ASSERT_NE(Replaced, nullptr);
    EXPECT_EQ(Replaced->GetValueFromItemKey(0).ToString(), TEXT("/Game/Props/Rock01.Rock01"));
    // Only this entry changes. Writing one result to all entries, or leaving out those without a
    // copy, would fail on its neighbours.
    EXPECT_EQ(Replaced->GetValueFromItemKey(1).ToString(), TEXT("/Game/Versioning/Tree02/Tree02_CL-7.Tree02_CL-7"));
    EXPECT_EQ(Replaced->GetValueFromItemKey(2).ToString(), TEXT("/Game/Props/Bush03.Bush03"));
    // An attribute that holds no references is left out, with a warning naming it.
    EXPECT_FALSE(Output->HasAttribute(FName(TEXT("Weight"))));
    EXPECT_TRUE(Capture.Contains(TEXT("Failed to find or create attribute Weight"), ELogVerbosity::Warning));
}

class FAssetNameNodeTest : public FPCGNodeTest
{
};

TEST_F(FAssetNameNodeTest, NamesTheFirstEntrysAssetAndStopsWithoutTheAttribute)
{
    URZ_GetNameFromSoftObjectPath* Settings = MakeSettings<URZ_GetNameFromSoftObjectPath>();
    // Builds a data set with one string attribute and one entry. The attribute's name is a
    // parameter so that a set can be made that lacks the "MetadataName" the node reads.
    auto MakeSet = [this](const TCHAR* Attribute, const TCHAR* Value) {
        UPCGParamData* Data = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        Data->MutableMetadata()->CreateAttribute<FString>(FName(Attribute), FString())->SetValue(Data->MutableMetadata()->AddEntry(), Value);
        return Data;
    };
    const TArray<FPCGTaggedData> Outputs = Run(Settings,
                                               {{FName(TEXT("InputData")), MakeSet(TEXT("MetadataName"), TEXT("/Game/Props/Rock01.Rock01"))},
                                                {FName(TEXT("InputData")), MakeSet(TEXT("MetadataName"), TEXT("not a path"))}},
                                               FName(TEXT("OutputData")));
    ASSERT_EQ(Outputs.Num(), 2);
    EXPECT_EQ(Outputs[0].Data->ConstMetadata()->GetConstTypedAttribute<FString>(FName(TEXT("Name")))->GetValueFromItemKey(0), TEXT("Rock01"));
    // Text that is no asset path still gives an output, with an empty name. It is a missing
    // attribute that stops the node, as the second run shows.
    EXPECT_EQ(Outputs[1].Data->ConstMetadata()->GetConstTypedAttribute<FString>(FName(TEXT("Name")))->GetValueFromItemKey(0), TEXT(""));

    FLogCapture Capture;
    const TArray<FPCGTaggedData> Stopped = Run(Settings,
                                               {{FName(TEXT("InputData")), MakeSet(TEXT("Other"), TEXT("/Game/A.A"))},
                                                {FName(TEXT("InputData")), MakeSet(TEXT("MetadataName"), TEXT("/Game/B.B"))}},
                                               FName(TEXT("OutputData")));
    // The second input is usable, yet nothing comes out: the node stops at the first input without
    // the attribute and does not skip ahead.
    EXPECT_TRUE(Stopped.IsEmpty());
    EXPECT_TRUE(Capture.Contains(TEXT("MetadataName"), ELogVerbosity::Error));
}

TEST_F(FAssetNameNodeTest, SnapshotNodeNeedsAPartitionCell)
{
    UPCGParamData* Data = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
    Data->MutableMetadata()->CreateAttribute<FSoftObjectPath>(FName(TEXT("Mesh")), FSoftObjectPath())->SetValue(Data->MutableMetadata()->AddEntry(),
                                                                                                              FSoftObjectPath(TEXT("/Game/A.A")));
    FLogCapture Capture;
    // This run has no partition cell behind it. The node then warns and gives no output; the
    // unchanged input is not passed on either.
    EXPECT_TRUE(Run(MakeSettings<URZ_GetSnapshotAssets>(), {{FName(TEXT("In")), Data}}, FName(TEXT("Out"))).IsEmpty());
    EXPECT_TRUE(Capture.Contains(TEXT("Failed to get Partition Actor from Source Component in FRZ_GetSnapshotAssetsElement::ExecuteInternal"), ELogVerbosity::Warning));
}

// A world whose game state keeps the cells' save versions, and partition cells generating in it.
class FSnapshotCellVersionTest : public FPCGNodeTest
{
protected:
    void SetUp() override
    {
        // The class default object, one instance shared by the whole process, so a change to it
        // would reach later tests if it were not undone.
        SaveSettings = GetMutableDefault<URZ_SaveSettings>();
        SavedVersions = SaveSettings->SaveVersions;
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("SnapshotVersionMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        GameState = World->SpawnActor<ATarnwickGameState>();
        ASSERT_NE(GameState, nullptr);
        World->SetGameState(GameState);
        // Records and the tests go through this component without a further check, so the fixture
        // stops here if the game state has none.
        ASSERT_NE(GameState->PCGSaveComponent, nullptr);
        // The only snapshot copy there is: Rock01 under version 1234.
        Keep(NewObject<UPCGParamData>(CreatePackage(TEXT("/Game/Versioning/Rock01/Rock01_CL-1234")), FName(TEXT("Rock01_CL-1234"))));
    }

    void TearDown() override
    {
        // Undoes SetCurrentVersion, which overwrites the whole list.
        SaveSettings->SaveVersions = SavedVersions;
        World->DestroyWorld(false);
        FPCGNodeTest::TearDown();
    }

    void SetCurrentVersion(int32 Version)
    {
        FRZ_SaveVersionInfo Info;
        Info.Version = Version;
        // Replaces the list with a single entry, so the given version is the current one whatever
        // the settings held before.
        SaveSettings->SaveVersions = {Info};
    }

    // The Rock01 reference after the node ran for the cell.
    FString RunForCell(const FIntVector& Cell)
    {
        // A fresh actor for each run, destroyed again below. When two runs for the same
        // coordinates agree on a version, that comes from the record kept for the coordinates and
        // not from the actor.
        APCGPartitionActor* Partition = World->SpawnActor<APCGPartitionActor>();
        Partition->GridCoord = Cell;
        // The partition actor is the component's outer, which is the link from the source
        // component back to the cell.
        UPCGComponent* Component = NewObject<UPCGComponent>(Partition);
        UPCGParamData* Data = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        Data->MutableMetadata()->CreateAttribute<FSoftObjectPath>(FName(TEXT("Mesh")), FSoftObjectPath())->SetValue(
            Data->MutableMetadata()->AddEntry(), FSoftObjectPath(TEXT("/Game/Props/Rock01.Rock01")));
        URZ_GetSnapshotAssets* Settings = MakeSettings<URZ_GetSnapshotAssets>();
        // The context is put together by hand so that the source component can be set; without a
        // cell behind it the node gives no output.
        Context = Settings->GetElement()->CreateContext();
        Context->Settings = Settings;
        Context->SourceComponent = Component;
        Context->InputData.Add(Data, FName(TEXT("In")));
        // True means that the element finished within this one call, so its output can be read
        // straight away.
        EXPECT_TRUE(Settings->GetElement()->Execute(Context.get()));
        const TArray<FPCGTaggedData> Outputs = Context->OutputData.GetInputsByPin(FName(TEXT("Out")));
        Partition->Destroy();
        // The marker equals neither expected path, so a missing output shows up as a readable
        // mismatch and not as an access to an empty array.
        if (Outputs.Num() != 1) return TEXT("<no single output>");
        return Outputs[0].Data->ConstMetadata()->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("Mesh")))->GetValueFromItemKey(0).ToString();
    }

    // Turns each record into x, y, z and version, so that a test can compare the whole list, order
    // included, in one step.
    TArray<TTuple<int32, int32, int32, int32>> Records() const
    {
        TArray<TTuple<int32, int32, int32, int32>> Out;
        for (const FRZ_PCGPartitionSaveVersion& Record : GameState->PCGSaveComponent->PartitionSaveVersions)
        {
            Out.Add(MakeTuple(Record.GridX, Record.GridY, Record.GridZ, Record.SaveVersion.Version));
        }
        return Out;
    }

    URZ_SaveSettings* SaveSettings = nullptr;
    TArray<FRZ_SaveVersionInfo> SavedVersions;
    UWorld* World = nullptr;
    ATarnwickGameState* GameState = nullptr;
};

// The two possible answers of RunForCell. The copy exists under version 1234 alone, so the path
// returned tells which version the node used.
const TCHAR* const VersionedRock = TEXT("/Game/Versioning/Rock01/Rock01_CL-1234.Rock01_CL-1234");
const TCHAR* const PlainRock = TEXT("/Game/Props/Rock01.Rock01");

TEST_F(FSnapshotCellVersionTest, ACellKeepsTheVersionItWasFirstGeneratedUnder)
{
    SetCurrentVersion(1234);
    EXPECT_EQ(RunForCell(FIntVector(1, 2, 0)), VersionedRock);
    // The run itself added the record: the cell's coordinates with the version that was current at
    // the time.
    EXPECT_EQ(Records(), (TArray<TTuple<int32, int32, int32, int32>>{MakeTuple(1, 2, 0, 1234)}));

    // After an update the same cell still generates with the assets of its version; a new cell takes
    // the new version (which has no copy of Rock01) and is appended after the first.
    SetCurrentVersion(1300);
    EXPECT_EQ(RunForCell(FIntVector(1, 2, 0)), VersionedRock);
    // Differs from the first cell just in the sign of x, so it must be treated as a cell of its
    // own.
    EXPECT_EQ(RunForCell(FIntVector(-1, 2, 0)), PlainRock);
    // Asked once more now that a newer record follows the first, so a lookup that took the latest
    // record would give the plain path.
    EXPECT_EQ(RunForCell(FIntVector(1, 2, 0)), VersionedRock);
    EXPECT_EQ(Records(), (TArray<TTuple<int32, int32, int32, int32>>{MakeTuple(1, 2, 0, 1234), MakeTuple(-1, 2, 0, 1300)}));
}

TEST_F(FSnapshotCellVersionTest, AClientUsesTheCurrentVersionWithoutRecordingIt)
{
    // In this role the game state has no authority, which makes the run below behave as on a
    // client.
    GameState->SetRole(ROLE_SimulatedProxy);
    SetCurrentVersion(1234);
    EXPECT_EQ(RunForCell(FIntVector(3, 3, 0)), VersionedRock);
    EXPECT_TRUE(Records().IsEmpty());

    // What the server recorded (replicated to the client) is used there too.
    GameState->PCGSaveComponent->AddPartitionSaveVersion(FIntVector(4, 4, 0), FRZ_SaveVersionInfo{1234});
    SetCurrentVersion(1300);
    EXPECT_EQ(RunForCell(FIntVector(4, 4, 0)), VersionedRock);
    // The same cell gave the snapshot copy under 1234 above. As nothing was recorded for it, it
    // follows the current version, now 1300, for which there is no copy.
    EXPECT_EQ(RunForCell(FIntVector(3, 3, 0)), PlainRock);
    // Just the record added by hand. The runs for both cells left the list as it was.
    EXPECT_EQ(Records().Num(), 1);
}

TEST(PCGSaveComponent, RecordsAreAppendedOnceAndFoundByTheirCell)
{
    // Used without a world or an owner, since adding and finding records needs nothing but the
    // component's own list.
    URZ_PCGSaveComponent* Save = NewObject<URZ_PCGSaveComponent>(GetTransientPackage());
    EXPECT_EQ(Save->FindPartitionSaveVersion(FIntVector(0, 0, 0)), nullptr);
    EXPECT_TRUE(Save->AddPartitionSaveVersion(FIntVector(0, 0, 0), FRZ_SaveVersionInfo{5}));
    // Differs from the first cell in z alone, so all three coordinates have to take part in the
    // comparison.
    EXPECT_TRUE(Save->AddPartitionSaveVersion(FIntVector(0, 0, 1), FRZ_SaveVersionInfo{6}));
    // The false result reports that nothing was stored. The count of 2 and the version 5 found
    // below confirm that the old record was neither doubled nor overwritten.
    EXPECT_FALSE(Save->AddPartitionSaveVersion(FIntVector(0, 0, 0), FRZ_SaveVersionInfo{7})) << "a cell keeps its first version";
    ASSERT_EQ(Save->PartitionSaveVersions.Num(), 2);
    const FRZ_PCGPartitionSaveVersion* Found = Save->FindPartitionSaveVersion(FIntVector(0, 0, 1));
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->SaveVersion.Version, 6);
    EXPECT_EQ(Save->FindPartitionSaveVersion(FIntVector(0, 0, 0))->SaveVersion.Version, 5);
    // With records in the list, an unknown cell still gives null and not the nearest or first one.
    EXPECT_EQ(Save->FindPartitionSaveVersion(FIntVector(1, 0, 0)), nullptr);
}
}
