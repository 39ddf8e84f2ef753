/*
 * Turns a request to host a world into an online session and holds a claim on the hosted world.
 * The HostGame entry points differ in the options and state they prepare, and go through
 * GenericHostGame, which claims the world, binds the result handler and starts the session. The
 * claim is released when session creation fails, when joining another session succeeds, and at
 * Shutdown. Separately, the visibility of the loading screen switches a boost of PCG generation on
 * and off for the world in which the screen appeared.
 */
#include "System/TarnwickGameInstance.h"

#include "CommonGameTags.h"
#include "CommonSessionSubsystem.h"
#include "CommonUserSubsystem.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "LoadingScreenManager.h"
#include "MeshBlendActivatorSubsystem.h"
#include "PCG/RZ_PCGGenerationBoostSubsystem.h"
#include "RZ_SaveSubsystem.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "UObject/ReflectionBuilder.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

// The string lists name the parameters in the order of each method's signature, so a change to a
// signature has to be repeated here.
IMPLEMENT_CLASS(UTarnwickGameInstance)
    .Property("CurrentMap", &ThisClass::CurrentMap, CPF_BlueprintReadOnly)
    .Property("MainMap", &ThisClass::MainMap, CPF_Edit)
    .Function("GenericHostGame", &ThisClass::GenericHostGame, FUNC_BlueprintCallable, {"HostingPlayer", "ExtraArgs", "Map"})
    .Function("HostGameNoLobby", &ThisClass::HostGameNoLobby, FUNC_BlueprintCallable, {"HostingPlayer", "Map"})
    .Function("HostGameWithLobby", &ThisClass::HostGameWithLobby, FUNC_BlueprintCallable, {"HostingPlayer", "Map"})
    .Function("HostGameFromSave", &ThisClass::HostGameFromSave, FUNC_BlueprintCallable, {"PlayerController", "SaveFileInfo", "WorldInfo"})
    .Function("OnCreateSessionComplete", &ThisClass::OnCreateSessionComplete, FUNC_None, {"InResult"})
    .Function("OnJoinSessionComplete", &ThisClass::OnJoinSessionComplete, FUNC_None, {"InResult"})
    .Function("GetCurrentMap", &ThisClass::GetCurrentMap, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("OnLoadingScreenVisibilityChanged", &ThisClass::OnLoadingScreenVisibilityChanged, FUNC_None, {"bIsVisible"});

void UTarnwickGameInstance::Init()
{
    Super::Init();
    if (ULoadingScreenManager* LoadingScreen = GetSubsystem<ULoadingScreenManager>())
    {
        // The handle is kept because Shutdown removes this one binding by it; the session events
        // are unbound by object instead.
        LoadingScreenHandle = LoadingScreen->OnLoadingScreenVisibilityChangedDelegate().AddUObject(
            this, &UTarnwickGameInstance::OnLoadingScreenVisibilityChanged);
    }
    if (UCommonSessionSubsystem* Sessions = GetSessionSubsystem())
    {
        // Only the join event is bound for the whole lifetime. The create event is bound per
        // hosting attempt in GenericHostGame.
        Sessions->OnJoinSessionCompleteEvent.AddUObject(this, &UTarnwickGameInstance::OnJoinSessionComplete);
    }
}

void UTarnwickGameInstance::Shutdown()
{
    if (ULoadingScreenManager* LoadingScreen = GetSubsystem<ULoadingScreenManager>())
    {
        LoadingScreen->OnLoadingScreenVisibilityChangedDelegate().Remove(LoadingScreenHandle);
    }
    LoadingScreenHandle.Reset();
    if (UCommonSessionSubsystem* Sessions = GetSessionSubsystem())
    {
        Sessions->OnCreateSessionCompleteEvent.RemoveAll(this);
        Sessions->OnJoinSessionCompleteEvent.RemoveAll(this);
    }
    // Has to run before Super::Shutdown, which tears down the game instance's subsystems: the
    // claim is released through one of them.
    ReleaseHostedWorld();
    Super::Shutdown();
}

void UTarnwickGameInstance::OnWorldChanged(UWorld* OldWorld, UWorld* NewWorld)
{
    Super::OnWorldChanged(OldWorld, NewWorld);
    OnWorldChangedEvent.Broadcast(OldWorld, NewWorld);
}

UCommonSession_HostSessionRequest* UTarnwickGameInstance::GenericHostGame(APlayerController* HostingPlayer,
                                                                          const TMap<FString, FString>& ExtraArgs, FPrimaryAssetId Map)
{
    UCommonSessionSubsystem* Sessions = GetSessionSubsystem();
    if (!Sessions) return nullptr;
    const URZ_WorldLifecycleSubsystem* Lifecycle = GetSubsystem<URZ_WorldLifecycleSubsystem>();
    // Claims whatever world the lifecycle subsystem currently holds. Without that subsystem an
    // empty info is passed, which ClaimHostedWorld accepts, so hosting goes on without a claim. A
    // refusal returns null before existing sessions are cleaned up, so they are left running.
    if (!ClaimHostedWorld(Lifecycle ? Lifecycle->GetWorldInfo() : FRZ_WorldInfo())) return nullptr;
    Sessions->CleanUpSessions();
    // Bound before HostSession, so that a result delivered during that call is not missed.
    // OnCreateSessionComplete unbinds itself, which keeps handlers from piling up over repeated
    // attempts.
    Sessions->OnCreateSessionCompleteEvent.AddUObject(this, &UTarnwickGameInstance::OnCreateSessionComplete);

    UCommonSession_HostSessionRequest* Request = Sessions->CreateOnlineHostSessionRequest();
    CurrentMap = Map;
    Request->MapID = Map;
    Request->ModeNameForAdvertisement = TEXT("Sandbox");
    Request->OnlineMode = ECommonSessionOnlineMode::Online;
    Request->bUseLobbies = true;
    Request->MaxPlayerCount = HostedMaxPlayerCount;
    Request->ExtraArgs = ExtraArgs;

    Sessions->HostSession(HostingPlayer, Request);
    return Request;
}

UCommonSession_HostSessionRequest* UTarnwickGameInstance::HostGameNoLobby(APlayerController* HostingPlayer, FPrimaryAssetId Map)
{
    TMap<FString, FString> Args;
    // This option is the only difference from HostGameWithLobby; GenericHostGame sets bUseLobbies
    // for both.
    Args.Add(TEXT("game"), TEXT("InGame"));
    return GenericHostGame(HostingPlayer, Args, Map);
}

UCommonSession_HostSessionRequest* UTarnwickGameInstance::HostGameWithLobby(APlayerController* HostingPlayer, FPrimaryAssetId Map)
{
    TMap<FString, FString> Args;
    Args.Add(TEXT("newgame"), TEXT("true"));
    return GenericHostGame(HostingPlayer, Args, Map);
}

UCommonSession_HostSessionRequest* UTarnwickGameInstance::HostGameFromSave(APlayerController* PlayerController,
                                                                           const FRZ_SaveFileInfo& SaveFileInfo,
                                                                           const FRZ_WorldInfo& WorldInfo)
{
    // Refused before anything changes: the world and the save another process plays stay as they are here.
    if (!ClaimHostedWorld(WorldInfo)) return nullptr;
    // The world info and the save object are put in place before GenericHostGame, which reads the
    // world info back for its own claim.
    if (URZ_WorldLifecycleSubsystem* Lifecycle = GetSubsystem<URZ_WorldLifecycleSubsystem>())
    {
        Lifecycle->SetWorldInfo(WorldInfo);
    }
    if (URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get())
    {
        Saves->SetOutermostSaveObject(NewGameSaveLoadObject(Saves, this, SaveFileInfo, URZ_GameSaveLoadObject::StaticClass(), nullptr));
    }
    TMap<FString, FString> Args;
    Args.Add(TEXT("newgame"), TEXT("true"));
    // The map is MainMap rather than a parameter, so a caller that wants another one sets MainMap
    // first, as the headless host does.
    return GenericHostGame(PlayerController, Args, MainMap);
}

void UTarnwickGameInstance::OnCreateSessionComplete(const FOnlineResultInformation& InResult)
{
    // Unbinds on success and failure alike, as the next attempt binds again.
    if (UCommonSessionSubsystem* Sessions = GetSessionSubsystem()) Sessions->OnCreateSessionCompleteEvent.RemoveAll(this);
    // On success the claim stays, because the world is now being played here.
    if (InResult.bWasSuccessful) return;
    ReleaseHostedWorld();
    ShowError(InResult.ErrorText);
}

void UTarnwickGameInstance::OnJoinSessionComplete(const FOnlineResultInformation& InResult)
{
    // Joining another host ended the session this instance hosted.
    if (InResult.bWasSuccessful) ReleaseHostedWorld();
}

// Returns whether hosting may go on, not whether a claim is held: it is also true without a
// lifecycle subsystem or with an invalid world info. In the second case an earlier claim is
// dropped, so that it does not outlive the world it was made for. Only a refused claim gives
// false, and the reason is then shown to the user.
bool UTarnwickGameInstance::ClaimHostedWorld(const FRZ_WorldInfo& WorldInfo)
{
    URZ_WorldLifecycleSubsystem* Lifecycle = GetSubsystem<URZ_WorldLifecycleSubsystem>();
    if (!Lifecycle) return true;
    if (!WorldInfo.IsValid())
    {
        Lifecycle->ReleaseWorldClaim();
        return true;
    }
    FString Reason;
    if (Lifecycle->ClaimWorld(WorldInfo.Name, &Reason)) return true;
    ShowError(FText::FromString(Reason));
    return false;
}

void UTarnwickGameInstance::ReleaseHostedWorld()
{
    if (URZ_WorldLifecycleSubsystem* Lifecycle = GetSubsystem<URZ_WorldLifecycleSubsystem>()) Lifecycle->ReleaseWorldClaim();
}

void UTarnwickGameInstance::ShowError(const FText& Body)
{
    if (UCommonUserSubsystem* Users = GetUserSubsystem())
    {
        Users->SendSystemMessage(TAG_SystemMessage_Error, FText::FromString(TEXT("Error")), Body);
    }
}

void UTarnwickGameInstance::OnLoadingScreenVisibilityChanged(bool bIsVisible)
{
    UWorld* World = GetWorld();
    URZ_PCGGenerationBoostSubsystem* Boost = World ? World->GetSubsystem<URZ_PCGGenerationBoostSubsystem>() : nullptr;
    if (bIsVisible)
    {
        if (Boost)
        {
            Boost->BeginBoost(FName(TEXT("LoadingScreen")));
            // Remembers which world was boosted, since the screen can close in a different one
            // after a map change.
            LoadingScreenBoostWorld = World;
        }
        return;
    }
    // Ends the boost only in the world where it began. If the screen opened in world A and closes
    // in world B, the remembered world is not B, and B gets no EndBoost without a matching
    // BeginBoost.
    if (World && LoadingScreenBoostWorld.Get() == World && Boost)
    {
        Boost->EndBoost(FName(TEXT("LoadingScreen")));
    }
    LoadingScreenBoostWorld.Reset();
    // Reached only when the screen is hidden, whether or not a boost was running.
    if (UMeshBlendActivatorSubsystem* MeshBlend = UMeshBlendActivatorSubsystem::GetInstance(World))
    {
        MeshBlend->RequestRestart();
    }
}
