// The foliage view over partition actors built in the test: the keys of removal records (by id, by
// list position before ids arrive), the meshes they are grouped by, the eleven details of a selected
// record, the "Foliage replacement" table, and the hook's world and layer conditions.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Construction/RZ_StructureGridActor.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Foliage/RZ_FoliagePartitionActor.h"
#include "GameWorldTestFixture.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Providers/RZ_WorldDebugFoliageView.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// Soft paths used as text: the tests expect the same string back as the mesh key, the row key and
// the "Original mesh" detail. The label is the asset name after the dot. The detail test expects
// this mesh to be reported as not resident.
const TCHAR* const FernPath = TEXT("/Game/Environment/Foliage/SM_Fern.SM_Fern");
const TCHAR* const GrassPath = TEXT("/Game/Environment/Foliage/SM_Grass.SM_Grass");

// One removal record of a partition built in the test. The list's items are made in place: a copied
// item loses its replication id.
struct FRemoval
{
    // INDEX_NONE (-1) stands for a record that has no id yet, which the view keys by its place in
    // the list.
    int32 Id = INDEX_NONE;
    FVector At = FVector::ZeroVector;
    // A null mesh leaves the record's soft pointer unset, which leads to the unassigned group.
    const TCHAR* Mesh = FernPath;
};

// Builds a record outside any partition. The grouping test hands it straight to
// FindOrAddFoliageMesh, where the expected results depend on the mesh and not on the id.
FRZ_ReplacedInstance Removal(int32 Id, const FVector& At, const TCHAR* Mesh = FernPath)
{
    FRZ_ReplacedInstance Record;
    Record.ReplicationID = Id;
    Record.Location = At;
    if (Mesh) Record.Mesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(Mesh));
    return Record;
}

// The pointers lead into Frame.Entries, so the frame must outlive them and its entries must not be
// added to or removed meanwhile. The filter matters for whole captures, which can also hold
// construction entries.
TArray<const FRZ_WorldDebugEntry*> FoliageEntries(const FRZ_WorldDebugFrame& Frame)
{
    TArray<const FRZ_WorldDebugEntry*> Found;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (Entry.Layer == ELayer::Foliage) Found.Add(&Entry);
    }
    return Found;
}

// Returns copies in entry order, so the keys stay usable after a temporary frame is gone and the
// order can be compared too.
TArray<FString> FoliageKeys(const FRZ_WorldDebugFrame& Frame)
{
    TArray<FString> Keys;
    for (const FRZ_WorldDebugEntry* Entry : FoliageEntries(Frame)) Keys.Add(Entry->Key);
    return Keys;
}

// Gives a pointer into Table.Rows, or null when no row has the key, so callers assert on it before
// reading. The table must stay alive as long as the pointer is used.
const FRZ_WorldDebugStatRow* FoliageRow(const FRZ_WorldDebugStatGroup& Table, const FString& Key)
{
    return Table.Rows.FindByPredicate([&Key](const FRZ_WorldDebugStatRow& Row) { return Row.Key == Key; });
}

class FFoliageViewTest : public FGameWorldTest
{
protected:
    // The name becomes part of the path name that prefixes every record key, and is also the
    // expected ContextName. It has to be unique in its world, since spawning under a taken name is
    // an error.
    ARZ_FoliagePartitionActor* SpawnPartition(UWorld* InWorld, const TCHAR* Name, std::initializer_list<FRemoval> Removals)
    {
        FActorSpawnParameters Parameters;
        Parameters.Name = FName(Name);
        ARZ_FoliagePartitionActor* Partition =
            InWorld->SpawnActor<ARZ_FoliagePartitionActor>(ARZ_FoliagePartitionActor::StaticClass(), FTransform(), Parameters);
        // EXPECT is used because the ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_NE(Partition, nullptr);
        if (!Partition) return nullptr;
        for (const FRemoval& Each : Removals)
        {
            FRZ_ReplacedInstance& Record = Partition->ReplacedInstances.ReplacedInstanceList.AddDefaulted_GetRef();
            // The id is written directly and the item is not marked dirty, because marking would
            // assign an id to an item at -1 and the keys by position could not be tested.
            Record.ReplicationID = Each.Id;
            Record.Location = Each.At;
            if (Each.Mesh) Record.Mesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(Each.Mesh));
        }
        return Partition;
    }
    ARZ_FoliagePartitionActor* SpawnPartition(const TCHAR* Name, std::initializer_list<FRemoval> Removals)
    {
        return SpawnPartition(World, Name, Removals);
    }

    // Calls the view directly, past the hook, so neither the layer mask nor the world type plays a
    // part here. With no sink and no table set, the observations land in Frame.Entries.
    FRZ_WorldDebugFrame Capture(const FRZ_WorldDebugQuery& Query, const FBox2D& Bounds = FBox2D(FVector2D(-100.0, -100.0), FVector2D(100.0, 100.0)))
    {
        FRZ_WorldDebugFrame Frame;
        Frame.Query = Query;
        CaptureFoliageView(World, Frame, Bounds);
        return Frame;
    }

    // The statistics pass over the whole world into a fresh foliage table.
    FRZ_WorldDebugStatGroup Stats()
    {
        FRZ_WorldDebugFrame Frame;
        // The table has to be in the frame before the capture, as the view fills in its rows. A
        // fresh one for each call keeps counts from adding up between calls.
        Frame.Stats.Add(FoliageReplacementStatGroup());
        // An observation sent to this sink fails the test.
        Frame.EntrySink = [](FRZ_WorldDebugEntry&&) { ADD_FAILURE() << "the statistics pass adds no observations"; };
        // Wide enough for ordinary map positions but still finite: a record at X = 2e15 lies
        // outside and is not counted.
        CaptureFoliageView(World, Frame, FBox2D(FVector2D(-1e15, -1e15), FVector2D(1e15, 1e15)));
        return Frame.Stats[0];
    }
};
}

