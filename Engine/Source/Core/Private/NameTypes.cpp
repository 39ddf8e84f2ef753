#include "UObject/NameTypes.h"
#include "Misc/CString.h"
#include "Internationalization/TextCase.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

// The name table.
//
// Entries live in fixed-size blocks that never move, so an index stays valid for ever and its
// entry can be read without a lock once published. Lookup goes through hash shards: each shard is
// an open-addressing table of (hash, entry index) slots, read without a lock; a miss retries under
// the shard's mutex, which also guards inserts. A full shard table is replaced by a larger one; old
// tables stay allocated, so a reader still probing one sees a consistent (if older) picture and
// falls back to the locked path when it misses.
namespace
{
// Left uninitialized in a new block: an entry is written before its index is published.
struct FNameEntry
{
    const char* Text;
    uint32 Length;
    uint32 ComparisonIndex;
};

constexpr uint32 EntryBlockBits = 12;
constexpr uint32 EntryBlockSize = 1u << EntryBlockBits;
constexpr uint32 MaxEntryBlocks = 1u << 16; // 2^28 names
constexpr uint32 ShardBits = 5;
constexpr uint32 NumShards = 1u << ShardBits;
constexpr size_t TextBlockSize = 64 * 1024;

char FoldChar(char C) { return FChar::ToLower(C); }

uint64 Load64(const char* P)
{
    uint64 V;
    std::memcpy(&V, P, sizeof(V));
    return V;
}

// ASCII upper-case letters to lower case, eight bytes at a time.
uint64 FoldWord(uint64 X)
{
    constexpr uint64 Ones = 0x0101010101010101ULL;
    constexpr uint64 High = 0x8080808080808080ULL;
    const uint64 Low7 = X & ~High;
    const uint64 AtLeastA = Low7 + (0x80 - 'A') * Ones;
    const uint64 AboveZ = Low7 + (0x80 - 'Z' - 1) * Ones;
    const uint64 Upper = AtLeastA & ~AboveZ & ~X & High;
    return X | (Upper >> 2);
}

uint64 Mix(uint64 H)
{
    H ^= H >> 33;
    H *= 0xff51afd7ed558ccdULL;
    H ^= H >> 33;
    H *= 0xc4ceb9fe1a85ec53ULL;
    H ^= H >> 33;
    return H;
}

// A hash of the text with ASCII case folded; OutAny collects the bits of every byte.
uint32 HashAsciiFolded(const char* Text, size_t Length, uint64& OutAny)
{
    uint64 H = 0x9E3779B97F4A7C15ULL ^ (Length * 0xff51afd7ed558ccdULL);
    uint64 Any = 0;
    size_t I = 0;
    for (; I + 8 <= Length; I += 8)
    {
        const uint64 Word = Load64(Text + I);
        Any |= Word;
        H = (H ^ FoldWord(Word)) * 0x9E3779B97F4A7C15ULL + (H >> 29);
    }
    if (I < Length)
    {
        uint64 Tail = 0;
        std::memcpy(&Tail, Text + I, Length - I);
        Any |= Tail;
        H = (H ^ FoldWord(Tail)) * 0x9E3779B97F4A7C15ULL + (H >> 29);
    }
    OutAny = Any;
    return static_cast<uint32>(Mix(H));
}

// A hash of the text with its case folded, so all spellings of a name meet in one shard. Text with
// letters beyond ASCII is folded first (as long as the text), then hashed as ASCII text is.
uint32 HashFolded(const char* Text, size_t Length)
{
    uint64 Any = 0;
    const uint32 Hash = HashAsciiFolded(Text, Length, Any);
    if ((Any & 0x8080808080808080ULL) == 0) return Hash;
    const std::string Folded = TW::TextCase::Folded(std::string_view(Text, Length));
    return HashAsciiFolded(Folded.data(), Folded.size(), Any);
}

// Texts of the same byte length (folding keeps lengths).
bool EqualsIgnoreCase(const char* A, const char* B, size_t Length)
{
    constexpr uint64 High = 0x8080808080808080ULL;
    size_t I = 0;
    for (; I + 8 <= Length; I += 8)
    {
        const uint64 WA = Load64(A + I);
        const uint64 WB = Load64(B + I);
        if (FoldWord(WA) != FoldWord(WB))
        {
            return ((WA | WB) & High) != 0 && TW::TextCase::EqualsIgnoreCase(std::string_view(A, Length), std::string_view(B, Length));
        }
    }
    for (; I < Length; ++I)
    {
        if (FoldChar(A[I]) != FoldChar(B[I]))
        {
            return ((static_cast<unsigned char>(A[I]) | static_cast<unsigned char>(B[I])) & 0x80) != 0 &&
                   TW::TextCase::EqualsIgnoreCase(std::string_view(A, Length), std::string_view(B, Length));
        }
    }
    return true;
}

struct FSlotTable
{
    explicit FSlotTable(uint32 Capacity) : Mask(Capacity - 1), Slots(new std::atomic<uint64>[Capacity])
    {
        for (uint32 I = 0; I < Capacity; ++I) Slots[I].store(0, std::memory_order_relaxed);
    }
    uint32 Mask;
    std::unique_ptr<std::atomic<uint64>[]> Slots;
};

// One hash shard. Each shard also makes its own entries, in blocks of indices it claims from the
// table, so that threads adding names to different shards do not wait for each other.
struct FShard
{
    std::mutex Mutex;
    std::atomic<FSlotTable*> Table{nullptr};
    // All below under Mutex.
    std::vector<std::unique_ptr<FSlotTable>> AllTables;
    uint32 Count = 0;
    uint32 BlockBase = 0;
    uint32 BlockUsed = EntryBlockSize;
    std::vector<std::unique_ptr<FNameEntry[]>> EntryBlocks;
    std::vector<std::unique_ptr<char[]>> TextBlocks;
    char* CurrentText = nullptr;
    size_t TextUsed = 0;
};

struct FLookupResult
{
    bool bExact = false;
    bool bFolded = false;
    uint32 Display = 0;
    uint32 Comparison = 0;
};

class FNameTable
{
public:
    FNameTable()
    {
        for (FShard& Shard : Shards)
        {
            Shard.AllTables.push_back(std::make_unique<FSlotTable>(64));
            Shard.Table.store(Shard.AllTables.back().get(), std::memory_order_release);
        }
        uint32 Comparison = 0, Display = 0;
        Find("None", 4, false, Comparison, Display);
    }

