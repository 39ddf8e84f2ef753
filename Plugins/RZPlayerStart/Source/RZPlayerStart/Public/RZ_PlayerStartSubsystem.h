#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"

class APlayerStart;

// The player starts of a world, in order of registration, and where the world starts: the average of
// the registered starts, or the actor tagged "StartPOI" when none is registered.
class URZ_PlayerStartSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_PlayerStartSubsystem, UWorldSubsystem)

public:
    URZ_PlayerStartSubsystem() = default;

    // Registers every ARZ_PlayerStart of the world, in actor order.
    void OnWorldBeginPlay(UWorld& InWorld) override;

    // Appends a start; a null, dying or already registered one is ignored. Off clients and before
    // the match has started, the start also becomes the start spot of every player controller
    // whose start spot is unset (or the world settings, the fallback when no start was found).
    void AddPlayerStart(APlayerStart* PlayerStart);
    bool HasAnyPlayerStarts() const { return PlayerStarts.Num() > 0; }
    // Some start is registered and "PlayerStart.SimulateSpawnFlow" is off.
    bool CanSpawn() const;
    TArray<APlayerStart*> GetPlayerStarts() const;
    // A registered start drawn uniformly with the C runtime's generator (rand() & 32767 scaled to
    // [0, 1] in single precision, times the count, truncated, at most the last); null without one.
    APlayerStart* GetRandomPlayerStart() const;
    // The earliest registered start whose PlayerStartTag is Tag (not drawn at random); null when none.
    APlayerStart* GetRandomPlayerStartWithTag(const FName& Tag) const;
    // The mean of the registered starts' root locations (the zero vector for a start without a root);
    // the "StartPOI" location when none is registered.
    FVector GetAverageSpawnLocation() const;
    // A fixed point outside the cave the players start in: the average start location plus
    // StartPointOffsetOutsideOfCave.
    FVector GetStartPointLocationOutsideOfCave() const;

    static const FVector StartPointOffsetOutsideOfCave;

    // The root location of the last actor tagged "StartPOI" in the context's world; the zero vector
    // when there is none or it has no root component.
    static FVector GetStartPOILocation(const UObject* WorldContextObject);
    // The value of "PlayerStart.SimulateSpawnFlow".
    static bool IsSimulatingSpawnFlow();

    // Where world generation takes the world's start: the average of the registered starts (source
    // "average of %d player start(s)"), else the "StartPOI" actor (source "actor tagged StartPOI"),
    // where one at the origin counts as not found. False when neither gives a start.
    static bool FindWorldStartLocation(const UWorld* World, FVector& OutLocation, FString& OutSource);

    TArray<TObjectPtr<APlayerStart>> PlayerStarts;

private:
    void AssignStartSpotsBeforeMatch(APlayerStart* PlayerStart) const;
};
