#pragma once

#include "Policies/JsonPrintPolicy.h"

// The readable layout: one member or element per line, indented with tabs, a space after
// each colon.
template <class CharType>
struct TPrettyJsonPrintPolicy : public TJsonPrintPolicy<CharType>
{
    static void WriteLineTerminator(FString* Stream) { Stream->AppendChar('\n'); }
    static void WriteTabs(FString* Stream, int32 Count)
    {
        if (Count > 0)
        {
            Stream->GetStdString().append(static_cast<size_t>(Count), '\t');
        }
    }
    static void WriteSpace(FString* Stream) { Stream->AppendChar(' '); }
};
