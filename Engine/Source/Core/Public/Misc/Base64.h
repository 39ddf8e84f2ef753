#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// Base64 text of bytes, with the standard alphabet (A-Z, a-z, 0-9, '+', '/') and '=' padding.
struct FBase64
{
    static FString Encode(const uint8* Source, uint32 Length);
    static FString Encode(const TArray<uint8>& Source) { return Encode(Source.GetData(), static_cast<uint32>(Source.Num())); }

    // Strict: the text's length is a multiple of four, every character is of the alphabet, and
    // padding (at most two '=') comes only at the end. False, with Dest emptied, otherwise. The
    // empty text decodes to no bytes.
    static bool Decode(const FString& Source, TArray<uint8>& Dest);

    // The length of the text that Encode makes of Length bytes.
    static constexpr uint64 GetEncodedLength(uint64 Length) { return (Length + 2) / 3 * 4; }
};
