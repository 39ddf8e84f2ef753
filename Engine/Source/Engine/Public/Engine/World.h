#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"
#include "Engine/CollisionQueryParams.h"
#include "Delegates/Delegate.h"
#include "Engine/URL.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

#include <utility>

class AActor;
class AGameModeBase;
class AGameStateBase;
class APlayerController;
class AWorldSettings;
class FTimerManager;
class ULevel;
class ULevelStreaming;
class UGameInstance;
class UNetDriver;
class UWorldSubsystem;
class IPhysicsHeightField;
class FWorldCollisionSnapshot;
struct FHitResult;
struct FOverlapResult;
struct FWorldCollisionState;
class USubsystem;
template <typename TBaseType>
class FSubsystemCollection;

// What a world is for.
namespace EWorldType
{
enum Type : uint8
{
    None,
    Game,
    Editor,
    PIE,
    EditorPreview,
    GamePreview,
    GameRPC,
    Inactive,
};
}
DECLARE_ENUM(EWorldType::Type)

// What SpawnActor does when the requested name is already taken in the level.
enum class ESpawnActorNameMode : uint8
{
    // Logs a fatal error (the program ends).
    Required_Fatal,
    // Logs an error and returns null.
    Required_ErrorAndReturnNull,
    // Returns null without a message.
    Required_ReturnNull,
    // Takes a unique name made from the requested one.
    Requested,
};

struct FActorSpawnParameters
{
    FName Name = NAME_None;
    // An actor of the spawned class whose property values the new actor copies (the class default
    // object when null).
    AActor* Template = nullptr;
    AActor* Owner = nullptr;
    class APawn* Instigator = nullptr;
    // The level to spawn into; the world's current level when null.
    ULevel* OverrideLevel = nullptr;
    ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined;
    ESpawnActorNameMode NameMode = ESpawnActorNameMode::Required_Fatal;
    EObjectFlags ObjectFlags = RF_Transactional;
    // Leave construction to FinishSpawning.
    bool bDeferConstruction = false;
    // Spawn even where a spawn would otherwise be refused for the position.
    bool bNoFail = false;
    // The actor is being made on this machine as the copy of another machine's actor (net driver).
    bool bRemoteOwned = false;
    bool IsRemoteOwned() const { return bRemoteOwned; }
};

// True while the program runs as a commandlet; false for the game. Tests may set it.
bool IsRunningCommandlet();
void SetRunningCommandletForTesting(bool bRunning);

// A world: its levels with their actors, time, ticking, the game mode and game state, the world
// subsystems and the timer manager.
class UWorld : public UObject
{
    DECLARE_CLASS(UWorld, UObject)

public:
    UWorld();
    ~UWorld() override;

