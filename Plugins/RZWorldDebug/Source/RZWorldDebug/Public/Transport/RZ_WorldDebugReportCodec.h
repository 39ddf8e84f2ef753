#pragma once

// The debugger's binary report: how a captured frame travels from the host to a client, and the
// archive every record of it is read and written with.
//
// A report is a 16-byte header (the bytes "WDBG", the version 19, the frame body's length and the
// number of entries, all little-endian u32), the frame body record, then per entry its u32 length
// and its entry record. A report is 16 to 786,432 bytes; the encoder writes at most 1536 entries,
// the decoder takes up to 1537. There is no padding anywhere.
//
// Every record is a changed-field mask (1, 2 or 4 bytes for up to 8, 16 or 32 fields; bit i for
// field i) followed by the fields that differ from a default-constructed record, in field order:
// a record at its defaults is its mask alone. Texts go through a string table per record stream
// (the frame body, and each entry): 0 is the empty text, a new text is (table size + 1) with bit 31
// set followed by its u32 UTF-8 length and bytes, a repeated one its 1-based position; texts that
// differ only in ASCII letter case share one entry and read back in the first one's case.
//
// Bytes from a peer are bounded before use: every primitive checks the record's limit and the bytes
// left, every array and string is charged against one decode budget of 24 MiB per report before
// anything is allocated, counts are checked against the bytes that remain, doubles must be finite,
// bools 0 or 1 and names at most 128 characters. A decoded frame is then validated as a whole
// (ValidateFrame, in RZ_WorldDebugReportValidation.cpp) before it replaces the caller's frame.
//
// Everything here runs on the calling thread and keeps no state between calls; the default records
// the record coders compare against are function-local constants built on first use.

#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "CoreMinimal.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Serialization/BoundedBinary.h"
#include "UObject/NameTypes.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

// One symmetric reader or writer of one record stream, with its own string table. Writing appends
// to its own byte buffer up to Limit; reading works on a private copy of exactly the bytes of one
// stream and draws on the report's shared decode budget. The first failure clears bOk for good:
// every primitive after it does nothing (a reader leaves the field as it was).
//
// The codec runs one archive over many streams: a writer puts stream after stream into one buffer
// (BeginWriteStream, CommitStream), a reader reads stream after stream in place (BeginReadStream);
// each stream still has its own Limit, cursor and string table.
class FRZ_WorldDebugReportArchive
{
public:
    // The largest cursor a record stream may reach, and the largest array count.
    static constexpr int32 RecordLimit = 786432;
    static constexpr int32 MaxArrayCount = 65536;
    // A name's text may have at most this many characters.
    static constexpr int32 MaxNameLength = 128;
    // Layer maps hold fewer pairs than this.
    static constexpr int32 LayerMapCountLimit = 20;
    // What one element of the plain arrays costs the decode budget when read.
    static constexpr int64 StringElementCost = 16;
    static constexpr int64 VectorElementCost = 24;
    static constexpr int64 NameElementCost = 8;
    static constexpr int64 ByteElementCost = 1;
    static constexpr int64 FactElementCost = 48;
    static constexpr int64 StatGroupElementCost = 224;

    // A writer: appends at most InLimit bytes (negative limits count as 0).
    explicit FRZ_WorldDebugReportArchive(int32 InLimit = RecordLimit);
    // A reader of a copy of Stream, charging InBudget.
    FRZ_WorldDebugReportArchive(TConstArrayView<uint8> Stream, FBinaryDecodeBudget& InBudget, int32 InLimit = RecordLimit);
    // A reader with no stream yet (BeginReadStream gives it one), charging InBudget.
    explicit FRZ_WorldDebugReportArchive(FBinaryDecodeBudget& InBudget);
    FRZ_WorldDebugReportArchive(const FRZ_WorldDebugReportArchive&) = delete;
    FRZ_WorldDebugReportArchive& operator=(const FRZ_WorldDebugReportArchive&) = delete;

