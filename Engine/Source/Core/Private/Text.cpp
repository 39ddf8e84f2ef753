/*
 * Implements FText as a handle to shared, constant data, together with number formatting, pattern
 * substitution and a textual form that can be written and read back. Numbers are first turned into
 * plain digit strings, and Assemble then applies sign, padding and grouping. Both Format overloads
 * that look up arguments feed one scanner, FormatImpl, through a lookup callback. Results of
 * formatting, joining or changing case are plain texts without namespace or key. WriteToBuffer and
 * ReadFromBuffer agree on the same macro-like notation.
 */
#include "Internationalization/Text.h"
#include "Math/UnrealMathUtility.h"
#include "Misc/CString.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Filled in by the functions that create it and then held through pointers to const, so copies of
// a text can share it without locking or copying strings.
struct FText::FData
{
    FString Display;
    FString Namespace;
    FString Key;
    bool bLocalizable = false;
    bool bCultureInvariant = false;
};

namespace
{
const std::shared_ptr<const FText::FData>& EmptyData()
{
    // Default-constructed texts share this one object, so IdenticalTo settles them by comparing
    // pointers.
    static const std::shared_ptr<const FText::FData> Empty = std::make_shared<FText::FData>();
    return Empty;
}

std::shared_ptr<const FText::FData> MakeData(FString Display, bool bCultureInvariant)
{
    auto Data = std::make_shared<FText::FData>();
    Data->Display = std::move(Display);
    Data->bCultureInvariant = bCultureInvariant;
    return Data;
}

// Digits with "," every three places from the right.
std::string Group(const std::string& Digits)
{
    std::string Out;
    const size_t N = Digits.size();
    for (size_t I = 0; I < N; ++I)
    {
        // A comma goes in wherever the number of digits left is a multiple of three: "1234567"
        // gets one with 6 left and one with 3 left, giving "1,234,567". The test for I > 0 keeps
        // "123" from starting with a comma.
        if (I > 0 && (N - I) % 3 == 0) Out += ',';
        Out += Digits[I];
    }
    return Out;
}

// Writes a sign and the integral and fractional digits with the options applied.
FString Assemble(bool bNegative, std::string Integral, std::string Fraction, const FNumberFormattingOptions& Options)
{
    // Negative limits count as 0. Trailing zeros go only down to the minimum, and shorter
    // fractions are filled up to it: "50" becomes "5" with a minimum of 0 and "500" with 3.
    const size_t MinFrac = static_cast<size_t>(FMath::Max(0, Options.MinimumFractionalDigits));
    while (Fraction.size() > MinFrac && Fraction.back() == '0') Fraction.pop_back();
    if (Fraction.size() < MinFrac) Fraction.append(MinFrac - Fraction.size(), '0');
    // Leading zeros go, then the integral part is padded to its minimum and cut to its maximum.
    const size_t FirstNonZero = Integral.find_first_not_of('0');
    // A zero integral part becomes empty here, so 0.5 is written as ".5" with a minimum of 0
    // integral digits and as "0.5" with 1.
    std::string Whole = FirstNonZero == std::string::npos ? std::string() : Integral.substr(FirstNonZero);
    const size_t MinInt = static_cast<size_t>(FMath::Max(0, Options.MinimumIntegralDigits));
    if (Whole.size() < MinInt) Whole = std::string(MinInt - Whole.size(), '0') + Whole;
    const size_t MaxInt = static_cast<size_t>(FMath::Max(0, Options.MaximumIntegralDigits));
    // Cutting keeps the low digits: 12345 with a maximum of 3 becomes "345".
    if (Whole.size() > MaxInt) Whole = Whole.substr(Whole.size() - MaxInt);
    Integral = std::move(Whole);
    // Both parts can be empty, for example for 0 with minimums of 0; one digit is still written.
    if (Integral.empty() && Fraction.empty()) Integral.assign(1, '0');
    // Judged from the final digits, so a small negative number that rounds to nothing is not
    // written as "-0". With AlwaysSign it gets a plus instead.
    const bool bZero = Integral.find_first_not_of('0') == std::string::npos && Fraction.find_first_not_of('0') == std::string::npos;
    std::string Out;
    if (bNegative && !bZero) Out += '-';
    else if (Options.AlwaysSign) Out += '+';
    // Grouping comes after padding, so padding zeros are grouped too: 5 with a minimum of 4 digits
    // gives "0,005".
    Out += Options.UseGrouping ? Group(Integral) : Integral;
    if (!Fraction.empty())
    {
        Out += '.';
        Out += Fraction;
    }
    return FString(std::move(Out));
}

FString FormatInteger(bool bNegative, uint64 Magnitude, const FNumberFormattingOptions& Options)
{
    return Assemble(bNegative, std::to_string(Magnitude), std::string(), Options);
}

FString FormatDouble(double Value, const FNumberFormattingOptions& Options)
{
    if (std::isnan(Value)) return FString("NaN");
    if (std::isinf(Value)) return FString(Value < 0 ? "-Infinity" : "Infinity");
    // At most 15 decimals are computed. A larger requested minimum is filled with zeros by
    // Assemble.
    const int32 Digits = FMath::Clamp(Options.MaximumFractionalDigits, 0, 15);
    // The sign is set aside and the rest works on the magnitude; signbit also reports negative
    // zero, which Assemble writes without a minus.
    const bool bNegative = std::signbit(Value);
    double Magnitude = std::fabs(Value);
    // HalfToEven is left to printf below. The other modes shift the wanted decimals in front of
    // the point, round to a whole number and shift back.
    if (Options.RoundingMode != ERoundingMode::HalfToEven)
    {
        const double Scale = std::pow(10.0, Digits);
        const double Scaled = Magnitude * Scale;
        double Rounded = Scaled;
        switch (Options.RoundingMode)
        {
        // With no decimals, 2.5 gives floor(3.0) = 3 here and ceil(2.0) = 2 in the next case.
        case ERoundingMode::HalfFromZero: Rounded = std::floor(Scaled + 0.5); break;
        case ERoundingMode::HalfToZero: Rounded = std::ceil(Scaled - 0.5); break;
        case ERoundingMode::FromZero: Rounded = std::ceil(Scaled); break;
        case ERoundingMode::ToZero: Rounded = std::floor(Scaled); break;
        // The magnitude has lost its sign, so the directions swap for negative values: -2.5 uses
        // ceil(2.5) = 3 and ends as -3.
        case ERoundingMode::ToNegativeInfinity: Rounded = bNegative ? std::ceil(Scaled) : std::floor(Scaled); break;
        case ERoundingMode::ToPositiveInfinity: Rounded = bNegative ? std::floor(Scaled) : std::ceil(Scaled); break;
        case ERoundingMode::HalfToEven: break;
        }
        Magnitude = Rounded / Scale;
    }
    // printf rounds the exact binary value, half-way cases to even.
    char Buffer[400];
    // The largest double has 309 integral digits; with the point and 15 decimals that makes 325
    // characters, which fits.
    std::snprintf(Buffer, sizeof(Buffer), "%.*f", Digits, Magnitude);
    const std::string Text(Buffer);
    // With 0 decimals printf writes no point. substr(0, npos) then takes the whole text, and the
    // fraction is empty.
    const size_t Dot = Text.find('.');
    return Assemble(bNegative, Text.substr(0, Dot), Dot == std::string::npos ? std::string() : Text.substr(Dot + 1), Options);
}

bool IsFormatWhitespace(char C) { return FChar::IsWhitespace(C); }

// Reads a quoted string with backslash escapes at P; false when it does not close.
bool ReadQuoted(const TCHAR*& P, FString& Out)
{
    // P may already have moved when this fails, so callers that need the old position pass a copy.
    // Out is written only on success.
    if (*P != '"') return false;
    ++P;
    std::string Text;
    while (*P && *P != '"')
    {
        // A backslash right before the terminator is taken as an ordinary character; treating it
        // as an escape would step past the end of the text.
        if (*P == '\\' && P[1])
        {
            ++P;
            switch (*P)
            {
            case 'n': Text += '\n'; break;
            case 'r': Text += '\r'; break;
            case 't': Text += '\t'; break;
            // Any other escaped character stands for itself, which covers the quote and the
            // backslash.
            default: Text += *P;
            }
            ++P;
            continue;
        }
        Text += *P++;
    }
    if (*P != '"') return false;
    ++P;
    Out = FString(std::move(Text));
    return true;
}

void SkipSpaces(const TCHAR*& P)
{
    while (FChar::IsWhitespace(*P)) ++P;
}

// Reads "MACRO(" "a", "b" ... ")" with Count quoted arguments.
bool ReadMacro(const TCHAR*& P, const char* Macro, FString* Out, int32 Count)
{
    const size_t Len = std::strlen(Macro);
    if (std::strncmp(P, Macro, Len) != 0) return false;
    // Parsing runs on a copy, so P moves only when the whole macro matches. Entries of Out may
    // already be filled when it fails.
    const TCHAR* Q = P + Len;
    SkipSpaces(Q);
    // The increment can step past the terminator, but the comparison has failed by then and Q is
    // not read again.
    if (*Q++ != '(') return false;
    for (int32 I = 0; I < Count; ++I)
    {
        SkipSpaces(Q);
        if (!ReadQuoted(Q, Out[I])) return false;
        SkipSpaces(Q);
        // A comma is required between arguments but not after the last, so the number of arguments
        // must be exactly Count.
        if (I + 1 < Count && *Q++ != ',') return false;
    }
    if (*Q++ != ')') return false;
    P = Q;
    return true;
}

void AppendQuoted(FString& Out, const FString& Value)
{
    Out += '"';
    // Escaped because ReadQuoted ends at the first quote without a backslash.
    Out += Value.ReplaceCharWithEscapedChar();
    Out += '"';
}
}

