#include "Transport/RZ_WorldDebugReportCodec.h"

#include "Containers/StringConv.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
constexpr uint32 ReportCodec_NewTextBit = 0x80000000u;

// The reason the frame body loses its statistics rows, and what each table is told.
const TCHAR* const ReportCodec_LimitReason = TEXT("Remote report limit reached. Open the local debugger.");
const TCHAR* const ReportCodec_LimitUnit = TEXT("tables");

bool ReportCodec_Fail(FString* Out, const FString& Why)
{
    if (Out) *Out = Why;
    return false;
}

bool ReportCodec_SameKey(const FString& A, const FString& B)
{
    return FRZ_WorldDebugReportArchive::TextsEqualIgnoringAsciiCase(A.View(), B.View());
}

// Adds without passing what an int32 holds, so a count of omissions never turns negative.
void ReportCodec_AddCount(int32& Count, int32 Amount)
{
    const int64 Sum = static_cast<int64>(Count) + Amount;
    Count = static_cast<int32>(std::min<int64>(Sum, std::numeric_limits<int32>::max()));
}

// Everything an entry carries beyond its summary goes, as the primary selection's does not.
void ReportCodec_StripDetails(FRZ_WorldDebugEntry& Entry, bool bDropContent)
{
    // The kept facts close up in place, in their order.
    TArray<FRZ_WorldDebugFact>& Facts = Entry.Facts;
    int32 Kept = 0;
    for (int32 Index = 0; Index < Facts.Num(); ++Index)
    {
        if (!Facts[Index].bRetainInSummary) continue;
        if (Kept != Index) Facts[Kept] = MoveTemp(Facts[Index]);
        ++Kept;
    }
    Facts.SetNum(Kept);
    Entry.Command.Reset();
    Entry.Arguments.Reset();
    Entry.bDetailsAvailable = false;
    Entry.Location.LocationRules.Reset();
    Entry.Location.LocationRuleSummary.Reset();
    if (bDropContent)
    {
        Entry.PCG.PCGContent.Reset();
        Entry.PCG.bPCGContentSampled = false;
    }
}

// Halves the first of a selected entry's two long lists that is not empty, counting what went;
// false when both are empty.
bool ReportCodec_HalveDetails(FRZ_WorldDebugEntry& Entry)
{
    if (Entry.Location.LocationRules.Num() > 0)
    {
        const int32 Keep = Entry.Location.LocationRules.Num() / 2;
        ReportCodec_AddCount(Entry.Location.LocationRulesOmitted, Entry.Location.LocationRules.Num() - Keep);
        Entry.Location.LocationRules.SetNum(Keep);
        return true;
    }
    if (Entry.PCG.PCGContent.Num() > 0)
    {
        const int32 Keep = Entry.PCG.PCGContent.Num() / 2;
        ReportCodec_AddCount(Entry.PCG.PCGContentOmitted, Entry.PCG.PCGContent.Num() - Keep);
        Entry.PCG.PCGContent.SetNum(Keep);
        return true;
    }
    return false;
}

// The frame body as a new stream of Ar.
bool ReportCodec_WriteBody(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugFrame& Frame)
{
    Ar.BeginWriteStream(FRZ_WorldDebugReportArchive::RecordLimit);
    SerializeRecord(Ar, Frame);
    return Ar.IsOk();
}

// What a receiver's decode would say of a report whose streams cost BodyCost and EntryCosts: the
// decode budget is charged the body, then every announced entry, then each entry in turn.
bool ReportCodec_CheckBudget(int64 BodyCost, TConstArrayView<int64> EntryCosts, FString* OutFailure)
{
    int64 Left = FRZ_WorldDebugReportCodec::DecodeBudgetBytes - BodyCost;
    if (Left < 0) return ReportCodec_Fail(OutFailure, TEXT("Frame body: malformed"));
    const int64 Announced = static_cast<int64>(EntryCosts.Num()) * FRZ_WorldDebugReportCodec::EntryCost;
    if (Announced > Left) return ReportCodec_Fail(OutFailure, TEXT("Entries: more than the bytes or the budget allow"));
    Left -= Announced;
    for (int32 Index = 0; Index < EntryCosts.Num(); ++Index)
    {
        Left -= EntryCosts[Index];
        if (Left < 0) return ReportCodec_Fail(OutFailure, FString::Printf(TEXT("Entries[%d]: malformed"), Index));
    }
    return true;
}

uint32 ReportCodec_LoadU32(TConstArrayView<uint8> Report, int32 At)
{
    return BoundedBinary::Private::LoadLittleEndian<uint32>(Report.GetData() + At);
}
}

// ---------------------------------------------------------------------------------------------
// The archive

