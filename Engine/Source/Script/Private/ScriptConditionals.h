#pragma once

#include "CoreMinimal.h"

#include <string>

namespace TW::Script
{
// Keeps the lines of a script's "#if WORD" sections whose word is one of Flags and blanks the others
// (and the directive lines), so the compiler's line numbers stay those of the file. Sections nest;
// "#else" takes the other branch. An unbalanced or unknown directive is an error logged with the
// section and line; the text is then unchanged and the result false.
bool ApplyConditionalSections(const FString& Section, std::string& Text, const TArray<FString>& Flags);
}
