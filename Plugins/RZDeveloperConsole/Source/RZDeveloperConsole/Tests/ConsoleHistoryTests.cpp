/*
 * Checks the command history from a record in memory to its file on disk and back. Records go into
 * an FRZ_ConsoleHistory, collect output by their id, which also feeds a bounded log and a short
 * tail, and leave in snapshots for saving. The storage tests write record files into a folder of
 * their own and read them back, with whole, damaged, oversized and foreign files. The last test
 * covers the queue that runs storage tasks in order. Histories are local to a test, while the
 * registry and the queue are shared by the process, so a test that installs a registry resets it.
 */
#include "HAL/FileManager.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Guid.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsolePersistence.h"
#include "RZ_ConsoleRecords.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleResolution.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// Builds an unfinished record with a fresh id. The id is 32 hexadecimal digits without hyphens,
// the form the storage tests also use as a file name. Second fills the seconds field of a fixed
// time, so it has to stay within 0 to 59; a larger one makes the record newer.
FRZ_ConsoleRecord MakeRecord(const FString& Command, int32 Second = 0)
{
    FRZ_ConsoleRecord Record;
    Record.Id = FGuid::NewGuid().ToString(EGuidFormats::Digits);
    Record.Command = Command;
    Record.Time = FString::Printf(TEXT("2026-12-28T10:00:%02d.000Z"), Second);
    Record.Source = TEXT("Console");
    Record.State = TEXT("Dispatching");
    return Record;
}

FRZ_ConsoleOutputMessage Message(const FString& Text, ERZ_ConsoleOutputLevel Level = ERZ_ConsoleOutputLevel::Display, const FString& Category = TEXT("LogTemp"))
{
    return {Text, Level, Category};
}
}

// A record keeps its output as one text, with spans that say which stretch has which level and
// category. Neighbouring messages that agree in both share a span.
TEST(TwConsoleRecords, OutputSpansFollowLevelAndCategoryWithinTheRecordLimit)
{
    FRZ_ConsoleRecord Record;
    Record.AppendOutput(Message(TEXT("one\n")));
    // "logtemp" differs from "LogTemp" in case alone, so these four characters extend the first
    // span to 8. The warning then starts a second span at 8.
    Record.AppendOutput(Message(TEXT("two\n"), ERZ_ConsoleOutputLevel::Display, TEXT("logtemp")));
    Record.AppendOutput(Message(TEXT("careful\n"), ERZ_ConsoleOutputLevel::Warning));
    ASSERT_EQ(Record.OutputSpans.Num(), 2);
    EXPECT_EQ(Record.OutputSpans[0].Start, 0);
    EXPECT_EQ(Record.OutputSpans[0].Length, 8);
    EXPECT_EQ(Record.OutputSpans[1].Start, 8);
    EXPECT_EQ(Record.OutputSpans[1].Level, ERZ_ConsoleOutputLevel::Warning);
    // 16 characters are stored already, so only the part of this text that still fits is kept; the
    // next message finds no room at all.
    Record.AppendOutput(Message(FString::ChrN(70000, TEXT('x'))));
    EXPECT_EQ(Record.Output.Len(), FRZ_ConsoleRecord::MaxOutputCharacters);
    Record.AppendOutput(Message(TEXT("more")));
    EXPECT_EQ(Record.Output.Len(), FRZ_ConsoleRecord::MaxOutputCharacters);
    // The spans together have to cover exactly what was kept. A span that still counted characters
    // cut off or dropped would make this sum too large.
    int32 Covered = 0;
    for (const FRZ_ConsoleOutputSpan& Span : Record.OutputSpans) Covered += Span.Length;
    EXPECT_EQ(Covered, Record.Output.Len());
}

