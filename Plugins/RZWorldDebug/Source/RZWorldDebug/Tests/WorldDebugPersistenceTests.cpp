// The Persistence layer: observations of the world's save-load objects and the comparison of a
// held snapshot with its file, on the worker pool, with its completion on the game thread.

#include "Async/TaskGraphInterfaces.h"
#include "Capture/RZ_WorldDebugPersistence.h"
#include "Misc/QueuedThreadPool.h"
#include "Misc/Paths.h"
#include "RZ_LevelSaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "Session/RZ_WorldDebugSession.h"
#include "WorldDebugTestSupport.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
// A folder of the test's own, removed with it.
struct FScratchFolder
{
    // The name joins process id and test name, so test processes running side by side, and
    // different tests in one process, get separate folders.
    std::filesystem::path Path;
    FScratchFolder()
    {
        const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Path = std::filesystem::temp_directory_path() /
               ("tw_wdpersist_" + std::to_string(static_cast<long long>(::getpid())) + "_" + Info->name());
        // A run that died before its destructor could leave files under the same name if the
        // process id comes round again. Clearing first keeps the folder empty at the start, which
        // the absent-file case relies on.
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~FScratchFolder()
    {
        // The overload taking an error code reports failure without throwing. A destructor is
        // noexcept by default, so a filesystem exception leaving it would end the whole test
        // process.
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
    FString Write(const std::string& Name, const std::string& Bytes) const
    {
        // Binary mode keeps the byte count exact, which the size-limit cases need. The stream is a
        // temporary, so it is flushed and closed at the end of this statement, before a caller can
        // open the returned path.
        std::ofstream(Path / Name, std::ios::binary) << Bytes;
        return FString((Path / Name).string().c_str());
    }
};

// Runs the comparison directly on the calling thread, with no session, pool or completion, so the
// text comes back without the sentence about capture time.
FString Compare(const FString& Path, const FString& Snapshot)
{
    FRZ_WorldDebugPersistenceRequest Request;
    Request.Path = Path;
    Request.Snapshot = Snapshot;
    return CompareWorldDebugPersistenceSnapshot(Request);
}

// Builds the full text of a comparison that went through. Arguments follow the order of the
// sentence: Counts(0, 1, 1) means nothing changed, one key only in the file and one only in the
// snapshot. Session tests use it as a prefix, because a session appends the capture time.
FString Counts(int32 Changed, int32 DiskOnly, int32 MemoryOnly)
{
    return FString::Printf(TEXT("Serialized snapshot / disk: %d changed top-level entries, %d disk-only, %d memory-only. Live UObject fields are not part "
                                "of this comparison."),
                           Changed, DiskOnly, MemoryOnly);
}

// A JSON object padded with blanks to exactly Size bytes.
std::string PaddedObject(size_t Size)
{
    // The seed text is 7 bytes, and the blanks go in just after the opening brace: Size 10 inserts
    // 3 and gives {   "A":1}. Size must be at least 7, since the unsigned subtraction would
    // otherwise wrap to a huge count.
    std::string Text = "{\"A\":1}";
    Text.insert(1, Size - Text.size(), ' ');
    return Text;
}
}

TEST(WorldDebugPersistenceCompare, FilesAgainstSnapshots)
{
    FScratchFolder Folder;
    struct FCase
    {
        const char* Name;
        std::string Disk;
        const char* Snapshot;
        FString Expected;
    };
    // In the first case "A" and "a" pair up as one key with equal values, leaving B disk-only and
    // C memory-only. A difference deep inside a value counts once, for its top-level key, and the
    // number 1 differs from the string "1". 33554432 is 32 * 1024 * 1024, so a file of exactly the
    // limit is still compared and one byte more is refused.
    const FCase Cases[] = {
        {"case-keys.json", R"({"A":1,"B":2})", R"({"a":1,"C":3})", Counts(0, 1, 1)},
        {"changed.json", R"({"A":1,"B":2})", R"({"A":2,"B":2})", Counts(1, 0, 0)},
        {"nested.json", R"({"A":{"x":[1,2,{"y":"z"}]},"B":"t"})", R"({"A":{"x":[1,2,{"y":"Z"}]},"B":"t"})", Counts(1, 0, 0)},
        {"types.json", R"({"A":1,"B":true})", R"({"A":"1","B":true})", Counts(1, 0, 0)},
        {"equal.json", R"({"A":1,"SaveFiles":{}})", R"({"A":1,"SaveFiles":{}})", Counts(0, 0, 0)},
        {"exact.json", PaddedObject(33554432), R"({"A":1})", Counts(0, 0, 0)},
        {"over.json", PaddedObject(33554433), R"({"A":1})", TEXT("Not compared: file exceeds the 32 MiB debug read limit.")},
        {"bad-snapshot.json", R"({"A":1})", R"({"A":)", TEXT("Not compared: invalid JSON snapshot.")},
        {"array.json", R"({"A":1})", R"([1,2])", TEXT("Not compared: invalid JSON snapshot.")},
        {"damaged.json", "{\"A\":1,\x01", R"({"A":1})", TEXT("Not compared: invalid JSON snapshot. Disk file: it is damaged: it is not a JSON object.")},
    };
    for (const FCase& Case : Cases)
    {
        const FString Path = Folder.Write(Case.Name, Case.Disk);
        EXPECT_EQ(Compare(Path, Case.Snapshot), Case.Expected) << Case.Name;
    }
    EXPECT_EQ(Compare(FString((Folder.Path / "absent.json").string().c_str()), TEXT("{}")), TEXT("Disk file absent. No equality claim."));
}

class FWorldDebugPersistenceTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        Scratch = std::make_unique<FScratchFolder>();
        // Set before the base SetUp, so that anything it or the test derives from the saved
        // directory lands in the scratch folder.
        FPaths::SetProjectSavedDir(FString(Scratch->Path.string().c_str()) + TEXT("/"));
        FWorldDebugWorldTest::SetUp();
    }
    void TearDown() override
    {
        // The world goes down first, while its saved directory still exists; only then is the
        // folder deleted.
        FWorldDebugWorldTest::TearDown();
        Scratch.reset();
    }
    // The order matters: the worker job queues its completion for the game thread, so the pool
    // must be idle before that queue is drained. The other way round, the drain could find nothing
    // and leave the completion pending.
    static void FinishJobs()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }
    URZ_LevelSaveLoadObject* SaveWorld(const FString& Slot)
    {
        URZ_LevelSaveLoadObject* Save = NewObject<URZ_LevelSaveLoadObject>(URZ_SaveSubsystem::Get());
        Save->Initialize(World, Slot, nullptr, TEXT(""));
        Save->Save();
        FinishJobs();
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. After a failed save the object is still returned and the test goes on.
        EXPECT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
        return Save;
    }
    // Fills the session by hand instead of going through its own capture. The frame is captured
    // with the object already selected, and the same key goes into the session, so the selected
    // entry can be found in that frame.
    URZ_WorldDebugSession* SessionSelecting(URZ_SaveLoadObject* Object)
    {
        URZ_WorldDebugSession* Session = NewObject<URZ_WorldDebugSession>();
        FRZ_WorldDebugQuery Query;
        Query.SelectedKey = WorldDebugObjectKey(Object);
        Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Persistence);
        Session->CurrentFrame = CaptureAll(Query);
        Session->SelectedKey = Query.SelectedKey;
        return Session;
    }
    std::unique_ptr<FScratchFolder> Scratch;
};