    // Reading: the next stream is Stream itself, read in place (it must outlive the reading), with a
    // fresh cursor, string table and bOk.
    void BeginReadStream(TConstArrayView<uint8> Stream, int32 InLimit = RecordLimit);
    // Writing: takes Buffer's storage over as the room to write into (what it holds is dropped).
    void AdoptBuffer(TArray<uint8>&& Buffer);
    // Writing: Count bytes (left as they are, for the caller to fill) after the committed ones,
    // committed too; what the current stream wrote is dropped.
    void CommitGap(int32 Count);
    // Writing: a new stream after the committed bytes (the current one's bytes are dropped unless
    // committed), with a fresh cursor, string table, cost and bOk. With bLengthPrefix the stream is
    // preceded by its u32 length, which CommitStream fills in.
    void BeginWriteStream(int32 InLimit, bool bLengthPrefix = false);
    // Writing: keeps the current stream's bytes (and its length prefix); the next stream follows.
    void CommitStream();
    // Writing: where the current stream's bytes start in GetData(); what was committed before it.
    int32 GetStreamStart() const { return StreamStart; }
    uint8* GetData() { return Bytes.GetData(); }
    // Writing: what reading the current stream back will take from the decode budget.
    int64 GetStreamCost() const { return StreamCost; }

    bool IsLoading() const { return bLoading; }
    bool IsSaving() const { return !bLoading; }
    bool IsOk() const { return bOk; }
    // Fails the archive, for a check of a record coder's own.
    void SetError() { bOk = false; }
    int32 GetCursor() const { return Cursor; }
    int32 GetLimit() const { return Limit; }
    // Reading: the bytes not read yet.
    int32 GetBytesLeft() const { return bLoading ? ReadNum - Cursor : 0; }
    // Writing: what was written; reading: the copy being read.
    const TArray<uint8>& GetBytes() const
    {
        TrimToCursor();
        return Bytes;
    }
    // Writing: moves the written bytes out (the archive is empty afterwards).
    TArray<uint8> TakeBytes();
    // Reading: true when the archive is good and stands exactly at the end of its bytes.
    bool IsConsumed() const { return bOk && Cursor == ReadNum; }
    // Reading: takes Amount from the decode budget; fails the archive when it cannot pay. Writing:
    // always true.
    bool TakeBudget(int64 Amount);
    // Reading: takes Count x Cost without overflow; fails the archive when the budget cannot pay.
    bool TakeBudgetElements(int64 Count, int64 Cost);
    // The texts of the string table (writing and reading), in order of arrival.
    int32 GetStringTableNum() const;

