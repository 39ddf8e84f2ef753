#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainersFwd.h"

#include <concepts>
#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ESearchCase
{
enum Type { CaseSensitive, IgnoreCase };
}
namespace ESearchDir
{
enum Type { FromStart, FromEnd };
}

class FString;
struct FStringFormatArg;

using FStringFormatOrderedArguments = TArray<FStringFormatArg>;
using FStringFormatNamedArguments = TMap<FString, FStringFormatArg>;

// The characters of a string as the engine's character array shows them: Num() counts the
// terminating zero (and is 0 for an empty string), GetData() gives the characters.
class FStringCharArray
{
public:
    explicit FStringCharArray(std::string& InData) : Data(InData) {}
    int32 Num() const { return Data.empty() ? 0 : static_cast<int32>(Data.size()) + 1; }
    bool IsEmpty() const { return Data.empty(); }
    TCHAR* GetData() { return Data.data(); }
    const TCHAR* GetData() const { return Data.c_str(); }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
    TCHAR& operator[](int32 Index) { check(IsValidIndex(Index)); return Data.data()[Index]; }
    const TCHAR& operator[](int32 Index) const { check(IsValidIndex(Index)); return Data.c_str()[Index]; }
    TCHAR* begin() { return Data.data(); }
    TCHAR* end() { return Data.data() + Data.size(); }
    const TCHAR* begin() const { return Data.c_str(); }
    const TCHAR* end() const { return Data.c_str() + Data.size(); }
    void Reserve(int32 Count) { if (Count > 0) Data.reserve(static_cast<size_t>(Count)); }

private:
    std::string& Data;
};

// The engine's string: UTF-8 bytes inside. Equality, ordering and hashing ignore case,
// as the engine's do; Equals(..., ESearchCase::CaseSensitive) compares exactly.
//
// Lengths and positions count characters (code points; a byte that is not valid UTF-8 counts as
// one character): Len, Left, Right, LeftChop, RightChop, Mid, Find, FindChar, FindLastChar, Split,
// InsertAt, RemoveAt, LeftPad, RightPad, and '?' of MatchesWildcard. Case (ToUpper, ToLower and
// every comparison that ignores case: ==, <, hashing, Find, StartsWith ...) follows
// Internationalization/TextCase.h: Latin, Greek and Cyrillic letters included.
//
// These count bytes: NumBytes, operator[] and IsValidIndex (a byte of the UTF-8), GetCharArray,
// operator* / View / ToStdString (the bytes themselves), the (const char*, Count) constructor,
// Append(const char*, Count), Reserve and the slack of Empty / Reset. Code that writes the text
// somewhere (files, the network, hashes of the bytes) uses NumBytes.
class FString
{
public:
    using ElementType = TCHAR;

    FString() = default;
    FString(const char* Str) : Data(Str ? Str : "") {}
    FString(const char* Str, int32 Count) : Data(Str && Count > 0 ? std::string(Str, static_cast<size_t>(Count)) : std::string()) {}
    FString(std::string Str) : Data(std::move(Str)) {}
    FString(std::string_view Str) : Data(Str) {}
    FString(int32 Count, char Fill) : Data(Count > 0 ? static_cast<size_t>(Count) : 0, Fill) {}
    FString(const FString&) = default;
    FString(FString&&) noexcept = default;
    FString& operator=(const FString&) = default;
    FString& operator=(FString&&) noexcept = default;
    FString& operator=(const char* Str) { Data = Str ? Str : ""; return *this; }

    // The bytes as a C string, as the engine's operator* gives its characters.
    const char* operator*() const { return Data.c_str(); }
    const std::string& ToStdString() const { return Data; }
    std::string& GetStdString() { return Data; }
    std::string_view View() const { return Data; }
    FStringCharArray GetCharArray() { return FStringCharArray(Data); }
    const FStringCharArray GetCharArray() const { return FStringCharArray(const_cast<std::string&>(Data)); }

