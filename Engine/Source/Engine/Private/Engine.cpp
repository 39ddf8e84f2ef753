/*
 * Runs the frame and owns the world contexts, each of which ties a world to its game instance,
 * viewport and pending server connection. Tick handles travel and pending connections first, then
 * worlds, viewports, rendering, debug messages and garbage collection. Browse sends a URL either
 * to LoadMap, which replaces the world at once, or to ConnectToServer, which only starts a
 * connection. TickPendingNetDriver then polls that connection each frame and calls LoadMap once
 * the server has sent its welcome. WorldList is the state that nearly all of this shares, and
 * PreExit takes it down before the subsystems.
 */
#include "Engine/Engine.h"

#include "Camera/PlayerCameraManager.h"
#include "ChartingPerformance.h"
#include "Engine/GameViewportClient.h"
#include "GameFramework/PlayerController.h"
#include "Rendering/RendererInterface.h"
#include "Net/NetLog.h"

#include "Engine/GameInstance.h"
#include "GameFramework/GameUserSettings.h"
#include "HAL/PlatformMemory.h"
#include "Misc/ConfigCacheIni.h"
#include "Engine/LocalPlayer.h"
#include "Engine/Level.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "FrameworkBridge.h"
#include "GameFramework/Actor.h"
#include "Net/ENetTransport.h"
#include "Net/NetPlayerIdentity.h"
#include "HAL/IConsoleManager.h"
#include "MapLoader.h"
#include "Misc/OutputDevice.h"
#include "Misc/Paths.h"
#include "Subsystems/EngineSubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "UObject/GCObject.h"
#include "UObject/GarbageCollection.h"
#include "WorldLogs.h"

UEngine* GEngine = nullptr;

namespace
{
float GMaxFPS = 0.0f;
// The console variable is bound to GMaxFPS, so GetMaxFPS reads the plain float and sees changes
// made through the console as well as through SetMaxFPS.
FAutoConsoleVariableRef CVarMaxFPS(TEXT("t.MaxFPS"), GMaxFPS, TEXT("Caps FPS to the given value.  Set to <= 0 to be uncapped."), ECVF_Default);

// Compared with TimeSinceLastGC in ConditionalCollectGarbage. Zero or a negative value makes every
// engine tick collect.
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

// The contexts are plain structs held by TUniquePtr, so the object pointers inside them are
// reported to the collector by hand. Without this, a world or pending driver held only by its
// context could be collected while in use.
void UEngine::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UEngine* This = static_cast<UEngine*>(InThis);
    for (TUniquePtr<FWorldContext>& Context : This->WorldList)
    {
        Collector.AddReferencedObject(Context->ThisCurrentWorld, This);
        Collector.AddReferencedObject(Context->OwningGameInstance, This);
        Collector.AddReferencedObject(Context->PendingNetDriver, This);
        Collector.AddReferencedObject(Context->GameViewport, This);
    }
    Collector.AddReferencedObject(This->GameUserSettings, This);
    Super::AddReferencedObjects(InThis, Collector);
}

// Creates the settings object on first use and loads it once; later calls return the same object.
// If the configured class cannot be loaded, the engine's own class is used and a warning names the
// bad entry.
UGameUserSettings* UEngine::GetGameUserSettings()
{
    if (!GameUserSettings)
    {
        UClass* Class = UGameUserSettings::StaticClass();
        FString Name;
        if (GConfig->GetString(TEXT("/Script/Engine.Engine"), TEXT("GameUserSettingsClassName"), Name, GEngineIni) && !Name.IsEmpty())
        {
            if (UClass* Configured = StaticLoadClass(UGameUserSettings::StaticClass(), nullptr, *Name)) Class = Configured;
            else UE_LOG(LogWorld, Warning, TEXT("GetGameUserSettings: %s is not a game-user settings class; the engine's is used"), *Name);
        }
        GameUserSettings = NewObject<UGameUserSettings>(this, Class, FName(TEXT("GameUserSettings")));
        if (GameUserSettings) GameUserSettings->LoadSettings(false);
    }
    return GameUserSettings;
}