    // bool: 0 or 1; reading any other byte fails.
    void SerializeBool(bool& Value)
    {
        if (!bLoading)
        {
            if (uint8* At = ClaimWrite(1)) *At = Value ? 1 : 0;
            return;
        }
        const uint8* At = ClaimRead(1);
        if (!At) return;
        if (*At > 1)
        {
            Cursor -= 1;
            bOk = false;
            return;
        }
        Value = *At == 1;
    }
    // A raw byte (enumerations and unsigned 8-bit fields); ranges are the validation's business.
    void SerializeByte(uint8& Value) { SerializeInteger(Value); }
    template <typename EnumT>
        requires(std::is_enum_v<EnumT> && sizeof(EnumT) == 1)
    void SerializeByte(EnumT& Value)
    {
        uint8 Raw = static_cast<uint8>(Value);
        SerializeByte(Raw);
        if (bLoading && bOk) Value = static_cast<EnumT>(Raw);
    }
    void SerializeInt32(int32& Value) { SerializeInteger(Value); }
    void SerializeUInt32(uint32& Value) { SerializeInteger(Value); }
    // IEEE-754 binary64; a value that is not finite fails, writing or reading.
    void SerializeDouble(double& Value)
    {
        if (!bLoading)
        {
            if (!std::isfinite(Value))
            {
                bOk = false;
                return;
            }
            if (uint8* At = ClaimWrite(8)) BoundedBinary::Private::StoreLittleEndian(At, std::bit_cast<uint64>(Value));
            return;
        }
        const uint8* At = ClaimRead(8);
        if (!At) return;
        const double Read = std::bit_cast<double>(BoundedBinary::Private::LoadLittleEndian<uint64>(At));
        if (!std::isfinite(Read))
        {
            bOk = false;
            return;
        }
        Value = Read;
    }
    // Three doubles X, Y, Z; two doubles X, Y.
    void SerializeVector(FVector& Value)
    {
        // Read into a copy so that a failure part-way leaves the field as it was.
        double X = Value.X, Y = Value.Y, Z = Value.Z;
        SerializeDouble(X);
        SerializeDouble(Y);
        SerializeDouble(Z);
        if (bLoading && bOk) Value = FVector(X, Y, Z);
    }
    void SerializeVector2(FVector2D& Value)
    {
        double X = Value.X, Y = Value.Y;
        SerializeDouble(X);
        SerializeDouble(Y);
        if (bLoading && bOk) Value = FVector2D(X, Y);
    }
    // A reference into the string table, and for a new text its length and UTF-8 bytes. Writing
    // fails for a text that is not clean UTF-8 (or holds a NUL), which no reader would take.
    void SerializeString(FString& Value);
    // The name's text as a string: the empty name as the empty text; more than 128 characters
    // fails, writing or reading.
    void SerializeName(FName& Value);
    // Num raw bytes, no count.
    void SerializeBytes(void* Data, int32 Num);
    // Writing a record whose size is known up front: room for Count more bytes of the current
    // stream, checked once and claimed (the buffer grown once); false, and nothing claimed, when they
    // would pass the limit or the archive failed. The Put writers then write fixed-width fields
    // without a bounds check of their own, within the room; a double that is not finite still fails.
    bool ReserveRoom(int64 Count)
    {
        if (bLoading || !bOk || Count > Limit - Cursor) return false;
        const int32 End = StreamStart + Cursor + static_cast<int32>(Count);
        if (End > Bytes.Num()) Grow(End);
        return true;
    }
    void Put(bool Value) { PutRaw(static_cast<uint8>(Value ? 1 : 0)); }
    void Put(uint8 Value) { PutRaw(Value); }
    template <typename EnumT>
        requires(std::is_enum_v<EnumT> && sizeof(EnumT) == 1)
    void Put(EnumT Value)
    {
        PutRaw(static_cast<uint8>(Value));
    }
    void Put(int32 Value) { PutRaw(Value); }
    void Put(uint32 Value) { PutRaw(Value); }
    void Put(double Value)
    {
        if (!std::isfinite(Value))
        {
            bOk = false;
            return;
        }
        PutRaw(std::bit_cast<uint64>(Value));
    }
    void Put(const FVector& Value)
    {
        Put(Value.X);
        Put(Value.Y);
        Put(Value.Z);
    }
    void Put(const FVector2D& Value)
    {
        Put(Value.X);
        Put(Value.Y);
    }
    // The width Put writes for a kind; 0 for a kind it does not write.
    template <typename T>
    static constexpr int32 PutWidth()
    {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, uint8>) return 1;
        else if constexpr (std::is_enum_v<T>) return sizeof(T) == 1 ? 1 : 0;
        else if constexpr (std::is_same_v<T, int32> || std::is_same_v<T, uint32>) return 4;
        else if constexpr (std::is_same_v<T, double>) return 8;
        else if constexpr (std::is_same_v<T, FVector>) return 24;
        else if constexpr (std::is_same_v<T, FVector2D>) return 16;
        else return 0;
    }

    // A changed-field mask of Width bytes (1, 2 or 4), little-endian.
    void SerializeMaskBits(uint32& Bits, int32 Width)
    {
        if (bLoading)
        {
            const uint8* At = ClaimRead(Width);
            if (!At) return;
            Bits = Width == 1 ? *At
                 : Width == 2 ? BoundedBinary::Private::LoadLittleEndian<uint16>(At)
                              : BoundedBinary::Private::LoadLittleEndian<uint32>(At);
            return;
        }
        uint8* At = ClaimWrite(Width);
        if (!At) return;
        if (Width == 1) *At = static_cast<uint8>(Bits);
        else if (Width == 2) BoundedBinary::Private::StoreLittleEndian(At, static_cast<uint16>(Bits));
        else BoundedBinary::Private::StoreLittleEndian(At, Bits);
    }
    // An int32 count then one raw byte per element (1 budget byte each).
    void SerializeByteArray(TArray<uint8>& Values);
    template <typename EnumT>
        requires(std::is_enum_v<EnumT> && sizeof(EnumT) == 1)
    void SerializeByteArray(TArray<EnumT>& Values)
    {
        if (!SerializeArrayCount(Values, ByteElementCost)) return;
        if (Values.Num() > 0) SerializeBytes(Values.GetData(), Values.Num());
    }
    void SerializeStrings(TArray<FString>& Values);
    void SerializeNames(TArray<FName>& Values);
    void SerializeVectors(TArray<FVector>& Values);
    // An array of fact records.
    void SerializeFacts(TArray<FRZ_WorldDebugFact>& Values) { SerializeArray(Values, FactElementCost); }
    // An int32 count below 20, then per pair a layer byte (below 19) and an int32 that is not
    // negative, in the map's order; reading, a layer already read fails.
    void SerializeLayerMap(TMap<ERZ_WorldDebugLayer, int32>& Values);

    // An array of records: its count, then each element as a whole record through its
    // SerializeRecord overload. Reading charges Count x ElementCost first and makes the elements
    // default-constructed; it stops at the first element that fails.
    template <typename RecordT>
    void SerializeArray(TArray<RecordT>& Values, int64 ElementCost)
    {
        if (!SerializeArrayCount(Values, ElementCost)) return;
        for (RecordT& Value : Values)
        {
            if (!bOk) return;
            SerializeRecord(*this, Value);
        }
    }

    // The count of an array. Writing: fails above MaxArrayCount. Reading: the count must be 0 to
    // MaxArrayCount (compared unsigned), not above the bytes left and payable at Count x
    // ElementCost; the array then holds Count default-constructed elements. False when failed.
    template <typename ElementT>
    bool SerializeArrayCount(TArray<ElementT>& Values, int64 ElementCost)
    {
        int32 Count = Values.Num();
        if (!SerializeCount(Count, ElementCost)) return false;
        if (bLoading)
        {
            Values.Reset();
            Values.SetNum(Count);
        }
        return true;
    }

    // The kind rules of the changed-field mask: whether a field differs from its default.
    static bool Differs(bool Value, bool Default) { return Value != Default; }
    static bool Differs(uint8 Value, uint8 Default) { return Value != Default; }
    static bool Differs(int32 Value, int32 Default) { return Value != Default; }
    static bool Differs(uint32 Value, uint32 Default) { return Value != Default; }
    template <typename EnumT>
        requires std::is_enum_v<EnumT>
    static bool Differs(EnumT Value, EnumT Default)
    {
        return Value != Default;
    }
    static bool Differs(const FName& Value, const FName& Default) { return !(Value == Default); }
    // Ordered-unequal: a NaN never differs, so it is not written and reads back as the default.
    static bool Differs(double Value, double Default) { return Value < Default || Value > Default; }
    static bool Differs(const FVector& Value, const FVector& Default)
    {
        return Differs(Value.X, Default.X) || Differs(Value.Y, Default.Y) || Differs(Value.Z, Default.Z);
    }
    static bool Differs(const FVector2D& Value, const FVector2D& Default) { return Differs(Value.X, Default.X) || Differs(Value.Y, Default.Y); }
    // Texts compare ignoring the case of ASCII letters.
    static bool Differs(const FString& Value, const FString& Default) { return !TextsEqualIgnoringAsciiCase(Value.View(), Default.View()); }
    // Arrays and maps differ when they are not empty; their elements are never compared.
    template <typename ElementT>
    static bool Differs(const TArray<ElementT>& Value, const TArray<ElementT>&)
    {
        return Value.Num() > 0;
    }
    template <typename KeyT, typename ValueT>
    static bool Differs(const TMap<KeyT, ValueT>& Value, const TMap<KeyT, ValueT>&)
    {
        return Value.Num() > 0;
    }

    // The plain kinds by type, for the mask's Field: bool, byte, enumeration, int32, uint32, double,
    // vector, vector2, string, name, and arrays of strings, names, vectors, bytes and facts.
    void SerializeField(bool& Value) { SerializeBool(Value); }
    void SerializeField(uint8& Value) { SerializeByte(Value); }
    template <typename EnumT>
        requires(std::is_enum_v<EnumT> && sizeof(EnumT) == 1)
    void SerializeField(EnumT& Value)
    {
        SerializeByte(Value);
    }
    void SerializeField(int32& Value) { SerializeInt32(Value); }
    void SerializeField(uint32& Value) { SerializeUInt32(Value); }
    void SerializeField(double& Value) { SerializeDouble(Value); }
    void SerializeField(FVector& Value) { SerializeVector(Value); }
    void SerializeField(FVector2D& Value) { SerializeVector2(Value); }
    void SerializeField(FString& Value) { SerializeString(Value); }
    void SerializeField(FName& Value) { SerializeName(Value); }
    void SerializeField(TArray<FString>& Values) { SerializeStrings(Values); }
    void SerializeField(TArray<FName>& Values) { SerializeNames(Values); }
    void SerializeField(TArray<FVector>& Values) { SerializeVectors(Values); }
    void SerializeField(TArray<uint8>& Values) { SerializeByteArray(Values); }
    template <typename EnumT>
        requires(std::is_enum_v<EnumT> && sizeof(EnumT) == 1)
    void SerializeField(TArray<EnumT>& Values)
    {
        SerializeByteArray(Values);
    }
    void SerializeField(TArray<FRZ_WorldDebugFact>& Values) { SerializeFacts(Values); }
    void SerializeField(TMap<ERZ_WorldDebugLayer, int32>& Values) { SerializeLayerMap(Values); }

    // Inline up to the length, which tells most texts apart without a call.
    static bool TextsEqualIgnoringAsciiCase(std::string_view A, std::string_view B)
    {
        return A.size() == B.size() && (A.empty() || SameLengthTextsEqualIgnoringAsciiCase(A, B));
    }
    // A and B of the same length, not empty.
    static bool SameLengthTextsEqualIgnoringAsciiCase(std::string_view A, std::string_view B);

