#pragma once

#include "CoreTypes.h"

#include <cstring>

// Character classes of the engine's text. Only ASCII letters have case; bytes above 127 (parts of
// UTF-8 sequences) are neither letters, digits nor white space.
struct FChar
{
    static constexpr bool IsUpper(TCHAR C) { return C >= 'A' && C <= 'Z'; }
    static constexpr bool IsLower(TCHAR C) { return C >= 'a' && C <= 'z'; }
    static constexpr bool IsAlpha(TCHAR C) { return IsUpper(C) || IsLower(C); }
    static constexpr bool IsDigit(TCHAR C) { return C >= '0' && C <= '9'; }
    static constexpr bool IsAlnum(TCHAR C) { return IsAlpha(C) || IsDigit(C); }
    static constexpr bool IsHexDigit(TCHAR C) { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }
    static constexpr bool IsOctDigit(TCHAR C) { return C >= '0' && C <= '7'; }
    static constexpr bool IsUnderscore(TCHAR C) { return C == '_'; }
    static constexpr bool IsWhitespace(TCHAR C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\v' || C == '\f'; }
    static constexpr bool IsLinebreak(TCHAR C) { return C == '\n' || C == '\r' || C == '\v' || C == '\f'; }
    static constexpr bool IsPunct(TCHAR C)
    {
        return (C >= '!' && C <= '/') || (C >= ':' && C <= '@') || (C >= '[' && C <= '`') || (C >= '{' && C <= '~');
    }
    static constexpr bool IsPrint(TCHAR C) { return C >= ' ' && C <= '~'; }
    static constexpr TCHAR ToUpper(TCHAR C) { return IsLower(C) ? static_cast<TCHAR>(C - 'a' + 'A') : C; }
    static constexpr TCHAR ToLower(TCHAR C) { return IsUpper(C) ? static_cast<TCHAR>(C - 'A' + 'a') : C; }
    static constexpr int32 ConvertCharDigitToInt(TCHAR C) { return static_cast<int32>(C) - '0'; }
    // The value of a hex digit, or -1.
    static constexpr int32 HexDigitValue(TCHAR C)
    {
        return IsDigit(C) ? C - '0' : (C >= 'a' && C <= 'f') ? C - 'a' + 10 : (C >= 'A' && C <= 'F') ? C - 'A' + 10 : -1;
    }
};

// C-string functions of the engine. Null pointers are treated as empty strings.
struct FCString
{
    static int32 Strlen(const TCHAR* S) { return S ? static_cast<int32>(std::strlen(S)) : 0; }
    static int32 Strcmp(const TCHAR* A, const TCHAR* B);
    static int32 Strncmp(const TCHAR* A, const TCHAR* B, SIZE_T Count);
    // Compares without regard to ASCII case.
    static int32 Stricmp(const TCHAR* A, const TCHAR* B);
    static int32 Strnicmp(const TCHAR* A, const TCHAR* B, SIZE_T Count);
    static const TCHAR* Strstr(const TCHAR* Str, const TCHAR* Find);
    static const TCHAR* Stristr(const TCHAR* Str, const TCHAR* Find);
    // Like Stristr; the match must start and end at word boundaries.
    static const TCHAR* Strfind(const TCHAR* Str, const TCHAR* Find, bool bSkipQuotedChars = false);
    static const TCHAR* Strifind(const TCHAR* Str, const TCHAR* Find, bool bSkipQuotedChars = false);
    static const TCHAR* Strchr(const TCHAR* Str, TCHAR C);
    static const TCHAR* Strrchr(const TCHAR* Str, TCHAR C);
    // Copies at most MaxLen - 1 characters and always terminates (MaxLen > 0).
    static TCHAR* Strncpy(TCHAR* Dest, const TCHAR* Src, SIZE_T MaxLen);
    static TCHAR* Strncat(TCHAR* Dest, const TCHAR* Src, SIZE_T MaxLen);
    static const TCHAR* Spc(int32 NumSpaces);

    // Leading white space is skipped; parsing stops at the first character that does not fit.
    // Out-of-range values saturate. Nothing parsable gives 0.
    static int32 Atoi(const TCHAR* S);
    static int64 Atoi64(const TCHAR* S);
    static float Atof(const TCHAR* S);
    static double Atod(const TCHAR* S);
    // Base 0 picks 16 for "0x", 8 for a leading 0, else 10. End receives the first unread character.
    static int32 Strtoi(const TCHAR* S, TCHAR** End, int32 Base);
    static int64 Strtoi64(const TCHAR* S, TCHAR** End, int32 Base);
    static uint64 Strtoui64(const TCHAR* S, TCHAR** End, int32 Base);
    static float Strtof(const TCHAR* S, TCHAR** End);
    static double Strtod(const TCHAR* S, TCHAR** End);
    // An optional sign, then digits with at most one '.'; at least one digit.
    static bool IsNumeric(const TCHAR* S);
    // "true", "yes", "on" (any case) are true; "false", "no", "off" false; otherwise a non-zero number.
    static bool ToBool(const TCHAR* S);
};

using FCStringAnsi = FCString;
using FCStringWide = FCString;
