/*
 * Reads values back from its own copy of a byte buffer, taking the lowest bit of each byte first.
 * Reads pass through CanRead, which compares the request with the bits left and sets the error
 * state when they run short. From then on reads yield zero or empty results until SetData clears
 * the error, so a caller can read several values and check IsError once. Calls must mirror the
 * writer's in order, widths and ValueMax, since the stream carries no type information.
 */
#include "Serialization/BitReader.h"

#include <cstring>

FBitReader::FBitReader()
    : FBitArchive(/*bLoading*/ true)
{
}

FBitReader::FBitReader(const uint8* Data, int64 InNumBits)
    : FBitArchive(/*bLoading*/ true)
{
    SetData(Data, InNumBits);
}

FBitReader::FBitReader(const TArray<uint8>& Bytes)
    : FBitArchive(/*bLoading*/ true)
{
    SetData(Bytes.GetData(), static_cast<int64>(Bytes.Num()) * 8);
}

void FBitReader::SetData(const uint8* Data, int64 InNumBits)
{
    ClearError();
    Buffer.Reset();
    Pos = 0;
    NumBits = (Data != nullptr && InNumBits > 0) ? InNumBits : 0;
    // Rounded up so that a partial last byte is copied too: 13 bits need 2 bytes.
    const int64 NumBytes = (NumBits + 7) >> 3;
    if (NumBytes > 0)
    {
        Buffer.Append(Data, static_cast<int32>(NumBytes));
    }
}

bool FBitReader::CanRead(int64 InNumBits)
{
    if (IsError())
    {
        return false;
    }
    // Compared with the remainder because Pos + InNumBits could overflow for a huge request.
    if (InNumBits < 0 || InNumBits > NumBits - Pos)
    {
        SetError();
        return false;
    }
    return true;
}

bool FBitReader::ReadBit()
{
    if (!CanRead(1))
    {
        return false;
    }
    const bool bBit = (Buffer[static_cast<int32>(Pos >> 3)] >> (Pos & 7)) & 1;
    ++Pos;
    return bBit;
}

uint64 FBitReader::ReadBits(int32 InNumBits)
{
    if (InNumBits < 0 || InNumBits > 64)
    {
        SetError();
        return 0;
    }
    if (InNumBits == 0 || !CanRead(InNumBits))
    {
        return 0;
    }
    uint64 Value = 0;
    int32 Done = 0;
    // Each pass takes what the current byte still holds. For 10 bits at Pos 5, it takes 3 bits,
    // then 7 from the next byte, placed at bit 3 of Value.
    while (Done < InNumBits)
    {
        const int32 BitOffset = static_cast<int32>(Pos & 7);
        const int32 Left = InNumBits - Done;
        const int32 Take = Left < 8 - BitOffset ? Left : 8 - BitOffset;
        const uint32 Chunk = (static_cast<uint32>(Buffer[static_cast<int32>(Pos >> 3)]) >> BitOffset) & ((1u << Take) - 1u);
        Value |= static_cast<uint64>(Chunk) << Done;
        Pos += Take;
        Done += Take;
    }
    return Value;
}

void FBitReader::ReadBitsTo(void* Dest, int64 InNumBits)
{
    if (InNumBits <= 0)
    {
        if (InNumBits < 0)
        {
            SetError();
        }
        return;
    }
    uint8* Bytes = static_cast<uint8*>(Dest);
    const int64 WholeBytes = InNumBits >> 3;
    const int32 RestBits = static_cast<int32>(InNumBits & 7);
    // The whole range is checked before the first copy, so a failed read leaves zeros in Dest,
    // never part of the data.
    if (!CanRead(InNumBits))
    {
        std::memset(Bytes, 0, static_cast<size_t>((InNumBits + 7) >> 3));
        return;
    }
    if ((Pos & 7) == 0)
    {
        std::memcpy(Bytes, Buffer.GetData() + (Pos >> 3), static_cast<size_t>(WholeBytes));
        Pos += WholeBytes * 8;
    }
    else
    {
        for (int64 Index = 0; Index < WholeBytes; ++Index)
        {
            Bytes[Index] = static_cast<uint8>(ReadBits(8));
        }
    }
    if (RestBits > 0)
    {
        Bytes[WholeBytes] = static_cast<uint8>(ReadBits(RestBits));
    }
}

uint32 FBitReader::ReadInt(uint32 ValueMax)
{
    if (ValueMax == 0)
    {
        SetError();
        return 0;
    }
    uint64 Value = 0;
    // A bit is read only while setting it could keep Value below ValueMax. With ValueMax 6, the
    // bits 1, 1 give 3 and stop, as 3 + 4 is too large; 1, 0, 1 gives 5.
    for (uint64 Mask = 1; Value + Mask < ValueMax && Mask <= 0x80000000ull; Mask <<= 1)
    {
        if (ReadBit())
        {
            Value += Mask;
        }
    }
    return IsError() ? 0 : static_cast<uint32>(Value);
}

uint32 FBitReader::ReadIntPacked()
{
    const uint64 Value = ReadIntPacked64();
    // A larger value is an error instead of being cut to its low 32 bits.
    if (Value > 0xFFFFFFFFull)
    {
        SetError();
        return 0;
    }
    return static_cast<uint32>(Value);
}

uint64 FBitReader::ReadIntPacked64()
{
    uint64 Value = 0;
    for (int32 Shift = 0; Shift < 64; Shift += 7)
    {
        const uint64 Group = ReadBits(8);
        if (IsError())
        {
            return 0;
        }
        // Low groups come first: the bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
        const uint64 Payload = Group & 0x7F;
        const bool bMore = (Group & 0x80) != 0;
        // The tenth group holds the single top bit; anything more cannot be a 64-bit value.
        if (Shift == 63 && (Payload > 1 || bMore))
        {
            SetError();
            return 0;
        }
        Value |= Payload << Shift;
        if (!bMore)
        {
            return Value;
        }
    }
    SetError();
    return 0;
}

void FBitReader::ReadAlign()
{
    // The outer mask turns 8 into 0 when already aligned: Pos 13 skips 3 bits, Pos 16 none.
    const int64 Skip = (8 - (Pos & 7)) & 7;
    if (Skip > 0 && CanRead(Skip))
    {
        Pos += Skip;
    }
}

void FBitReader::SerializeText(std::string& Text, int32 MaxLength)
{
    Text.clear();
    const uint32 Length = ReadIntPacked();
    if (IsError())
    {
        return;
    }
    // Both limits are checked before anything is allocated.
    const int64 BitsNeeded = static_cast<int64>(Length) * 8;
    if (Length > static_cast<uint32>(MaxLength) || BitsNeeded > GetBitsLeft())
    {
        SetError();
        return;
    }
    std::string Bytes(Length, '\0');
    ReadBitsTo(Bytes.data(), BitsNeeded);
    // Text is filled only after a complete read; on failure it stays empty.
    if (!IsError())
    {
        Text = std::move(Bytes);
    }
}
