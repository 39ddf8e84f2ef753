/*
 * Gives the basic value types, FString and FName one operator<< that both saves and loads,
 * depending on the archive's direction. Numbers travel as raw bits in a uint64 through
 * SerializeValueBits, and text goes through SerializeText. The caller's value is overwritten only
 * when loading, so the same line of calling code serves both ends, provided they make the calls in
 * the same order.
 */
#include "Serialization/BitArchive.h"

#include <bit>
#include <string>

void FBitArchive::SerializeBit(bool& bValue)
{
    // When loading, the destination may hold anything: it is only written.
    uint64 Bit = IsSaving() && bValue ? 1 : 0;
    SerializeValueBits(Bit, 1);
    if (IsLoading())
    {
        bValue = Bit != 0;
    }
}

// The cast through UnsignedType keeps a negative value from sign-extending into the upper bits of
// Raw: int8 -1 becomes 0xFF, and loading turns 0xFF back into -1.
#define TW_BITARCHIVE_FIXED(Type, UnsignedType, Bits) \
    FBitArchive& operator<<(FBitArchive& Ar, Type& Value) \
    { \
        uint64 Raw = Ar.IsSaving() ? static_cast<uint64>(static_cast<UnsignedType>(Value)) : 0; \
        Ar.SerializeValueBits(Raw, Bits); \
        if (Ar.IsLoading()) \
        { \
            Value = static_cast<Type>(static_cast<UnsignedType>(Raw)); \
        } \
        return Ar; \
    }

TW_BITARCHIVE_FIXED(int8, uint8, 8)
TW_BITARCHIVE_FIXED(uint8, uint8, 8)
TW_BITARCHIVE_FIXED(int16, uint16, 16)
TW_BITARCHIVE_FIXED(uint16, uint16, 16)
TW_BITARCHIVE_FIXED(int32, uint32, 32)
TW_BITARCHIVE_FIXED(uint32, uint32, 32)
TW_BITARCHIVE_FIXED(int64, uint64, 64)
TW_BITARCHIVE_FIXED(uint64, uint64, 64)
#undef TW_BITARCHIVE_FIXED

FBitArchive& operator<<(FBitArchive& Ar, bool& bValue)
{
    Ar.SerializeBit(bValue);
    return Ar;
}

FBitArchive& operator<<(FBitArchive& Ar, float& Value)
{
    // The bit pattern travels, not a converted number, so -0.0 and NaN survive; 1.0f goes out as
    // 0x3F800000.
    uint64 Raw = Ar.IsSaving() ? std::bit_cast<uint32>(Value) : 0;
    Ar.SerializeValueBits(Raw, 32);
    if (Ar.IsLoading())
    {
        Value = std::bit_cast<float>(static_cast<uint32>(Raw));
    }
    return Ar;
}

FBitArchive& operator<<(FBitArchive& Ar, double& Value)
{
    uint64 Raw = Ar.IsSaving() ? std::bit_cast<uint64>(Value) : 0;
    Ar.SerializeValueBits(Raw, 64);
    if (Ar.IsLoading())
    {
        Value = std::bit_cast<double>(Raw);
    }
    return Ar;
}

FBitArchive& operator<<(FBitArchive& Ar, FString& Value)
{
    if (Ar.IsSaving())
    {
        std::string Text = Value.ToStdString();
        Ar.SerializeText(Text, Ar.GetMaxStringLength());
        return Ar;
    }
    std::string Text;
    Ar.SerializeText(Text, Ar.GetMaxStringLength());
    Value = FString(std::move(Text));
    return Ar;
}

FBitArchive& operator<<(FBitArchive& Ar, FName& Value)
{
    // The smaller limit applies in both directions, so a name too long to load is refused when
    // saving under the same archive limit.
    const int32 Limit = Ar.GetMaxStringLength() < FBitArchive::MaxNameLength ? Ar.GetMaxStringLength()
                                                                              : FBitArchive::MaxNameLength;
    if (Ar.IsSaving())
    {
        // None travels as empty text, which the loading branch turns back into NAME_None.
        std::string Text = Value.IsNone() ? std::string() : Value.ToString().ToStdString();
        Ar.SerializeText(Text, Limit);
        return Ar;
    }
    std::string Text;
    Ar.SerializeText(Text, Limit);
    Value = Text.empty() ? FName(NAME_None) : FName(Text.c_str());
    return Ar;
}
