#pragma once

#include "CommonGameInstance.h"
#include "CommonSessionTypes.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Engine/DataAsset.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "World/RZ_WorldLifecycleTypes.h"

class APlayerController;

DECLARE_MULTICAST_DELEGATE_TwoParams(FTarnwickOnWorldChanged, UWorld* /*OldWorld*/, UWorld* /*NewWorld*/);

// The game's game instance: the front end hosts a new world or a saved one through it, and it
// boosts procedural generation while a loading screen is up.
//
// Hosting travels with the URL options the map's game mode and scripts read: "game" = "InGame" for a
// game without lobby, "newgame" = "true" otherwise. A failed session creation is shown to the player
// as a "SystemMessage.Error" message.
//
// A world is played by one process at a time: hosting takes the world being hosted (the world
// lifecycle's claim) before anything else, and a world another process plays is refused with
// "world '<name>' is in use by another process", shown as an error message, returning no request
// and changing nothing. The world is let go when its session ends: its creation fails, another
// world (or none) is hosted, the player joins another host, or the game instance shuts down.
class UTarnwickGameInstance : public UCommonGameInstance
{
    DECLARE_CLASS(UTarnwickGameInstance, UCommonGameInstance)

public:
    UTarnwickGameInstance() = default;

    // The players a hosted session is for, its host included: what the hosting request asks for
    // and what the game session admits unless its MaxPlayers setting says otherwise.
    static constexpr int32 HostedMaxPlayerCount = 8;

    void Init() override;
    void Shutdown() override;
    void OnWorldChanged(UWorld* OldWorld, UWorld* NewWorld) override;

    UCommonSession_HostSessionRequest* GenericHostGame(APlayerController* HostingPlayer, const TMap<FString, FString>& ExtraArgs,
                                                       FPrimaryAssetId Map);
    UCommonSession_HostSessionRequest* HostGameNoLobby(APlayerController* HostingPlayer, FPrimaryAssetId Map);
    UCommonSession_HostSessionRequest* HostGameWithLobby(APlayerController* HostingPlayer, FPrimaryAssetId Map);
    // Makes WorldInfo the current world and its save the running save, then hosts MainMap.
    UCommonSession_HostSessionRequest* HostGameFromSave(APlayerController* PlayerController, const FRZ_SaveFileInfo& SaveFileInfo,
                                                        const FRZ_WorldInfo& WorldInfo);

    void OnCreateSessionComplete(const FOnlineResultInformation& InResult);
    void OnJoinSessionComplete(const FOnlineResultInformation& InResult);
    void OnLoadingScreenVisibilityChanged(bool bIsVisible);

    FPrimaryAssetId GetCurrentMap() const { return CurrentMap; }

    // The map of the session last hosted.
    FPrimaryAssetId CurrentMap;
    // The map hosting from a save always uses.
    FPrimaryAssetId MainMap;

    FTarnwickOnWorldChanged OnWorldChangedEvent;

private:
    // Takes the world about to be hosted (or lets the held one go when no world is); false, with the
    // reason shown to the player, when it cannot be taken.
    bool ClaimHostedWorld(const FRZ_WorldInfo& WorldInfo);
    void ReleaseHostedWorld();
    void ShowError(const FText& Body);

    TWeakObjectPtr<UWorld> LoadingScreenBoostWorld;
    FDelegateHandle LoadingScreenHandle;
};
