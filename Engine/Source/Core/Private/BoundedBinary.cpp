#include "Serialization/BoundedBinary.h"

namespace
{
constexpr uint64 BoundedBinaryHighBits = 0x8080808080808080ull;
constexpr uint64 BoundedBinaryLowBits = 0x0101010101010101ull;

// Whether eight bytes are all ASCII and none of them is NUL.
bool IsPlainAsciiWord(const uint8* Bytes)
{
    uint64 Word;
    std::memcpy(&Word, Bytes, sizeof(Word));
    // A byte is 0 exactly where subtracting 1 borrows through a top bit the byte did not have.
    return (Word & BoundedBinaryHighBits) == 0 && ((Word - BoundedBinaryLowBits) & ~Word & BoundedBinaryHighBits) == 0;
}
}

bool BoundedBinary::IsValidWireText(std::string_view Text)
{
    const uint8* Bytes = reinterpret_cast<const uint8*>(Text.data());
    const size_t Size = Text.size();
    size_t Index = 0;
    while (Index < Size)
    {
        if (Size - Index >= 8 && IsPlainAsciiWord(Bytes + Index))
        {
            Index += 8;
            continue;
        }
        const uint8 Lead = Bytes[Index];
        if (Lead < 0x80)
        {
            if (Lead == 0) return false;
            ++Index;
            continue;
        }
        // The well-formed sequences: the lead byte gives the length and the range of the second byte
        // (which rules out overlong forms, surrogates and code points above U+10FFFF); the others are
        // plain continuation bytes.
        size_t Extra = 0;
        uint8 SecondLow = 0x80;
        uint8 SecondHigh = 0xBF;
        if (Lead >= 0xC2 && Lead <= 0xDF)
        {
            Extra = 1;
        }
        else if (Lead >= 0xE0 && Lead <= 0xEF)
        {
            Extra = 2;
            if (Lead == 0xE0) SecondLow = 0xA0;  // else overlong
            if (Lead == 0xED) SecondHigh = 0x9F; // else a surrogate
        }
        else if (Lead >= 0xF0 && Lead <= 0xF4)
        {
            Extra = 3;
            if (Lead == 0xF0) SecondLow = 0x90;  // else overlong
            if (Lead == 0xF4) SecondHigh = 0x8F; // else above U+10FFFF
        }
        else
        {
            return false; // a continuation byte, an overlong two-byte lead (C0, C1) or F5 and above
        }
        if (Size - Index <= Extra) return false;
        const uint8 Second = Bytes[Index + 1];
        if (Second < SecondLow || Second > SecondHigh) return false;
        for (size_t Next = 2; Next <= Extra; ++Next)
        {
            if ((Bytes[Index + Next] & 0xC0) != 0x80) return false;
        }
        Index += Extra + 1;
    }
    return true;
}

bool FBoundedBinaryWriter::WriteCount(int64 Count, int64 MaxCount)
{
    if (!bOk) return false;
    if (Count < 0 || Count > MaxCount || Count > static_cast<int64>(std::numeric_limits<uint32>::max())) return Fail();
    return WriteInteger(static_cast<uint32>(Count));
}

bool FBoundedBinaryWriter::WriteString(std::string_view Text, int64 MaxBytes)
{
    if (!bOk) return false;
    const int64 Length = static_cast<int64>(Text.size());
    if (Length > MaxBytes || Length > static_cast<int64>(std::numeric_limits<uint32>::max()) || !BoundedBinary::IsValidWireText(Text))
    {
        return Fail();
    }
    uint8* At = Reserve(sizeof(uint32) + Length);
    if (!At) return false;
    BoundedBinary::Private::StoreLittleEndian(At, static_cast<uint32>(Length));
    if (Length > 0) std::memcpy(At + sizeof(uint32), Text.data(), static_cast<size_t>(Length));
    return true;
}

bool FBoundedBinaryWriter::WriteBytes(const void* InData, int64 Count)
{
    if (!bOk) return false;
    if (Count < 0 || (Count > 0 && !InData)) return Fail();
    if (Count == 0) return true;
    uint8* At = Reserve(Count);
    if (!At) return false;
    std::memcpy(At, InData, static_cast<size_t>(Count));
    return true;
}

int32 FBoundedBinaryReader::ReadCount(int32 MaxCount, int64 MinElementBytes, int64 ElementCost)
{
    const int64 At = Position;
    const uint32 Count = ReadInteger<uint32>();
    if (!bOk) return 0;
    const bool bWithinMax = MaxCount >= 0 && Count <= static_cast<uint32>(MaxCount);
    // Divided rather than multiplied: a count near 2^32 times a large element size would overflow.
    const bool bFits = static_cast<int64>(Count) <= GetRemaining() / (MinElementBytes > 1 ? MinElementBytes : 1);
    if (!bWithinMax || !bFits || ElementCost < 0 || (Budget && !Budget->TakeElements(Count, ElementCost)))
    {
        Position = At;
        Fail();
        return 0;
    }
    return static_cast<int32>(Count);
}

std::string_view FBoundedBinaryReader::ReadStringView(int32 MaxBytes)
{
    const int64 At = Position;
    const uint32 Length = ReadInteger<uint32>();
    if (!bOk) return {};
    // The text is looked at only once its length is known to be within the bytes left.
    if (std::cmp_greater(Length, MaxBytes) || static_cast<int64>(Length) > GetRemaining() ||
        !BoundedBinary::IsValidWireText({reinterpret_cast<const char*>(Data + Position), Length}) ||
        (Budget && !Budget->Take(Length)))
    {
        Position = At;
        Fail();
        return {};
    }
    const std::string_view Text(reinterpret_cast<const char*>(Data + Position), Length);
    Position += Length;
    return Text;
}

FString FBoundedBinaryReader::ReadString(int32 MaxBytes)
{
    const std::string_view Text = ReadStringView(MaxBytes);
    return Text.empty() ? FString() : FString(Text);
}

bool FBoundedBinaryReader::ReadBytes(void* OutData, int64 Count)
{
    if (bOk && Count >= 0 && Count <= GetRemaining() && (Count == 0 || OutData))
    {
        if (Count > 0) std::memcpy(OutData, Data + Position, static_cast<size_t>(Count));
        Position += Count;
        return true;
    }
    if (OutData && Count > 0) std::memset(OutData, 0, static_cast<size_t>(Count));
    return Fail();
}

TConstArrayView<uint8> FBoundedBinaryReader::ReadByteView(int32 Count)
{
    if (!bOk || Count < 0 || Count > GetRemaining())
    {
        Fail();
        return {};
    }
    const TConstArrayView<uint8> Bytes(Data + Position, Count);
    Position += Count;
    return Bytes;
}
