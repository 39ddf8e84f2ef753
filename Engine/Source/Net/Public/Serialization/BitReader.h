#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Serialization/BitArchive.h"

// Reads a stream of bits from a copy of the bytes it is given. Reading past the end, an integer
// that cannot be (a packed value wider than its type) or a length longer than the limit or than
// the bits that are left sets the error state: that read and every later one yield zeros and
// empty values, and nothing is ever read outside the data.
class FBitReader : public FBitArchive
{
public:
    FBitReader();
    // NumBits bits of Data (ceil(NumBits / 8) bytes are copied).
    FBitReader(const uint8* Data, int64 NumBits);
    // Every bit of Bytes.
    explicit FBitReader(const TArray<uint8>& Bytes);

    // Starts over on new data and clears the error state.
    void SetData(const uint8* Data, int64 NumBits);

    bool ReadBit();
    // NumBits bits (NumBits <= 64) as an unsigned value.
    uint64 ReadBits(int32 NumBits);
    // NumBits bits into Dest, which holds at least ceil(NumBits / 8) bytes; zeros on error.
    void ReadBitsTo(void* Dest, int64 NumBits);
    uint32 ReadInt(uint32 ValueMax);
    uint32 ReadIntPacked();
    uint64 ReadIntPacked64();
    // Skips to the next byte boundary.
    void ReadAlign();

    void SerializeBits(void* Data, int64 InNumBits) override { ReadBitsTo(Data, InNumBits); }
    void SerializeInt(uint32& Value, uint32 ValueMax) override { Value = ReadInt(ValueMax); }
    void SerializeIntPacked(uint32& Value) override { Value = ReadIntPacked(); }
    void SerializeIntPacked64(uint64& Value) override { Value = ReadIntPacked64(); }
    void SerializeAlign() override { ReadAlign(); }

    // The size of the data.
    int64 GetNumBits() const override { return NumBits; }
    // The read position, in bits from the start.
    int64 GetPosBits() const { return Pos; }
    // The bits not read yet (zero once in error).
    int64 GetBitsLeft() const { return IsError() ? 0 : NumBits - Pos; }
    // Whether every bit has been read (always true once in error).
    bool AtEnd() const { return IsError() || Pos >= NumBits; }
    const uint8* GetData() const { return Buffer.GetData(); }

protected:
    void SerializeValueBits(uint64& Value, int32 InNumBits) override { Value = ReadBits(InNumBits); }
    void SerializeText(std::string& Text, int32 MaxLength) override;

private:
    // Whether InNumBits more bits are there; sets the error state when not.
    bool CanRead(int64 InNumBits);

    TArray<uint8> Buffer;
    int64 NumBits = 0;
    int64 Pos = 0;
};
