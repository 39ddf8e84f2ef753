#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"

#include <cstdarg>
#include <string>
#include <string_view>

namespace ESearchCase
{
enum Type { CaseSensitive, IgnoreCase };
}
namespace ESearchDir
{
enum Type { FromStart, FromEnd };
}

// The engine's string: UTF-8 bytes inside. Equality, ordering and hashing ignore case,
// as the engine's do; Equals(..., ESearchCase::CaseSensitive) compares exactly.
class FString
{
public:
    FString() = default;
    FString(const char* Str) : Data(Str ? Str : "") {}
    FString(const char* Str, int32 Count) : Data(Str ? std::string(Str, Count) : std::string()) {}
    FString(std::string Str) : Data(std::move(Str)) {}
    FString(std::string_view Str) : Data(Str) {}
    FString(int32 Count, char Fill) : Data(Count, Fill) {}

    // The bytes as a C string, as the engine's operator* gives its characters.
    const char* operator*() const { return Data.c_str(); }
    const std::string& ToStdString() const { return Data; }
    std::string& GetStdString() { return Data; }
    std::string_view View() const { return Data; }

    int32 Len() const { return static_cast<int32>(Data.size()); }
    bool IsEmpty() const { return Data.empty(); }
    void Empty() { Data.clear(); }
    void Reset() { Data.clear(); }
    void Reserve(int32 Count) { Data.reserve(Count); }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Len(); }
    char& operator[](int32 Index) { check(IsValidIndex(Index)); return Data[Index]; }
    const char& operator[](int32 Index) const { check(IsValidIndex(Index)); return Data[Index]; }

    FString& Append(const FString& Other) { Data += Other.Data; return *this; }
    FString& Append(const char* Str) { Data += Str; return *this; }
    FString& AppendChar(char C) { Data += C; return *this; }
    FString& operator+=(const FString& Other) { return Append(Other); }
    FString& operator+=(const char* Str) { return Append(Str); }
    FString& operator+=(char C) { return AppendChar(C); }
    FString& operator/=(const FString& Other);
    friend FString operator+(FString A, const FString& B) { A += B; return A; }
    friend FString operator+(FString A, const char* B) { A += B; return A; }
    friend FString operator+(const char* A, const FString& B) { FString R(A); R += B; return R; }
    // Joins two path parts with exactly one '/'.
    friend FString operator/(const FString& A, const FString& B) { FString R(A); R /= B; return R; }

    bool Equals(const FString& Other, ESearchCase::Type Case = ESearchCase::CaseSensitive) const;
    int32 Compare(const FString& Other, ESearchCase::Type Case = ESearchCase::CaseSensitive) const;
    friend bool operator==(const FString& A, const FString& B) { return A.Equals(B, ESearchCase::IgnoreCase); }
    friend bool operator==(const FString& A, const char* B) { return A.Equals(FString(B), ESearchCase::IgnoreCase); }
    friend bool operator<(const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; }

    bool StartsWith(const FString& Prefix, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
    bool EndsWith(const FString& Suffix, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
    int32 Find(const FString& Sub, ESearchCase::Type Case = ESearchCase::IgnoreCase,
               ESearchDir::Type Dir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const;
    bool Contains(const FString& Sub, ESearchCase::Type Case = ESearchCase::IgnoreCase) const { return Find(Sub, Case) != INDEX_NONE; }
    bool FindChar(char C, int32& OutIndex) const;
    bool FindLastChar(char C, int32& OutIndex) const;

    FString Left(int32 Count) const;
    FString Right(int32 Count) const;
    FString LeftChop(int32 Count) const;
    FString RightChop(int32 Count) const;
    FString Mid(int32 Start, int32 Count = INT32_MAX) const;
    FString ToUpper() const;
    FString ToLower() const;
    FString TrimStart() const;
    FString TrimEnd() const;
    FString TrimStartAndEnd() const;
    FString Replace(const FString& From, const FString& To, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
    bool Split(const FString& Delim, FString* OutLeft, FString* OutRight,
               ESearchCase::Type Case = ESearchCase::IgnoreCase, ESearchDir::Type Dir = ESearchDir::FromStart) const;
    int32 ParseIntoArray(TArray<FString>& OutArray, const char* Delim, bool bCullEmpty = true) const;
    bool IsNumeric() const;

    static FString Printf(const char* Format, ...) __attribute__((format(printf, 1, 2)));
    static FString PrintfV(const char* Format, va_list Args);
    static FString FromInt(int64 Value);
    // The engine's float text: shortest form that keeps one decimal ("1.0", "0.5", "1e+20" stays as printed).
    static FString SanitizeFloat(double Value, int32 MinFractionalDigits = 1);
    static FString Join(const TArray<FString>& Parts, const char* Separator);

    friend uint32 GetTypeHash(const FString& S);

private:
    std::string Data;
};

// Lexical conversions the engine offers beside FString.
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
