#pragma once

#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameUIManagerSubsystem.h"
#include "PrimaryGameLayout.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// A game with two local players; only the second one has a root layout until a test gives the first
// one. TManager is the UI manager class the tests look up (the game's own, or the kit's base).
template <typename TManager>
struct TTwoPlayerLayoutGame : ::testing::Test
{
    FEngineLoop Loop;
    ULocalPlayer* First = nullptr;
    ULocalPlayer* Second = nullptr;
    UPrimaryGameLayout* SecondLayout = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        FString Error;
        First = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(First, nullptr) << *Error;
        Second = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 1, Error, true);
        ASSERT_NE(Second, nullptr) << *Error;
        ASSERT_NE(UIManager(), nullptr);
        SecondLayout = NewObject<UPrimaryGameLayout>();
        UIManager()->SetRootLayout(Second, SecondLayout);
    }
    void TearDown() override { Loop.Exit(); }
    TManager* UIManager() { return Loop.GetGameInstance()->template GetSubsystem<TManager>(); }
};