// FNumberFormattingOptions

const FNumberFormattingOptions& FNumberFormattingOptions::DefaultWithGrouping()
{
    static const FNumberFormattingOptions Options;
    return Options;
}

const FNumberFormattingOptions& FNumberFormattingOptions::DefaultNoGrouping()
{
    static const FNumberFormattingOptions Options = FNumberFormattingOptions().SetUseGrouping(false);
    return Options;
}

// FText

FText::FText() : Data(EmptyData()) {}

const FText& FText::GetEmpty()
{
    static const FText Empty;
    return Empty;
}

FText FText::FromString(const FString& String) { return FText(MakeData(String, false)); }
FText FText::FromString(FString&& String) { return FText(MakeData(std::move(String), false)); }
FText FText::AsCultureInvariant(const FString& String) { return FText(MakeData(String, true)); }
FText FText::AsCultureInvariant(FString&& String) { return FText(MakeData(std::move(String), true)); }

FText FText::AsLocalizable_Advanced(const TCHAR* Namespace, const TCHAR* Key, const TCHAR* String)
{
    auto Data = std::make_shared<FData>();
    Data->Display = FString(String);
    Data->Namespace = FString(Namespace);
    Data->Key = FString(Key);
    Data->bLocalizable = true;
    return FText(std::move(Data));
}

