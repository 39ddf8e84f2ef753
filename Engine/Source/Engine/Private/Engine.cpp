#include "Engine/Engine.h"

#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/Level.h"
#include "FrameworkBridge.h"
#include "HAL/IConsoleManager.h"
#include "MapLoader.h"
#include "Misc/Paths.h"
#include "Subsystems/EngineSubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "UObject/GCObject.h"
#include "UObject/GarbageCollection.h"
#include "WorldLogs.h"

UEngine* GEngine = nullptr;

namespace
{
float GTimeBetweenPurgingPendingKillObjects = 61.1f;
FAutoConsoleVariableRef CVarTimeBetweenPurgingPendingKillObjects(TEXT("gc.TimeBetweenPurgingPendingKillObjects"), GTimeBetweenPurgingPendingKillObjects,
                                                                  TEXT("Time in seconds (game time) we should wait between purging object references to objects that are pending kill."),
                                                                  ECVF_Default);
}

void FWorldContext::SetCurrentWorld(UWorld* World)
{
    ThisCurrentWorld = World;
}

IMPLEMENT_CLASS(UEngine)
    .Property("WorldSettingsClass", &ThisClass::WorldSettingsClass);

UEngine::UEngine() : SubsystemCollection(MakeUnique<FSubsystemCollection<UEngineSubsystem>>())
{
}

UEngine::~UEngine() = default;

void UEngine::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UEngine* This = static_cast<UEngine*>(InThis);
    for (TUniquePtr<FWorldContext>& Context : This->WorldList)
    {
        Collector.AddReferencedObject(Context->ThisCurrentWorld, This);
        Collector.AddReferencedObject(Context->OwningGameInstance, This);
    }
    Super::AddReferencedObjects(InThis, Collector);
}

void UEngine::Init()
{
    if (bInitialized) return;
    bInitialized = true;
    SubsystemCollection->Initialize(this);
}

void UEngine::PreExit()
{
    for (TUniquePtr<FWorldContext>& Context : WorldList)
    {
        if (UWorld* World = Context->World())
        {
            World->BeginTearingDown(EEndPlayReason::Quit);
            World->DestroyWorld(false);
            Context->SetCurrentWorld(nullptr);
        }
    }
    for (TUniquePtr<FWorldContext>& Context : WorldList)
    {
        if (UGameInstance* GameInstance = Context->OwningGameInstance)
        {
            GameInstance->Shutdown();
            GameInstance->SetWorldContext(nullptr);
        }
    }
    WorldList.Empty();
    if (bInitialized)
    {
        SubsystemCollection->Deinitialize();
        bInitialized = false;
    }
}

void UEngine::Tick(float DeltaSeconds, bool bIdleMode)
{
    // Travel first: the world that asked for it is replaced before anything ticks.
    TArray<FWorldContext*> Contexts;
    for (TUniquePtr<FWorldContext>& Context : WorldList) Contexts.Add(Context.get());
    for (FWorldContext* Context : Contexts)
    {
        TickWorldTravel(*Context);
    }
    Contexts.Reset();
    for (TUniquePtr<FWorldContext>& Context : WorldList) Contexts.Add(Context.get());
    for (FWorldContext* Context : Contexts)
    {
        UWorld* World = Context->World();
        if (World && !World->bIsTearingDown) World->Tick(LEVELTICK_All, DeltaSeconds);
    }
    TimeSinceLastGC += DeltaSeconds;
    ConditionalCollectGarbage();
}

void UEngine::ConditionalCollectGarbage()
{
    if (!bForceCollect && TimeSinceLastGC < static_cast<double>(GTimeBetweenPurgingPendingKillObjects)) return;
    bForceCollect = false;
    TimeSinceLastGC = 0.0;
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
}

