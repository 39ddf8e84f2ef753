#pragma once

#include "Components/SceneComponent.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_FogOfWarConsoleVariables.h"
#include "RZ_FogOfWarGenSource.h"
#include "RZ_FogOfWarSubsystem.h"
#include "RZ_FogOfWarSubsystemActor.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

// An actor the fog follows: it has a place in the world.
class ATwFogViewActor : public AActor
{
    DECLARE_CLASS(ATwFogViewActor, AActor)

public:
    ATwFogViewActor() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};

// A playing world of the given net mode with its fog subsystem; time runs only through Tick.
class FFogOfWarWorldTest : public ::testing::Test
{
protected:
    UWorld* World = nullptr;
    URZ_FogOfWarSubsystem* Fog = nullptr;

    void MakeWorld(ENetMode NetMode = NM_Standalone)
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("FogMap")));
        ASSERT_NE(World, nullptr);
        World->SetNetMode(NetMode);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Fog = UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(World);
        ASSERT_NE(Fog, nullptr);
        ASSERT_NE(Fog->GetFogOfWarActor(), nullptr);
    }

    void SetUp() override
    {
        RZ_FogOfWarCVars::bRevealFogOfWar = false;
        MakeWorld();
    }

    void TearDown() override
    {
        RZ_FogOfWarCVars::bRevealFogOfWar = false;
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        Fog = nullptr;
        CollectGarbage();
    }

    void Tick(float DeltaSeconds, int32 Frames = 1)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame) World->Tick(LEVELTICK_All, DeltaSeconds);
    }

    ARZ_FogOfWarSubsystemActor& FogActor() const { return *Fog->GetFogOfWarActor(); }
    FRZ_FogOfWarBuffer& Buffer() const { return FogActor().Buffer; }

    // A view actor at (X, Y) and a gen source that follows it, carried by the view actor itself or
    // by an actor of its own (as a controller carries one for its pawn).
    URZ_FogOfWarGenSource* MakeGenSource(double X, double Y, ATwFogViewActor** OutViewActor = nullptr, bool bSeparateCarrier = false)
    {
        ATwFogViewActor* ViewActor = World->SpawnActor<ATwFogViewActor>();
        ViewActor->SetActorLocation(FVector(X, Y, 0.0));
        AActor* Carrier = bSeparateCarrier ? World->SpawnActor<ATwFogViewActor>() : ViewActor;
        URZ_FogOfWarGenSource* Source = NewObject<URZ_FogOfWarGenSource>(Carrier);
        Source->RegisterComponent();
        if (!Source->HasBegunPlay()) Source->BeginPlay();
        Source->InitializeFrom(ViewActor);
        if (OutViewActor) *OutViewActor = ViewActor;
        return Source;
    }

    // The revealed cells of the grid, as y * Resolution + x.
    TArray<int32> RevealedCells() const
    {
        TArray<int32> Cells;
        const int32 R = Buffer().Resolution;
        for (int32 Y = 0; Y < R; ++Y)
        {
            for (int32 X = 0; X < R; ++X)
            {
                if (Buffer().IsCellRevealed(X, Y)) Cells.Add(Y * R + X);
            }
        }
        return Cells;
    }
};
