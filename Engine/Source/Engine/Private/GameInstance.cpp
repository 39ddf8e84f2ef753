/*
 * Manages what outlives a single world: the world context, the game instance subsystems and the
 * list of local players. InitializeStandalone obtains the context from the engine, optionally
 * creates a first world, and then starts the subsystems through Init. StartGameInstance needs that
 * context, because it browses to the starting map through it. Shutdown reverses the setup, players
 * first and subsystems after.
 */
#include "Engine/GameInstance.h"

#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "FrameworkBridge.h"
#include "Misc/ConfigCacheIni.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "WorldLogs.h"

IMPLEMENT_CLASS(UGameInstance)
    .Property("LocalPlayers", &ThisClass::LocalPlayers, CPF_Transient)
    .Property("DefaultMap", &ThisClass::DefaultMap);

UGameInstance::UGameInstance() : SubsystemCollection(MakeUnique<FSubsystemCollection<UGameInstanceSubsystem>>())
{
}

UGameInstance::~UGameInstance() = default;

void UGameInstance::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    Super::AddReferencedObjects(InThis, Collector);
}

void UGameInstance::InitializeStandalone(FName InPackageName, UPackage* InWorldPackage)
{
    // An existing context makes a second call do nothing, so one instance never registers two
    // contexts here.
    if (!GEngine || WorldContext) return;
    FWorldContext& Context = GEngine->CreateNewWorldContext(EWorldType::Game);
    Context.OwningGameInstance = this;
    WorldContext = &Context;
    if (!InPackageName.IsNone())
    {
        if (UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, InPackageName, InWorldPackage))
        {
            // The instance and the context are linked before InitWorld, so code run during world
            // initialization can reach both.
            World->SetGameInstance(this);
            Context.SetCurrentWorld(World);
            World->InitWorld();
        }
    }
    // Runs last so that subsystems starting up can already find the world through GetWorld.
    Init();
}

void UGameInstance::Init()
{
    if (bInitialized) return;
    bInitialized = true;
    SubsystemCollection->Initialize(this);
}

void UGameInstance::Shutdown()
{
    // Iterates over a copy because RemoveLocalPlayer edits LocalPlayers during the loop.
    const TArray<TObjectPtr<ULocalPlayer>> Players = LocalPlayers;
    for (int32 Index = Players.Num() - 1; Index >= 0; --Index)
    {
        if (Players[Index]) RemoveLocalPlayer(Players[Index]);
    }
    if (bInitialized)
    {
        SubsystemCollection->Deinitialize();
        // Clearing the flag lets Init start the subsystems again later.
        bInitialized = false;
    }
}

void UGameInstance::StartGameInstance()
{
    if (!GEngine || !WorldContext) return;
    // The map comes from DefaultMap, then the config, then the name Untitled.
    FString Map = DefaultMap;
    if (Map.IsEmpty() && GConfig)
    {
        GConfig->GetString(TEXT("/Script/EngineSettings.GameMapsSettings"), TEXT("GameDefaultMap"), Map, GEngineIni);
    }
    if (Map.IsEmpty()) Map = TEXT("Untitled");
    FString Error;
    if (!GEngine->Browse(*WorldContext, FURL(*Map), Error))
    {
        UE_LOG(LogLoad, Error, TEXT("StartGameInstance: failed to open %s: %s"), *Map, *Error);
        // A failed browse skips OnStart, so that hook runs only once the map has been opened.
        return;
    }
    OnStart();
}

UWorld* UGameInstance::GetWorld() const
{
    return WorldContext ? WorldContext->World() : nullptr;
}

UEngine* UGameInstance::GetEngine() const
{
    return Cast<UEngine>(GetOuter());
}

UGameViewportClient* UGameInstance::GetGameViewportClient() const
{
    return WorldContext ? WorldContext->GameViewport.Get() : nullptr;
}

USubsystem* UGameInstance::GetSubsystemBase(UClass* SubsystemClass) const
{
    return SubsystemClass ? SubsystemCollection->GetSubsystemInternal(SubsystemClass) : nullptr;
}

UObject* UGameInstance::GetSubsystemObject(UClass* SubsystemClass) const
{
    return GetSubsystemBase(SubsystemClass);
}

int32 UGameInstance::AddLocalPlayer(ULocalPlayer* NewPlayer)
{
    if (!NewPlayer) return INDEX_NONE;
    const int32 Existing = LocalPlayers.Find(NewPlayer);
    // Adding the same player twice returns the first index and does not repeat PlayerAdded.
    if (Existing != INDEX_NONE) return Existing;
    const int32 Index = LocalPlayers.Add(NewPlayer);
    NewPlayer->PlayerAdded(this, NewPlayer->GetControllerId());
    return Index;
}

bool UGameInstance::RemoveLocalPlayer(ULocalPlayer* ExistingPlayer)
{
    if (!ExistingPlayer || !LocalPlayers.Contains(ExistingPlayer)) return false;
    // The player is notified while still listed, so its index remains valid during the callback.
    ExistingPlayer->PlayerRemoved();
    LocalPlayers.RemoveSingle(ExistingPlayer);
    return true;
}

ULocalPlayer* UGameInstance::GetLocalPlayerByIndex(int32 Index) const
{
    return LocalPlayers.IsValidIndex(Index) ? LocalPlayers[Index].Get() : nullptr;
}

APlayerController* UGameInstance::GetFirstLocalPlayerController(const UWorld* World) const
{
    const UWorld* InWorld = World ? World : GetWorld();
    return InWorld ? InWorld->GetFirstPlayerController() : nullptr;
}

UClass* UGameInstance::GetGameModeClassForURL(const FURL& InURL) const
{
    // An explicitly set class wins over the config, and AGameModeBase is the last resort.
    if (DefaultGameModeClass) return DefaultGameModeClass;
    FString ClassPath;
    if (GConfig && GConfig->GetString(TEXT("/Script/EngineSettings.GameMapsSettings"), TEXT("GlobalDefaultGameMode"), ClassPath, GEngineIni) &&
        !ClassPath.IsEmpty())
    {
        // FindObject sees only classes already in memory; it does not load one, so an unloaded
        // class gives the warning and the fallback.
        if (UClass* Found = FindObject<UClass>(nullptr, *ClassPath)) return Found;
        UE_LOG(LogLoad, Warning, TEXT("GetGameModeClassForURL: no class %s"), *ClassPath);
    }
    return AGameModeBase::StaticClass();
}
