#pragma once

#include "Policies/JsonPrintPolicy.h"

// The compact layout: no spaces, no line breaks, no indentation.
template <class CharType>
struct TCondensedJsonPrintPolicy : public TJsonPrintPolicy<CharType>
{
    static constexpr bool bCompact = true;

    static void WriteLineTerminator(FString* Stream) {}
    static void WriteTabs(FString* Stream, int32 Count) {}
    static void WriteSpace(FString* Stream) {}
};