void UEngine::SetMaxFPS(float MaxFPS)
{
    // Set goes through the console variable rather than the float, so the change carries its
    // ECVF_SetByCode priority. Negative input is clamped: -5 becomes 0, which means uncapped.
    if (IConsoleVariable* Variable = CVarMaxFPS.AsVariable()) Variable->Set(FMath::Max(MaxFPS, 0.0f), ECVF_SetByCode);
}

float UEngine::GetMaxFPS() const
{
    return GMaxFPS;
}

void UEngine::Init()
{
    if (bInitialized) return;
    // Set before the subsystems initialize, so a nested call to Init from one of them returns at
    // once.
    bInitialized = true;
    SubsystemCollection->Initialize(this);
}

// The order matters: worlds end first while their game instances still exist, then the instances
// shut down, then the contexts are freed, and the engine subsystems go last.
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
            // The instance must drop its context pointer before WorldList.Empty frees the context
            // it points to.
            GameInstance->SetWorldContext(nullptr);
        }
    }
    WorldList.Empty();
    if (bInitialized)
    {
        SubsystemCollection->Deinitialize();
        // Clearing the flag makes a second PreExit skip the subsystems and lets Init run again.
        bInitialized = false;
    }
}

void UEngine::Tick(float DeltaSeconds, bool bIdleMode)
{
    // Travel first: the world that asked for it is replaced before anything ticks.
    TArray<FWorldContext*> Contexts;
    // The loop walks a copy because loading a map runs game code that may add a context, and
    // growing WorldList would break iteration over it. The copied pointers survive such growth,
    // since each context has its own heap allocation.
    for (TUniquePtr<FWorldContext>& Context : WorldList) Contexts.Add(Context.get());
    for (FWorldContext* Context : Contexts)
    {
        TickWorldTravel(*Context);
        TickPendingNetDriver(*Context, DeltaSeconds);
    }
    // Gathered again so that a context created during travel has its world ticked in this same
    // frame.
    Contexts.Reset();
    for (TUniquePtr<FWorldContext>& Context : WorldList) Contexts.Add(Context.get());
    for (FWorldContext* Context : Contexts)
    {
        UWorld* World = Context->World();
        // A world that is being torn down stays in its context for a while but must not tick.
        if (World && !World->bIsTearingDown) World->Tick(LEVELTICK_All, DeltaSeconds);
    }
    // The viewports after the worlds: what they hand on reflects this frame's views.
    TArray<UGameViewportClient*> Viewports;
    for (TUniquePtr<FWorldContext>& Context : WorldList)
    {
        // AddUnique keeps a viewport shared by several contexts from ticking more than once per
        // frame.
        if (IsValid(Context->GameViewport.Get())) Viewports.AddUnique(Context->GameViewport.Get());
    }
    for (UGameViewportClient* Viewport : Viewports)
    {
        // Checked again because the tick of an earlier viewport may have destroyed this one.
        if (IsValid(Viewport)) Viewport->Tick(DeltaSeconds);
    }
    RedrawViewports();
    TickOnScreenDebugMessages(DeltaSeconds);
    // Collection comes last, once the raw pointers gathered above are no longer needed; the
    // collector does not see those local arrays.
    TimeSinceLastGC += DeltaSeconds;
    ConditionalCollectGarbage();
}

