#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "Misc/Optional.h"
#include "UObject/NameTypes.h"

#include <initializer_list>
#include <memory>
#include <string_view>

class FText;
class FFormatArgumentValue;

using FFormatOrderedArguments = TArray<FFormatArgumentValue>;
using FFormatNamedArguments = TMap<FString, FFormatArgumentValue>;

enum class ERoundingMode : uint8
{
    HalfToEven,
    HalfFromZero,
    HalfToZero,
    FromZero,
    ToZero,
    ToNegativeInfinity,
    ToPositiveInfinity,
};

namespace ETextComparisonLevel
{
enum Type { Default, Primary, Secondary, Tertiary, Quaternary, Quinary };
}

// How AsNumber writes a number. The defaults are the engine's: grouping on, at most three
// fractional digits, half-way values rounded to even.
struct FNumberFormattingOptions
{
    bool AlwaysSign = false;
    bool UseGrouping = true;
    ERoundingMode RoundingMode = ERoundingMode::HalfToEven;
    int32 MinimumIntegralDigits = 1;
    int32 MaximumIntegralDigits = 324;
    int32 MinimumFractionalDigits = 0;
    int32 MaximumFractionalDigits = 3;

    FNumberFormattingOptions& SetAlwaysSign(bool b) { AlwaysSign = b; return *this; }
    FNumberFormattingOptions& SetUseGrouping(bool b) { UseGrouping = b; return *this; }
    FNumberFormattingOptions& SetRoundingMode(ERoundingMode Mode) { RoundingMode = Mode; return *this; }
    FNumberFormattingOptions& SetMinimumIntegralDigits(int32 V) { MinimumIntegralDigits = V; return *this; }
    FNumberFormattingOptions& SetMaximumIntegralDigits(int32 V) { MaximumIntegralDigits = V; return *this; }
    FNumberFormattingOptions& SetMinimumFractionalDigits(int32 V) { MinimumFractionalDigits = V; return *this; }
    FNumberFormattingOptions& SetMaximumFractionalDigits(int32 V) { MaximumFractionalDigits = V; return *this; }

    static const FNumberFormattingOptions& DefaultWithGrouping();
    static const FNumberFormattingOptions& DefaultNoGrouping();
};

// Text shown to players. Localization is not modelled: the display string is the source string.
// A text made with a namespace and key (NSLOCTEXT / LOCTEXT) keeps them for inspection and export.
class FText
{
public:
    FText();

    static const FText& GetEmpty();
    // A text of the string as it is, not meant for localization.
    static FText FromString(const FString& String);
    static FText FromString(FString&& String);
    static FText FromName(const FName& Name) { return FromString(Name.ToString()); }
    static FText FromStringView(std::string_view View) { return FromString(FString(View)); }
    // Text that reads the same in every culture.
    static FText AsCultureInvariant(const FString& String);
    static FText AsCultureInvariant(FString&& String);
    // A localizable text: namespace, key and source string.
    static FText AsLocalizable_Advanced(const TCHAR* Namespace, const TCHAR* Key, const TCHAR* String);

    // Numbers as the "en" culture writes them: "1,234,567", "-3.142".
    static FText AsNumber(int32 Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<int64>(Value), Options); }
    static FText AsNumber(uint32 Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<int64>(Value), Options); }
    static FText AsNumber(int64 Value, const FNumberFormattingOptions* Options = nullptr);
    static FText AsNumber(uint64 Value, const FNumberFormattingOptions* Options = nullptr);
    static FText AsNumber(float Value, const FNumberFormattingOptions* Options = nullptr) { return AsNumber(static_cast<double>(Value), Options); }
    static FText AsNumber(double Value, const FNumberFormattingOptions* Options = nullptr);
    // The value times 100 with a percent sign: 0.5 -> "50%".
    static FText AsPercent(double Value, const FNumberFormattingOptions* Options = nullptr);

    // "{0}" takes ordered argument 0, "{Name}" the named argument; a backtick makes the next
    // brace or backtick plain text. Arguments that are not given stay as written.
    static FText Format(const FText& Fmt, const FFormatOrderedArguments& Arguments);
    static FText Format(const FText& Fmt, const FFormatNamedArguments& Arguments);
    static FText Format(const FText& Fmt, std::initializer_list<FFormatArgumentValue> Arguments);
    template <typename... ArgTypes>
        requires(sizeof...(ArgTypes) > 0 &&
                 !(sizeof...(ArgTypes) == 1 && (std::is_same_v<std::decay_t<ArgTypes>, FFormatOrderedArguments> || ...)) &&
                 !(sizeof...(ArgTypes) == 1 && (std::is_same_v<std::decay_t<ArgTypes>, FFormatNamedArguments> || ...)))
    static FText Format(const FText& Fmt, ArgTypes&&... Args);
    // FormatNamed(Fmt, "Name", Value, "Other", Value, ...)
    template <typename... ArgTypes>
    static FText FormatNamed(const FText& Fmt, ArgTypes&&... Args);
    static FText Join(const FText& Delimiter, const TArray<FText>& Texts);

    const FString& ToString() const;
    FString BuildSourceString() const;
    bool IsEmpty() const { return ToString().IsEmpty(); }
    bool IsEmptyOrWhitespace() const;
    bool IsCultureInvariant() const;
    bool IsTransient() const { return false; }
    bool IsFromStringTable() const { return false; }
    bool ShouldGatherForLocalization() const;

    // Compares display strings: EqualTo exactly, EqualToCaseIgnored without regard to case.
    bool EqualTo(const FText& Other, ETextComparisonLevel::Type ComparisonLevel = ETextComparisonLevel::Default) const;
    bool EqualToCaseIgnored(const FText& Other) const;
    int32 CompareTo(const FText& Other, ETextComparisonLevel::Type ComparisonLevel = ETextComparisonLevel::Default) const;
    int32 CompareToCaseIgnored(const FText& Other) const;
    // The same text: one shared instance, or both without namespace and key and equal display strings.
    bool IdenticalTo(const FText& Other) const;

    FText ToUpper() const;
    FText ToLower() const;
    static FText TrimPreceding(const FText& Text);
    static FText TrimTrailing(const FText& Text);
    static FText TrimPrecedingAndTrailing(const FText& Text);

    struct FData;

