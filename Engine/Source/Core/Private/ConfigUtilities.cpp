/*
 * Feeds the lines of a configuration section into the console variables and the log categories.
 * Each line is split into a key and a value, passed on to the registry that owns the key, and
 * counted if it was applied. A missing section gives 0, and a line without "=" is passed over.
 */
#include "Misc/ConfigUtilities.h"

#include "Logging/LogCategoryRegistry.h"
#include "Logging/LogMacros.h"
#include "Misc/ConfigCacheIni.h"

DEFINE_LOG_CATEGORY_STATIC(LogConfigUtilities, Log, All);

int32 ApplyCVarSettingsFromIni(const TCHAR* InSectionBaseName, const FString& InIniFilename, uint32 SetBy, bool bAllowCheating)
{
    TArray<FString> Lines;
    if (!GConfig->GetSection(InSectionBaseName, Lines, InIniFilename)) return 0;
    const EConsoleVariableFlags SetByFlags = static_cast<EConsoleVariableFlags>(SetBy & ECVF_SetByMask);
    int32 Applied = 0;
    for (const FString& Line : Lines)
    {
        FString Key, Value;
        if (!Line.Split("=", &Key, &Value)) continue;
        // Only the key is trimmed. The value goes on as written, so a string variable keeps its
        // surrounding spaces.
        Key = Key.TrimStartAndEnd();
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(*Key);
        if (!Variable)
        {
            UE_LOG(LogConfigUtilities, Log, TEXT("[%s] of %s: '%s' is not a console variable; skipped."), InSectionBaseName,
                   *InIniFilename, *Key);
            continue;
        }
        const EConsoleVariableFlags Before = Variable->GetSetBy();
        // Checked before Set, which would log a warning for each refusal. Equal priority passes,
        // so of two lines for one variable the later wins.
        if (static_cast<uint32>(Before) > static_cast<uint32>(SetByFlags))
        {
            // Set by someone with a higher priority: that value stays.
            UE_LOG(LogConfigUtilities, Verbose, TEXT("[%s] of %s: '%s' keeps its value set by %s."), InSectionBaseName,
                   *InIniFilename, *Key, GetConsoleVariableSetByName(Before));
            continue;
        }
        Variable->Set(*Value, SetByFlags);
        if (Variable->GetSetBy() == SetByFlags) ++Applied;
    }
    return Applied;
}

int32 ApplyCVarSettingsFromIni(const TCHAR* InSectionBaseName, const TCHAR* InIniFilename, uint32 SetBy, bool bAllowCheating)
{
    // The explicit FString selects the other overload; passing the pointer on would make this
    // function call itself without end.
    return ApplyCVarSettingsFromIni(InSectionBaseName, FString(InIniFilename), SetBy, bAllowCheating);
}

int32 ApplyLogVerbositySettingsFromIni(const TCHAR* InSectionName, const FString& InIniFilename)
{
    TArray<FString> Lines;
    if (!GConfig->GetSection(InSectionName, Lines, InIniFilename)) return 0;
    int32 Applied = 0;
    for (const FString& Line : Lines)
    {
        FString Category, Verbosity;
        if (!Line.Split("=", &Category, &Verbosity)) continue;
        if (FLogCategoryRegistry::Get().ApplyVerbositySetting(Category.TrimStartAndEnd(), Verbosity)) ++Applied;
    }
    return Applied;
}
