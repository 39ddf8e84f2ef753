#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonBlockPool.h"
#include "JsonGlobals.h"

#include <atomic>
#include <concepts>
#include <mutex>
#include <string_view>
#include <type_traits>

class FJsonObject;

// One JSON value. The accessors convert where the engine's JSON values convert:
//   - a number read as a string gives its text ("3", "0.1", "1e+20"), a boolean "true" / "false";
//   - a string read as a number parses it when it is numeric (sign, digits, one decimal point);
//   - a boolean reads as the number 1 or 0, a number as the boolean "not zero";
//   - a string reads as a boolean as the engine's string-to-bool does ("true", "yes", "on", or a
//     non-zero number are true, anything else false).
// The As* accessors log the error "Json Value of type '<actual>' used as a '<wanted>'." in LogJson
// when no conversion applies and answer the default: an empty string, 0, false, an empty array
// or a null object. The TryGet* accessors answer false instead and log nothing.
//
// Integer reads round a number to the nearest integer (halves away from zero) and fail when the
// result does not fit the wanted type.
class FJsonValue
{
public:
    virtual ~FJsonValue() = default;

    FJsonValue(const FJsonValue&) = delete;
    FJsonValue& operator=(const FJsonValue&) = delete;

    double AsNumber() const;
    FString AsString() const;
    bool AsBool() const;
    const TArray<TSharedPtr<FJsonValue>>& AsArray() const;
    const TSharedPtr<FJsonObject>& AsObject() const;

    virtual bool TryGetNumber(double& OutNumber) const { return false; }
    bool TryGetNumber(float& OutNumber) const;
    bool TryGetNumber(int8& OutNumber) const;
    bool TryGetNumber(int16& OutNumber) const;
    bool TryGetNumber(int32& OutNumber) const;
    virtual bool TryGetNumber(int64& OutNumber) const;
    bool TryGetNumber(uint8& OutNumber) const;
    bool TryGetNumber(uint16& OutNumber) const;
    bool TryGetNumber(uint32& OutNumber) const;
    virtual bool TryGetNumber(uint64& OutNumber) const;
    // The other spellings of the 64-bit types (long long on this platform) read as those.
    template <std::integral T>
        requires(!std::is_same_v<T, bool> && sizeof(T) == 8 && !std::is_same_v<T, int64> && !std::is_same_v<T, uint64>)
    bool TryGetNumber(T& OutNumber) const
    {
        using FWide = std::conditional_t<std::is_signed_v<T>, int64, uint64>;
        FWide Wide = 0;
        if (!TryGetNumber(Wide))
        {
            return false;
        }
        OutNumber = static_cast<T>(Wide);
        return true;
    }

    virtual bool TryGetString(FString& OutString) const { return false; }
    virtual bool TryGetBool(bool& OutBool) const { return false; }
    virtual bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const { return false; }
    virtual bool TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray) { return false; }
    virtual bool TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const { return false; }
    virtual bool TryGetObject(TSharedPtr<FJsonObject>*& OutObject) { return false; }

    // Null and None both hold no value.
    bool IsNull() const { return Type == EJson::Null || Type == EJson::None; }

    // Deep comparison: the same kind and equal contents. Strings compare exactly, numbers by value,
    // arrays element by element, objects member by member (names matched without regard to case,
    // order ignored).
    static bool CompareEqual(const FJsonValue& Lhs, const FJsonValue& Rhs);
    friend bool operator==(const FJsonValue& Lhs, const FJsonValue& Rhs) { return CompareEqual(Lhs, Rhs); }

    // The kind of this value.
    EJson Type = EJson::None;

