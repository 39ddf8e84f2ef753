#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Serialization/BitArchive.h"

// Writes a stream of bits into a byte buffer that it owns. Without a limit the buffer grows as
// needed; with one (MaxBits > 0), a write that would pass it writes nothing and sets the error state.
// The buffer grows by doubling and is kept by Reset, so a writer reused for one bunch after another
// (or one packet after another) allocates only while it meets longer ones than before.
class FBitWriter : public FBitArchive
{
public:
    explicit FBitWriter(int64 InMaxBits = 0);

    void WriteBit(bool bBit);
    // The low NumBits bits of Value (NumBits <= 64), least significant first.
    void WriteBits(uint64 Value, int32 NumBits);
    // NumBits bits from Src, which holds at least ceil(NumBits / 8) bytes.
    void WriteBitsFrom(const void* Src, int64 NumBits);
    void WriteInt(uint32 Value, uint32 ValueMax);
    void WriteIntPacked(uint32 Value);
    void WriteIntPacked64(uint64 Value);
    // The bytes WriteIntPacked64 writes for a value below 2^56 (seven bits a byte, the top bit telling
    // that more follow), the first in the low byte, and their number: so that a writer of several fields
    // can put them together and write them at once.
    static uint64 PackInt(uint64 Value, int32& OutNumBytes)
    {
        uint64 Packed = 0;
        int32 NumBytes = 0;
        do
        {
            const uint64 Group = Value & 0x7F;
            Value >>= 7;
            Packed |= (Group | (Value != 0 ? 0x80 : 0)) << (8 * NumBytes);
            ++NumBytes;
        } while (Value != 0);
        OutNumBytes = NumBytes;
        return Packed;
    }
    // Pads with zeros to the next byte boundary.
    void WriteAlign();

    void SerializeBits(void* Data, int64 NumBits) override { WriteBitsFrom(Data, NumBits); }
    void SerializeInt(uint32& Value, uint32 ValueMax) override { WriteInt(Value, ValueMax); }
    void SerializeIntPacked(uint32& Value) override { WriteIntPacked(Value); }
    void SerializeIntPacked64(uint64& Value) override { WriteIntPacked64(Value); }
    void SerializeAlign() override { WriteAlign(); }

    int64 GetNumBits() const override { return NumBits; }
    // Zero when the writer has no limit.
    int64 GetMaxBits() const { return MaxBits; }
    // The bits that still fit; a very large number when the writer has no limit.
    int64 GetBitsLeft() const;
    // Whether NumBits more bits would fit.
    bool CanWrite(int64 InNumBits) const;

    // The written bytes; the unused bits of the last byte are zero (and so is every byte the writer
    // holds past them).
    const uint8* GetData() const { return Buffer.GetData(); }
    // The written bytes, exactly GetNumBytes() of them: the room kept past them is let go from the
    // array's count (not its storage), so this is for the writer's own thread, like every write.
    const TArray<uint8>& GetBuffer() const;

    // Empties the writer and clears its error state; the limit stays, and so does the storage.
    void Reset();
    // Makes room for NumBytes bytes in all, so writes up to them do not grow the buffer.
    void ReserveBytes(int64 NumBytes);

protected:
    void SerializeValueBits(uint64& Value, int32 InNumBits) override { WriteBits(Value, InNumBits); }
    void SerializeText(std::string& Text, int32 MaxLength) override;

private:
    bool Reserve(int64 InNumBits);
    void Grow(int64 BytesNeeded);

    // Zeroed past the written bits; its count may run past GetNumBytes() (room made ahead).
    mutable TArray<uint8> Buffer;
    int64 NumBits = 0;
    int64 MaxBits = 0;
};
