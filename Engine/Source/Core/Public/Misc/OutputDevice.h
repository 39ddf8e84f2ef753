#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Logging/LogVerbosity.h"
#include "UObject/NameTypes.h"

// Something that receives lines of text: the log, a console's reply, a string buffer.
class FOutputDevice
{
public:
    FOutputDevice() = default;
    virtual ~FOutputDevice() = default;
    FOutputDevice(const FOutputDevice&) = default;
    FOutputDevice& operator=(const FOutputDevice&) = default;

    // Receives one message. Category is NAME_None for text that belongs to no log category.
    virtual void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) = 0;
    virtual void Flush() {}
    // Whether Serialize may be called from any thread.
    virtual bool CanBeUsedOnAnyThread() const { return false; }

    void Log(const TCHAR* Text) { Serialize(Text, ELogVerbosity::Log, NAME_None); }
    void Log(const FString& Text) { Serialize(*Text, ELogVerbosity::Log, NAME_None); }
    void Log(ELogVerbosity::Type Verbosity, const FString& Text) { Serialize(*Text, Verbosity, NAME_None); }
    void Log(const FName& Category, ELogVerbosity::Type Verbosity, const FString& Text) { Serialize(*Text, Verbosity, Category); }

    void Logf(const TCHAR* Format, ...) __attribute__((format(printf, 2, 3)));
    void Logf(ELogVerbosity::Type Verbosity, const TCHAR* Format, ...) __attribute__((format(printf, 3, 4)));

    bool GetAutoEmitLineTerminator() const { return bAutoEmitLineTerminator; }
    void SetAutoEmitLineTerminator(bool bValue) { bAutoEmitLineTerminator = bValue; }

protected:
    // Devices that collect text end each message with a line break when this is set.
    bool bAutoEmitLineTerminator = true;
};

// Collects everything written to it into itself, one line per message ("\n" after each unless
// SetAutoEmitLineTerminator(false)). Console commands write their replies here in tests.
class FStringOutputDevice : public FString, public FOutputDevice
{
public:
    FStringOutputDevice() = default;
    explicit FStringOutputDevice(const TCHAR* InitialText) : FString(InitialText) {}

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;

    // The collected lines without their terminators.
    TArray<FString> GetLines() const;

    FStringOutputDevice& operator+=(const FString& Other)
    {
        FString::operator+=(Other);
        return *this;
    }
};

// Discards everything.
class FOutputDeviceNull : public FOutputDevice
{
public:
    void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override {}
};
