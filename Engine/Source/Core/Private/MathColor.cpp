/*
 * Converts colours between 8-bit sRGB, linear floats, HSV, hex and keyed text. Bytes become linear
 * through a lookup table, and ToFColor applies the reverse curve. HSV values travel in an
 * FLinearColor too, with hue in degrees in R, saturation in G and value in B, so a caller has to
 * know which form it holds. Alpha never goes through the sRGB curve.
 */
#include "Math/Color.h"
#include "Math/Vector.h"
#include "Misc/CString.h"

#include <array>

namespace
{
// The sRGB curve for each byte value.
const std::array<float, 256>& SRGBToLinearTable()
{
    // Built once on first use; C++ makes that initialisation thread-safe.
    static const std::array<float, 256> Table = [] {
        std::array<float, 256> T{};
        for (int32 I = 0; I < 256; ++I)
        {
            const double C = I / 255.0;
            // The curve is a straight line near black and a power above it: byte 10 (0.0392) uses
            // the line and gives about 0.00304, byte 11 (0.0431) already uses the power.
            T[I] = static_cast<float>(C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4));
        }
        return T;
    }();
    return Table;
}

uint8 ToByte(float V) { return static_cast<uint8>(FMath::FloorToInt(FMath::Clamp(V, 0.f, 1.f) * 255.999f)); }

bool ReadComponents(const FString& Source, double (&Out)[4], double DefaultAlpha)
{
    const char* Keys[] = {"R=", "G=", "B=", "A="};
    for (int32 I = 0; I < 3; ++I)
        if (!TW::MathText::ReadKeyedNumber(Source.View(), Keys[I], Out[I])) return false;
    // R, G and B are required, alpha is optional. The default goes in first and the result of the
    // last read is ignored on purpose.
    Out[3] = DefaultAlpha;
    TW::MathText::ReadKeyedNumber(Source.View(), Keys[3], Out[3]);
    return true;
}
}

FColor& FColor::operator+=(const FColor& C)
{
    // Added as int32 because a uint8 would wrap: 200 + 100 is held at 255 instead of becoming 44.
    R = static_cast<uint8>(FMath::Min(int32(R) + int32(C.R), 255));
    G = static_cast<uint8>(FMath::Min(int32(G) + int32(C.G), 255));
    B = static_cast<uint8>(FMath::Min(int32(B) + int32(C.B), 255));
    A = static_cast<uint8>(FMath::Min(int32(A) + int32(C.A), 255));
    return *this;
}

// Only rescales, without the sRGB curve: byte 128 gives about 0.502, where the FLinearColor
// constructor gives about 0.216.
FLinearColor FColor::ReinterpretAsLinear() const { return FLinearColor(R / 255.f, G / 255.f, B / 255.f, A / 255.f); }

FColor FColor::FromHex(const FString& HexString)
{
    std::string_view Hex = HexString.View();
    if (!Hex.empty() && Hex.front() == '#') Hex.remove_prefix(1);
    int32 Digits[8];
    // Also keeps the loop below within Digits. Bad input returns transparent black, which
    // "#00000000" gives as well, so callers cannot tell them apart.
    if (Hex.size() != 3 && Hex.size() != 4 && Hex.size() != 6 && Hex.size() != 8) return FColor(0, 0, 0, 0);
    for (size_t I = 0; I < Hex.size(); ++I)
    {
        Digits[I] = FChar::HexDigitValue(Hex[I]);
        if (Digits[I] < 0) return FColor(0, 0, 0, 0);
    }
    if (Hex.size() <= 4)
    {
        // Multiplying by 17 repeats the digit, as 8 * 17 = 136 = 0x88, so "#F80" equals "#FF8800".
        // Alpha defaults to 255.
        auto Expand = [&](size_t I) { return static_cast<uint8>(Digits[I] * 17); };
        return FColor(Expand(0), Expand(1), Expand(2), Hex.size() == 4 ? Expand(3) : 255);
    }
    auto Pair = [&](size_t I) { return static_cast<uint8>(Digits[I] * 16 + Digits[I + 1]); };
    return FColor(Pair(0), Pair(2), Pair(4), Hex.size() == 8 ? Pair(6) : 255);
}

bool FColor::InitFromString(const FString& Source)
{
    double V[4];
    if (!ReadComponents(Source, V, 255.0)) return false;
    // Values outside the byte range are rejected before the casts, which would be undefined for
    // them. Fractions are cut off, so 12.7 becomes 12. A failed parse leaves the colour unchanged.
    for (double C : V)
        if (C < 0.0 || C > 255.0) return false;
    *this = FColor(static_cast<uint8>(V[0]), static_cast<uint8>(V[1]), static_cast<uint8>(V[2]), static_cast<uint8>(V[3]));
    return true;
}

FLinearColor::FLinearColor(const FColor& Color)
    : R(SRGBToLinearTable()[Color.R]), G(SRGBToLinearTable()[Color.G]), B(SRGBToLinearTable()[Color.B]), A(Color.A / 255.f)
{
}

FLinearColor::FLinearColor(const FVector& V)
    : R(static_cast<float>(V.X)), G(static_cast<float>(V.Y)), B(static_cast<float>(V.Z)), A(1.f)
{
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
    // Clamping has to come before encoding: values above 1 saturate, and std::pow would give NaN
    // for a negative base.
    float FR = FMath::Clamp(R, 0.f, 1.f);
    float FG = FMath::Clamp(G, 0.f, 1.f);
    float FB = FMath::Clamp(B, 0.f, 1.f);
    const float FA = FMath::Clamp(A, 0.f, 1.f);
    if (bSRGB)
    {
        // Linear 0.5 encodes to about 0.735 and becomes byte 188; with bSRGB false it becomes 127.
        auto Encode = [](float C) { return C <= 0.0031308f ? C * 12.92f : std::pow(C, 1.f / 2.4f) * 1.055f - 0.055f; };
        FR = Encode(FR);
        FG = Encode(FG);
        FB = Encode(FB);
    }
    return FColor(ToByte(FR), ToByte(FG), ToByte(FB), ToByte(FA));
}

