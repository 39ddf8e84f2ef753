#pragma once

#include "CoreMinimal.h"
#include "GameSettingDataSource.h"
#include "GameSettingValueDiscrete.h"
#include "Misc/CString.h"
#include "Misc/Optional.h"
#include "UObject/Class.h"

// A discrete value read and written through a getter and a setter path (FGameSettingDataSourceDynamic)
// on the player's settings objects. Each option is a value string with the text shown for it; the
// setting keeps no copy of the value, only the one it had when it was initialised (restored by a
// cancel) and its default.
class UGameSettingValueDiscreteDynamic : public UGameSettingValueDiscrete
{
    DECLARE_CLASS(UGameSettingValueDiscreteDynamic, UGameSettingValueDiscrete)

public:
    UGameSettingValueDiscreteDynamic() = default;

    void SetDynamicGetter(const TSharedRef<FGameSettingDataSource>& InGetter) { Binding.Getter = InGetter; }
    void SetDynamicSetter(const TSharedRef<FGameSettingDataSource>& InSetter) { Binding.Setter = InSetter; }
    void SetDefaultValueFromString(const FString& InDefault) { DefaultValue = InDefault; }
    const TOptional<FString>& GetDefaultValueAsString() const { return DefaultValue; }

    // A value string already offered keeps its first text.
    void AddDynamicOption(const FString& InOptionValue, const FText& InOptionText);
    void RemoveDynamicOption(const FString& InOptionValue);
    const TArray<FString>& GetDynamicOptions() const { return OptionValues; }
    bool HasDynamicOption(const FString& InOptionValue) const { return FindOptionIndex(InOptionValue) != INDEX_NONE; }

    // The value as the getter reads it (empty when it cannot be read).
    FString GetValueAsString() const;
    // Writes through the setter; the setting's listeners hear Reason when it was written.
    void SetValueFromString(const FString& InStringValue, EGameSettingChangeReason Reason = EGameSettingChangeReason::Change);

    void SetDiscreteOptionByIndex(int32 Index) override;
    int32 GetDiscreteOptionIndex() const override;
    int32 GetDiscreteOptionDefaultIndex() const override;
    TArray<FText> GetDiscreteOptions() const override;

    void StoreInitial() override;
    void ResetToDefault() override;
    void RestoreToInitial() override;

protected:
    void OnInitialized() override;
    // Whether two value strings name the same value (the same text unless a kind knows better).
    virtual bool AreOptionsEqual(const FString& A, const FString& B) const { return A == B; }
    // The value string to write instead when the setter refuses Value (empty: none).
    virtual FString GetAlternativeValueString(const FString& Value) const { return FString(); }
    int32 FindOptionIndex(const FString& Value) const;

private:
    FGameSettingValueBinding Binding;
    TOptional<FString> DefaultValue;
    FString InitialValue;
    TArray<FString> OptionValues;
    TArray<FText> OptionDisplayTexts;
};

// On or off: the options "false" and "true", in that order.
class UGameSettingValueDiscreteDynamic_Bool : public UGameSettingValueDiscreteDynamic
{
    DECLARE_CLASS(UGameSettingValueDiscreteDynamic_Bool, UGameSettingValueDiscreteDynamic)

public:
    UGameSettingValueDiscreteDynamic_Bool();

    void SetTrueText(const FText& InText);
    void SetFalseText(const FText& InText);
    void SetDefaultValue(bool bValue) { SetDefaultValueFromString(bValue ? TEXT("true") : TEXT("false")); }
    bool GetValue() const { return GetValueAsString().ToBool(); }
    void SetValue(bool bValue, EGameSettingChangeReason Reason = EGameSettingChangeReason::Change);

protected:
    // "True", "true" and "1" are one value.
    bool AreOptionsEqual(const FString& A, const FString& B) const override { return !A.IsEmpty() && !B.IsEmpty() && A.ToBool() == B.ToBool(); }

private:
    FText TrueText;
    FText FalseText;
};

// One option per enumerator, stored as the enumerator's name. A target that takes the enumeration as
// a number (an integer getter or setter) reads and writes the enumerator's value instead.
class UGameSettingValueDiscreteDynamic_Enum : public UGameSettingValueDiscreteDynamic
{
    DECLARE_CLASS(UGameSettingValueDiscreteDynamic_Enum, UGameSettingValueDiscreteDynamic)

public:
    UGameSettingValueDiscreteDynamic_Enum() = default;

    template <typename EnumType>
    void AddEnumOption(EnumType InEnumValue, const FText& InOptionText)
    {
        Enum = StaticEnum<EnumType>();
        AddDynamicOption(Enum->GetNameStringByValue(static_cast<int64>(InEnumValue)), InOptionText);
    }
    template <typename EnumType>
    void SetDefaultValue(EnumType InEnumValue)
    {
        Enum = StaticEnum<EnumType>();
        SetDefaultValueFromString(Enum->GetNameStringByValue(static_cast<int64>(InEnumValue)));
    }
    // The enumerator the value names (or is the number of); the first one (value 0) when it names none.
    template <typename EnumType>
    EnumType GetValue() const
    {
        const FString Text = GetValueAsString();
        int64 Value = StaticEnum<EnumType>()->GetValueByNameString(Text);
        if (Value == INDEX_NONE && Text.IsNumeric()) Value = FCString::Atoi64(*Text);
        return static_cast<EnumType>(Value == INDEX_NONE ? 0 : Value);
    }
    template <typename EnumType>
    void SetValue(EnumType InEnumValue, EGameSettingChangeReason Reason = EGameSettingChangeReason::Change)
    {
        SetValueFromString(StaticEnum<EnumType>()->GetNameStringByValue(static_cast<int64>(InEnumValue)), Reason);
    }

protected:
    // An enumerator's name and its value as a decimal string are one value.
    bool AreOptionsEqual(const FString& A, const FString& B) const override;
    // An enumerator's name the setter refuses is written as the enumerator's value.
    FString GetAlternativeValueString(const FString& Value) const override;

private:
    // The enumeration of the options.
    UEnum* Enum = nullptr;
};

// One option per integer, stored as its decimal string.
class UGameSettingValueDiscreteDynamic_Number : public UGameSettingValueDiscreteDynamic
{
    DECLARE_CLASS(UGameSettingValueDiscreteDynamic_Number, UGameSettingValueDiscreteDynamic)

public:
    UGameSettingValueDiscreteDynamic_Number() = default;

    void AddOption(int64 InValue, const FText& InOptionText) { AddDynamicOption(FString::FromInt(InValue), InOptionText); }
    void SetDefaultValue(int64 InValue) { SetDefaultValueFromString(FString::FromInt(InValue)); }
    int64 GetValue() const;
    void SetValue(int64 InValue, EGameSettingChangeReason Reason = EGameSettingChangeReason::Change)
    {
        SetValueFromString(FString::FromInt(InValue), Reason);
    }

protected:
    // "2" and "02" are one number; a text that is no number equals only itself.
    bool AreOptionsEqual(const FString& A, const FString& B) const override;
};