TEST(TwConsoleRecords, TheHistoryKeepsTheNewestRunOfEachCommandUpToItsBound)
{
    FRZ_ConsoleHistory History;
    // New records go in at the front, so after the loop "cmd 0" is the last one and the next to
    // go.
    for (int32 Index = 0; Index < FRZ_ConsoleHistory::MaxRecords; ++Index) History.AddRecord(MakeRecord(FString::Printf(TEXT("cmd %d"), Index)));
    ASSERT_EQ(History.GetHistory().Num(), FRZ_ConsoleHistory::MaxRecords);
    // Running an old command again moves it to the front; its older record goes.
    History.AddRecord(MakeRecord(TEXT("CMD 3")));
    EXPECT_EQ(History.GetHistory().Num(), FRZ_ConsoleHistory::MaxRecords);
    // The newer spelling is the one that stays, although the commands are matched without regard
    // to letter case.
    EXPECT_EQ(History.GetHistory()[0].Command, TEXT("CMD 3"));
    EXPECT_EQ(History.GetHistory().FilterByPredicate([](const FRZ_ConsoleRecord& R) { return R.Command.Equals(TEXT("cmd 3"), ESearchCase::IgnoreCase); }).Num(), 1);
    // A new distinct command pushes out the oldest.
    EXPECT_EQ(History.GetHistory().Last().Command, TEXT("cmd 0"));
    // No record has this command, so the list would grow by one; "cmd 0" falls off the end and
    // "cmd 1" becomes the last.
    History.AddRecord(MakeRecord(TEXT("brand new")));
    EXPECT_EQ(History.GetHistory().Num(), FRZ_ConsoleHistory::MaxRecords);
    EXPECT_EQ(History.GetHistory().Last().Command, TEXT("cmd 1"));
}

TEST(TwConsoleRecords, OutputReachesTheRecordTheLogRingAndTheTail)
{
    FRZ_ConsoleHistory History;
    FRZ_ConsoleRecord Record = MakeRecord(TEXT("say"));
    // Copied out first, because the record is moved into the history on the next line.
    const FString Id = Record.Id;
    History.AddRecord(MoveTemp(Record));
    // Output for an id the history does not hold is refused as a whole: the call returns false and
    // the log stays empty.
    EXPECT_FALSE(History.AppendRecordOutput(FGuid::NewGuid().ToString(EGuidFormats::Digits), {Message(TEXT("lost"))}, TEXT("Dispatched")));
    EXPECT_TRUE(History.GetLogMessages().IsEmpty());
    // The id is matched whatever its case. Of the 2003 characters the tail keeps the last ones, so
    // "END" survives the cut.
    ASSERT_TRUE(History.AppendRecordOutput(Id.ToLower(), {Message(FString::ChrN(2000, TEXT('t')) + TEXT("END"))}, FString()));
    ASSERT_EQ(History.GetLogTail().Num(), 1);
    EXPECT_EQ(History.GetLogTail()[0].Text.Len(), FRZ_ConsoleHistory::TailCharacters);
    EXPECT_TRUE(History.GetLogTail()[0].Text.EndsWith(TEXT("END")));
    // The ring stays within its characters by dropping its oldest messages.
    for (int32 Index = 0; Index < 5; ++Index) History.AppendRecordOutput(Id, {Message(FString::ChrN(70000, TEXT('a')))}, TEXT("Pending output"));
    EXPECT_LE(History.GetLogCharacters(), FRZ_ConsoleHistory::LogCharacters);
    // Six messages have been appended by now, and the three newest remain.
    EXPECT_EQ(History.GetLogMessages().Num(), 3);
    const FRZ_ConsoleRecord* Stored = History.FindRecord(Id);
    ASSERT_NE(Stored, nullptr);
    // The record has a limit of its own: it keeps its output up to that length whatever the log
    // drops.
    EXPECT_EQ(Stored->Output.Len(), FRZ_ConsoleRecord::MaxOutputCharacters);
    EXPECT_EQ(Stored->State, TEXT("Pending output"));
    // A state word ends each message with a line break.
    EXPECT_TRUE(History.GetLogMessages().Last().Text.EndsWith(TEXT("\n")));

    History.EndSession();
    // The run was still waiting for output, so the end of the session replaces its state rather
    // than leaving it pending for good.
    EXPECT_EQ(History.FindRecord(Id)->State, TEXT("Interrupted - player session ended"));
}