    // The number of characters.
    int32 Len() const;
    // The number of UTF-8 bytes.
    int32 NumBytes() const { return static_cast<int32>(Data.size()); }
    bool IsEmpty() const { return Data.empty(); }
    void Empty(int32 Slack = 0) { Data.clear(); if (Slack > 0) Data.reserve(static_cast<size_t>(Slack)); else Data.shrink_to_fit(); }
    void Reset(int32 Slack = 0) { Data.clear(); if (Slack > 0) Data.reserve(static_cast<size_t>(Slack)); }
    void Shrink() { Data.shrink_to_fit(); }
    void Reserve(int32 Count) { if (Count > 0) Data.reserve(static_cast<size_t>(Count)); }
    // A byte index (operator[] reads bytes).
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < NumBytes(); }
    char& operator[](int32 Index) { check(IsValidIndex(Index)); return Data[Index]; }
    const char& operator[](int32 Index) const { check(IsValidIndex(Index)); return Data[Index]; }
    auto begin() { return Data.begin(); }
    auto end() { return Data.end(); }
    auto begin() const { return Data.begin(); }
    auto end() const { return Data.end(); }

    // Appending.
    FString& Append(const FString& Other) { Data += Other.Data; return *this; }
    FString& Append(const char* Str) { if (Str) Data += Str; return *this; }
    FString& Append(const char* Str, int32 Count) { if (Str && Count > 0) Data.append(Str, static_cast<size_t>(Count)); return *this; }
    FString& Append(std::string_view Str) { Data += Str; return *this; }
    FString& AppendChar(char C) { Data += C; return *this; }
    FString& AppendChars(const char* Str, int32 Count) { return Append(Str, Count); }
    FString& AppendInt(int64 Value);
    FString& Appendf(const char* Format, ...) __attribute__((format(printf, 2, 3)));
    FString& operator+=(const FString& Other) { return Append(Other); }
    FString& operator+=(const char* Str) { return Append(Str); }
    FString& operator+=(char C) { return AppendChar(C); }
    FString& operator/=(const FString& Other);
    FString& operator/=(const char* Other) { return *this /= FString(Other); }
    friend FString operator+(FString A, const FString& B) { A += B; return A; }
    friend FString operator+(FString A, const char* B) { A += B; return A; }
    friend FString operator+(FString A, char B) { A += B; return A; }
    friend FString operator+(const char* A, const FString& B) { FString R(A); R += B; return R; }
    // Joins two path parts with exactly one '/'.
    friend FString operator/(const FString& A, const FString& B) { FString R(A); R /= B; return R; }
    friend FString operator/(const FString& A, const char* B) { FString R(A); R /= FString(B); return R; }

    // Comparison. operator== and operator< ignore case, as the engine's do.
    bool Equals(const FString& Other, ESearchCase::Type Case = ESearchCase::CaseSensitive) const;
    int32 Compare(const FString& Other, ESearchCase::Type Case = ESearchCase::CaseSensitive) const;
    friend bool operator==(const FString& A, const FString& B) { return A.Equals(B, ESearchCase::IgnoreCase); }
    friend bool operator==(const FString& A, const char* B) { return A.Equals(FString(B), ESearchCase::IgnoreCase); }
    friend bool operator<(const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; }
    friend bool operator>(const FString& A, const FString& B) { return B < A; }
    friend bool operator<=(const FString& A, const FString& B) { return !(B < A); }
    friend bool operator>=(const FString& A, const FString& B) { return !(A < B); }

    // Searching.
    bool StartsWith(const FString& Prefix, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
    bool EndsWith(const FString& Suffix, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
    // From the start, StartPosition is the first position tried; from the end, a match must end at
    // or before StartPosition (INDEX_NONE: the whole string).
    int32 Find(const FString& Sub, ESearchCase::Type Case = ESearchCase::IgnoreCase,
               ESearchDir::Type Dir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const;
    bool Contains(const FString& Sub, ESearchCase::Type Case = ESearchCase::IgnoreCase,
                  ESearchDir::Type Dir = ESearchDir::FromStart) const { return Find(Sub, Case, Dir) != INDEX_NONE; }
    // The character position of the byte C (an ASCII character).
    bool FindChar(char C, int32& OutIndex) const;
    bool FindLastChar(char C, int32& OutIndex) const;
    int32 Find(char C) const { int32 I; return FindChar(C, I) ? I : INDEX_NONE; }
    // '*' matches any run of characters, '?' any one character.
    bool MatchesWildcard(const FString& Wildcard, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;

    // Parts.
    FString Left(int32 Count) const;
    FString Right(int32 Count) const;
    FString LeftChop(int32 Count) const;
    FString RightChop(int32 Count) const;
    FString Mid(int32 Start, int32 Count = INT32_MAX) const;
    void LeftInline(int32 Count) { *this = Left(Count); }
    void RightInline(int32 Count) { *this = Right(Count); }
    void LeftChopInline(int32 Count) { *this = LeftChop(Count); }
    void RightChopInline(int32 Count) { *this = RightChop(Count); }
    void MidInline(int32 Start, int32 Count = INT32_MAX) { *this = Mid(Start, Count); }
    bool Split(const FString& Delim, FString* OutLeft, FString* OutRight,
               ESearchCase::Type Case = ESearchCase::IgnoreCase, ESearchDir::Type Dir = ESearchDir::FromStart) const;
    // Splits at each occurrence of Delim; with bCullEmpty, empty pieces are left out. Returns the count.
    int32 ParseIntoArray(TArray<FString>& OutArray, const char* Delim, bool bCullEmpty = true) const;
    // Splits at any of the given delimiters, the longest matching one first.
    int32 ParseIntoArray(TArray<FString>& OutArray, const char* const* Delims, int32 NumDelims, bool bCullEmpty = true) const;
    // Splits at white space (and at the extra delimiter, when one is given); empty pieces are left out.
    int32 ParseIntoArrayWS(TArray<FString>& OutArray, const char* ExtraDelim = nullptr, bool bCullEmpty = true) const;
    // Splits into lines at "\r\n", "\r" and "\n".
    int32 ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty = true) const;

    // Editing.
    FString Replace(const FString& From, const FString& To, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
    // Replaces in place and returns the number of replacements.
    int32 ReplaceInline(const FString& From, const FString& To, ESearchCase::Type Case = ESearchCase::IgnoreCase);
    // Backslash, newline, carriage return, tab and both quotes written as escape sequences.
    FString ReplaceCharWithEscapedChar() const;
    void ReplaceCharInline(char From, char To, ESearchCase::Type Case = ESearchCase::IgnoreCase);
    void InsertAt(int32 Index, char C);
    void InsertAt(int32 Index, const FString& Str);
    void RemoveAt(int32 Index, int32 Count = 1, bool bAllowShrinking = true);
    bool RemoveFromStart(const FString& Prefix, ESearchCase::Type Case = ESearchCase::IgnoreCase);
    bool RemoveFromEnd(const FString& Suffix, ESearchCase::Type Case = ESearchCase::IgnoreCase);
    // Reverses the characters (whole UTF-8 sequences stay intact).
    FString Reverse() const;
    void ReverseString() { *this = Reverse(); }
    FString ToUpper() const;
    FString ToLower() const;
    void ToUpperInline();
    void ToLowerInline();
    FString TrimStart() const;
    FString TrimEnd() const;
    FString TrimStartAndEnd() const;
    void TrimStartInline() { *this = TrimStart(); }
    void TrimEndInline() { *this = TrimEnd(); }
    void TrimStartAndEndInline() { *this = TrimStartAndEnd(); }
    // Removes one pair of enclosing double quotes.
    FString TrimQuotes(bool* bQuotesRemoved = nullptr) const;
    void TrimQuotesInline(bool* bQuotesRemoved = nullptr) { *this = TrimQuotes(bQuotesRemoved); }
    FString TrimChar(char C, bool* bCharRemoved = nullptr) const;
    // Pads with spaces on the left (right) to at least Count characters.
    FString LeftPad(int32 Count) const;
    FString RightPad(int32 Count) const;
    // Cuts the string at its first zero byte, if it holds one.
    FString& TrimToNullTerminator() { const size_t Z = Data.find('\0'); if (Z != std::string::npos) Data.resize(Z); return *this; }

    // Tests.
    bool IsNumeric() const;
    // "true", "yes", "on" (any case) are true, "false", "no", "off" false, otherwise a non-zero number.
    bool ToBool() const;

    // Making strings.
    static FString Printf(const char* Format, ...) __attribute__((format(printf, 1, 2)));
    static FString PrintfV(const char* Format, va_list Args);
    // "{0}" takes the ordered argument 0; "{Name}" the named argument Name. Unknown arguments stay as written.
    static FString Format(const char* Format, const FStringFormatOrderedArguments& Args);
    template <typename MapT>
        requires requires(const MapT& M) { M.begin()->Key; M.begin()->Value; }
    static FString Format(const char* Format, const MapT& NamedArgs);
    static FString FromInt(int64 Value);
    // The engine's float text: "%f" with trailing zeros stripped, keeping MinFractionalDigits ("1.0", "0.5").
    static FString SanitizeFloat(double Value, int32 MinFractionalDigits = 1);
    static FString Chr(char C) { return FString(1, C); }
    static FString ChrN(int32 Count, char C) { return FString(Count, C); }
    static FString Join(const TArray<FString>& Parts, const char* Separator);
    template <typename RangeT>
        requires(!std::is_same_v<std::decay_t<RangeT>, TArray<FString>>)
    static FString Join(const RangeT& Parts, const char* Separator)
    {
        FString Result;
        bool bFirst = true;
        for (const auto& Part : Parts)
        {
            if (!bFirst) Result += Separator;
            bFirst = false;
            Result += FString(Part);
        }
        return Result;
    }
    // Hex digits of bytes ("0AFF"), and back.
    static FString BytesToHex(const uint8* Bytes, int32 Count);

    friend uint32 GetTypeHash(const FString& S);

    // Used by the named Format.
    static FString FormatNamedImpl(const char* Format, const void* Context,
                                   const FStringFormatArg* (*Lookup)(const void* Context, std::string_view Name));

private:
    // Byte offset of the character at CharIndex (clamped to the string); from a byte offset back.
    size_t ByteOffsetOf(int32 CharIndex) const;
    int32 CharIndexOf(size_t ByteOffset) const;
    // Find on bytes: the byte offset of a match (npos when none); From / Before are byte offsets.
    size_t FindBytes(std::string_view Sub, ESearchCase::Type Case, ESearchDir::Type Dir, size_t From, size_t Before) const;

    std::string Data;
};

// One argument of FString::Format.
struct FStringFormatArg
{
    enum EType { Int, UInt, Double, String, StringLiteral };

    FStringFormatArg(int32 Value) : Type(Int), IntValue(Value) {}
    FStringFormatArg(uint32 Value) : Type(UInt), UIntValue(Value) {}
    FStringFormatArg(int64 Value) : Type(Int), IntValue(Value) {}
    FStringFormatArg(uint64 Value) : Type(UInt), UIntValue(Value) {}
    FStringFormatArg(float Value) : Type(Double), DoubleValue(Value) {}
    FStringFormatArg(double Value) : Type(Double), DoubleValue(Value) {}
    FStringFormatArg(FString Value) : Type(String), StringValue(std::move(Value)) {}
    FStringFormatArg(const char* Value) : Type(StringLiteral), StringValue(Value) {}

    // The argument as Format writes it (numbers in decimal, doubles as "%f").
    FString ToFormattedString() const;

    EType Type;
    int64 IntValue = 0;
    uint64 UIntValue = 0;
    double DoubleValue = 0.0;
    FString StringValue;
};

template <typename MapT>
    requires requires(const MapT& M) { M.begin()->Key; M.begin()->Value; }
FString FString::Format(const char* InFormat, const MapT& NamedArgs)
{
    auto Lookup = [](const void* Context, std::string_view Name) -> const FStringFormatArg* {
        const MapT& Map = *static_cast<const MapT*>(Context);
        for (const auto& Pair : Map)
            if (FString(Pair.Key).Equals(FString(Name), ESearchCase::IgnoreCase)) return &Pair.Value;
        return nullptr;
    };
    return FormatNamedImpl(InFormat, &NamedArgs, +Lookup);
}

// Lexical conversions used by the console and configuration code.
namespace LexConv
{
bool TryParseInt64(const FString& Text, int64& Out);
bool TryParseDouble(const FString& Text, double& Out);
}

namespace std
{
template <>
struct hash<FString>
{
    size_t operator()(const FString& S) const noexcept { return GetTypeHash(S); }
};
}
