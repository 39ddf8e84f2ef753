// The world map's persistent markers go into the world save with the project's save settings and
// come back on load, each under the handle it was saved with; the others do not.

#include "Game/TarnwickGameState.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "WorldSaveTestFixture.h"

namespace
{
// Adds a map manager to the running game of the base fixture, so each test starts with Map set and
// a world that can be saved.
struct FMapWorldSaveTest : FWorldSaveTestFixture
{
    URZ_MapManager* Map = nullptr;

    FMapWorldSaveTest() : FWorldSaveTestFixture("tarnwick-mapsave", TEXT("MapWorld")) {}
    void SetUp() override
    {
        StartGame();
        // A fatal failure inside StartGame only leaves StartGame itself. Without this check SetUp
        // would go on to use World after a failed start.
        if (HasFatalFailure()) return;
        ATarnwickGameState* State = Cast<ATarnwickGameState>(World->GetGameState());
        // The cast gives null both for a missing game state and for one of another class. In
        // either case a state of the needed class is spawned and set on the world before the map
        // manager is asked for.
        if (!State)
        {
            State = World->SpawnActor<ATarnwickGameState>();
            World->SetGameState(State);
        }
        ASSERT_NE(State, nullptr);
        Map = ATarnwickGameState::GetGlobalMapManager(World);
        ASSERT_NE(Map, nullptr);
    }
    static FRZ_MarkerSpec Spec(const FVector& Where, bool bPersistent)
    {
        FRZ_MarkerSpec Result;
        Result.Transform.SetTranslation(Where);
        Result.DisplayName = FText::FromString(bPersistent ? TEXT("Camp") : TEXT("Passing"));
        Result.IsPersistent = bPersistent;
        return Result;
    }
};
}

TEST_F(FMapWorldSaveTest, ALoadBringsBackThePersistentMarkersUnderTheirHandles)
{
    const FRZ_MarkerHandle Camp = Map->AddMarker(Spec(FVector(120.0, -40.0, 0.0), true));
    const FRZ_MarkerHandle Passing = Map->AddMarker(Spec(FVector(9.0, 9.0, 0.0), false));
    ASSERT_TRUE(Camp.IsValid());
    ASSERT_TRUE(Passing.IsValid());
    Save->Save();
    SettleSaves();
    ASSERT_TRUE(Save->GetOperationResult().bSuccess) << *Save->GetOperationResult().Error;

    // Both markers are removed before the load, so a marker found afterwards must come from the
    // save and cannot be left over from play.
    ASSERT_TRUE(Map->RemoveMarker(Camp));
    ASSERT_TRUE(Map->RemoveMarker(Passing));
    Save->Load();
    SettleSaves();
    ASSERT_TRUE(Save->DidLoadSucceed());

    FRZ_MapMarker Found;
    ASSERT_TRUE(Map->FindMarker(Camp, Found)) << "the saved persistent marker is back under its handle";
    EXPECT_EQ(Found.Location, FVector(120.0, -40.0, 0.0));
    EXPECT_EQ(Found.DisplayName.ToString(), TEXT("Camp"));
    EXPECT_TRUE(Map->PersistentMarkers.Contains(Camp)) << "and recorded for the next save";
    EXPECT_FALSE(Map->HasMarker(Passing)) << "a marker that was not persistent is not saved";
}
