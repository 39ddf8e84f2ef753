/*
 * Holds the current and default culture names behind one shared instance, accepting only names
 * that pass IsCultureName and broadcasting when the current one changes.
 */
#include "Internationalization/Internationalization.h"

#include "Containers/Array.h"
#include "Misc/CString.h"

FInternationalization& FInternationalization::Get()
{
    static FInternationalization Instance;
    return Instance;
}

bool FInternationalization::IsCultureName(const FString& CultureName)
{
    TArray<FString> Parts;
    // Empty parts are kept so that en--US is refused below, while en_US passes as en and US.
    CultureName.Replace(TEXT("_"), TEXT("-")).ParseIntoArray(Parts, TEXT("-"), false);
    if (Parts.IsEmpty() || Parts[0].Len() < 2 || Parts[0].Len() > 3) return false;
    for (const FString& Part : Parts)
    {
        if (Part.IsEmpty() || Part.Len() > 8) return false;
        for (TCHAR Char : Part)
        {
            if (!FChar::IsAlnum(Char)) return false;
        }
    }
    for (TCHAR Char : Parts[0])
    {
        if (!FChar::IsAlpha(Char)) return false;
    }
    return true;
}

bool FInternationalization::SetCurrentCulture(const FString& CultureName)
{
    if (!IsCultureName(CultureName)) return false;
    if (CultureName == CurrentCulture) return true;
    // Stored before the broadcast, so listeners that ask for the culture see the new one.
    CurrentCulture = CultureName;
    CultureChangedEvent.Broadcast();
    return true;
}

void FInternationalization::SetDefaultCulture(const FString& CultureName)
{
    // A malformed name is ignored and the old default stays.
    if (IsCultureName(CultureName)) DefaultCulture = CultureName;
}
