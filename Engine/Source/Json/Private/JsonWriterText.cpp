#include "Policies/JsonPrintPolicy.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
// The length of the valid UTF-8 sequence starting at Text[Pos], or 0 when the bytes there are not
// one (overlong forms, surrogates and values above U+10FFFF included).
size_t ValidUtf8SequenceLength(std::string_view Text, size_t Pos)
{
    const auto Byte = [&](size_t I) { return static_cast<unsigned char>(Text[I]); };
    const unsigned char Lead = Byte(Pos);
    size_t Length = 0;
    unsigned char Min = 0x80, Max = 0xBF; // allowed range of the second byte
    if (Lead >= 0xC2 && Lead <= 0xDF) { Length = 2; }
    else if (Lead == 0xE0) { Length = 3; Min = 0xA0; }
    else if (Lead >= 0xE1 && Lead <= 0xEC) { Length = 3; }
    else if (Lead == 0xED) { Length = 3; Max = 0x9F; }
    else if (Lead >= 0xEE && Lead <= 0xEF) { Length = 3; }
    else if (Lead == 0xF0) { Length = 4; Min = 0x90; }
    else if (Lead >= 0xF1 && Lead <= 0xF3) { Length = 4; }
    else if (Lead == 0xF4) { Length = 4; Max = 0x8F; }
    else { return 0; }
    if (Pos + Length > Text.size())
    {
        return 0;
    }
    if (Byte(Pos + 1) < Min || Byte(Pos + 1) > Max)
    {
        return 0;
    }
    for (size_t I = 2; I < Length; ++I)
    {
        if (Byte(Pos + I) < 0x80 || Byte(Pos + I) > 0xBF)
        {
            return 0;
        }
    }
    return Length;
}

// Eight bytes at a time: the first position from Pos on that is not within a run of eight plain
// bytes (printable ASCII other than the quote and the backslash). The caller checks the rest one
// byte at a time.
size_t SkipPlainWords(std::string_view Text, size_t Pos)
{
    constexpr uint64 Ones = 0x0101010101010101ull;
    constexpr uint64 Highs = 0x8080808080808080ull;
    while (Pos + 8 <= Text.size())
    {
        uint64 Word;
        std::memcpy(&Word, Text.data() + Pos, 8);
        // A byte at or above 0x80 sets its high bit; (x - n) & ~x sets it for a byte below n; a
        // byte equal to c becomes zero under x ^ c.
        const uint64 Quote = Word ^ (Ones * '"');
        const uint64 Backslash = Word ^ (Ones * '\\');
        const uint64 Special = Word | ((Word - Ones * 0x20) & ~Word) | ((Quote - Ones) & ~Quote) | ((Backslash - Ones) & ~Backslash);
        if ((Special & Highs) != 0)
        {
            break;
        }
        Pos += 8;
    }
    return Pos;
}

// "%.17g" of a short binary fraction at or above 1e-4 (0.25, 1234.5, 0.0625): its exact decimal
// expansion has as many digits after the point as the value has binary digits there. When that
// expansion has at most 17 significant digits, "%.17g" writes exactly it, in fixed form; it is
// worked out here with integers. False (nothing written) for every other value.
bool AppendShortBinaryFraction(FString& Out, double Value)
{
    const double Magnitude = std::fabs(Value);
    if (!(Magnitude >= 1e-4 && Magnitude < 9007199254740992.0))
    {
        return false;
    }
    uint64 Bits;
    std::memcpy(&Bits, &Magnitude, sizeof(Bits));
    // Magnitude = Mantissa * 2^-FractionBits (a normal number in this range).
    uint64 Mantissa = (Bits & ((uint64(1) << 52) - 1)) | (uint64(1) << 52);
    int32 FractionBits = 1075 - static_cast<int32>(Bits >> 52);
    if (FractionBits <= 0)
    {
        return false;
    }
    const int32 TrailingZeros = std::countr_zero(Mantissa);
    if (TrailingZeros >= FractionBits)
    {
        return false; // a whole number
    }
    Mantissa >>= TrailingZeros;
    FractionBits -= TrailingZeros;
    if (FractionBits > 17)
    {
        return false; // more digits after the point than "%.17g" keeps
    }
    const uint64 Whole = Mantissa >> FractionBits;
    uint64 Fraction = Mantissa & ((uint64(1) << FractionBits) - 1);

    char Buffer[48];
    char* End = Buffer;
    if (Value < 0)
    {
        *End++ = '-';
    }
    const auto WholeEnd = std::to_chars(End, Buffer + sizeof(Buffer), Whole).ptr;
    int32 Significant = Whole != 0 ? static_cast<int32>(WholeEnd - End) : 0;
    End = WholeEnd;
    *End++ = '.';
    for (int32 I = 0; I < FractionBits; ++I)
    {
        Fraction *= 10;
        const char Digit = static_cast<char>('0' + (Fraction >> FractionBits));
        Fraction &= (uint64(1) << FractionBits) - 1;
        if (Significant > 0 || Digit != '0')
        {
            ++Significant;
        }
        *End++ = Digit;
    }
    if (Significant > 17)
    {
        return false;
    }
    Out.GetStdString().append(Buffer, End);
    return true;
}
}

