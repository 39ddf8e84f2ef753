#include "Containers/UnrealString.h"
#include "Misc/CString.h"
#include "Misc/Crc.h"

#include "Utf8Internal.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
char FoldCase(char C) { return FChar::ToLower(C); }

bool CharsEqual(char A, char B, ESearchCase::Type Case)
{
    return Case == ESearchCase::CaseSensitive ? A == B : FoldCase(A) == FoldCase(B);
}

bool IsSpace(char C) { return FChar::IsWhitespace(C); }

// Splits Text at any of Delims (the longest delimiter matching at a position wins).
int32 SplitAtDelimiters(const std::string& Text, const std::vector<std::string_view>& Delims, bool bCullEmpty,
                        TArray<FString>& OutArray)
{
    OutArray.Reset();
    size_t PieceStart = 0;
    size_t I = 0;
    while (I < Text.size())
    {
        size_t MatchLen = 0;
        for (std::string_view D : Delims)
            if (!D.empty() && D.size() > MatchLen && Text.compare(I, D.size(), D) == 0) MatchLen = D.size();
        if (MatchLen == 0)
        {
            ++I;
            continue;
        }
        if (I > PieceStart || !bCullEmpty) OutArray.Add(FString(std::string_view(Text).substr(PieceStart, I - PieceStart)));
        I += MatchLen;
        PieceStart = I;
    }
    if (Text.size() > PieceStart || !bCullEmpty) OutArray.Add(FString(std::string_view(Text).substr(PieceStart)));
    return OutArray.Num();
}