    const FNameEntry& GetEntry(uint32 Index) const
    {
        const FNameEntry* Block = Blocks[Index >> EntryBlockBits].load(std::memory_order_acquire);
        return Block[Index & (EntryBlockSize - 1)];
    }

    // Finds (or, unless bFindOnly, adds) the text. False when bFindOnly and no spelling is known.
    bool Find(const char* Text, size_t Length, bool bFindOnly, uint32& OutComparison, uint32& OutDisplay)
    {
        const uint32 Hash = HashFolded(Text, Length);
        FShard& Shard = Shards[Hash >> (32 - ShardBits)];

        FLookupResult Result = Probe(*Shard.Table.load(std::memory_order_acquire), Hash, Text, Length);
        if (Result.bExact || (bFindOnly && Result.bFolded))
            return Report(Result, OutComparison, OutDisplay);

        std::lock_guard Lock(Shard.Mutex);
        Result = Probe(*Shard.Table.load(std::memory_order_relaxed), Hash, Text, Length);
        if (Result.bExact || bFindOnly) return Report(Result, OutComparison, OutDisplay);
        const uint32 Index = AddEntry(Shard, Text, Length);
        FNameEntry& Entry = MutableEntry(Index);
        Entry.ComparisonIndex = Result.bFolded ? Result.Comparison : Index;
        Insert(Shard, Hash, Index);
        OutComparison = Entry.ComparisonIndex;
        OutDisplay = Index;
        return true;
    }

private:
    static bool Report(const FLookupResult& Result, uint32& OutComparison, uint32& OutDisplay)
    {
        if (Result.bExact)
        {
            OutComparison = Result.Comparison;
            OutDisplay = Result.Display;
            return true;
        }
        if (Result.bFolded)
        {
            // Found only in another spelling: the first spelling stands for it.
            OutComparison = OutDisplay = Result.Comparison;
            return true;
        }
        return false;
    }