FText FText::AsNumber(int64 Value, const FNumberFormattingOptions* Options)
{
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude
    // 9223372036854775808 does not fit in int64.
    const uint64 Magnitude = Value < 0 ? 0 - static_cast<uint64>(Value) : static_cast<uint64>(Value);
    return FromString(FormatInteger(Value < 0, Magnitude, Options ? *Options : FNumberFormattingOptions::DefaultWithGrouping()));
}

FText FText::AsNumber(uint64 Value, const FNumberFormattingOptions* Options)
{
    return FromString(FormatInteger(false, Value, Options ? *Options : FNumberFormattingOptions::DefaultWithGrouping()));
}

FText FText::AsNumber(double Value, const FNumberFormattingOptions* Options)
{
    return FromString(FormatDouble(Value, Options ? *Options : FNumberFormattingOptions::DefaultWithGrouping()));
}

FText FText::AsPercent(double Value, const FNumberFormattingOptions* Options)
{
    // The value is a ratio: 0.25 is formatted as 25 before the sign is added. The rounding options
    // thus apply to the percentage.
    return FromString(FormatDouble(Value * 100.0, Options ? *Options : FNumberFormattingOptions::DefaultWithGrouping()) + "%");
}

// Copies the pattern in one pass and replaces "{name}" by the argument that Lookup finds in
// Context. Inserted values are not scanned again, so braces inside an argument stay as they are.
FText FText::FormatImpl(const FText& Fmt, const FFormatArgumentValue* (*Lookup)(const void*, std::string_view), const void* Context)
{
    const std::string_view S = Fmt.ToString().View();
    std::string Out;
    for (size_t I = 0; I < S.size();)
    {
        const char C = S[I];
        // A backtick escapes a brace or another backtick: "`{0`}" gives "{0}" as literal text.
        // Before other characters it is copied like any character.
        if (C == '`' && I + 1 < S.size() && (S[I + 1] == '{' || S[I + 1] == '}' || S[I + 1] == '`'))
        {
            Out += S[I + 1];
            I += 2;
            continue;
        }
        if (C == '{')
        {
            // The search stops at the next brace of either kind. In "{a{0}" the first brace meets
            // another opening one and is copied, and "{0}" is still replaced.
            const size_t Close = S.find_first_of("{}", I + 1);
            if (Close != std::string_view::npos && S[Close] == '}')
            {
                const std::string_view Name = S.substr(I + 1, Close - I - 1);
                // A name without an argument is not an error: the brace is copied and the
                // placeholder shows up unchanged in the result.
                if (const FFormatArgumentValue* Arg = Lookup(Context, Name))
                {
                    Out += Arg->ToFormattedString().ToStdString();
                    I = Close + 1;
                    continue;
                }
            }
        }
        Out += C;
        ++I;
    }
    return FromString(FString(std::move(Out)));
}