TEST_F(FFoliageViewTest, RecordsAreKeyedByTheirIdOrTheirPlaceInTheListAndOnlyThoseInsideAreObserved)
{
    // The second record sits exactly on a corner of the default bounds and the third, at X = 500,
    // is outside. The fourth must keep index 3, not 2: the position is the one in the whole list,
    // not among the observed records.
    ARZ_FoliagePartitionActor* Fresh = SpawnPartition(TEXT("FreshPartition"), {FRemoval{-1, FVector(0.0, 0.0, 0.0)}, FRemoval{-1, FVector(100.0, -100.0, 0.0)},
                                                                              FRemoval{-1, FVector(500.0, 0.0, 0.0)}, FRemoval{-1, FVector(1.0, 1.0, 1.0)}});
    ARZ_FoliagePartitionActor* Replicated = SpawnPartition(TEXT("ReplicatedPartition"), {FRemoval{12, FVector(0.0, 0.0, 0.0)}, FRemoval{12, FVector(2.0, 0.0, 0.0)}});
    // A partition with an empty list must add no keys to the result.
    SpawnPartition(TEXT("EmptyPartition"), {});
    const FString F = Fresh->GetPathName();
    const FString R = Replicated->GetPathName();

    const FRZ_WorldDebugFrame Frame = Capture(FRZ_WorldDebugQuery());
    EXPECT_EQ(FoliageKeys(Frame), TArray<FString>({F + TEXT(":replacement:index:0"), F + TEXT(":replacement:index:1"), F + TEXT(":replacement:index:3"),
                                              R + TEXT(":replacement:id:12"), R + TEXT(":replacement:id:12")}))
        << "the edge is inside, beyond it is not; two records of one id give equal keys";

    // The array of pointers is a temporary, but the entry itself belongs to Frame, so the
    // reference stays valid to the end of the test.
    const FRZ_WorldDebugEntry& First = *FoliageEntries(Frame)[0];
    EXPECT_EQ(First.Label, TEXT("SM_Fern"));
    EXPECT_EQ(First.StatsRowKey, FernPath);
    EXPECT_EQ(First.ContextName, TEXT("FreshPartition"));
    EXPECT_EQ(First.ContentSummary, TEXT("Instance removal record"));
    EXPECT_EQ(First.State, ERZ_WorldDebugState::Present);
    // The observation is not active, although the statistics table counts such a record under
    // "Active" as well as "Observed".
    EXPECT_FALSE(First.bActive);
    EXPECT_TRUE(First.ReceiptKey.IsEmpty());
    EXPECT_TRUE(First.Command.IsEmpty());
    EXPECT_TRUE(First.Facts.IsEmpty()) << "nothing is selected";
    EXPECT_EQ(First.Object.Get(), Fresh);

    // Once the list assigns ids the keys change, so a selection made by position is lost.
    Fresh->ReplacedInstances.ReplacedInstanceList[0].ReplicationID = 3;
    FRZ_WorldDebugQuery Selected;
    // The old key of the same record. The capture no longer produces it, since the id now takes
    // precedence over the position.
    Selected.SelectedKey = F + TEXT(":replacement:index:0");
    EXPECT_EQ(FoliageKeys(Capture(Selected))[0], F + TEXT(":replacement:id:3"));
}

