#pragma once

#include "CoreMinimal.h"
#include "JsonGlobals.h"

#include <type_traits>

class FJsonValue;

// JSON text waiting to be read by FJsonSerializer::Deserialize. After a failed read,
// GetErrorMessage() tells what was wrong and where ("syntax error ... at line 1, column 7").
//
// The text is UTF-8 (a leading byte-order mark is skipped). Malformed or truncated text,
// invalid UTF-8, numbers beyond the range of a double, trailing text after the value and
// nesting deeper than JsonMaxNestingDepth are all refused.
// Integers become numbers that also keep the exact integer (see FJsonValueNumber), so 64-bit
// values beyond 2^53 read back exactly; a name given twice in one object keeps its first
// position and takes the later value.
template <class CharType = TCHAR>
class TJsonReader
{
    static_assert(std::is_same_v<CharType, TCHAR>, "JSON text is read from FString (UTF-8)");

public:
    explicit TJsonReader(FString InText) : Text(std::move(InText)) {}

    TJsonReader(const TJsonReader&) = delete;
    TJsonReader& operator=(const TJsonReader&) = delete;

    const FString& GetErrorMessage() const { return ErrorMessage; }

    // Reads the whole text as one value. On failure answers false with OutValue null and the
    // error message set.
    bool ReadValue(TSharedPtr<FJsonValue>& OutValue);
    // Records a problem found by a caller (for example a top-level value of the wrong kind).
    void SetErrorMessage(const FString& Message) { ErrorMessage = Message; }

private:
    FString Text;
    FString ErrorMessage;
};

namespace TW::Json
{
// Parses UTF-8 JSON text into a value; on failure answers false and sets OutError.
bool ParseText(const FString& Text, TSharedPtr<FJsonValue>& OutValue, FString& OutError);
}

template <class CharType>
bool TJsonReader<CharType>::ReadValue(TSharedPtr<FJsonValue>& OutValue)
{
    ErrorMessage.Empty();
    return TW::Json::ParseText(Text, OutValue, ErrorMessage);
}

template <class CharType = TCHAR>
class TJsonReaderFactory
{
public:
    static TSharedRef<TJsonReader<CharType>> Create(const FString& JsonString)
    {
        return MakeShared<TJsonReader<CharType>>(JsonString);
    }
    static TSharedRef<TJsonReader<CharType>> Create(FString&& JsonString)
    {
        return MakeShared<TJsonReader<CharType>>(std::move(JsonString));
    }
};
