// What scripts reach of the game frame: hosting, the HUD, cheats, mesh sockets, the shared actor
// components, the player controller and its components, and the frame's function libraries. Every
// name compiles from one generated script; a script turns a god feature on through the cheat
// manager and hears the announcement.

#include "CheatTestFixture.h"
#include "Player/RZ_PlayerCheatComponent.h"
#include "Player/TarnwickCheatManager.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
// Each entry pairs a C++ type name with a script snippet in which Self stands for a value of that
// type. Local names come back with other types (S is an FMeshSocketState in one entry and an
// ESequenceState in another), so a snippet has to declare all it uses and can't lean on its
// neighbours. Null arguments and placeholder names such as X will do, since a snippet is there to
// be compiled, not to have an effect. To cover writing as well as reading, MeshAsset is first read
// into M and then put back by the handle assignment @Self.MeshAsset = M.
const FScriptReachEntry GameFrameReach[] = {
    {"UTarnwickGameInstance", "UCommonSession_HostSessionRequest@ R = Self.HostGameNoLobby(null, FPrimaryAssetId());"},
    {"UTarnwickGameInstance", "UCommonSession_HostSessionRequest@ R = Self.HostGameWithLobby(null, Self.GetCurrentMap());"},
    {"UTarnwickGameInstance", "map<FString, FString> Args; UCommonSession_HostSessionRequest@ R = Self.GenericHostGame(null, Args, FPrimaryAssetId());"},
    {"UTarnwickGameInstance", "FRZ_SaveFileInfo S; FRZ_WorldInfo W; UCommonSession_HostSessionRequest@ R = Self.HostGameFromSave(null, S, W);"},
    {"ATarnwickGameState", "URZ_GeneratedWorldMapManager@ M = TarnwickGameState::GetGlobalMapManager(Self);"},
    {"ATarnwickHUD", "Self.OnNewPlayerPawnSet.AddUFunction(null, FName(\"X\"));"},
    {"URZ_PlayerCheatComponent", "Self.OnGodFeaturesChanged.AddUFunction(null, FName(\"X\"));"},
    {"URZ_PlayerCheatComponent", "bool B = Self.AreAllGodFeaturesEnabled() || Self.IsGodFeatureEnabled(ERZ_GodFeature::AllRecipes);"},
    {"UTarnwickCheatManager", "Self.SetAllGodFeaturesEnabled(true); Self.SetGodFeatureEnabled(ERZ_GodFeature::InfiniteStamina, false);"},
    {"UTarnwickCheatManager", "bool B = Self.AreAllGodFeaturesEnabled() || Self.IsGodFeatureEnabled(ERZ_GodFeature::Invulnerability); ACharacter@ C = Self.GetCharacter();"},
    {"URZ_MeshSocketTrackerComponent", "Self.OnMeshSocketStateChanged.AddUFunction(null, FName(\"X\"));"},
    {"URZ_MeshSocketTrackerComponent", "Self.RegisterSocket(null); Self.RegisterSocketsUnder(null); Self.UnregisterSocket(null); Self.ApplyAllMeshSocketStates();"},
    {"URZ_MeshSocketTrackerComponent", "URZ_StaticMeshSocketComponent@ S = Self.FindSocketComponentByName(FName(\"A\")); array<URZ_StaticMeshSocketComponent@> All = Self.GetTrackedSocketsCopy();"},
    {"URZ_MeshSocketTrackerComponent", "array<FMeshSocketState> States = Self.GetMeshSocketStates(); FMeshSocketState S; S.bHasSocketSet = true; Self.AddMeshSocketState(FName(\"A\"), S); Self.UpdateMeshSocketState(FName(\"A\"), S);"},
    {"URZ_StaticMeshSocketComponent", "FMeshSocketState S; S.TypeTags = FGameplayTagContainer(); Self.InitializeSocket(S, S.TypeTags); Self.ApplySocketState(S); bool B = Self.IsSocketSet();"},
    {"FMeshSocketState", "UStaticMesh@ M = Self.MeshAsset; @Self.MeshAsset = M;"},
    {"URZ_MeshSocketTrackerComponent", "Self.ResetMeshSocketState(FName(\"A\"), null);"},
    {"FMeshSocketStateEntry", "FName N = Self.SocketName; bool B = Self.State.bHasSocketSet;"},
    {"URZ_CinematicSequenceComponent", "Self.StartRecording(); Self.StopRecording(); Self.StartPlayback(); Self.StopPlayback();"},
    {"URZ_CinematicSequenceComponent", "float F = Self.GetPlaybackProgress() + Self.GetRecordingDuration(); bool B = Self.HasRecording() && Self.IsPlaying(); ESequenceState S = Self.GetSequenceState();"},
    {"URZ_CinematicSequenceComponent", "Self.OnSequenceStateChanged.AddUFunction(null, FName(\"X\"));"},
    {"UTarnwickInteractableComponent", "Self.SetCanBeInteractedWith(!Self.GetCanBeInteractedWith());"},
    {"URZ_CustomizationScreenComponent", "Self.OpenCustomizationScreenForPlayer();"},
    {"UTarnwickAudioMixEffectsSubsystem", "Self.SetVideoIsPlaying(true); Self.ApplyVolumeFromSettings(Self);"},
    {"ATarnwickRopeElevator", "Self.OnInteract(null); Self.OnInteractWithConstCastHack(null);"},
    {"ATarnwickPlayerController", "UTarnwickAbilitySystemComponent@ A = Self.GetTarnwickAbilitySystemComponent(); Self.ToggleShowMouseCursor(true);"},
    {"URZ_PlayerIdentityComponent", "FRZ_CharacterCustomizationDescriptor D; bool B = Self.CommitCustomization(D, FText(\"Bramble\"));"},
    {"URZ_PlayerIdentityComponent", "URZ_TovelkIdentityRuntimeData@ R = Self.GetRuntimeIdentity(); ERZ_PlayerAttachmentResult A = Self.RefreshAttachment(); Self.RequestAttachmentRefresh(); bool B = Self.TryAttachCurrentPawn();"},
    {"UTarnwickLocalPlayer", "UTarnwickSettingsLocal@ L = Self.GetLocalSettings(); UTarnwickSettingsShared@ S = Self.GetSharedSettings();"},
    {"URZ_LocalizationSubsystem", "FText T = Self.GetKeyDisplayText(FKey(), false);"},
    {"URZ_EnhancedInputLocalPlayerSubsystem", "Self.HandleUserSettingsInitialized(null);"},
    {"URZ_PlayerDialogueComponent", "Self.EnterDialogueScene(null, true); Self.AdvanceDialogue(1); Self.SetDialogueWidgetEnabled(false);"},
    {"UTarnwickMessageComponent", "Self.Server_SendMessageToAllClients(\"Hello\");"},
    {"URZ_AutoSaveComponent", "bool B = Self.CanAutoSave() && Self.TryRequestAutoSave(); Self.StopAutoSave();"},
    {"UTarnwickAssetManager", "FRZ_StartupJobDelegate J; J.BindUFunction(Self, FName(\"X\")); Self.K2_AddStartUpJobWithName(FName(\"Job\"), J); Self.K2_AddStartUpJobWithTag(FGameplayTag(), J);"},
    {"UTarnwickAssetManager", "Self.FinishStartupJobWithName(FName(\"Job\")); Self.FinishStartupJobWithTag(FGameplayTag());"},
};

