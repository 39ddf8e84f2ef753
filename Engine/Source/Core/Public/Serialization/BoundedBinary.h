#pragma once

#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Containers/UnrealString.h"
#include "CoreTypes.h"
#include "Math/UnrealMathUtility.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

// Bounded binary data: FBoundedBinaryWriter appends little-endian values to a byte array up to a byte
// limit, and FBoundedBinaryReader reads them back from a view of bytes that came from outside the
// process (a trace stream, a debugger, a file), checking every length and count before it trusts it.
// Both fail for good: once a write or a read is refused, nothing more is written, and every later read
// does nothing and gives its type's default (0, false, the enum's zero, an empty string or view).
// Nothing a reader reads can make it allocate more than its bytes left or its budget allow.
//
// Wire layout: little-endian, packed (no padding, no alignment), nothing that names a value's type.
//   Bool          1 byte, 0 or 1 (a reader refuses any other byte)
//   Bool32        uint32, 0 or 1 (a reader refuses any other value)
//   UInt8         1 byte
//   Int32, UInt32 4 bytes, two's complement for the signed one
//   Int64, UInt64 8 bytes, two's complement for the signed one
//   Double        8 bytes, the IEEE 754 binary64 bits as a UInt64; the Finite calls refuse NaN and the infinities
//   Enum          the value as an unsigned WireT (1 byte by default), from 0 to the enum's last valid value
//   Count         UInt32: the number of elements that follow
//   String        UInt32 byte count, then that many bytes of UTF-8: no terminator, no NUL byte, no overlong
//                 form, no surrogate, nothing above U+10FFFF
//   Bytes         the bytes as they are; a reader must know how many (write a Count first when it does not)
//
// A reader's checks:
//   - every value needs its bytes: a read past the end fails;
//   - a count fails above its maximum, when its elements at their least size on the wire would not fit in
//     the bytes left (count x least element size), and when the budget cannot pay count x element cost;
//     a count written as a negative Int32 reads as a UInt32 above any maximum;
//   - a string fails above its maximum byte count, above the bytes left, when the budget cannot pay its
//     bytes, and when its bytes are not UTF-8 as above;
//   - an enum fails above its last valid value, a Bool or Bool32 above 1;
//   - Finish() fails on bytes left over.
//
// The classes are plain (no virtuals, no locks, no thread of their own): use each one on one thread at a
// time. The writer allocates only the array it appends to, the reader only the strings it returns (from
// ReadString). A wrapper (a symmetric archive, a string table) keeps a reader or a writer, reads
// IsOk(), GetPosition(), GetRemaining() and the budget through it, and fails it with SetError() when a
// check of its own fails.

// The bytes the decoding of one message may still allocate, shared by every reader of the message (one
// reader per record, say) and by whatever wraps them. A string read takes its byte count; a count read
// takes its elements times the cost its caller names (their size in memory, say). Signed 64-bit, and
// never below zero: a take that would make it negative is refused and takes nothing.
class FBinaryDecodeBudget
{
public:
    explicit FBinaryDecodeBudget(int64 InBytes) : Remaining(InBytes > 0 ? InBytes : 0) {}

    // Takes Bytes; false (nothing taken) when Bytes is negative or more than what is left.
    bool Take(int64 Bytes)
    {
        if (Bytes < 0 || Bytes > Remaining) return false;
        Remaining -= Bytes;
        return true;
    }
    // Takes Count x Cost without overflow; false (nothing taken) when either is negative or the product
    // is more than what is left.
    bool TakeElements(int64 Count, int64 Cost)
    {
        if (Count < 0 || Cost < 0) return false;
        if (Count == 0 || Cost == 0) return true;
        if (Count > Remaining / Cost) return false;
        Remaining -= Count * Cost;
        return true;
    }
    int64 GetRemaining() const { return Remaining; }

private:
    int64 Remaining;
};

namespace BoundedBinary
{
// The most bytes a TArray<uint8> can hold.
inline constexpr int64 MaxArrayBytes = std::numeric_limits<int32>::max();

// Whether Text is what a string may carry on the wire: UTF-8 with no NUL byte, no overlong form, no
// surrogate and nothing above U+10FFFF.
bool IsValidWireText(std::string_view Text);

namespace Private
{
template <typename T>
inline void StoreLittleEndian(uint8* Out, T Value)
{
    static_assert(std::is_integral_v<T>);
    if constexpr (std::endian::native == std::endian::little)
    {
        std::memcpy(Out, &Value, sizeof(T));
    }
    else
    {
        using UnsignedT = std::make_unsigned_t<T>;
        const UnsignedT Bits = static_cast<UnsignedT>(Value);
        for (size_t Byte = 0; Byte < sizeof(T); ++Byte) Out[Byte] = static_cast<uint8>(Bits >> (8 * Byte));
    }
}

template <typename T>
inline T LoadLittleEndian(const uint8* In)
{
    static_assert(std::is_integral_v<T>);
    if constexpr (std::endian::native == std::endian::little)
    {
        T Value;
        std::memcpy(&Value, In, sizeof(T));
        return Value;
    }
    else
    {
        using UnsignedT = std::make_unsigned_t<T>;
        UnsignedT Bits = 0;
        for (size_t Byte = 0; Byte < sizeof(T); ++Byte) Bits |= static_cast<UnsignedT>(static_cast<UnsignedT>(In[Byte]) << (8 * Byte));
        return static_cast<T>(Bits);
    }
}
}
}