// The log ring holds at most its 1000 messages however short they are, the oldest going first; an
// empty text reaches neither the record nor the log.
TEST(TwConsoleRecords, TheLogRingKeepsItsSlotsAndSkipsEmptyTexts)
{
    FRZ_ConsoleHistory History;
    FRZ_ConsoleRecord Record = MakeRecord(TEXT("chatty"));
    const FString Id = Record.Id;
    History.AddRecord(MoveTemp(Record));
    // Five messages more than there are slots, so "m0" to "m4" are dropped and "m5" becomes the
    // oldest.
    for (int32 Index = 0; Index < FRZ_ConsoleHistory::LogSlots + 5; ++Index)
    {
        ASSERT_TRUE(History.AppendRecordOutput(Id, {Message(FString::Printf(TEXT("m%d"), Index))}, FString()));
    }
    ASSERT_EQ(History.GetLogMessages().Num(), FRZ_ConsoleHistory::LogSlots);
    EXPECT_EQ(History.GetLogMessages()[0].Text, TEXT("m5"));
    EXPECT_EQ(History.GetLogMessages().Last().Text, FString::Printf(TEXT("m%d"), FRZ_ConsoleHistory::LogSlots + 4));

    // The three values are taken before the call to show what an empty text leaves alone: the
    // revision, the record's output and the newest log message. Not even the line break of a state
    // word is added, yet the state itself is taken over.
    const int32 Revision = History.GetOutputRevision();
    const FString Output = History.FindRecord(Id)->Output;
    ASSERT_TRUE(History.AppendRecordOutput(Id, {Message(FString())}, TEXT("Dispatched")));
    EXPECT_EQ(History.GetOutputRevision(), Revision);
    EXPECT_EQ(History.FindRecord(Id)->Output, Output);
    EXPECT_EQ(History.GetLogMessages().Last().Text, FString::Printf(TEXT("m%d"), FRZ_ConsoleHistory::LogSlots + 4));
    EXPECT_EQ(History.FindRecord(Id)->State, TEXT("Dispatched"));
}

// The tail is the last 720 characters of one call's messages, cut from the front of the oldest, without
// the line break a state word adds; a call with no messages leaves it alone.
TEST(TwConsoleRecords, TheTailHoldsTheLatestCharactersOfTheLatestOutput)
{
    FRZ_ConsoleHistory History;
    FRZ_ConsoleRecord Record = MakeRecord(TEXT("tail"));
    const FString Id = Record.Id;
    History.AddRecord(MoveTemp(Record));
    ASSERT_TRUE(History.AppendRecordOutput(Id, {Message(TEXT("old"))}, FString()));
    // 700 and 100 characters make 800, which is 80 over the 720, so the first message keeps 620.
    // "old" came with an earlier call and is gone, although it would have been the first to be cut
    // anyway.
    ASSERT_TRUE(History.AppendRecordOutput(
        Id, {Message(FString::ChrN(700, TEXT('a'))), Message(FString::ChrN(100, TEXT('b')), ERZ_ConsoleOutputLevel::Warning, TEXT("LogNet"))}, TEXT("Dispatched")));
    const TArray<FRZ_ConsoleOutputMessage>& Tail = History.GetLogTail();
    ASSERT_EQ(Tail.Num(), 2);
    EXPECT_EQ(Tail[0].Text, FString::ChrN(620, TEXT('a')));
    EXPECT_EQ(Tail[1].Text, FString::ChrN(100, TEXT('b')));
    // Cutting and replacing the tail leaves each message its own level and category.
    EXPECT_EQ(Tail[1].Level, ERZ_ConsoleOutputLevel::Warning);
    EXPECT_EQ(Tail[1].Category, TEXT("LogNet"));
    // The record and the log have the line breaks.
    EXPECT_TRUE(History.GetLogMessages().Last().Text.EndsWith(TEXT("\n")));

    ASSERT_TRUE(History.AppendRecordOutput(Id, {}, TEXT("Failed")));
    EXPECT_EQ(History.GetLogTail().Num(), 2);
    EXPECT_EQ(History.FindRecord(Id)->State, TEXT("Failed"));
}

