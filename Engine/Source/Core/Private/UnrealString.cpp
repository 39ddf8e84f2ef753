#include "Containers/UnrealString.h"
#include "Containers/StringConv.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
char FoldCase(char C) { return static_cast<char>(std::tolower(static_cast<unsigned char>(C))); }

bool CharsEqual(char A, char B, ESearchCase::Type Case)
{
    return Case == ESearchCase::CaseSensitive ? A == B : FoldCase(A) == FoldCase(B);
}
}

FString& FString::operator/=(const FString& Other)
{
    if (Other.IsEmpty()) return *this;
    if (!Data.empty() && Data.back() != '/' && Other.Data.front() != '/') Data += '/';
    if (!Data.empty() && Data.back() == '/' && Other.Data.front() == '/') Data += Other.Data.substr(1);
    else Data += Other.Data;
    return *this;
}

bool FString::Equals(const FString& Other, ESearchCase::Type Case) const
{
    if (Data.size() != Other.Data.size()) return false;
    for (size_t I = 0; I < Data.size(); ++I)
        if (!CharsEqual(Data[I], Other.Data[I], Case)) return false;
    return true;
}

int32 FString::Compare(const FString& Other, ESearchCase::Type Case) const
{
    const size_t N = std::min(Data.size(), Other.Data.size());
    for (size_t I = 0; I < N; ++I)
    {
        const unsigned char A = static_cast<unsigned char>(Case == ESearchCase::IgnoreCase ? FoldCase(Data[I]) : Data[I]);
        const unsigned char B = static_cast<unsigned char>(Case == ESearchCase::IgnoreCase ? FoldCase(Other.Data[I]) : Other.Data[I]);
        if (A != B) return A < B ? -1 : 1;
    }
    if (Data.size() == Other.Data.size()) return 0;
    return Data.size() < Other.Data.size() ? -1 : 1;
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type Case) const
{
    return Prefix.Len() <= Len() && Left(Prefix.Len()).Equals(Prefix, Case);
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type Case) const
{
    return Suffix.Len() <= Len() && Right(Suffix.Len()).Equals(Suffix, Case);
}

int32 FString::Find(const FString& Sub, ESearchCase::Type Case, ESearchDir::Type Dir, int32 StartPosition) const
{
    const int32 N = Len();
    const int32 M = Sub.Len();
    if (M > N) return INDEX_NONE;
    auto MatchesAt = [&](int32 Pos) {
        for (int32 J = 0; J < M; ++J)
            if (!CharsEqual(Data[Pos + J], Sub.Data[J], Case)) return false;
        return true;
    };
    if (Dir == ESearchDir::FromStart)
    {
        for (int32 I = std::max(0, StartPosition); I + M <= N; ++I)
            if (MatchesAt(I)) return I;
    }
    else
    {
        int32 I = StartPosition == INDEX_NONE ? N - M : std::min(StartPosition - M, N - M);
        for (; I >= 0; --I)
            if (MatchesAt(I)) return I;
    }
    return INDEX_NONE;
}

bool FString::FindChar(char C, int32& OutIndex) const
{
    const size_t P = Data.find(C);
    OutIndex = P == std::string::npos ? INDEX_NONE : static_cast<int32>(P);
    return OutIndex != INDEX_NONE;
}

bool FString::FindLastChar(char C, int32& OutIndex) const
{
    const size_t P = Data.rfind(C);
    OutIndex = P == std::string::npos ? INDEX_NONE : static_cast<int32>(P);
    return OutIndex != INDEX_NONE;
}

FString FString::Left(int32 Count) const { return FString(Data.substr(0, std::clamp(Count, 0, Len()))); }
FString FString::Right(int32 Count) const
{
    const int32 C = std::clamp(Count, 0, Len());
    return FString(Data.substr(Len() - C));
}
FString FString::LeftChop(int32 Count) const { return Left(Len() - std::clamp(Count, 0, Len())); }
FString FString::RightChop(int32 Count) const { return Right(Len() - std::clamp(Count, 0, Len())); }
FString FString::Mid(int32 Start, int32 Count) const
{
    const int32 S = std::clamp(Start, 0, Len());
    const int64 End = std::min<int64>(static_cast<int64>(S) + std::max(0, Count), Len());
    return FString(Data.substr(S, static_cast<size_t>(End - S)));
}

FString FString::ToUpper() const
{
    std::string R = Data;
    for (char& C : R) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return FString(std::move(R));
}

FString FString::ToLower() const
{
    std::string R = Data;
    for (char& C : R) C = FoldCase(C);
    return FString(std::move(R));
}

