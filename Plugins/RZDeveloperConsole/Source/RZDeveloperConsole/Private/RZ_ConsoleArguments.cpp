/*
 * Checks the text given for a console argument against its declared type, limits, choices and
 * provider, and rewrites it into its accepted form. ValidateArgument runs the stages in a fixed
 * order on a working copy, so each stage sees the text as the earlier ones left it. ParseInteger
 * is the shared integer reader: it serves numbers, enumerators given by value and the comparison
 * of choices. The first stage that fails writes the error and ends the check.
 */
#include "RZ_ConsoleArguments.h"

#include "Misc/LexicalConversion.h"
#include "RZ_ConsoleRegistry.h"
#include "UObject/Class.h"

#include <cmath>

namespace
{
// The largest single-precision value.
constexpr double MaxFloatMagnitude = 3.4028234663852886e38;

// An explicit Integer or Number kind on the builder outranks the type name. Only without one does
// the name decide, so "int32" and "uint8" are integers.
bool IsIntegerArgument(const FRZ_ConsoleArgumentSpec& Spec, const URZ_ConsoleArgumentBuilder* Builder)
{
    if (Builder && Builder->Kind == ERZ_ConsoleArgumentKind::Integer) return true;
    if (Builder && Builder->Kind == ERZ_ConsoleArgumentKind::Number) return false;
    return Spec.TypeName.StartsWith(TEXT("int"), ESearchCase::IgnoreCase) || Spec.TypeName.StartsWith(TEXT("uint"), ESearchCase::IgnoreCase);
}

bool IsBooleanArgument(const FRZ_ConsoleArgumentSpec& Spec, const URZ_ConsoleArgumentBuilder* Builder)
{
    return Spec.TypeName.Equals(TEXT("bool"), ESearchCase::IgnoreCase) || (Builder && Builder->Kind == ERZ_ConsoleArgumentKind::Boolean);
}

// The whole text as a finite number.
bool ParseReal(const FString& Text, double& OutNumber)
{
    return LexTryParseString(OutNumber, *Text) && std::isfinite(OutNumber);
}

// Everything but 1 and true counts as false here, so the text must already be known to be a
// boolean word.
bool IsTrueWord(const FString& Text)
{
    return Text == TEXT("1") || Text.Equals(TEXT("true"), ESearchCase::IgnoreCase);
}

// Accepts a member by name or by its numeric value. An argument without an enum passes straight
// through.
bool ValidateEnumerator(const FRZ_ConsoleArgumentSpec& Spec, const FString& Value, FString& OutError)
{
    const UEnum* Enum = Spec.Enum.Get();
    if (!Enum || Enum->GetValueByNameString(Value) != INDEX_NONE) return true;
    FString Canonical;
    int64 Number = 0;
    if (RZ_Console::ParseInteger(Value, TEXT("int64"), Canonical, Number) && Enum->IsValidEnumValue(Number)) return true;
    OutError = Spec.Name + TEXT(" requires a member of ") + Enum->GetName();
    return false;
}

bool ValidateNumber(const FRZ_ConsoleArgumentSpec& Spec, const URZ_ConsoleArgumentBuilder* Builder, FString& Value, FString& OutError)
{
    const bool bInteger = IsIntegerArgument(Spec, Builder);
    FString Canonical;
    double Number = 0.0;
    bool bParsed = false;
    if (bInteger)
    {
        int64 Integer = 0;
        bParsed = RZ_Console::ParseInteger(Value, Spec.TypeName, Canonical, Integer);
        Number = static_cast<double>(Integer);
    }
    else
    {
        bParsed = ParseReal(Value, Number);
        // The text is parsed in double precision, where 1e39 is still finite; a float argument
        // cannot hold it, so it is refused here.
        if (bParsed && Spec.TypeName.Equals(TEXT("float"), ESearchCase::IgnoreCase) && std::fabs(Number) > MaxFloatMagnitude) bParsed = false;
    }
    if (!bParsed)
    {
        OutError = bInteger ? FString::Printf(TEXT("%s requires a decimal integer within the range of %s."), *Spec.Name, *Spec.TypeName)
                            : Spec.Name + TEXT(" requires a finite number.");
        return false;
    }
    if (Builder && Builder->Limits.IsSet() && (Number < Builder->Limits->Minimum || Number > Builder->Limits->Maximum))
    {
        OutError = FString::Printf(TEXT("%s must be between %g and %g."), *Spec.Name, Builder->Limits->Minimum, Builder->Limits->Maximum);
        return false;
    }
    // Integers go on in canonical form, "+007" as "7", while real numbers keep the spelling they
    // were typed with.
    if (bInteger) Value = Canonical;
    return true;
}

// Compares by the argument's type, not by raw text. Integers are compared in canonical form, so
// "+5" matches "05"; reals by value, so "1" matches "1.0"; booleans by meaning; the rest as text
// without regard to case.
bool ChoiceMatches(const FRZ_ConsoleArgumentSpec& Spec, const URZ_ConsoleArgumentBuilder* Builder, const FString& Choice, const FString& Value)
{
    if (Spec.bNumeric && IsIntegerArgument(Spec, Builder))
    {
        FString ChoiceText, ValueText;
        int64 ChoiceNumber = 0, ValueNumber = 0;
        return RZ_Console::ParseInteger(Choice, Spec.TypeName, ChoiceText, ChoiceNumber) &&
               RZ_Console::ParseInteger(Value, Spec.TypeName, ValueText, ValueNumber) && ChoiceText == ValueText;
    }
    if (Spec.bNumeric)
    {
        double ChoiceNumber = 0.0, ValueNumber = 0.0;
        return ParseReal(Choice, ChoiceNumber) && ParseReal(Value, ValueNumber) && ChoiceNumber == ValueNumber;
    }
    if (IsBooleanArgument(Spec, Builder)) return IsTrueWord(Choice) == IsTrueWord(Value);
    return Choice.Equals(Value, ESearchCase::IgnoreCase);
}

// Lets the provider accept, replace or refuse the value. Without a builder, a provider class or a
// provider in the registry, the value passes unchanged.
bool ValidateProvider(const FRZ_ConsoleArgumentSpec& Spec, const URZ_ConsoleArgumentBuilder* Builder, const FRZ_ConsoleValueContext& Context,
                      FString& Value, FString& OutError)
{
    if (!Builder || !Builder->ValueProvider) return true;
    const URZ_ConsoleValueProvider* Provider = URZ_ConsoleRegistry::Get()->FindProvider(Builder->ValueProvider.Get());
    if (!Provider) return true;
    const FRZ_ConsoleValueResult Result = Provider->ResolveValue(Context, Value);
    if (!Result.bValid)
    {
        OutError = Spec.Name + TEXT(": ") + Result.Error;
        return false;
    }
    Value = Result.Value;
    return true;
}
}