private:
    // Room for Width more bytes within the limit (writing: appended, the buffer grown when needed;
    // reading: available); null and the archive failed otherwise. One comparison in the usual case.
    uint8* ClaimWrite(int32 Width)
    {
        if (!bOk || Width > Limit - Cursor) [[unlikely]]
        {
            bOk = false;
            return nullptr;
        }
        const int32 End = StreamStart + Cursor + Width;
        if (End > Bytes.Num()) [[unlikely]] Grow(End);
        uint8* At = Bytes.GetData() + StreamStart + Cursor;
        Cursor += Width;
        return At;
    }
    const uint8* ClaimRead(int32 Width)
    {
        if (!bOk || Width > Limit - Cursor || Width > ReadNum - Cursor) [[unlikely]]
        {
            bOk = false;
            return nullptr;
        }
        const uint8* At = ReadData + Cursor;
        Cursor += Width;
        return At;
    }
    // Within room claimed by ReserveRoom: no check but the archive's state.
    template <typename T>
    void PutRaw(T Value)
    {
        if (!bOk) return;
        BoundedBinary::Private::StoreLittleEndian(Bytes.GetData() + StreamStart + Cursor, Value);
        Cursor += static_cast<int32>(sizeof(T));
    }
    template <typename T>
    void SerializeInteger(T& Value)
    {
        if (bLoading)
        {
            if (const uint8* At = ClaimRead(sizeof(T))) Value = BoundedBinary::Private::LoadLittleEndian<T>(At);
        }
        else if (uint8* At = ClaimWrite(sizeof(T)))
        {
            BoundedBinary::Private::StoreLittleEndian(At, Value);
        }
    }
    // Writing: the buffer holds at least End bytes (grown ahead, never past what the limit allows).
    void Grow(int32 End);
    bool SerializeCount(int32& Count, int64 ElementCost);
    void WriteString(std::string_view Text);
    // Reading: the next text of the stream as a view of its bytes (in the stream) and its
    // characters; false (the archive failed) when it may not be read.
    bool ReadText(std::string_view& OutText, int32& OutCharacters);
    void ReadString(FString& Value);
    void ResetStringTable();

    // Writing: the string table is an open-addressed index of the texts already written, each found
    // where its bytes stand in the buffer (no copy of its own); hashes and comparisons fold ASCII case.
    // A slot belongs to the current stream only when it carries the stream's Generation, so a new
    // stream starts with an empty table without clearing it.
    struct FWrittenText
    {
        uint64 Hash = 0;
        int32 Offset = 0;
        int32 Length = 0;
        // 1-based.
        int32 Reference = 0;
        int32 Characters = 0;
        uint32 Generation = 0;
    };
    // Writing: a stream's first texts are kept in a short list instead, indexed by their length and
    // their first eight bytes with ASCII case folded (one load and one multiplication, no pass over
    // the text); the list moves into the hashed index when the stream's texts outgrow it.
    static constexpr int32 ShortListTexts = 32;
    static constexpr int32 ShortListSlots = 64;
    struct FListedText
    {
        uint64 Head = 0;
        int32 Length = 0;
        int32 Offset = 0;
        int32 Characters = 0;
    };
    const FWrittenText* FindWritten(std::string_view Text, uint64 Hash) const;
    void AddWritten(uint64 Hash, int32 Offset, int32 Length, int32 Reference, int32 Characters);
    // Writing: the buffer grows ahead of the cursor; what was written is exactly StreamStart + Cursor bytes.
    void TrimToCursor() const;
    // Reading: a text of the table, where it stands in the stream.
    struct FReadText
    {
        int32 Offset = 0;
        int32 Length = 0;
        int32 Characters = 0;
    };
    // Reading: the names already made from a text (the exact bytes), kept across the streams of the
    // archive, so that a name that comes again costs no lookup in the name table.
    struct FReadName
    {
        uint64 Hash = 0;
        std::string Text;
        FName Name;
        bool bUsed = false;
    };
    FName MakeName(std::string_view Text);

    mutable TArray<uint8> Bytes;
    // Reading: the stream's bytes (Bytes' own for a copy).
    const uint8* ReadData = nullptr;
    int32 ReadNum = 0;
    FBinaryDecodeBudget* Budget = nullptr;
    int32 Limit = 0;
    int32 Cursor = 0;
    // Writing: bytes committed before the current stream; with a length prefix, the prefix is the
    // four bytes before StreamStart.
    int32 StreamStart = 0;
    bool bLengthPrefix = false;
    bool bLoading = false;
    bool bOk = true;
    int64 StreamCost = 0;
    TArray<FWrittenText> WriteSlots;
    int32 WrittenTexts = 0;
    // Writing: the current stream's texts are in WriteSlots, not in ListedTexts.
    bool bHashedTexts = false;
    FListedText ListedTexts[ShortListTexts];
    // Each slot 0 (empty) or a 1-based position in ListedTexts.
    uint8 ListedSlots[ShortListSlots] = {};
    uint32 Generation = 1;
    // Reading: the first ReadTexts elements are the string table (the array only grows).
    TArray<FReadText> ReadTable;
    int32 ReadTexts = 0;
    TArray<FReadName> ReadNames;
    int32 ReadNamesUsed = 0;
    // Writing: a name's text, reused for every name.
    FString NameText;
};

