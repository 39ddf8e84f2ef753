// libFuzzer target over the bounded binary reader. The input is a script of reads and the bytes they
// read: two readers over the bytes cut in two (two records of one message) share one decode budget,
// and each step of the script is one read of one of them. After every step the target checks what the
// reader promises:
// - the position never passes the end and moves by exactly the value's wire size, or not at all when the
//   read fails; a failed reader stays failed and reads only defaults;
// - the budget never goes below zero and goes down by exactly what the reads took;
// - a value read is within its bounds (a bool 0 or 1, an enum up to its last value, a count up to its
//   maximum and within the bytes left, a string within its maximum and UTF-8 by a second, plain decoder);
// - what the reads allocate stays within the budget and the bytes given;
// - every value read, written again by the writer, gives back the very bytes it was read from.
//
// Input: [budget byte][budget shift, top bit: the second reader has no budget][script length][split]
// [script ...][bytes ...]; the first reader reads the first split/255 of the bytes, the second the rest.
//
// With TW_FUZZ_WRITE_SEEDS=<folder> in the environment, the target first writes well-formed inputs
// there (the corpus kept beside this file was made so).

#include "CoreMinimal.h"
#include "Serialization/BoundedBinary.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
enum class EFuzzByteEnum : uint8
{
};
enum class EFuzzWordEnum : uint32
{
};

enum EFuzzOp : uint8
{
    OpBool,
    OpBool32,
    OpUInt8,
    OpInt32,
    OpUInt32,
    OpInt64,
    OpUInt64,
    OpDouble,
    OpFiniteDouble,
    OpEnum8,
    OpEnum32,
    OpCount, // takes the next script byte too: least element size (low 3 bits) and cost (next 3)
    OpString,
    OpStringView,
    OpBytes,
    OpViewOrFinish, // parameter 0-3: a byte view, 4-7: Finish
};

constexpr int32 Maxima[8] = {0, 1, 2, 7, 64, 1000, 65536, 0x7FFFFFFF};
constexpr int64 LeastSizes[8] = {0, 1, 2, 4, 8, 51, 91, int64{1} << 20};
constexpr int64 Costs[8] = {0, 1, 8, 64, 0, 1000, int64{1} << 20, int64{1} << 40};
constexpr uint8 ByteLasts[8] = {0, 1, 2, 3, 26, 127, 254, 255};
constexpr uint32 WordLasts[8] = {0, 1, 300, 65535, 1u << 20, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
constexpr int32 ByteCounts[8] = {0, 1, 2, 3, 8, 100, 4096, 65536};

[[noreturn]] void Broken(const char* What)
{
    std::fprintf(stderr, "bounded binary reader: %s\n", What);
    std::abort();
}
void Expect(bool bHolds, const char* What)
{
    if (!bHolds) Broken(What);
}

// UTF-8 with no NUL, by decoding each code point and checking its range: a second opinion on
// BoundedBinary::IsValidWireText, written the other way round.
bool IsPlainUtf8(std::string_view Text)
{
    static constexpr uint32 LeastOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};
    size_t Index = 0;
    while (Index < Text.size())
    {
        const uint32 Lead = static_cast<uint8>(Text[Index]);
        if (Lead == 0) return false;
        const size_t Length = Lead < 0x80 ? 1 : (Lead & 0xE0) == 0xC0 ? 2 : (Lead & 0xF0) == 0xE0 ? 3 : (Lead & 0xF8) == 0xF0 ? 4 : 0;
        if (Length == 0) return false;
        uint32 CodePoint = Lead & (0xFFu >> (Length == 1 ? 0 : Length + 1));
        if (Text.size() - Index < Length) return false;
        for (size_t Next = 1; Next < Length; ++Next)
        {
            const uint32 Byte = static_cast<uint8>(Text[Index + Next]);
            if ((Byte & 0xC0) != 0x80) return false;
            CodePoint = (CodePoint << 6) | (Byte & 0x3F);
        }
        if (Length > 1 && (CodePoint < LeastOfLength[Length] || CodePoint > 0x10FFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF)))
        {
            return false;
        }
        Index += Length;
    }
    return true;
}