FColor FLinearColor::QuantizeRound() const
{
    // Rounds to the nearest byte where ToFColor floors, so 0.5 gives 128 here and 127 there. No
    // sRGB curve is applied.
    auto Round = [](float V) { return static_cast<uint8>(FMath::RoundToInt(FMath::Clamp(V, 0.f, 1.f) * 255.f)); };
    return FColor(Round(R), Round(G), Round(B), Round(A));
}

FLinearColor FLinearColor::Desaturate(float Desaturation) const
{
    const float Lum = ComputeLuminance();
    // The grey it blends towards has alpha 0, so alpha fades along with the colour.
    return FMath::Lerp(*this, FLinearColor(Lum, Lum, Lum, 0.f), Desaturation);
}

FLinearColor FLinearColor::HSVToLinearRGB() const
{
    const float Hue = R;
    const float Saturation = G;
    const float Value = B;
    const float Sector = Hue / 60.f;
    const float SectorFloor = std::floor(Sector);
    const float Fraction = Sector - SectorFloor;
    const float P = Value * (1.f - Saturation);
    const float Q = Value * (1.f - Fraction * Saturation);
    const float T = Value * (1.f - (1.f - Fraction) * Saturation);
    // Each sector covers 60 degrees. Hue 210 gives sector 3 and fraction 0.5; at full saturation
    // and value that is P = 0, Q = 0.5, so (0, 0.5, 1).
    int32 Index = static_cast<int32>(SectorFloor) % 6;
    // The remainder keeps the sign of a negative hue: -30 gives -1, which becomes sector 5, the
    // same as 330.
    if (Index < 0) Index += 6;
    switch (Index)
    {
    case 0: return FLinearColor(Value, T, P, A);
    case 1: return FLinearColor(Q, Value, P, A);
    case 2: return FLinearColor(P, Value, T, A);
    case 3: return FLinearColor(P, Q, Value, A);
    case 4: return FLinearColor(T, P, Value, A);
    default: return FLinearColor(Value, P, Q, A);
    }
}

FLinearColor FLinearColor::LinearRGBToHSV() const
{
    const float Max = FMath::Max3(R, G, B);
    const float Min = FMath::Min3(R, G, B);
    const float Range = Max - Min;
    float Hue = 0.f;
    if (Range > 0.f)
    {
        // Adding 360 before the remainder keeps the hue from going negative when B exceeds G: (1,
        // 0, 0.5) gives -30 + 360 = 330. A grey has no range, skips this division and keeps hue 0.
        if (Max == R) Hue = FMath::Fmod((G - B) / Range * 60.f + 360.f, 360.f);
        else if (Max == G) Hue = (B - R) / Range * 60.f + 120.f;
        else Hue = (R - G) / Range * 60.f + 240.f;
    }
    // Black would otherwise divide by zero.
    const float Saturation = Max == 0.f ? 0.f : Range / Max;
    return FLinearColor(Hue, Saturation, Max, A);
}

FLinearColor FLinearColor::MakeFromHSV8(uint8 H, uint8 S, uint8 V)
{
    // Hue is divided by 256 because it wraps: 64 is 90 degrees and 255 stops short of 360, so it
    // does not repeat 0. Saturation and value must reach 1, so they use 255.
    return FLinearColor(H * 360.f / 256.f, S / 255.f, V / 255.f, 1.f).HSVToLinearRGB();
}

FLinearColor FLinearColor::LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress)
{
    const FLinearColor FromHSV = From.LinearRGBToHSV();
    const FLinearColor ToHSV = To.LinearRGBToHSV();
    float FromHue = FromHSV.R;
    float ToHue = ToHSV.R;
    // Go round the shorter way.
    if (FMath::Abs(FromHue - ToHue) > 180.f)
    {
        // Lifts the smaller hue by a full turn. From 350 to 10 becomes 350 to 370, so the midpoint
        // is 360, wrapped to 0, and not 180.
        if (ToHue > FromHue) FromHue += 360.f;
        else ToHue += 360.f;
    }
    float NewHue = FMath::Fmod(FMath::Lerp(FromHue, ToHue, Progress), 360.f);
    // Needed when Progress lies outside 0 to 1: from 10 to 50 at -1 gives -30, which becomes 330.
    if (NewHue < 0.f) NewHue += 360.f;
    return FLinearColor(NewHue, FMath::Lerp(FromHSV.G, ToHSV.G, Progress), FMath::Lerp(FromHSV.B, ToHSV.B, Progress),
                        FMath::Lerp(From.A, To.A, Progress))
        .HSVToLinearRGB();
}

bool FLinearColor::InitFromString(const FString& Source)
{
    double V[4];
    // There is no range check here, so components above 1 or below 0 are kept. Alpha defaults to
    // 1.
    if (!ReadComponents(Source, V, 1.0)) return false;
    *this = FLinearColor(static_cast<float>(V[0]), static_cast<float>(V[1]), static_cast<float>(V[2]), static_cast<float>(V[3]));
    return true;
}

uint32 GetTypeHash(const FLinearColor& C)
{
    return HashCombine(HashCombine(GetTypeHash(C.R), GetTypeHash(C.G)), HashCombine(GetTypeHash(C.B), GetTypeHash(C.A)));
}