namespace RZ_Console
{
// Reads a whole decimal integer, with an optional sign and outer spaces, into the range of the
// named type. Empty text, a lone sign, other characters and any minus on an unsigned type fail.
// The outputs are written only on success.
bool ParseInteger(const FString& Text, const FString& TypeName, FString& OutCanonical, int64& OutNumber)
{
    const FString Trimmed = Text.TrimStartAndEnd();
    if (Trimmed.IsEmpty()) return false;
    const bool bUnsigned = TypeName.StartsWith(TEXT("uint"), ESearchCase::IgnoreCase);
    // The width comes from the end of the type name; a name without 64, 16 or 8 at its end, plain
    // "int" included, counts as 32 bits.
    const int32 Width = TypeName.EndsWith(TEXT("64")) ? 64 : TypeName.EndsWith(TEXT("16")) ? 16 : TypeName.EndsWith(TEXT("8")) ? 8 : 32;
    int32 Index = 0;
    const bool bNegative = Trimmed[0] == TEXT('-');
    if (bNegative && bUnsigned) return false;
    if (Trimmed[0] == TEXT('-') || Trimmed[0] == TEXT('+')) ++Index;
    if (Index >= Trimmed.Len()) return false;
    // The largest magnitude the type holds with this sign.
    const uint64 Limit = bUnsigned ? (Width == 64 ? ~uint64(0) : (uint64(1) << Width) - 1)
                                   : (bNegative ? uint64(1) << (Width - 1) : (uint64(1) << (Width - 1)) - 1);
    uint64 Magnitude = 0;
    for (; Index < Trimmed.Len(); ++Index)
    {
        const TCHAR Char = Trimmed[Index];
        if (Char < TEXT('0') || Char > TEXT('9')) return false;
        const uint64 Digit = uint64(Char - TEXT('0'));
        // Tests before multiplying, so the sum cannot overflow. For int8 the limit is 127: after
        // 12, the digit 8 gives (127 - 8) / 10 = 11, and 12 is greater, so 128 fails; the digit 7
        // gives 12, and 127 passes.
        if (Magnitude > (Limit - Digit) / 10) return false;
        Magnitude = Magnitude * 10 + Digit;
    }
    // Drops the sign of zero, so "-0" and "0" have the same canonical text.
    const bool bShowMinus = bNegative && Magnitude != 0;
    OutCanonical = (bShowMinus ? TEXT("-") : TEXT("")) + FString(std::to_string(Magnitude).c_str());
    // A negative magnitude of 2^63 is the one value whose negation does not fit: written directly.
    OutNumber = !bNegative ? static_cast<int64>(Magnitude) : (Magnitude == (uint64(1) << 63) ? INT64_MIN : -static_cast<int64>(Magnitude));
    return true;
}

// The caller's value changes only when every stage passes; on failure it keeps the typed text.
// Passing false for bCheckValues leaves out the provider alone, and type, limits and choices are
// still checked.
bool ValidateArgument(const FRZ_ConsoleArgumentSpec& Spec, const FRZ_ConsoleValueContext& Context, FString& Value, FString& OutError,
                      bool bCheckValues)
{
    const URZ_ConsoleArgumentBuilder* Builder = Spec.Builder.Get();
    FString Working = Value;
    if (!ValidateEnumerator(Spec, Working, OutError)) return false;
    if (Spec.bNumeric && !ValidateNumber(Spec, Builder, Working, OutError)) return false;
    if (IsBooleanArgument(Spec, Builder) && !(IsTrueWord(Working) || Working == TEXT("0") || Working.Equals(TEXT("false"), ESearchCase::IgnoreCase)))
    {
        OutError = Spec.Name + TEXT(" requires true, false, 0 or 1.");
        return false;
    }
    if (Builder && !Builder->Choices.IsEmpty())
    {
        const FString* Match = Builder->Choices.FindByPredicate([&](const FString& Choice) { return ChoiceMatches(Spec, Builder, Choice, Working); });
        if (!Match)
        {
            OutError = Spec.Name + TEXT(" requires one of: ") + FString::Join(Builder->Choices, TEXT(", ")) + TEXT(".");
            return false;
        }
        // Takes over the declared spelling: with the choice "Wolf", a typed "wolf" goes on as
        // "Wolf". This comes before the provider, which therefore sees the declared form.
        Working = *Match;
    }
    if (bCheckValues && !ValidateProvider(Spec, Builder, Context, Working, OutError)) return false;
    Value = MoveTemp(Working);
    return true;
}
}
