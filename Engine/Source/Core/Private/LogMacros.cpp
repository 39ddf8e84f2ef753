/*
 * Formats log messages and hands them to GLog, ending the process after a fatal one.
 */
#include "Logging/LogMacros.h"

#include "Containers/UnrealString.h"
#include "Misc/OutputDeviceRedirector.h"

#include <cstdarg>
#include <cstdlib>

DEFINE_LOG_CATEGORY(LogTemp);

namespace TW::Logging
{
void EmitLogMessage(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message)
{
    GLog->Serialize(Message ? Message : "", Verbosity, Category.GetCategoryName());
    if ((Verbosity & ELogVerbosity::VerbosityMask) == ELogVerbosity::Fatal)
    {
        // std::abort need not flush open streams, so the fatal message has to be flushed first or
        // it could be lost. The mask above lets Fatal match even with extra flag bits set.
        GLog->Flush();
        std::abort();
    }
}

void LogfImpl(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    const FString Message = FString::PrintfV(Format ? Format : "", Args);
    va_end(Args);
    EmitLogMessage(Category, Verbosity, *Message);
}
}
