/*
 * Converts text to numbers and booleans in two ways. LexFromString is lenient: it takes what the
 * C-style readers give and clamps integers that are too large for the type. LexTryParseString is
 * strict: the text must match as a whole and fit, and on failure it returns false and leaves Out
 * untouched. The integer overloads share templates, so a change there reaches every width.
 */
#include "Misc/LexicalConversion.h"
#include "Misc/CString.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
template <typename T>
void FromSigned(T& Out, const TCHAR* Buffer)
{
    // Read at 64 bits first so that the clamp sees the real value: 300 into an int8 becomes 127
    // rather than wrapping to 44.
    const int64 V = FCString::Atoi64(Buffer);
    Out = V > std::numeric_limits<T>::max() ? std::numeric_limits<T>::max()
        : V < std::numeric_limits<T>::min() ? std::numeric_limits<T>::min() : static_cast<T>(V);
}

template <typename T>
void FromUnsigned(T& Out, const TCHAR* Buffer)
{
    // Null reads as empty text. Whitespace is skipped here so that a minus sign behind it is still
    // noticed.
    const TCHAR* P = Buffer ? Buffer : "";
    while (FChar::IsWhitespace(*P)) ++P;
    if (*P == '-')
    {
        // A negative text wraps as the C library's reading does.
        Out = static_cast<T>(FCString::Atoi64(P));
        return;
    }
    const uint64 V = FCString::Strtoui64(P, nullptr, 10);
    // Only this path clamps: 300 into a uint8 gives 255, while -300 took the branch above and
    // wraps to 212.
    Out = V > std::numeric_limits<T>::max() ? std::numeric_limits<T>::max() : static_cast<T>(V);
}

// Reads "[+-]digits[.digits]" exactly; the fraction is dropped.
template <typename T>
bool TryInteger(T& Out, const TCHAR* Buffer)
{
    // The digit loop below stops at the first non-digit and ignores the rest, so the check of the
    // text as a whole rests on IsNumeric.
    if (!Buffer || !FCString::IsNumeric(Buffer)) return false;
    const TCHAR* P = Buffer;
    bool bNegative = false;
    if (*P == '+' || *P == '-') bNegative = *P++ == '-';
    uint64 Magnitude = 0;
    bool bDigits = false;
    for (; FChar::IsDigit(*P); ++P)
    {
        bDigits = true;
        const uint64 Digit = static_cast<uint64>(*P - '0');
        // Tests before multiplying, since unsigned overflow would wrap unnoticed. After
        // 1844674407370955161 a 5 still fits in 64 bits, but a 6 is refused.
        if (Magnitude > (std::numeric_limits<uint64>::max() - Digit) / 10) return false;
        Magnitude = Magnitude * 10 + Digit;
    }
    if (!bDigits) return false; // ".5" has no integer part
    if constexpr (std::is_signed_v<T>)
    {
        const uint64 Max = static_cast<uint64>(std::numeric_limits<T>::max());
        // The negative side reaches one further: an int8 takes -128 but not 128.
        if (Magnitude > (bNegative ? Max + 1 : Max)) return false;
        // Negating while unsigned lets the lowest int64 through without signed overflow.
        Out = bNegative ? static_cast<T>(0 - Magnitude) : static_cast<T>(Magnitude);
    }
    else
    {
        // Minus zero is still accepted for unsigned types.
        if (bNegative && Magnitude != 0) return false;
        if (Magnitude > std::numeric_limits<T>::max()) return false;
        Out = static_cast<T>(Magnitude);
    }
    return true;
}