TEST_F(FWorldDebugPersistenceTest, ObservationsOfTheWorldsSaveObjects)
{
    URZ_LevelSaveLoadObject* Save = SaveWorld(TEXT("PersistSlot"));
    URZ_LevelSaveLoadObject* Unnamed = NewObject<URZ_LevelSaveLoadObject>(URZ_SaveSubsystem::Get());
    Unnamed->Initialize(World, TEXT(""), nullptr, TEXT(""));

    FRZ_WorldDebugQuery Query;
    Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Persistence);
    const FRZ_WorldDebugFrame Plain = CaptureAll(Query);
    const FRZ_WorldDebugEntry* Entry = Plain.FindEntry(WorldDebugObjectKey(Save));
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Label, TEXT("PersistSlot"));
    EXPECT_EQ(Entry->Layer, ERZ_WorldDebugLayer::Persistence);
    EXPECT_TRUE(Entry->Facts.IsEmpty());
    // An object initialized with an empty slot name gets no entry at all.
    EXPECT_EQ(Plain.FindEntry(WorldDebugObjectKey(Unnamed)), nullptr);

    Query.SelectedKey = WorldDebugObjectKey(Save);
    const FRZ_WorldDebugFrame Selected = CaptureAll(Query);
    Entry = Selected.FindEntry(Query.SelectedKey);
    ASSERT_NE(Entry, nullptr);
    // Facts are filled only for the selected object: the same entry had none in the plain capture.
    // This has to be fatal, since the lines below index up to 2.
    ASSERT_EQ(Entry->Facts.Num(), 3);
    EXPECT_EQ(Entry->Facts[0].Label, TEXT("Comparison scope"));
    EXPECT_EQ(Entry->Facts[0].Value, TEXT("existing serialized memory snapshot versus disk"));
    EXPECT_EQ(Entry->Facts[1].Label, TEXT("Live object fields"));
    EXPECT_EQ(Entry->Facts[2].Label, TEXT("Path"));
    EXPECT_EQ(Entry->Facts[2].Value, Save->GetSaveFilePath());

    // A query without the layer sees none.
    Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::PCG);
    Query.SelectedKey.Empty();
    EXPECT_EQ(CaptureAll(Query).FindEntry(WorldDebugObjectKey(Save)), nullptr);
}

