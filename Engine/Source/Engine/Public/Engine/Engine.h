#pragma once

#include "CoreMinimal.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "UObject/ObjectPtr.h"

#include <memory>

class FNetPlayerIdentity;
class UEngineSubsystem;
class UNetDriver;
class UGameInstance;
class UGameUserSettings;
class UGameViewportClient;
class USubsystem;
class UWorld;
template <typename TBaseType>
class FSubsystemCollection;

// What GetWorldFromContextObject does when it finds no world.
enum class EGetWorldErrorMode
{
    ReturnNull,
    LogAndReturnNull,
    Assert,
};

// The engine's record of one world: its type, the game instance that plays in it and a pending travel.
struct FWorldContext
{
    EWorldType::Type WorldType = EWorldType::None;
    FName ContextHandle;
    TObjectPtr<UGameInstance> OwningGameInstance;
    FURL LastURL;
    // A travel asked for (ServerTravel); done at the start of the next engine tick.
    FString TravelURL;
    int32 PIEInstance = -1;
    // A client's driver while it joins a server: it ticks with the engine until the server's
    // welcome names the map, which then loads as a client world that takes the driver over.
    TObjectPtr<UNetDriver> PendingNetDriver;
    // Why the server refused the last join while it was pending (its reason; empty when it did not).
    FString PendingNetFailure;
    // The viewport the game instance's players look through (a program with a window has one; a
    // headless one none).
    TObjectPtr<UGameViewportClient> GameViewport;

    UWorld* World() const { return ThisCurrentWorld; }
    void SetCurrentWorld(UWorld* World);

private:
    friend class UEngine;
    TObjectPtr<UWorld> ThisCurrentWorld;
};

// One debug message on screen (nothing draws it; the list is what would be shown).
struct FScreenMessageString
{
    // INDEX_NONE for a message that never replaces another.
    uint64 Key = uint64(-1);
    FString ScreenMessage;
    FColor DisplayColor = FColor::White;
    float TimeToDisplay = 0.0f;
    float CurrentTimeDisplayed = 0.0f;
    FVector2D TextScale = FVector2D(1.0, 1.0);
};

// The engine: world contexts, engine subsystems, travel between maps, the garbage collection pacing.
class UEngine : public UObject
{
    DECLARE_CLASS(UEngine, UObject)

public:
    UEngine();
    ~UEngine() override;

    // Creates the engine subsystems.
    virtual void Init();
    // Destroys every world, shuts game instances down and deinitializes the engine subsystems.
    virtual void PreExit();
    // One frame: pending travels, then every world with a game instance or of a game type.
    virtual void Tick(float DeltaSeconds, bool bIdleMode = false);

    // World contexts.
    FWorldContext& CreateNewWorldContext(EWorldType::Type WorldType);
    void DestroyWorldContext(UWorld* InWorld);
    FWorldContext* GetWorldContextFromWorld(const UWorld* InWorld);
    FWorldContext& GetWorldContextFromWorldChecked(const UWorld* InWorld);
    FWorldContext* GetWorldContextFromGameInstance(const UGameInstance* GameInstance);
    FWorldContext* GetWorldContextFromHandle(FName WorldContextHandle);
    const TArray<TUniquePtr<FWorldContext>>& GetWorldContexts() const { return WorldList; }
    // The world of Object (its GetWorld); null, with a log in LogAndReturnNull mode, when it has none.
    UWorld* GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const;
    UWorld* GetWorldFromContextObjectChecked(const UObject* Object) const
    {
        return GetWorldFromContextObject(Object, EGetWorldErrorMode::Assert);
    }
    // The first game world (Game or PIE) of the contexts.
    UWorld* GetCurrentPlayWorld() const;