bool TryDouble(double& Out, const TCHAR* Buffer)
{
    if (!Buffer || !*Buffer) return false;
    // Only decimal digits, one sign, one point and an exponent: strtod alone would take "inf" and hex.
    const TCHAR* P = Buffer;
    if (*P == '+' || *P == '-') ++P;
    bool bDigits = false;
    while (FChar::IsDigit(*P)) { ++P; bDigits = true; }
    if (*P == '.')
    {
        ++P;
        while (FChar::IsDigit(*P)) { ++P; bDigits = true; }
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass but "." does not.
    if (!bDigits) return false;
    if (*P == 'e' || *P == 'E')
    {
        ++P;
        if (*P == '+' || *P == '-') ++P;
        // An exponent mark needs at least one digit, so "1e" and "1e+" fail.
        if (!FChar::IsDigit(*P)) return false;
        while (FChar::IsDigit(*P)) ++P;
    }
    // Anything left over, even a trailing space, fails the parse.
    if (*P != '\0') return false;
    Out = std::strtod(Buffer, nullptr);
    return true;
}
}

void LexFromString(int8& Out, const TCHAR* Buffer) { FromSigned(Out, Buffer); }
void LexFromString(int16& Out, const TCHAR* Buffer) { FromSigned(Out, Buffer); }
void LexFromString(int32& Out, const TCHAR* Buffer) { FromSigned(Out, Buffer); }
// No clamp is needed, as the reader's type is already the target type.
void LexFromString(int64& Out, const TCHAR* Buffer) { Out = FCString::Atoi64(Buffer); }
void LexFromString(uint8& Out, const TCHAR* Buffer) { FromUnsigned(Out, Buffer); }
void LexFromString(uint16& Out, const TCHAR* Buffer) { FromUnsigned(Out, Buffer); }
void LexFromString(uint32& Out, const TCHAR* Buffer) { FromUnsigned(Out, Buffer); }
void LexFromString(uint64& Out, const TCHAR* Buffer) { FromUnsigned(Out, Buffer); }
void LexFromString(float& Out, const TCHAR* Buffer) { Out = FCString::Atof(Buffer); }
void LexFromString(double& Out, const TCHAR* Buffer) { Out = FCString::Atod(Buffer); }
void LexFromString(bool& Out, const TCHAR* Buffer) { Out = FCString::ToBool(Buffer); }

bool LexTryParseString(int8& Out, const TCHAR* Buffer) { return TryInteger(Out, Buffer); }
bool LexTryParseString(int16& Out, const TCHAR* Buffer) { return TryInteger(Out, Buffer); }
bool LexTryParseString(int32& Out, const TCHAR* Buffer) { return TryInteger(Out, Buffer); }
bool LexTryParseString(int64& Out, const TCHAR* Buffer) { return TryInteger(Out, Buffer); }
bool LexTryParseString(uint8& Out, const TCHAR* Buffer) { return TryInteger(Out, Buffer); }
bool LexTryParseString(uint16& Out, const TCHAR* Buffer) { return TryInteger(Out, Buffer); }
bool LexTryParseString(uint32& Out, const TCHAR* Buffer) { return TryInteger(Out, Buffer); }
bool LexTryParseString(uint64& Out, const TCHAR* Buffer) { return TryInteger(Out, Buffer); }

bool LexTryParseString(double& Out, const TCHAR* Buffer) { return TryDouble(Out, Buffer); }

bool LexTryParseString(float& Out, const TCHAR* Buffer)
{
    // Parsed as a double and then narrowed; the local keeps Out unchanged on failure.
    double V = 0.0;
    if (!TryDouble(V, Buffer)) return false;
    Out = static_cast<float>(V);
    return true;
}

bool LexTryParseString(bool& Out, const TCHAR* Buffer)
{
    if (!Buffer) return false;
    static const char* const Words[][2] = {{"true", "false"}, {"yes", "no"}, {"on", "off"}};
    // Words are tried first, ignoring case. Other text must be a full number, where zero means
    // false: "0.0" gives false and "2" gives true.
    for (const auto& Pair : Words)
    {
        if (FCString::Stricmp(Buffer, Pair[0]) == 0) { Out = true; return true; }
        if (FCString::Stricmp(Buffer, Pair[1]) == 0) { Out = false; return true; }
    }
    double Number = 0.0;
    if (!TryDouble(Number, Buffer)) return false;
    Out = Number != 0.0;
    return true;
}
