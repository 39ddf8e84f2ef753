#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"

DECLARE_MULTICAST_DELEGATE(FOnCultureChanged);

// The process's current culture, by name ("en", "de", "pt-BR"). Texts are not translated here; the
// culture is kept, switched and announced. The default culture is the system's, "en" unless a host
// set another. Game thread only.
class FInternationalization
{
public:
    static FInternationalization& Get();

    const FString& GetCurrentCulture() const { return CurrentCulture; }
    const FString& GetDefaultCulture() const { return DefaultCulture; }
    // Switches to a culture. False, with nothing changed, for a name that is no culture tag (a language
    // of two or three letters, then parts of letters and digits after '-' or '_'). A switch to another
    // culture raises OnCultureChanged.
    bool SetCurrentCulture(const FString& CultureName);
    // The system's culture (for hosts and tests); the current culture is not changed.
    void SetDefaultCulture(const FString& CultureName);
    static bool IsCultureName(const FString& CultureName);

    FOnCultureChanged& OnCultureChanged() { return CultureChangedEvent; }

private:
    FString CurrentCulture = TEXT("en");
    FString DefaultCulture = TEXT("en");
    FOnCultureChanged CultureChangedEvent;
};