// A snapshot hands out records that still need saving and counts them as saved, so a record comes
// again only after it is marked unsaved.
TEST(TwConsoleRecords, SnapshotsTakeChangedRecordsOfThisRunInBatchesAndNeverSensitiveOnes)
{
    FRZ_ConsoleHistory History;
    for (int32 Index = 0; Index < 10; ++Index) History.AddRecord(MakeRecord(FString::Printf(TEXT("cmd %d"), Index)));
    FRZ_ConsoleRecord Secret = MakeRecord(TEXT("tw.Test.Login hunter2"));
    const FString SecretId = Secret.Id;
    // The second argument marks the record as sensitive. It stays in the history and takes output
    // like the others, but is not offered for saving.
    History.AddRecord(MoveTemp(Secret), true);
    History.AppendRecordOutput(SecretId, {Message(TEXT("Signed in."))}, TEXT("Dispatched"));
    const TArray<FRZ_ConsoleRecord> First = History.TakeSnapshot(false);
    // Eleven records are held and ten may be saved: a full batch of 8, newest first, and then the
    // remaining 2.
    ASSERT_EQ(First.Num(), FRZ_ConsoleHistory::SnapshotBatch);
    EXPECT_EQ(First[0].Command, TEXT("cmd 9"));
    const TArray<FRZ_ConsoleRecord> Second = History.TakeSnapshot(false);
    EXPECT_EQ(Second.Num(), 2);
    EXPECT_TRUE(History.TakeSnapshot(true).IsEmpty());
    // A failed write is retried; records read back from earlier runs are never written again.
    History.MarkUnsaved({Second[0].Id});
    EXPECT_EQ(History.TakeSnapshot(true).Num(), 1);
    // Second 59 makes this record newer than the others, which all have second 0. It ends up at
    // the front after the merge because of its time, not because it was loaded last.
    FRZ_ConsoleRecord Old = MakeRecord(TEXT("from before"), 59);
    History.MergeLoaded({Old});
    EXPECT_EQ(History.GetHistory()[0].Command, TEXT("from before"));
    History.MarkUnsaved({Old.Id});
    History.EndSession();
    // Neither the sensitive record nor the loaded one may appear, even though the loaded one was
    // marked unsaved and the session has ended.
    for (const FRZ_ConsoleRecord& Record : History.TakeSnapshot(true))
    {
        EXPECT_NE(Record.Id, SecretId);
        EXPECT_NE(Record.Id, Old.Id);
    }
}

namespace
{
// A command whose argument must not be kept in the history files. Sensitive() in its definition is
// the mark that IsSensitiveLine finds through the registry.
class UTwSensitiveCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwSensitiveCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Login"))->Arg(TEXT("Password"), URZ_ConsoleArgs::String())->Sensitive()->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Password) {}
};
}
IMPLEMENT_CLASS(UTwSensitiveCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Password"});

TEST(TwConsoleRecords, ALineOfASensitiveCommandIsKnownAsSuch)
{
    URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwSensitiveCheat::StaticClass()}));
    EXPECT_TRUE(RZ_Console::IsSensitiveLine(nullptr, TEXT("tw.test.login hunter2")));
    // A line that sends a command through ServerExec is judged by the command inside it. A name
    // the registry does not know, as below, is not sensitive.
    EXPECT_TRUE(RZ_Console::IsSensitiveLine(nullptr, TEXT("ServerExec tw.Test.Login hunter2")));
    EXPECT_FALSE(RZ_Console::IsSensitiveLine(nullptr, TEXT("tw.Test.Other hunter2")));
    // The registry is shared by the process, so the next test must not find this command in it.
    URZ_ConsoleRegistry::Reset();
}

namespace
{
// A storage folder of this test alone.
class FTwConsoleStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A case of a table is named "Test/Case": one folder, not two.
        std::string Name = Info->name();
        std::replace(Name.begin(), Name.end(), '/', '_');
        // The process id and the test's name keep tests that run at the same time apart. Whatever
        // an earlier process with the same id left there is removed before the test starts.
        Folder = std::filesystem::temp_directory_path() / ("tw_console_storage_" + std::to_string(::getpid()) + "_" + Name);
        std::filesystem::remove_all(Folder);
        Storage = FString(Folder.string().c_str());
        // RZConsole_WriteHistory and RZConsole_ReadHistory are given Storage and work in this
        // folder below it, while the tests place and count files here directly.
        History = FPaths::Combine(Storage, TEXT("History"));
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    // Writes a file and sets its time back by AgeSeconds. Reading goes by that time to tell the
    // newest files, so a larger age means an older file.
    void WriteFile(const FString& Name, const FString& Text, int32 AgeSeconds)
    {
        const FString Path = FPaths::Combine(History, Name);
        ASSERT_TRUE(RZ_Console::WriteFileAtomically(Path, Text));
        IFileManager::Get().SetTimeStamp(*Path, FDateTime::UtcNow() - FTimespan::FromSeconds(AgeSeconds));
    }
    int32 CountFiles(const TCHAR* Extension) const
    {
        TArray<FString> Names;
        IFileManager::Get().FindFiles(Names, *History, Extension);
        return Names.Num();
    }

    std::filesystem::path Folder;
    FString Storage;
    FString History;
};
}