protected:
    FJsonValue() = default;

    // The kind's name as the messages print it.
    virtual FString GetType() const = 0;
    // Logs that this value was read as a kind it cannot be converted to.
    void ErrorMessage(const TCHAR* WantedType) const;

    // The text of a string value as it is stored, so that the writer need not copy it; null when
    // the value keeps no such text (TryGetString is asked then). A kind that overrides
    // TryGetString of a string value overrides this too.
    virtual const FString* GetStoredString() const { return nullptr; }
    // The value's compact text when it is kept as text (FJsonValueRaw), so that the compact writer
    // copies it as it is; false otherwise.
    virtual bool GetRawText(std::string_view& OutText) const { return false; }
    // The integer a number was built from or read as (its bits in OutBits), which the writer writes
    // by its digits, so that integers beyond 2^53 keep every digit; None for a number that is a double.
    enum class EExactInteger : uint8
    {
        None,
        Signed,
        Unsigned,
    };
    virtual EExactInteger GetExactInteger(uint64& OutBits) const { return EExactInteger::None; }

    friend class FJsonSerializer;
};

class FJsonValueString : public FJsonValue
{
public:
    explicit FJsonValueString(const FString& InValue) : Value(InValue) { Type = EJson::String; }
    explicit FJsonValueString(FString&& InValue) : Value(std::move(InValue)) { Type = EJson::String; }
    explicit FJsonValueString(const TCHAR* InValue) : Value(InValue) { Type = EJson::String; }

    bool TryGetString(FString& OutString) const override;
    // Numeric text ("12", "-3.5", "+.5"); anything else is no number.
    bool TryGetNumber(double& OutNumber) const override;
    // Integer text is read exactly over the whole 64-bit range; other numeric text is rounded.
    bool TryGetNumber(int64& OutNumber) const override;
    bool TryGetNumber(uint64& OutNumber) const override;
    bool TryGetBool(bool& OutBool) const override;
    using FJsonValue::TryGetNumber;

protected:
    FString GetType() const override { return TEXT("String"); }
    const FString* GetStoredString() const override { return &Value; }

    FString Value;
};

// A number is a double. A number built from an integer, or read from integer text, also keeps
// the integer itself, so that integers beyond 2^53 still read back exactly as 64-bit integers
// and as text, and are written with all their digits; other numbers are written through their
// double ("%.17g").
class FJsonValueNumber : public FJsonValue
{
public:
    explicit FJsonValueNumber(double InValue) : Value(InValue) { Type = EJson::Number; }
    template <std::integral T>
        requires(!std::is_same_v<T, bool>)
    explicit FJsonValueNumber(T InValue) : Value(static_cast<double>(InValue))
    {
        Type = EJson::Number;
        if constexpr (std::is_signed_v<T>)
        {
            Exact = EExact::Signed;
            ExactBits = static_cast<uint64>(static_cast<int64>(InValue));
        }
        else
        {
            Exact = EExact::Unsigned;
            ExactBits = static_cast<uint64>(InValue);
        }
    }

    bool TryGetNumber(double& OutNumber) const override;
    bool TryGetNumber(int64& OutNumber) const override;
    bool TryGetNumber(uint64& OutNumber) const override;
    // The number's text: the digits of a whole number (up to 2^53, or of the integer it was built
    // from), otherwise the shortest text that reads back as the same double ("0.1", "1e+20").
    bool TryGetString(FString& OutString) const override;
    // Not zero is true.
    bool TryGetBool(bool& OutBool) const override;
    using FJsonValue::TryGetNumber;

protected:
    FString GetType() const override { return TEXT("Number"); }
    EExactInteger GetExactInteger(uint64& OutBits) const override
    {
        OutBits = ExactBits;
        return Exact;
    }

    // Which integer, if any, the number was built from; its bits are in ExactBits. Kept in one
    // tag and one word so that a number stays small: documents hold millions of them.
    using EExact = EExactInteger;

    EExact Exact = EExact::None;
    double Value = 0.0;
    uint64 ExactBits = 0;
};

class FJsonValueBoolean : public FJsonValue
{
public:
    explicit FJsonValueBoolean(bool InValue) : Value(InValue) { Type = EJson::Boolean; }

    bool TryGetNumber(double& OutNumber) const override;
    bool TryGetString(FString& OutString) const override;
    bool TryGetBool(bool& OutBool) const override;
    using FJsonValue::TryGetNumber;

protected:
    FString GetType() const override { return TEXT("Boolean"); }

    bool Value = false;
};