// The changed-field mask of one record, 1, 2 or 4 bytes wide for up to 8, 16 or 32 fields. A record
// coder marks every field against its default record (writing), serializes the mask (writing it, or
// reading it and failing on a bit at or above the field count), then codes the fields whose bit is
// set in bit order:
//
//     static const FRZ_WorldDebugFact Default;
//     FRZ_WorldDebugReportMask Mask(Ar, 6);
//     Mask.Mark(0, Fact.Id, Default.Id);
//     ...
//     Mask.Serialize();
//     Mask.Field(0, Fact.Id);
//     ...
class FRZ_WorldDebugReportMask
{
public:
    FRZ_WorldDebugReportMask(FRZ_WorldDebugReportArchive& InArchive, int32 InFieldCount);

    // Writing: sets the bit when the field differs from its default by the kind's rule. Reading:
    // nothing.
    template <typename T>
    void Mark(int32 Bit, const T& Value, const T& Default)
    {
        if (Archive.IsSaving()) Set(Bit, FRZ_WorldDebugReportArchive::Differs(Value, Default));
    }
    // Writing: sets the bit when bChanged (for a field whose own rule decides).
    void Set(int32 Bit, bool bChanged)
    {
        if (!Archive.IsSaving() || Bit < 0 || Bit >= FieldCount) return;
        if (bChanged) Bits |= 1u << Bit;
        else Bits &= ~(1u << Bit);
    }
    // Writes the mask in its width, or reads it; false when the archive failed.
    // Writing: the bits of every changed field at once (those at or above the field count dropped).
    void SetBits(uint32 Changed)
    {
        if (Archive.IsSaving()) Bits = FieldCount < 32 ? Changed & ((1u << FieldCount) - 1) : Changed;
    }
    bool Serialize();
    bool Has(int32 Bit) const { return Bit >= 0 && Bit < 32 && (Bits >> Bit & 1u) != 0; }
    // Codes the field through the archive's plain kind when its bit is set.
    template <typename T>
    void Field(int32 Bit, T& Value)
    {
        if (Has(Bit)) Archive.SerializeField(Value);
    }
    uint32 GetBits() const { return Bits; }
    int32 GetWidth() const { return Width; }
    // 1 byte for up to 8 fields, 2 for up to 16, else 4.
    static int32 WidthFor(int32 FieldCount) { return FieldCount <= 8 ? 1 : FieldCount <= 16 ? 2 : 4; }

private:
    FRZ_WorldDebugReportArchive& Archive;
    int32 FieldCount = 0;
    int32 Width = 1;
    uint32 Bits = 0;
};

