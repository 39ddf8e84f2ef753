#pragma once

#include "CoreTypes.h"
#include "Misc/OutputDevice.h"

#include <mutex>
#include <vector>

// The log's output: hands every message to the devices added to it, under one lock, so any
// thread may log. It also writes to the process's standard streams:
//   Warning, Error, Fatal  -> stderr as "<Category>: <Verbosity>: <Message>"
//   Display, Log           -> stdout as "<Category>: <Message>"
//   Verbose, VeryVerbose   -> stdout as "<Category>: <Verbosity>: <Message>"
// ("<Category>: " is left out for text without a category), each line flushed as it is written, so
// a pipe or file gets it at once. SetStandardStreamsVerbosity keeps the more verbose messages off the
// standard streams (the devices still get every message). Reached through GLog; usable from static
// initialization until the very end of the program.
class FOutputDeviceRedirector : public FOutputDevice
{
public:
    static FOutputDeviceRedirector* Get();

    void AddOutputDevice(FOutputDevice* Device);
    void RemoveOutputDevice(FOutputDevice* Device);
    bool IsRedirectingTo(FOutputDevice* Device) const;
    // Messages more verbose than this do not reach stdout and stderr (default: all do).
    void SetStandardStreamsVerbosity(ELogVerbosity::Type MaxVerbosity);

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;
    void Flush() override;
    bool CanBeUsedOnAnyThread() const override { return true; }

    // The text the standard streams get for a message (without the line break).
    static FString FormatLine(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category);

private:
    FOutputDeviceRedirector() = default;
    template <typename T>
    friend struct TLogNeverDestroyed;

    mutable std::recursive_mutex Mutex;
    std::vector<FOutputDevice*> Devices;
    uint8 StandardStreamsVerbosity = ELogVerbosity::All;
};

#define GLog (FOutputDeviceRedirector::Get())