// Builds one view family per live game world, with one view for each local player whose controller
// belongs to that world. Every view covers the full resolution.
void UEngine::RedrawViewports()
{
    for (const TUniquePtr<FWorldContext>& Context : WorldList)
    {
        UWorld* World = Context->World();
        if (!World || World->bIsTearingDown || !World->IsGameWorld()) continue;
        UGameInstance* GameInstance = World->GetGameInstance();
        FSceneViewFamily Family;
        Family.World = World;
        Family.FrameNumber = static_cast<uint32>(World->GetFrameCounter());
        // The clamp keeps the rectangle at least 1 by 1, even when the resolution is 0.
        const FIntRect ViewRect(0, 0, FMath::Max(GSystemResolution.ResX, 1), FMath::Max(GSystemResolution.ResY, 1));
        // Testing GameInstance in the loop condition makes a world without one end up with no
        // views, which the empty case below handles.
        for (int32 Index = 0; GameInstance && Index < GameInstance->GetNumLocalPlayers(); ++Index)
        {
            const ULocalPlayer* Player = GameInstance->GetLocalPlayerByIndex(Index);
            const APlayerController* Controller = Player ? Player->PlayerController.Get() : nullptr;
            // A player's controller may be missing or belong to another context's world; such a
            // player adds no view here.
            if (!IsValid(Controller) || Controller->GetWorld() != World) continue;
            FSceneView View;
            View.UnscaledViewRect = ViewRect;
            if (const APlayerCameraManager* Camera = Controller->PlayerCameraManager.Get(); IsValid(Camera))
            {
                View.ViewLocation = Camera->GetCameraLocation();
                View.ViewRotation = Camera->GetCameraRotation();
            }
            else
            {
                // Without a valid camera manager the controller's own transform serves as the
                // viewpoint, so the player still gets a view.
                View.ViewLocation = Controller->GetActorLocation();
                View.ViewRotation = Controller->GetActorRotation();
            }
            Family.AddView(View);
        }
        if (Family.GetViews().IsEmpty())
        {
            // Nothing is rendered for this world, so the locations from an earlier frame are
            // dropped rather than left to look current.
            World->ViewLocationsRenderedLastFrame.Reset();
            continue;
        }
        BeginRenderingViewFamily(Family);
    }
}

// The key uint64(-1) means "no key" and adds a new message each time. With another key, a message
// already shown under it is overwritten in place: it keeps its position, and bNewerOnTop has no
// effect.
void UEngine::AddOnScreenDebugMessage(uint64 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage, bool bNewerOnTop,
                                      const FVector2D& TextScale)
{
    FScreenMessageString Message;
    Message.Key = Key;
    Message.ScreenMessage = DebugMessage;
    Message.DisplayColor = DisplayColor;
    Message.TimeToDisplay = TimeToDisplay;
    Message.TextScale = TextScale;
    if (Key != uint64(-1))
    {
        for (FScreenMessageString& Existing : ScreenMessages)
        {
            if (Existing.Key != Key) continue;
            // The whole record is replaced, including CurrentTimeDisplayed, so the time already
            // shown under this key does not count against the new text.
            Existing = Message;
            return;
        }
    }
    if (bNewerOnTop) ScreenMessages.Insert(Message, 0);
    else ScreenMessages.Add(Message);
}

void UEngine::TickOnScreenDebugMessages(float DeltaSeconds)
{
    for (FScreenMessageString& Message : ScreenMessages) Message.CurrentTimeDisplayed += DeltaSeconds;
    // Runs after RedrawViewports in Tick. A message with TimeToDisplay 2.0 whose time starts at 0
    // goes on the fourth tick of 0.5 seconds, and one with 0 goes on its first.
    ScreenMessages.RemoveAll([](const FScreenMessageString& Message) { return Message.CurrentTimeDisplayed >= Message.TimeToDisplay; });
}

void UEngine::ConditionalCollectGarbage()
{
    // A forced request skips the wait. Otherwise, with the default of 61.1 and ticks of 0.5
    // seconds, 61.0 is still too early and the 123rd tick, at 61.5, collects.
    if (!bForceCollect && TimeSinceLastGC < static_cast<double>(GTimeBetweenPurgingPendingKillObjects)) return;
    // Both are reset before collecting, so a request raised during the collection is kept for the
    // next tick.
    bForceCollect = false;
    TimeSinceLastGC = 0.0;
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
    // What the collection freed, and what worker threads' heaps kept after their last big piece of
    // work, goes back to the system: a host whose players come and go returns to its size.
    FPlatformMemory::Trim();
}