private:
    explicit FText(std::shared_ptr<const FData> InData) : Data(std::move(InData)) {}
    static FText FormatImpl(const FText& Fmt, const FFormatArgumentValue* (*Lookup)(const void*, std::string_view), const void* Context);

    std::shared_ptr<const FData> Data;

    friend class FTextInspector;
};

// A value for FText::Format: a number or a text.
class FFormatArgumentValue
{
public:
    enum class EType { Int, UInt, Float, Double, Text };

    FFormatArgumentValue() : Type(EType::Int) {}
    FFormatArgumentValue(int32 V) : Type(EType::Int), IntValue(V) {}
    FFormatArgumentValue(uint32 V) : Type(EType::UInt), UIntValue(V) {}
    FFormatArgumentValue(int64 V) : Type(EType::Int), IntValue(V) {}
    FFormatArgumentValue(uint64 V) : Type(EType::UInt), UIntValue(V) {}
    FFormatArgumentValue(float V) : Type(EType::Float), DoubleValue(V) {}
    FFormatArgumentValue(double V) : Type(EType::Double), DoubleValue(V) {}
    FFormatArgumentValue(const FText& V) : Type(EType::Text), TextValue(V) {}
    FFormatArgumentValue(FText&& V) : Type(EType::Text), TextValue(std::move(V)) {}

    EType GetType() const { return Type; }
    // The value as Format writes it (numbers as AsNumber does).
    FString ToFormattedString() const;

private:
    EType Type;
    int64 IntValue = 0;
    uint64 UIntValue = 0;
    double DoubleValue = 0.0;
    FText TextValue;
};

template <typename... ArgTypes>
    requires(sizeof...(ArgTypes) > 0 &&
             !(sizeof...(ArgTypes) == 1 && (std::is_same_v<std::decay_t<ArgTypes>, FFormatOrderedArguments> || ...)) &&
             !(sizeof...(ArgTypes) == 1 && (std::is_same_v<std::decay_t<ArgTypes>, FFormatNamedArguments> || ...)))
FText FText::Format(const FText& Fmt, ArgTypes&&... Args)
{
    FFormatOrderedArguments Arguments;
    (Arguments.Add(FFormatArgumentValue(std::forward<ArgTypes>(Args))), ...);
    return Format(Fmt, Arguments);
}

namespace TW::TextPrivate
{
inline void AddNamed(FFormatNamedArguments&) {}
template <typename NameT, typename ValueT, typename... RestT>
void AddNamed(FFormatNamedArguments& Out, NameT&& Name, ValueT&& Value, RestT&&... Rest)
{
    Out.Add(FString(std::forward<NameT>(Name)), FFormatArgumentValue(std::forward<ValueT>(Value)));
    AddNamed(Out, std::forward<RestT>(Rest)...);
}
}

template <typename... ArgTypes>
FText FText::FormatNamed(const FText& Fmt, ArgTypes&&... Args)
{
    static_assert(sizeof...(ArgTypes) % 2 == 0, "FormatNamed takes pairs of name and value");
    FFormatNamedArguments Arguments;
    TW::TextPrivate::AddNamed(Arguments, std::forward<ArgTypes>(Args)...);
    return Format(Fmt, Arguments);
}

// What a text was made from.
class FTextInspector
{
public:
    static TOptional<FString> GetNamespace(const FText& Text);
    static TOptional<FString> GetKey(const FText& Text);
    static const FString* GetSourceString(const FText& Text);
    static const FString& GetDisplayString(const FText& Text) { return Text.ToString(); }
};

// Text forms of texts, as property export and import write and read them:
// NSLOCTEXT("Namespace", "Key", "Source") for localizable texts, INVTEXT("Source") for culture-invariant
// ones and a quoted string for the others.
class FTextStringHelper
{
public:
    static void WriteToBuffer(FString& Out, const FText& Value, bool bRequiresQuotes = false);
    // Reads NSLOCTEXT(...), LOCTEXT(...) (with TextNamespace), INVTEXT(...) or a quoted string; without
    // quotes (and when they are not required) the rest of the buffer. Returns the position after what
    // was read, or nullptr when the text is malformed.
    static const TCHAR* ReadFromBuffer(const TCHAR* Buffer, FText& OutValue, const TCHAR* TextNamespace = nullptr,
                                       bool bRequiresQuotes = false);
};

inline FString LexToString(const FText& Value) { return Value.ToString(); }

#define NSLOCTEXT(InNamespace, InKey, InTextLiteral) FText::AsLocalizable_Advanced(TEXT(InNamespace), TEXT(InKey), TEXT(InTextLiteral))
#define LOCTEXT(InKey, InTextLiteral) FText::AsLocalizable_Advanced(TEXT(LOCTEXT_NAMESPACE), TEXT(InKey), TEXT(InTextLiteral))
#define INVTEXT(InTextLiteral) FText::AsCultureInvariant(FString(TEXT(InTextLiteral)))