    FLookupResult Probe(const FSlotTable& Table, uint32 Hash, const char* Text, size_t Length) const
    {
        FLookupResult Result;
        for (uint32 I = Hash & Table.Mask;; I = (I + 1) & Table.Mask)
        {
            const uint64 Slot = Table.Slots[I].load(std::memory_order_acquire);
            if (Slot == 0) return Result;
            if (static_cast<uint32>(Slot >> 32) != Hash) continue;
            const uint32 Index = static_cast<uint32>(Slot) - 1;
            const FNameEntry& Entry = GetEntry(Index);
            if (Entry.Length != Length) continue;
            if (std::memcmp(Entry.Text, Text, Length) == 0)
            {
                Result.bExact = true;
                Result.Display = Index;
                Result.Comparison = Entry.ComparisonIndex;
                return Result;
            }
            if (!Result.bFolded && EqualsIgnoreCase(Entry.Text, Text, Length))
            {
                Result.bFolded = true;
                Result.Comparison = Entry.ComparisonIndex;
            }
        }
    }

    static void InsertInto(FSlotTable& Table, uint64 Slot)
    {
        uint32 I = static_cast<uint32>(Slot >> 32) & Table.Mask;
        while (Table.Slots[I].load(std::memory_order_relaxed) != 0) I = (I + 1) & Table.Mask;
        Table.Slots[I].store(Slot, std::memory_order_release);
    }

    void Insert(FShard& Shard, uint32 Hash, uint32 Index)
    {
        FSlotTable* Table = Shard.Table.load(std::memory_order_relaxed);
        if ((Shard.Count + 1) * 2 > Table->Mask + 1)
        {
            // Grow: fill a new table completely before readers can see it.
            auto Bigger = std::make_unique<FSlotTable>((Table->Mask + 1) * 2);
            for (uint32 I = 0; I <= Table->Mask; ++I)
                if (const uint64 Slot = Table->Slots[I].load(std::memory_order_relaxed)) InsertInto(*Bigger, Slot);
            Table = Bigger.get();
            Shard.AllTables.push_back(std::move(Bigger));
            Shard.Table.store(Table, std::memory_order_release);
        }
        InsertInto(*Table, (static_cast<uint64>(Hash) << 32) | (static_cast<uint64>(Index) + 1));
        ++Shard.Count;
    }

    FNameEntry& MutableEntry(uint32 Index)
    {
        return Blocks[Index >> EntryBlockBits].load(std::memory_order_relaxed)[Index & (EntryBlockSize - 1)];
    }

    // Makes a new entry with a copy of the text (under the shard's mutex). The entry becomes visible to
    // other threads only through the slot that Insert publishes afterwards.
    uint32 AddEntry(FShard& Shard, const char* Text, size_t Length)
    {
        if (Shard.BlockUsed == EntryBlockSize)
        {
            const uint32 Block = NextBlock.fetch_add(1, std::memory_order_relaxed);
            checkf(Block < MaxEntryBlocks, "Name table is full");
            Shard.EntryBlocks.push_back(std::make_unique_for_overwrite<FNameEntry[]>(EntryBlockSize));
            Blocks[Block].store(Shard.EntryBlocks.back().get(), std::memory_order_release);
            Shard.BlockBase = Block << EntryBlockBits;
            Shard.BlockUsed = 0;
        }
        const uint32 Index = Shard.BlockBase + Shard.BlockUsed++;
        FNameEntry& Entry = Shard.EntryBlocks.back()[Index & (EntryBlockSize - 1)];
        Entry.Text = CopyText(Shard, Text, Length);
        Entry.Length = static_cast<uint32>(Length);
        Entry.ComparisonIndex = Index;
        return Index;
    }

