#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

// How a GUID is written as text.
enum class EGuidFormats
{
    // 00000000000000000000000000000000 (upper case, the default)
    Digits,
    // 00000000000000000000000000000000 in lower case
    DigitsLower,
    // 00000000-0000-0000-0000-000000000000
    DigitsWithHyphens,
    // 00000000-0000-0000-0000-000000000000 in lower case
    DigitsWithHyphensLower,
    // {00000000-0000-0000-0000-000000000000}
    DigitsWithHyphensInBraces,
    // (00000000-0000-0000-0000-000000000000)
    DigitsWithHyphensInParentheses,
    // {0x00000000,0x0000,0x0000,{0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00}}
    HexValuesInBraces,
    // 00000000-00000000-00000000-00000000
    UniqueObjectGuid,
    // The 16 bytes in URL-safe Base64 without padding (22 characters).
    Short,
};

// A 128-bit identifier of four 32-bit words. The zero GUID stands for "none".
struct FGuid
{
    uint32 A = 0;
    uint32 B = 0;
    uint32 C = 0;
    uint32 D = 0;

    constexpr FGuid() = default;
    constexpr FGuid(uint32 InA, uint32 InB, uint32 InC, uint32 InD) : A(InA), B(InB), C(InC), D(InD) {}
    // Parses any of the forms Parse accepts; the zero GUID when the text is not one.
    explicit FGuid(const FString& Text);

    // A new random GUID (never the zero GUID). Safe to call from any thread.
    static FGuid NewGuid();

    bool IsValid() const { return (A | B | C | D) != 0; }
    void Invalidate() { A = B = C = D = 0; }
    uint32& operator[](int32 Index);
    const uint32& operator[](int32 Index) const;

    FString ToString(EGuidFormats Format = EGuidFormats::Digits) const;

    // Accepts the 32-digit, hyphenated, braced, parenthesized, hex-values, unique-object and short
    // forms, chosen by the text's length and shape. False (and the zero GUID) when the text is none of them.
    static bool Parse(const FString& GuidString, FGuid& OutGuid);
    // Accepts only the given form. False (and the zero GUID) otherwise.
    static bool ParseExact(const FString& GuidString, EGuidFormats Format, FGuid& OutGuid);

    friend constexpr bool operator==(const FGuid& X, const FGuid& Y) = default;
    friend constexpr bool operator<(const FGuid& X, const FGuid& Y)
    {
        return X.A != Y.A ? X.A < Y.A : X.B != Y.B ? X.B < Y.B : X.C != Y.C ? X.C < Y.C : X.D < Y.D;
    }
    friend constexpr bool operator>(const FGuid& X, const FGuid& Y) { return Y < X; }

    // The engine's GUID hash: the low 32 bits of CityHash64 over the 16 bytes (A, B, C, D, little-endian).
    friend uint32 GetTypeHash(const FGuid& Guid);
};

inline FString LexToString(const FGuid& Value) { return Value.ToString(); }
inline bool LexTryParseString(FGuid& Out, const TCHAR* Buffer) { return FGuid::Parse(FString(Buffer), Out); }
inline void LexFromString(FGuid& Out, const TCHAR* Buffer) { FGuid::Parse(FString(Buffer), Out); }

namespace std
{
template <>
struct hash<FGuid>
{
    size_t operator()(const FGuid& G) const noexcept { return GetTypeHash(G); }
};
}
