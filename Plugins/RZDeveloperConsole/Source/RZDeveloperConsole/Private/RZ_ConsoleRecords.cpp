/*
 * Keeps the history of console command runs in memory, newest first, together with a bounded log
 * and a short tail of recent output. A run enters through AddRecord, gathers text through
 * AppendRecordOutput and is handed out for saving by TakeSnapshot; MarkUnsaved puts ids back in
 * line and MergeLoaded brings in earlier records. Ids are compared in lower case throughout, and
 * three id sets, RunIds, DirtyIds and SensitiveIds, decide what TakeSnapshot may hand out.
 */
#include "RZ_ConsoleRecords.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_ConsoleOutputLevel)
    .Value("Log", ERZ_ConsoleOutputLevel::Log)
    .Value("Display", ERZ_ConsoleOutputLevel::Display)
    .Value("Warning", ERZ_ConsoleOutputLevel::Warning)
    .Value("Error", ERZ_ConsoleOutputLevel::Error)
    .Value("Fatal", ERZ_ConsoleOutputLevel::Fatal)
    .Value("Verbose", ERZ_ConsoleOutputLevel::Verbose)
    .Value("VeryVerbose", ERZ_ConsoleOutputLevel::VeryVerbose);

IMPLEMENT_STRUCT(FRZ_ConsoleOutputMessage)
    .Property("Text", &ThisStruct::Text, CPF_BlueprintVisible)
    .Property("Level", &ThisStruct::Level, CPF_BlueprintVisible)
    .Property("Category", &ThisStruct::Category, CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_ConsoleOutputSpan)
    .Property("Start", &ThisStruct::Start, CPF_BlueprintVisible)
    .Property("Length", &ThisStruct::Length, CPF_BlueprintVisible)
    .Property("Level", &ThisStruct::Level, CPF_BlueprintVisible)
    .Property("Category", &ThisStruct::Category, CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_ConsoleRecord)
    .Property("Id", &ThisStruct::Id, CPF_BlueprintVisible)
    .Property("Command", &ThisStruct::Command, CPF_BlueprintVisible)
    .Property("ResolvedCommand", &ThisStruct::ResolvedCommand, CPF_BlueprintVisible)
    .Property("Time", &ThisStruct::Time, CPF_BlueprintVisible)
    .Property("Context", &ThisStruct::Context, CPF_BlueprintVisible)
    .Property("Route", &ThisStruct::Route, CPF_BlueprintVisible)
    .Property("Source", &ThisStruct::Source, CPF_BlueprintVisible)
    .Property("State", &ThisStruct::State, CPF_BlueprintVisible)
    .Property("Output", &ThisStruct::Output, CPF_BlueprintVisible)
    .Property("OutputSpans", &ThisStruct::OutputSpans, CPF_BlueprintVisible);

namespace
{
// Indexed by the numeric value of ERZ_ConsoleOutputLevel in both directions, so the order here has
// to match the enum; an entry out of place would give both functions below the wrong level.
const TCHAR* const LevelNames[] = {TEXT("Log"), TEXT("Display"), TEXT("Warning"), TEXT("Error"), TEXT("Fatal"), TEXT("Verbose"), TEXT("VeryVerbose")};

bool IsUnfinished(const FString& State)
{
    return State == TEXT("Pending output") || State == TEXT("Dispatching");
}
}

const TCHAR* LexToString(ERZ_ConsoleOutputLevel Level)
{
    const uint8 Index = static_cast<uint8>(Level);
    return Index < UE_ARRAY_COUNT(LevelNames) ? LevelNames[Index] : LevelNames[0];
}

bool LexTryParseString(ERZ_ConsoleOutputLevel& OutLevel, const TCHAR* Text)
{
    for (uint8 Index = 0; Index < UE_ARRAY_COUNT(LevelNames); ++Index)
    {
        if (FCString::Stricmp(Text, LevelNames[Index]) == 0)
        {
            OutLevel = static_cast<ERZ_ConsoleOutputLevel>(Index);
            return true;
        }
    }
    return false;
}

