#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// The script host's settings, read from the "Engine" configuration file (section
// "/Script/Script.AngelscriptSettings"). Modules add to them at start-up, before scripts compile.
class UAngelscriptSettings : public UObject
{
    DECLARE_CLASS(UAngelscriptSettings, UObject)

public:
    UAngelscriptSettings() = default;

    // The words scripts test with "#if WORD": the lines up to the matching "#else" or "#endif"
    // compile only when the word is one of these (compared exactly).
    TArray<FString> PreprocessorFlags;

    // Adds Flag unless an entry equal to it, ignoring the case of A-Z, is already there; true when added.
    bool AddPreprocessorFlag(const FString& Flag);
    // Removes every entry equal to Flag (ignoring the case of A-Z); how many were removed.
    int32 RemovePreprocessorFlag(const FString& Flag);
};