TEST_F(FFoliageViewTest, RecordsWithoutAMeshShareTheUnassignedMesh)
{
    FRZ_WorldDebugFoliageSnapshot Snapshot;
    const FRZ_ReplacedInstance Fern = Removal(1, FVector::ZeroVector, FernPath);
    const FRZ_ReplacedInstance Unset = Removal(2, FVector::ZeroVector, nullptr);
    const FRZ_ReplacedInstance AlsoUnset = Removal(3, FVector::ZeroVector, nullptr);
    // The result is an index into Snapshot.Meshes. The sequence is fern 0, unset 1, unset again 1,
    // fern again 0: a known mesh returns its first index even when the record's id differs.
    EXPECT_EQ(FindOrAddFoliageMesh(Snapshot, Fern), 0);
    EXPECT_EQ(FindOrAddFoliageMesh(Snapshot, Unset), 1);
    EXPECT_EQ(FindOrAddFoliageMesh(Snapshot, AlsoUnset), 1);
    EXPECT_EQ(FindOrAddFoliageMesh(Snapshot, Removal(4, FVector::ZeroVector, FernPath)), 0);
    ASSERT_EQ(Snapshot.Meshes.Num(), 2);
    EXPECT_EQ(Snapshot.Meshes[0].Key, FernPath);
    EXPECT_EQ(Snapshot.Meshes[0].Label, TEXT("SM_Fern"));
    // A fixed key stands in for the missing path, so records without a mesh still meet in one
    // group while Path itself stays null.
    EXPECT_EQ(Snapshot.Meshes[1].Key, TEXT("unassigned-mesh"));
    EXPECT_EQ(Snapshot.Meshes[1].Label, TEXT("Unknown foliage mesh"));
    EXPECT_TRUE(Snapshot.Meshes[1].Path.IsNull());
}