// Appends values in the wire layout above to a byte array. What the array held before stays; MaxBytes
// bounds what this writer appends (and never more than the array can hold). A write that would pass the
// limit, or that is refused for its value, writes nothing and fails the writer; every write after that
// does nothing and returns false. Each call returns whether the writer is still good.
class FBoundedBinaryWriter
{
public:
    explicit FBoundedBinaryWriter(TArray<uint8>& InOut, int64 InMaxBytes = BoundedBinary::MaxArrayBytes)
        : Out(InOut), Start(InOut.Num()), MaxBytes(FMath::Clamp<int64>(InMaxBytes, 0, BoundedBinary::MaxArrayBytes - Start))
    {
    }
    FBoundedBinaryWriter(const FBoundedBinaryWriter&) = delete;
    FBoundedBinaryWriter& operator=(const FBoundedBinaryWriter&) = delete;

    bool WriteBool(bool Value) { return WriteUInt8(Value ? 1 : 0); }
    bool WriteBool32(bool Value) { return WriteUInt32(Value ? 1u : 0u); }
    bool WriteUInt8(uint8 Value) { return WriteInteger(Value); }
    bool WriteInt32(int32 Value) { return WriteInteger(Value); }
    bool WriteUInt32(uint32 Value) { return WriteInteger(Value); }
    bool WriteInt64(int64 Value) { return WriteInteger(Value); }
    bool WriteUInt64(uint64 Value) { return WriteInteger(Value); }
    // Any double, NaN and the infinities too, as its bits.
    bool WriteDouble(double Value) { return WriteInteger(std::bit_cast<uint64>(Value)); }
    // Refuses NaN and the infinities.
    bool WriteFiniteDouble(double Value)
    {
        if (!std::isfinite(Value)) return Fail();
        return WriteDouble(Value);
    }

    // Refuses a value below 0 or above Last, and one that WireT cannot hold.
    template <typename WireT = uint8, typename EnumT>
        requires(std::is_enum_v<EnumT> && std::is_unsigned_v<WireT> && !std::is_same_v<WireT, bool>)
    bool WriteEnum(EnumT Value, EnumT Last)
    {
        using UnderlyingT = std::underlying_type_t<EnumT>;
        const UnderlyingT Raw = static_cast<UnderlyingT>(Value);
        if (std::cmp_less(Raw, 0) || std::cmp_greater(Raw, static_cast<UnderlyingT>(Last)) ||
            std::cmp_greater(Raw, std::numeric_limits<WireT>::max()))
        {
            return Fail();
        }
        return WriteInteger(static_cast<WireT>(Raw));
    }

    // Refuses a count below 0, above MaxCount or above what a UInt32 holds.
    bool WriteCount(int64 Count, int64 MaxCount);
    // Refuses text over MaxBytes bytes and text that is not valid wire text (BoundedBinary::IsValidWireText).
    bool WriteString(std::string_view Text, int64 MaxBytes);
    // Raw bytes, no count; refuses a negative Num, and null data with a Num above 0.
    bool WriteBytes(const void* Data, int64 Num);
    bool WriteBytes(TConstArrayView<uint8> Bytes) { return WriteBytes(Bytes.GetData(), Bytes.Num()); }

    bool IsOk() const { return bOk; }
    // Fails the writer, for a check of the caller's own; returns false.
    bool SetError() { return Fail(); }
    // The bytes this writer appended.
    int64 Num() const { return static_cast<int64>(Out.Num()) - Start; }
    int64 GetMaxBytes() const { return MaxBytes; }
    // The bytes it may still append.
    int64 GetRemaining() const { return MaxBytes - Num(); }

private:
    bool Fail()
    {
        bOk = false;
        return false;
    }
    // Room for Count more bytes, made at the end of the array; null (the writer failed) when they would
    // pass the limit.
    uint8* Reserve(int64 Count)
    {
        if (!bOk || Count > GetRemaining())
        {
            Fail();
            return nullptr;
        }
        const int32 At = Out.Num();
        Out.AddUninitialized(static_cast<int32>(Count));
        return Out.GetData() + At;
    }
    template <typename T>
    bool WriteInteger(T Value)
    {
        uint8* At = Reserve(sizeof(T));
        if (!At) return false;
        BoundedBinary::Private::StoreLittleEndian(At, Value);
        return true;
    }

    TArray<uint8>& Out;
    int64 Start;
    int64 MaxBytes;
    bool bOk = true;
};