    static const char* CopyText(FShard& Shard, const char* Text, size_t Length)
    {
        const size_t Needed = Length + 1;
        char* Out = nullptr;
        if (Needed > TextBlockSize / 4)
        {
            Shard.TextBlocks.push_back(std::make_unique_for_overwrite<char[]>(Needed));
            Out = Shard.TextBlocks.back().get();
        }
        else
        {
            if (!Shard.CurrentText || Shard.TextUsed + Needed > TextBlockSize)
            {
                Shard.TextBlocks.push_back(std::make_unique_for_overwrite<char[]>(TextBlockSize));
                Shard.CurrentText = Shard.TextBlocks.back().get();
                Shard.TextUsed = 0;
            }
            Out = Shard.CurrentText + Shard.TextUsed;
            Shard.TextUsed += Needed;
        }
        std::memcpy(Out, Text, Length);
        Out[Length] = '\0';
        return Out;
    }

    FShard Shards[NumShards];
    std::atomic<FNameEntry*> Blocks[MaxEntryBlocks] = {};

    std::atomic<uint32> NextBlock{0};
};

// The table is never destroyed: names may still be read by static objects shutting down.
FNameTable& GetNameTable()
{
    alignas(FNameTable) static unsigned char Storage[sizeof(FNameTable)];
    static FNameTable* Table = ::new (Storage) FNameTable();
    return *Table;
}

// Splits "Name_12" into "Name" and 13 (the stored number is one more than the suffix). A suffix
// with a leading zero ("_01"), more than nine digits or nothing before the underscore stays text.
void SplitNumber(std::string_view Text, std::string_view& OutBase, int32& OutNumber)
{
    OutBase = Text;
    OutNumber = 0;
    size_t I = Text.size();
    while (I > 0 && FChar::IsDigit(Text[I - 1])) --I;
    const size_t DigitCount = Text.size() - I;
    if (DigitCount == 0 || DigitCount > 9 || I < 2 || Text[I - 1] != '_') return;
    if (DigitCount > 1 && Text[I] == '0') return;
    int32 Value = 0;
    for (size_t K = I; K < Text.size(); ++K) Value = Value * 10 + (Text[K] - '0');
    OutBase = Text.substr(0, I - 1);
    OutNumber = NAME_EXTERNAL_TO_INTERNAL(Value);
}

std::string_view EntryText(uint32 Index)
{
    const FNameEntry& Entry = GetNameTable().GetEntry(Index);
    return std::string_view(Entry.Text, Entry.Length);
}

int32 CountDigits(int32 Value)
{
    int32 Digits = 1;
    while (Value >= 10)
    {
        Value /= 10;
        ++Digits;
    }
    return Digits;
}
}

void FName::Init(const char* Text, size_t Length, EFindName FindType, bool bSplitNumber)
{
    if (!Text || Length == 0) return;
    std::string_view Base(Text, Length);
    int32 Num = 0;
    if (bSplitNumber) SplitNumber(Base, Base, Num);
    uint32 Comparison = 0, Display = 0;
    if (!GetNameTable().Find(Base.data(), Base.size(), FindType == FNAME_Find, Comparison, Display)) return;
    ComparisonIndex = Comparison;
    DisplayIndex = Display;
    Number = Num;
}

FName::FName(const char* Text, EFindName FindType)
{
    if (Text) Init(Text, std::strlen(Text), FindType, true);
}

FName::FName(const char* Text, int32 Length, EFindName FindType)
{
    if (Text && Length > 0) Init(Text, static_cast<size_t>(Length), FindType, true);
}

FName::FName(const char* PlainText, int32 InNumber)
{
    if (PlainText) Init(PlainText, std::strlen(PlainText), FNAME_Add, false);
    Number = InNumber;
}

FString FName::GetPlainNameString() const { return FString(EntryText(DisplayIndex)); }

void FName::AppendString(FString& Out) const
{
    Out.Append(EntryText(DisplayIndex));
    if (Number != NAME_NO_NUMBER_INTERNAL)
    {
        Out.AppendChar('_');
        Out.AppendInt(NAME_INTERNAL_TO_EXTERNAL(Number));
    }
}

