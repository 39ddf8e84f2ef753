/*
 * Turns text into a file name by replacing refused characters with underscores, then trailing dots
 * and spaces, and last by prefixing names that are empty or reserved. The order matters, since
 * each step works on the result of the one before.
 */
#include "System/RZ_FileNames.h"

#include "Misc/Paths.h"

namespace
{
// Device names Windows reserves, with or without an extension.
bool IsReservedStem(const FString& FileName)
{
    static const TCHAR* const Reserved[] = {TEXT("CON"),  TEXT("PRN"),  TEXT("AUX"),  TEXT("NUL"),  TEXT("COM1"), TEXT("COM2"),
                                            TEXT("COM3"), TEXT("COM4"), TEXT("COM5"), TEXT("COM6"), TEXT("COM7"), TEXT("COM8"),
                                            TEXT("COM9"), TEXT("LPT1"), TEXT("LPT2"), TEXT("LPT3"), TEXT("LPT4"), TEXT("LPT5"),
                                            TEXT("LPT6"), TEXT("LPT7"), TEXT("LPT8"), TEXT("LPT9")};
    // The extension is dropped and the case folded, so "nul.txt" is compared as "NUL" and matches.
    const FString Stem = FPaths::GetBaseFilename(FileName).ToUpper();
    for (const TCHAR* Name : Reserved)
    {
        if (Stem.Equals(Name, ESearchCase::CaseSensitive)) return true;
    }
    return false;
}
}

FString RZ_FileNames::MakeValidFileName(const FString& Text)
{
    const FString Invalid(FPaths::GetInvalidFileSystemChars());
    FString Result;
    // The extra character leaves room for the underscore prefix.
    Result.Reserve(Text.Len() + 1);
    for (int32 Index = 0; Index < Text.Len(); ++Index)
    {
        const TCHAR Char = Text[Index];
        const bool bControl = static_cast<unsigned char>(Char) < 0x20 || Char == 0x7f;
        int32 Found = INDEX_NONE;
        const bool bRefused = Char == '/' || Char == '\\' || Invalid.FindChar(Char, Found);
        Result.AppendChar(bControl || bRefused ? TCHAR('_') : Char);
    }
    // Names may not end in dots or spaces (this also turns "." and ".." into underscores).
    for (int32 Index = Result.Len() - 1; Index >= 0 && (Result[Index] == '.' || Result[Index] == ' '); --Index)
    {
        // Replacing rather than trimming keeps the length: "a. ." becomes "a___".
        Result[Index] = '_';
    }
    // Empty text becomes "_" and "nul.txt" becomes "_nul.txt". "CON." needs no prefix, as the step
    // above made it "CON_".
    if (Result.IsEmpty() || IsReservedStem(Result))
    {
        Result = FString(TEXT("_")) + Result;
    }
    return Result;
}
