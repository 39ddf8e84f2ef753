#pragma once

#include "Engine/URL.h"
#include "Engine/World.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

// A game world made for each test and playing (actors tick with the world), destroyed after it.
class FAttributeContributionWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ContributionTestMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("ContributionTestMap")));
        World->BeginPlay();
    }
    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        CollectGarbage();
    }

    UWorld* World = nullptr;
};
