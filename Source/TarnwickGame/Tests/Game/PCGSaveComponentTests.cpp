// The game state's record of the generation cells' save versions goes through a world save.

#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "PCG/RZ_PCGSaveComponent.h"
#include "Game/TarnwickGameState.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "TempSavedFolder.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

namespace
{
// Writes the world's game state; restores every record.
class UPCGSaveTestWorldSave : public URZ_SaveLoadObject
{
    DECLARE_CLASS(UPCGSaveTestWorldSave, URZ_SaveLoadObject)

public:
    void SaveData() override
    {
        // A world without a game state writes nothing here and reports no error; SetUp makes sure
        // there is one.
        if (AGameStateBase* GameState = GetWorld()->GetGameState()) SaveObjectToJson(GameState, SerializedData);
    }
    void LoadData() override
    {
        for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries()) StartLoadingObject(Entry);
    }
};
}
IMPLEMENT_CLASS(UPCGSaveTestWorldSave);

namespace
{
class FPCGSaveComponentSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        Settings = GetMutableDefault<URZ_SaveSettings>();
        // The settings are the class default object, shared by every test in the process, so the
        // set is copied here for TearDown to put back.
        SavedClasses = Settings->ClassesToSave;
        Settings->RebuildHandlerTable();
        World = Loop.GetWorld();
        GameState = Cast<ATarnwickGameState>(World->GetGameState());
        if (!GameState)
        {
            // The started world may hold no game state or one of another class; the cast gives
            // null for both, and one of the wanted class takes its place.
            GameState = World->SpawnActor<ATarnwickGameState>();
            World->SetGameState(GameState);
        }
        ASSERT_NE(GameState, nullptr);
    }

    void TearDown() override
    {
        Settings->ClassesToSave = SavedClasses;
        // The handler table is built from ClassesToSave, so it has to be rebuilt after the set
        // changes or it would still describe the old one.
        Settings->RebuildHandlerTable();
        Loop.Exit();
    }

    UPCGSaveTestWorldSave* Run(const FString& Slot, bool bSave)
    {
        UPCGSaveTestWorldSave* Object = NewObject<UPCGSaveTestWorldSave>(URZ_SaveSubsystem::Get());
        Object->Initialize(World, Slot, nullptr, TEXT(""));
        if (bSave) Object->Save();
        else Object->Load();
        // The pool is drained before the game thread, because finished pool work can queue tasks
        // for the game thread. Callers read the result as soon as this returns, so neither may
        // still have work left.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
        return Object;
    }

    // Declared before the loop, so it is destroyed after it and the folder outlasts the engine.
    FTempSavedFolder SavedFolder{"tarnwick-pcgsave"};
    FEngineLoop Loop;
    URZ_SaveSettings* Settings = nullptr;
    TSet<FSaveLoadHandlerInfo> SavedClasses;
    UWorld* World = nullptr;
    ATarnwickGameState* GameState = nullptr;
};
}

TEST_F(FPCGSaveComponentSaveTest, TheProjectSavesTheCellVersionsWithTheGameState)
{
    URZ_PCGSaveComponent* Save = GameState->PCGSaveComponent;
    ASSERT_NE(Save, nullptr);
    EXPECT_TRUE(Settings->CanSaveObject(GameState)) << "the project's save settings list the game state";
    EXPECT_TRUE(Settings->CanSaveObject(Save)) << "and its generation save component";
    Save->AddPartitionSaveVersion(FIntVector(1, -2, 3), FRZ_SaveVersionInfo{1234, ERZ_SaveVersionFlags::None});
    // The two records differ in cell, version and flag, so a swapped order or a lost sign or flag
    // shows up below.
    Save->AddPartitionSaveVersion(FIntVector(0, 0, 0), FRZ_SaveVersionInfo{1300, ERZ_SaveVersionFlags::BreakingChange});
    ASSERT_TRUE(Run(TEXT("PCGSaveVersions"), true)->DidSaveSucceed());

    // Emptied first, so the two records counted after the load can only have come from the save.
    Save->PartitionSaveVersions.Reset();
    ASSERT_TRUE(Run(TEXT("PCGSaveVersions"), false)->DidLoadSucceed());
    ASSERT_EQ(Save->PartitionSaveVersions.Num(), 2) << "the records come back in order";
    const FRZ_PCGPartitionSaveVersion& First = Save->PartitionSaveVersions[0];
    EXPECT_EQ(FIntVector(First.GridX, First.GridY, First.GridZ), FIntVector(1, -2, 3));
    EXPECT_EQ(First.SaveVersion, (FRZ_SaveVersionInfo{1234, ERZ_SaveVersionFlags::None}));
    const FRZ_PCGPartitionSaveVersion& Second = Save->PartitionSaveVersions[1];
    EXPECT_EQ(FIntVector(Second.GridX, Second.GridY, Second.GridZ), FIntVector(0, 0, 0));
    EXPECT_EQ(Second.SaveVersion, (FRZ_SaveVersionInfo{1300, ERZ_SaveVersionFlags::BreakingChange}));
}
