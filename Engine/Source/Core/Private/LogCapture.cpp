/*
 * Records log messages in memory so that code can later ask what was logged. An instance listens
 * from construction to destruction: GLog delivers each message to Serialize, which appends it to
 * Messages. Each query takes Mutex for its whole run, so one answer is consistent, but messages
 * may arrive between two calls. The mutex is not recursive, so a method holding it must not call
 * another that locks it.
 */
#include "Logging/LogCapture.h"

#include "Misc/OutputDeviceRedirector.h"

FLogCapture::FLogCapture()
{
    GLog->AddOutputDevice(this);
}

FLogCapture::~FLogCapture()
{
    // Runs before the members are destroyed, so Messages and Mutex still exist while the device is
    // being removed.
    GLog->RemoveOutputDevice(this);
}

void FLogCapture::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category)
{
    FCapturedLogMessage Message;
    Message.Category = Category;
    // Drops the bits outside the mask, so the equality tests in Contains and Count compare plain
    // levels.
    Message.Verbosity = static_cast<ELogVerbosity::Type>(Verbosity & ELogVerbosity::VerbosityMask);
    Message.Message = FString(Text ? Text : "");
    // Locked only now, so the text is built without holding up other threads.
    std::lock_guard<std::mutex> Guard(Mutex);
    Messages.Add(std::move(Message));
}

TArray<FCapturedLogMessage> FLogCapture::GetMessages() const
{
    std::lock_guard<std::mutex> Guard(Mutex);
    // The copy is made before Guard is released, and the caller can use it without a lock.
    return Messages;
}

TArray<FCapturedLogMessage> FLogCapture::GetMessages(const FName& Category) const
{
    std::lock_guard<std::mutex> Guard(Mutex);
    // A none category means no filter here, whereas Contains compares it like any other name.
    if (Category.IsNone())
    {
        return Messages;
    }
    return Messages.FilterByPredicate([&](const FCapturedLogMessage& M) { return M.Category == Category; });
}

int32 FLogCapture::Num() const
{
    std::lock_guard<std::mutex> Guard(Mutex);
    return Messages.Num();
}

void FLogCapture::Clear()
{
    std::lock_guard<std::mutex> Guard(Mutex);
    // Capturing continues afterwards, as the device stays registered.
    Messages.Empty();
}

bool FLogCapture::Contains(const FString& Text) const
{
    std::lock_guard<std::mutex> Guard(Mutex);
    return Messages.ContainsByPredicate([&](const FCapturedLogMessage& M) { return M.Message.Contains(Text, ESearchCase::CaseSensitive); });
}

bool FLogCapture::Contains(const FString& Text, ELogVerbosity::Type Verbosity) const
{
    std::lock_guard<std::mutex> Guard(Mutex);
    return Messages.ContainsByPredicate([&](const FCapturedLogMessage& M) {
        return M.Verbosity == Verbosity && M.Message.Contains(Text, ESearchCase::CaseSensitive);
    });
}

bool FLogCapture::Contains(const FName& Category, ELogVerbosity::Type Verbosity, const FString& Text) const
{
    std::lock_guard<std::mutex> Guard(Mutex);
    return Messages.ContainsByPredicate([&](const FCapturedLogMessage& M) {
        return M.Category == Category && M.Verbosity == Verbosity && M.Message.Contains(Text, ESearchCase::CaseSensitive);
    });
}

bool FLogCapture::ContainsExact(const FString& Text) const
{
    std::lock_guard<std::mutex> Guard(Mutex);
    return Messages.ContainsByPredicate([&](const FCapturedLogMessage& M) { return M.Message.Equals(Text, ESearchCase::CaseSensitive); });
}

int32 FLogCapture::Count(ELogVerbosity::Type Verbosity) const
{
    std::lock_guard<std::mutex> Guard(Mutex);
    int32 Result = 0;
    for (const FCapturedLogMessage& M : Messages)
    {
        Result += M.Verbosity == Verbosity ? 1 : 0;
    }
    return Result;
}

int32 FLogCapture::Count(const FString& Text) const
{
    std::lock_guard<std::mutex> Guard(Mutex);
    int32 Result = 0;
    for (const FCapturedLogMessage& M : Messages)
    {
        // Counts messages, not occurrences: a message holding Text twice adds one.
        Result += M.Message.Contains(Text, ESearchCase::CaseSensitive) ? 1 : 0;
    }
    return Result;
}