// The function libraries of the game frame, called on an actor or a controller (Self).
const FScriptReachEntry GameLibrariesReach[] = {
    {"AActor", "array<APlayerState@> S = TarnwickPlayerFunctionLibrary::GetAllValidPlayerStates(Self); array<APlayerController@> C = TarnwickPlayerFunctionLibrary::GetAllPlayerControllers(Self);"},
    {"APlayerController", "ULocalPlayer@ L = TarnwickPlayerFunctionLibrary::GetLocalPlayer(Self); APlayerController@ P = TarnwickPlayerFunctionLibrary::GetLocalPlayerController(Self);"},
    {"APawn", "ATarnwickPlayerController@ R = TarnwickPlayerFunctionLibrary::GetRandomPlayer(Self); ATarnwickPlayerController@ T = TarnwickPlayerFunctionLibrary::GetTarnwickPlayerController(Self); TarnwickPlayerFunctionLibrary::ToggleShowMouseCursor(Self, true, \"Menu\");"},
    {"AActor", "array<APawn@> P = TarnwickPawnFunctionLibrary::GetAllPlayerPawns(Self); APawn@ L = TarnwickPawnFunctionLibrary::GetLocalPlayerPawn(Self);"},
    {"AActor", "TarnwickActorFunctionLibrary::DelayedDestroyActor(Self, 1.0f); bool B = TarnwickActorFunctionLibrary::IsBeingDelayedDestroyed(Self); FBox C = TarnwickActorFunctionLibrary::GetCapsuleBoundingBox(Self); FBox V = TarnwickActorFunctionLibrary::GetVisibleBoundingBox(Self);"},
    {"AActor", "FVector F; FVector R; FVector U; RZ_MathFunctionLibrary::BuildCameraBasis(FRotator(), F, R, U); float M = RZ_MathFunctionLibrary::Min3(1.0f, 2.0f, 3.0f) + RZ_MathFunctionLibrary::MinFloat() + RZ_MathFunctionLibrary::MaxFloat();"},
    {"AActor", "int I = RZ_MathFunctionLibrary::MinInt() + RZ_MathFunctionLibrary::MaxInt() + RZ_MathFunctionLibrary::RoundUpToPowerOfTwo(5);"},
    {"AActor", "ETarnwickBuildConfiguration C = TarnwickEngineBlueprintFunctionLibrary::GetBuildConfiguration(); bool S = TarnwickEngineBlueprintFunctionLibrary::IsShippingOrTest(); FString T = TarnwickEngineBlueprintFunctionLibrary::ToString(C);"},
    {"AActor", "FString D = TarnwickEngineBlueprintFunctionLibrary::GetBuildDate() + TarnwickEngineBlueprintFunctionLibrary::GetBuildDateAndTime() + TarnwickEngineBlueprintFunctionLibrary::GetBranchName(true) + TarnwickEngineBlueprintFunctionLibrary::GetCurrentChangelist();"},
    {"AActor", "FVector X = RZ_MathFunctionLibrary::GetScaledAxis(FRotator(), EAxis::X);"},
    {"AActor", "UClass@ C = TarnwickEngineBlueprintFunctionLibrary::FindFirstClass(\"Actor\"); FPrimaryAssetType T = TarnwickEngineBlueprintFunctionLibrary::GetPrimaryAssetType(Self);"},
    {"APlayerController", "URZ_GameLocalPlayerSaveLoadObject@ D = RZ_SaveFunctionLibrary::GetLocalPlayerData(Self); bool B = RZ_SaveFunctionLibrary::IsLocalPlayerInitialized(Self); RZ_SaveFunctionLibrary::MarkLocalPlayerInitialized(Self);"},
    {"AActor", "int Seed = RZ_VoxelFunctionLibrary::GetSeed(); float Water = RZ_VoxelFunctionLibrary::GetWaterLevel();"},
    {"APlayerController", "UPrimaryGameLayout@ A = TarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPlayerController(Self); UPrimaryGameLayout@ B = TarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPrimaryPlayer(Self); UPrimaryGameLayout@ C = TarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(null);"},
    {"AActor", "TarnwickPerformanceFunctionLibrary::StartTimer(FName(\"Step\"), FName(\"Game\")); double Ms = TarnwickPerformanceFunctionLibrary::StopTimer(FName(\"Step\"), FName(\"Game\"));"},
    {"AActor", "bool Shown = OnlineFunctionLibrary::ShowInviteUI(Self, 0);"},
    {"UTarnwickPerformanceStatSubsystem", "double F = Self.GetCachedStat(ETarnwickDisplayablePerformanceStat::FrameTime) + Self.GetCachedStat(ETarnwickDisplayablePerformanceStat::Ping);"},
};

