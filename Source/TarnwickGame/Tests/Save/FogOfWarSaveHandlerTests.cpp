/*
 * Checks how the fog of war gets into a world save and back out, mostly by calling the save
 * handler directly on a JSON record and at the end through a whole save and load. The fixture
 * starts a game with a small known grid. The cases then change that grid, take away what the
 * handler needs or turn the world into a client, and look at the list of revealed cells, at the
 * save's operation result and at the warnings caught by a log capture opened just before the load.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_FogOfWarSubsystem.h"
#include "RZ_FogOfWarSubsystemActor.h"
#include "RZ_SaveSubsystem.h"
#include "Save/RZ_FogOfWarSubsystem_SaveLoadHandler.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "WorldSaveTestFixture.h"

#include <gtest/gtest.h>


namespace
{
// A standalone game whose saves go to a fresh folder, with its fog of war on (64 cells over 6400
// units), cells 3 and 70 revealed, and a handler inside a world save.
struct FFogSaveHandlerTest : FWorldSaveTestFixture
{
    URZ_FogOfWarSubsystem* Fog = nullptr;
    URZ_FogOfWarSubsystem_SaveLoadHandler* Handler = nullptr;

    FFogSaveHandlerTest() : FWorldSaveTestFixture("tarnwick-fogsave", TEXT("FogWorld")) {}
    void SetUp() override
    {
        StartGame();
        // A fatal assertion inside StartGame only leaves StartGame, so SetUp has to stop by itself
        // before it uses World.
        if (HasFatalFailure()) return;
        Fog = UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(World);
        ASSERT_NE(Fog, nullptr);
        Fog->InitializeFogOfWar(6400, 64, 0);
        Fog->ModifyFogOfWar({3, 70}, 255);
        // Save must be the outer: the cases expect a failed capture in its operation result and
        // its file path in the warnings.
        Handler = NewObject<URZ_FogOfWarSubsystem_SaveLoadHandler>(Save);
    }
    // Walks the grid row by row, so the indices come out in ascending order and can be compared
    // directly with a literal such as {3, 70}.
    TArray<int32> Revealed() const
    {
        TArray<int32> Cells;
        const FRZ_FogOfWarBuffer& Buffer = Fog->GetFogOfWarActor()->Buffer;
        for (int32 Index = 0; Index < Buffer.Resolution * Buffer.Resolution; ++Index)
        {
            // A flat index is row * Resolution + column: with 64 cells a side, index 70 is column
            // 6 of row 1.
            if (Buffer.IsCellRevealed(Index % Buffer.Resolution, Index / Buffer.Resolution)) Cells.Add(Index);
        }
        return Cells;
    }
    // Format needs exactly one %s, which takes the path of the save file.
    FString Message(const TCHAR* Format) const { return FString::Printf(Format, *Save->GetSaveFilePath()); }
};
}

TEST_F(FFogSaveHandlerTest, TheRecordCarriesTheGridAsTextAndALoadBringsItBack)
{
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    Handler->OnSaved(Fog, Record);
    FString Expected;
    ASSERT_TRUE(Fog->SerializeFogOfWar(Expected));
    FString Stored;
    ASSERT_TRUE(Record->TryGetStringField(TEXT("FogOfWar"), Stored));
    EXPECT_EQ(Stored, Expected);
    EXPECT_TRUE(Save->GetOperationResult().bSuccess);

    // The live grid now differs both ways, with 3 hidden and 9 revealed. A load that merged
    // instead of replacing would leave 9 in the list.
    Fog->ModifyFogOfWar({3}, 0);
    Fog->ModifyFogOfWar({9}, 255);
    FLogCapture Capture;
    Handler->OnLoaded(Fog, Record);
    EXPECT_EQ(Revealed(), TArray<int32>({3, 70}));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
}

TEST_F(FFogSaveHandlerTest, AMissingBadOrUnusableMemberResetsTheExplorationWithTheRightWarning)
{
    struct FRow
    {
        const char* What;
        TSharedPtr<FJsonValue> Value;
        const TCHAR* Warning;
    };
    const FRow Rows[] = {
        {"no member", nullptr, nullptr},
        {"a number", MakeShared<FJsonValueNumber>(12.0), TEXT("Invalid fog of war data in '%s'; resetting exploration.")},
        {"null", MakeShared<FJsonValueNull>(), TEXT("Invalid fog of war data in '%s'; resetting exploration.")},
        {"not Base64", MakeShared<FJsonValueString>(TEXT("not fog!")),
         TEXT("Could not restore fog of war from '%s'; resetting exploration and continuing with player data.")},
    };
    for (const FRow& Row : Rows)
    {
        // The row before has emptied the grid, so it is revealed again; otherwise the check for an
        // empty grid would pass without any reset.
        Fog->ModifyFogOfWar({3, 70}, 255);
        TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
        // A null pointer leaves the field out altogether, which resets quietly, while
        // FJsonValueNull stores a JSON null, which counts as invalid data and warns.
        if (Row.Value) Record->SetField(TEXT("FogOfWar"), Row.Value);
        FLogCapture Capture;
        Handler->OnLoaded(Fog, Record);
        EXPECT_TRUE(Revealed().IsEmpty()) << Row.What;
        EXPECT_EQ(Fog->GetFogOfWarActor()->Buffer.Resolution, 64) << Row.What;
        EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), Row.Warning ? 1 : 0) << Row.What;
        if (Row.Warning)
        {
            EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Warning, Message(Row.Warning))) << Row.What;
        }
    }
}

TEST_F(FFogSaveHandlerTest, AFogThatCannotBeCapturedFailsTheSaveAndOneThatCannotResetSaysSo)
{
    // Without its actor the subsystem can neither read the grid for a save nor clear it for a
    // load, so both directions fail here.
    Fog->GetFogOfWarActor()->Destroy();
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    Handler->OnSaved(Fog, Record);
    EXPECT_FALSE(Record->HasField(TEXT("FogOfWar")));
    EXPECT_FALSE(Save->GetOperationResult().bSuccess);
    EXPECT_EQ(Save->GetOperationResult().Error, TEXT("Could not capture fog of war for the world save."));

    // The failed save left no field, so one is put in by hand; a record without it would not lead
    // to the restore warning. The load then has to report twice, once for the restore and once for
    // the reset it falls back on.
    Record->SetStringField(TEXT("FogOfWar"), TEXT("AAAA"));
    FLogCapture Capture;
    Handler->OnLoaded(Fog, Record);
    EXPECT_TRUE(Capture.Contains(Message(TEXT("Could not restore fog of war from '%s'; resetting exploration and continuing with player data."))));
    EXPECT_TRUE(Capture.Contains(Message(TEXT("Could not reset fog of war while loading '%s'.")), ELogVerbosity::Warning));
}

TEST_F(FFogSaveHandlerTest, APureClientNeitherSavesNorLoadsTheFog)
{
    EXPECT_TRUE(Handler->CanSave(Fog));
    World->SetNetMode(NM_Client);
    EXPECT_FALSE(Handler->CanSave(Fog));
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    // A number draws a warning in a standalone game, so silence here shows that a client leaves
    // the record alone rather than finding it good.
    Record->SetField(TEXT("FogOfWar"), MakeShared<FJsonValueNumber>(1.0));
    FLogCapture Capture;
    Handler->OnLoaded(Fog, Record);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
    World->SetNetMode(NM_Standalone);
    EXPECT_EQ(Revealed(), TArray<int32>({3, 70}));
}

TEST_F(FFogSaveHandlerTest, TheWorldSaveWritesTheFogAndRestoresItOnLoad)
{
    Save->Save();
    SettleSaves();
    ASSERT_TRUE(Save->ExistsOnDisk());
    ASSERT_TRUE(Save->GetOperationResult().bSuccess) << *Save->GetOperationResult().Error;

    Fog->ModifyFogOfWar({3, 70}, 0);
    Fog->ModifyFogOfWar({100}, 255);
    Save->Load();
    SettleSaves();
    ASSERT_TRUE(Save->DidLoadSucceed());
    EXPECT_EQ(Revealed(), TArray<int32>({3, 70}));
    EXPECT_TRUE(Fog->GetProcessAllGenSources());
}