FString FString::TrimStart() const
{
    size_t I = 0;
    while (I < Data.size() && std::isspace(static_cast<unsigned char>(Data[I]))) ++I;
    return FString(Data.substr(I));
}

FString FString::TrimEnd() const
{
    size_t N = Data.size();
    while (N > 0 && std::isspace(static_cast<unsigned char>(Data[N - 1]))) --N;
    return FString(Data.substr(0, N));
}

FString FString::TrimStartAndEnd() const { return TrimStart().TrimEnd(); }

FString FString::Replace(const FString& From, const FString& To, ESearchCase::Type Case) const
{
    if (From.IsEmpty()) return *this;
    FString Result;
    int32 Pos = 0;
    while (true)
    {
        const int32 Found = Find(From, Case, ESearchDir::FromStart, Pos);
        if (Found == INDEX_NONE) break;
        Result.Data.append(Data, Pos, Found - Pos);
        Result.Data += To.Data;
        Pos = Found + From.Len();
    }
    Result.Data.append(Data, Pos, std::string::npos);
    return Result;
}

bool FString::Split(const FString& Delim, FString* OutLeft, FString* OutRight, ESearchCase::Type Case,
                    ESearchDir::Type Dir) const
{
    const int32 Pos = Find(Delim, Case, Dir);
    if (Pos == INDEX_NONE) return false;
    if (OutLeft) *OutLeft = Left(Pos);
    if (OutRight) *OutRight = Mid(Pos + Delim.Len());
    return true;
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const char* Delim, bool bCullEmpty) const
{
    OutArray.Reset();
    const std::string D = Delim ? Delim : "";
    if (D.empty())
    {
        if (!IsEmpty() || !bCullEmpty) OutArray.Add(*this);
        return OutArray.Num();
    }
    size_t Start = 0;
    while (true)
    {
        const size_t P = Data.find(D, Start);
        const std::string Part = Data.substr(Start, P == std::string::npos ? std::string::npos : P - Start);
        if (!Part.empty() || !bCullEmpty) OutArray.Add(FString(Part));
        if (P == std::string::npos) break;
        Start = P + D.size();
    }
    return OutArray.Num();
}

bool FString::IsNumeric() const
{
    if (Data.empty()) return false;
    size_t I = 0;
    if (Data[0] == '-' || Data[0] == '+') ++I;
    bool bDigits = false, bDot = false;
    for (; I < Data.size(); ++I)
    {
        const char C = Data[I];
        if (C >= '0' && C <= '9') bDigits = true;
        else if (C == '.' && !bDot) bDot = true;
        else return false;
    }
    return bDigits;
}

FString FString::Printf(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    FString Result = PrintfV(Format, Args);
    va_end(Args);
    return Result;
}

FString FString::PrintfV(const char* Format, va_list Args)
{
    va_list Copy;
    va_copy(Copy, Args);
    const int Needed = std::vsnprintf(nullptr, 0, Format, Copy);
    va_end(Copy);
    if (Needed <= 0) return FString();
    std::string Buffer(static_cast<size_t>(Needed) + 1, '\0');
    std::vsnprintf(Buffer.data(), Buffer.size(), Format, Args);
    Buffer.resize(static_cast<size_t>(Needed));
    return FString(std::move(Buffer));
}

FString FString::FromInt(int64 Value) { return FString(std::to_string(Value)); }

FString FString::SanitizeFloat(double Value, int32 MinFractionalDigits)
{
    if (std::isnan(Value)) return FString("nan");
    if (std::isinf(Value)) return FString(Value < 0 ? "-inf" : "inf");
    std::string S = FString::Printf("%f", Value).ToStdString();
    // Drop trailing zeros but keep at least the wanted number of fractional digits.
    const size_t Dot = S.find('.');
    if (Dot != std::string::npos)
    {
        size_t Keep = S.size();
        while (Keep > Dot + 1 + static_cast<size_t>(std::max(0, MinFractionalDigits)) && S[Keep - 1] == '0') --Keep;
        S.resize(Keep);
        if (S.back() == '.') S.pop_back();
    }
    if (S == "-0" || S.rfind("-0.", 0) == 0)
    {
        bool bAllZero = true;
        for (char C : S) if (C != '-' && C != '0' && C != '.') bAllZero = false;
        if (bAllZero) S.erase(0, 1);
    }
    return FString(std::move(S));
}

FString FString::Join(const TArray<FString>& Parts, const char* Separator)
{
    FString Result;
    for (int32 I = 0; I < Parts.Num(); ++I)
    {
        if (I > 0) Result += Separator;
        Result += Parts[I];
    }
    return Result;
}

