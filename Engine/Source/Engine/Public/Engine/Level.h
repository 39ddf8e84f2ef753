#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "UObject/ObjectPtr.h"

class AActor;
class AWorldSettings;
class UWorld;

// A level of a world: its actors in spawn order and the tick functions registered with it.
class ULevel : public UObject
{
    DECLARE_CLASS(ULevel, UObject)

public:
    ULevel() = default;
    ~ULevel() override;

    // Actors of this level in the order they were added; destroyed actors are removed.
    TArray<TObjectPtr<AActor>> Actors;
    TObjectPtr<UWorld> OwningWorld;
    TObjectPtr<AWorldSettings> WorldSettings;
    // False while a streamed level is loaded but not shown: its actors neither tick nor begin play.
    bool bIsVisible = true;

    // Appends an actor to Actors.
    void AddActor(AActor* Actor);
    // Removes an actor from Actors, found in constant time. With bKeepOrder the actors after it move
    // up one place (the order spawning gave them stays); without, the last actor takes its place, so
    // the removal itself takes constant time (for a level whose order no longer matters: its world is
    // tearing down). False when the actor is not in the level.
    bool RemoveActor(AActor* Actor, bool bKeepOrder);

    AWorldSettings* GetWorldSettings(bool bChecked = true) const { return WorldSettings.Get(); }
    void SetWorldSettings(AWorldSettings* NewWorldSettings) { WorldSettings = NewWorldSettings; }
    UWorld* GetWorld() const override;
    bool IsPersistentLevel() const;

    // Tick functions registered with this level, in registration order.
    const TArray<FTickFunction*>& GetTickFunctions() const { return TickFunctions; }

    void BeginDestroy() override;

private:
    friend struct FTickFunction;
    void AddTickFunction(FTickFunction* Function);
    void RemoveTickFunction(FTickFunction* Function);
    void UnregisterAllTickFunctions();

    TArray<FTickFunction*> TickFunctions;
    uint64 NextTickSerial = 1;
    // Where each actor was last seen in Actors. A hint only: Actors may be changed directly, and an
    // ordered removal moves the actors after it, so a hint is checked and, when stale, corrected.
    TMap<const AActor*, int32> ActorIndexHints;
    int32 FindActorIndex(const AActor* Actor);
};
