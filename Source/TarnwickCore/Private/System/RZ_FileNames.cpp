#include "System/RZ_FileNames.h"

#include "Misc/Paths.h"

FString RZ_FileNames::MakeValidFileName(const FString& Text)
{
    const FString Invalid(FPaths::GetInvalidFileSystemChars());
    FString Result;
    Result.Reserve(Text.NumBytes() + 1);
    for (int32 Index = 0; Index < Text.NumBytes(); ++Index)
    {
        const TCHAR Char = Text[Index];
        const bool bControl = static_cast<unsigned char>(Char) < 0x20 || Char == 0x7f;
        int32 Found = INDEX_NONE;
        const bool bRefused = Char == '/' || Char == '\\' || Invalid.FindChar(Char, Found);
        Result.AppendChar(bControl || bRefused ? TCHAR('_') : Char);
    }
    // Names may not end in dots or spaces (this also turns "." and ".." into underscores).
    for (int32 Index = Result.NumBytes() - 1; Index >= 0 && (Result[Index] == '.' || Result[Index] == ' '); --Index)
    {
        Result[Index] = '_';
    }
    // What is still refused is an empty name or one the file system reserves.
    if (!FPaths::IsValidPathComponent(Result))
    {
        Result = FString(TEXT("_")) + Result;
    }
    return Result;
}