namespace
{
constexpr uint64 ReportCodec_HighBits = 0x8080808080808080ull;
constexpr uint64 ReportCodec_LowBits = 0x0101010101010101ull;

uint64 ReportCodec_LoadWord(const char* At)
{
    uint64 Word;
    std::memcpy(&Word, At, sizeof(Word));
    return Word;
}

// The last 1 to 7 bytes of a text, zero above them: from wide loads that stay inside the text (two
// overlapping ones for the same bytes agree), never through a copy on the stack.
uint64 ReportCodec_LoadTail(const char* At, size_t Count, size_t Before)
{
    if (Before >= 8 - Count)
    {
        // The eight bytes that end where the text ends, the ones already hashed shifted out.
        return ReportCodec_LoadWord(At + Count - 8) >> (8 * (8 - Count));
    }
    if (Count >= 4)
    {
        uint32 Low, High;
        std::memcpy(&Low, At, 4);
        std::memcpy(&High, At + Count - 4, 4);
        return static_cast<uint64>(Low) | static_cast<uint64>(High) << (8 * (Count - 4));
    }
    if (Count >= 2)
    {
        uint16 Low, High;
        std::memcpy(&Low, At, 2);
        std::memcpy(&High, At + Count - 2, 2);
        return static_cast<uint64>(Low) | static_cast<uint64>(High) << (8 * (Count - 2));
    }
    return static_cast<uint8>(*At);
}

// The first eight bytes of a text (all of a shorter one, zero above it).
uint64 ReportCodec_LoadHead(std::string_view Text)
{
    return Text.size() >= 8 ? ReportCodec_LoadWord(Text.data()) : Text.empty() ? 0 : ReportCodec_LoadTail(Text.data(), Text.size(), 0);
}

// Eight bytes with their ASCII capitals made small letters; every other byte as it was.
uint64 ReportCodec_FoldWord(uint64 Word)
{
    const uint64 Low = Word & ~ReportCodec_HighBits;
    const uint64 AtLeastA = Low + (0x80 - 'A') * ReportCodec_LowBits;
    const uint64 AboveZ = Low + (0x80 - 'Z' - 1) * ReportCodec_LowBits;
    const uint64 Capitals = AtLeastA & ~AboveZ & ~Word & ReportCodec_HighBits;
    return Word | (Capitals >> 2);
}

uint64 ReportCodec_Mix(uint64 Hash, uint64 Word)
{
    Hash ^= Word;
    Hash *= 0x9E3779B97F4A7C15ull;
    return Hash ^ (Hash >> 29);
}

// A slot of the writer's short list for a text's folded first eight bytes and its length.
int32 ReportCodec_ListSlot(uint64 Head, size_t Length, int32 SlotMask)
{
    const uint64 Mixed = (Head ^ static_cast<uint64>(Length) << 56 ^ static_cast<uint64>(Length)) * 0x9E3779B97F4A7C15ull;
    return static_cast<int32>(Mixed >> 40) & SlotMask;
}

// A hash of the text with ASCII case folded, eight bytes at a time; bPlain tells whether every byte
// is ASCII and none is NUL (which makes it clean wire text).
uint64 ReportCodec_HashFolded(std::string_view Text, bool& bPlain)
{
    uint64 Hash = 0x243F6A8885A308D3ull ^ Text.size();
    uint64 Bits = 0;
    uint64 Zeros = 0;
    const char* At = Text.data();
    size_t Left = Text.size();
    for (; Left >= 8; At += 8, Left -= 8)
    {
        const uint64 Word = ReportCodec_LoadWord(At);
        Bits |= Word;
        // A byte is 0 exactly where subtracting 1 borrows through a top bit the byte did not have.
        Zeros |= (Word - ReportCodec_LowBits) & ~Word;
        Hash = ReportCodec_Mix(Hash, ReportCodec_FoldWord(Word));
    }
    if (Left > 0)
    {
        const uint64 Word = ReportCodec_LoadTail(At, Left, Text.size() - Left);
        // The bytes above the text count as 1, not as NUL.
        const uint64 Padded = Word | (~0ull << (8 * Left) & ReportCodec_LowBits);
        Bits |= Word;
        Zeros |= (Padded - ReportCodec_LowBits) & ~Padded;
        Hash = ReportCodec_Mix(Hash, ReportCodec_FoldWord(Word));
    }
    bPlain = ((Bits | Zeros) & ReportCodec_HighBits) == 0;
    return ReportCodec_Mix(Hash, Hash >> 17);
}

// The characters of clean UTF-8: every byte that is not a continuation byte.
int32 ReportCodec_CountCharacters(std::string_view Text, bool bAscii)
{
    if (bAscii) return static_cast<int32>(Text.size());
    int32 Characters = 0;
    for (const char C : Text) Characters += (static_cast<uint8>(C) & 0xC0) != 0x80 ? 1 : 0;
    return Characters;
}

// Whether every byte of the text is ASCII and none is NUL, eight bytes at a time.
bool ReportCodec_PlainIn(std::string_view Text)
{
    uint64 Bad = 0;
    const char* At = Text.data();
    size_t Left = Text.size();
    for (; Left >= 8; At += 8, Left -= 8)
    {
        const uint64 Word = ReportCodec_LoadWord(At);
        Bad |= Word | ((Word - ReportCodec_LowBits) & ~Word);
    }
    if (Left > 0)
    {
        const uint64 Word = ReportCodec_LoadTail(At, Left, Text.size() - Left) | (~0ull << (8 * Left) & ReportCodec_LowBits);
        Bad |= Word | ((Word - ReportCodec_LowBits) & ~Word);
    }
    return (Bad & ReportCodec_HighBits) == 0;
}
}

bool FRZ_WorldDebugReportArchive::SameLengthTextsEqualIgnoringAsciiCase(std::string_view A, std::string_view B)
{
    size_t Index = 0;
    for (; Index + 8 <= A.size(); Index += 8)
    {
        if (ReportCodec_FoldWord(ReportCodec_LoadWord(A.data() + Index)) != ReportCodec_FoldWord(ReportCodec_LoadWord(B.data() + Index))) return false;
    }
    if (Index == A.size()) return true;
    // The last bytes of a text of eight or more in one word that overlaps the ones compared (folding
    // is the same byte for byte wherever the word starts).
    if (A.size() >= 8)
    {
        return ReportCodec_FoldWord(ReportCodec_LoadWord(A.data() + A.size() - 8)) == ReportCodec_FoldWord(ReportCodec_LoadWord(B.data() + B.size() - 8));
    }
    return ReportCodec_FoldWord(ReportCodec_LoadTail(A.data(), A.size(), 0)) == ReportCodec_FoldWord(ReportCodec_LoadTail(B.data(), B.size(), 0));
}

const FRZ_WorldDebugReportArchive::FWrittenText* FRZ_WorldDebugReportArchive::FindWritten(std::string_view Text, uint64 Hash) const
{
    if (WrittenTexts == 0) return nullptr;
    const int32 Mask = WriteSlots.Num() - 1;
    for (int32 Slot = static_cast<int32>(Hash & static_cast<uint64>(Mask));; Slot = (Slot + 1) & Mask)
    {
        const FWrittenText& Known = WriteSlots[Slot];
        if (Known.Generation != Generation) return nullptr;
        if (Known.Hash == Hash && Known.Length == static_cast<int32>(Text.size()) &&
            TextsEqualIgnoringAsciiCase(Text, std::string_view(reinterpret_cast<const char*>(Bytes.GetData() + Known.Offset), Known.Length)))
        {
            return &Known;
        }
    }
}