// The returned reference stays valid while WorldList grows, because the array moves only the
// owning pointers. It ends when DestroyWorldContext or PreExit frees the context.
FWorldContext& UEngine::CreateNewWorldContext(EWorldType::Type WorldType)
{
    TUniquePtr<FWorldContext> Context = MakeUnique<FWorldContext>();
    Context->WorldType = WorldType;
    // The counter only goes up, so the handle of a destroyed context is not given to a later one.
    Context->ContextHandle = FName(*FString::Printf(TEXT("Context_%d"), NextWorldContextHandle++));
    // Taken before the move, which leaves Context empty.
    FWorldContext& Result = *Context;
    WorldList.Add(std::move(Context));
    return Result;
}

// Removes the first context that holds InWorld and leaves the world itself alone; tearing that
// down is up to the caller.
void UEngine::DestroyWorldContext(UWorld* InWorld)
{
    for (int32 Index = 0; Index < WorldList.Num(); ++Index)
    {
        if (WorldList[Index]->World() != InWorld) continue;
        if (UGameInstance* GameInstance = WorldList[Index]->OwningGameInstance)
        {
            // The instance may already have been given another context, and that link must stay.
            // Only a pointer to the context about to be freed is cleared.
            if (GameInstance->GetWorldContext() == WorldList[Index].get()) GameInstance->SetWorldContext(nullptr);
        }
        WorldList.RemoveAt(Index);
        return;
    }
}

FWorldContext* UEngine::GetWorldContextFromWorld(const UWorld* InWorld)
{
    // A context has a null world before its first map and after a failed load, so without this
    // check a null argument would match such a context.
    if (!InWorld) return nullptr;
    for (TUniquePtr<FWorldContext>& Context : WorldList)
    {
        if (Context->World() == InWorld) return Context.get();
    }
    return nullptr;
}

// For callers that know the world has a context: a miss trips checkf instead of returning null.
FWorldContext& UEngine::GetWorldContextFromWorldChecked(const UWorld* InWorld)
{
    FWorldContext* Context = GetWorldContextFromWorld(InWorld);
    checkf(Context, "GetWorldContextFromWorldChecked: the world has no context");
    return *Context;
}

FWorldContext* UEngine::GetWorldContextFromGameInstance(const UGameInstance* GameInstance)
{
    // Contexts without a game instance hold null here, so a null argument would otherwise match
    // one of them.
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

// ErrorMode changes only what is logged: Assert writes an error, LogAndReturnNull a warning, and
// other modes stay silent. The result is null in each failing case, so callers must test it.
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

bool UEngine::Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar)
{
    // A null Cmd is treated as empty text. Blank input returns false without printing anything,
    // while an unknown command also reports itself to Ar.
    const FString Command = FString(Cmd ? Cmd : TEXT("")).TrimStartAndEnd();
    if (Command.IsEmpty()) return false;
    if (IConsoleManager::Get().ProcessUserConsoleInput(*Command, Ar, InWorld)) return true;
    Ar.Logf(TEXT("Command not recognized: %s"), *Command);
    return false;
}

// With several play worlds, the one whose context was created first is returned.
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
    // The two paths differ in what true means. For a local map the new world is already playing;
    // for a server the connection has only begun, and the current world stays until the welcome
    // arrives.
    if (!URL.IsLocalInternal())
    {
        return ConnectToServer(WorldContext, URL, nullptr, Error);
    }
    return LoadMap(WorldContext, URL, Error);
}

