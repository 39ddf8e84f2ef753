#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// Whole-file reads and writes. Failures answer false (and log); nothing here throws.
class FFileHelper
{
public:
    enum class EEncodingOptions
    {
        // One byte per character when no character is above 127; otherwise the whole text as
        // UTF-16 little-endian after the mark FF FE.
        AutoDetect,
        // One byte per character; characters above 255 become '?'.
        ForceAnsi,
        // UTF-16 little-endian after FF FE.
        ForceUnicode,
        // UTF-8 after EF BB BF.
        ForceUTF8,
        ForceUTF8WithoutBOM,
    };

    enum class EHashOptions { None };

    // Reads a text file: UTF-16 LE or BE after its byte-order mark, UTF-8 after its mark or
    // without one. Bytes that do not decode become U+FFFD; a trailing odd byte of UTF-16 text is
    // dropped as one replacement character.
    static bool LoadFileToString(FString& Result, const TCHAR* Filename);
    static bool LoadFileToString(FString& Result, const FString& Filename) { return LoadFileToString(Result, *Filename); }
    // Decodes text bytes as LoadFileToString does.
    static void BufferToString(FString& Result, const uint8* Buffer, int32 Size);
    // The file's lines, without their "\n" or "\r\n".
    static bool LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename);
    static bool LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename);

    // Writes the text in the encoding, replacing the file; the folder chain is created.
    static bool SaveStringToFile(const FString& String, const TCHAR* Filename,
                                 EEncodingOptions EncodingOptions = EEncodingOptions::AutoDetect);
    static bool SaveStringToFile(const FString& String, const FString& Filename,
                                 EEncodingOptions EncodingOptions = EEncodingOptions::AutoDetect)
    {
        return SaveStringToFile(String, *Filename, EncodingOptions);
    }
    // The lines joined with "\n" after each, saved as SaveStringToFile does.
    static bool SaveStringArrayToFile(const TArray<FString>& Lines, const TCHAR* Filename,
                                      EEncodingOptions EncodingOptions = EEncodingOptions::AutoDetect);
    static bool SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename);
    // The bytes SaveStringToFile would write.
    static TArray<uint8> EncodeString(const FString& String, EEncodingOptions EncodingOptions);
};