void FRZ_WorldDebugReportArchive::AddWritten(uint64 Hash, int32 Offset, int32 Length, int32 Reference, int32 Characters)
{
    // At most half the slots in use, so every probe ends at an empty one.
    if (2 * (WrittenTexts + 1) > WriteSlots.Num())
    {
        TArray<FWrittenText> Old = MoveTemp(WriteSlots);
        WriteSlots.Reset();
        WriteSlots.SetNum(std::max(64, 2 * Old.Num()));
        const int32 Mask = WriteSlots.Num() - 1;
        for (const FWrittenText& Known : Old)
        {
            if (Known.Generation != Generation) continue;
            int32 Slot = static_cast<int32>(Known.Hash & static_cast<uint64>(Mask));
            while (WriteSlots[Slot].Generation == Generation) Slot = (Slot + 1) & Mask;
            WriteSlots[Slot] = Known;
        }
    }
    const int32 Mask = WriteSlots.Num() - 1;
    int32 Slot = static_cast<int32>(Hash & static_cast<uint64>(Mask));
    while (WriteSlots[Slot].Generation == Generation) Slot = (Slot + 1) & Mask;
    FWrittenText& Added = WriteSlots[Slot];
    Added.Hash = Hash;
    Added.Offset = Offset;
    Added.Length = Length;
    Added.Reference = Reference;
    Added.Characters = Characters;
    Added.Generation = Generation;
    ++WrittenTexts;
}

void FRZ_WorldDebugReportArchive::ResetStringTable()
{
    if (WrittenTexts > 0 && !bHashedTexts) std::memset(ListedSlots, 0, sizeof(ListedSlots));
    WrittenTexts = 0;
    bHashedTexts = false;
    ReadTexts = 0;
    if (++Generation == 0)
    {
        // After four billion streams every slot is stale anyway; start the count again.
        for (FWrittenText& Slot : WriteSlots) Slot.Generation = 0;
        Generation = 1;
    }
}

void FRZ_WorldDebugReportArchive::TrimToCursor() const
{
    if (!bLoading && Bytes.Num() != StreamStart + Cursor) Bytes.SetNum(StreamStart + Cursor);
}

void FRZ_WorldDebugReportArchive::Grow(int32 End)
{
    // Room ahead of the cursor, doubling, never past what the stream's limit allows.
    const int64 Most = static_cast<int64>(StreamStart) + Limit;
    const int64 Grown = std::max<int64>({static_cast<int64>(End), 2 * static_cast<int64>(Bytes.Num()), 256});
    Bytes.SetNum(static_cast<int32>(std::max<int64>(std::min<int64>(Grown, Most), End)));
}

FRZ_WorldDebugReportArchive::FRZ_WorldDebugReportArchive(int32 InLimit) : Limit(InLimit > 0 ? InLimit : 0), bLoading(false)
{
}

FRZ_WorldDebugReportArchive::FRZ_WorldDebugReportArchive(TConstArrayView<uint8> Stream, FBinaryDecodeBudget& InBudget, int32 InLimit)
    : Budget(&InBudget), Limit(InLimit > 0 ? InLimit : 0), bLoading(true)
{
    const int32 Num = static_cast<int32>(Stream.Num());
    Bytes.SetNum(Num);
    if (Num > 0) std::memcpy(Bytes.GetData(), Stream.GetData(), static_cast<size_t>(Num));
    ReadData = Bytes.GetData();
    ReadNum = Num;
}

FRZ_WorldDebugReportArchive::FRZ_WorldDebugReportArchive(FBinaryDecodeBudget& InBudget) : Budget(&InBudget), Limit(RecordLimit), bLoading(true)
{
}

void FRZ_WorldDebugReportArchive::BeginReadStream(TConstArrayView<uint8> Stream, int32 InLimit)
{
    ReadData = Stream.GetData();
    ReadNum = static_cast<int32>(Stream.Num());
    Limit = InLimit > 0 ? InLimit : 0;
    Cursor = 0;
    bOk = bLoading;
    ResetStringTable();
}

void FRZ_WorldDebugReportArchive::AdoptBuffer(TArray<uint8>&& Buffer)
{
    if (bLoading) return;
    Bytes = MoveTemp(Buffer);
    Bytes.Reset(Bytes.Max());
    StreamStart = 0;
    Cursor = 0;
    bLengthPrefix = false;
}

void FRZ_WorldDebugReportArchive::CommitGap(int32 Count)
{
    if (bLoading) return;
    StreamStart += std::max(Count, 0);
    Cursor = 0;
    bLengthPrefix = false;
    if (Bytes.Num() < StreamStart) Bytes.SetNum(StreamStart);
}

void FRZ_WorldDebugReportArchive::BeginWriteStream(int32 InLimit, bool bInLengthPrefix)
{
    if (bLoading) return;
    if (bLengthPrefix) StreamStart -= 4;
    bLengthPrefix = bInLengthPrefix;
    if (bLengthPrefix)
    {
        StreamStart += 4;
        if (Bytes.Num() < StreamStart) Bytes.SetNum(StreamStart);
    }
    Limit = InLimit > 0 ? InLimit : 0;
    Cursor = 0;
    bOk = true;
    StreamCost = 0;
    ResetStringTable();
}

void FRZ_WorldDebugReportArchive::CommitStream()
{
    if (bLoading) return;
    if (bLengthPrefix) BoundedBinary::Private::StoreLittleEndian(Bytes.GetData() + StreamStart - 4, static_cast<uint32>(Cursor));
    StreamStart += Cursor;
    Cursor = 0;
    bLengthPrefix = false;
    ResetStringTable();
}

TArray<uint8> FRZ_WorldDebugReportArchive::TakeBytes()
{
    TrimToCursor();
    TArray<uint8> Out = MoveTemp(Bytes);
    Bytes.Reset();
    if (bLoading)
    {
        ReadData = nullptr;
        ReadNum = 0;
    }
    StreamStart = 0;
    Cursor = 0;
    bLengthPrefix = false;
    return Out;
}