// Adds text up to MaxOutputCharacters and keeps spans that tell which level and category a stretch
// has. With Output of length 3 and a Log span {0, 3}, three more Log characters of the same
// category grow it to {0, 6}; two Warning characters then add a span {6, 2}.
void FRZ_ConsoleRecord::AppendOutput(const FRZ_ConsoleOutputMessage& Message)
{
    const int32 Room = MaxOutputCharacters - Output.Len();
    const FString Piece = Message.Text.Left(FMath::Max(Room, 0));
    if (Piece.IsEmpty()) return;
    FRZ_ConsoleOutputSpan* Last = OutputSpans.IsEmpty() ? nullptr : &OutputSpans.Last();
    const bool bGrow = Last && Last->Level == Message.Level && Last->Category.Equals(Message.Category, ESearchCase::IgnoreCase) &&
                       Last->Start + Last->Length == Output.Len();
    if (bGrow) Last->Length += Piece.Len();
    else OutputSpans.Add({Output.Len(), Piece.Len(), Message.Level, Message.Category});
    Output += Piece;
}

void FRZ_ConsoleHistory::AddRecord(FRZ_ConsoleRecord Record, bool bSensitive)
{
    const FString Key = Record.Id.ToLower();
    RunIds.Add(Key);
    // A sensitive run is not marked dirty here or later, so TakeSnapshot passes over it. The sets
    // are filled before TrimHistory, which clears the ids of records it drops.
    if (bSensitive) SensitiveIds.Add(Key);
    else DirtyIds.Add(Key);
    History.Insert(MoveTemp(Record), 0);
    ++HistoryRevision;
    TrimHistory();
}

const FRZ_ConsoleRecord* FRZ_ConsoleHistory::FindRecord(const FString& Id) const
{
    return History.FindByPredicate([&](const FRZ_ConsoleRecord& Record) { return Record.Id.Equals(Id, ESearchCase::IgnoreCase); });
}

bool FRZ_ConsoleHistory::AppendRecordOutput(const FString& Id, const TArray<FRZ_ConsoleOutputMessage>& Messages, const FString& State)
{
    FRZ_ConsoleRecord* Record = History.FindByPredicate([&](const FRZ_ConsoleRecord& Each) { return Each.Id.Equals(Id, ESearchCase::IgnoreCase); });
    if (!Record) return false;
    const FString Key = Id.ToLower();
    if (!SensitiveIds.Contains(Key)) DirtyIds.Add(Key);
    // The tail covers the latest batch of messages; a call that only changes the state leaves it
    // as it was.
    if (!Messages.IsEmpty()) Tail.Reset();
    for (const FRZ_ConsoleOutputMessage& Original : Messages)
    {
        FRZ_ConsoleOutputMessage Message = Original;
        Message.Text.LeftInline(FRZ_ConsoleRecord::MaxOutputCharacters);
        if (Message.Text.IsEmpty()) continue;
        const FRZ_ConsoleOutputMessage ForTail = Message;
        // A batch that sets a state ends its messages with a line break, so later output starts on
        // its own line. The tail gets the copy without the added break.
        if (!State.IsEmpty() && !Message.Text.EndsWith(TEXT("\n"))) Message.Text += TEXT("\n");
        Record->AppendOutput(Message);
        AddToLog(Message);
        AddToTail(ForTail);
        ++OutputRevision;
    }
    if (!State.IsEmpty()) Record->State = State;
    ++HistoryRevision;
    return true;
}

void FRZ_ConsoleHistory::AddToLog(const FRZ_ConsoleOutputMessage& Message)
{
    // Drops the oldest entries until both the slot count and the character count have room. A
    // message longer than LogCharacters empties the log and is then stored whole.
    while (!Log.IsEmpty() && (Log.Num() >= LogSlots || LogTotal + Message.Text.Len() > LogCharacters))
    {
        LogTotal -= Log[0].Text.Len();
        Log.RemoveAt(0);
    }
    Log.Add(Message);
    LogTotal += Message.Text.Len();
}

