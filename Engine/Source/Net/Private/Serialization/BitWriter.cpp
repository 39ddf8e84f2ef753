#include "Serialization/BitWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

FBitWriter::FBitWriter(int64 InMaxBits)
    : FBitArchive(/*bLoading*/ false)
    , MaxBits(InMaxBits > 0 ? InMaxBits : 0)
{
}

int64 FBitWriter::GetBitsLeft() const
{
    if (IsError())
    {
        return 0;
    }
    return MaxBits > 0 ? MaxBits - NumBits : std::numeric_limits<int64>::max() - NumBits;
}

bool FBitWriter::CanWrite(int64 InNumBits) const
{
    return !IsError() && InNumBits >= 0 && InNumBits <= GetBitsLeft();
}

// Only this file's writes call it: defined here, inline, so that most writes cost a comparison.
inline bool FBitWriter::Reserve(int64 InNumBits)
{
    // Most writes: no error, within the limit, and the room made already.
    if (!IsError() && InNumBits >= 0 && (MaxBits == 0 || InNumBits <= MaxBits - NumBits) &&
        ((NumBits + InNumBits + 7) >> 3) <= Buffer.Num())
    {
        return true;
    }
    if (!CanWrite(InNumBits))
    {
        SetError();
        return false;
    }
    const int64 BytesNeeded = (NumBits + InNumBits + 7) >> 3;
    if (BytesNeeded > Buffer.Num())
    {
        Grow(BytesNeeded);
    }
    return true;
}

void FBitWriter::Grow(int64 BytesNeeded)
{
    // Doubling (from a small start), never past what the limit or an array can hold.
    constexpr int64 MinBytes = 64;
    const int64 Cap = MaxBits > 0 ? std::max<int64>((MaxBits + 7) >> 3, BytesNeeded)
                                  : std::max<int64>(std::numeric_limits<int32>::max(), BytesNeeded);
    const int64 Doubled = std::max<int64>(MinBytes, static_cast<int64>(Buffer.Num()) * 2);
    const int64 NewNum = std::min(Cap, std::max(BytesNeeded, Doubled));
    Buffer.AddZeroed(static_cast<int32>(NewNum - Buffer.Num()));
}

void FBitWriter::ReserveBytes(int64 InNumBytes)
{
    if (InNumBytes > Buffer.Num())
    {
        Buffer.AddZeroed(static_cast<int32>(InNumBytes - Buffer.Num()));
    }
}

const TArray<uint8>& FBitWriter::GetBuffer() const
{
    const int32 Written = static_cast<int32>(GetNumBytes());
    if (Buffer.Num() != Written)
    {
        Buffer.SetNum(Written);
    }
    return Buffer;
}

void FBitWriter::WriteBit(bool bBit)
{
    if (!Reserve(1))
    {
        return;
    }
    if (bBit)
    {
        Buffer[static_cast<int32>(NumBits >> 3)] |= static_cast<uint8>(1u << (NumBits & 7));
    }
    ++NumBits;
}

void FBitWriter::WriteBits(uint64 Value, int32 InNumBits)
{
    if (InNumBits < 0 || InNumBits > 64)
    {
        SetError();
        return;
    }
    if (InNumBits == 0 || !Reserve(InNumBits))
    {
        return;
    }
    if (InNumBits < 64)
    {
        Value &= (uint64{1} << InNumBits) - 1u;
    }
    // The bytes past the written bits are zero, so each byte the value reaches is or-ed in whole.
    uint8* Out = Buffer.GetData() + (NumBits >> 3);
    const int32 BitOffset = static_cast<int32>(NumBits & 7);
    Out[0] |= static_cast<uint8>(Value << BitOffset);
    int32 Done = 8 - BitOffset;
    for (int32 Index = 1; Done < InNumBits; ++Index, Done += 8)
    {
        Out[Index] = static_cast<uint8>(Value >> Done);
    }
    NumBits += InNumBits;
}