bool FRZ_WorldDebugReportArchive::TakeBudget(int64 Amount)
{
    if (!bOk) return false;
    if (!bLoading) return true;
    if (!Budget || !Budget->Take(Amount)) bOk = false;
    return bOk;
}

bool FRZ_WorldDebugReportArchive::TakeBudgetElements(int64 Count, int64 Cost)
{
    if (!bOk) return false;
    if (!bLoading) return true;
    if (!Budget || !Budget->TakeElements(Count, Cost)) bOk = false;
    return bOk;
}

int32 FRZ_WorldDebugReportArchive::GetStringTableNum() const
{
    return bLoading ? ReadTexts : WrittenTexts;
}

void FRZ_WorldDebugReportArchive::SerializeString(FString& Value)
{
    if (!bOk) return;
    if (bLoading) ReadString(Value);
    else WriteString(Value.View());
}

void FRZ_WorldDebugReportArchive::WriteString(std::string_view Text)
{
    if (Text.empty())
    {
        int32 Empty = 0;
        SerializeInteger(Empty);
        return;
    }
    // A text already in the stream's table goes as its reference.
    const auto WriteReference = [this](int32 Reference, int32 Characters)
    {
        SerializeInteger(Reference);
        if (bOk) StreamCost += 2 * (static_cast<int64>(Characters) + 1);
    };
    const uint64 Head = ReportCodec_FoldWord(ReportCodec_LoadHead(Text));
    bool bPlain = false;
    uint64 Hash = 0;
    int32 ListedSlot = 0;
    if (!bHashedTexts)
    {
        constexpr int32 SlotMask = ShortListSlots - 1;
        ListedSlot = ReportCodec_ListSlot(Head, Text.size(), SlotMask);
        for (; ListedSlots[ListedSlot] != 0; ListedSlot = (ListedSlot + 1) & SlotMask)
        {
            const int32 Index = ListedSlots[ListedSlot] - 1;
            const FListedText& Known = ListedTexts[Index];
            if (Known.Head != Head || Known.Length != static_cast<int32>(Text.size())) continue;
            if (Text.size() <= 8 ||
                TextsEqualIgnoringAsciiCase(Text.substr(8), std::string_view(reinterpret_cast<const char*>(Bytes.GetData() + Known.Offset + 8), Text.size() - 8)))
            {
                WriteReference(Index + 1, Known.Characters);
                return;
            }
        }
        bPlain = ReportCodec_PlainIn(Text);
    }
    else
    {
        Hash = ReportCodec_HashFolded(Text, bPlain);
        if (const FWrittenText* Found = FindWritten(Text, Hash))
        {
            WriteReference(Found->Reference, Found->Characters);
            return;
        }
    }
    // A text no reader would take back (not UTF-8, or with a NUL byte) is not written at all.
    if (Text.size() > static_cast<size_t>(std::numeric_limits<int32>::max()) || (!bPlain && !BoundedBinary::IsValidWireText(Text)))
    {
        bOk = false;
        return;
    }
    const int32 Position = WrittenTexts + 1;
    const int32 Length = static_cast<int32>(Text.size());
    if (Length > Limit - Cursor - 8)
    {
        bOk = false;
        return;
    }
    uint8* At = ClaimWrite(8 + Length);
    if (!At) return;
    BoundedBinary::Private::StoreLittleEndian(At, static_cast<uint32>(Position) | ReportCodec_NewTextBit);
    BoundedBinary::Private::StoreLittleEndian(At + 4, static_cast<uint32>(Length));
    std::memcpy(At + 8, Text.data(), Text.size());
    StreamCost += 4 * static_cast<int64>(Length) + 20;
    const int32 Offset = static_cast<int32>(At + 8 - Bytes.GetData());
    const int32 Characters = ReportCodec_CountCharacters(Text, bPlain);
    if (!bHashedTexts && WrittenTexts < ShortListTexts)
    {
        ListedTexts[WrittenTexts++] = {Head, Length, Offset, Characters};
        ListedSlots[ListedSlot] = static_cast<uint8>(WrittenTexts);
        return;
    }
    if (!bHashedTexts)
    {
        // The list is full: its texts move into the hashed index, which takes every later one.
        const int32 Listed = WrittenTexts;
        WrittenTexts = 0;
        bHashedTexts = true;
        std::memset(ListedSlots, 0, sizeof(ListedSlots));
        for (int32 Index = 0; Index < Listed; ++Index)
        {
            const FListedText& Known = ListedTexts[Index];
            bool bKnownPlain = false;
            const uint64 KnownHash =
                ReportCodec_HashFolded(std::string_view(reinterpret_cast<const char*>(Bytes.GetData() + Known.Offset), Known.Length), bKnownPlain);
            AddWritten(KnownHash, Known.Offset, Known.Length, Index + 1, Known.Characters);
        }
        Hash = ReportCodec_HashFolded(Text, bPlain);
    }
    AddWritten(Hash, Offset, Length, Position, Characters);
}