    // Runs a console command for InWorld: the console manager's commands (given the world) and
    // variables. An unknown command writes "Command not recognized: ..." to Ar. True when handled.
    virtual bool Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar);

    // Travel: makes a new world for URL's map in Context, the old one torn down and destroyed.
    // False, with Error set, when the map cannot be opened.
    virtual bool Browse(FWorldContext& WorldContext, FURL URL, FString& Error);
    virtual bool LoadMap(FWorldContext& WorldContext, FURL URL, FString& Error);
    // Joins the server at URL's host and port through Transport (UDP through ENet when null): the
    // map the server names loads in Context as a client world once the server welcomes the
    // player. The player proves Identity (none: this installation's, kept in the saved-data folder,
    // FNetPlayerIdentity::LoadOrCreateInstallation). False, with Error set, when the connection
    // cannot be started or the installation's identity cannot be read.
    bool ConnectToServer(FWorldContext& WorldContext, const FURL& URL, class INetTransport* Transport, FString& Error,
                         std::shared_ptr<const FNetPlayerIdentity> Identity = nullptr);
    // Leaves the context's world without opening another.
    void UnloadWorld(FWorldContext& WorldContext, EEndPlayReason::Type Reason);
    // Runs a pending travel of the context (its TravelURL).
    void TickWorldTravel(FWorldContext& WorldContext);
    // Ticks a joining client's driver and loads the server's map once it is known.
    void TickPendingNetDriver(FWorldContext& WorldContext, float DeltaSeconds);
    // Draws every game world its local players look at, from each player's camera (Tick calls it
    // once the worlds have ticked): the stand-in renderer records the views and runs the frame
    // (Rendering/RendererInterface.h). A world no local player looks at is not drawn.
    void RedrawViewports();

    // The world settings class for new worlds.
    UClass* WorldSettingsClass = nullptr;

    // Subsystems.
    USubsystem* GetEngineSubsystemBase(UClass* SubsystemClass) const;
    UObject* GetEngineSubsystemObject(UClass* SubsystemClass) const;
    template <typename T>
    T* GetEngineSubsystem() const
    {
        return Cast<T>(GetEngineSubsystemObject(T::StaticClass()));
    }

    // Garbage collection pacing: a collection runs when "gc.TimeBetweenPurgingPendingKillObjects"
    // seconds have passed since the last one, or at the next tick after ForceGarbageCollection.
    void ConditionalCollectGarbage();
    void ForceGarbageCollection(bool bFullPurge = true) { bForceCollect = true; }
    double GetTimeSinceLastGarbageCollection() const { return TimeSinceLastGC; }
    bool IsInitialized() const { return bInitialized; }

    // On-screen debug messages. A message with a key other than -1 replaces the one of that key in
    // place; others are added, on top of the list when bNewerOnTop, else at its end. Each one stays
    // for TimeToDisplay seconds of engine ticks.
    void AddOnScreenDebugMessage(uint64 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage, bool bNewerOnTop = true,
                                 const FVector2D& TextScale = FVector2D(1.0, 1.0));
    void ClearOnScreenDebugMessages() { ScreenMessages.Reset(); }
    // The messages shown, top first.
    const TArray<FScreenMessageString>& GetOnScreenDebugMessages() const { return ScreenMessages; }

    // The machine's user settings: made at the first call, of the class "GameUserSettingsClassName"
    // of [/Script/Engine.Engine] in the engine configuration names (UGameUserSettings when it names
    // none or a class that is not one), and loaded from the user's file.
    UGameUserSettings* GetGameUserSettings();

    // The frame-rate cap ("t.MaxFPS"; 0 for none), set by the game-user settings.
    void SetMaxFPS(float MaxFPS);
    float GetMaxFPS() const;

    // The gamma the display is drawn with.
    float DisplayGamma = 2.2f;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    TObjectPtr<UGameUserSettings> GameUserSettings;
    TArray<TUniquePtr<FWorldContext>> WorldList;
    int32 NextWorldContextHandle = 0;
    TUniquePtr<FSubsystemCollection<UEngineSubsystem>> SubsystemCollection;
    void TickOnScreenDebugMessages(float DeltaSeconds);

    TArray<FScreenMessageString> ScreenMessages;
    double TimeSinceLastGC = 0.0;
    bool bForceCollect = false;
    bool bInitialized = false;
};

// The engine of this process; null before the engine loop starts and after it ends.
extern UEngine* GEngine;