// Starts a connection and parks its driver in the context, where TickPendingNetDriver takes over.
// Transport and Identity are optional: without them the driver gets its own ENet transport and the
// installation's identity is loaded or created.
bool UEngine::ConnectToServer(FWorldContext& WorldContext, const FURL& URL, INetTransport* Transport, FString& Error,
                              std::shared_ptr<const FNetPlayerIdentity> Identity)
{
    Error.Reset();
    // The port range also keeps the later cast to uint16 exact; 65536 would otherwise wrap to 0.
    if (URL.Host.IsEmpty() || URL.Port <= 0 || URL.Port > 65535)
    {
        Error = FString::Printf(TEXT("Invalid server address: %s"), *URL.ToString());
        UE_LOG(LogLoad, Warning, TEXT("ConnectToServer: %s"), *Error);
        return false;
    }
    // A context has at most one pending connection. The earlier one is dropped here, before the
    // new one is tried, so it is gone even if the new attempt fails.
    if (WorldContext.PendingNetDriver)
    {
        WorldContext.PendingNetDriver->Shutdown();
        WorldContext.PendingNetDriver = nullptr;
    }
    WorldContext.PendingNetFailure.Empty();
    // The assignment inside the condition runs only when no identity was passed. A null result
    // leaves its reason in Error, which is then wrapped in a longer message.
    if (!Identity && !(Identity = FNetPlayerIdentity::LoadOrCreateInstallation(Error)))
    {
        Error = FString::Printf(TEXT("No player identity: %s"), *Error);
        UE_LOG(LogLoad, Warning, TEXT("ConnectToServer: %s"), *Error);
        return false;
    }
    UNetDriver* Driver = NewObject<UNetDriver>(GetTransientPackage());
    Driver->ConnectionSettings.Identity = std::move(Identity);
    INetTransport* UseTransport = Transport;
    // The driver owns a transport made here, while one passed in remains the caller's.
    if (!UseTransport) UseTransport = &Driver->SetOwnedTransport(std::make_unique<FENetTransport>());
    if (!Driver->InitConnect(URL.Host, static_cast<uint16>(URL.Port), *UseTransport, URL))
    {
        Error = FString::Printf(TEXT("Could not connect to %s:%d"), *URL.Host, URL.Port);
        UE_LOG(LogLoad, Warning, TEXT("ConnectToServer: %s"), *Error);
        Driver->Shutdown();
        Driver->MarkAsGarbage();
        return false;
    }
    // Stored only after InitConnect succeeds, so a failed attempt leaves no pending driver behind.
    WorldContext.PendingNetDriver = Driver;
    return true;
}

// Moves a pending connection one step per frame: a closed one is recorded and dropped, one without
// a welcome is flushed and waits, and a welcomed one loads the server's map.
void UEngine::TickPendingNetDriver(FWorldContext& WorldContext, float DeltaSeconds)
{
    UNetDriver* Driver = WorldContext.PendingNetDriver;
    if (!Driver) return;
    // Incoming data is handled first, so a welcome or a close that has arrived is acted on in this
    // frame.
    Driver->TickDispatch(DeltaSeconds);
    UNetConnection* Connection = Driver->ServerConnection;
    if (!Connection || Connection->IsClosed())
    {
        // The reason is copied into the context so that it outlives the driver, which is shut down
        // and released just below.
        if (Connection) WorldContext.PendingNetFailure = Connection->FailureMessage;
        UE_LOG(LogLoad, Warning, TEXT("Joining the server failed: %s"),
               Connection && !Connection->FailureMessage.IsEmpty() ? *NetLogSafe(Connection->FailureMessage, 256) : TEXT("the connection closed"));
        Driver->Shutdown();
        WorldContext.PendingNetDriver = nullptr;
        return;
    }
    if (!Driver->HasWelcome())
    {
        Driver->TickFlush(DeltaSeconds);
        return;
    }
    // The server names the map, and the options come from the URL this client connected with.
    // "listen" is removed because the joined world is a client, and LoadMap stores this URL in the
    // world and in LastURL.
    FURL MapURL(*Driver->GetWelcomeMap());
    for (const FString& Option : Driver->GetConnectURL().Op) MapURL.AddOption(*Option);
    MapURL.RemoveOption(TEXT("listen"));
    FString Error;
    // On success LoadMap has already cleared PendingNetDriver and passed the driver to the world,
    // so only the failure path cleans up here.
    if (!LoadMap(WorldContext, MapURL, Error))
    {
        UE_LOG(LogLoad, Error, TEXT("Joining the server failed: %s"), *Error);
        Driver->Shutdown();
        WorldContext.PendingNetDriver = nullptr;
    }
}