// One reader of the message and the writer that writes back what it read.
struct FRecord
{
    FRecord(const uint8* Data, int64 Size, FBinaryDecodeBudget* Budget)
        : Bytes(Data), Reader(Data, Size, Budget), Writer(Mirror, Size)
    {
    }
    const uint8* Bytes;
    FBoundedBinaryReader Reader;
    TArray<uint8> Mirror;
    FBoundedBinaryWriter Writer;
};

// One step of the script on one record; Taken is what the step took from the budget.
void Step(FRecord& Record, uint8 Op, uint8 Param, uint8 Extra, int64& Taken, int64& Allocated)
{
    FBoundedBinaryReader& Reader = Record.Reader;
    FBoundedBinaryWriter& Writer = Record.Writer;
    const bool bWasOk = Reader.IsOk();
    const int64 Before = Reader.GetPosition();
    const int64 Left = Reader.GetRemaining();
    int64 WireSize = 0;
    bool bDefault = true; // whether the value read is its type's default

    switch (Op)
    {
    case OpBool:
    case OpBool32:
    {
        const bool Value = Op == OpBool ? Reader.ReadBool() : Reader.ReadBool32();
        WireSize = Op == OpBool ? 1 : 4;
        bDefault = !Value;
        if (Reader.IsOk())
        {
            const uint8* At = Record.Bytes + Before;
            const uint32 Wire = Op == OpBool ? At[0] : static_cast<uint32>(At[0] | At[1] << 8 | At[2] << 16 | static_cast<uint32>(At[3]) << 24);
            Expect(Wire == (Value ? 1u : 0u), "a bool read is not its byte");
            if (Op == OpBool) Writer.WriteBool(Value);
            else Writer.WriteBool32(Value);
        }
        break;
    }
    case OpUInt8:
    {
        const uint8 Value = Reader.ReadUInt8();
        WireSize = 1;
        bDefault = Value == 0;
        if (Reader.IsOk()) Writer.WriteUInt8(Value);
        break;
    }
    case OpInt32:
    {
        const int32 Value = Reader.ReadInt32();
        WireSize = 4;
        bDefault = Value == 0;
        if (Reader.IsOk()) Writer.WriteInt32(Value);
        break;
    }
    case OpUInt32:
    {
        const uint32 Value = Reader.ReadUInt32();
        WireSize = 4;
        bDefault = Value == 0;
        if (Reader.IsOk()) Writer.WriteUInt32(Value);
        break;
    }
    case OpInt64:
    {
        const int64 Value = Reader.ReadInt64();
        WireSize = 8;
        bDefault = Value == 0;
        if (Reader.IsOk()) Writer.WriteInt64(Value);
        break;
    }
    case OpUInt64:
    {
        const uint64 Value = Reader.ReadUInt64();
        WireSize = 8;
        bDefault = Value == 0;
        if (Reader.IsOk()) Writer.WriteUInt64(Value);
        break;
    }
    case OpDouble:
    case OpFiniteDouble:
    {
        const double Value = Op == OpDouble ? Reader.ReadDouble() : Reader.ReadFiniteDouble();
        WireSize = 8;
        bDefault = std::bit_cast<uint64>(Value) == 0;
        if (Reader.IsOk())
        {
            if (Op == OpFiniteDouble)
            {
                Expect(std::isfinite(Value), "a finite double read is not finite");
                Expect(Writer.WriteFiniteDouble(Value), "a finite double read cannot be written");
            }
            else
            {
                Writer.WriteDouble(Value);
            }
        }
        break;
    }
    case OpEnum8:
    {
        const EFuzzByteEnum Last = static_cast<EFuzzByteEnum>(ByteLasts[Param]);
        const EFuzzByteEnum Value = Reader.ReadEnum(Last);
        WireSize = 1;
        bDefault = static_cast<uint8>(Value) == 0;
        if (Reader.IsOk())
        {
            Expect(static_cast<uint8>(Value) <= ByteLasts[Param], "an enum read is past its last value");
            Expect(Writer.WriteEnum(Value, Last), "an enum read cannot be written");
        }
        break;
    }
    case OpEnum32:
    {
        const EFuzzWordEnum Last = static_cast<EFuzzWordEnum>(WordLasts[Param]);
        const EFuzzWordEnum Value = Reader.ReadEnum<uint32>(Last);
        WireSize = 4;
        bDefault = static_cast<uint32>(Value) == 0;
        if (Reader.IsOk())
        {
            Expect(static_cast<uint32>(Value) <= WordLasts[Param], "an enum read is past its last value");
            Expect(Writer.WriteEnum<uint32>(Value, Last), "an enum read cannot be written");
        }
        break;
    }
    case OpCount:
    {
        const int32 Max = Maxima[Param];
        const int64 LeastSize = LeastSizes[Extra & 7];
        const int64 Cost = Costs[(Extra >> 3) & 7];
        const int32 Count = Reader.ReadCount(Max, LeastSize, Cost);
        WireSize = 4;
        bDefault = Count == 0;
        if (Reader.IsOk())
        {
            Expect(Count >= 0 && Count <= Max, "a count read is over its maximum");
            Expect(static_cast<int64>(Count) * (LeastSize > 1 ? LeastSize : 1) <= Left - 4, "a count read does not fit in the bytes left");
            if (Reader.GetBudget()) Taken += static_cast<int64>(Count) * Cost;
            Allocated += static_cast<int64>(Count) * Cost;
            Expect(Writer.WriteCount(Count, Max), "a count read cannot be written");
        }
        break;
    }
    case OpString:
    case OpStringView:
    {
        const int32 Max = Maxima[Param];
        std::string Text;
        if (Op == OpString)
        {
            const FString Value = Reader.ReadString(Max);
            Text = Value.ToStdString();
            Allocated += static_cast<int64>(Text.size());
        }
        else
        {
            Text = std::string(Reader.ReadStringView(Max));
        }
        WireSize = 4 + static_cast<int64>(Text.size());
        bDefault = Text.empty();
        if (Reader.IsOk())
        {
            Expect(static_cast<int64>(Text.size()) <= Max, "a string read is over its maximum");
            Expect(IsPlainUtf8(Text), "a string read is not UTF-8 without NUL");
            Expect(std::memcmp(Text.data(), Record.Bytes + Before + 4, Text.size()) == 0, "a string read is not its bytes");
            if (Reader.GetBudget()) Taken += static_cast<int64>(Text.size());
            Expect(Writer.WriteString(Text, Max), "a string read cannot be written");
        }
        break;
    }
    case OpBytes:
    {
        const int32 Count = ByteCounts[Param];
        std::vector<uint8> Copy(static_cast<size_t>(Count), 0xAA);
        const bool bRead = Reader.ReadBytes(Copy.data(), Count);
        Expect(bRead == Reader.IsOk(), "a bytes read answers other than the reader's state");
        WireSize = Count;
        bDefault = true;
        for (const uint8 Byte : Copy) bDefault = bDefault && Byte == 0;
        if (!Reader.IsOk()) Expect(bDefault, "a failed bytes read left bytes in its buffer");
        if (Reader.IsOk())
        {
            Expect(Copy.empty() || std::memcmp(Copy.data(), Record.Bytes + Before, Copy.size()) == 0, "bytes read are not the input's");
            Writer.WriteBytes(Copy.data(), Count);
        }
        break;
    }
    case OpViewOrFinish:
    default:
    {
        if (Param < 4)
        {
            const int32 Count = ByteCounts[Param * 2 + 1];
            const TConstArrayView<uint8> View = Reader.ReadByteView(Count);
            WireSize = Count;
            bDefault = View.IsEmpty();
            if (Reader.IsOk())
            {
                Expect(View.Num() == Count && View.GetData() == Record.Bytes + Before, "a byte view is not of the input");
                Writer.WriteBytes(View);
            }
        }
        else
        {
            const bool bFinished = Reader.Finish();
            Expect(bFinished == (bWasOk && Left == 0), "Finish answers other than the bytes left");
            WireSize = 0;
        }
        break;
    }
    }

    const int64 After = Reader.GetPosition();
    Expect(After >= 0 && After <= Reader.GetSize(), "the position is outside the bytes");
    Expect(After + Reader.GetRemaining() == Reader.GetSize(), "position and bytes left do not add up");
    if (!bWasOk)
    {
        Expect(!Reader.IsOk(), "a failed reader became good again");
        Expect(bDefault, "a failed reader read something other than the default");
    }
    if (Reader.IsOk()) Expect(After == Before + WireSize, "a read moved by other than its wire size");
    else Expect(After == Before, "a refused read moved the position");
}
}

