#pragma once

// Actors and components that record what happens to them, and a fixture with a playing world.

#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The events of one test, in order ("BeginPlay A", "Tick B" ...).
std::vector<std::string>& WorldTestEvents();
void RecordWorldTestEvent(const std::string& Event);

class UWorldTestComponent : public USceneComponent
{
    DECLARE_CLASS(UWorldTestComponent, USceneComponent)

public:
    UWorldTestComponent();
    int32 Health = 10;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void InitializeComponent() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    std::string Label() const;
};

class UWorldTestOtherComponent : public UActorComponent
{
    DECLARE_CLASS(UWorldTestOtherComponent, UActorComponent)
};

class AWorldTestActor : public AActor
{
    DECLARE_CLASS(AWorldTestActor, AActor)

public:
    AWorldTestActor();
    int32 Score = 0;
    FString Label;
    TArray<float> TickDeltas;
    int32 ConstructionCount = 0;
    EEndPlayReason::Type LastEndPlayReason = EEndPlayReason::Quit;
    int32 EndPlayCount = 0;
    // Set to make this actor spawn another in its BeginPlay, or destroy another in its Tick.
    UClass* SpawnOnBeginPlay = nullptr;
    AActor* DestroyOnTick = nullptr;

    void OnConstruction(const FTransform& Transform) override;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;
    std::string Name() const;
};

class AWorldTestTickingActor : public AWorldTestActor
{
    DECLARE_CLASS(AWorldTestTickingActor, AWorldTestActor)

public:
    AWorldTestTickingActor();
    TObjectPtr<UWorldTestComponent> Part;
};

// Tunes the component its parent's constructor made.
class AWorldTestTunedActor : public AWorldTestTickingActor
{
    DECLARE_CLASS(AWorldTestTunedActor, AWorldTestTickingActor)

public:
    AWorldTestTunedActor();
};

class AWorldTestDerivedActor : public AWorldTestActor
{
    DECLARE_CLASS(AWorldTestDerivedActor, AWorldTestActor)
};

class AWorldTestAbstractActor : public AActor
{
    DECLARE_CLASS(AWorldTestAbstractActor, AActor)

public:
    virtual void MustOverride() = 0;
};

// A world of type Game with its subsystems and actors initialized; begun play unless asked otherwise.
class FWorldFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    void MakeWorld(bool bBeginPlay);
    template <typename T>
    T* Spawn(const FString& Name = FString(), const FActorSpawnParameters& Base = FActorSpawnParameters())
    {
        FActorSpawnParameters Params = Base;
        if (!Name.IsEmpty()) Params.Name = FName(*Name);
        T* Actor = World->SpawnActor<T>(T::StaticClass(), Params);
        if (Actor) Actor->Label = Name;
        return Actor;
    }
    void TickFrames(int32 Frames, float Delta = 1.0f / 30.0f)
    {
        for (int32 Index = 0; Index < Frames; ++Index) World->Tick(LEVELTICK_All, Delta);
    }

    UWorld* World = nullptr;
};