bool FRZ_WorldDebugReportArchive::ReadText(std::string_view& OutText, int32& OutCharacters)
{
    const int32 At = Cursor;
    uint32 Reference = 0;
    SerializeInteger(Reference);
    if (!bOk) return false;
    if (Reference == 0)
    {
        OutText = std::string_view();
        OutCharacters = 0;
        return true;
    }
    auto Fail = [this, At] {
        Cursor = At;
        bOk = false;
        return false;
    };
    if ((Reference & ReportCodec_NewTextBit) == 0)
    {
        if (Reference > static_cast<uint32>(ReadTexts)) return Fail();
        const FReadText& Known = ReadTable[static_cast<int32>(Reference) - 1];
        if (!TakeBudget(2 * (static_cast<int64>(Known.Characters) + 1))) return Fail();
        OutText = std::string_view(reinterpret_cast<const char*>(ReadData + Known.Offset), static_cast<size_t>(Known.Length));
        OutCharacters = Known.Characters;
        return true;
    }
    if ((Reference & ~ReportCodec_NewTextBit) != static_cast<uint32>(ReadTexts) + 1) return Fail();
    uint32 Length = 0;
    SerializeInteger(Length);
    if (!bOk) return Fail();
    if (Length > static_cast<uint32>(GetBytesLeft()) || Length > static_cast<uint32>(Limit - Cursor)) return Fail();
    if (!TakeBudget(4 * static_cast<int64>(Length) + 20)) return Fail();
    const std::string_view Text(reinterpret_cast<const char*>(ReadData + Cursor), Length);
    const bool bPlain = ReportCodec_PlainIn(Text);
    if (!bPlain && !BoundedBinary::IsValidWireText(Text)) return Fail();
    if (ReadTexts == ReadTable.Num()) ReadTable.SetNum(std::max(32, 2 * ReadTable.Num()));
    FReadText& Added = ReadTable[ReadTexts++];
    Added.Offset = Cursor;
    Added.Length = static_cast<int32>(Length);
    Added.Characters = ReportCodec_CountCharacters(Text, bPlain);
    Cursor += static_cast<int32>(Length);
    OutText = Text;
    OutCharacters = Added.Characters;
    return true;
}

void FRZ_WorldDebugReportArchive::ReadString(FString& Value)
{
    std::string_view Text;
    int32 Characters = 0;
    if (!ReadText(Text, Characters)) return;
    Value.GetStdString().assign(Text.data(), Text.size());
}

void FRZ_WorldDebugReportArchive::SerializeName(FName& Value)
{
    if (!bOk) return;
    if (!bLoading)
    {
        if (Value.IsNone())
        {
            WriteString(std::string_view());
            return;
        }
        // One text reused for every name, so a name costs no allocation of its own.
        FString& Text = NameText;
        Text.Reset();
        Value.AppendString(Text);
        if (Text.NumBytes() > MaxNameLength && Text.Len() > MaxNameLength)
        {
            bOk = false;
            return;
        }
        // A name kept whole although its text ends in "_<digits>" reads back split into a text and a
        // number, a different name: the name written becomes the one a reader will make.
        if (Value.GetNumber() == 0)
        {
            const std::string_view View = Text.View();
            size_t Digits = 0;
            while (Digits < View.size() && View[View.size() - 1 - Digits] >= '0' && View[View.size() - 1 - Digits] <= '9') ++Digits;
            if (Digits > 0 && Digits < View.size() && View[View.size() - 1 - Digits] == '_') Value = FName(Text);
        }
        WriteString(Text.View());
        return;
    }
    const int32 At = Cursor;
    std::string_view Text;
    int32 Characters = 0;
    if (!ReadText(Text, Characters)) return;
    if (Characters > MaxNameLength)
    {
        Cursor = At;
        bOk = false;
        return;
    }
    Value = Text.empty() ? FName() : MakeName(Text);
}

FName FRZ_WorldDebugReportArchive::MakeName(std::string_view Text)
{
    bool bPlain = false;
    const uint64 Hash = ReportCodec_HashFolded(Text, bPlain);
    // Half the slots in use at most; past 512 names a name is simply looked up.
    if (ReadNames.Num() == 0) ReadNames.SetNum(64);
    if (2 * (ReadNamesUsed + 1) > ReadNames.Num())
    {
        if (ReadNames.Num() >= 1024) return FName(Text.data(), static_cast<int32>(Text.size()), FNAME_Add);
        TArray<FReadName> Old = MoveTemp(ReadNames);
        ReadNames.Reset();
        ReadNames.SetNum(2 * Old.Num());
        const int32 Mask = ReadNames.Num() - 1;
        for (FReadName& Known : Old)
        {
            if (!Known.bUsed) continue;
            int32 Slot = static_cast<int32>(Known.Hash & static_cast<uint64>(Mask));
            while (ReadNames[Slot].bUsed) Slot = (Slot + 1) & Mask;
            ReadNames[Slot] = MoveTemp(Known);
        }
    }
    const int32 Mask = ReadNames.Num() - 1;
    int32 Slot = static_cast<int32>(Hash & static_cast<uint64>(Mask));
    for (; ReadNames[Slot].bUsed; Slot = (Slot + 1) & Mask)
    {
        const FReadName& Known = ReadNames[Slot];
        if (Known.Hash == Hash && Known.Text == Text) return Known.Name;
    }
    FReadName& Added = ReadNames[Slot];
    Added.Hash = Hash;
    Added.Text.assign(Text.data(), Text.size());
    Added.Name = FName(Text.data(), static_cast<int32>(Text.size()), FNAME_Add);
    Added.bUsed = true;
    ++ReadNamesUsed;
    return Added.Name;
}

void FRZ_WorldDebugReportArchive::SerializeBytes(void* Data, int32 Num)
{
    if (Num == 0 || !bOk) return;
    if (!Data || Num < 0)
    {
        bOk = false;
        return;
    }
    if (bLoading)
    {
        if (const uint8* At = ClaimRead(Num)) std::memcpy(Data, At, static_cast<size_t>(Num));
    }
    else if (uint8* At = ClaimWrite(Num))
    {
        std::memcpy(At, Data, static_cast<size_t>(Num));
    }
}

bool FRZ_WorldDebugReportArchive::SerializeCount(int32& Count, int64 ElementCost)
{
    if (!bOk) return false;
    if (!bLoading)
    {
        if (Count < 0 || Count > MaxArrayCount)
        {
            bOk = false;
            return false;
        }
        SerializeInteger(Count);
        if (bOk) StreamCost += static_cast<int64>(Count) * std::max<int64>(ElementCost, 0);
        return bOk;
    }
    const int32 At = Cursor;
    int32 Read = 0;
    SerializeInteger(Read);
    if (!bOk) return false;
    const uint32 Unsigned = static_cast<uint32>(Read);
    if (Unsigned > static_cast<uint32>(MaxArrayCount) || Unsigned > static_cast<uint32>(GetBytesLeft()) || !TakeBudgetElements(Read, ElementCost))
    {
        Cursor = At;
        bOk = false;
        return false;
    }
    Count = Read;
    return true;
}