FText FText::Format(const FText& Fmt, const FFormatOrderedArguments& Arguments)
{
    return FormatImpl(
        Fmt,
        [](const void* Context, std::string_view Name) -> const FFormatArgumentValue* {
            const auto& Args = *static_cast<const FFormatOrderedArguments*>(Context);
            // Nine digits reach at most 999999999, so Index cannot overflow int32. Empty braces do
            // not count as an argument.
            if (Name.empty() || Name.size() > 9) return nullptr;
            int32 Index = 0;
            for (char C : Name)
            {
                if (!FChar::IsDigit(C)) return nullptr;
                Index = Index * 10 + (C - '0');
            }
            // The array is passed by pointer and outlives the call to FormatImpl, so returning the
            // address of an element is sound.
            return Args.IsValidIndex(Index) ? &Args[Index] : nullptr;
        },
        &Arguments);
}

FText FText::Format(const FText& Fmt, const FFormatNamedArguments& Arguments)
{
    return FormatImpl(
        Fmt,
        [](const void* Context, std::string_view Name) -> const FFormatArgumentValue* {
            return static_cast<const FFormatNamedArguments*>(Context)->Find(FString(Name));
        },
        &Arguments);
}

FText FText::Format(const FText& Fmt, std::initializer_list<FFormatArgumentValue> Arguments)
{
    FFormatOrderedArguments Args;
    for (const FFormatArgumentValue& Arg : Arguments) Args.Add(Arg);
    return Format(Fmt, Args);
}

FText FText::Join(const FText& Delimiter, const TArray<FText>& Texts)
{
    FString Out;
    for (int32 I = 0; I < Texts.Num(); ++I)
    {
        // The delimiter goes between texts, not after the last; an empty array gives an empty
        // text.
        if (I > 0) Out += Delimiter.ToString();
        Out += Texts[I].ToString();
    }
    return FromString(std::move(Out));
}

const FString& FText::ToString() const { return Data->Display; }

FString FText::BuildSourceString() const { return Data->Display; }

bool FText::IsEmptyOrWhitespace() const
{
    for (char C : ToString().View())
        if (!IsFormatWhitespace(C)) return false;
    return true;
}

bool FText::IsCultureInvariant() const { return Data->bCultureInvariant; }
bool FText::ShouldGatherForLocalization() const { return Data->bLocalizable && !Data->Display.IsEmpty(); }

bool FText::EqualTo(const FText& Other, ETextComparisonLevel::Type) const
{
    // The comparison level has no influence: the displayed strings are compared with case.
    return ToString().Equals(Other.ToString(), ESearchCase::CaseSensitive);
}

bool FText::EqualToCaseIgnored(const FText& Other) const { return ToString().Equals(Other.ToString(), ESearchCase::IgnoreCase); }

int32 FText::CompareTo(const FText& Other, ETextComparisonLevel::Type) const
{
    return ToString().Compare(Other.ToString(), ESearchCase::CaseSensitive);
}

int32 FText::CompareToCaseIgnored(const FText& Other) const { return ToString().Compare(Other.ToString(), ESearchCase::IgnoreCase); }

bool FText::IdenticalTo(const FText& Other) const
{
    // Copies of one text share their data and are identical at once. Localizable texts created
    // separately never are, even with equal namespace, key and string; the others must agree in
    // the culture flag and the string.
    if (Data == Other.Data) return true;
    if (Data->bLocalizable || Other.Data->bLocalizable) return false;
    return Data->bCultureInvariant == Other.Data->bCultureInvariant && EqualTo(Other);
}

// These go through FromString, so the result is neither localizable nor culture invariant,
// whatever the source was.
FText FText::ToUpper() const { return FromString(ToString().ToUpper()); }
FText FText::ToLower() const { return FromString(ToString().ToLower()); }
FText FText::TrimPreceding(const FText& Text) { return FromString(Text.ToString().TrimStart()); }
FText FText::TrimTrailing(const FText& Text) { return FromString(Text.ToString().TrimEnd()); }
FText FText::TrimPrecedingAndTrailing(const FText& Text) { return FromString(Text.ToString().TrimStartAndEnd()); }

