/*
 * Parses a travel address into protocol, host, port, map, options and portal, and writes one back
 * as text. The constructor cuts pieces off one working string, portal and options from the end
 * first, then scheme and host, and what is left is the map. Options live in Op as "Key" or
 * "Key=Value" strings, and lookup, adding and removal share one case-insensitive key comparison.
 * Bad parts clear bValid, but parsing goes on.
 */
#include "Engine/URL.h"

namespace
{
bool IsKeyMatch(const FString& Option, const FString& Key)
{
    return FURL::OptionKey(Option).Equals(Key, ESearchCase::IgnoreCase);
}

FString StripEquals(const TCHAR* Match)
{
    FString Key(Match ? Match : TEXT(""));
    // Callers may name a key as "Name" or "Name="; both look up the same option.
    if (Key.EndsWith(TEXT("="))) Key.LeftChopInline(1);
    return Key;
}
}

FString FURL::OptionKey(const FString& Option)
{
    int32 Equals = INDEX_NONE;
    return Option.FindChar(TEXT('='), Equals) ? Option.Left(Equals) : Option;
}

FURL::FURL(const TCHAR* Text)
{
    FString Rest(Text ? Text : TEXT(""));
    Rest.TrimStartAndEndInline();
    // Portal.
    int32 Hash = INDEX_NONE;
    // The portal goes first, so a '?' or '/' after the '#' stays part of it.
    if (Rest.FindChar(TEXT('#'), Hash))
    {
        Portal = Rest.Mid(Hash + 1);
        Rest.LeftInline(Hash);
    }
    // Options.
    int32 Question = INDEX_NONE;
    FString OptionText;
    if (Rest.FindChar(TEXT('?'), Question))
    {
        OptionText = Rest.Mid(Question + 1);
        Rest.LeftInline(Question);
    }
    TArray<FString> Options;
    OptionText.ParseIntoArray(Options, TEXT("?"), true);
    for (const FString& Option : Options)
    {
        if (Option.Contains(TEXT(" ")) || OptionKey(Option).IsEmpty())
        {
            bValid = false;
            continue;
        }
        // AddOption keeps one entry per key, so "?a=1?A=2" ends as "A=2".
        AddOption(*Option);
    }
    // Protocol.
    int32 Scheme = Rest.Find(TEXT("://"));
    if (Scheme != INDEX_NONE)
    {
        Protocol = Rest.Left(Scheme);
        Rest = Rest.Mid(Scheme + 3);
    }
    // Host: "host[:port]/Map" or a bare address with a dot or a colon and no slash in front.
    int32 Slash = INDEX_NONE;
    FString HostPart;
    // A slash at index 0 marks a path, so "/Game/Arena" stays whole as the map, while
    // "host:7778/Arena" gives the host part "host:7778" and the map "Arena".
    if (Rest.FindChar(TEXT('/'), Slash) && Slash > 0)
    {
        HostPart = Rest.Left(Slash);
        Rest = Rest.Mid(Slash + 1);
    }
    else if (Slash == INDEX_NONE && (Rest.Contains(TEXT(":")) || (Rest.Contains(TEXT(".")) && !Rest.EndsWith(TEXT(".json")))))
    {
        HostPart = Rest;
        Rest.Reset();
    }
    if (!HostPart.IsEmpty())
    {
        int32 Colon = INDEX_NONE;
        if (HostPart.FindLastChar(TEXT(':'), Colon))
        {
            const FString PortText = HostPart.Mid(Colon + 1);
            HostPart.LeftInline(Colon);
            if (PortText.IsNumeric())
            {
                Port = FCString::Atoi(*PortText);
                if (Port <= 0 || Port > 65535) bValid = false;
            }
            else
            {
                bValid = false;
            }
        }
        Host = HostPart;
    }
    Map = Rest;
}

bool FURL::HasOption(const TCHAR* Test) const
{
    const FString Key = StripEquals(Test);
    if (Key.IsEmpty()) return false;
    for (const FString& Option : Op)
    {
        if (IsKeyMatch(Option, Key)) return true;
    }
    return false;
}

const TCHAR* FURL::GetOption(const TCHAR* Match, const TCHAR* Default) const
{
    const FString Key = StripEquals(Match);
    for (const FString& Option : Op)
    {
        if (!IsKeyMatch(Option, Key)) continue;
        const size_t Equals = Option.View().find('=');
        // The result points into the stored string and lasts only until that option changes. A
        // bare "listen" yields its terminator, an empty string, so Default still means the key is
        // absent.
        return Equals != std::string_view::npos ? *Option + Equals + 1 : *Option + Option.NumBytes();
    }
    return Default;
}

void FURL::AddOption(const TCHAR* Str)
{
    const FString Option(Str ? Str : TEXT(""));
    const FString Key = OptionKey(Option);
    if (Key.IsEmpty()) return;
    for (FString& Existing : Op)
    {
        if (IsKeyMatch(Existing, Key))
        {
            // Replaced in place, so the option order holds.
            Existing = Option;
            return;
        }
    }
    Op.Add(Option);
}

void FURL::RemoveOption(const TCHAR* Key)
{
    const FString Stripped = StripEquals(Key);
    // Going backwards keeps the indices still to be visited right after a removal.
    for (int32 Index = Op.Num() - 1; Index >= 0; --Index)
    {
        if (IsKeyMatch(Op[Index], Stripped)) Op.RemoveAt(Index);
    }
}

FString FURL::OptionsToString() const
{
    FString Result;
    for (const FString& Option : Op)
    {
        Result += TEXT("?");
        Result += Option;
    }
    return Result;
}

FString FURL::ToString() const
{
    FString Result;
    if (!Host.IsEmpty())
    {
        Result += Host;
        if (Port != DefaultPort) Result += FString::Printf(TEXT(":%d"), Port);
        Result += TEXT("/");
    }
    Result += Map;
    Result += OptionsToString();
    if (!Portal.IsEmpty())
    {
        Result += TEXT("#");
        Result += Portal;
    }
    return Result;
}