FString FName::ToString() const
{
    FString Out;
    AppendString(Out);
    return Out;
}

int32 FName::GetStringLength() const
{
    const int32 Plain = TW::TextCase::NumCharacters(EntryText(DisplayIndex));
    if (Number == NAME_NO_NUMBER_INTERNAL) return Plain;
    const int32 External = NAME_INTERNAL_TO_EXTERNAL(Number);
    return Plain + 1 + (External < 0 ? 1 + CountDigits(-External) : CountDigits(External));
}

bool operator==(const FName& A, const char* B)
{
    if (!B || !*B) return A.IsNone();
    std::string_view Base;
    int32 Num = 0;
    SplitNumber(B, Base, Num);
    if (Num != A.Number) return false;
    const std::string_view Mine = EntryText(A.ComparisonIndex);
    return Mine.size() == Base.size() && EqualsIgnoreCase(Mine.data(), Base.data(), Base.size());
}

int32 FName::Compare(const FName& Other) const
{
    if (ComparisonIndex == Other.ComparisonIndex) return Number < Other.Number ? -1 : (Number > Other.Number ? 1 : 0);
    const std::string_view A = EntryText(ComparisonIndex);
    const std::string_view B = EntryText(Other.ComparisonIndex);
    if (TW::TextCase::HasNonAscii(A) || TW::TextCase::HasNonAscii(B)) return TW::TextCase::CompareIgnoreCase(A, B);
    const size_t N = std::min(A.size(), B.size());
    for (size_t I = 0; I < N; ++I)
    {
        const unsigned char CA = static_cast<unsigned char>(FoldChar(A[I]));
        const unsigned char CB = static_cast<unsigned char>(FoldChar(B[I]));
        if (CA != CB) return CA < CB ? -1 : 1;
    }
    return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

FString FName::NameToDisplayString(const FString& InDisplayName, bool bIsBool)
{
    // Words that stay lower case inside a display name, unless followed by more lower-case letters.
    static constexpr std::string_view SmallWords[] = {"In", "As", "To", "Or", "At", "On", "If", "Be", "By",
                                                      "The", "For", "And", "With", "When", "From"};
    const std::string_view Src = InDisplayName.View();
    std::string Out;
    Out.reserve(Src.size() + 8);
    size_t Start = 0;
    if (bIsBool && Src.size() > 1 && Src[0] == 'b' && FChar::IsUpper(Src[1])) Start = 1;

    bool bInRun = false;      // inside a run of capitals and digits ("3D", "HTTP")
    bool bAfterSpace = false;
    bool bAfterParen = false;
    bool bInNumber = false;   // inside a number such as "-1.5"
    bool bAfterMinus = false;
    for (size_t I = Start; I < Src.size(); ++I)
    {
        char C = Src[I];
        const bool bUpper = FChar::IsUpper(C);
        const bool bDigit = FChar::IsDigit(C);
        if ((bUpper || (bDigit && !bAfterMinus)) && !bInRun && !bAfterParen && !bInNumber)
        {
            if (!bAfterSpace && !Out.empty())
            {
                Out += ' ';
                bAfterSpace = true;
            }
            bInRun = true;
        }
        if (FChar::IsLower(C)) bInRun = false;
        if (C == '_')
        {
            C = ' ';
            bInRun = true;
        }
        if (Out.empty()) C = FChar::ToUpper(C);
        else if (!bDigit && (bAfterSpace || bAfterParen))
        {
            bool bSmallWord = false;
            for (std::string_view Word : SmallWords)
            {
                const size_t End = I + Word.size();
                if (End < Src.size() && !FChar::IsLower(Src[End]) && Src.compare(I, Word.size(), Word) == 0)
                {
                    bSmallWord = true;
                    break;
                }
            }
            C = bSmallWord ? FChar::ToLower(C) : FChar::ToUpper(C);
        }
        bAfterSpace = C == ' ';
        bAfterParen = C == '(';
        bAfterMinus = C == '-';
        bInNumber = bDigit || (bInNumber && (C == '-' || C == '.'));
        Out += C;
    }
    return FString(std::move(Out));
}