FString FFormatArgumentValue::ToFormattedString() const
{
    switch (Type)
    {
    // Numbers use the default options with grouping, so the integer 1234 appears as "1,234" in a
    // formatted text.
    case EType::Int: return FText::AsNumber(IntValue).ToString();
    case EType::UInt: return FText::AsNumber(UIntValue).ToString();
    case EType::Float:
    case EType::Double: return FText::AsNumber(DoubleValue).ToString();
    case EType::Text: return TextValue.ToString();
    }
    return FString();
}

// FTextInspector

TOptional<FString> FTextInspector::GetNamespace(const FText& Text)
{
    // Unset means not localizable, whereas a localizable text with an empty namespace returns a
    // set, empty string. WriteToBuffer relies on this difference.
    if (!Text.Data->bLocalizable) return TOptional<FString>();
    return TOptional<FString>(Text.Data->Namespace);
}

TOptional<FString> FTextInspector::GetKey(const FText& Text)
{
    if (!Text.Data->bLocalizable) return TOptional<FString>();
    return TOptional<FString>(Text.Data->Key);
}

// The pointer leads into the shared data and is valid only while some FText still holds it.
const FString* FTextInspector::GetSourceString(const FText& Text) { return &Text.Data->Display; }

// FTextStringHelper

void FTextStringHelper::WriteToBuffer(FString& Out, const FText& Value, bool)
{
    const TOptional<FString> Namespace = FTextInspector::GetNamespace(Value);
    // A set namespace implies a localizable text, so GetKey is set as well and its value can be
    // taken without a test.
    if (Namespace.IsSet())
    {
        Out += "NSLOCTEXT(";
        AppendQuoted(Out, Namespace.GetValue());
        Out += ", ";
        AppendQuoted(Out, FTextInspector::GetKey(Value).GetValue());
        Out += ", ";
        AppendQuoted(Out, Value.ToString());
        Out += ")";
    }
    else if (Value.IsCultureInvariant())
    {
        Out += "INVTEXT(";
        AppendQuoted(Out, Value.ToString());
        Out += ")";
    }
    else AppendQuoted(Out, Value.ToString());
}

// Reads one text in the notation of WriteToBuffer, or LOCTEXT, and returns the position after it.
// Null means failure, and OutValue is then unchanged.
const TCHAR* FTextStringHelper::ReadFromBuffer(const TCHAR* Buffer, FText& OutValue, const TCHAR* TextNamespace, bool bRequiresQuotes)
{
    if (!Buffer) return nullptr;
    const TCHAR* P = Buffer;
    SkipSpaces(P);
    FString Parts[3];
    // Once a macro name matches, the rest must parse: text such as "LOCTEXT is missing" fails
    // instead of being read as plain text.
    if (std::strncmp(P, "NSLOCTEXT", 9) == 0)
    {
        if (!ReadMacro(P, "NSLOCTEXT", Parts, 3)) return nullptr;
        OutValue = FText::AsLocalizable_Advanced(*Parts[0], *Parts[1], *Parts[2]);
        return P;
    }
    if (std::strncmp(P, "LOCTEXT", 7) == 0)
    {
        if (!ReadMacro(P, "LOCTEXT", Parts, 2)) return nullptr;
        // LOCTEXT carries no namespace of its own, so the caller's is used, or an empty one when
        // that is null.
        OutValue = FText::AsLocalizable_Advanced(TextNamespace ? TextNamespace : "", *Parts[0], *Parts[1]);
        return P;
    }
    if (std::strncmp(P, "INVTEXT", 7) == 0)
    {
        if (!ReadMacro(P, "INVTEXT", Parts, 1)) return nullptr;
        OutValue = FText::AsCultureInvariant(Parts[0]);
        return P;
    }
    if (*P == '"')
    {
        if (!ReadQuoted(P, Parts[0])) return nullptr;
        OutValue = FText::FromString(Parts[0]);
        return P;
    }
    if (bRequiresQuotes) return nullptr;
    // Unquoted input is taken whole from Buffer, not from P, so leading blanks are kept and the
    // returned position is the end of the buffer.
    OutValue = FText::FromString(FString(Buffer));
    return Buffer + std::strlen(Buffer);
}
