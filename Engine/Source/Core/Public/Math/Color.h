#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Math/UnrealMathUtility.h"

struct FLinearColor;
struct FVector;

// An 8-bit sRGB colour. The bytes lie in memory as B, G, R, A.
struct FColor
{
    uint8 B = 0;
    uint8 G = 0;
    uint8 R = 0;
    uint8 A = 0;

    static const FColor White;
    static const FColor Black;
    static const FColor Transparent;
    static const FColor Red;
    static const FColor Green;
    static const FColor Blue;
    static const FColor Yellow;
    static const FColor Cyan;
    static const FColor Magenta;
    static const FColor Orange;
    static const FColor Purple;
    static const FColor Turquoise;
    static const FColor Silver;
    static const FColor Emerald;

    constexpr FColor() = default;
    constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
    constexpr explicit FColor(EForceInit) {}
    // From 0xAARRGGBB.
    constexpr explicit FColor(uint32 InColor)
        : B(static_cast<uint8>(InColor)), G(static_cast<uint8>(InColor >> 8)), R(static_cast<uint8>(InColor >> 16)),
          A(static_cast<uint8>(InColor >> 24))
    {
    }

    // 0xAARRGGBB.
    constexpr uint32 DWColor() const { return (uint32(A) << 24) | (uint32(R) << 16) | (uint32(G) << 8) | uint32(B); }
    friend constexpr bool operator==(const FColor& X, const FColor& Y) = default;
    // Adds with saturation at 255.
    FColor& operator+=(const FColor& C);
    constexpr FColor WithAlpha(uint8 Alpha) const { return FColor(R, G, B, Alpha); }

    // Each byte divided by 255, without the sRGB curve.
    FLinearColor ReinterpretAsLinear() const;
    // "RRGGBBAA"
    FString ToHex() const { return FString::Printf("%02X%02X%02X%02X", R, G, B, A); }
    // Reads "RGB", "RGBA", "RRGGBB" or "RRGGBBAA", with or without '#'; anything else gives black with alpha 0.
    static FColor FromHex(const FString& HexString);
    // "(R=%i,G=%i,B=%i,A=%i)"
    FString ToString() const { return FString::Printf("(R=%i,G=%i,B=%i,A=%i)", R, G, B, A); }
    // Reads "R=.. G=.. B=.. [A=..]" (A defaults to 255); false, and the colour unchanged, unless R, G and B are found.
    bool InitFromString(const FString& Source);

    friend uint32 GetTypeHash(const FColor& C) { return C.DWColor(); }
};

inline const FColor FColor::White(255, 255, 255);
inline const FColor FColor::Black(0, 0, 0);
inline const FColor FColor::Transparent(0, 0, 0, 0);
inline const FColor FColor::Red(255, 0, 0);
inline const FColor FColor::Green(0, 255, 0);
inline const FColor FColor::Blue(0, 0, 255);
inline const FColor FColor::Yellow(255, 255, 0);
inline const FColor FColor::Cyan(0, 255, 255);
inline const FColor FColor::Magenta(255, 0, 255);
inline const FColor FColor::Orange(243, 156, 18);
inline const FColor FColor::Purple(169, 7, 228);
inline const FColor FColor::Turquoise(26, 188, 156);
inline const FColor FColor::Silver(189, 195, 199);
inline const FColor FColor::Emerald(46, 204, 113);

// A linear-space colour with float components (not clamped).
struct FLinearColor
{
    float R = 0.f;
    float G = 0.f;
    float B = 0.f;
    float A = 0.f;

    static const FLinearColor White;
    static const FLinearColor Gray;
    static const FLinearColor Black;
    static const FLinearColor Transparent;
    static const FLinearColor Red;
    static const FLinearColor Green;
    static const FLinearColor Blue;
    static const FLinearColor Yellow;