// The handler takes no parameters, so it finds the component through the module's global
// WatchedCheats. Run therefore fills that global first, then binds the handler, and turns the
// feature on last: binding after the change would miss the announcement, and an unset global would
// leave the handler calling through a null handle. The name given to AddUFunction must match the
// method's name exactly. Heard and StaminaOnWhenHeard are UPROPERTY members because the C++ side
// looks them up by name through reflection. Heard is added to rather than set, so a double
// announcement shows up as 2.
const char* const GodWatcherScript = R"(
URZ_PlayerCheatComponent@ WatchedCheats;

class UGodWatcher : UObject
{
    UPROPERTY() int Heard = 0;
    UPROPERTY() bool StaminaOnWhenHeard = false;

    void GodFeaturesChanged()
    {
        Heard += 1;
        StaminaOnWhenHeard = WatchedCheats.IsGodFeatureEnabled(ERZ_GodFeature::InfiniteStamina);
    }
}

void Run(UObject@ Watcher, ATarnwickPlayerController@ Controller, UTarnwickCheatManager@ Manager)
{
    @WatchedCheats = Controller.CheatComponent;
    WatchedCheats.OnGodFeaturesChanged.AddUFunction(Watcher, FName("GodFeaturesChanged"));
    Manager.SetGodFeatureEnabled(ERZ_GodFeature::InfiniteStamina, true);
}
)";

