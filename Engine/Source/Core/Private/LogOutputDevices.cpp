/*
 * Carries log text to its destinations: the standard streams, a string, or a set of registered
 * devices. The Logf overloads format their arguments and pass the result to the device's own
 * Serialize. The redirector prints a line to stdout or stderr if its level is allowed there, then
 * forwards the unformatted text to its devices. Its mutex is recursive, so a device can log or
 * change the device list from inside Serialize on the same thread.
 */
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"

#include "Logging/LogNeverDestroyed.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

void FOutputDevice::Logf(const TCHAR* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    const FString Text = FString::PrintfV(Format, Args);
    va_end(Args);
    Serialize(*Text, ELogVerbosity::Log, NAME_None);
}

void FOutputDevice::Logf(ELogVerbosity::Type Verbosity, const TCHAR* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    const FString Text = FString::PrintfV(Format, Args);
    va_end(Args);
    Serialize(*Text, Verbosity, NAME_None);
}

// --- String device -------------------------------------------------------------------------------

void FStringOutputDevice::Serialize(const TCHAR* Text, ELogVerbosity::Type, const FName&)
{
    FString::Append(Text ? Text : "");
    if (bAutoEmitLineTerminator)
    {
        FString::AppendChar('\n');
    }
}

// Splits at newlines without keeping them. A final newline adds no empty line, but a blank line in
// the middle is kept: "a\n\nb\n" gives "a", "" and "b", and empty text gives no lines.
TArray<FString> FStringOutputDevice::GetLines() const
{
    TArray<FString> Lines;
    const std::string& Text = ToStdString();
    size_t Start = 0;
    while (Start < Text.size())
    {
        const size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
        {
            Lines.Add(FString(Text.substr(Start)));
            break;
        }
        Lines.Add(FString(Text.substr(Start, End - Start)));
        Start = End + 1;
    }
    return Lines;
}

// --- Redirector ----------------------------------------------------------------------------------

FOutputDeviceRedirector* FOutputDeviceRedirector::Get()
{
    static TLogNeverDestroyed<FOutputDeviceRedirector> Instance;
    return &Instance.Value;
}

void FOutputDeviceRedirector::AddOutputDevice(FOutputDevice* Device)
{
    // Adding the redirector to itself would make Serialize call itself without end.
    if (!Device || Device == this)
    {
        return;
    }
    std::lock_guard<std::recursive_mutex> Guard(Mutex);
    if (std::find(Devices.begin(), Devices.end(), Device) == Devices.end())
    {
        Devices.push_back(Device);
    }
}

void FOutputDeviceRedirector::RemoveOutputDevice(FOutputDevice* Device)
{
    // The list does not own its devices, so a device must be removed before it is destroyed.
    std::lock_guard<std::recursive_mutex> Guard(Mutex);
    std::erase(Devices, Device);
}

bool FOutputDeviceRedirector::IsRedirectingTo(FOutputDevice* Device) const
{
    std::lock_guard<std::recursive_mutex> Guard(Mutex);
    return std::find(Devices.begin(), Devices.end(), Device) != Devices.end();
}

void FOutputDeviceRedirector::SetStandardStreamsVerbosity(ELogVerbosity::Type MaxVerbosity)
{
    std::lock_guard<std::recursive_mutex> Guard(Mutex);
    // Limits only stdout and stderr; registered devices still receive messages of every level.
    StandardStreamsVerbosity = MaxVerbosity & ELogVerbosity::VerbosityMask;
}

FString FOutputDeviceRedirector::FormatLine(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category)
{
    FString Line;
    if (!Category.IsNone())
    {
        Line += Category.ToString();
        Line += TEXT(": ");
    }
    const uint8 Level = Verbosity & ELogVerbosity::VerbosityMask;
    // Log and Display are the ordinary levels and get no label. A warning in LogTemp reads
    // "LogTemp: Warning: text", a Display message there "LogTemp: text".
    if (Level != ELogVerbosity::Log && Level != ELogVerbosity::Display)
    {
        Line += ToString(static_cast<ELogVerbosity::Type>(Level));
        Line += TEXT(": ");
    }
    Line += Text ? Text : "";
    return Line;
}

void FOutputDeviceRedirector::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category)
{
    std::lock_guard<std::recursive_mutex> Guard(Mutex);
    const uint8 Level = Verbosity & ELogVerbosity::VerbosityMask;
    if (Level <= StandardStreamsVerbosity)
    {
        const FString Line = FormatLine(Text, Verbosity, Category);
        // Fatal, Error and Warning go to stderr, the rest to stdout. NoLogging is excluded by name
        // because it sorts below Fatal and would otherwise pass the comparison.
        std::FILE* Stream = (Level != ELogVerbosity::NoLogging && Level <= ELogVerbosity::Warning) ? stderr : stdout;
        std::fprintf(Stream, "%s\n", *Line);
        // Line by line, also when the stream is a pipe or a file (block-buffered otherwise), so a
        // reader sees the log as it happens and in order with the other stream.
        std::fflush(Stream);
    }
    // A device may remove itself (or others) while it is being written to.
    const std::vector<FOutputDevice*> Snapshot = Devices;
    for (FOutputDevice* Device : Snapshot)
    {
        // Checked against the live list, since an earlier device in this loop may have removed
        // this one and its pointer could be dangling. A device added during the loop is not in the
        // snapshot and starts with the next message.
        if (std::find(Devices.begin(), Devices.end(), Device) != Devices.end())
        {
            Device->Serialize(Text, Verbosity, Category);
        }
    }
}

void FOutputDeviceRedirector::Flush()
{
    std::lock_guard<std::recursive_mutex> Guard(Mutex);
    // The standard streams are flushed before the devices, all under the lock, so no other
    // thread's message gets in between.
    std::fflush(stdout);
    std::fflush(stderr);
    for (FOutputDevice* Device : Devices)
    {
        Device->Flush();
    }
}
