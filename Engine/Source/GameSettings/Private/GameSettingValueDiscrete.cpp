/*
 * Presents a value stored as text as a choice from a list of options. The value is read and
 * written through Binding, while OptionValues and OptionDisplayTexts run in parallel, so one index
 * serves both. Choosing an index writes that option's text; reading looks for the option that
 * matches the current text, and AreOptionsEqual lets subclasses accept different spellings of one
 * value. Listeners are notified only after a successful write.
 */
#include "GameSettingValueDiscrete.h"

#include "GameSettingValueDiscreteDynamic.h"
#include "Misc/CString.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameSettingValueDiscrete)
    .Function("SetDiscreteOptionByIndex", &ThisClass::SetDiscreteOptionByIndex, FUNC_BlueprintCallable, {"Index"})
    .Function("GetDiscreteOptionIndex", &ThisClass::GetDiscreteOptionIndex, FUNC_BlueprintCallable)
    .Function("GetDiscreteOptionDefaultIndex", &ThisClass::GetDiscreteOptionDefaultIndex, FUNC_BlueprintCallable)
    .Function("GetDiscreteOptions", &ThisClass::GetDiscreteOptions, FUNC_BlueprintCallable);
IMPLEMENT_CLASS(UGameSettingValueDiscreteDynamic)
    .Function("GetValueAsString", &ThisClass::GetValueAsString, FUNC_BlueprintCallable);
IMPLEMENT_CLASS(UGameSettingValueDiscreteDynamic_Bool);
IMPLEMENT_CLASS(UGameSettingValueDiscreteDynamic_Enum);
IMPLEMENT_CLASS(UGameSettingValueDiscreteDynamic_Number);

void UGameSettingValueDiscreteDynamic::OnInitialized()
{
    Binding.Resolve(GetOwningLocalPlayer(), GetDevName());
    Super::OnInitialized();
}

void UGameSettingValueDiscreteDynamic::AddDynamicOption(const FString& InOptionValue, const FText& InOptionText)
{
    // A repeated value is ignored together with its text. To change an option's text, remove the
    // option first; adding it again puts it at the end.
    if (OptionValues.Contains(InOptionValue)) return;
    OptionValues.Add(InOptionValue);
    OptionDisplayTexts.Add(InOptionText);
}

void UGameSettingValueDiscreteDynamic::RemoveDynamicOption(const FString& InOptionValue)
{
    // Found by plain text comparison, not by AreOptionsEqual: if a number option was added as "1",
    // removing "01" does nothing.
    const int32 Index = OptionValues.IndexOfByKey(InOptionValue);
    if (Index == INDEX_NONE) return;
    OptionValues.RemoveAt(Index);
    OptionDisplayTexts.RemoveAt(Index);
}

int32 UGameSettingValueDiscreteDynamic::FindOptionIndex(const FString& Value) const
{
    for (int32 Index = 0; Index < OptionValues.Num(); ++Index)
    {
        if (AreOptionsEqual(OptionValues[Index], Value)) return Index;
    }
    return INDEX_NONE;
}

FString UGameSettingValueDiscreteDynamic::GetValueAsString() const
{
    return Binding.Get(GetOwningLocalPlayer());
}

void UGameSettingValueDiscreteDynamic::SetValueFromString(const FString& InStringValue, EGameSettingChangeReason Reason)
{
    ULocalPlayer* Player = GetOwningLocalPlayer();
    // The text is tried as given, and the alternative spelling only when that is refused. For
    // example, the name of an enumerator with value 2 is written as "2" if the name itself was not
    // accepted. When both fail, no change is announced.
    if (Binding.Set(Player, InStringValue))
    {
        NotifySettingChanged(Reason);
        return;
    }
    const FString Alternative = GetAlternativeValueString(InStringValue);
    if (!Alternative.IsEmpty() && Binding.Set(Player, Alternative)) NotifySettingChanged(Reason);
}

void UGameSettingValueDiscreteDynamic::SetDiscreteOptionByIndex(int32 Index)
{
    if (OptionValues.IsValidIndex(Index)) SetValueFromString(OptionValues[Index]);
}

int32 UGameSettingValueDiscreteDynamic::GetDiscreteOptionIndex() const
{
    return FindOptionIndex(GetValueAsString());
}