// The record coders, one per record kind: the same call writes or reads, as the archive's direction
// says. Writing reads the record and appends it; reading fills a default-constructed record. A
// failure clears the archive's bOk and every later primitive does nothing. Their bodies are with
// the record coders (RZ_WorldDebugReportRecords.cpp).
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugFact& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugPCGData& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugPCGGridPreview& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugPCGOutput& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugReplicationData& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugLocationData& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugLocationRule& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugPopulationData& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugSpatialData& Record);
// The entry record: the five parts, then the entry's own fields.
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugEntry& Record);
// The frame body: every member of the frame but its entries.
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugFrame& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugQuery& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugStatGroup& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugStatColumn& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugStatRow& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugStatFinding& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugCaptureIssue& Record);
void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugCaptureSource& Record);

// Turns a frame into a report and back.
struct FRZ_WorldDebugReportCodec
{
    static constexpr uint32 Magic = 0x47424457; // "WDBG"
    static constexpr uint32 Version = 19;
    static constexpr int32 HeaderBytes = 16;
    static constexpr int32 MinReportBytes = 16;
    static constexpr int32 MaxReportBytes = 786432;
    static constexpr int32 MaxEncodedEntries = 1536;
    static constexpr int32 MaxDecodedEntries = 1537;
    static constexpr int64 DecodeBudgetBytes = 25165824;
    // What each announced entry costs the budget before any entry is read.
    static constexpr int64 EntryCost = 928;
    // A frame body longer than this loses its statistics rows.
    static constexpr int32 StatsRowsBodyLimit = 262144;
    // Room kept for the frame body written again at the end.
    static constexpr int32 FinalBodySlack = 256;

