#pragma once

#include "CoreMinimal.h"

class UWorld;

// A stat identifier a tickable object reports for profiling. Profiling is not recorded here; the
// type keeps the shape of the objects that report one.
#ifndef TW_ENGINE_TSTATID
#define TW_ENGINE_TSTATID
struct TStatId
{
    TStatId() = default;
    explicit TStatId(const TCHAR* InName) : Name(InName) {}
    bool IsValidStat() const { return Name != nullptr; }
    const TCHAR* GetName() const { return Name ? Name : TEXT("None"); }

private:
    const TCHAR* Name = nullptr;
};
#define RETURN_QUICK_DECLARE_CYCLE_STAT(StatName, GroupName) return TStatId(TEXT(#StatName))
#endif

enum class ETickableTickType : uint8
{
    // Ticks while IsTickable() answers true.
    Conditional,
    Always,
    Never,
};

// A C++ object (not an actor or component) that ticks once per frame. Objects register themselves on
// construction and leave the list on destruction. The world calls TickObjects(World, DeltaSeconds)
// once per frame after its timers: every registered object whose GetTickableGameObjectWorld() is that
// world (null: objects of no world, ticked by the engine's own call) and that is allowed to tick gets
// Tick(DeltaSeconds), in the order the objects were registered.
class FTickableGameObject
{
public:
    FTickableGameObject();
    virtual ~FTickableGameObject();
    FTickableGameObject(const FTickableGameObject&) = delete;
    FTickableGameObject& operator=(const FTickableGameObject&) = delete;

    virtual void Tick(float DeltaTime) = 0;
    virtual TStatId GetStatId() const = 0;
    virtual ETickableTickType GetTickableTickType() const { return ETickableTickType::Conditional; }
    // Asked every frame for Conditional objects.
    virtual bool IsTickable() const { return true; }
    // A hard gate asked before anything else (class default objects answer false).
    virtual bool IsAllowedToTick() const { return true; }
    virtual bool IsTickableWhenPaused() const { return false; }
    virtual bool IsTickableInEditor() const { return false; }
    virtual UWorld* GetTickableGameObjectWorld() const { return nullptr; }

    // Ticks the objects of that world (see the class comment). Objects made or destroyed by a Tick
    // are safe: new ones wait for the next call, destroyed ones are skipped.
    static void TickObjects(UWorld* World, float DeltaSeconds, bool bIsPaused = false);
    // Whether the object would tick now in that world (used by TickObjects and tests).
    bool ShouldTickNow(UWorld* World, bool bIsPaused) const;
    static int32 GetNumRegistered();
};