namespace TW::Json
{
void AppendNumber(FString& Out, double Value)
{
    if (!std::isfinite(Value))
    {
        Out.Append(TEXT("null"));
        return;
    }
    // Whole numbers below 2^53 in magnitude have fewer than 17 digits, so "%.17g" writes their
    // plain digits; integer formatting gives the same text faster. Zero keeps its sign ("-0").
    if (std::fabs(Value) < 9007199254740992.0 && std::trunc(Value) == Value && !(Value == 0.0 && std::signbit(Value)))
    {
        AppendInteger(Out, static_cast<int64>(Value));
        return;
    }
    if (AppendShortBinaryFraction(Out, Value))
    {
        return;
    }
    // The same text as printf's "%.17g", without depending on the C locale.
    char Buffer[64];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::general, 17);
    Out.GetStdString().append(Buffer, Result.ptr);
}

void AppendInteger(FString& Out, int64 Value)
{
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    Out.GetStdString().append(Buffer, Result.ptr);
}

void AppendUnsigned(FString& Out, uint64 Value)
{
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    Out.GetStdString().append(Buffer, Result.ptr);
}

void AppendQuotedString(FString& Out, std::string_view Text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string& S = Out.GetStdString();
    S.reserve(S.size() + Text.size() + 2);
    S += '"';
    for (size_t Pos = 0; Pos < Text.size();)
    {
        // Runs of printable ASCII that need no escape are copied at once.
        size_t RunEnd = SkipPlainWords(Text, Pos);
        while (RunEnd < Text.size())
        {
            const unsigned char R = static_cast<unsigned char>(Text[RunEnd]);
            if (R < 0x20 || R >= 0x80 || R == '"' || R == '\\')
            {
                break;
            }
            ++RunEnd;
        }
        if (RunEnd != Pos)
        {
            S.append(Text.data() + Pos, RunEnd - Pos);
            Pos = RunEnd;
            if (Pos == Text.size())
            {
                break;
            }
        }
        const unsigned char C = static_cast<unsigned char>(Text[Pos]);
        if (C >= 0x80)
        {
            const size_t Length = ValidUtf8SequenceLength(Text, Pos);
            if (Length == 0)
            {
                S += "\xEF\xBF\xBD"; // U+FFFD for a byte that starts no valid character
                ++Pos;
            }
            else
            {
                S.append(Text.substr(Pos, Length));
                Pos += Length;
            }
            continue;
        }
        switch (C)
        {
        case '"': S += "\\\""; break;
        case '\\': S += "\\\\"; break;
        case '\b': S += "\\b"; break;
        case '\f': S += "\\f"; break;
        case '\n': S += "\\n"; break;
        case '\r': S += "\\r"; break;
        case '\t': S += "\\t"; break;
        default:
            if (C < 0x20)
            {
                S += "\\u00";
                S += Hex[C >> 4];
                S += Hex[C & 0xF];
            }
            else
            {
                S += static_cast<char>(C);
            }
            break;
        }
        ++Pos;
    }
    S += '"';
}
}