    // A report of the frame (taken by value: the encoder trims it). With bStripDetails every entry,
    // the selected ones too, travels without its details. False when no valid report can be made:
    // OutReport must then not be sent, and OutFailure (when given) names why (the validation rule
    // the report would break, or the step that failed).
    static bool Encode(FRZ_WorldDebugFrame Frame, TArray<uint8>& OutReport, bool bStripDetails, FString* OutFailure = nullptr);
    // Replaces OutFrame with the frame of a valid report; on failure OutFrame is untouched and
    // OutFailure (when given) names the first check that failed.
    static bool Decode(TConstArrayView<uint8> Report, FRZ_WorldDebugFrame& OutFrame, FString* OutFailure = nullptr);
    // The same read into a frame the caller keeps from report to report: its entries, their texts
    // and lists are reused where the report has them (the room they hold stays), so once the frame
    // has grown to the reports' size a decode allocates next to nothing. The frame ends up holding
    // exactly what Decode would give. On failure it is left a default frame (empty).
    static bool DecodeInPlace(TConstArrayView<uint8> Report, FRZ_WorldDebugFrame& InOutFrame, FString* OutFailure = nullptr);

    // Decode's steps. ReadFrameBody reads the frame body of BodyLength bytes at Cursor, ReadEntry one
    // entry record of Length bytes at Cursor; each into a fresh archive of its own sharing Budget,
    // and each must consume its bytes exactly; Cursor then moves past them.
    static bool ReadFrameBody(TConstArrayView<uint8> Report, uint32 BodyLength, int32& Cursor, FBinaryDecodeBudget& Budget, FRZ_WorldDebugFrame& Frame);
    static bool ReadEntry(TConstArrayView<uint8> Report, uint32 Length, int32& Cursor, FBinaryDecodeBudget& Budget, FRZ_WorldDebugEntry& Entry);
    // The same with one reader for every stream of the report (Decode's own): each stream is read
    // in place, with a fresh string table.
    static bool ReadFrameBody(TConstArrayView<uint8> Report, uint32 BodyLength, int32& Cursor, FRZ_WorldDebugReportArchive& Reader, FRZ_WorldDebugFrame& Frame);
    static bool ReadEntry(TConstArrayView<uint8> Report, uint32 Length, int32& Cursor, FRZ_WorldDebugReportArchive& Reader, FRZ_WorldDebugEntry& Entry);

    // Every bound and consistency rule of a decoded frame; false at the first failed rule, which
    // OutFailedRule (when given) names, e.g. "Stats[2].CaptureIssues: bComplete".
    static bool ValidateFrame(const FRZ_WorldDebugFrame& Frame, FString* OutFailedRule = nullptr);
    // Severities at most Error; ids at most 256 characters and unique (an empty id always passes).
    static bool ValidateFacts(const TArray<FRZ_WorldDebugFact>& Facts, FString* OutFailedRule = nullptr);
};