void FBitWriter::WriteBitsFrom(const void* Src, int64 InNumBits)
{
    if (InNumBits <= 0)
    {
        if (InNumBits < 0)
        {
            SetError();
        }
        return;
    }
    if (!CanWrite(InNumBits))
    {
        SetError();
        return;
    }
    const uint8* Bytes = static_cast<const uint8*>(Src);
    const int64 WholeBytes = InNumBits >> 3;
    const int32 RestBits = static_cast<int32>(InNumBits & 7);
    if ((NumBits & 7) == 0)
    {
        // Byte-aligned: copy the whole bytes at once.
        Reserve(InNumBits);
        std::memcpy(Buffer.GetData() + (NumBits >> 3), Bytes, static_cast<size_t>(WholeBytes));
        NumBits += WholeBytes * 8;
    }
    else
    {
        // Each source byte straddles two bytes of the buffer: its low bits end the one being
        // written, its high bits start the next.
        Reserve(InNumBits);
        const int32 Shift = static_cast<int32>(NumBits & 7);
        uint8* Out = Buffer.GetData() + (NumBits >> 3);
        int64 Index = 0;
        // Eight source bytes at a time: their low bits end the byte being written and the rest
        // fill the eight bytes after it (the last one reached is written by the byte loop too).
        static_assert(std::endian::native == std::endian::little);
        for (; Index + 8 <= WholeBytes; Index += 8)
        {
            uint64 Word = 0;
            std::memcpy(&Word, Bytes + Index, sizeof(Word));
            Out[Index] |= static_cast<uint8>(Word << Shift);
            const uint64 Rest = Word >> (8 - Shift);
            std::memcpy(Out + Index + 1, &Rest, sizeof(Rest));
        }
        for (; Index < WholeBytes; ++Index)
        {
            Out[Index] |= static_cast<uint8>(Bytes[Index] << Shift);
            Out[Index + 1] = static_cast<uint8>(Bytes[Index] >> (8 - Shift));
        }
        NumBits += WholeBytes * 8;
    }
    if (RestBits > 0)
    {
        WriteBits(Bytes[WholeBytes], RestBits);
    }
}

void FBitWriter::WriteInt(uint32 Value, uint32 ValueMax)
{
    if (ValueMax == 0 || Value >= ValueMax)
    {
        SetError();
        return;
    }
    // One bit per power of two while a set bit could still keep the value below ValueMax: found
    // first and written at once when they fit.
    uint64 Bits = 0;
    int32 Count = 0;
    uint64 NewValue = 0;
    for (uint64 Mask = 1; NewValue + Mask < ValueMax && Mask <= 0x80000000ull; Mask <<= 1, ++Count)
    {
        if (Value & Mask)
        {
            Bits |= Mask;
            NewValue += Mask;
        }
    }
    if (CanWrite(Count))
    {
        WriteBits(Bits, Count);
        return;
    }
    NewValue = 0;
    for (uint64 Mask = 1; NewValue + Mask < ValueMax && Mask <= 0x80000000ull; Mask <<= 1)
    {
        if (Value & Mask)
        {
            WriteBit(true);
            NewValue += Mask;
        }
        else
        {
            WriteBit(false);
        }
    }
}

void FBitWriter::WriteIntPacked(uint32 Value)
{
    WriteIntPacked64(Value);
}

void FBitWriter::WriteIntPacked64(uint64 Value)
{
    // Seven bits a byte, the top bit telling that more follow: up to eight bytes are put together
    // and written at once when they fit.
    if (Value < (uint64{1} << 56))
    {
        int32 NumBytes = 0;
        const uint64 Packed = PackInt(Value, NumBytes);
        if (CanWrite(8 * NumBytes))
        {
            WriteBits(Packed, 8 * NumBytes);
            return;
        }
    }
    do
    {
        const uint64 Group = Value & 0x7F;
        Value >>= 7;
        WriteBits(Group | (Value != 0 ? 0x80 : 0), 8);
    } while (Value != 0 && !IsError());
}

void FBitWriter::WriteAlign()
{
    const int32 Pad = static_cast<int32>((8 - (NumBits & 7)) & 7);
    WriteBits(0, Pad);
}

void FBitWriter::SerializeText(std::string& Text, int32 MaxLength)
{
    if (Text.size() > static_cast<size_t>(MaxLength))
    {
        SetError();
        return;
    }
    WriteIntPacked(static_cast<uint32>(Text.size()));
    WriteBitsFrom(Text.data(), static_cast<int64>(Text.size()) * 8);
}

void FBitWriter::Reset()
{
    // Only the written bytes can be other than zero.
    const int64 Written = std::min<int64>(GetNumBytes(), Buffer.Num());
    if (Written > 0)
    {
        std::memset(Buffer.GetData(), 0, static_cast<size_t>(Written));
    }
    NumBits = 0;
    ClearError();
}
