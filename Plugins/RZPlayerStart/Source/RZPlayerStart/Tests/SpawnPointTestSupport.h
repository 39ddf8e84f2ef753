#pragma once

// Worlds, content and helpers shared by the spawn point and registry tests.

#include "CoreMinimal.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/Level.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameStateBase.h"
#include "GameplayTagsManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_SpawnPointComponent.h"
#include "RZ_SpawnPointRegistryComponent.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// A game state that carries the registry, as the game's does.
class ASpawnPointTestGameState : public AGameStateBase
{
    DECLARE_CLASS(ASpawnPointTestGameState, AGameStateBase)

public:
    ASpawnPointTestGameState();
    TObjectPtr<URZ_SpawnPointRegistryComponent> SpawnPointRegistryComponent;
};

class ASpawnPointTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(ASpawnPointTestGameMode, AGameModeBase)

public:
    ASpawnPointTestGameMode();
};

class USpawnPointTestOwner : public URZ_SpawnPointOwner
{
    DECLARE_CLASS(USpawnPointTestOwner, URZ_SpawnPointOwner)

public:
    USpawnPointTestOwner() = default;
};

// Counts the broadcasts it hears: the registry's list (through the script-facing delegate) and a
// spawn point's state.
class USpawnPointTestListener : public UObject
{
    DECLARE_CLASS(USpawnPointTestListener, UObject)

public:
    USpawnPointTestListener() = default;
    void HandleList(const TArray<FRZ_SpawnPointEntry>& SpawnPointList);
    void HandleState() { ++StateChanges; }

    int32 ListUpdates = 0;
    int32 StateChanges = 0;
    TArray<int32> EntryCounts;
};

namespace SpawnPointTesting
{
FGameplayTag Tag(const TCHAR* Name);

// A project folder of its own while it lives, whose content holds the level documents a test
// writes (pid and a counter in its name); the earlier project folder comes back afterwards.
class FScopedLevelContent
{
public:
    FScopedLevelContent();
    ~FScopedLevelContent();
    FScopedLevelContent(const FScopedLevelContent&) = delete;
    FScopedLevelContent& operator=(const FScopedLevelContent&) = delete;
    bool WriteLevel(const FString& RelativeName, const FString& Text) const;

private:
    std::filesystem::path Root;
    FString PreviousProjectDir;
};

// An engine loop whose world has the test game state, with helpers to place spawn points.
class FSpawnPointWorldTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    UWorld* World() const { return Loop.GetWorld(); }
    URZ_SpawnPointRegistryComponent* Registry() const;
    // A spawn point actor of the type, begun play (registered when its level is ready).
    ARZ_SpawnPointProviderActor* SpawnPoint(const FGameplayTag& Type, const FVector& Location = FVector::ZeroVector, ULevel* Level = nullptr);
    // A spawn-point data asset in memory and known to the asset manager.
    URZ_SpawnPointPrimaryDataAsset* AddDataAsset(const FGameplayTag& Type, bool bHasRespawnAmount, int32 RespawnAmount);
    USpawnPointTestListener* Listen();
    ULevelStreamingDynamic* StreamLevel(const FString& Name);
    void Tick(int32 Frames = 1);

    FEngineLoop Loop;
    TArray<UObject*> Rooted;
    TUniquePtr<FScopedLevelContent> Content;
};
}