void FRZ_WorldDebugReportArchive::SerializeByteArray(TArray<uint8>& Values)
{
    if (!SerializeArrayCount(Values, ByteElementCost)) return;
    if (Values.Num() > 0) SerializeBytes(Values.GetData(), Values.Num());
}

void FRZ_WorldDebugReportArchive::SerializeStrings(TArray<FString>& Values)
{
    if (!SerializeArrayCount(Values, StringElementCost)) return;
    for (FString& Value : Values)
    {
        if (!bOk) return;
        SerializeString(Value);
    }
}

void FRZ_WorldDebugReportArchive::SerializeNames(TArray<FName>& Values)
{
    if (!SerializeArrayCount(Values, NameElementCost)) return;
    for (FName& Value : Values)
    {
        if (!bOk) return;
        SerializeName(Value);
    }
}

void FRZ_WorldDebugReportArchive::SerializeVectors(TArray<FVector>& Values)
{
    if (!SerializeArrayCount(Values, VectorElementCost)) return;
    // All the doubles at once: one claim for the whole array.
    const int32 Count = Values.Num();
    if (Count == 0) return;
    if (!bLoading)
    {
        for (const FVector& Value : Values)
        {
            if (!std::isfinite(Value.X) || !std::isfinite(Value.Y) || !std::isfinite(Value.Z))
            {
                bOk = false;
                return;
            }
        }
        if (Count > (Limit - Cursor) / 24)
        {
            bOk = false;
            return;
        }
        uint8* At = ClaimWrite(24 * Count);
        if (!At) return;
        for (const FVector& Value : Values)
        {
            BoundedBinary::Private::StoreLittleEndian(At, std::bit_cast<uint64>(Value.X));
            BoundedBinary::Private::StoreLittleEndian(At + 8, std::bit_cast<uint64>(Value.Y));
            BoundedBinary::Private::StoreLittleEndian(At + 16, std::bit_cast<uint64>(Value.Z));
            At += 24;
        }
        return;
    }
    if (Count > (Limit - Cursor) / 24)
    {
        bOk = false;
        return;
    }
    const uint8* At = ClaimRead(24 * Count);
    if (!At) return;
    for (FVector& Value : Values)
    {
        const double X = std::bit_cast<double>(BoundedBinary::Private::LoadLittleEndian<uint64>(At));
        const double Y = std::bit_cast<double>(BoundedBinary::Private::LoadLittleEndian<uint64>(At + 8));
        const double Z = std::bit_cast<double>(BoundedBinary::Private::LoadLittleEndian<uint64>(At + 16));
        if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z))
        {
            bOk = false;
            return;
        }
        Value = FVector(X, Y, Z);
        At += 24;
    }
}

void FRZ_WorldDebugReportArchive::SerializeLayerMap(TMap<ERZ_WorldDebugLayer, int32>& Values)
{
    if (!bOk) return;
    if (!bLoading)
    {
        int32 Count = Values.Num();
        if (Count >= LayerMapCountLimit)
        {
            bOk = false;
            return;
        }
        SerializeInteger(Count);
        for (auto& Pair : Values)
        {
            // What a reader would refuse is not written.
            if (static_cast<uint8>(Pair.Key) >= RZWorldDebug::LayerCount || Pair.Value < 0)
            {
                bOk = false;
                return;
            }
            uint8 Layer = static_cast<uint8>(Pair.Key);
            int32 Value = Pair.Value;
            SerializeInteger(Layer);
            SerializeInteger(Value);
        }
        return;
    }
    int32 Count = 0;
    SerializeInteger(Count);
    if (!bOk) return;
    if (static_cast<uint32>(Count) >= static_cast<uint32>(LayerMapCountLimit))
    {
        bOk = false;
        return;
    }
    TMap<ERZ_WorldDebugLayer, int32> Read;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        uint8 Layer = 0;
        int32 Value = 0;
        SerializeInteger(Layer);
        SerializeInteger(Value);
        if (!bOk) return;
        const ERZ_WorldDebugLayer Key = static_cast<ERZ_WorldDebugLayer>(Layer);
        if (Layer >= RZWorldDebug::LayerCount || Value < 0 || Read.Contains(Key))
        {
            bOk = false;
            return;
        }
        Read.Add(Key, Value);
    }
    Values = MoveTemp(Read);
}

// ---------------------------------------------------------------------------------------------
// The changed-field mask

FRZ_WorldDebugReportMask::FRZ_WorldDebugReportMask(FRZ_WorldDebugReportArchive& InArchive, int32 InFieldCount)
    : Archive(InArchive), FieldCount(FMath::Clamp(InFieldCount, 0, 32)), Width(WidthFor(InFieldCount))
{
}