TEST_F(FFoliageViewTest, TheSelectedRecordAloneGetsItsElevenFactsWhateverTheCase)
{
    // An object that exists in memory, so the soft pointer to it resolves and the record reports
    // its mesh as resident without loading an asset.
    UStaticMesh* Loaded = NewObject<UStaticMesh>(GetTransientPackage(), FName(TEXT("FoliageViewLoadedMesh")));
    ARZ_FoliagePartitionActor* Partition =
        SpawnPartition(TEXT("DetailPartition"), {FRemoval{5, FVector(1.0, 2.0, 3.0)}, FRemoval{6, FVector::ZeroVector}, FRemoval{7, FVector::ZeroVector, nullptr}});
    FRZ_ReplacedInstance& Resident = Partition->ReplacedInstances.ReplacedInstanceList[0];
    Resident.Mesh = TSoftObjectPtr<UStaticMesh>(Loaded);
    // A yaw of 270 comes back from a quaternion as about -90, which shows whether the printed
    // rotation has made that trip.
    Resident.Rotation = FRotator(0.0, 270.0, 0.0);
    Resident.Scale = FVector(1.5, 2.0, 0.25);
    const FString Name = Partition->GetPathName();
    // The expected angles are computed by the same conversion rather than typed in, because six
    // printed decimals would expose any rounding difference.
    const FRotator Normalized = Resident.Rotation.Quaternion().Rotator();

    struct FCase
    {
        FString Selected;
        FString Mesh;
        const TCHAR* ResidentText;
        FString Rotation;
        FString Scale;
    };
    // The first case selects by an upper-case key. The other two records were given no rotation or
    // scale, so they show the defaults, zero angles and a scale of one. The last has no mesh and
    // reads "Unset" instead of a path.
    const FCase Cases[] = {
        {(Name + TEXT(":REPLACEMENT:ID:5")).ToUpper(), FSoftObjectPath(Loaded).ToString(), TEXT("Yes"),
         FString::Printf(TEXT("P=%f Y=%f R=%f"), Normalized.Pitch, Normalized.Yaw, Normalized.Roll), TEXT("X=1.500 Y=2.000 Z=0.250")},
        {Name + TEXT(":replacement:id:6"), FernPath, TEXT("No"), TEXT("P=0.000000 Y=0.000000 R=0.000000"), TEXT("X=1.000 Y=1.000 Z=1.000")},
        {Name + TEXT(":replacement:id:7"), TEXT("Unset"), TEXT("No"), TEXT("P=0.000000 Y=0.000000 R=0.000000"), TEXT("X=1.000 Y=1.000 Z=1.000")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(*Case.Selected);
        FRZ_WorldDebugQuery Query;
        Query.SelectedKey = Case.Selected;
        const FRZ_WorldDebugFrame Frame = Capture(Query);
        int32 WithFacts = 0;
        for (const FRZ_WorldDebugEntry* Entry : FoliageEntries(Frame))
        {
            if (Entry->Facts.IsEmpty()) continue;
            ++WithFacts;
            // The entry keeps its own spelling of the key and does not take over that of the
            // query, so the comparison ignores case.
            EXPECT_TRUE(Entry->Key.Equals(Case.Selected, ESearchCase::IgnoreCase));
            TArray<FString> Facts;
            for (const FRZ_WorldDebugFact& Fact : Entry->Facts)
            {
                // Joining label and value lets a single array comparison check the number, the
                // order and the text of the details.
                Facts.Add(Fact.Label + TEXT("|") + Fact.Value);
                EXPECT_EQ(Fact.Severity, ERZ_WorldDebugSeverity::Normal);
                EXPECT_TRUE(Fact.bShowInInspector);
                EXPECT_FALSE(Fact.bRetainInSummary);
            }
            EXPECT_EQ(Facts, TArray<FString>({TEXT("Record|Instance removal"), TEXT("Original mesh|") + Case.Mesh,
                                              FString(TEXT("Mesh asset resident|")) + Case.ResidentText, TEXT("Original rotation|") + Case.Rotation,
                                              TEXT("Original scale|") + Case.Scale, TEXT("Partition actor|") + Name,
                                              TEXT("Partition class|/Script/TarnwickGame.RZ_FoliagePartitionActor"), TEXT("Partition records|3"),
                                              TEXT("Original instance ID|Not retained"), TEXT("Live replacement actor|Not tracked"),
                                              TEXT("Restore deadline|Unavailable")}));
        }
        // Without this count the loop would pass even if no record had received any details.
        EXPECT_EQ(WithFacts, 1);
    }
}

TEST_F(FFoliageViewTest, TheTableHasARowPerMeshCountingAnIdOncePerPartitionAndRecordsOutsideTheMap)
{
    // Fern adds three here: the two records with id 4 count once, and the two at -1 count
    // separately because they have no id to share. The second partition's id 4 adds one more, as
    // ids are compared within a partition, which makes 4.
    ARZ_FoliagePartitionActor* First = SpawnPartition(TEXT("FirstPartition"), {FRemoval{4, FVector(5000.0, 6000.0, 7.0)}, FRemoval{4, FVector(1.0, 0.0, 0.0)},
                                                                              FRemoval{-1, FVector(2.0, 0.0, 0.0)}, FRemoval{-1, FVector(3.0, 0.0, 0.0)},
                                                                              FRemoval{8, FVector(0.0, 0.0, 0.0), nullptr}});
    // Grass ends at 1: id 9 is counted, while id 10 at X = 2e15 is beyond the bounds that Stats
    // passes.
    SpawnPartition(TEXT("SecondPartition"), {FRemoval{4, FVector(0.0, 0.0, 0.0)}, FRemoval{9, FVector(0.0, 0.0, 0.0), GrassPath},
                                             FRemoval{10, FVector(2e15, 0.0, 0.0), GrassPath}});
    const FRZ_WorldDebugStatGroup Table = Stats();
    ASSERT_EQ(Table.Rows.Num(), 3);

    struct FCase
    {
        const TCHAR* Key;
        const TCHAR* Label;
        int32 Count;
        FString SelectionKey;
        FVector Position;
    };
    const FString F = First->GetPathName();
    const FCase Cases[] = {
        {FernPath, TEXT("SM_Fern"), 4, F + TEXT(":replacement:id:4"), FVector(5000.0, 6000.0, 7.0)},
        {TEXT("unassigned-mesh"), TEXT("Unknown foliage mesh"), 1, F + TEXT(":replacement:id:8"), FVector::ZeroVector},
        {GrassPath, TEXT("SM_Grass"), 1, TEXT(""), FVector::ZeroVector},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Key);
        const FRZ_WorldDebugStatRow* Row = FoliageRow(Table, Case.Key);
        ASSERT_NE(Row, nullptr);
        EXPECT_EQ(Row->Label, Case.Label);
        EXPECT_EQ(Row->GetCount(TEXT("Observed")), Case.Count);
        EXPECT_EQ(Row->GetCount(TEXT("Active")), Case.Count);
        EXPECT_EQ(Row->GetCount(TEXT("Pending")), 0);
        // Checked besides the zero count, to tell a stored zero from a column that has no value.
        EXPECT_TRUE(Row->HasValue(TEXT("Pending")));
        EXPECT_EQ(Row->Note, TEXT("Instance removal record"));
        EXPECT_TRUE(Row->bHasPosition);
        // The grass row comes from the second partition, so the path and position checks below,
        // written for the first, do not apply to it.
        if (Case.SelectionKey.IsEmpty()) continue;
        EXPECT_EQ(Row->SelectionKey, Case.SelectionKey) << "from the first counted record";
        EXPECT_EQ(Row->ObjectPath, F);
        // The first of the two records with id 4 supplies the position; the later duplicate at (1,
        // 0, 0) must not replace it.
        EXPECT_EQ(Row->Position, Case.Position);
    }
    // The bounds shrink to the single point (4000, 5000), and no record lies there. The record at
    // (5000, 6000) still counts in the table above, because the statistics pass uses its own wide
    // bounds.
    EXPECT_TRUE(Capture(FRZ_WorldDebugQuery(), FBox2D(FVector2D(4000.0, 5000.0), FVector2D(4000.0, 5000.0))).Entries.IsEmpty())
        << "the far record has no observation in a small map area, yet it is counted";
}