// Runs "void Run(UObject@, ATarnwickPlayerController@, UTarnwickCheatManager@)" of the module.
bool RunWithController(FScriptHost& Host, const char* ModuleName, UObject* Watcher, UObject* Controller, UObject* Manager)
{
    // The function is picked by its full declaration, so this string has to change together with
    // the signature of Run in the script. The arguments are matched by position, and in C++ all
    // three are plain UObject pointers: swapping Controller and Manager would still build here,
    // although the script expects a different class in each place. The bool result goes back to
    // the caller, which has to check it, because a run that failed leaves nothing bound.
    return RunScriptFunction(Host, FString(ModuleName), "void Run(UObject@, ATarnwickPlayerController@, UTarnwickCheatManager@)", {Watcher, Controller, Manager});
}
// Hosting, the game mode and state, pawns and the HUD, cheats, mesh sockets, the shared actor
// components, the player controller, state and their components, and the frame's libraries.
const FScriptNameEntry GameFrameNames[] = {
    {"URZ_ActorComponentScriptMixinLibrary", "IsRegistered", EScriptName::Function},
    {"URZ_ActorComponentScriptMixinLibrary", "GetController", EScriptName::Function},
    {"URZ_ActorComponentScriptMixinLibrary", "IsPlayerControlled", EScriptName::Function},
    {"URZ_ActorComponentScriptMixinLibrary", "IsLocalPlayerController", EScriptName::Function},
    {"URZ_ActorComponentScriptMixinLibrary", "GetComponentDataAssetByType", EScriptName::Function},
    {"URZ_ActorComponentScriptMixinLibrary", "InitInstanceBody", EScriptName::Function},
    {"URZ_PawnScriptMixinLibrary", "GetCharacterHeadOffset", EScriptName::Function},
    {"URZ_PawnScriptMixinLibrary", "IsLocalPlayerController", EScriptName::Function},
    {"URZ_PawnScriptMixinLibrary", "TryTeleportTo", EScriptName::Function},
    {"URZ_QuestAssetScriptMixinLibrary", "GetStartActions", EScriptName::Function},
    {"URZ_ActorScriptMixinLibrary", "GetCapsuleBoundingBox", EScriptName::Function},
    {"URZ_ActorScriptMixinLibrary", "GetVisibleBoundingBox", EScriptName::Function},
    {"URZ_ActorScriptMixinLibrary", "GetTarnwickAbilitySystemComponent", EScriptName::Function},
    {"UTarnwickBlueprintLandscapeLibrary", "RegenerateLandscape", EScriptName::Function},
    {"UTarnwickPerformanceFunctionLibrary", "StartTimer", EScriptName::Function},
    {"UTarnwickPerformanceFunctionLibrary", "StopTimer", EScriptName::Function},
    {"UTarnwickActorFunctionLibrary", "DelayedDestroyActor", EScriptName::Function},
    {"UTarnwickActorFunctionLibrary", "IsBeingDelayedDestroyed", EScriptName::Function},
    {"UTarnwickActorFunctionLibrary", "GetCapsuleBoundingBox", EScriptName::Function},
    {"UTarnwickActorFunctionLibrary", "GetVisibleBoundingBox", EScriptName::Function},
    {"UTarnwickUIFunctionLibrary", "GetPrimaryGameLayoutForLocalPlayer", EScriptName::Function},
    {"UTarnwickUIFunctionLibrary", "GetPrimaryGameLayoutForPlayerController", EScriptName::Function},
    {"UTarnwickUIFunctionLibrary", "GetPrimaryGameLayoutForPrimaryPlayer", EScriptName::Function},
    {"URZ_SaveFunctionLibrary", "GetLocalPlayerData", EScriptName::Function},
    {"URZ_SaveFunctionLibrary", "IsLocalPlayerInitialized", EScriptName::Function},
    {"URZ_SaveFunctionLibrary", "MarkLocalPlayerInitialized", EScriptName::Function},
    {"URZ_WidgetComponentFunctionLibrary", "SetWidgetClass", EScriptName::Function},
    {"UTarnwickPlayerFunctionLibrary", "GetAllValidPlayerStates", EScriptName::Function},
    {"UTarnwickPlayerFunctionLibrary", "GetAllPlayerControllers", EScriptName::Function},
    {"UTarnwickPlayerFunctionLibrary", "GetLocalPlayer", EScriptName::Function},
    {"UTarnwickPlayerFunctionLibrary", "GetLocalPlayerController", EScriptName::Function},
    {"UTarnwickPlayerFunctionLibrary", "GetRandomPlayer", EScriptName::Function},
    {"UTarnwickPlayerFunctionLibrary", "GetTarnwickPlayerController", EScriptName::Function},
    {"UTarnwickPlayerFunctionLibrary", "ToggleShowMouseCursor", EScriptName::Function},
    {"URZ_VoxelFunctionLibrary", "GetSeed", EScriptName::Function},
    {"URZ_VoxelFunctionLibrary", "GetWaterLevel", EScriptName::Function},
    {"URZ_ModMagnitudeCalculationLibrary", "CaptureGameplayAttribute", EScriptName::Function},
    {"UOnlineFunctionLibrary", "ShowInviteUI", EScriptName::Function},
    {"URZ_InteractionFunctionLibrary", "ConvertToActorArray", EScriptName::Function},
    {"URZ_InteractionFunctionLibrary", "ConvertToInstancedComponentMapAndNormalize", EScriptName::Function},
    {"URZ_InteractionFunctionLibrary", "NormalizeArray", EScriptName::Function},
    {"UTarnwickEngineBlueprintFunctionLibrary", "GetBuildConfiguration", EScriptName::Function},
    {"UTarnwickEngineBlueprintFunctionLibrary", "IsShippingOrTest", EScriptName::Function},
    {"UTarnwickEngineBlueprintFunctionLibrary", "ToString", EScriptName::Function},
    {"UTarnwickEngineBlueprintFunctionLibrary", "GetBuildDate", EScriptName::Function},
    {"UTarnwickEngineBlueprintFunctionLibrary", "GetBuildDateAndTime", EScriptName::Function},
    {"UTarnwickEngineBlueprintFunctionLibrary", "GetBranchName", EScriptName::Function},
    {"UTarnwickEngineBlueprintFunctionLibrary", "FindFirstClass", EScriptName::Function},
    {"UTarnwickEngineBlueprintFunctionLibrary", "GetPrimaryAssetType", EScriptName::Function},
    {"URZ_VoxelQueryFunctionLibrary", "GetBiomeLocations", EScriptName::Function},
    {"UTarnwickBlueprintValidationLibrary", "CheckCollisionBounds", EScriptName::Function},
    {"UTarnwickDebugFunctionLibrary", "DrawTextInWorld", EScriptName::Function},
    {"UTarnwickDebugFunctionLibrary", "PrintKey", EScriptName::Function},
    {"UTarnwickPawnFunctionLibrary", "GetAllPlayerPawns", EScriptName::Function},
    {"UTarnwickPawnFunctionLibrary", "GetLocalPlayerPawn", EScriptName::Function},
    {"URZ_MathFunctionLibrary", "BuildCameraBasis", EScriptName::Function},
    {"URZ_MathFunctionLibrary", "Min3", EScriptName::Function},
    {"URZ_MathFunctionLibrary", "MinFloat", EScriptName::Function},
    {"URZ_MathFunctionLibrary", "MaxFloat", EScriptName::Function},
    {"URZ_MathFunctionLibrary", "MinInt", EScriptName::Function},
    {"URZ_MathFunctionLibrary", "MaxInt", EScriptName::Function},
    {"URZ_MathFunctionLibrary", "RoundUpToPowerOfTwo", EScriptName::Function},
    {"ATarnwickRopeElevator", "OnInteract", EScriptName::Function},
    {"ATarnwickRopeElevator", "OnInteractWithConstCastHack", EScriptName::Function},
    {"ATarnwickRopeElevator", "ServerOnInteract", EScriptName::Override},
    {"ATarnwickRopeElevator", "ServerEnterState", EScriptName::Override},
    {"ATarnwickRopeElevator", "ActorLeavesMover", EScriptName::Override},
    {"ATarnwickGameState", "MapManager", EScriptName::Property},
    {"ATarnwickGameState", "SaveSessionComponent", EScriptName::Property},
    {"ATarnwickGameState", "LoreComponent", EScriptName::Property},
    {"ATarnwickGameState", "PCGSaveComponent", EScriptName::Property},
    {"ATarnwickGameState", "SpawnPointRegistryComponent", EScriptName::Property},
    {"ATarnwickGameState", "GetGlobalMapManager", EScriptName::Function},
    {"ATarnwickGameMode", "AutoSaveComponent", EScriptName::Property},
    {"ATarnwickGameMode", "PurroNavigation", EScriptName::Property},
    {"URZ_GameLocalPlayerSaveLoadObject", "LocalPlayerInitialized", EScriptName::AssignableProperty},
    {"ARZ_DialogueScene", "EnterDialogueScene", EScriptName::Function},
    {"FMeshSocketState", "MeshAsset", EScriptName::AssignableProperty},
    {"FMeshSocketState", "TypeTags", EScriptName::AssignableProperty},
    {"FMeshSocketState", "bHasSocketSet", EScriptName::AssignableProperty},
    {"URZ_StaticMeshSocketComponent", "InitializeSocket", EScriptName::Function},
    {"URZ_StaticMeshSocketComponent", "ApplySocketState", EScriptName::Function},
    {"URZ_StaticMeshSocketComponent", "IsSocketSet", EScriptName::Function},
    {"FMeshSocketStateEntry", "SocketName", EScriptName::Property},
    {"FMeshSocketStateEntry", "State", EScriptName::Property},
    {"FMeshSocketStateArray", "Items", EScriptName::AssignableProperty},
    {"URZ_MeshSocketTrackerComponent", "OnMeshSocketStateChanged", EScriptName::Event},
    {"URZ_MeshSocketTrackerComponent", "RegisterSocket", EScriptName::Function},
    {"URZ_MeshSocketTrackerComponent", "RegisterSocketsUnder", EScriptName::Function},
    {"URZ_MeshSocketTrackerComponent", "UnregisterSocket", EScriptName::Function},
    {"URZ_MeshSocketTrackerComponent", "FindSocketComponentByName", EScriptName::Function},
    {"URZ_MeshSocketTrackerComponent", "GetTrackedSocketsCopy", EScriptName::Function},
    {"URZ_MeshSocketTrackerComponent", "GetMeshSocketStates", EScriptName::Function},
    {"URZ_MeshSocketTrackerComponent", "AddMeshSocketState", EScriptName::Function},
    {"URZ_MeshSocketTrackerComponent", "UpdateMeshSocketState", EScriptName::Function},
    {"URZ_MeshSocketTrackerComponent", "ResetMeshSocketState", EScriptName::Function},
    {"URZ_MeshSocketTrackerComponent", "ApplyAllMeshSocketStates", EScriptName::Function},
    {"ARZ_LoadingPawn", "SpatialStreamingSourceComponent", EScriptName::Property},
    {"ARZ_LoadingPawn", "LocationGenSource", EScriptName::Property},
    {"ARZ_LoadingPawn", "PCGGenerationSource", EScriptName::Property},
    {"ARZ_LoadingPawn", "VoxelCollisionInvokerComponent", EScriptName::Property},
    {"ARZ_LoadingPawn", "MoveToSavedPlayerTransform", EScriptName::Function},
    {"ATarnwickPlayerController", "LocationGenSource", EScriptName::Property},
    {"ATarnwickPlayerController", "DialogueComponent", EScriptName::Property},
    {"ATarnwickPlayerController", "CustomizationScreenComponent", EScriptName::Property},
    {"ATarnwickPlayerController", "ClientGenericPlayerInitialization", EScriptName::Override},
    {"ATarnwickPlayerController", "K2_GenericPlayerInitialization", EScriptName::Override},
    {"ATarnwickPlayerController", "ClientReceiveWelcomeMessage", EScriptName::Override},
    {"ATarnwickPlayerController", "ReceiveHandleWelcomeMessage", EScriptName::Override},
    {"ATarnwickPlayerController", "GetTarnwickAbilitySystemComponent", EScriptName::Function},
    {"ATarnwickPlayerController", "ToggleShowMouseCursor", EScriptName::Function},
    {"URZ_PostCameraLocalPlayerSubsystem", "PostCameraTick", EScriptName::Override},
    {"URZ_PlayerIdentityComponent", "RuntimeIdentity", EScriptName::Property},
    {"URZ_PlayerIdentityComponent", "CommitCustomization", EScriptName::Function},
    {"URZ_PlayerIdentityComponent", "GetRuntimeIdentity", EScriptName::Function},
    {"URZ_PlayerIdentityComponent", "RefreshAttachment", EScriptName::Function},
    {"URZ_PlayerIdentityComponent", "RequestAttachmentRefresh", EScriptName::Function},
    {"URZ_PlayerIdentityComponent", "TryAttachCurrentPawn", EScriptName::Function},
    {"UTarnwickLocalPlayer", "GetLocalSettings", EScriptName::Function},
    {"UTarnwickLocalPlayer", "GetSharedSettings", EScriptName::Function},
    {"UTarnwickLocalPlayer", "K2_PlayerControllerReceived", EScriptName::Override},
    {"UTarnwickCheatManager", "AreAllGodFeaturesEnabled", EScriptName::Function},
    {"UTarnwickCheatManager", "IsGodFeatureEnabled", EScriptName::Function},
    {"UTarnwickCheatManager", "SetAllGodFeaturesEnabled", EScriptName::Function},
    {"UTarnwickCheatManager", "SetGodFeatureEnabled", EScriptName::Function},
    {"UTarnwickCheatManager", "GetCharacter", EScriptName::Function},
    {"UTarnwickCheatManager", "OnPlayerPawnChanged", EScriptName::Override},
    {"FRZ_TravelOptions", "bFade", EScriptName::AssignableProperty},
    {"FRZ_TravelOptions", "bWaitForPCG", EScriptName::AssignableProperty},
    {"URZ_PlayerFastTravelComponent", "PlayerController", EScriptName::AssignableProperty},
    {"URZ_PlayerFastTravelComponent", "PlayerPawn", EScriptName::Property},
    {"URZ_PlayerFastTravelComponent", "TriggerFastTravel", EScriptName::Override},
    {"URZ_PlayerFastTravelComponent", "PerformFastTravelMovement", EScriptName::Override},
    {"URZ_PlayerFastTravelComponent", "TriggerFastTravelTasks", EScriptName::Override},
    {"ATarnwickPlayerState", "OnPlayerNameUpdated", EScriptName::Event},
    {"ATarnwickPlayerState", "UIVisibilityComponent", EScriptName::Property},
    {"ATarnwickPlayerState", "PlayerSaveComponent", EScriptName::Property},
    {"ATarnwickPlayerState", "CharacterIdentity", EScriptName::Property},
    {"ATarnwickPlayerState", "OnIdentityDisplayNameChanged", EScriptName::Function},
    {"ATarnwickSpectatorPawn", "LocationGenSource", EScriptName::Property},
    {"ATarnwickSpectatorPawn", "OwnedTags", EScriptName::AssignableProperty},
    {"URZ_PlayerCheatComponent", "OnGodFeaturesChanged", EScriptName::Event},
    {"URZ_PlayerCheatComponent", "EnabledGodFeatures", EScriptName::Property},
    {"URZ_PlayerCheatComponent", "AreAllGodFeaturesEnabled", EScriptName::Function},
    {"URZ_PlayerCheatComponent", "IsGodFeatureEnabled", EScriptName::Function},
    {"URZ_PlayerCheatComponent", "SetAllGodFeaturesEnabled", EScriptName::Override},
    {"URZ_PlayerCheatComponent", "SetGodFeatureEnabled", EScriptName::Override},
    {"URZ_PlayerCheatComponent", "ToggleAllGodFeatures", EScriptName::Override},
    {"URZ_PlayerCheatComponent", "ToggleGodFeature", EScriptName::Override},
    {"URZ_PlayerDialogueComponent", "DialogueScene", EScriptName::Property},
    {"URZ_PlayerDialogueComponent", "OwningController", EScriptName::Property},
    {"URZ_PlayerDialogueComponent", "DialogueWidgetClass", EScriptName::Property},
    {"URZ_PlayerDialogueComponent", "DialogueWidget", EScriptName::Property},
    {"URZ_PlayerDialogueComponent", "EnterDialogueScene", EScriptName::Function},
    {"URZ_PlayerDialogueComponent", "Client_EnterDialogueScene", EScriptName::Override},
    {"URZ_PlayerDialogueComponent", "AdvanceDialogue", EScriptName::Function},
    {"URZ_PlayerDialogueComponent", "Server_AdvanceDialogue", EScriptName::Override},
    {"URZ_PlayerDialogueComponent", "SetDialogueWidgetEnabled", EScriptName::Function},
    {"URZ_DialogueWidget", "OwningDialogueComponent", EScriptName::AssignableProperty},
    {"URZ_DialogueWidget", "UpdateDialogueLine", EScriptName::Override},
    {"URZ_CustomizationScreenComponent", "OpenCustomizationScreenForPlayer", EScriptName::Function},
    {"UTarnwickInteractableComponent", "SetCanBeInteractedWith", EScriptName::Function},
    {"UTarnwickInteractableComponent", "GetCanBeInteractedWith", EScriptName::Function},
    {"UTarnwickGameInstance", "GenericHostGame", EScriptName::Function},
    {"UTarnwickGameInstance", "HostGameNoLobby", EScriptName::Function},
    {"UTarnwickGameInstance", "HostGameWithLobby", EScriptName::Function},
    {"UTarnwickGameInstance", "HostGameFromSave", EScriptName::Function},
    {"UTarnwickGameInstance", "GetCurrentMap", EScriptName::Function},
    {"UTarnwickMessageComponent", "Server_SendMessageToAllClients", EScriptName::Override},
    {"UTarnwickMessageComponent", "Client_ReceiveMessage", EScriptName::Override},
    {"UTarnwickAudioMixEffectsSubsystem", "SetVideoIsPlaying", EScriptName::Function},
    {"UTarnwickAudioMixEffectsSubsystem", "ApplyVolumeFromSettings", EScriptName::Function},
    {"ATarnwickHUD", "OnNewPlayerPawnSet", EScriptName::Event},
    {"ATarnwickHUD", "InitializeHUD", EScriptName::Override},
    {"ATarnwickHUD", "ResetHUD", EScriptName::Override},
};
}