void UEngine::UnloadWorld(FWorldContext& WorldContext, EEndPlayReason::Type Reason)
{
    UWorld* OldWorld = WorldContext.World();
    // A context that has no world yet, as on its first map load, has nothing to unload.
    if (!OldWorld) return;
    OldWorld->BeginTearingDown(Reason);
    OldWorld->DestroyWorld(false);
    WorldContext.SetCurrentWorld(nullptr);
}

// Replaces the context's world in a fixed order: unload, create, set the net mode, load placed
// actors, initialize, spawn local players, begin play. An empty map name is refused before the
// unload and keeps the old world; a later failure leaves the context with no world.
bool UEngine::LoadMap(FWorldContext& WorldContext, FURL URL, FString& Error)
{
    Error.Reset();
    // Only the last part of the path counts: "/Game/Maps/Arena" gives "Arena", which names the
    // world and selects its placed actors.
    const FString MapName = FPaths::GetBaseFilename(URL.Map);
    if (MapName.IsEmpty())
    {
        Error = TEXT("No map name given");
        UE_LOG(LogLoad, Warning, TEXT("LoadMap: %s"), *Error);
        return false;
    }
    UE_LOG(LogLoad, Log, TEXT("LoadMap: %s"), *URL.ToString());

    UnloadWorld(WorldContext, EEndPlayReason::LevelTransition);

    // A context whose type was left at None gets a Game world, so RedrawViewports and
    // GetCurrentPlayWorld can pick it up.
    const EWorldType::Type WorldType = WorldContext.WorldType == EWorldType::None ? EWorldType::Game : WorldContext.WorldType;
    UWorld* World = UWorld::CreateWorld(WorldType, false, FName(*MapName));
    if (!World)
    {
        Error = FString::Printf(TEXT("Could not create the world for %s"), *MapName);
        return false;
    }
    World->URL = URL;
    World->SetGameInstance(WorldContext.OwningGameInstance);
    // Only a driver that has its welcome makes this a client world. If a connection is still
    // waiting, a local map loads as usual and the connection stays pending.
    UNetDriver* ClientDriver = WorldContext.PendingNetDriver && WorldContext.PendingNetDriver->HasWelcome() ? WorldContext.PendingNetDriver.Get() : nullptr;
    if (ClientDriver)
    {
        // The net mode and driver are set before any actor is loaded or begins play, so that code
        // sees the right mode from the start.
        World->SetNetMode(NM_Client);
        World->SetNetDriver(ClientDriver);
        ClientDriver->SetWorld(World);
    }
    else if (URL.HasOption(TEXT("listen")))
    {
        World->SetNetMode(NM_ListenServer);
    }
    // From here on, GetWorldContextFromWorld finds this context, even while the actors are still
    // loading.
    WorldContext.SetCurrentWorld(World);

    // Placed actors exist before the world's subsystems initialize, so a subsystem can adopt one.
    if (!FMapLoader::LoadPlacedActors(World, MapName, Error))
    {
        UE_LOG(LogLoad, Error, TEXT("LoadMap: %s"), *Error);
        World->DestroyWorld(false);
        WorldContext.SetCurrentWorld(nullptr);
        return false;
    }
    if (ClientDriver)
    {
        // The map's replicated actors belong to the server; this world holds their copies.
        for (AActor* Actor : World->PersistentLevel->Actors)
        {
            // Roles are switched before the actors are initialized for play, so none of them
            // starts out acting as the authority on a client. Actors that do not replicate keep
            // their roles.
            if (Actor && Actor->GetIsReplicated())
            {
                Actor->SetRole(ROLE_SimulatedProxy);
                Actor->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
            }
        }
    }
    World->InitWorld();
    // Clients get no game mode, as the rules run on the server.
    if (!ClientDriver) World->SetGameMode(URL);
    World->InitializeActorsForPlay(URL);

    if (UGameInstance* GameInstance = WorldContext.OwningGameInstance)
    {
        // A client spawns no play actors for its local players here; it sends its join request at
        // the end instead.
        if (World->GetNetMode() != NM_Client && World->GetAuthGameMode())
        {
            for (ULocalPlayer* Player : GameInstance->GetLocalPlayers())
            {
                FString PlayerError;
                // A player that fails to spawn is logged and skipped, and the map still counts as
                // loaded.
                if (Player && !Player->SpawnPlayActor(URL.ToString(), PlayerError, World))
                {
                    UE_LOG(LogLoad, Warning, TEXT("LoadMap: could not spawn the play actor of a local player: %s"), *PlayerError);
                }
            }
        }
    }
    // Recorded before BeginPlay, so code that runs there already sees the current URL.
    WorldContext.LastURL = URL;
    World->BeginPlay();
    if (ClientDriver)
    {
        // The world holds the driver now. If it also stayed pending, TickPendingNetDriver would
        // see the welcome again next frame and reload the map. The join goes out last, once this
        // world has begun play.
        WorldContext.PendingNetDriver = nullptr;
        ClientDriver->SendJoin();
    }
    return true;
}

