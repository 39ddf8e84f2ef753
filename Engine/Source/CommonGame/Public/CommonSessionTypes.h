#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "Engine/DataAsset.h"

// Where a hosted session is offered: nowhere (a single-player game in a world of its own), on the
// local network, or through the online services.
enum class ECommonSessionOnlineMode : uint8
{
    Offline,
    LAN,
    Online,
};
DECLARE_ENUM(ECommonSessionOnlineMode)

// The outcome of a session operation.
struct FOnlineResultInformation
{
    DECLARE_STRUCT(FOnlineResultInformation)

    bool bWasSuccessful = true;
    // A short machine-readable code of the failure; empty on success.
    FString ErrorId;
    // What the player is shown about the failure.
    FText ErrorText;

    void FromError(const FString& InErrorId, const FText& InErrorText)
    {
        bWasSuccessful = false;
        ErrorId = InErrorId;
        ErrorText = InErrorText;
    }
};

// A request to host a session: the map to travel to, the URL options of the travel and how the
// session is offered.
class UCommonSession_HostSessionRequest : public UObject
{
    DECLARE_CLASS(UCommonSession_HostSessionRequest, UObject)

public:
    UCommonSession_HostSessionRequest() = default;

    ECommonSessionOnlineMode OnlineMode = ECommonSessionOnlineMode::Online;
    bool bUseLobbies = false;
    bool bUseLobbiesVoiceChat = false;
    bool bUsePresence = true;
    // The game mode name the session advertises.
    FString ModeNameForAdvertisement;
    // The map to travel to.
    FPrimaryAssetId MapID;
    // URL options of the travel ("?Key=Value" each).
    TMap<FString, FString> ExtraArgs;
    int32 MaxPlayerCount = 16;

    // The map's package or name, as the travel opens it; empty when MapID names nothing.
    virtual FString GetMapName() const;
    // The travel URL: the map, "listen" unless offline, then the extra options. Empty, with OutError
    // set, when the map is missing or an option could change the URL's structure.
    FString ConstructTravelURL(FText* OutError = nullptr) const;
};

// A session found to join: here the address of a host on this machine's networks.
class UCommonSession_SearchResult : public UObject
{
    DECLARE_CLASS(UCommonSession_SearchResult, UObject)

public:
    UCommonSession_SearchResult() = default;

    // "host" or "host:port".
    FString HostAddress;
};