// Compiling a snippet checks more than that a name exists. The arguments have to fit the
// parameters, and the result has to fit the variable it is stored in: GetPlaybackProgress and
// GetRecordingDuration must add up to something a float can take, and HasRecording and IsPlaying
// must both work as operands of &&. A changed return type or parameter list on the C++ side can
// therefore break this test even when the name stays the same.
TEST(GameFrameScripts, EveryNameTheGameFrameGivesScriptsCompiles)
{
    // A local host per test keeps the generated module away from the modules of the other tests,
    // so they can run in any order or alone.
    FScriptHost Host;
    // The whole table yields one bool, so a single bad snippet is enough to fail the test. The
    // text is the name handed over for this table and differs from the one used for the libraries.
    // A new row in GameFrameReach is picked up here without any change to the test.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("GameFrameReach"), GameFrameReach));
}

// Static functions are called through a namespace that is the class name without its prefix
// letter: UTarnwickPlayerFunctionLibrary becomes TarnwickPlayerFunctionLibrary::, and
// URZ_MathFunctionLibrary becomes RZ_MathFunctionLibrary::. The type in a row gives Self a class
// that suits the call, such as APawn for GetRandomPlayer or AActor where Self is a mere context or
// isn't used at all. The last row is different: it calls GetCachedStat on the subsystem itself.
TEST(GameFrameScripts, EveryGameLibraryNameCompiles)
{
    // This host is separate from the one that compiles GameFrameReach, so a broken library snippet
    // fails this test and leaves the result of the other alone.
    FScriptHost Host;
    // Overloads and output parameters are covered as far as the snippets use them.
    // BuildCameraBasis, for example, is given the three declared vectors F, R and U, so it has to
    // accept script variables in those places, and Min3 has to take three floats and return
    // something that can be added to MinFloat and MaxFloat.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("GameLibrariesReach"), GameLibrariesReach));
}