FWorldContext& UEngine::CreateNewWorldContext(EWorldType::Type WorldType)
{
    TUniquePtr<FWorldContext> Context = MakeUnique<FWorldContext>();
    Context->WorldType = WorldType;
    Context->ContextHandle = FName(*FString::Printf(TEXT("Context_%d"), NextWorldContextHandle++));
    FWorldContext& Result = *Context;
    WorldList.Add(std::move(Context));
    return Result;
}

void UEngine::DestroyWorldContext(UWorld* InWorld)
{
    for (int32 Index = 0; Index < WorldList.Num(); ++Index)
    {
        if (WorldList[Index]->World() != InWorld) continue;
        if (UGameInstance* GameInstance = WorldList[Index]->OwningGameInstance)
        {
            if (GameInstance->GetWorldContext() == WorldList[Index].get()) GameInstance->SetWorldContext(nullptr);
        }
        WorldList.RemoveAt(Index);
        return;
    }
}

FWorldContext* UEngine::GetWorldContextFromWorld(const UWorld* InWorld)
{
    if (!InWorld) return nullptr;
    for (TUniquePtr<FWorldContext>& Context : WorldList)
    {
        if (Context->World() == InWorld) return Context.get();
    }
    return nullptr;
}

FWorldContext& UEngine::GetWorldContextFromWorldChecked(const UWorld* InWorld)
{
    FWorldContext* Context = GetWorldContextFromWorld(InWorld);
    checkf(Context, "GetWorldContextFromWorldChecked: the world has no context");
    return *Context;
}

FWorldContext* UEngine::GetWorldContextFromGameInstance(const UGameInstance* GameInstance)
{
    if (!GameInstance) return nullptr;
    for (TUniquePtr<FWorldContext>& Context : WorldList)
    {
        if (Context->OwningGameInstance == GameInstance) return Context.get();
    }
    return nullptr;
}

FWorldContext* UEngine::GetWorldContextFromHandle(FName WorldContextHandle)
{
    for (TUniquePtr<FWorldContext>& Context : WorldList)
    {
        if (Context->ContextHandle == WorldContextHandle) return Context.get();
    }
    return nullptr;
}

UWorld* UEngine::GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const
{
    if (!Object)
    {
        if (ErrorMode == EGetWorldErrorMode::Assert) UE_LOG(LogWorld, Error, TEXT("GetWorldFromContextObject: no context object"));
        else if (ErrorMode == EGetWorldErrorMode::LogAndReturnNull) UE_LOG(LogWorld, Warning, TEXT("GetWorldFromContextObject: no context object"));
        return nullptr;
    }
    UWorld* World = Object->GetWorld();
    if (!World && ErrorMode == EGetWorldErrorMode::Assert)
    {
        UE_LOG(LogWorld, Error, TEXT("No world was found for object (%s) passed in to UEngine::GetWorldFromContextObject()."), *Object->GetPathName());
    }
    else if (!World && ErrorMode == EGetWorldErrorMode::LogAndReturnNull)
    {
        UE_LOG(LogWorld, Warning, TEXT("No world was found for object (%s) passed in to UEngine::GetWorldFromContextObject()."), *Object->GetPathName());
    }
    return World;
}

UWorld* UEngine::GetCurrentPlayWorld() const
{
    for (const TUniquePtr<FWorldContext>& Context : WorldList)
    {
        UWorld* World = Context->World();
        if (World && (World->WorldType == EWorldType::Game || World->WorldType == EWorldType::PIE)) return World;
    }
    return nullptr;
}

USubsystem* UEngine::GetEngineSubsystemBase(UClass* SubsystemClass) const
{
    return SubsystemClass ? SubsystemCollection->GetSubsystemInternal(SubsystemClass) : nullptr;
}

UObject* UEngine::GetEngineSubsystemObject(UClass* SubsystemClass) const
{
    return GetEngineSubsystemBase(SubsystemClass);
}

// ---- Travel.

