#pragma once

#include "Engine/World.h"
#include "Subsystems/Subsystem.h"
#include "Tickable.h"

// A subsystem that lives as long as its world; the world's collection creates it with the world as
// outer when InitWorld runs. The world then calls PostInitialize on each (once all exist) and
// OnWorldBeginPlay when it begins play; CleanupWorld deinitializes them.
class UWorldSubsystem : public USubsystem
{
    DECLARE_CLASS(UWorldSubsystem, USubsystem)

public:
    UWorldSubsystem() = default;

    // The outer world, null for the class default object.
    UWorld* GetWorld() const override;
    UWorld& GetWorldRef() const;

    // True when the outer is a world whose type this class supports.
    bool ShouldCreateSubsystem(UObject* Outer) const override;
    // After every world subsystem of the world has been initialized.
    virtual void PostInitialize() {}
    // When the world begins play, before its actors do.
    virtual void OnWorldBeginPlay(UWorld& InWorld) {}
    virtual void OnWorldComponentsUpdated(UWorld& InWorld) {}

    // Game, Editor and PIE worlds by default (not previews, remote-procedure or inactive worlds).
    virtual bool DoesSupportWorldType(const EWorldType::Type WorldType) const;
};

// A world subsystem that ticks with its world while it is initialized. The world ticks it once per
// frame (after its timers) when ShouldTickNow(World, bIsPaused) answers true, that is when it is
// initialized, not a class default object, and IsTickable() answers true.
class UTickableWorldSubsystem : public UWorldSubsystem, public FTickableGameObject
{
    DECLARE_CLASS(UTickableWorldSubsystem, UWorldSubsystem)

public:
    UTickableWorldSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    bool IsInitialized() const { return bInitialized; }

    void Tick(float DeltaTime) override {}
    TStatId GetStatId() const override = 0;
    ETickableTickType GetTickableTickType() const override;
    bool IsAllowedToTick() const final;
    UWorld* GetTickableGameObjectWorld() const override { return GetWorld(); }

private:
    bool bInitialized = false;
};