int32 UGameSettingValueDiscreteDynamic::GetDiscreteOptionDefaultIndex() const
{
    // INDEX_NONE means either that there is no default or that the default matches none of the
    // present options.
    return DefaultValue ? FindOptionIndex(*DefaultValue) : INDEX_NONE;
}

TArray<FText> UGameSettingValueDiscreteDynamic::GetDiscreteOptions() const
{
    return OptionDisplayTexts;
}

void UGameSettingValueDiscreteDynamic::StoreInitial()
{
    InitialValue = GetValueAsString();
}

void UGameSettingValueDiscreteDynamic::ResetToDefault()
{
    if (DefaultValue) SetValueFromString(*DefaultValue, EGameSettingChangeReason::ResetToDefault);
}

void UGameSettingValueDiscreteDynamic::RestoreToInitial()
{
    SetValueFromString(InitialValue, EGameSettingChangeReason::RestoreToInitial);
}

UGameSettingValueDiscreteDynamic_Bool::UGameSettingValueDiscreteDynamic_Bool()
{
    AddDynamicOption(TEXT("false"), FText::GetEmpty());
    AddDynamicOption(TEXT("true"), FText::GetEmpty());
}

void UGameSettingValueDiscreteDynamic_Bool::SetTrueText(const FText& InText)
{
    TrueText = InText;
    // AddDynamicOption ignores values already in the list, so both options are removed before they
    // get their new texts. Adding false first keeps it at index 0 and true at index 1 when these
    // are the only options.
    RemoveDynamicOption(TEXT("false"));
    RemoveDynamicOption(TEXT("true"));
    AddDynamicOption(TEXT("false"), FalseText);
    AddDynamicOption(TEXT("true"), TrueText);
}

void UGameSettingValueDiscreteDynamic_Bool::SetFalseText(const FText& InText)
{
    FalseText = InText;
    // Rebuilds both options, which also puts the new false text in place; the true text stays the
    // same.
    SetTrueText(TrueText);
}

void UGameSettingValueDiscreteDynamic_Bool::SetValue(bool bValue, EGameSettingChangeReason Reason)
{
    SetValueFromString(bValue ? TEXT("true") : TEXT("false"), Reason);
}

int64 UGameSettingValueDiscreteDynamic_Number::GetValue() const
{
    return FCString::Atoi64(*GetValueAsString());
}

bool UGameSettingValueDiscreteDynamic_Number::AreOptionsEqual(const FString& A, const FString& B) const
{
    // Numeric texts are compared as whole numbers, so "05" matches "5", and "1.000000" matches "1"
    // because Atoi64 stops at the decimal point.
    if (A.IsNumeric() && B.IsNumeric()) return FCString::Atoi64(*A) == FCString::Atoi64(*B);
    return A == B;
}

namespace
{
// The value of the enumerator Name names; INDEX_NONE for no enumerator.
int64 EnumeratorValue(const UEnum* Enum, const FString& Name)
{
    return Enum && !Name.IsEmpty() ? Enum->GetValueByNameString(Name) : INDEX_NONE;
}
}

bool UGameSettingValueDiscreteDynamic_Enum::AreOptionsEqual(const FString& A, const FString& B) const
{
    if (A == B) return true;
    // One side may be an enumerator's name and the other its number, in either order. If A is "2"
    // and B names the enumerator with value 2, Name takes B and Number takes A, and they match.
    // Two different names do not match, since Number is then not numeric.
    const FString& Name = A.IsNumeric() ? B : A;
    const FString& Number = A.IsNumeric() ? A : B;
    const int64 Value = EnumeratorValue(Enum, Name);
    return Value != INDEX_NONE && Number.IsNumeric() && FCString::Atoi64(*Number) == Value;
}

FString UGameSettingValueDiscreteDynamic_Enum::GetAlternativeValueString(const FString& Value) const
{
    const int64 Enumerator = EnumeratorValue(Enum, Value);
    // Empty text tells SetValueFromString that there is no second spelling to try.
    return Enumerator == INDEX_NONE ? FString() : FString::Printf(TEXT("%lld"), static_cast<long long>(Enumerator));
}