namespace
{
// A script step: the op, the reader (0 or 1) and the parameter.
uint8 Op(EFuzzOp Code, int32 ReaderIndex, int32 Param)
{
    return static_cast<uint8>(Code | ReaderIndex << 4 | Param << 5);
}

void WriteSeed(const std::string& Folder, const char* Name, uint8 BudgetByte, uint8 BudgetShift, const TArray<uint8>& Script,
               const TArray<uint8>& First, const TArray<uint8>& Second)
{
    TArray<uint8> Input = {BudgetByte, BudgetShift, static_cast<uint8>(Script.Num()), 0};
    const int64 Total = First.Num() + Second.Num();
    Input[3] = static_cast<uint8>(Total == 0 ? 0 : (First.Num() * 255 + Total - 1) / Total);
    Input.Append(Script);
    Input.Append(First);
    Input.Append(Second);
    const std::string Path = Folder + "/" + Name;
    if (FILE* File = std::fopen(Path.c_str(), "wb"))
    {
        std::fwrite(Input.GetData(), 1, static_cast<size_t>(Input.Num()), File);
        std::fclose(File);
    }
}

void WriteSeeds(const char* Folder)
{
    {
        // Every read once, on the first reader, from bytes the writer made.
        TArray<uint8> Bytes;
        FBoundedBinaryWriter Writer(Bytes);
        Writer.WriteBool(true);
        Writer.WriteBool32(false);
        Writer.WriteUInt8(200);
        Writer.WriteInt32(-7);
        Writer.WriteUInt32(7);
        Writer.WriteInt64(-9);
        Writer.WriteUInt64(9);
        Writer.WriteDouble(std::nan(""));
        Writer.WriteFiniteDouble(0.5);
        Writer.WriteEnum(static_cast<EFuzzByteEnum>(20), static_cast<EFuzzByteEnum>(26));
        Writer.WriteEnum<uint32>(static_cast<EFuzzWordEnum>(299), static_cast<EFuzzWordEnum>(300));
        Writer.WriteCount(2, 7);
        Writer.WriteBytes("ab", 2);
        Writer.WriteString("Grüße", 64);
        Writer.WriteString("view", 64);
        Writer.WriteBytes("abc", 3);
        Writer.WriteBytes("z", 1);
        const TArray<uint8> Script = {Op(OpBool, 0, 0), Op(OpBool32, 0, 0), Op(OpUInt8, 0, 0), Op(OpInt32, 0, 0), Op(OpUInt32, 0, 0),
                                      Op(OpInt64, 0, 0), Op(OpUInt64, 0, 0), Op(OpDouble, 0, 0), Op(OpFiniteDouble, 0, 0),
                                      Op(OpEnum8, 0, 4), Op(OpEnum32, 0, 2), Op(OpCount, 0, 3), 1 | 1 << 3, Op(OpViewOrFinish, 0, 0),
                                      Op(OpViewOrFinish, 0, 0), Op(OpString, 0, 4), Op(OpStringView, 0, 4), Op(OpBytes, 0, 3),
                                      Op(OpViewOrFinish, 0, 0), Op(OpViewOrFinish, 0, 4)};
        WriteSeed(Folder, "seed-every-read", 1, 16, Script, Bytes, {});
    }
    {
        // Two records sharing a tight budget: a name and a list of three on each.
        TArray<uint8> First;
        TArray<uint8> Second;
        for (TArray<uint8>* Bytes : {&First, &Second})
        {
            FBoundedBinaryWriter Writer(*Bytes);
            Writer.WriteString("record", 64);
            Writer.WriteCount(3, 7);
            for (int32 Index = 0; Index < 3; ++Index) Writer.WriteInt32(Index);
        }
        TArray<uint8> Script;
        for (int32 ReaderIndex = 0; ReaderIndex < 2; ++ReaderIndex)
        {
            Script.Append({Op(OpString, ReaderIndex, 4), Op(OpCount, ReaderIndex, 3), 3 | 2 << 3});
            for (int32 Index = 0; Index < 3; ++Index) Script.Add(Op(OpInt32, ReaderIndex, 0));
            Script.Add(Op(OpViewOrFinish, ReaderIndex, 4));
        }
        // 12 for the two names and 48 for the six elements: the budget runs out exactly.
        WriteSeed(Folder, "seed-shared-budget", 60, 0, Script, First, Second);
    }
    {
        // A bool of 2 fails the reader; the reads after it must all give defaults.
        const TArray<uint8> Bytes = {2, 1, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
        const TArray<uint8> Script = {Op(OpBool, 0, 0), Op(OpInt32, 0, 0), Op(OpString, 0, 4), Op(OpViewOrFinish, 0, 4)};
        WriteSeed(Folder, "seed-sticky-failure", 255, 4, Script, Bytes, {});
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool bSeeded = [] {
        if (const char* Folder = std::getenv("TW_FUZZ_WRITE_SEEDS")) WriteSeeds(Folder);
        return true;
    }();
    (void)bSeeded;

    if (Size < 4) return 0;
    const int64 InitialBudget = static_cast<int64>(Data[0]) << (Data[1] % 32);
    const bool bSecondHasBudget = (Data[1] & 0x80) == 0;
    const size_t ScriptLength = Data[2] < Size - 4 ? Data[2] : Size - 4;
    const uint8* Script = Data + 4;
    const uint8* Bytes = Script + ScriptLength;
    const int64 ByteCount = static_cast<int64>(Size - 4 - ScriptLength);
    const int64 FirstSize = ByteCount * Data[3] / 255;

    const std::string_view AllBytes(reinterpret_cast<const char*>(Bytes), static_cast<size_t>(ByteCount));
    Expect(BoundedBinary::IsValidWireText(AllBytes) == IsPlainUtf8(AllBytes), "the two UTF-8 checks disagree");

    FBinaryDecodeBudget Budget(InitialBudget);
    FRecord Records[2] = {{Bytes, FirstSize, &Budget}, {Bytes + FirstSize, ByteCount - FirstSize, bSecondHasBudget ? &Budget : nullptr}};
    int64 Taken = 0;
    int64 Allocated = 0;
    for (size_t Index = 0; Index < ScriptLength; ++Index)
    {
        const uint8 Code = Script[Index];
        const uint8 Extra = static_cast<EFuzzOp>(Code & 0x0F) == OpCount && Index + 1 < ScriptLength ? Script[++Index] : 0;
        FRecord& Record = Records[(Code >> 4) & 1];
        Step(Record, Code & 0x0F, Code >> 5, Extra, Taken, Allocated);
        Expect(Budget.GetRemaining() >= 0, "the budget went below zero");
        Expect(Budget.GetRemaining() == InitialBudget - Taken, "the budget moved by other than what the reads took");
    }
    if (bSecondHasBudget) Expect(Allocated <= InitialBudget, "the reads allocated more than the budget");
    for (FRecord& Record : Records)
    {
        Expect(Record.Writer.IsOk(), "writing back what was read failed");
        const int64 Consumed = Record.Reader.GetPosition();
        Expect(Record.Mirror.Num() == Consumed && (Consumed == 0 || std::memcmp(Record.Mirror.GetData(), Record.Bytes, static_cast<size_t>(Consumed)) == 0),
               "what was read, written again, is not the bytes it was read from");
    }
    return 0;
}
