#pragma once

// Tick functions and the values that describe a frame: tick groups, level tick kinds, net modes.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

class ULevel;
class UWorld;
class AActor;
class UActorComponent;

// How the game viewport takes the mouse.
enum class EMouseCaptureMode : uint8
{
    NoCapture,
    CapturePermanently,
    CapturePermanently_IncludingInitialMouseDown,
    CaptureDuringMouseDown,
    CaptureDuringRightMouseDown,
};

// Whether the game viewport keeps the cursor inside itself.
enum class EMouseLockMode : uint8
{
    DoNotLock,
    LockOnCapture,
    LockAlways,
    LockInFullscreen,
};

// The phases of a world frame, run in this order.
enum ETickingGroup : uint8
{
    TG_PrePhysics,
    TG_StartPhysics,
    TG_DuringPhysics,
    TG_EndPhysics,
    TG_PostPhysics,
    TG_PostUpdateWork,
    TG_LastDemotable,
    TG_NewlySpawned,
    TG_MAX,
};
DECLARE_ENUM(ETickingGroup)

// What a world tick updates.
enum ELevelTick : uint8
{
    LEVELTICK_TimeOnly = 0,
    LEVELTICK_ViewportsOnly = 1,
    LEVELTICK_All = 2,
    LEVELTICK_PauseTick = 3,
};

// The world's role in a networked game.
enum ENetMode : uint8
{
    NM_Standalone,
    NM_DedicatedServer,
    NM_ListenServer,
    NM_Client,
    NM_MAX,
};
DECLARE_ENUM(ENetMode)

struct FTickFunction;

// Another tick function that must run before the one holding this entry. The object is held weakly:
// once it is gone the entry is ignored.
struct FTickPrerequisite
{
    TWeakObjectPtr<UObject> PrerequisiteObject;
    FTickFunction* PrerequisiteTickFunction = nullptr;

    FTickPrerequisite() = default;
    FTickPrerequisite(UObject* InObject, FTickFunction& InFunction) : PrerequisiteObject(InObject), PrerequisiteTickFunction(&InFunction) {}
    // The prerequisite tick function while its object lives, else null.
    FTickFunction* Get() const;
    bool operator==(const FTickPrerequisite& Other) const
    {
        return PrerequisiteObject == Other.PrerequisiteObject && PrerequisiteTickFunction == Other.PrerequisiteTickFunction;
    }
};

// One unit of per-frame work registered with a level. The world runs the registered, enabled tick
// functions group by group; inside a group a function runs after its prerequisites, otherwise in
// registration order. A prerequisite in a later group moves the dependent function into that group.
// With a TickInterval above zero the function runs on its first frame and then whenever that many
// seconds of game time have passed, and is given the time since its previous run.
//
// Actors register their tick when they begin play, before their components, so an actor runs before
// its own components in a shared group (components default to TG_DuringPhysics, actors to
// TG_PrePhysics). The functions that run in a frame are taken when the frame starts: a function
// registered during a frame (an actor spawned by a tick) first runs in the next one. Paused worlds
// run only bTickEvenWhenPaused functions; dedicated servers skip !bAllowTickOnDedicatedServer ones.
//
// The level keeps what its walk reads of each enabled function (group, interval, the two flags, the
// next due and last run times, whether it has prerequisites) in arrays of its own, so a frame touches
// a function only to run it. It takes TickGroup, TickInterval and the two flags when the function
// registers or is switched on: set them before that, change the interval afterwards with
// UpdateTickIntervalAndCoolDown, anything else by registering again.
struct FTickFunction
{
    FTickFunction();
    virtual ~FTickFunction();
    FTickFunction(const FTickFunction&) = delete;
    FTickFunction& operator=(const FTickFunction&) = delete;

    ETickingGroup TickGroup = TG_PrePhysics;
    ETickingGroup EndTickGroup = TG_PrePhysics;
    bool bTickEvenWhenPaused = false;
    // False: never registered.
    bool bCanEverTick = false;
    bool bStartWithTickEnabled = true;
    bool bAllowTickOnDedicatedServer = true;
    bool bHighPriority = false;
    // Seconds between runs; 0 runs every frame.
    float TickInterval = 0.0f;

    void RegisterTickFunction(ULevel* Level);
    void UnRegisterTickFunction();
    bool IsTickFunctionRegistered() const { return RegisteredLevel != nullptr; }
    ULevel* GetRegisteredLevel() const { return RegisteredLevel; }

    void SetTickFunctionEnable(bool bInEnabled);
    bool IsTickFunctionEnabled() const { return bEnabled; }
    // Changes the interval; the next run is due that long after the previous one.
    void UpdateTickIntervalAndCoolDown(float NewTickInterval);

    void AddPrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction);
    void RemovePrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction);
    const TArray<FTickPrerequisite>& GetPrerequisites() const { return Prerequisites; }

    // Its order among the functions of its level (set when it registers).
    uint64 GetRegistrationSerial() const { return RegistrationSerial; }
    // Game time of the previous run, -1 before the first.
    double GetLastTickGameTimeSeconds() const { return LastTickGameTimeSeconds; }

    virtual void ExecuteTick(float DeltaTime, ELevelTick TickType) = 0;
    virtual FString DiagnosticMessage() { return TEXT("FTickFunction"); }

private:
    friend class ULevel;
    friend class UWorld;

    TArray<FTickPrerequisite> Prerequisites;
    ULevel* RegisteredLevel = nullptr;
    bool bEnabled = true;
    // Registration order inside the level, for a stable order inside a group.
    uint64 RegistrationSerial = 0;
    // Its places in the level's list of all its functions and of its enabled ones (INDEX_NONE: absent).
    int32 LevelListPlace = INDEX_NONE;
    int32 LevelEnabledListPlace = INDEX_NONE;
    double LastTickGameTimeSeconds = -1.0;
    // Counts every change of any function's prerequisites (game thread): a walk that sees it unchanged
    // since its start uses the prerequisites it found then.
    static uint64 PrerequisiteEdits;
};

// A function the world's walk takes at the start of a frame: where the level keeps its schedule, the
// group it runs in this frame (its own, or a later prerequisite's) and whether it has had its turn.
struct FTickWalkCandidate
{
    FTickFunction* Function = nullptr;
    ULevel* Level = nullptr;
    // Its place in the level's enabled list when the frame started.
    int32 Place = INDEX_NONE;
    ETickingGroup Group = TG_PrePhysics;
    bool bDone = false;
    // Its prerequisites that are candidates of the same walk, in its list's order, as the walk found
    // them at the frame's start: FirstBefore and NumBefores in the walk's list of them.
    int32 FirstBefore = 0;
    int32 NumBefores = 0;
};

// A prerequisite the walk found among its candidates, with the object that keeps it valid.
struct FTickWalkBefore
{
    int32 Candidate = INDEX_NONE;
    TWeakObjectPtr<UObject> Object;
};

// The tick of an actor: calls AActor::TickActor.
struct FActorTickFunction : public FTickFunction
{
    AActor* Target = nullptr;
    void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
    FString DiagnosticMessage() override;
};

// The tick of a component: calls UActorComponent::TickComponent.
struct FActorComponentTickFunction : public FTickFunction
{
    UActorComponent* Target = nullptr;
    void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
    FString DiagnosticMessage() override;
};
