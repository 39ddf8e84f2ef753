/*
 * Keeps the configured list of preprocessor flags, where adding and removing share one comparison
 * that ignores ASCII letter case.
 */
#include "AngelscriptSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UAngelscriptSettings).Config("Engine").DefaultConfig()
    .Property("PreprocessorFlags", &ThisClass::PreprocessorFlags, CPF_Config | CPF_Edit);

namespace
{
// Equal when only the case of the letters A-Z differs; other characters compare exactly.
bool EqualsIgnoringLetterCase(const FString& A, const FString& B)
{
    const std::string Left = A.ToStdString();
    const std::string Right = B.ToStdString();
    // Also keeps Right[Index] within bounds in the loop, which runs to Left's size.
    if (Left.size() != Right.size()) return false;
    for (size_t Index = 0; Index < Left.size(); ++Index)
    {
        const auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; };
        if (Lower(Left[Index]) != Lower(Right[Index])) return false;
    }
    return true;
}
}

bool UAngelscriptSettings::AddPreprocessorFlag(const FString& Flag)
{
    for (const FString& Existing : PreprocessorFlags)
    {
        // With "Editor" listed, adding "EDITOR" changes nothing and the first spelling stays.
        if (EqualsIgnoringLetterCase(Existing, Flag)) return false;
    }
    PreprocessorFlags.Add(Flag);
    return true;
}

int32 UAngelscriptSettings::RemovePreprocessorFlag(const FString& Flag)
{
    // The number removed can exceed one, since entries from config do not pass through
    // AddPreprocessorFlag's duplicate check.
    return PreprocessorFlags.RemoveAll([&Flag](const FString& Existing) { return EqualsIgnoringLetterCase(Existing, Flag); });
}