// The host's script turns infinite stamina on through the cheat manager; its watcher, bound to the
// player's cheat component, hears the change once and finds the feature on when it does.
TEST_F(FTwListenHostCheatTest, AScriptTurnsAGodFeatureOnAndHearsTheChange)
{
    // Controller and World come from the fixture. The script reaches the component through the
    // property Controller.CheatComponent, while the test goes through this getter. The checks
    // below hold only if both lead to the same object, since the script changes and watches one
    // and the test reads the other.
    URZ_PlayerCheatComponent* Cheats = Controller->GetCheatComponent();
    // Fatal, because the pointer is dereferenced after the script has run.
    ASSERT_NE(Cheats, nullptr);
    // The controller holds its cheat manager under the engine's base type, and the script's Run
    // takes a UTarnwickCheatManager. The cast gives null both when the controller has no cheat
    // manager and when it has one of another class.
    UTarnwickCheatManager* Manager = Cast<UTarnwickCheatManager>(Controller->CheatManager);
    // Stops here for either of those cases, before a null manager could be handed to the script
    // and fail there with a less direct message.
    ASSERT_NE(Manager, nullptr);
    // The host has to live until the end of the test. The watcher's class and its handler come
    // from the module loaded into it, and the handler stays bound to the component, so the last
    // call to the manager could still lead into script code.
    FScriptHost Host;
    // The first name identifies the module and must be the one given to RunWithController below;
    // the second names the source. A script that doesn't compile ends the test here, so a later
    // failure is about behaviour and not about a typing error in the script text.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("GodWatchers"), TEXT("GodWatchers.as"), GodWatcherScript));
    // The class is looked up under the name written in the script, U prefix included. It exists
    // once the module has been loaded, so this can't move above the load.
    UClass* WatcherClass = Host.FindScriptClass(TEXT("UGodWatcher"));
    // Without this check a null class would go on to NewObject and to the property lookups.
    ASSERT_NE(WatcherClass, nullptr);
    // UGodWatcher has no C++ type, so the template argument is the base UObject and the second
    // argument decides what is really created. The object starts with the script's defaults, Heard
    // at 0 and StaminaOnWhenHeard at false, and the expectations below measure the change from
    // there. World is its outer.
    UObject* Watcher = NewObject<UObject>(World, WatcherClass);
    // This one call stores the component, binds the watcher and turns the feature on. The
    // expectations that follow read the result straight away, without ticking the world, so the
    // announcement has to arrive before the call returns. An announcement put off to a later frame
    // would leave Heard at 0 and fail the test.
    ASSERT_TRUE(RunWithController(Host, "GodWatchers", Watcher, Controller, Manager));

    // The script switched the feature through the manager, yet the state is read from the
    // component. This shows that the manager passes the change on to the component instead of
    // keeping a state of its own.
    EXPECT_TRUE(Cheats->IsGodFeatureEnabled(ERZ_GodFeature::InfiniteStamina));
    // The control for the line above: one feature was asked for, so another has to stay off. A
    // manager that ignored its argument and enabled everything would pass the stamina check but
    // fail this one.
    EXPECT_FALSE(Cheats->IsGodFeatureEnabled(ERZ_GodFeature::Invulnerability));
    // With no C++ struct to read from, the watcher's members are reached through reflection. The
    // lookup gives null if the script has no property of that name, and CastField gives null if
    // the property isn't a 32-bit integer, so renaming Heard or changing its type in the script
    // has to be followed here.
    const FIntProperty* Heard = CastField<FIntProperty>(WatcherClass->FindPropertyByName(TEXT("Heard")));
    // The same lookup for the bool, which needs FBoolProperty because a reflected bool may be
    // stored as one bit of a larger field.
    const FBoolProperty* StaminaOn = CastField<FBoolProperty>(WatcherClass->FindPropertyByName(TEXT("StaminaOnWhenHeard")));
    // The two pointers are checked before use, so a mismatch between the script text and the names
    // above is reported as such and doesn't crash the test.
    ASSERT_NE(Heard, nullptr);
    // Checked separately from Heard so that the failure says which of the two members was not
    // found.
    ASSERT_NE(StaminaOn, nullptr);
    // ContainerPtrToValuePtr adds the property's offset to the watcher's address and gives a
    // pointer to the live value. Heard goes from 0 to 1 for one announcement; 0 would mean that
    // the binding or the broadcast failed, and 2 that one change was announced twice.
    EXPECT_EQ(*Heard->ContainerPtrToValuePtr<int32>(Watcher), 1);
    // This pins the order inside the component: the feature has to be stored before the change is
    // announced. If the announcement came first, Heard would still be 1 and the component would
    // still end with stamina on, but the handler would have read false at the moment it was
    // called. Listeners that ask the component for the new state depend on this order.
    EXPECT_TRUE(StaminaOn->GetPropertyValue_InContainer(Watcher));

    // Turning on what is already on changes nothing and is not announced.
    Manager->SetGodFeatureEnabled(ERZ_GodFeature::InfiniteStamina, true);
    // The value is read afresh from the watcher, which is still bound, so an announcement for the
    // repeated call would have made it 2. The repeat comes from C++ and not from the script, so
    // Run doesn't bind the watcher a second time and muddle the count.
    EXPECT_EQ(*Heard->ContainerPtrToValuePtr<int32>(Watcher), 1);
}

// Where the snippets prove that a call compiles, this test goes through GameFrameNames, which
// gives a class, a member and the kind of access expected: a function, an event, an override, or a
// property that may or may not be assigned. MeshAsset is listed as assignable, while SocketName of
// FMeshSocketStateEntry is a plain property. Neither table contains the other: ToggleGodFeature is
// listed by name but has no snippet, and GetScaledAxis has a snippet but no row among the names. A
// new member may therefore need an entry in both.
TEST(GameFrameScripts, EveryNameTheGameFrameGivesScriptsIsReachable)
{
    // The check returns the names that failed, so comparing with an empty array keeps them in the
    // compared value, where a count or a bool would lose them. Classes are written here with their
    // C++ prefix, as in UOnlineFunctionLibrary, unlike the namespaces used in the snippets.
    EXPECT_EQ(FindNamesScriptsCannotReach(GameFrameNames), TArray<FString>());
}
