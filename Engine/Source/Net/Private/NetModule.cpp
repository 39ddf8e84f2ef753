/*
 * Defines the Net module and its log category, and escapes text byte by byte, up to a limit, for
 * log lines.
 */
#include "Modules/ModuleManager.h"
#include "Net/NetLog.h"

#include "Containers/UnrealString.h"

#include <string_view>

DEFINE_LOG_CATEGORY(LogNet);

IMPLEMENT_MODULE(FDefaultModuleImpl, Net)

FString NetLogSafe(const FString& Text, int32 MaxChars)
{
    const std::string_view Bytes(*Text);
    FString Out;
    int32 Written = 0;
    size_t Index = 0;
    // MaxChars limits source bytes, not output: an escaped byte adds two or four characters.
    for (; Index < Bytes.size() && Written < MaxChars; ++Index, ++Written)
    {
        // Unsigned, so byte 0xC3 prints as \xC3 and is not sign-extended.
        const unsigned char C = static_cast<unsigned char>(Bytes[Index]);
        if (C == '\\' || C == '"')
        {
            Out.AppendChar(TEXT('\\'));
            Out.AppendChar(static_cast<TCHAR>(C));
        }
        else if (C < 0x20 || C >= 0x7F)
        {
            Out += FString::Printf(TEXT("\\x%02X"), static_cast<unsigned>(C));
        }
        else
        {
            Out.AppendChar(static_cast<TCHAR>(C));
        }
    }
    // With MaxChars 3, "abcde" gives abc...(2 more bytes).
    if (Index < Bytes.size())
    {
        Out += FString::Printf(TEXT("...(%d more bytes)"), static_cast<int32>(Bytes.size() - Index));
    }
    return Out;
}
