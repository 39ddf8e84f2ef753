#pragma once

// A running engine with one local player, a clock the tests move by hand, and helpers that place
// pawns and players.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugServices.h"
#include "Components/SceneComponent.h"
#include "Containers/Ticker.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"

#include <gtest/gtest.h>

namespace WorldDebugTest
{
// An observation's facts as "label|value", one to a line, so that a mismatch shows the texts.
inline FString FactLines(const FRZ_WorldDebugEntry& Entry)
{
    TArray<FString> Texts;
    for (const FRZ_WorldDebugFact& Fact : Entry.Facts) Texts.Add(Fact.Label + TEXT("|") + Fact.Value);
    return FString::Join(Texts, TEXT("\n"));
}
inline FString Lines(const TArray<FString>& Texts)
{
    return FString::Join(Texts, TEXT("\n"));
}
inline int32 CountOf(const FRZ_WorldDebugFrame& Frame, ERZ_WorldDebugLayer Layer)
{
    int32 Count = 0;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries) Count += Entry.Layer == Layer ? 1 : 0;
    return Count;
}
}

// A pawn that stands where it is put.
class ATwWorldDebugTestPawn : public APawn
{
    DECLARE_CLASS(ATwWorldDebugTestPawn, APawn)

public:
    ATwWorldDebugTestPawn() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};

// The debugger's clock, moved by the tests; restored to the platform's afterwards.
class FWorldDebugTestClock
{
public:
    FWorldDebugTestClock()
    {
        ResetWorldDebugObservationForTesting();
        SetWorldDebugClockForTesting([this] { return Now; });
    }
    ~FWorldDebugTestClock()
    {
        SetWorldDebugClockForTesting(nullptr);
        ResetWorldDebugObservationForTesting();
    }
    double Now = 1000.0;
};

class FWorldDebugWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        FString Error;
        LocalPlayer = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(LocalPlayer, nullptr) << *Error;
        Controller = LocalPlayer->PlayerController;
        ASSERT_NE(Controller, nullptr);
    }
    void TearDown() override { Loop.Exit(); }

    // A pawn at Location possessed by Owner (when given), with Owner's player state.
    APawn* AddPawn(const FVector& Location, APlayerController* Owner = nullptr)
    {
        APawn* Pawn = World->SpawnActor<ATwWorldDebugTestPawn>();
        Pawn->GetRootComponent()->SetWorldLocation(Location);
        if (Owner) Owner->Possess(Pawn);
        return Pawn;
    }
    // A player controller of no local player (a remote client's on a listen server).
    APlayerController* AddRemoteController(int32 PlayerId, const FString& Name)
    {
        APlayerController* Remote = World->SpawnActor<APlayerController>();
        Remote->InitPlayerState();
        APlayerState* State = Remote->GetPlayerState<APlayerState>();
        State->SetPlayerId(PlayerId);
        State->SetPlayerName(Name);
        return Remote;
    }
    void NamePlayer(APlayerController* Owner, int32 PlayerId, const FString& Name)
    {
        APlayerState* State = Owner->GetPlayerState<APlayerState>();
        ASSERT_NE(State, nullptr);
        State->SetPlayerId(PlayerId);
        State->SetPlayerName(Name);
    }
    // A game viewport for the local player (a run with a window has one): the debugger's layer goes
    // on it.
    UGameViewportClient* GiveGameViewport(const FVector2D& Size = FVector2D(1280.0, 720.0))
    {
        UGameViewportClient* Viewport = NewObject<UGameViewportClient>(LocalPlayer);
        Viewport->SetViewportSize(Size);
        LocalPlayer->ViewportClient = Viewport;
        return Viewport;
    }
    // One capture of the whole map.
    FRZ_WorldDebugFrame CaptureAll(const FRZ_WorldDebugQuery& Query = FRZ_WorldDebugQuery())
    {
        return FRZ_WorldDebugCapture::Capture(World, FBox2D(FVector2D(-1.0e6, -1.0e6), FVector2D(1.0e6, 1.0e6)), Query);
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    ULocalPlayer* LocalPlayer = nullptr;
    APlayerController* Controller = nullptr;
};
