#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "HAL/IConsoleManager.h"

// Sets console variables from a configuration section: every Key=Value line sets the variable
// Key to Value with the priority SetBy. A variable set before with a higher priority keeps its
// value. Keys that name no console variable are logged and skipped. Answers how many variables
// took the value.
int32 ApplyCVarSettingsFromIni(const TCHAR* InSectionBaseName, const TCHAR* InIniFilename, uint32 SetBy,
                               bool bAllowCheating = false);
int32 ApplyCVarSettingsFromIni(const TCHAR* InSectionBaseName, const FString& InIniFilename, uint32 SetBy,
                               bool bAllowCheating = false);

// Sets log verbosities from "Category=Verbosity" lines of a section (as [Core.Log]).
int32 ApplyLogVerbositySettingsFromIni(const TCHAR* InSectionName, const FString& InIniFilename);