uint32 GetTypeHash(const FString& S)
{
    // FNV-1a over the case-folded bytes, so that strings equal under operator== hash alike.
    uint32 Hash = 2166136261u;
    for (char C : S.Data)
    {
        Hash ^= static_cast<unsigned char>(FoldCase(C));
        Hash *= 16777619u;
    }
    return Hash;
}

namespace LexConv
{
bool TryParseInt64(const FString& Text, int64& Out)
{
    const FString T = Text.TrimStartAndEnd();
    if (T.IsEmpty()) return false;
    errno = 0;
    char* End = nullptr;
    const long long V = std::strtoll(*T, &End, 10);
    if (errno != 0 || End == *T || *End != '\0') return false;
    Out = V;
    return true;
}

bool TryParseDouble(const FString& Text, double& Out)
{
    const FString T = Text.TrimStartAndEnd();
    if (T.IsEmpty()) return false;
    char* End = nullptr;
    const double V = std::strtod(*T, &End);
    if (End == *T || *End != '\0') return false;
    Out = V;
    return true;
}
}

namespace StringConv
{
std::u32string Utf8ToUtf32(const FString& Str)
{
    std::u32string Out;
    const std::string& S = Str.ToStdString();
    for (size_t I = 0; I < S.size();)
    {
        const unsigned char C = static_cast<unsigned char>(S[I]);
        char32_t Cp = 0xFFFD;
        size_t Extra = 0;
        if (C < 0x80) { Cp = C; }
        else if ((C >> 5) == 0x6) { Cp = C & 0x1F; Extra = 1; }
        else if ((C >> 4) == 0xE) { Cp = C & 0x0F; Extra = 2; }
        else if ((C >> 3) == 0x1E) { Cp = C & 0x07; Extra = 3; }
        else { Out += 0xFFFD; ++I; continue; }
        bool bValid = true;
        for (size_t K = 1; K <= Extra; ++K)
        {
            if (I + K >= S.size()) { bValid = false; break; }
            const unsigned char CC = static_cast<unsigned char>(S[I + K]);
            if ((CC >> 6) != 0x2) { bValid = false; break; }
            Cp = (Cp << 6) | (CC & 0x3F);
        }
        if (!bValid) { Out += 0xFFFD; ++I; continue; }
        Out += Cp;
        I += Extra + 1;
    }
    return Out;
}

FString Utf32ToUtf8(const std::u32string& Str)
{
    std::string Out;
    for (char32_t Cp : Str)
    {
        if (Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) Cp = 0xFFFD;
        if (Cp < 0x80) Out += static_cast<char>(Cp);
        else if (Cp < 0x800) { Out += static_cast<char>(0xC0 | (Cp >> 6)); Out += static_cast<char>(0x80 | (Cp & 0x3F)); }
        else if (Cp < 0x10000)
        {
            Out += static_cast<char>(0xE0 | (Cp >> 12));
            Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (Cp & 0x3F));
        }
        else
        {
            Out += static_cast<char>(0xF0 | (Cp >> 18));
            Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
            Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (Cp & 0x3F));
        }
    }
    return FString(std::move(Out));
}

std::u16string Utf8ToUtf16(const FString& Str)
{
    std::u16string Out;
    for (char32_t Cp : Utf8ToUtf32(Str))
    {
        if (Cp >= 0x10000)
        {
            Cp -= 0x10000;
            Out += static_cast<char16_t>(0xD800 + (Cp >> 10));
            Out += static_cast<char16_t>(0xDC00 + (Cp & 0x3FF));
        }
        else Out += static_cast<char16_t>(Cp);
    }
    return Out;
}

FString Utf16ToUtf8(const std::u16string& Str)
{
    std::u32string Wide;
    for (size_t I = 0; I < Str.size(); ++I)
    {
        const char16_t C = Str[I];
        if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Str.size() && Str[I + 1] >= 0xDC00 && Str[I + 1] <= 0xDFFF)
        {
            Wide += static_cast<char32_t>(0x10000 + ((C - 0xD800) << 10) + (Str[I + 1] - 0xDC00));
            ++I;
        }
        else if (C >= 0xD800 && C <= 0xDFFF) Wide += 0xFFFD;
        else Wide += C;
    }
    return Utf32ToUtf8(Wide);
}

bool HasNonAscii(const FString& Str)
{
    for (char C : Str.ToStdString())
        if (static_cast<unsigned char>(C) > 127) return true;
    return false;
}
}