bool UEngine::Browse(FWorldContext& WorldContext, FURL URL, FString& Error)
{
    Error.Reset();
    if (!URL.Valid())
    {
        Error = FString::Printf(TEXT("Invalid URL: %s"), *URL.ToString());
        UE_LOG(LogLoad, Warning, TEXT("Browse: %s"), *Error);
        return false;
    }
    if (!URL.IsLocalInternal())
    {
        Error = FString::Printf(TEXT("Joining %s needs a net driver"), *URL.Host);
        UE_LOG(LogLoad, Warning, TEXT("Browse: %s"), *Error);
        return false;
    }
    return LoadMap(WorldContext, URL, Error);
}

void UEngine::UnloadWorld(FWorldContext& WorldContext, EEndPlayReason::Type Reason)
{
    UWorld* OldWorld = WorldContext.World();
    if (!OldWorld) return;
    OldWorld->BeginTearingDown(Reason);
    OldWorld->DestroyWorld(false);
    WorldContext.SetCurrentWorld(nullptr);
}

bool UEngine::LoadMap(FWorldContext& WorldContext, FURL URL, FString& Error)
{
    Error.Reset();
    const FString MapName = FPaths::GetBaseFilename(URL.Map);
    if (MapName.IsEmpty())
    {
        Error = TEXT("No map name given");
        UE_LOG(LogLoad, Warning, TEXT("LoadMap: %s"), *Error);
        return false;
    }
    UE_LOG(LogLoad, Log, TEXT("LoadMap: %s"), *URL.ToString());

    UnloadWorld(WorldContext, EEndPlayReason::LevelTransition);

    const EWorldType::Type WorldType = WorldContext.WorldType == EWorldType::None ? EWorldType::Game : WorldContext.WorldType;
    UWorld* World = UWorld::CreateWorld(WorldType, false, FName(*MapName));
    if (!World)
    {
        Error = FString::Printf(TEXT("Could not create the world for %s"), *MapName);
        return false;
    }
    World->URL = URL;
    World->SetGameInstance(WorldContext.OwningGameInstance);
    if (URL.HasOption(TEXT("listen"))) World->SetNetMode(NM_ListenServer);
    WorldContext.SetCurrentWorld(World);

    // Placed actors exist before the world's subsystems initialize, so a subsystem can adopt one.
    if (!FMapLoader::LoadPlacedActors(World, MapName, Error))
    {
        UE_LOG(LogLoad, Error, TEXT("LoadMap: %s"), *Error);
        World->DestroyWorld(false);
        WorldContext.SetCurrentWorld(nullptr);
        return false;
    }
    World->InitWorld();
    World->SetGameMode(URL);
    World->InitializeActorsForPlay(URL);

    if (UGameInstance* GameInstance = WorldContext.OwningGameInstance)
    {
        if (World->GetNetMode() != NM_Client && World->GetAuthGameMode())
        {
            for (ULocalPlayer* Player : GameInstance->GetLocalPlayers())
            {
                FString PlayerError;
                if (Player && !Player->SpawnPlayActor(URL.ToString(), PlayerError, World))
                {
                    UE_LOG(LogLoad, Warning, TEXT("LoadMap: could not spawn the play actor of a local player: %s"), *PlayerError);
                }
            }
        }
    }
    WorldContext.LastURL = URL;
    World->BeginPlay();
    return true;
}

void UEngine::TickWorldTravel(FWorldContext& WorldContext)
{
    if (WorldContext.TravelURL.IsEmpty()) return;
    const FString TravelURL = WorldContext.TravelURL;
    WorldContext.TravelURL.Reset();
    FURL URL(*TravelURL);
    // A listen server stays one across travel.
    if (WorldContext.World() && WorldContext.World()->GetNetMode() == NM_ListenServer && !URL.HasOption(TEXT("listen")))
    {
        URL.AddOption(TEXT("listen"));
    }
    FString Error;
    if (!Browse(WorldContext, URL, Error))
    {
        UE_LOG(LogLoad, Error, TEXT("Travel to %s failed: %s"), *TravelURL, *Error);
    }
}
