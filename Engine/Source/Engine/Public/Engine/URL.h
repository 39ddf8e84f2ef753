#pragma once

#include "CoreMinimal.h"

// A travel address: "[host[:port]/]Map[?key=value?flag...][#portal]". Options keep their order;
// keys compare without regard to case.
struct FURL
{
    FString Protocol = TEXT("unreal");
    FString Host;
    int32 Port = 7777;
    bool bValid = true;
    FString Map;
    FString RedirectURL;
    TArray<FString> Op;
    FString Portal;

    static constexpr int32 DefaultPort = 7777;

    FURL() = default;
    // Parses Text; a text that cannot be parsed leaves bValid false.
    explicit FURL(const TCHAR* Text);

    bool Valid() const { return bValid; }
    bool IsLocalInternal() const { return Host.IsEmpty(); }

    // True when an option named Test is present (as "Test" or "Test=value").
    bool HasOption(const TCHAR* Test) const;
    // The value of option Match ("Name" or "Name="), or Default when absent.
    const TCHAR* GetOption(const TCHAR* Match, const TCHAR* Default) const;
    // Adds "Key=Value" or "Key"; an option with the same key is replaced in place.
    void AddOption(const TCHAR* Str);
    void RemoveOption(const TCHAR* Key);
    // "Map?a=1?b", with the host in front when there is one.
    FString ToString() const;
    // "?a=1?b".
    FString OptionsToString() const;

    // The key part of "Key=Value".
    static FString OptionKey(const FString& Option);
};
