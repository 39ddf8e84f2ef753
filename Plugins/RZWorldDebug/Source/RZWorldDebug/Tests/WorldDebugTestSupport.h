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
#include "Layers/RZ_WorldDebugViewState.h"
#include "TempSavedFolder.h"
#include "UObject/UnrealType.h"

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

// The live preferences object as it was when made, put back (every reflected property, the visible
// layers and the revision) when it goes, with no save left pending either time. A fixture whose
// session starts (which applies the saved view) keeps one beside its own saved-data folder.
class FWorldDebugPreferencesSnapshot
{
public:
    FWorldDebugPreferencesSnapshot()
    {
        URZ_WorldDebugPreferences& P = GetWorldDebugPreferences();
        for (FProperty* Property : P.GetClass()->GetPropertyLink())
        {
            FString Text;
            Property->ExportText_InContainer(0, Text, &P, nullptr, &P, PPF_None);
            Saved.Add(Property, Text);
        }
        SavedLayers = P.VisibleLayers;
        SavedRevision = P.Revision;
        DropPendingSave();
    }
    ~FWorldDebugPreferencesSnapshot()
    {
        DropPendingSave();
        URZ_WorldDebugPreferences& P = GetWorldDebugPreferences();
        for (const auto& [Property, Text] : Saved) Property->ImportText_InContainer(*Text, &P, &P, PPF_None);
        P.VisibleLayers = SavedLayers;
        P.Revision = SavedRevision;
    }
    FWorldDebugPreferencesSnapshot(const FWorldDebugPreferencesSnapshot&) = delete;
    FWorldDebugPreferencesSnapshot& operator=(const FWorldDebugPreferencesSnapshot&) = delete;

    // Forgets a scheduled save without saving.
    static void DropPendingSave()
    {
        URZ_WorldDebugPreferences& P = GetWorldDebugPreferences();
        if (P.SaveTicker.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(P.SaveTicker);
        P.SaveTicker.Reset();
        P.bSaveDirty = false;
    }

private:
    TMap<FProperty*, FString> Saved;
    FRZ_WorldDebugLayerSet SavedLayers;
    uint64 SavedRevision = 0;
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

    // Every world test has its own saved-data folder and puts the preferences back: a session
    // started in it applies (and may save) the saved view.
    FTempSavedFolder WorldTestSaved{"tw-world-debug-world"};
    FWorldDebugPreferencesSnapshot WorldTestPreferences;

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