void UEngine::TickWorldTravel(FWorldContext& WorldContext)
{
    if (WorldContext.TravelURL.IsEmpty()) return;
    // The request is copied and cleared before it is carried out. A failed travel is therefore not
    // retried every frame, and a new request made while the map loads is kept for the next tick.
    const FString TravelURL = WorldContext.TravelURL;
    WorldContext.TravelURL.Reset();
    FURL URL(*TravelURL);
    // A listen server stays one across travel.
    if (WorldContext.World() && WorldContext.World()->GetNetMode() == NM_ListenServer && !URL.HasOption(TEXT("listen")))
    {
        // Without the option, LoadMap would not put the new world in listen mode. An URL that
        // already has it is left as it is.
        URL.AddOption(TEXT("listen"));
    }
    FString Error;
    if (!Browse(WorldContext, URL, Error))
    {
        UE_LOG(LogLoad, Error, TEXT("Travel to %s failed: %s"), *TravelURL, *Error);
    }
}

void UEngine::AddPerformanceDataConsumer(const TSharedPtr<IPerformanceDataConsumer>& Consumer)
{
    // Null and repeated consumers are ignored, so each registration gets exactly one
    // StartCharting.
    if (!Consumer || PerformanceDataConsumers.Contains(Consumer)) return;
    PerformanceDataConsumers.Add(Consumer);
    Consumer->StartCharting();
}

void UEngine::RemovePerformanceDataConsumer(const TSharedPtr<IPerformanceDataConsumer>& Consumer)
{
    // Remove returns 0 for a consumer that is not registered, so StopCharting reaches only those
    // that were added.
    if (!Consumer || PerformanceDataConsumers.Remove(Consumer) == 0) return;
    Consumer->StopCharting();
}

void UEngine::NotifyPerformanceDataConsumers(const FFrameData& FrameData)
{
    // A copy: a consumer may leave while it is told.
    const TArray<TSharedPtr<IPerformanceDataConsumer>> Consumers = PerformanceDataConsumers;
    // The copied shared pointers keep each consumer alive for the whole pass. One that is removed
    // midway still gets this frame if its turn has not come yet.
    for (const TSharedPtr<IPerformanceDataConsumer>& Consumer : Consumers) Consumer->ProcessFrame(FrameData);
}
