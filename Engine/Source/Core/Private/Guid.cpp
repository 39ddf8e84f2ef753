/*
 * Creates random GUIDs, writes them in several text forms, reads those forms back and hashes them.
 * Hex text is built by FHexText in a stack buffer, while the short base-64 form works on the 16
 * bytes from ToBytes. Text coming in goes from Parse, which picks a format by length, to
 * ParseExact and on to ParseFormat, which checks length, separators and digits. Each form's writer
 * in ToString and reader in ParseFormat are separate code, so a change to one needs the same
 * change in the other or the text no longer reads back.
 */
#include "Misc/Guid.h"
#include "Hash/CityHash.h"
#include "Misc/CString.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

namespace
{
// A character's index is its 6-bit value, so reordering the table would make existing Short text
// decode to different GUIDs.
constexpr char Base64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Lays out each word lowest byte first by shifting, so the result does not depend on the machine's
// byte order: A = 0x11223344 gives 44 33 22 11. Both the Short text and the type hash rest on this
// layout.
void ToBytes(const FGuid& G, uint8 (&Out)[16])
{
    const uint32 Words[4] = {G.A, G.B, G.C, G.D};
    for (int32 W = 0; W < 4; ++W)
        for (int32 K = 0; K < 4; ++K) Out[W * 4 + K] = static_cast<uint8>(Words[W] >> (8 * K));
}

// Inverse of ToBytes; the two must keep the same byte order.
FGuid FromBytes(const uint8 (&In)[16])
{
    // The bytes are ORed in, so the words have to start at zero. Each byte is widened to uint32
    // first, which keeps a value of 0x80 or more from being shifted into the sign bit of an int.
    uint32 Words[4] = {0, 0, 0, 0};
    for (int32 W = 0; W < 4; ++W)
        for (int32 K = 0; K < 4; ++K) Words[W] |= static_cast<uint32>(In[W * 4 + K]) << (8 * K);
    return FGuid(Words[0], Words[1], Words[2], Words[3]);
}

// Reads Count hex digits at Text[Pos]; false when one is not a hex digit.
bool ReadHex(std::string_view Text, size_t Pos, int32 Count, uint32& Out)
{
    // Keeps the reads below inside the view. When a later digit is bad, Out already holds a
    // partial value, so callers use it only after a true result.
    if (Pos + static_cast<size_t>(Count) > Text.size()) return false;
    Out = 0;
    for (int32 I = 0; I < Count; ++I)
    {
        const int32 V = FChar::HexDigitValue(Text[Pos + static_cast<size_t>(I)]);
        if (V < 0) return false;
        Out = (Out << 4) | static_cast<uint32>(V);
    }
    return true;
}

// Checks that Text has the given characters at the given positions.
bool HasAt(std::string_view Text, std::initializer_list<std::pair<size_t, char>> Marks)
{
    for (const auto& [Pos, Ch] : Marks)
        if (Pos >= Text.size() || Text[Pos] != Ch) return false;
    return true;
}

// Writes the hex text forms into a caller's buffer (68 characters at most, the hex-values form).
struct FHexText
{
    char* Begin;
    bool bLower;
    // Next free position. Its initializer reads Begin, so Begin must stay declared ahead of it.
    char* End = Begin;