TEST_F(FTwConsoleStorageTest, RecordsAreWrittenWholeAndReadBackAsFromAnEarlierRun)
{
    FRZ_ConsoleRecord Record = MakeRecord(TEXT("tw.Game.Save \"My World\""));
    Record.AppendOutput(Message(TEXT("Saving.\n")));
    Record.AppendOutput(Message(TEXT("Slow disk.\n"), ERZ_ConsoleOutputLevel::Warning, TEXT("LogRZ_SaveLoad")));
    // The empty result is the sign of success here.
    EXPECT_TRUE(RZConsole_WriteHistory(Storage, {Record}).IsEmpty());
    EXPECT_EQ(CountFiles(TEXT(".json")), 1);
    // Files are written under a temporary name first; one left over would mean that the last step
    // did not happen.
    EXPECT_EQ(CountFiles(TEXT(".tmp")), 0);
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FPaths::Combine(History, Record.Id + TEXT(".json"))));
    EXPECT_TRUE(Text.Contains(TEXT("\"resolvedCommand\"")));
    EXPECT_TRUE(Text.Contains(TEXT("\"Warning\"")));

    const TArray<FRZ_ConsoleRecord> Loaded = RZConsole_ReadHistory(Storage, {});
    ASSERT_EQ(Loaded.Num(), 1);
    EXPECT_EQ(Loaded[0].Command, Record.Command);
    EXPECT_EQ(Loaded[0].Output, Record.Output);
    ASSERT_EQ(Loaded[0].OutputSpans.Num(), 2);
    EXPECT_EQ(Loaded[0].OutputSpans[1].Category, TEXT("LogRZ_SaveLoad"));
    // The record was saved while still "Dispatching". An earlier run can no longer report how it
    // went, so the reader replaces the state.
    EXPECT_EQ(Loaded[0].State, TEXT("Previous session - completion unknown"));
    // Known records are not read again.
    EXPECT_TRUE(RZConsole_ReadHistory(Storage, {Record.Id.ToLower()}).IsEmpty());
}

// Reading also clears up: of the files named like a record it keeps the newest 500 and deletes the
// rest, and then skips those among the 500 that are not proper records.
TEST_F(FTwConsoleStorageTest, ReadingSkipsForeignFilesAndDeletesAllButTheNewest)
{
    // 600 records, one a second older each; the 100 oldest go.
    TArray<FString> Ids;
    for (int32 Index = 0; Index < 600; ++Index)
    {
        FRZ_ConsoleRecord Record = MakeRecord(FString::Printf(TEXT("cmd %d"), Index));
        Record.State = TEXT("Dispatched");
        Ids.Add(Record.Id);
        // Ages from 1000 upwards leave the small ones to the odd files below, which are therefore
        // the newest and take up four of the 500 places.
        WriteFile(Record.Id + TEXT(".json"), RZ_Console::RecordToJson(Record), 1000 + Index);
    }
    // Files that are not the history's, or not whole, or not what they are named.
    FRZ_ConsoleRecord Other = MakeRecord(TEXT("impostor"));
    const FString OtherName = FGuid::NewGuid().ToString(EGuidFormats::Digits);
    // The name and the id inside differ, and a file counts only when both agree.
    WriteFile(OtherName + TEXT(".json"), RZ_Console::RecordToJson(Other), 1);
    // The oldest file of all, but its name is not an id, so it is neither read nor deleted.
    WriteFile(TEXT("notes.json"), TEXT("{}"), 5000);
    WriteFile(FGuid::NewGuid().ToString(EGuidFormats::Digits) + TEXT(".json"), TEXT("{\"id\": "), 2);
    FRZ_ConsoleRecord Callback = MakeRecord(TEXT("from a callback"));
    // This record is whole and correctly named; its source alone keeps it out of what is read
    // back.
    Callback.Source = TEXT("Console callback");
    WriteFile(Callback.Id + TEXT(".json"), RZ_Console::RecordToJson(Callback), 3);
    FRZ_ConsoleRecord Huge = MakeRecord(TEXT("huge"));
    // Spaces after the closing brace leave the JSON valid, so nothing but its size rules this file
    // out.
    WriteFile(Huge.Id + TEXT(".json"), RZ_Console::RecordToJson(Huge) + FString::ChrN(RZ_Console::MaxHistoryFileBytes, TEXT(' ')), 4);

    const TArray<FRZ_ConsoleRecord> Loaded = RZConsole_ReadHistory(Storage, {});
    // Of the 500 newest: the four odd ones above are skipped, so 496 of the records.
    EXPECT_EQ(Loaded.Num(), 496);
    EXPECT_FALSE(Loaded.ContainsByPredicate([](const FRZ_ConsoleRecord& R) { return R.Command == TEXT("impostor") || R.Command == TEXT("huge"); }));
    // 604 files are named like records and 500 stay, so the records with index 496 to 599 are
    // deleted. The extra one is notes.json.
    EXPECT_EQ(CountFiles(TEXT(".json")), 500 + 1);
    EXPECT_TRUE(IFileManager::Get().FileExists(*FPaths::Combine(History, TEXT("notes.json"))));
    EXPECT_FALSE(IFileManager::Get().FileExists(*FPaths::Combine(History, Ids.Last() + TEXT(".json"))));
    EXPECT_TRUE(IFileManager::Get().FileExists(*FPaths::Combine(History, Ids[0] + TEXT(".json"))));
}