TEST_F(FFoliageViewTest, NoPartitionWithRecordsLeavesTheTableWithoutRows)
{
    SpawnPartition(TEXT("EmptyPartition"), {});
    EXPECT_TRUE(Stats().Rows.IsEmpty());
    EXPECT_TRUE(Capture(FRZ_WorldDebugQuery()).Entries.IsEmpty());
}

// The hook in whole captures: the Foliage bit and a game world decide; the editor world's capture
// skips the view while the construction view still runs there.
TEST_F(FFoliageViewTest, CapturesRunTheViewOnlyInAGameWorldAskingForTheLayer)
{
    SpawnPartition(TEXT("GamePartition"), {FRemoval{1, FVector::ZeroVector}});
    const FBox2D Bounds(FVector2D(-100.0, -100.0), FVector2D(100.0, 100.0));
    FRZ_WorldDebugQuery Query;
    // Asks the whole capture for its tables; the same frame must then carry both the observation
    // and the row.
    Query.bStats = true;
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, Bounds, Query);
    EXPECT_EQ(FoliageKeys(Frame).Num(), 1);
    const FRZ_WorldDebugStatGroup* Table = Frame.Stats.FindByPredicate([](const FRZ_WorldDebugStatGroup& Group) { return Group.Layer == 4; });
    ASSERT_NE(Table, nullptr);
    ASSERT_EQ(Table->Rows.Num(), 1) << "the hook runs in the statistics capture";
    EXPECT_EQ(Table->Rows[0].GetCount(TEXT("Observed")), 1);

    FRZ_WorldDebugQuery Without;
    // Clears one bit and leaves the other layers requested, so the missing keys can be put down to
    // the Foliage bit.
    Without.LayerMask = RZWorldDebug::AllLayersMask & ~RZWorldDebug::LayerBit(ELayer::Foliage);
    EXPECT_TRUE(FoliageKeys(FRZ_WorldDebugCapture::Capture(World, Bounds, Without)).IsEmpty());

    UWorld* Editor = UWorld::CreateWorld(EWorldType::Editor, false, FName(TEXT("FoliageEditorMap")));
    ASSERT_NE(Editor, nullptr);
    Editor->InitWorld();
    // The record lies inside the bounds and would be observed in a game world, so its absence
    // below comes from the world type.
    SpawnPartition(Editor, TEXT("EditorPartition"), {FRemoval{1, FVector::ZeroVector}});
    // The control for the editor case: a construction entry proves that the capture did run on
    // this world and that the empty foliage result is not just an empty frame.
    ARZ_StructureGridActor* Grid = Editor->SpawnActor<ARZ_StructureGridActor>(ARZ_StructureGridActor::StaticClass(), FTransform(), FActorSpawnParameters());
    ASSERT_NE(Grid, nullptr);
    FStructureRecord Piece;
    Piece.StructureId = FStructureId(1);
    Grid->StructureRecords.Items.Add(Piece);
    const FRZ_WorldDebugFrame EditorFrame = FRZ_WorldDebugCapture::Capture(Editor, Bounds, FRZ_WorldDebugQuery());
    EXPECT_TRUE(FoliageKeys(EditorFrame).IsEmpty()) << "no foliage view in the editor world";
    EXPECT_TRUE(EditorFrame.Entries.ContainsByPredicate([](const FRZ_WorldDebugEntry& Entry) { return Entry.Layer == ELayer::Construction; }))
        << "the construction view runs there";
    // The test created this world itself, apart from the fixture's World, so it also destroys it.
    // The false matches the one given to CreateWorld: the engine was not told of the world.
    Editor->DestroyWorld(false);
}
