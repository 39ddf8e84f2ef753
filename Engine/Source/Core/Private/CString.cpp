/*
 * Compares, searches, copies and parses C strings on top of the C library while accepting null
 * source pointers. Source strings pass through Safe, so a null one is read as empty, and the work
 * then goes to shared helpers: the substring searches to FindImpl, the signed integer parsers to
 * ParseSigned, the caseless comparisons to Strnicmp. The functions keep no state of their own
 * apart from the constant run of spaces behind Spc.
 */
#include "Misc/CString.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
const TCHAR* Safe(const TCHAR* S) { return S ? S : ""; }

// strcmp and strncmp promise only the sign of their result; reducing it to -1, 0 or 1 gives
// callers the same numbers Strnicmp returns.
int32 Sign(int V) { return V < 0 ? -1 : (V > 0 ? 1 : 0); }

const TCHAR* FindImpl(const TCHAR* Str, const TCHAR* Find, bool bIgnoreCase, bool bWholeWords, bool bSkipQuoted)
{
    Str = Safe(Str);
    Find = Safe(Find);
    const SIZE_T FindLen = std::strlen(Find);
    // An empty search text matches at the start. For a null Str the result points at the empty
    // literal, not into a caller's buffer.
    if (FindLen == 0) return Str;
    bool bInQuotes = false;
    for (const TCHAR* P = Str; *P; ++P)
    {
        // The flag flips before the test below, so an opening quote is skipped while a closing
        // quote is itself compared.
        if (bSkipQuoted && *P == '"') bInQuotes = !bInQuotes;
        if (bInQuotes) continue;
        const bool bMatch = bIgnoreCase ? FCString::Strnicmp(P, Find, FindLen) == 0 : std::strncmp(P, Find, FindLen) == 0;
        if (!bMatch) continue;
        if (bWholeWords)
        {
            // P[-1] is read only past the start. Looking for cat in "concat cat" rejects offset 3,
            // where n comes before it, and returns offset 7.
            const bool bStartOk = P == Str || !(FChar::IsAlnum(P[-1]) || P[-1] == '_');
            // A match proves FindLen nonzero characters, so this index reaches the terminator at
            // the furthest.
            const TCHAR After = P[FindLen];
            const bool bEndOk = !(FChar::IsAlnum(After) || After == '_');
            if (!bStartOk || !bEndOk) continue;
        }
        return P;
    }
    return nullptr;
}