bool FRZ_WorldDebugReportMask::Serialize()
{
    if (!Archive.IsOk())
    {
        if (Archive.IsLoading()) Bits = 0;
        return false;
    }
    if (Archive.IsSaving())
    {
        Archive.SerializeMaskBits(Bits, Width);
        return Archive.IsOk();
    }
    uint32 Read = 0;
    Archive.SerializeMaskBits(Read, Width);
    if (!Archive.IsOk() || (FieldCount < 32 && (Read >> FieldCount) != 0))
    {
        Archive.SetError();
        Bits = 0;
        return false;
    }
    Bits = Read;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Encoding

bool FRZ_WorldDebugReportCodec::Encode(FRZ_WorldDebugFrame Frame, TArray<uint8>& OutReport, bool bStripDetails, FString* OutFailure)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Encode");
    OutReport.Reset(OutReport.Max());
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (static_cast<uint8>(Entry.Layer) >= RZWorldDebug::LayerCount) return ReportCodec_Fail(OutFailure, TEXT("Entries: a layer of 19 or more"));
    }
    // A client id means nothing without a client; a receiver refuses it.
    if (!Frame.Query.bHasClient) Frame.Query.ClientId = 0;

    // 1536 at most, the dropped ones counted per layer.
    Frame.ApplyBudget(MaxEncodedEntries);

    // The details go with the primary selection only; the selected entries come first.
    const FRZ_WorldDebugQuery& Query = Frame.Query;
    const int32 Count = Frame.Entries.Num();
    TArray<int32> Priority;
    Priority.Reserve(Count);
    TArray<uint8> IsSelected;
    IsSelected.SetNum(Count);
    std::array<TArray<int32>, RZWorldDebug::LayerCount> LayerLists;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        FRZ_WorldDebugEntry& Entry = Frame.Entries[Index];
        Entry.Object.Reset();
        const bool bPrimary = ReportCodec_SameKey(Entry.Key, Query.SelectedKey);
        bool bInSelectedKeys = false;
        if (!Entry.Key.IsEmpty())
        {
            for (const FString& Key : Query.SelectedKeys)
            {
                if (ReportCodec_SameKey(Entry.Key, Key))
                {
                    bInSelectedKeys = true;
                    break;
                }
            }
        }
        if (bStripDetails || !bPrimary) ReportCodec_StripDetails(Entry, bStripDetails || Entry.Key.IsEmpty() || !bInSelectedKeys);
        const bool bSelected = !Entry.Key.IsEmpty() && (bPrimary || bInSelectedKeys);
        IsSelected[Index] = bSelected ? 1 : 0;
        if (bSelected) Priority.Add(Index);
        else LayerLists[static_cast<uint8>(Entry.Layer)].Add(Index);
    }
    std::stable_sort(Priority.GetData(), Priority.GetData() + Priority.Num(), [&Frame](int32 A, int32 B) { return Frame.IsSelectedEntry(A, B); });
    for (int32 Round = 0;; ++Round)
    {
        bool bAny = false;
        for (const TArray<int32>& List : LayerLists)
        {
            if (Round >= List.Num()) continue;
            Priority.Add(List[Round]);
            bAny = true;
        }
        if (!bAny) break;
    }

    // The frame body, without the statistics rows when it is too long for the report.
    FRZ_WorldDebugReportArchive Body(FRZ_WorldDebugReportArchive::RecordLimit);
    bool bBodyOk = ReportCodec_WriteBody(Body, Frame);
    if ((!bBodyOk || Body.GetCursor() > StatsRowsBodyLimit) && Frame.Stats.Num() > 0)
    {
        for (FRZ_WorldDebugStatGroup& Table : Frame.Stats)
        {
            Table.Rows.Empty();
            Table.AddCaptureIssue(ReportCodec_LimitReason, ERZ_WorldDebugCaptureState::ReportLimit, 1, ReportCodec_LimitUnit, Table.Label);
        }
        bBodyOk = ReportCodec_WriteBody(Body, Frame);
    }
    if (!bBodyOk) return ReportCodec_Fail(OutFailure, TEXT("Frame body: a value that cannot be written, or too long"));

    const int32 BodyLength = Body.GetCursor();
    const int32 Room = MaxReportBytes - HeaderBytes - (BodyLength + FinalBodySlack);
    if (Room <= 4) return ReportCodec_Fail(OutFailure, TEXT("Frame body: no room left for entries"));

    // The report is written in place into the caller's buffer: the header and the body go into the
    // gap at its start, the entries follow it in frame order, each with its length.
    FRZ_WorldDebugReportArchive Report(MaxReportBytes);
    Report.AdoptBuffer(MoveTemp(OutReport));
    Report.CommitGap(HeaderBytes + BodyLength);
    TArray<int64> EntryCosts;
    EntryCosts.SetNum(Count);

    // When every entry fits in frame order within the room, they fit in any order: none is left
    // out, so the entries are written once, where they end up, and the body stays as it is.
    bool bAllFit = true;
    for (int32 Index = 0, Used = 0; Index < Count; ++Index)
    {
        Report.BeginWriteStream(Room - Used - 4, true);
        SerializeRecord(Report, Frame.Entries[Index]);
        if (!Report.IsOk())
        {
            bAllFit = false;
            break;
        }
        Used += Report.GetCursor() + 4;
        EntryCosts[Index] = Report.GetStreamCost();
        Report.CommitStream();
    }

    int64 BodyCost = Body.GetStreamCost();
    if (!bAllFit)
    {
        // The entries in priority order, while they fit; what does not is counted.
        struct FKept
        {
            int32 Index;
            int32 Offset;
            int32 Length;
            int64 Cost;
        };
        TArray<FKept> Kept;
        Kept.Reserve(Priority.Num());
        FRZ_WorldDebugReportArchive Scratch(FRZ_WorldDebugReportArchive::RecordLimit);
        int32 Left = Room;
        for (const int32 Index : Priority)
        {
            FRZ_WorldDebugEntry& Entry = Frame.Entries[Index];
            const bool bSelected = IsSelected[Index] != 0;
            for (;;)
            {
                Scratch.BeginWriteStream(std::max(Left - 4, 0));
                SerializeRecord(Scratch, Entry);
                if (Scratch.IsOk())
                {
                    Left -= Scratch.GetCursor() + 4;
                    Kept.Add({Index, Scratch.GetStreamStart(), Scratch.GetCursor(), Scratch.GetStreamCost()});
                    Scratch.CommitStream();
                    break;
                }
                if (bSelected && ReportCodec_HalveDetails(Entry)) continue;
                Frame.AddOmission(Entry.Layer);
                break;
            }
        }

        // The body again, with the final omissions; it may grow by the slack kept for it.
        if (!ReportCodec_WriteBody(Body, Frame)) return ReportCodec_Fail(OutFailure, TEXT("Frame body: a value that cannot be written"));
        if (Body.GetCursor() > BodyLength + FinalBodySlack) return ReportCodec_Fail(OutFailure, TEXT("Frame body: grew past its slack"));
        BodyCost = Body.GetStreamCost();

        // The kept entries in frame order, after the new body; the frame keeps just those, as a
        // receiver will.
        std::sort(Kept.GetData(), Kept.GetData() + Kept.Num(), [](const FKept& A, const FKept& B) { return A.Index < B.Index; });
        Report.AdoptBuffer(Report.TakeBytes());
        Report.CommitGap(HeaderBytes + Body.GetCursor());
        EntryCosts.SetNum(Kept.Num());
        for (int32 Position = 0; Position < Kept.Num(); ++Position)
        {
            const FKept& Entry = Kept[Position];
            Report.BeginWriteStream(MaxReportBytes, true);
            Report.SerializeBytes(Scratch.GetData() + Entry.Offset, Entry.Length);
            if (!Report.IsOk()) return ReportCodec_Fail(OutFailure, TEXT("Report: longer than 786432 bytes"));
            Report.CommitStream();
            EntryCosts[Position] = Entry.Cost;
            if (Position != Entry.Index) Frame.Entries[Position] = MoveTemp(Frame.Entries[Entry.Index]);
        }
        Frame.Entries.SetNum(Kept.Num());
    }
    if (Report.GetStreamStart() > MaxReportBytes) return ReportCodec_Fail(OutFailure, TEXT("Report: longer than 786432 bytes"));

    // The header and the body into the gap left for them.
    const int32 FinalBodyLength = Body.GetCursor();
    uint8* Front = Report.GetData();
    const uint32 Header[4] = {Magic, Version, static_cast<uint32>(FinalBodyLength), static_cast<uint32>(Frame.Entries.Num())};
    for (int32 Word = 0; Word < 4; ++Word) BoundedBinary::Private::StoreLittleEndian(Front + 4 * Word, Header[Word]);
    if (FinalBodyLength > 0) std::memcpy(Front + HeaderBytes, Body.GetData() + Body.GetStreamStart(), static_cast<size_t>(FinalBodyLength));

    // What the receiver will check, checked here first: a report it would refuse is never sent,
    // and the rule it breaks is named. The frame holds what the receiver will read: the entries
    // that travel, in their order, with every value a reader would take for them (the record coders
    // put the default in place of a double that travels as the default).
    if (!ReportCodec_CheckBudget(BodyCost, EntryCosts, OutFailure)) return false;
    FString Rule;
    if (!ValidateFrame(Frame, OutFailure ? &Rule : nullptr)) return ReportCodec_Fail(OutFailure, Rule);
    OutReport = Report.TakeBytes();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Decoding