// Reads values in the wire layout above from bytes it does not own (they must outlive it). Optionally
// draws on a decode budget shared with other readers of the same message; without one, only the bytes
// left and each call's maximum bound what it reads. The first refused read fails the reader: its
// position stays where that read began, and every later read does nothing and returns the default.
class FBoundedBinaryReader
{
public:
    // Data may be null only when Size is 0; a negative Size, or null data with bytes, makes a failed reader.
    FBoundedBinaryReader(const uint8* InData, int64 InSize, FBinaryDecodeBudget* InBudget = nullptr)
        : Data(InData), Size(InSize < 0 || (!InData && InSize != 0) ? 0 : InSize), Budget(InBudget),
          bOk(InSize >= 0 && (InData || InSize == 0))
    {
    }
    explicit FBoundedBinaryReader(TConstArrayView<uint8> Bytes, FBinaryDecodeBudget* InBudget = nullptr)
        : FBoundedBinaryReader(Bytes.GetData(), Bytes.Num(), InBudget)
    {
    }
    FBoundedBinaryReader(const FBoundedBinaryReader&) = delete;
    FBoundedBinaryReader& operator=(const FBoundedBinaryReader&) = delete;

    // Refuses a byte other than 0 or 1.
    bool ReadBool() { return ReadBoolOf<uint8>(); }
    // Refuses a value other than 0 or 1.
    bool ReadBool32() { return ReadBoolOf<uint32>(); }
    uint8 ReadUInt8() { return ReadInteger<uint8>(); }
    int32 ReadInt32() { return ReadInteger<int32>(); }
    uint32 ReadUInt32() { return ReadInteger<uint32>(); }
    int64 ReadInt64() { return ReadInteger<int64>(); }
    uint64 ReadUInt64() { return ReadInteger<uint64>(); }
    // Any bits, NaN and the infinities too.
    double ReadDouble() { return std::bit_cast<double>(ReadInteger<uint64>()); }
    // Refuses NaN and the infinities.
    double ReadFiniteDouble()
    {
        const int64 At = Position;
        const double Value = ReadDouble();
        if (std::isfinite(Value)) return Value;
        Position = At;
        Fail();
        return 0.0;
    }

    // Refuses a value above Last (the enum's values run from 0 to Last).
    template <typename WireT = uint8, typename EnumT>
        requires(std::is_enum_v<EnumT> && std::is_unsigned_v<WireT> && !std::is_same_v<WireT, bool>)
    EnumT ReadEnum(EnumT Last)
    {
        const int64 At = Position;
        const WireT Raw = ReadInteger<WireT>();
        const std::underlying_type_t<EnumT> LastRaw = static_cast<std::underlying_type_t<EnumT>>(Last);
        if (!bOk) return EnumT{};
        if (std::cmp_less(LastRaw, 0) || std::cmp_greater(Raw, LastRaw))
        {
            Position = At;
            Fail();
            return EnumT{};
        }
        return static_cast<EnumT>(Raw);
    }

    // A count of elements that follow, each at least MinElementBytes long on the wire (taken as 1 when
    // less: an element takes a byte at least) and costing ElementCost of the budget (when the reader has
    // one). Refuses a count above MaxCount, one whose elements could not fit in the bytes left, and one
    // the budget cannot pay; 0 once the reader failed.
    int32 ReadCount(int32 MaxCount, int64 MinElementBytes, int64 ElementCost = 0);
    // A string of at most MaxBytes bytes (see the checks above); empty once the reader failed.
    FString ReadString(int32 MaxBytes);
    // The same checks and budget as ReadString, without the copy: a view into the reader's bytes.
    std::string_view ReadStringView(int32 MaxBytes);
    // Copies Num bytes to OutData (zeroes them when the read fails); refuses a negative Num.
    bool ReadBytes(void* OutData, int64 Num);
    // A view of the next Num bytes (empty when the read fails); refuses a negative Num.
    TConstArrayView<uint8> ReadByteView(int32 Num);

    bool IsOk() const { return bOk; }
    // Fails the reader, for a check of the caller's own; returns false.
    bool SetError() { return Fail(); }
    bool IsAtEnd() const { return Position == Size; }
    // Whether the whole input was read: true when the reader is good and no bytes are left; bytes left
    // over fail it.
    bool Finish()
    {
        if (bOk && !IsAtEnd()) Fail();
        return bOk;
    }
    int64 GetPosition() const { return Position; }
    int64 GetRemaining() const { return Size - Position; }
    int64 GetSize() const { return Size; }
    FBinaryDecodeBudget* GetBudget() const { return Budget; }

private:
    bool Fail()
    {
        bOk = false;
        return false;
    }
    template <typename T>
    T ReadInteger()
    {
        if (!bOk || GetRemaining() < static_cast<int64>(sizeof(T)))
        {
            Fail();
            return T{};
        }
        const T Value = BoundedBinary::Private::LoadLittleEndian<T>(Data + Position);
        Position += sizeof(T);
        return Value;
    }
    template <typename WireT>
    bool ReadBoolOf()
    {
        const int64 At = Position;
        const WireT Value = ReadInteger<WireT>();
        if (Value > 1)
        {
            Position = At;
            return Fail();
        }
        return Value == 1;
    }

    const uint8* Data;
    int64 Size;
    int64 Position = 0;
    FBinaryDecodeBudget* Budget;
    bool bOk;
};