namespace
{
// One damaged or hostile history file: how its bytes are made from a whole record's JSON text, and
// the warning reading it gives (empty: read without one).
struct FDamagedHistoryCase
{
    const char* Name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    std::string (*Make)(const std::string& WholeJson);
    const TCHAR* Warning;
};

// Changes the first occurrence alone and returns the text untouched when there is none. The test
// therefore checks beforehand that the numbers it replaces are present.
std::string ReplaceOnce(std::string Text, const std::string& From, const std::string& To)
{
    const size_t At = Text.find(From);
    if (At != std::string::npos) Text.replace(At, From.size(), To);
    return Text;
}

// The rows are edits of a record with the spans 0 to 8 and 8 to 13: a length of 80000 runs past
// the output, and a second start of 2 falls inside the first span. The binary row gives its length
// explicitly, since a string literal would otherwise end at its first zero byte. The last row is
// no damage, because member names are read whatever their case.
const FDamagedHistoryCase DamagedHistoryCases[] = {
    {"not JSON", [](const std::string&) { return std::string("rm -rf / # not a record"); }, TEXT("is damaged")},
    {"cut off half way", [](const std::string& Json) { return Json.substr(0, Json.size() / 2); }, TEXT("is damaged")},
    {"an array, not an object", [](const std::string&) { return std::string("[1, 2, 3]"); }, TEXT("is damaged")},
    {"binary bytes", [](const std::string&) { return std::string("\0\xff\xfe\x01{\"id\"\0", 11); }, TEXT("is damaged")},
    {"nested a hundred thousand deep", [](const std::string&) { return std::string(100000, '['); }, TEXT("is damaged")},
    {"a span past the output", [](const std::string& Json) { return ReplaceOnce(Json, "\"length\": 8", "\"length\": 80000"); }, TEXT("is damaged")},
    {"a span with a negative start", [](const std::string& Json) { return ReplaceOnce(Json, "\"start\": 0", "\"start\": -4"); }, TEXT("is damaged")},
    {"spans that overlap", [](const std::string& Json) { return ReplaceOnce(Json, "\"start\": 8", "\"start\": 2"); }, TEXT("is damaged")},
    {"a level that is not ours", [](const std::string& Json) { return ReplaceOnce(Json, "\"Warning\"", "\"Shouting\""); }, TEXT("is damaged")},
    {"a span length that is text", [](const std::string& Json) { return ReplaceOnce(Json, "\"length\": 8", "\"length\": \"8\""); }, TEXT("is damaged")},
    {"spans that are not a list", [](const std::string& Json) { return ReplaceOnce(Json, "\"outputSpans\": [", "\"outputSpans\": 7, \"x\": ["); }, TEXT("is damaged")},
    {"the record of another file", [](const std::string& Json) { return ReplaceOnce(Json, "\"id\": \"", "\"id\": \"0"); }, TEXT("belongs to another file")},
    {"larger than a mebibyte", [](const std::string& Json) { return Json + std::string(RZ_Console::MaxHistoryFileBytes, ' '); }, TEXT("larger than 1048576 bytes")},
    {"member names in another case", [](const std::string& Json) { return ReplaceOnce(ReplaceOnce(Json, "\"command\"", "\"COMMAND\""), "\"outputSpans\"", "\"OutputSpans\""); }, nullptr},
};

// SetUp runs anew for each row, so a damaged file never lies in the folder of another case.
class FTwConsoleDamagedHistoryTest : public FTwConsoleStorageTest, public ::testing::WithParamInterface<FDamagedHistoryCase>
{
};
}

