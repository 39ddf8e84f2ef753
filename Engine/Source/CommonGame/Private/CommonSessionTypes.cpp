/*
 * Registers the session types for reflection and builds the travel URL of a hosting request.
 * ConstructTravelURL starts with the map name, adds ?listen for modes other than Offline and
 * appends the extra options, checking the name and each option with IsSafeOptionText first.
 */
#include "CommonSessionTypes.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ECommonSessionOnlineMode)
    .Value("Offline", ECommonSessionOnlineMode::Offline)
    .Value("LAN", ECommonSessionOnlineMode::LAN)
    .Value("Online", ECommonSessionOnlineMode::Online);

IMPLEMENT_STRUCT(FOnlineResultInformation)
    .Property("bWasSuccessful", &FOnlineResultInformation::bWasSuccessful)
    .Property("ErrorId", &FOnlineResultInformation::ErrorId)
    .Property("ErrorText", &FOnlineResultInformation::ErrorText);

IMPLEMENT_CLASS(UCommonSession_HostSessionRequest)
    .Property("OnlineMode", &ThisClass::OnlineMode, CPF_Edit)
    .Property("bUseLobbies", &ThisClass::bUseLobbies, CPF_Edit)
    .Property("bUseLobbiesVoiceChat", &ThisClass::bUseLobbiesVoiceChat, CPF_Edit)
    .Property("bUsePresence", &ThisClass::bUsePresence, CPF_Edit)
    .Property("ModeNameForAdvertisement", &ThisClass::ModeNameForAdvertisement, CPF_Edit)
    .Property("MapID", &ThisClass::MapID, CPF_Edit)
    .Property("ExtraArgs", &ThisClass::ExtraArgs, CPF_Edit)
    .Property("MaxPlayerCount", &ThisClass::MaxPlayerCount, CPF_Edit);

IMPLEMENT_CLASS(UCommonSession_SearchResult)
    .Property("HostAddress", &ThisClass::HostAddress);

namespace
{
// Characters that would end an option or start another part of the URL.
bool IsSafeOptionText(const FString& Text, bool bIsKey)
{
    // An empty value is allowed and gives an option without '='.
    if (bIsKey && Text.IsEmpty()) return false;
    for (const TCHAR Char : Text)
    {
        if (Char == '?' || Char == '#' || Char == '\n' || Char == '\r' || Char == '\0') return false;
        if (Char == ' ') return false;
        // Values may contain '=' and '/', but in a key '=' would shift the point where key and
        // value are split.
        if (bIsKey && (Char == '=' || Char == '/')) return false;
    }
    return true;
}
}

FString UCommonSession_HostSessionRequest::GetMapName() const
{
    return MapID.IsValid() ? MapID.PrimaryAssetName.ToString() : FString();
}

FString UCommonSession_HostSessionRequest::ConstructTravelURL(FText* OutError) const
{
    const FString MapName = GetMapName();
    // The returned empty string is the failure sign that callers test. OutError may be null and
    // stays untouched on success.
    auto Fail = [OutError](const FString& Message) {
        if (OutError) *OutError = FText::FromString(Message);
        return FString();
    };
    if (MapName.IsEmpty()) return Fail(TEXT("No map to host was given."));
    // Checked as a key, so a bare name passes while a package path with '/' is refused.
    if (!IsSafeOptionText(MapName, true)) return Fail(FString::Printf(TEXT("The map name '%s' is not valid."), *MapName));

    FString URL = MapName;
    if (OnlineMode != ECommonSessionOnlineMode::Offline) URL += TEXT("?listen");
    for (const TPair<FString, FString>& Arg : ExtraArgs)
    {
        if (!IsSafeOptionText(Arg.Key, true) || !IsSafeOptionText(Arg.Value, false))
        {
            return Fail(FString::Printf(TEXT("The travel option '%s' is not valid."), *Arg.Key));
        }
        // Map Arena hosted online with Bots=4 and an empty-valued NoTeams gives
        // Arena?listen?Bots=4?NoTeams.
        URL += TEXT("?") + Arg.Key;
        if (!Arg.Value.IsEmpty()) URL += TEXT("=") + Arg.Value;
    }
    return URL;
}