template <typename T>
T ParseSigned(const TCHAR* S, TCHAR** End, int32 Base)
{
    S = Safe(S);
    errno = 0;
    char* E = nullptr;
    const long long V = std::strtoll(S, &E, Base);
    if (End) *End = E;
    if constexpr (sizeof(T) < sizeof(long long))
    {
        // Clamps rather than dropping high bits: 3000000000 read as int32 gives 2147483647. For
        // int64 this block is compiled out and strtoll does the saturating.
        if (V > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
        if (V < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
    }
    return static_cast<T>(V);
}
}

int32 FCString::Strcmp(const TCHAR* A, const TCHAR* B) { return Sign(std::strcmp(Safe(A), Safe(B))); }

int32 FCString::Strncmp(const TCHAR* A, const TCHAR* B, SIZE_T Count) { return Sign(std::strncmp(Safe(A), Safe(B), Count)); }

int32 FCString::Stricmp(const TCHAR* A, const TCHAR* B)
{
    return Strnicmp(A, B, std::numeric_limits<SIZE_T>::max());
}

int32 FCString::Strnicmp(const TCHAR* A, const TCHAR* B, SIZE_T Count)
{
    A = Safe(A);
    B = Safe(B);
    for (SIZE_T I = 0; I < Count; ++I)
    {
        const unsigned char CA = static_cast<unsigned char>(FChar::ToLower(A[I]));
        const unsigned char CB = static_cast<unsigned char>(FChar::ToLower(B[I]));
        // Compared as unsigned bytes, so values above 127 sort after ASCII.
        if (CA != CB) return CA < CB ? -1 : 1;
        if (CA == 0) return 0;
    }
    return 0;
}

const TCHAR* FCString::Strstr(const TCHAR* Str, const TCHAR* Find) { return FindImpl(Str, Find, false, false, false); }
const TCHAR* FCString::Stristr(const TCHAR* Str, const TCHAR* Find) { return FindImpl(Str, Find, true, false, false); }
const TCHAR* FCString::Strfind(const TCHAR* Str, const TCHAR* Find, bool bSkipQuotedChars)
{
    return FindImpl(Str, Find, false, true, bSkipQuotedChars);
}
const TCHAR* FCString::Strifind(const TCHAR* Str, const TCHAR* Find, bool bSkipQuotedChars)
{
    return FindImpl(Str, Find, true, true, bSkipQuotedChars);
}

const TCHAR* FCString::Strchr(const TCHAR* Str, TCHAR C) { return std::strchr(Safe(Str), C); }
const TCHAR* FCString::Strrchr(const TCHAR* Str, TCHAR C) { return std::strrchr(Safe(Str), C); }

TCHAR* FCString::Strncpy(TCHAR* Dest, const TCHAR* Src, SIZE_T MaxLen)
{
    if (!Dest || MaxLen == 0) return Dest;
    Src = Safe(Src);
    SIZE_T I = 0;
    // MaxLen counts the terminator: with MaxLen 4, "abcdef" becomes "abc".
    for (; I + 1 < MaxLen && Src[I]; ++I) Dest[I] = Src[I];
    Dest[I] = '\0';
    return Dest;
}

TCHAR* FCString::Strncat(TCHAR* Dest, const TCHAR* Src, SIZE_T MaxLen)
{
    if (!Dest || MaxLen == 0) return Dest;
    const SIZE_T Len = std::strlen(Dest);
    if (Len + 1 >= MaxLen) return Dest;
    // MaxLen is the size of the whole buffer, not the number of characters to add. With "abc" in
    // Dest and MaxLen 6, three places are left, so two characters and the terminator fit.
    Strncpy(Dest + Len, Src, MaxLen - Len);
    return Dest;
}

const TCHAR* FCString::Spc(int32 NumSpaces)
{
    static const std::string Spaces(255, ' ');
    if (NumSpaces < 0) NumSpaces = 0;
    if (NumSpaces > 255) NumSpaces = 255;
    // Points into the tail of one shared string: 3 spaces start at offset 252. Nothing is
    // allocated per call and the caller must not free it.
    return Spaces.c_str() + (255 - NumSpaces);
}

int32 FCString::Atoi(const TCHAR* S) { return ParseSigned<int32>(S, nullptr, 10); }
int64 FCString::Atoi64(const TCHAR* S) { return ParseSigned<int64>(S, nullptr, 10); }
float FCString::Atof(const TCHAR* S) { return static_cast<float>(std::strtod(Safe(S), nullptr)); }
double FCString::Atod(const TCHAR* S) { return std::strtod(Safe(S), nullptr); }
int32 FCString::Strtoi(const TCHAR* S, TCHAR** End, int32 Base) { return ParseSigned<int32>(S, End, Base); }
int64 FCString::Strtoi64(const TCHAR* S, TCHAR** End, int32 Base) { return ParseSigned<int64>(S, End, Base); }

uint64 FCString::Strtoui64(const TCHAR* S, TCHAR** End, int32 Base)
{
    S = Safe(S);
    char* E = nullptr;
    const unsigned long long V = std::strtoull(S, &E, Base);
    if (End) *End = E;
    return V;
}

float FCString::Strtof(const TCHAR* S, TCHAR** End) { return std::strtof(Safe(S), End); }
double FCString::Strtod(const TCHAR* S, TCHAR** End) { return std::strtod(Safe(S), End); }

bool FCString::IsNumeric(const TCHAR* S)
{
    S = Safe(S);
    if (*S == '-' || *S == '+') ++S;
    bool bDigits = false;
    bool bDot = false;
    for (; *S; ++S)
    {
        if (FChar::IsDigit(*S)) bDigits = true;
        else if (*S == '.' && !bDot) bDot = true;
        else return false;
    }
    // At least one digit is required, so "-1.5" and "5." pass while "", "." and "1e5" do not.
    return bDigits;
}

bool FCString::ToBool(const TCHAR* S)
{
    S = Safe(S);
    if (Stricmp(S, "true") == 0 || Stricmp(S, "yes") == 0 || Stricmp(S, "on") == 0) return true;
    if (Stricmp(S, "false") == 0 || Stricmp(S, "no") == 0 || Stricmp(S, "off") == 0) return false;
    // Other text counts by its leading integer: "2" is true, while "maybe" and null give 0 and so
    // false.
    return Atoi(S) != 0;
}