TEST_P(FTwConsoleDamagedHistoryTest, ADamagedFileIsSkippedWithAWarningAndTheRestReadsBack)
{
    const FDamagedHistoryCase& Case = GetParam();
    FRZ_ConsoleRecord Good = MakeRecord(TEXT("tw.Game.Save Good"));
    Good.State = TEXT("Dispatched");
    WriteFile(Good.Id + TEXT(".json"), RZ_Console::RecordToJson(Good), 100);

    FRZ_ConsoleRecord Record = MakeRecord(TEXT("tw.Game.Load Other"));
    Record.State = TEXT("Dispatched");
    Record.AppendOutput(Message(TEXT("Loading."), ERZ_ConsoleOutputLevel::Display));
    Record.AppendOutput(Message(TEXT("Slow."), ERZ_ConsoleOutputLevel::Warning));
    // Turned into UTF-8 bytes, so that a row can produce a file that is not valid text at all.
    const std::string Whole = TCHAR_TO_UTF8(*RZ_Console::RecordToJson(Record));
    // The table searches for exactly these two texts. If the JSON layout changed, the edits would
    // do nothing and the file would be read as whole; this stops the test with the JSON printed
    // instead.
    ASSERT_NE(Whole.find("\"length\": 8"), std::string::npos) << Whole;
    ASSERT_NE(Whole.find("\"start\": 8"), std::string::npos) << Whole;
    std::filesystem::create_directories(std::filesystem::path(*History));
    // Written as raw bytes rather than through WriteFile, which takes text. The stream is a
    // temporary and closes at the end of the statement, so the file is complete before it is read.
    std::ofstream(std::filesystem::path(*FPaths::Combine(History, Record.Id + TEXT(".json"))), std::ios::binary) << Case.Make(Whole);

    // The capture starts after both files are written, so the count of warnings below concerns the
    // reading.
    FLogCapture Log;
    const TArray<FRZ_ConsoleRecord> Loaded = RZConsole_ReadHistory(Storage, {});
    const bool bGoodLoaded = Loaded.ContainsByPredicate([&](const FRZ_ConsoleRecord& R) { return R.Id == Good.Id && R.Command == Good.Command; });
    EXPECT_TRUE(bGoodLoaded);
    if (Case.Warning)
    {
        // The one record left is the good one, and the warning names the file that was skipped as
        // well as the reason.
        EXPECT_EQ(Loaded.Num(), 1);
        EXPECT_TRUE(Log.Contains(TEXT("Developer console: skipped the command history file \"") + Record.Id + TEXT(".json\""), ELogVerbosity::Warning));
        EXPECT_TRUE(Log.Contains(Case.Warning, ELogVerbosity::Warning));
    }
    else
    {
        ASSERT_EQ(Loaded.Num(), 2);
        EXPECT_EQ(Log.Count(ELogVerbosity::Warning), 0);
        const FRZ_ConsoleRecord* Read = Loaded.FindByPredicate([&](const FRZ_ConsoleRecord& R) { return R.Id == Record.Id; });
        ASSERT_NE(Read, nullptr);
        EXPECT_EQ(Read->Command, Record.Command);
        ASSERT_EQ(Read->OutputSpans.Num(), 2);
        EXPECT_EQ(Read->OutputSpans[1].Level, ERZ_ConsoleOutputLevel::Warning);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FTwConsoleDamagedHistoryTest, ::testing::ValuesIn(DamagedHistoryCases),
                         [](const ::testing::TestParamInfo<FDamagedHistoryCase>& Info) {
                             std::string Name;
                             // Test names may hold letters, digits and underscores, so other
                             // characters become underscores. The cast is needed because isalnum
                             // is undefined for negative values, which a plain char can have.
                             for (const char* C = Info.param.Name; *C; ++C) Name += std::isalnum(static_cast<unsigned char>(*C)) ? *C : '_';
                             return Name;
                         });

TEST_F(FTwConsoleStorageTest, AnEndlessDeviceNamedAsARecordIsNotRead)
{
    // A hostile folder: a record name pointing at a device that never ends.
    const FString Id = FGuid::NewGuid().ToString(EGuidFormats::Digits);
    std::filesystem::create_directories(std::filesystem::path(*History));
    // The name is that of a proper record, so the reader does consider it. Reading to the end
    // would never finish; the test returns only if the reader gives up on such a file.
    std::filesystem::create_symlink("/dev/zero", std::filesystem::path(*FPaths::Combine(History, Id + TEXT(".json"))));
    FLogCapture Log;
    EXPECT_TRUE(RZConsole_ReadHistory(Storage, {}).IsEmpty());
    EXPECT_TRUE(Log.Contains(TEXT("\"") + Id + TEXT(".json\": it could not be read"), ELogVerbosity::Warning));
}

TEST_F(FTwConsoleStorageTest, OutputPastTheRecordLimitIsCutOffWithItsSpans)
{
    // A file written by hand (or by another build) with more output than a record keeps.
    const int32 Limit = FRZ_ConsoleRecord::MaxOutputCharacters;
    const FString Id = FGuid::NewGuid().ToString(EGuidFormats::Digits);
    // The output is 96 characters too long: Limit - 4 times "a" and then 100 times "b". The two
    // spans fit that long text exactly, so the file is well formed and only its length has to be
    // dealt with.
    const FString Json = FString::Printf(TEXT("{\"id\": \"%s\", \"command\": \"tw.Debug.ListCheats\", \"time\": \"2026-12-28T10:00:00.000Z\", ")
                                         TEXT("\"source\": \"Console\", \"state\": \"Dispatched\", \"output\": \"%s%s\", \"outputSpans\": [")
                                         TEXT("{\"start\": 0, \"length\": %d, \"level\": \"Display\", \"category\": \"LogTemp\"}, ")
                                         TEXT("{\"start\": %d, \"length\": 100, \"level\": \"Error\", \"category\": \"LogTemp\"}]}"),
                                         *Id, *FString::ChrN(Limit - 4, TEXT('a')), *FString::ChrN(100, TEXT('b')), Limit - 4, Limit - 4);
    WriteFile(Id + TEXT(".json"), Json, 1);

    const TArray<FRZ_ConsoleRecord> Loaded = RZConsole_ReadHistory(Storage, {});
    ASSERT_EQ(Loaded.Num(), 1);
    EXPECT_EQ(Loaded[0].Output.Len(), FRZ_ConsoleRecord::MaxOutputCharacters);
    // Four of the 100 "b" fit, so the second span keeps its start at Limit - 4 and shrinks from
    // 100 to 4. The first span ends before the cut and stays whole.
    EXPECT_TRUE(Loaded[0].Output.EndsWith(TEXT("abbbb")));
    ASSERT_EQ(Loaded[0].OutputSpans.Num(), 2);
    EXPECT_EQ(Loaded[0].OutputSpans[1].Start, FRZ_ConsoleRecord::MaxOutputCharacters - 4);
    EXPECT_EQ(Loaded[0].OutputSpans[1].Length, 4);
    EXPECT_EQ(Loaded[0].OutputSpans[1].Level, ERZ_ConsoleOutputLevel::Error);
}

TEST(TwConsoleStorageQueue, TasksRunOneAtATimeInTheirOrder)
{
    FRZ_ConsoleStorageQueue& Queue = FRZ_ConsoleStorageQueue::Get();
    std::atomic<int32> Running = 0;
    std::atomic<bool> bOverlapped = false;
    // Filled by the tasks without a lock, which works because the queue runs one task at a time.
    TArray<int32> Order;
    for (int32 Index = 0; Index < 20; ++Index)
    {
        // Index is captured by value, since the loop variable moves on before the task runs. The
        // rest is captured by reference, so the tasks must be finished before this function
        // returns.
        Queue.Enqueue([&, Index] {
            // fetch_add returns the value from before, so anything but 0 means that another task
            // is still between the two counter calls.
            if (Running.fetch_add(1) != 0) bOverlapped = true;
            Order.Add(Index);
            Running.fetch_sub(1);
        });
    }
    // Has to come before the checks: until the queue is idle, Order may still be growing.
    Queue.WaitUntilIdle();
    EXPECT_FALSE(bOverlapped);
    ASSERT_EQ(Order.Num(), 20);
    for (int32 Index = 0; Index < 20; ++Index) EXPECT_EQ(Order[Index], Index);
}