    // Put and Hex do not check for room; the caller's buffer has to fit the whole form.
    FHexText& Put(char Ch)
    {
        *End++ = Ch;
        return *this;
    }
    // The low Digits hex digits of Value, zero-padded, most significant first.
    FHexText& Hex(uint32 Value, int32 Digits)
    {
        const char* Table = bLower ? "0123456789abcdef" : "0123456789ABCDEF";
        // Fills from the right because masking yields the lowest digit first: Hex(0x1A, 4) stores
        // A, 1, 0, 0 from the end backwards and reads 001A.
        for (int32 I = Digits - 1; I >= 0; --I)
        {
            End[I] = Table[Value & 0xF];
            Value >>= 4;
        }
        End += Digits;
        return *this;
    }
    FHexText& Prefixed(uint32 Value, int32 Digits) { return Put('0').Put('x').Hex(Value, Digits); }
    // 8-4-4-4-12
    FHexText& Hyphenated(const FGuid& G)
    {
        // B = 0x12345678 comes out as 1234-5678. The last group of 12 is the low half of C
        // directly followed by all of D.
        return Hex(G.A, 8).Put('-').Hex(G.B >> 16, 4).Put('-').Hex(G.B & 0xFFFF, 4).Put('-').Hex(G.C >> 16, 4).Put('-')
            .Hex(G.C & 0xFFFF, 4).Hex(G.D, 8);
    }
    // The buffer holds no terminator, so the length is taken from the two pointers.
    FString Finish() const { return FString(std::string_view(Begin, static_cast<size_t>(End - Begin))); }
};

bool ParseHyphenated(std::string_view T, FGuid& Out)
{
    // 8-4-4-4-12
    if (T.size() != 36 || !HasAt(T, {{8, '-'}, {13, '-'}, {18, '-'}, {23, '-'}})) return false;
    uint32 A, B1, B2, C1, C2, D;
    if (!ReadHex(T, 0, 8, A) || !ReadHex(T, 9, 4, B1) || !ReadHex(T, 14, 4, B2) || !ReadHex(T, 19, 4, C1) ||
        !ReadHex(T, 24, 4, C2) || !ReadHex(T, 28, 8, D))
        return false;
    Out = FGuid(A, (B1 << 16) | B2, (C1 << 16) | C2, D);
    return true;
}

// Out is assigned only after the whole text has been accepted. Upper-case and lower-case variants
// of a format share one reader.
bool ParseFormat(std::string_view T, EGuidFormats Format, FGuid& Out)
{
    switch (Format)
    {
    case EGuidFormats::Digits:
    case EGuidFormats::DigitsLower:
    {
        uint32 W[4];
        if (T.size() != 32) return false;
        for (int32 I = 0; I < 4; ++I)
            if (!ReadHex(T, static_cast<size_t>(I) * 8, 8, W[I])) return false;
        Out = FGuid(W[0], W[1], W[2], W[3]);
        return true;
    }
    case EGuidFormats::DigitsWithHyphens:
    case EGuidFormats::DigitsWithHyphensLower: return ParseHyphenated(T, Out);
    case EGuidFormats::DigitsWithHyphensInBraces:
        // The length test comes first so that front and back are not called on an empty view.
        // Dropping the brackets leaves the 36 characters ParseHyphenated expects.
        return T.size() == 38 && T.front() == '{' && T.back() == '}' && ParseHyphenated(T.substr(1, 36), Out);
    case EGuidFormats::DigitsWithHyphensInParentheses:
        return T.size() == 38 && T.front() == '(' && T.back() == ')' && ParseHyphenated(T.substr(1, 36), Out);
    case EGuidFormats::UniqueObjectGuid:
    {
        if (T.size() != 35 || !HasAt(T, {{8, '-'}, {17, '-'}, {26, '-'}})) return false;
        uint32 W[4];
        // Each group is eight digits plus a hyphen, so the groups start at 0, 9, 18 and 27.
        for (int32 I = 0; I < 4; ++I)
            if (!ReadHex(T, static_cast<size_t>(I) * 9, 8, W[I])) return false;
        Out = FGuid(W[0], W[1], W[2], W[3]);
        return true;
    }
    case EGuidFormats::HexValuesInBraces:
    {
        // {0xAAAAAAAA,0xBBBB,0xBBBB,{0xCC,0xCC,0xCC,0xCC,0xDD,0xDD,0xDD,0xDD}}
        if (T.size() != 68 || !HasAt(T, {{0, '{'}, {1, '0'}, {2, 'x'}, {11, ','}, {12, '0'}, {13, 'x'}, {18, ','}, {19, '0'},
                                         {20, 'x'}, {25, ','}, {26, '{'}, {66, '}'}, {67, '}'}}))
            return false;
        uint32 A, B1, B2;
        if (!ReadHex(T, 3, 8, A) || !ReadHex(T, 14, 4, B1) || !ReadHex(T, 21, 4, B2)) return false;
        uint32 Bytes[8];
        for (int32 I = 0; I < 8; ++I)
        {
            // An entry with its comma takes five characters, so the entries start at 27, 32 and so
            // on up to 62. The last has no comma, as the brace at 66 was checked above.
            const size_t Pos = 27 + static_cast<size_t>(I) * 5;
            if (!HasAt(T, {{Pos, '0'}, {Pos + 1, 'x'}}) || !ReadHex(T, Pos + 2, 2, Bytes[I])) return false;
            if (I < 7 && !HasAt(T, {{Pos + 4, ','}})) return false;
        }
        // The first byte listed is the highest one of C, the reverse of the order ToBytes uses.
        Out = FGuid(A, (B1 << 16) | B2, (Bytes[0] << 24) | (Bytes[1] << 16) | (Bytes[2] << 8) | Bytes[3],
                    (Bytes[4] << 24) | (Bytes[5] << 16) | (Bytes[6] << 8) | Bytes[7]);
        return true;
    }
    case EGuidFormats::Short:
    {
        if (T.size() != 22) return false;
        uint8 Bytes[16] = {};
        uint32 Bits = 0;
        int32 BitCount = 0;
        int32 Written = 0;
        // Each character adds six bits at the low end, and a byte is taken off once eight are
        // waiting; bits already used simply shift out of the top. After 22 characters 16 bytes are
        // written and four bits remain, so the last character can only be A, Q, g or w (values 0,
        // 16, 32 and 48).
        for (size_t I = 0; I < T.size(); ++I)
        {
            const char* Found = std::strchr(Base64Chars, T[I]);
            // strchr also matches the terminator, so a zero character in the text gives a non-null
            // Found that must be refused too.
            if (!Found || !*Found) return false;
            Bits = (Bits << 6) | static_cast<uint32>(Found - Base64Chars);
            BitCount += 6;
            if (BitCount >= 8)
            {
                BitCount -= 8;
                if (Written < 16) Bytes[Written++] = static_cast<uint8>(Bits >> BitCount);
            }
        }
        // 22 characters carry 132 bits: the last four must be zero.
        if ((Bits & ((1u << BitCount) - 1)) != 0 || Written != 16) return false;
        Out = FromBytes(Bytes);
        return true;
    }
    }
    return false;
}
}