    constexpr FLinearColor() = default;
    constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.f) : R(InR), G(InG), B(InB), A(InA) {}
    constexpr explicit FLinearColor(EForceInit) {}
    // Converts from sRGB: the colour bytes through the sRGB curve, alpha divided by 255.
    explicit FLinearColor(const FColor& Color);
    explicit FLinearColor(const FVector& Vector);

    static FLinearColor FromSRGBColor(const FColor& Color) { return FLinearColor(Color); }
    // Clamped to [0, 1]; with bSRGB the colour goes through the sRGB curve (alpha never does).
    FColor ToFColor(bool bSRGB) const;
    FColor ToFColorSRGB() const { return ToFColor(true); }
    FColor QuantizeRound() const;

    constexpr FLinearColor operator+(const FLinearColor& C) const { return FLinearColor(R + C.R, G + C.G, B + C.B, A + C.A); }
    constexpr FLinearColor operator-(const FLinearColor& C) const { return FLinearColor(R - C.R, G - C.G, B - C.B, A - C.A); }
    constexpr FLinearColor operator*(const FLinearColor& C) const { return FLinearColor(R * C.R, G * C.G, B * C.B, A * C.A); }
    constexpr FLinearColor operator/(const FLinearColor& C) const { return FLinearColor(R / C.R, G / C.G, B / C.B, A / C.A); }
    constexpr FLinearColor operator*(float S) const { return FLinearColor(R * S, G * S, B * S, A * S); }
    constexpr FLinearColor operator/(float S) const { return FLinearColor(R / S, G / S, B / S, A / S); }
    FLinearColor& operator+=(const FLinearColor& C) { return *this = *this + C; }
    FLinearColor& operator-=(const FLinearColor& C) { return *this = *this - C; }
    FLinearColor& operator*=(const FLinearColor& C) { return *this = *this * C; }
    FLinearColor& operator*=(float S) { return *this = *this * S; }
    FLinearColor& operator/=(float S) { return *this = *this / S; }
    friend constexpr bool operator==(const FLinearColor& X, const FLinearColor& Y) = default;
    float& Component(int32 Index) { check(Index >= 0 && Index < 4); return Index == 0 ? R : Index == 1 ? G : Index == 2 ? B : A; }

    bool Equals(const FLinearColor& C, float Tolerance = 1.e-4f) const
    {
        return FMath::Abs(R - C.R) < Tolerance && FMath::Abs(G - C.G) < Tolerance && FMath::Abs(B - C.B) < Tolerance &&
               FMath::Abs(A - C.A) < Tolerance;
    }
    FLinearColor GetClamped(float InMin = 0.f, float InMax = 1.f) const
    {
        return FLinearColor(FMath::Clamp(R, InMin, InMax), FMath::Clamp(G, InMin, InMax), FMath::Clamp(B, InMin, InMax),
                            FMath::Clamp(A, InMin, InMax));
    }
    constexpr FLinearColor CopyWithNewOpacity(float NewOpacity) const { return FLinearColor(R, G, B, NewOpacity); }
    // 0.3 R + 0.59 G + 0.11 B.
    float ComputeLuminance() const { return R * 0.3f + G * 0.59f + B * 0.11f; }
    float GetLuminance() const { return ComputeLuminance(); }
    float GetMax() const { return FMath::Max(FMath::Max(FMath::Max(R, G), B), A); }
    float GetMin() const { return FMath::Min(FMath::Min(FMath::Min(R, G), B), A); }
    bool IsAlmostBlack() const { return R * R < 1.e-4f && G * G < 1.e-4f && B * B < 1.e-4f; }
    // Moves the colour towards (luminance, luminance, luminance, 0) by Desaturation (0 none, 1 full).
    FLinearColor Desaturate(float Desaturation) const;

    // Hue (degrees, in R), saturation (G) and value (B) to RGB, alpha kept.
    FLinearColor HSVToLinearRGB() const;
    FLinearColor LinearRGBToHSV() const;
    // Hue in 256 steps of 360/256 degrees, saturation and value in 255 steps.
    static FLinearColor MakeFromHSV8(uint8 H, uint8 S, uint8 V);
    static FLinearColor LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress);

    // "(R=%f,G=%f,B=%f,A=%f)"
    FString ToString() const { return FString::Printf("(R=%f,G=%f,B=%f,A=%f)", R, G, B, A); }
    // Reads "R=.. G=.. B=.. [A=..]" (A defaults to 1); false, and the colour unchanged, unless R, G and B are found.
    bool InitFromString(const FString& Source);

    friend uint32 GetTypeHash(const FLinearColor& C);
};

inline constexpr FLinearColor operator*(float S, const FLinearColor& C) { return C * S; }

inline const FLinearColor FLinearColor::White(1.f, 1.f, 1.f);
inline const FLinearColor FLinearColor::Gray(0.5f, 0.5f, 0.5f);
inline const FLinearColor FLinearColor::Black(0.f, 0.f, 0.f);
inline const FLinearColor FLinearColor::Transparent(0.f, 0.f, 0.f, 0.f);
inline const FLinearColor FLinearColor::Red(1.f, 0.f, 0.f);
inline const FLinearColor FLinearColor::Green(0.f, 1.f, 0.f);
inline const FLinearColor FLinearColor::Blue(0.f, 0.f, 1.f);
inline const FLinearColor FLinearColor::Yellow(1.f, 1.f, 0.f);