class FJsonValueArray : public FJsonValue
{
public:
    explicit FJsonValueArray(const TArray<TSharedPtr<FJsonValue>>& InValue) : Value(InValue) { Type = EJson::Array; }
    explicit FJsonValueArray(TArray<TSharedPtr<FJsonValue>>&& InValue) : Value(std::move(InValue)) { Type = EJson::Array; }
    // Lets go of the elements one level at a time, however deep they nest.
    ~FJsonValueArray() override;

    bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const override;
    bool TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray) override;

protected:
    FString GetType() const override { return TEXT("Array"); }

    TArray<TSharedPtr<FJsonValue>> Value;
};

class FJsonValueObject : public FJsonValue
{
public:
    explicit FJsonValueObject(TSharedPtr<FJsonObject> InValue) : Value(std::move(InValue)) { Type = EJson::Object; }
    ~FJsonValueObject() override;

    bool TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const override;
    bool TryGetObject(TSharedPtr<FJsonObject>*& OutObject) override;

protected:
    FString GetType() const override { return TEXT("Object"); }

    TSharedPtr<FJsonObject> Value;
};

class FJsonValueNull : public FJsonValue
{
public:
    FJsonValueNull() { Type = EJson::Null; }

protected:
    FString GetType() const override { return TEXT("Null"); }
};

// A value kept as its compact JSON text, exactly as the compact writer writes it. A builder that
// makes documents of many small values (a save's property lists) writes them straight into text
// and keeps one such value in place of a value per element; the compact writer copies the text.
//
// Read through the accessors, the text is parsed once, on first use, into the value it stands for
// (safe from several threads at once). From then on that parsed value, which the accessors hand out
// and callers may change, is the value: the writers write it instead of the text.
class FJsonValueRaw : public FJsonValue
{
public:
    // Made by TW::Json::MakeRawValue, which gives Storage: the bytes after the value in its own
    // block, where InText is copied. Text must be one complete JSON value of the kind InType, in
    // the compact writer's form; text that does not read as such a value reads as null and logs an
    // error when it is first read.
    FJsonValueRaw(EJson InType, std::string_view InText, char* const& Storage);

    std::string_view GetText() const { return std::string_view(Text, Length); }

    bool TryGetNumber(double& OutNumber) const override;
    bool TryGetNumber(int64& OutNumber) const override;
    bool TryGetNumber(uint64& OutNumber) const override;
    bool TryGetString(FString& OutString) const override;
    bool TryGetBool(bool& OutBool) const override;
    bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const override;
    bool TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray) override;
    bool TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const override;
    bool TryGetObject(TSharedPtr<FJsonObject>*& OutObject) override;
    using FJsonValue::TryGetNumber;

protected:
    FString GetType() const override;
    bool GetRawText(std::string_view& OutText) const override
    {
        if (bParsed.load(std::memory_order_acquire))
        {
            return false;
        }
        OutText = GetText();
        return true;
    }

private:
    // The value the text stands for, parsed on first use.
    FJsonValue& Parsed() const;

    char* Text = nullptr;
    size_t Length = 0;
    mutable TSharedPtr<FJsonValue> Value;
    mutable std::once_flag ParseOnce;
    mutable std::atomic<bool> bParsed = false;
};

namespace TW::Json
{
// A value kept as its compact text (see FJsonValueRaw), made in one block with its reference
// counts and the text.
TSharedPtr<FJsonValue> MakeRawValue(EJson Type, std::string_view Text);

// Values that never change once made, each made once and shared by every document (a document
// holds millions of small numbers): null, the booleans, and the integers from FirstSharedInteger
// to LastSharedInteger (as made from an integer, so they keep their exact integer).
inline constexpr int64 FirstSharedInteger = -128;
inline constexpr int64 LastSharedInteger = 1023;
// Value must lie within the range above.
const TSharedPtr<FJsonValue>& SharedInteger(int64 Value);
const TSharedPtr<FJsonValue>& SharedBoolean(bool bValue);
const TSharedPtr<FJsonValue>& SharedNull();
}