// Bad text raises no error here: Parse leaves the new GUID invalidated.
FGuid::FGuid(const FString& Text) { Parse(Text, *this); }

FGuid FGuid::NewGuid()
{
    // Seeded once per thread, on that thread's first call, so later calls need no lock.
    thread_local std::mt19937_64 Engine = [] {
        // Shared by all threads, unlike Engine, so each thread mixes a different count into its
        // seed even if the clock readings match.
        static std::atomic<uint64> Counter{0};
        std::random_device Device;
        std::seed_seq Seeds{static_cast<uint64>(Device()), static_cast<uint64>(Device()),
                            static_cast<uint64>(std::chrono::steady_clock::now().time_since_epoch().count()),
                            Counter.fetch_add(1) + 1,
                            static_cast<uint64>(std::hash<std::thread::id>()(std::this_thread::get_id()))};
        return std::mt19937_64(Seeds);
    }();
    FGuid Guid;
    // Draws again if the random words happen to form a value that IsValid rejects, so callers
    // never receive one.
    do
    {
        const uint64 First = Engine();
        const uint64 Second = Engine();
        Guid = FGuid(static_cast<uint32>(First >> 32), static_cast<uint32>(First), static_cast<uint32>(Second >> 32),
                     static_cast<uint32>(Second));
    } while (!Guid.IsValid());
    return Guid;
}

uint32& FGuid::operator[](int32 Index)
{
    check(Index >= 0 && Index < 4);
    return Index == 0 ? A : Index == 1 ? B : Index == 2 ? C : D;
}

const uint32& FGuid::operator[](int32 Index) const
{
    check(Index >= 0 && Index < 4);
    return Index == 0 ? A : Index == 1 ? B : Index == 2 ? C : D;
}