bool WildcardMatch(const char* Str, const char* Pattern, ESearchCase::Type Case)
{
    // Iterative matcher with one backtrack point for the last '*'.
    const char* StarPattern = nullptr;
    const char* StarStr = nullptr;
    while (*Str)
    {
        if (*Pattern == '*')
        {
            StarPattern = ++Pattern;
            StarStr = Str;
        }
        else if (*Pattern == '?' || (*Pattern && CharsEqual(*Pattern, *Str, Case)))
        {
            ++Pattern;
            ++Str;
        }
        else if (StarPattern)
        {
            Pattern = StarPattern;
            Str = ++StarStr;
        }
        else return false;
    }
    while (*Pattern == '*') ++Pattern;
    return *Pattern == '\0';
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

FString& FString::AppendInt(int64 Value)
{
    // Name numbers and keys are appended this way in bulk: no temporary string.
    char Buffer[24];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    Data.append(Buffer, Result.ptr);
    return *this;
}

FString& FString::Appendf(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    Append(PrintfV(Format, Args));
    va_end(Args);
    return *this;
}

bool FString::Equals(const FString& Other, ESearchCase::Type Case) const
{
    if (Data.size() != Other.Data.size()) return false;
    if (Case == ESearchCase::CaseSensitive) return Data == Other.Data;
    for (size_t I = 0; I < Data.size(); ++I)
        if (FoldCase(Data[I]) != FoldCase(Other.Data[I])) return false;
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
    if (Prefix.Data.size() > Data.size()) return false;
    for (size_t I = 0; I < Prefix.Data.size(); ++I)
        if (!CharsEqual(Data[I], Prefix.Data[I], Case)) return false;
    return true;
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type Case) const
{
    if (Suffix.Data.size() > Data.size()) return false;
    const size_t Offset = Data.size() - Suffix.Data.size();
    for (size_t I = 0; I < Suffix.Data.size(); ++I)
        if (!CharsEqual(Data[Offset + I], Suffix.Data[I], Case)) return false;
    return true;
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

bool FString::MatchesWildcard(const FString& Wildcard, ESearchCase::Type Case) const
{
    return WildcardMatch(Data.c_str(), Wildcard.Data.c_str(), Case);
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

bool FString::Split(const FString& Delim, FString* OutLeft, FString* OutRight, ESearchCase::Type Case,
                    ESearchDir::Type Dir) const
{
    const int32 Pos = Find(Delim, Case, Dir);
    if (Pos == INDEX_NONE) return false;
    // Copy first: an output may be this string itself.
    FString LeftPart = Left(Pos);
    FString RightPart = Mid(Pos + Delim.Len());
    if (OutLeft) *OutLeft = std::move(LeftPart);
    if (OutRight) *OutRight = std::move(RightPart);
    return true;
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const char* Delim, bool bCullEmpty) const
{
    const std::string D = Delim ? Delim : "";
    if (D.empty())
    {
        const FString Copy = *this;
        OutArray.Reset();
        if (!Copy.IsEmpty() || !bCullEmpty) OutArray.Add(Copy);
        return OutArray.Num();
    }
    const std::string Copy = Data;
    return SplitAtDelimiters(Copy, {D}, bCullEmpty, OutArray);
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const char* const* Delims, int32 NumDelims, bool bCullEmpty) const
{
    std::vector<std::string_view> List;
    for (int32 I = 0; Delims && I < NumDelims; ++I)
        if (Delims[I]) List.emplace_back(Delims[I]);
    const std::string Copy = Data;
    return SplitAtDelimiters(Copy, List, bCullEmpty, OutArray);
}

int32 FString::ParseIntoArrayWS(TArray<FString>& OutArray, const char* ExtraDelim, bool bCullEmpty) const
{
    std::vector<std::string_view> List = {" ", "\t", "\r", "\n", ""};
    if (ExtraDelim && *ExtraDelim) List.back() = ExtraDelim;
    const std::string Copy = Data;
    return SplitAtDelimiters(Copy, List, bCullEmpty, OutArray);
}

int32 FString::ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty) const
{
    const std::string Copy = Data;
    return SplitAtDelimiters(Copy, {"\r\n", "\r", "\n"}, bCullEmpty, OutArray);
}

FString FString::Replace(const FString& From, const FString& To, ESearchCase::Type Case) const
{
    FString Result = *this;
    Result.ReplaceInline(From, To, Case);
    return Result;
}

int32 FString::ReplaceInline(const FString& From, const FString& To, ESearchCase::Type Case)
{
    if (From.IsEmpty() || IsEmpty()) return 0;
    std::string Result;
    int32 Count = 0;
    int32 Pos = 0;
    while (true)
    {
        const int32 Found = Find(From, Case, ESearchDir::FromStart, Pos);
        if (Found == INDEX_NONE) break;
        Result.append(Data, static_cast<size_t>(Pos), static_cast<size_t>(Found - Pos));
        Result += To.Data;
        Pos = Found + From.Len();
        ++Count;
    }
    if (Count == 0) return 0;
    Result.append(Data, static_cast<size_t>(Pos), std::string::npos);
    Data = std::move(Result);
    return Count;
}

FString FString::ReplaceCharWithEscapedChar() const
{
    std::string Out;
    Out.reserve(Data.size());
    for (char C : Data)
    {
        switch (C)
        {
        case '\\': Out += "\\\\"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        case '\'': Out += "\\'"; break;
        case '"': Out += "\\\""; break;
        default: Out += C;
        }
    }
    return FString(std::move(Out));
}

void FString::ReplaceCharInline(char From, char To, ESearchCase::Type Case)
{
    for (char& C : Data)
        if (CharsEqual(C, From, Case)) C = To;
}

void FString::InsertAt(int32 Index, char C)
{
    Data.insert(Data.begin() + std::clamp(Index, 0, Len()), C);
}

void FString::InsertAt(int32 Index, const FString& Str)
{
    Data.insert(static_cast<size_t>(std::clamp(Index, 0, Len())), Str.Data);
}

void FString::RemoveAt(int32 Index, int32 Count, bool bAllowShrinking)
{
    if (Index < 0 || Index >= Len() || Count <= 0) return;
    Data.erase(static_cast<size_t>(Index), static_cast<size_t>(std::min(Count, Len() - Index)));
    if (bAllowShrinking && Data.capacity() > 2 * Data.size() + 32) Data.shrink_to_fit();
}

bool FString::RemoveFromStart(const FString& Prefix, ESearchCase::Type Case)
{
    if (Prefix.IsEmpty() || !StartsWith(Prefix, Case)) return false;
    Data.erase(0, Prefix.Data.size());
    return true;
}

bool FString::RemoveFromEnd(const FString& Suffix, ESearchCase::Type Case)
{
    if (Suffix.IsEmpty() || !EndsWith(Suffix, Case)) return false;
    Data.resize(Data.size() - Suffix.Data.size());
    return true;
}

FString FString::Reverse() const
{
    std::string Out(Data.size(), '\0');
    size_t Write = Data.size();
    for (size_t Pos = 0; Pos < Data.size();)
    {
        const size_t Start = Pos;
        TW::Utf8::Decode(Data, Pos);
        const size_t Count = Pos - Start;
        Write -= Count;
        Data.copy(Out.data() + Write, Count, Start);
    }
    return FString(std::move(Out));
}

FString FString::ToUpper() const
{
    FString R = *this;
    R.ToUpperInline();
    return R;
}

FString FString::ToLower() const
{
    FString R = *this;
    R.ToLowerInline();
    return R;
}

void FString::ToUpperInline()
{
    for (char& C : Data) C = FChar::ToUpper(C);
}

void FString::ToLowerInline()
{
    for (char& C : Data) C = FChar::ToLower(C);
}

FString FString::TrimStart() const
{
    size_t I = 0;
    while (I < Data.size() && IsSpace(Data[I])) ++I;
    return FString(Data.substr(I));
}

FString FString::TrimEnd() const
{
    size_t N = Data.size();
    while (N > 0 && IsSpace(Data[N - 1])) --N;
    return FString(Data.substr(0, N));
}

FString FString::TrimStartAndEnd() const { return TrimStart().TrimEnd(); }

FString FString::TrimQuotes(bool* bQuotesRemoved) const
{
    const bool bQuoted = Data.size() >= 2 && Data.front() == '"' && Data.back() == '"';
    if (bQuotesRemoved) *bQuotesRemoved = bQuoted;
    return bQuoted ? FString(Data.substr(1, Data.size() - 2)) : *this;
}

FString FString::TrimChar(char C, bool* bCharRemoved) const
{
    size_t Start = 0;
    size_t End = Data.size();
    if (Start < End && Data[Start] == C) ++Start;
    if (End > Start && Data[End - 1] == C) --End;
    if (bCharRemoved) *bCharRemoved = Start != 0 || End != Data.size();
    return FString(Data.substr(Start, End - Start));
}

FString FString::LeftPad(int32 Count) const
{
    const int32 Pad = Count - Len();
    return Pad > 0 ? FString(Pad, ' ') + *this : *this;
}

FString FString::RightPad(int32 Count) const
{
    const int32 Pad = Count - Len();
    return Pad > 0 ? *this + FString(Pad, ' ') : *this;
}

bool FString::IsNumeric() const { return FCString::IsNumeric(Data.c_str()); }

bool FString::ToBool() const { return FCString::ToBool(Data.c_str()); }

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
    if (!Format) return FString();
    char Small[256];
    va_list Copy;
    va_copy(Copy, Args);
    const int Needed = std::vsnprintf(Small, sizeof(Small), Format, Copy);
    va_end(Copy);
    if (Needed <= 0) return FString();
    if (static_cast<size_t>(Needed) < sizeof(Small)) return FString(std::string(Small, static_cast<size_t>(Needed)));
    std::string Buffer(static_cast<size_t>(Needed) + 1, '\0');
    std::vsnprintf(Buffer.data(), Buffer.size(), Format, Args);
    Buffer.resize(static_cast<size_t>(Needed));
    return FString(std::move(Buffer));
}

FString FStringFormatArg::ToFormattedString() const
{
    switch (Type)
    {
    case Int: return FString(std::to_string(IntValue));
    case UInt: return FString(std::to_string(UIntValue));
    case Double: return FString::Printf("%f", DoubleValue);
    case String:
    case StringLiteral: return StringValue;
    }
    return FString();
}

namespace
{
// Writes Format with each "{Name}" replaced by Lookup(Name); unknown names stay as written.
template <typename LookupT>
FString FormatWith(const char* Format, LookupT&& Lookup)
{
    std::string Out;
    const std::string_view Fmt = Format ? Format : "";
    size_t I = 0;
    while (I < Fmt.size())
    {
        const size_t Open = Fmt.find('{', I);
        if (Open == std::string_view::npos)
        {
            Out.append(Fmt.substr(I));
            break;
        }
        Out.append(Fmt.substr(I, Open - I));
        const size_t Close = Fmt.find('}', Open + 1);
        if (Close == std::string_view::npos)
        {
            Out.append(Fmt.substr(Open));
            break;
        }
        const std::string_view Name = Fmt.substr(Open + 1, Close - Open - 1);
        if (Name.find('{') != std::string_view::npos)
        {
            // "{{0}": the first brace is plain text.
            Out += '{';
            I = Open + 1;
            continue;
        }
        if (const FStringFormatArg* Arg = Lookup(Name)) Out += Arg->ToFormattedString().ToStdString();
        else Out.append(Fmt.substr(Open, Close - Open + 1));
        I = Close + 1;
    }
    return FString(std::move(Out));
}
}

FString FString::Format(const char* InFormat, const FStringFormatOrderedArguments& Args)
{
    return FormatWith(InFormat, [&Args](std::string_view Name) -> const FStringFormatArg* {
        if (Name.empty() || Name.size() > 9) return nullptr;
        int32 Index = 0;
        for (char C : Name)
        {
            if (!FChar::IsDigit(C)) return nullptr;
            Index = Index * 10 + (C - '0');
        }
        return Args.IsValidIndex(Index) ? &Args[Index] : nullptr;
    });
}

FString FString::FormatNamedImpl(const char* InFormat, const void* Context,
                                 const FStringFormatArg* (*Lookup)(const void* Context, std::string_view Name))
{
    return FormatWith(InFormat, [Context, Lookup](std::string_view Name) { return Lookup(Context, Name); });
}

FString FString::FromInt(int64 Value) { return FString(std::to_string(Value)); }

FString FString::SanitizeFloat(double Value, int32 MinFractionalDigits)
{
    if (std::isnan(Value)) return FString("nan");
    if (std::isinf(Value)) return FString(Value < 0 ? "-inf" : "inf");
    if (Value == 0.0) Value = 0.0; // no negative zero
    std::string S = FString::Printf("%f", Value).ToStdString();
    const int32 MinDigits = std::max(0, MinFractionalDigits);
    const size_t Dot = S.find('.');
    if (Dot != std::string::npos)
    {
        size_t Keep = S.size();
        while (Keep > Dot + 1 && S[Keep - 1] == '0') --Keep;
        if (Keep == Dot + 1) --Keep; // drop a bare '.'
        S.resize(Keep);
    }
    if (MinDigits > 0)
    {
        size_t P = S.find('.');
        if (P == std::string::npos)
        {
            S += '.';
            P = S.size() - 1;
        }
        const size_t Have = S.size() - P - 1;
        if (Have < static_cast<size_t>(MinDigits)) S.append(static_cast<size_t>(MinDigits) - Have, '0');
    }
    // A value that prints as zero is written without its sign.
    bool bAllZero = true;
    for (char C : S)
        if (C != '-' && C != '0' && C != '.') bAllZero = false;
    if (bAllZero && !S.empty() && S[0] == '-') S.erase(0, 1);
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

FString FString::BytesToHex(const uint8* Bytes, int32 Count)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string Out;
    for (int32 I = 0; Bytes && I < Count; ++I)
    {
        Out += Digits[Bytes[I] >> 4];
        Out += Digits[Bytes[I] & 0xF];
    }
    return FString(std::move(Out));
}

uint32 GetTypeHash(const FString& S)
{
    return FCrc::Strihash_DEPRECATED(S.Len(), S.Data.data());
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
