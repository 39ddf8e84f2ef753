#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveSubsystem.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "TempSavedFolder.h"

#include <gtest/gtest.h>

// A standalone game whose saves go to a fresh folder, and a world save of it under one slot name:
// the fixture of the tests of what the world save carries. A test's SetUp calls StartGame first.
class FWorldSaveTestFixture : public ::testing::Test
{
protected:
    FWorldSaveTestFixture(const char* FolderPrefix, const TCHAR* InSlot) : Saved(FolderPrefix), Slot(InSlot) {}

    void StartGame()
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        Save = NewObject<URZ_GameSaveLoadObject>(URZ_SaveSubsystem::Get());
        Save->Initialize(World, Slot, nullptr, Slot);
    }
    void TearDown() override { Loop.Exit(); }

    // Lets the background writes end and their completions run on the game thread.
    static void SettleSaves()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }

    FTempSavedFolder Saved;
    FString Slot;
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_GameSaveLoadObject* Save = nullptr;
};