FString FGuid::ToString(EGuidFormats Format) const
{
    // Keys and references in save documents are written this way by the hundred thousand, so the
    // hex forms are written digit by digit into a local buffer rather than through printf.
    char Buffer[68];
    // Only the two Lower formats give lower-case digits; the bracketed, hex-values and object
    // forms are upper case.
    FHexText Text{Buffer, Format == EGuidFormats::DigitsLower || Format == EGuidFormats::DigitsWithHyphensLower};
    switch (Format)
    {
    case EGuidFormats::Digits:
    case EGuidFormats::DigitsLower:
        Text.Hex(A, 8).Hex(B, 8).Hex(C, 8).Hex(D, 8);
        return Text.Finish();
    case EGuidFormats::DigitsWithHyphens:
    case EGuidFormats::DigitsWithHyphensLower:
        Text.Hyphenated(*this);
        return Text.Finish();
    case EGuidFormats::DigitsWithHyphensInBraces:
        Text.Put('{').Hyphenated(*this).Put('}');
        return Text.Finish();
    case EGuidFormats::DigitsWithHyphensInParentheses:
        Text.Put('(').Hyphenated(*this).Put(')');
        return Text.Finish();
    case EGuidFormats::HexValuesInBraces:
    {
        Text.Put('{').Prefixed(A, 8).Put(',').Prefixed(B >> 16, 4).Put(',').Prefixed(B & 0xFFFF, 4).Put(',').Put('{');
        const uint32 Bytes[8] = {C >> 24, (C >> 16) & 0xFF, (C >> 8) & 0xFF, C & 0xFF, D >> 24, (D >> 16) & 0xFF, (D >> 8) & 0xFF, D & 0xFF};
        for (int32 I = 0; I < 8; ++I)
        {
            if (I > 0) Text.Put(',');
            Text.Prefixed(Bytes[I], 2);
        }
        Text.Put('}').Put('}');
        return Text.Finish();
    }
    case EGuidFormats::UniqueObjectGuid:
        Text.Hex(A, 8).Put('-').Hex(B, 8).Put('-').Hex(C, 8).Put('-').Hex(D, 8);
        return Text.Finish();
    case EGuidFormats::Short:
    {
        uint8 Bytes[16];
        ToBytes(*this, Bytes);
        std::string Out;
        uint32 Bits = 0;
        int32 BitCount = 0;
        // 16 bytes give 128 bits: 21 full characters and two bits left over. Bytes starting 01 00
        // give A (000000), then Q (010000).
        for (uint8 Byte : Bytes)
        {
            Bits = (Bits << 8) | Byte;
            BitCount += 8;
            while (BitCount >= 6)
            {
                BitCount -= 6;
                Out += Base64Chars[(Bits >> BitCount) & 0x3F];
            }
        }
        // Pads the two leftover bits with four zeros on the right to make the 22nd character;
        // ParseFormat insists on those zeros.
        if (BitCount > 0) Out += Base64Chars[(Bits << (6 - BitCount)) & 0x3F];
        return FString(std::move(Out));
    }
    }
    // Reached only for a Format value that has no case above.
    return FString();
}

bool FGuid::Parse(const FString& GuidString, FGuid& OutGuid)
{
    const std::string_view T = GuidString.View();
    EGuidFormats Format = EGuidFormats::Digits;
    // The length alone settles the format, except at 38, which braces and parentheses share.
    switch (T.size())
    {
    case 32: Format = EGuidFormats::Digits; break;
    case 36: Format = EGuidFormats::DigitsWithHyphens; break;
    // Any first character other than an opening parenthesis is tried as the brace form, and
    // ParseFormat then refuses it if it is not a brace.
    case 38: Format = T.front() == '(' ? EGuidFormats::DigitsWithHyphensInParentheses : EGuidFormats::DigitsWithHyphensInBraces; break;
    case 68: Format = EGuidFormats::HexValuesInBraces; break;
    case 35: Format = EGuidFormats::UniqueObjectGuid; break;
    case 22: Format = EGuidFormats::Short; break;
    default: OutGuid.Invalidate(); return false;
    }
    return ParseExact(GuidString, Format, OutGuid);
}

bool FGuid::ParseExact(const FString& GuidString, EGuidFormats Format, FGuid& OutGuid)
{
    // Parsed into a local first, so OutGuid ends up either complete or invalidated. Its earlier
    // value does not survive a failure.
    FGuid Result;
    if (!ParseFormat(GuidString.View(), Format, Result))
    {
        OutGuid.Invalidate();
        return false;
    }
    OutGuid = Result;
    return true;
}

uint32 GetTypeHash(const FGuid& Guid)
{
    // Hashing the ToBytes layout ties the result to the four values rather than to how the struct
    // lies in memory; the low 32 bits of the hash are kept.
    uint8 Bytes[16];
    ToBytes(Guid, Bytes);
    return static_cast<uint32>(CityHash64(reinterpret_cast<const char*>(Bytes), 16));
}
