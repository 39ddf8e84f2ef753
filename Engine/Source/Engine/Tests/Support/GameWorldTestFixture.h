#pragma once

#include "Engine/URL.h"
#include "Engine/World.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

// A bare game world (initialised, not playing) made for each test and destroyed after it.
class FGameWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("GameWorldTestMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
    }
    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }

    UWorld* World = nullptr;
};

// A game world made for each test and playing (actors tick with the world), destroyed after it.
class FPlayingGameWorldTest : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        if (HasFatalFailure()) return;
        World->InitializeActorsForPlay(FURL(TEXT("GameWorldTestMap")));
        World->BeginPlay();
    }
};
