#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Logging/LogVerbosity.h"
#include "Misc/OutputDevice.h"
#include "UObject/NameTypes.h"

#include <mutex>

// One message as the log wrote it.
struct FCapturedLogMessage
{
    FName Category;
    ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
    FString Message;
};

// Records every message written to GLog while it lives (from any thread), for tests:
//
//     FLogCapture Capture;
//     RunTheThing();
//     EXPECT_TRUE(Capture.Contains(TEXT("Loaded the world")));
//     EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
//
// Only messages that were actually written are recorded: suppressed ones are not.
class FLogCapture : public FOutputDevice
{
public:
    FLogCapture();
    ~FLogCapture() override;
    FLogCapture(const FLogCapture&) = delete;
    FLogCapture& operator=(const FLogCapture&) = delete;

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;
    bool CanBeUsedOnAnyThread() const override { return true; }

    // A copy of the recorded messages, oldest first.
    TArray<FCapturedLogMessage> GetMessages() const;
    // Messages of one category (all categories when Category is NAME_None).
    TArray<FCapturedLogMessage> GetMessages(const FName& Category) const;
    int32 Num() const;
    void Clear();

    // Whether some message contains this text (case-sensitive), optionally only at one level
    // and in one category.
    bool Contains(const FString& Text) const;
    bool Contains(const FString& Text, ELogVerbosity::Type Verbosity) const;
    bool Contains(const FName& Category, ELogVerbosity::Type Verbosity, const FString& Text) const;
    // Whether some message is exactly this text.
    bool ContainsExact(const FString& Text) const;
    // The number of messages at this level.
    int32 Count(ELogVerbosity::Type Verbosity) const;
    // The number of messages containing this text.
    int32 Count(const FString& Text) const;

private:
    mutable std::mutex Mutex;
    TArray<FCapturedLogMessage> Messages;
};