void FRZ_ConsoleHistory::AddToTail(const FRZ_ConsoleOutputMessage& Message)
{
    Tail.Add({Message.Text.Right(TailCharacters), Message.Level, Message.Category});
    int32 Total = 0;
    for (const FRZ_ConsoleOutputMessage& Entry : Tail) Total += Entry.Text.Len();
    // Cuts from the oldest end. Were TailCharacters 10, entries of 6 and 7 would total 13, so the
    // first loses its leading 3 characters and the total becomes 10.
    while (Total > TailCharacters && !Tail.IsEmpty())
    {
        const int32 Cut = FMath::Min(Total - TailCharacters, Tail[0].Text.Len());
        Tail[0].Text.RightChopInline(Cut);
        Total -= Cut;
        if (Tail[0].Text.IsEmpty()) Tail.RemoveAt(0);
    }
}

// Keeps the first record for each command text, ignoring case, up to MaxRecords. Since history
// runs newest first, an older run of the same command goes, and its id leaves all three sets.
void FRZ_ConsoleHistory::TrimHistory()
{
    TSet<FString> Seen;
    TArray<FRZ_ConsoleRecord> Kept;
    for (FRZ_ConsoleRecord& Record : History)
    {
        const FString Command = Record.Command.ToLower();
        if (Kept.Num() < MaxRecords && !Seen.Contains(Command))
        {
            Seen.Add(Command);
            Kept.Add(MoveTemp(Record));
            continue;
        }
        const FString Key = Record.Id.ToLower();
        RunIds.Remove(Key);
        DirtyIds.Remove(Key);
        SensitiveIds.Remove(Key);
    }
    if (Kept.Num() != History.Num()) ++HistoryRevision;
    History = MoveTemp(Kept);
}

void FRZ_ConsoleHistory::EndSession()
{
    for (FRZ_ConsoleRecord& Record : History)
    {
        if (!IsUnfinished(Record.State)) continue;
        Record.State = TEXT("Interrupted - player session ended");
        const FString Key = Record.Id.ToLower();
        if (!SensitiveIds.Contains(Key)) DirtyIds.Add(Key);
    }
    ++HistoryRevision;
}

TArray<FRZ_ConsoleRecord> FRZ_ConsoleHistory::TakeSnapshot(bool bAll)
{
    TArray<FRZ_ConsoleRecord> Taken;
    for (const FRZ_ConsoleRecord& Record : History)
    {
        if (!bAll && Taken.Num() >= SnapshotBatch) break;
        const FString Key = Record.Id.ToLower();
        // Records brought in by MergeLoaded are not in RunIds, so they are not handed out again.
        if (!RunIds.Contains(Key) || !DirtyIds.Contains(Key) || SensitiveIds.Contains(Key)) continue;
        Taken.Add(Record);
    }
    // The mark goes as soon as a record is handed out. With bAll false, dirty records beyond
    // SnapshotBatch stay marked for the next call.
    for (const FRZ_ConsoleRecord& Record : Taken) DirtyIds.Remove(Record.Id.ToLower());
    return Taken;
}

void FRZ_ConsoleHistory::MarkUnsaved(const TArray<FString>& Ids)
{
    for (const FString& Id : Ids)
    {
        const FString Key = Id.ToLower();
        // A record trimmed since the snapshot is gone from RunIds, so its id is not marked again.
        if (RunIds.Contains(Key) && !SensitiveIds.Contains(Key)) DirtyIds.Add(Key);
    }
}

void FRZ_ConsoleHistory::MergeLoaded(TArray<FRZ_ConsoleRecord> Loaded)
{
    const TSet<FString> Known = GetKnownIds();
    for (FRZ_ConsoleRecord& Record : Loaded)
    {
        if (!Known.Contains(Record.Id.ToLower())) History.Add(MoveTemp(Record));
    }
    // The fixed-width UTC time stamps sort as text.
    History.StableSort([](const FRZ_ConsoleRecord& A, const FRZ_ConsoleRecord& B) { return A.Time.Compare(B.Time, ESearchCase::IgnoreCase) > 0; });
    // Trimming after the sort makes the newest run of each command the one that stays.
    TrimHistory();
    ++HistoryRevision;
}

TSet<FString> FRZ_ConsoleHistory::GetKnownIds() const
{
    TSet<FString> Ids;
    for (const FRZ_ConsoleRecord& Record : History) Ids.Add(Record.Id.ToLower());
    return Ids;
}