    // Makes a world with a persistent level and a world settings actor. With bInformEngineOfWorld the
    // engine gets a world context for it. The world is kept in the root set until DestroyWorld.
    static UWorld* CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld, FName WorldName = NAME_None,
                               UPackage* InWorldPackage = nullptr, bool bAddToRoot = true);

    // Creates the world subsystems (Initialize of each, then PostInitialize of each).
    void InitWorld();
    // Initializes the components of every actor, then marks the actors as initialized. Once done,
    // actors spawned later are initialized at spawn.
    void InitializeActorsForPlay(const FURL& InURL, bool bResetTime = true);
    bool AreActorsInitialized() const { return bActorsInitialized; }
    // Starts play: through the game mode's StartPlay when there is an authority game mode, else at once.
    void BeginPlay();
    bool HasBegunPlay() const { return bBegunPlay; }
    // Called by the game mode's StartPlay (or BeginPlay): the world settings and every actor begin play.
    void DispatchWorldBeginPlay();

    // Ends play of every actor with the reason, deinitializes the subsystems, marks the world as cleaned up.
    void CleanupWorld(bool bSessionEnded = true, bool bCleanupResources = true, UWorld* NewWorld = nullptr);
    // Marks the world as tearing down and ends play of its actors with the reason (once).
    void BeginTearingDown(EEndPlayReason::Type Reason = EEndPlayReason::LevelTransition);
    // Tears the world down and cleans it up, takes it out of the engine's contexts and the root set and
    // marks it (its levels and actors) as garbage; the next collection frees it.
    void DestroyWorld(bool bInformEngineOfWorld = true, UWorld* NewWorld = nullptr);

    // One frame: the tick groups in order, then timers, then life spans, then tickable world subsystems.
    void Tick(ELevelTick TickType, float DeltaSeconds);

    // Spawning.
    AActor* SpawnActor(UClass* Class, const FTransform* Transform = nullptr, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
    AActor* SpawnActor(UClass* Class, const FVector* Location, const FRotator* Rotation,
                       const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
    template <typename T>
    T* SpawnActor(const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(T::StaticClass(), static_cast<const FTransform*>(nullptr), SpawnParameters));
    }
    template <typename T>
    T* SpawnActor(UClass* Class, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class, static_cast<const FTransform*>(nullptr), SpawnParameters));
    }
    template <typename T>
    T* SpawnActor(UClass* Class, const FTransform& Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class, &Transform, SpawnParameters));
    }
    template <typename T>
    T* SpawnActor(UClass* Class, const FVector& Location, const FRotator& Rotation,
                  const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class, &Location, &Rotation, SpawnParameters));
    }
    // Spawns without construction; the caller finishes with AActor::FinishSpawning.
    template <typename T>
    T* SpawnActorDeferred(UClass* Class, const FTransform& Transform, AActor* Owner = nullptr, APawn* Instigator = nullptr,
                          ESpawnActorCollisionHandlingMethod CollisionHandling = ESpawnActorCollisionHandlingMethod::Undefined)
    {
        FActorSpawnParameters Params;
        Params.Owner = Owner;
        Params.Instigator = Instigator;
        Params.SpawnCollisionHandlingOverride = CollisionHandling;
        Params.bDeferConstruction = true;
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, Params));
    }
    // Asks the engine to take this world's context to URL ("Map?key=value") at the start of the next
    // engine tick. False on a client or when the URL cannot be parsed.
    bool ServerTravel(const FString& InURL, bool bAbsolute = false, bool bShouldSkipGameNotify = false);

    // Told of every actor SpawnActor made in this world, once it is spawned (a deferred spawn before
    // it is finished).
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnActorSpawned, AActor* /*Actor*/);
    FDelegateHandle AddOnActorSpawnedHandler(const FOnActorSpawned::FDelegate& InHandler) const;
    void RemoveOnActorSpawnedHandler(FDelegateHandle InHandle) const;

    // Where the world was viewed from in the last frame drawn, one location per view (the engine's
    // RedrawViewports sets it each frame: the view points of the local players in this world);
    // empty when it was not drawn.
    TArray<FVector> ViewLocationsRenderedLastFrame;

    // Destroys an actor: refused (false) for a replicated actor this machine has no authority over,
    // unless bNetForce.
    bool DestroyActor(AActor* Actor, bool bNetForce = false, bool bShouldModifyLevel = true);

    // Collision (Engine/WorldCollisionSnapshot.h): the query shapes of the primitives in shown levels and
    // the registered terrains. Queries run on a snapshot: on the game thread a fresh one of the world as
    // it is; on any other thread the one the game thread made last (none yet: nothing is hit).
    TSharedPtr<const FWorldCollisionSnapshot> GetCollisionSnapshot() const;
    // Registers (or, with a null field, removes) the terrain surface Owner provides; the field is read
    // from any thread. The terrain is a world-static body that blocks every channel.
    void SetCollisionTerrain(const AActor* Owner, TSharedPtr<const IPhysicsHeightField> Field);

    bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                                  const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                                 const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool LineTestByChannel(const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                           const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                           const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
                              const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                              const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
                             const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                             const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool SweepTestByChannel(const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
                            const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                            const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
                               const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                               const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool OverlapBlockingTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                                      const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                                      const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                                 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                                 const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;

    bool LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FCollisionObjectQueryParams& ObjectQueryParams,
                                     const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                                    const FCollisionObjectQueryParams& ObjectQueryParams,
                                    const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool LineTestByObjectType(const FVector& Start, const FVector& End, const FCollisionObjectQueryParams& ObjectQueryParams,
                              const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool SweepSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
                                 const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
                                 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool SweepMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
                                const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
                                const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool SweepTestByObjectType(const FVector& Start, const FVector& End, const FQuat& Rot, const FCollisionObjectQueryParams& ObjectQueryParams,
                               const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
                                  const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
                                  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool OverlapAnyTestByObjectType(const FVector& Pos, const FQuat& Rot, const FCollisionObjectQueryParams& ObjectQueryParams,
                                    const FCollisionShape& CollisionShape,
                                    const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

    // By profile: the profile's object type is the channel and its responses the query's; an unknown
    // profile finds nothing.
    bool LineTraceSingleByProfile(FHitResult& OutHit, const FVector& Start, const FVector& End, FName ProfileName,
                                  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool LineTraceMultiByProfile(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, FName ProfileName,
                                 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool LineTestByProfile(const FVector& Start, const FVector& End, FName ProfileName,
                           const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool SweepSingleByProfile(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, FName ProfileName,
                              const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool SweepMultiByProfile(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot, FName ProfileName,
                             const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool SweepTestByProfile(const FVector& Start, const FVector& End, const FQuat& Rot, FName ProfileName, const FCollisionShape& CollisionShape,
                            const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool OverlapMultiByProfile(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, FName ProfileName,
                               const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool OverlapBlockingTestByProfile(const FVector& Pos, const FQuat& Rot, FName ProfileName, const FCollisionShape& CollisionShape,
                                      const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool OverlapAnyTestByProfile(const FVector& Pos, const FQuat& Rot, FName ProfileName, const FCollisionShape& CollisionShape,
                                 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

    // Whether TestActor's query primitives, with its root moved to TestLocation and TestRotation, would
    // overlap (more than touch) something that blocks them: a query primitive of another actor in a
    // shown level, or the terrain. Actors attached to TestActor are left out.
    bool EncroachingBlockingGeometry(const AActor* TestActor, FVector TestLocation, FRotator TestRotation) const;
    // Whether TestActor fits at TestLocation with TestRotation. The spot is not moved to make room:
    // TestLocation is left as it is, and a NaN location or rotation never fits.
    bool FindTeleportSpot(const AActor* TestActor, FVector& TestLocation, FRotator TestRotation) const;

    // Kind and roles.
    EWorldType::Type WorldType = EWorldType::None;
    bool IsGameWorld() const;
    bool IsEditorWorld() const;
    bool IsPlayInEditor() const { return WorldType == EWorldType::PIE; }
    ENetMode GetNetMode() const { return NetMode; }
    void SetNetMode(ENetMode InNetMode) { NetMode = InNetMode; }
    bool IsNetMode(ENetMode Mode) const { return NetMode == Mode; }
    UNetDriver* GetNetDriver() const { return NetDriver; }
    void SetNetDriver(UNetDriver* InNetDriver) { NetDriver = InNetDriver; }
    // Goes online as a listen server on the URL's port through Transport (UDP through ENet when
    // null); the URL's port becomes the one listened on. False when the world is a client's or
    // already online, or the port cannot be had.
    bool Listen(FURL& InURL, class INetTransport* Transport = nullptr);

    // Levels.
    TObjectPtr<ULevel> PersistentLevel;
    TArray<TObjectPtr<ULevel>> Levels;
    ULevel* GetCurrentLevel() const;
    void SetCurrentLevel(ULevel* InLevel);
    const TArray<TObjectPtr<ULevel>>& GetLevels() const { return Levels; }
    AWorldSettings* GetWorldSettings(bool bCheckStreamingPersistent = false, bool bChecked = true) const;
    // Levels streamed in and out at run time, in the order they were added; the streaming update
    // (once per frame, after the timers) moves each one step towards what it is requested to be.
    const TArray<TObjectPtr<ULevelStreaming>>& GetStreamingLevels() const { return StreamingLevels; }
    void AddStreamingLevel(ULevelStreaming* StreamingLevel);
    void RemoveStreamingLevel(ULevelStreaming* StreamingLevel);
    void UpdateLevelStreaming();
    FString GetMapName() const;
    // The URL the world was loaded with.
    FURL URL;

    // Life-cycle flags.
    bool bIsTearingDown = false;
    // Players-only mode: set by the "PlayersOnly" cheat through bPlayersOnlyPending, which becomes
    // bPlayersOnly at the next tick. While it is set the world ticks viewports only: actors (and
    // their components) tick only when they say they should then (AActor::ShouldTickIfViewportsOnly:
    // player controllers, their cameras and the pawns players control).
    bool bPlayersOnly = false;
    bool bPlayersOnlyPending = false;
    bool bCleanedUpWorld = false;
    // Non-zero once clean-up has started (bumped by every clean-up).
    uint32 CleanupWorldTag = 0;
    bool bIsWorldInitialized = false;
    bool bActorsInitialized = false;
    bool bBegunPlay = false;
    bool bDebugPauseExecution = false;
    bool IsTearingDown() const { return bIsTearingDown; }

    // Game framework.
    UGameInstance* GetGameInstance() const;
    void SetGameInstance(UGameInstance* InGameInstance);
    AGameModeBase* GetAuthGameMode() const;
    template <typename T>
    T* GetAuthGameMode() const
    {
        return Cast<T>(GetAuthGameModeObject());
    }
    AGameStateBase* GetGameState() const;
    template <typename T>
    T* GetGameState() const
    {
        return Cast<T>(GetGameStateObject());
    }
    // Sets the game state and tells GameStateSetEvent (also when it is set to the same one again).
    void SetGameState(AGameStateBase* NewGameState);
    void SetGameStateActor(AActor* NewGameState);
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnGameStateSetEvent, AGameStateBase* /*GameState*/);
    FOnGameStateSetEvent GameStateSetEvent;
    UObject* GetAuthGameModeObject() const;
    UObject* GetGameStateObject() const;
    // Spawns the authority game mode (servers and standalone games only): the class from the world
    // settings, else the game instance's class for the URL; then InitGame and InitGameState. False
    // when no game mode could be made.
    bool SetGameMode(const FURL& InURL);
    // The player controllers of this world in the order they were added (live ones only).
    TArray<APlayerController*> GetPlayerControllers() const;
    APlayerController* GetFirstPlayerController() const;
    // Player controllers add themselves when they begin and remove themselves when they end.
    void AddController(AActor* PlayerController);
    void RemoveController(AActor* PlayerController);
    int32 GetNumPlayerControllers() const { return GetPlayerControllers().Num(); }
    // The player controllers (APlayerController) held weakly, in the order they were added.
    TArray<TWeakObjectPtr<AActor>> PlayerControllerList;

    // Time. TimeSeconds is game time (stops while paused), RealTimeSeconds counts every frame.
    double TimeSeconds = 0.0;
    double UnpausedTimeSeconds = 0.0;
    double RealTimeSeconds = 0.0;
    float DeltaTimeSeconds = 0.0f;
    double GetTimeSeconds() const { return TimeSeconds; }
    double GetUnpausedTimeSeconds() const { return UnpausedTimeSeconds; }
    double GetRealTimeSeconds() const { return RealTimeSeconds; }
    float GetDeltaSeconds() const { return DeltaTimeSeconds; }
    double TimeSince(double Time) const { return TimeSeconds - Time; }
    bool IsPaused() const { return bPaused; }
    void SetPaused(bool bInPaused) { bPaused = bInPaused; }
    // The number of frames ticked so far.
    uint64 GetFrameCounter() const { return FrameCounter; }
    bool IsInTick() const { return bInTick; }

    // Services.
    FTimerManager& GetTimerManager() const;
    USubsystem* GetSubsystemBase(UClass* SubsystemClass) const;
    UObject* GetSubsystemObject(UClass* SubsystemClass) const;
    template <typename T>
    T* GetSubsystem() const
    {
        return Cast<T>(GetSubsystemObject(T::StaticClass()));
    }
    template <typename T>
    static T* GetSubsystem(const UWorld* World)
    {
        return World ? World->GetSubsystem<T>() : nullptr;
    }
    FSubsystemCollection<UWorldSubsystem>& GetSubsystemCollection() const { return *SubsystemCollection; }

    // Actor life spans (AActor::SetLifeSpan).
    void SetActorLifeSpan(AActor* Actor, float LifeSpan);
    // Remaining seconds of an actor's life span, 0 when it has none.
    float GetActorLifeSpan(const AActor* Actor) const;

    UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }
    void BeginDestroy() override;
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    friend class UEngine;
    void RunTickGroups(ELevelTick TickType, float DeltaSeconds);
    void TickLifeSpans();
    void TickWorldSubsystems(float DeltaSeconds);
    void EndPlayOfAllActors(EEndPlayReason::Type Reason);

    ENetMode NetMode = NM_Standalone;
    UNetDriver* NetDriver = nullptr;
    TObjectPtr<ULevel> CurrentLevel;
    TObjectPtr<UGameInstance> OwningGameInstance;
    // The game mode and game state actors (AGameModeBase, AGameStateBase).
    TObjectPtr<AActor> AuthorityGameMode;
    TObjectPtr<AActor> GameState;
    bool bPaused = false;
    bool bInTick = false;
    bool bSubsystemsInitialized = false;
    uint64 FrameCounter = 0;
    // The functions the running frame's walk took (kept: the next frame takes them again as they are
    // while no enabled list and no prerequisite changed, see TickWalkFound).
    TArray<FTickWalkCandidate> TickWalkCandidates;
    TArray<FTickWalkBefore> TickWalkBefores;
    // What the walk that last found the candidates and their prerequisites saw: each level's enabled
    // list version, the count of prerequisite changes, and the kinds of function it took.
    struct FTickWalkFound
    {
        TArray<std::pair<ULevel*, uint64>> Levels;
        uint64 PrerequisiteEdits = 0;
        bool bValid = false;
        bool bAnyPrerequisites = false;
        bool bPaused = false;
        bool bDedicatedServer = false;
    } TickWalkFound;
    // The candidates' addresses hashed into bits: a prerequisite whose bit is clear is not one.
    TArray<uint64> TickWalkCandidateBits;
    TUniquePtr<FTimerManager> TimerManager;
    TUniquePtr<FSubsystemCollection<UWorldSubsystem>> SubsystemCollection;
    TArray<TObjectPtr<ULevelStreaming>> StreamingLevels;
    mutable FOnActorSpawned OnActorSpawned;

    struct FLifeSpanEntry
    {
        TWeakObjectPtr<AActor> Actor;
        double ExpiresAt = 0.0;
    };
    TArray<FLifeSpanEntry> LifeSpans;
    // Registered terrains and the snapshot other threads read (WorldCollision.cpp).
    mutable TSharedPtr<FWorldCollisionState> CollisionState;
};

// Notifications about the levels of every world.
class FWorldDelegates
{
public:
    DECLARE_MULTICAST_DELEGATE_TwoParams(FOnLevelChanged, ULevel* /*Level*/, UWorld* /*World*/);
    // A streamed level was made visible in a world (its actors are part of the world from now on).
    static FOnLevelChanged LevelAddedToWorld;
    // A visible streamed level is about to leave a world (hidden or unloaded); its actors are still there.
    static FOnLevelChanged PreLevelRemovedFromWorld;
    // A visible streamed level has left a world (hidden or unloaded).
    static FOnLevelChanged LevelRemovedFromWorld;
    DECLARE_MULTICAST_DELEGATE_ThreeParams(FWorldPostActorTickEvent, UWorld* /*World*/, ELevelTick /*TickType*/,
                                           float /*DeltaSeconds*/);
    // Every actor and component of a world has ticked this frame (the cameras included); timers
    // and world subsystems come after.
    static FWorldPostActorTickEvent OnWorldPostActorTick;
    DECLARE_MULTICAST_DELEGATE_OneParam(FWorldEvent, UWorld* /*World*/);
    // A world is about to be cleaned up (once per world, before its network and actors go).
    static FWorldEvent OnWorldBeginTearDown;
};