bool FRZ_WorldDebugReportCodec::Decode(TConstArrayView<uint8> Report, FRZ_WorldDebugFrame& OutFrame, FString* OutFailure)
{
    // Read into a frame of its own, so that a refused report leaves the caller's frame as it was.
    FRZ_WorldDebugFrame Frame;
    if (!DecodeInPlace(Report, Frame, OutFailure)) return false;
    OutFrame = MoveTemp(Frame);
    return true;
}

bool FRZ_WorldDebugReportCodec::DecodeInPlace(TConstArrayView<uint8> Report, FRZ_WorldDebugFrame& Frame, FString* OutFailure)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Decode");
    // What a refused report leaves: a default frame, none of the last report's records.
    const auto Refuse = [&Frame, OutFailure](const FString& Why)
    {
        Frame = FRZ_WorldDebugFrame();
        return ReportCodec_Fail(OutFailure, Why);
    };
    const int64 Size = Report.Num();
    if (Size < MinReportBytes || Size > MaxReportBytes) return Refuse(TEXT("Report: 16 to 786432 bytes"));
    if (ReportCodec_LoadU32(Report, 0) != Magic) return Refuse(TEXT("Header: not WDBG"));
    if (ReportCodec_LoadU32(Report, 4) != Version) return Refuse(TEXT("Header: version other than 19"));
    const uint32 BodyLength = ReportCodec_LoadU32(Report, 8);
    const uint32 EntryCount = ReportCodec_LoadU32(Report, 12);
    if (EntryCount > static_cast<uint32>(MaxDecodedEntries)) return Refuse(TEXT("Header: more than 1537 entries"));

    // The body goes into a default frame; the entries already there are read over in place.
    TArray<FRZ_WorldDebugEntry> Entries = MoveTemp(Frame.Entries);
    Frame = FRZ_WorldDebugFrame();
    FBinaryDecodeBudget Budget(DecodeBudgetBytes);
    // One reader for every stream, reading each in place.
    FRZ_WorldDebugReportArchive Reader(Budget);
    int32 Cursor = HeaderBytes;
    if (!ReadFrameBody(Report, BodyLength, Cursor, Reader, Frame)) return Refuse(TEXT("Frame body: malformed"));

    const int64 Left = Size - Cursor;
    if (static_cast<int64>(EntryCount) > Left / 4 || !Budget.TakeElements(EntryCount, EntryCost))
    {
        return Refuse(TEXT("Entries: more than the bytes or the budget allow"));
    }
    const int32 Count = static_cast<int32>(EntryCount);
    const int32 Reused = std::min(Entries.Num(), Count);
    Entries.SetNum(Reused);
    Entries.Reserve(Count);
    // A reused entry starts as a new one (copied over, so its texts and lists keep their room).
    static const FRZ_WorldDebugEntry NewEntry;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        if (Size - Cursor < 4) return Refuse(FString::Printf(TEXT("Entries[%d]: no length"), Index));
        const uint32 Length = ReportCodec_LoadU32(Report, Cursor);
        Cursor += 4;
        FRZ_WorldDebugEntry& Entry = Index < Reused ? Entries[Index] : Entries.AddDefaulted_GetRef();
        if (Index < Reused) Entry = NewEntry;
        if (!ReadEntry(Report, Length, Cursor, Reader, Entry)) return Refuse(FString::Printf(TEXT("Entries[%d]: malformed"), Index));
    }
    if (Cursor != Size) return Refuse(TEXT("Report: bytes after the last entry"));
    Frame.Entries = MoveTemp(Entries);

    FString Rule;
    if (!ValidateFrame(Frame, OutFailure ? &Rule : nullptr)) return Refuse(Rule);
    for (FRZ_WorldDebugStatGroup& Table : Frame.Stats) Table.CompileSchema();
    return true;
}
