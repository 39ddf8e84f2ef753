#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"

#include <string>

// The common face of FBitWriter and FBitReader, so that one function can both write and read a
// value with the same code:
//
//     void SerializeState(FBitArchive& Ar, FState& State)
//     {
//         Ar << State.Health;                 // 32 bits
//         Ar.SerializeInt(State.Team, 4);     // 2 bits: a value below 4
//         Ar.SerializeIntPacked(State.Count); // 8 bits per 7 bits of value
//         Ar << State.Name;                   // length-prefixed text
//     }
//
// Bits are stored least significant first within each byte, and multi-byte values least
// significant byte first, whatever the machine. A writer that runs out of room or is handed an
// invalid value, and a reader that runs past its end or meets an impossible length, set the
// error state; a reader in error hands out zeros and empty values from then on.
class FBitArchive
{
public:
    // The longest text a string or name may have, in bytes, unless SetMaxStringLength says otherwise.
    static constexpr int32 DefaultMaxStringLength = 64 * 1024;
    // Names are short in the engine; a longer one on the wire is refused.
    static constexpr int32 MaxNameLength = 1024;

    virtual ~FBitArchive() = default;

    bool IsLoading() const { return bLoading; }
    bool IsSaving() const { return !bLoading; }

    bool IsError() const { return bError; }
    void SetError() { bError = true; }

    int32 GetMaxStringLength() const { return MaxStringLength; }
    void SetMaxStringLength(int32 InMaxStringLength) { MaxStringLength = InMaxStringLength < 0 ? 0 : InMaxStringLength; }

    // NumBits bits from (saving) or to (loading) Data, which holds at least ceil(NumBits / 8) bytes.
    // When loading fails, the destination bytes are zeroed.
    virtual void SerializeBits(void* Data, int64 NumBits) = 0;
    void Serialize(void* Data, int64 NumBytes) { SerializeBits(Data, NumBytes * 8); }

    // A value below ValueMax, in just enough bits for ValueMax - 1. A reader never yields ValueMax or more.
    virtual void SerializeInt(uint32& Value, uint32 ValueMax) = 0;
    // An unsigned value in groups of 7 bits, each with a continuation bit: small values are short.
    virtual void SerializeIntPacked(uint32& Value) = 0;
    virtual void SerializeIntPacked64(uint64& Value) = 0;
    // The rest of the current byte (zeros when writing).
    virtual void SerializeAlign() = 0;

    // One bit.
    void SerializeBit(bool& bValue);

    // The number of bits written so far, or the number of bits in the reader's data.
    virtual int64 GetNumBits() const = 0;
    int64 GetNumBytes() const { return (GetNumBits() + 7) >> 3; }

    friend FBitArchive& operator<<(FBitArchive& Ar, bool& bValue);
    friend FBitArchive& operator<<(FBitArchive& Ar, int8& Value);
    friend FBitArchive& operator<<(FBitArchive& Ar, uint8& Value);
    friend FBitArchive& operator<<(FBitArchive& Ar, int16& Value);
    friend FBitArchive& operator<<(FBitArchive& Ar, uint16& Value);
    friend FBitArchive& operator<<(FBitArchive& Ar, int32& Value);
    friend FBitArchive& operator<<(FBitArchive& Ar, uint32& Value);
    friend FBitArchive& operator<<(FBitArchive& Ar, int64& Value);
    friend FBitArchive& operator<<(FBitArchive& Ar, uint64& Value);
    friend FBitArchive& operator<<(FBitArchive& Ar, float& Value);
    friend FBitArchive& operator<<(FBitArchive& Ar, double& Value);
    // The byte length (packed) and the UTF-8 bytes. Longer than GetMaxStringLength(): error.
    friend FBitArchive& operator<<(FBitArchive& Ar, FString& Value);
    // As its text; NAME_None travels as the empty text.
    friend FBitArchive& operator<<(FBitArchive& Ar, FName& Value);

protected:
    explicit FBitArchive(bool bInLoading) : bLoading(bInLoading) {}
    FBitArchive(const FBitArchive&) = default;
    FBitArchive& operator=(const FBitArchive&) = default;

    void ClearError() { bError = false; }

    // Fixed-width unsigned value, least significant bit first (NumBits <= 64).
    virtual void SerializeValueBits(uint64& Value, int32 NumBits) = 0;
    // A length-prefixed text of at most MaxLength bytes.
    virtual void SerializeText(std::string& Text, int32 MaxLength) = 0;

private:
    bool bLoading = false;
    bool bError = false;
    int32 MaxStringLength = DefaultMaxStringLength;
};
