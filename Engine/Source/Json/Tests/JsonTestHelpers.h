/*
 * Builds JSON values, writes them as compact text, parses text back and collects logged messages
 * for the tests. A typical check builds a value with the small factories, hands it to a write
 * function and compares the returned std::string. A check on errors makes an FLogCapture first,
 * runs the calls, then passes the capture to JsonMessages.
 */
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Logging/LogCapture.h"
#include "Serialization/JsonSerializer.h"

#include <string>
#include <vector>

// Texts are compared as std::string: FString's == ignores case.
namespace JsonTest
{
inline std::string WriteCompact(const TSharedPtr<FJsonObject>& Object)
{
    FString Text;
    const bool bClosed = FJsonSerializer::Serialize(Object, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
    // A failed write gives this marker instead of the partial text. No JSON text starts with '<',
    // so the marker can't be mistaken for output.
    return bClosed ? Text.ToStdString() : std::string("<writer not closed>");
}

inline std::string WriteCompactValue(const TSharedPtr<FJsonValue>& Value)
{
    FString Text;
    const bool bClosed =
        FJsonSerializer::Serialize(Value, FString(), TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
    return bClosed ? Text.ToStdString() : std::string("<writer not closed>");
}

inline TSharedPtr<FJsonObject> ReadObject(const FString& Text)
{
    TSharedPtr<FJsonObject> Object;
    // The result is dropped here; callers test the returned pointer instead.
    FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object);
    return Object;
}

inline TSharedPtr<FJsonValue> Number(double Value) { return std::make_shared<FJsonValueNumber>(Value); }
inline TSharedPtr<FJsonValue> String(const FString& Value) { return std::make_shared<FJsonValueString>(Value); }
inline TSharedPtr<FJsonValue> Bool(bool Value) { return std::make_shared<FJsonValueBoolean>(Value); }
inline TSharedPtr<FJsonValue> Null() { return std::make_shared<FJsonValueNull>(); }
inline TSharedPtr<FJsonValue> Array(const TArray<TSharedPtr<FJsonValue>>& Elements) { return std::make_shared<FJsonValueArray>(Elements); }
inline TSharedPtr<FJsonValue> Object(const TSharedPtr<FJsonObject>& Value) { return std::make_shared<FJsonValueObject>(Value); }

// The LogJson messages a capture recorded, in order, as "Error: text" / "Warning: text".
inline std::vector<std::string> JsonMessages(const FLogCapture& Capture)
{
    std::vector<std::string> Texts;
    for (const FCapturedLogMessage& Message : Capture.GetMessages(FName(TEXT("LogJson"))))
    {
        // Other levels get their own prefix, so an unexpected one shows up in a comparison instead
        // of vanishing.
        const char* Level = Message.Verbosity == ELogVerbosity::Error     ? "Error: "
                            : Message.Verbosity == ELogVerbosity::Warning ? "Warning: "
                                                                          : "Other: ";
        Texts.push_back(Level + Message.Message.ToStdString());
    }
    return Texts;
}
}
