#pragma once

// Terrains and a character that counts what its movement tells it, for the movement tests.

#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "Physics/PhysicsScene.h"

#include <functional>

// A terrain given by a height function.
class FTestHeightField : public IPhysicsHeightField
{
public:
    explicit FTestHeightField(std::function<double(double, double)> InHeight) : Height(MoveTemp(InHeight)) {}
    double GetHeight(double X, double Y) const override { return Height(X, Y); }

private:
    std::function<double(double, double)> Height;
};

// Gives World a terrain of Height (owned by a plain actor spawned for it).
// Answers the actor that owns the terrain (the terrain goes with SetCollisionTerrain(Owner, nullptr)).
inline AActor* SetTestTerrain(UWorld& World, std::function<double(double, double)> Height)
{
    FActorSpawnParameters Params;
    AActor* Owner = World.SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
    World.SetCollisionTerrain(Owner, MakeShared<FTestHeightField>(MoveTemp(Height)));
    return Owner;
}

class AMovementTestCharacter : public ACharacter
{
    DECLARE_CLASS(AMovementTestCharacter, ACharacter)

public:
    AMovementTestCharacter();
    void Landed(const FHitResult& Hit) override;
    void K2_UpdateCustomMovement(float DeltaTime) override;
    void OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode) override;
    void OnJumped() override { ++NumJumps; }

    int32 NumLanded = 0;
    // The mode the character was in when it was told it landed.
    EMovementMode ModeWhenLanded = MOVE_None;
    int32 NumCustomSteps = 0;
    float CustomTime = 0.0f;
    int32 NumJumps = 0;
    TArray<EMovementMode> PreviousModes;
};