TEST_F(FWorldDebugPersistenceTest, ASavedWorldChangedInMemoryReportsTheChangedRecords)
{
    URZ_LevelSaveLoadObject* Save = SaveWorld(TEXT("CompareSlot"));
    URZ_WorldDebugSession* Session = SessionSelecting(Save);
    ASSERT_NE(Session->GetSelectedEntry(), nullptr);

    ASSERT_TRUE(Session->StartPersistenceComparison());
    EXPECT_TRUE(Session->bComparisonRunning);
    // A second start is refused while the first is pending. This does not depend on worker speed:
    // the flag is cleared by the completion on the game thread, which this test holds until
    // FinishJobs.
    EXPECT_FALSE(Session->StartPersistenceComparison());
    FinishJobs();
    EXPECT_FALSE(Session->bComparisonRunning);
    EXPECT_TRUE(Session->InspectorMessage.StartsWith(Counts(0, 0, 0))) << *Session->InspectorMessage;
    EXPECT_TRUE(Session->InspectorMessage.Contains(TEXT(" Snapshot captured ")));

    // The snapshot changes: one record differs, one is new; the rest stays equal.
    const int32 Members = Save->SerializedData->Values.Num();
    // One existing record is about to change, so at least one other must remain to show that equal
    // records are not counted.
    ASSERT_GE(Members, 2);
    // Only the memory snapshot is edited and Save is not called again, so the file keeps its old
    // content. Overwriting a key the file has gives one changed entry, and adding one it lacks
    // gives one memory-only entry: Counts(1, 0, 1).
    Save->SerializedData->SetStringField(TEXT("SaveSystemVersion"), TEXT("changed"));
    Save->SerializedData->SetStringField(TEXT("OnlyInMemory"), TEXT("x"));
    ASSERT_TRUE(Session->StartPersistenceComparison());
    FinishJobs();
    EXPECT_TRUE(Session->InspectorMessage.StartsWith(Counts(1, 0, 1))) << *Session->InspectorMessage;

    // The file goes: absent, with the time sentence.
    std::filesystem::remove(std::string(*Save->GetSaveFilePath()));
    // Starting still succeeds, because it depends on the snapshot in memory; the missing file is
    // only reported in the job's result.
    ASSERT_TRUE(Session->StartPersistenceComparison());
    FinishJobs();
    EXPECT_TRUE(Session->InspectorMessage.StartsWith(TEXT("Disk file absent. No equality claim. Snapshot captured "))) << *Session->InspectorMessage;
}

TEST_F(FWorldDebugPersistenceTest, NoSnapshotNoJobAndAStaleSelectionKeepsTheText)
{
    URZ_LevelSaveLoadObject* Fresh = NewObject<URZ_LevelSaveLoadObject>(URZ_SaveSubsystem::Get());
    // Initialized but not saved, so the object has an entry to select but no serialized data to
    // compare.
    Fresh->Initialize(World, TEXT("NeverSaved"), nullptr, TEXT(""));
    URZ_WorldDebugSession* Session = SessionSelecting(Fresh);
    ASSERT_NE(Session->GetSelectedEntry(), nullptr);
    EXPECT_FALSE(Session->StartPersistenceComparison());
    EXPECT_FALSE(Session->bComparisonRunning);
    // The refusal writes its message during the call itself, hence no FinishJobs before this
    // check.
    EXPECT_EQ(Session->InspectorMessage, TEXT("No serialized memory snapshot available. Live state was not serialized or modified."));

    URZ_LevelSaveLoadObject* Save = SaveWorld(TEXT("StaleSlot"));
    Session = SessionSelecting(Save);
    Session->InspectorMessage = TEXT("earlier");
    ASSERT_TRUE(Session->StartPersistenceComparison());
    // Changed after the start but before the completion can run. The result then belongs to a key
    // no longer selected, so its text is dropped, yet the running flag must still clear or later
    // comparisons would be refused.
    Session->SelectedKey = TEXT("something else");
    FinishJobs();
    EXPECT_FALSE(Session->bComparisonRunning);
    EXPECT_EQ(Session->InspectorMessage, TEXT("earlier"));

    // A session gone before its result arrives: the completion does nothing.
    FRZ_WorldDebugPersistenceResult Orphan;
    Orphan.Key = TEXT("k");
    Orphan.Message = TEXT("m");
    // Only key and message are set, and the session is left at its default. No expectation
    // follows; the check is that the call returns.
    FinishWorldDebugPersistenceComparison(Orphan);
}
