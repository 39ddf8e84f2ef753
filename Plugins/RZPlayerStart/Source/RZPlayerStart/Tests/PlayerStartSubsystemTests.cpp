/*
 * Checks the list of player starts and the world start location worked out from it. Each test gets
 * a fresh world that has begun play, then spawns starts or actors tagged StartPOI and compares the
 * answers. Registered starts come first, as their average; without them a tagged actor gives the
 * location, and without either there is none. Spawning a start does not list it here, so the tests
 * pass it to AddPlayerStart themselves.
 */
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/PlayerStart.h"
#include "RZ_PlayerStartSubsystem.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
class FPlayerStartSubsystem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("PlayerStartMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Subsystem = World->GetSubsystem<URZ_PlayerStartSubsystem>();
        ASSERT_NE(Subsystem, nullptr);
    }

    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }

    APlayerStart* SpawnStart(const FVector& Location)
    {
        return World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), Location, FRotator::ZeroRotator);
    }

    // The actor is a player start that is never added to the list, so it can count only through
    // its tag. Using that class also gives it a root component, which a bare AActor lacks and
    // needs to hold a location.
    AActor* SpawnStartPOI(const FVector& Location)
    {
        AActor* Actor = SpawnStart(Location);
        Actor->Tags.Add(FName(TEXT("StartPOI")));
        return Actor;
    }

    bool Find(FVector& OutLocation, FString& OutSource) const
    {
        return URZ_PlayerStartSubsystem::FindWorldStartLocation(World, OutLocation, OutSource);
    }

    UWorld* World = nullptr;
    URZ_PlayerStartSubsystem* Subsystem = nullptr;
};
}

TEST_F(FPlayerStartSubsystem, RegistersEachStartOnceAndIgnoresNull)
{
    APlayerStart* Start = SpawnStart(FVector(100.0, 0.0, 0.0));
    Subsystem->AddPlayerStart(Start);
    Subsystem->AddPlayerStart(Start);
    Subsystem->AddPlayerStart(nullptr);
    ASSERT_EQ(Subsystem->GetPlayerStarts().Num(), 1);
    EXPECT_EQ(Subsystem->GetPlayerStarts()[0], Start);
    EXPECT_TRUE(Subsystem->HasAnyPlayerStarts());
}

TEST_F(FPlayerStartSubsystem, TwoStartsGiveTheirAverageAndTakePrecedenceOverTheStartPOI)
{
    SpawnStartPOI(FVector(9000.0, 9000.0, 9000.0));
    Subsystem->AddPlayerStart(SpawnStart(FVector(1000.0, 2000.0, 300.0)));
    Subsystem->AddPlayerStart(SpawnStart(FVector(3000.0, -2000.0, 500.0)));
    // Per axis: (1000 + 3000) / 2 = 2000, (2000 - 2000) / 2 = 0 and (300 + 500) / 2 = 400. The
    // tagged actor at 9000 would pull each value up if it were mixed in.
    EXPECT_EQ(Subsystem->GetAverageSpawnLocation(), FVector(2000.0, 0.0, 400.0));

    FVector Location;
    FString Source;
    ASSERT_TRUE(Find(Location, Source));
    EXPECT_EQ(Location, FVector(2000.0, 0.0, 400.0));
    EXPECT_EQ(Source, TEXT("average of 2 player start(s)"));
}

TEST_F(FPlayerStartSubsystem, WithoutStartsTheLastStartPOIActorIsTheStartAndOneAtTheOriginCountsAsNone)
{
    FVector Location;
    FString Source;
    EXPECT_FALSE(Find(Location, Source));
    EXPECT_EQ(Subsystem->GetAverageSpawnLocation(), FVector::ZeroVector);

    AActor* AtOrigin = SpawnStartPOI(FVector::ZeroVector);
    // The zero vector doubles as the answer for no location, so a tagged actor exactly at the
    // origin cannot be told from a missing one.
    EXPECT_FALSE(Find(Location, Source));

    AtOrigin->SetActorLocation(FVector(10.0, 20.0, 30.0));
    SpawnStartPOI(FVector(-400.0, 500.0, 60.0));
    // Two tagged actors exist now. The later one wins; an average of the two would be (-195, 260,
    // 45).
    EXPECT_EQ(URZ_PlayerStartSubsystem::GetStartPOILocation(World), FVector(-400.0, 500.0, 60.0));
    EXPECT_EQ(Subsystem->GetAverageSpawnLocation(), FVector(-400.0, 500.0, 60.0));
    ASSERT_TRUE(Find(Location, Source));
    EXPECT_EQ(Location, FVector(-400.0, 500.0, 60.0));
    EXPECT_EQ(Source, TEXT("actor tagged StartPOI"));
}

TEST_F(FPlayerStartSubsystem, TheStartPointOutsideTheCaveIsTheAverageStartMovedByTheCaveOffset)
{
    const FVector Offset(4838.357, -10364.892, 2331.483);
    EXPECT_EQ(Subsystem->GetStartPointLocationOutsideOfCave(), Offset) << "no starts and no StartPOI: the offset alone";
    SpawnStartPOI(FVector(-400.0, 500.0, 60.0));
    // The offset is added per axis: -400 + 4838.357 = 4438.357, 500 - 10364.892 = -9864.892 and 60
    // + 2331.483 = 2391.483.
    EXPECT_EQ(Subsystem->GetStartPointLocationOutsideOfCave(), FVector(-400.0, 500.0, 60.0) + Offset);
    Subsystem->AddPlayerStart(SpawnStart(FVector(1000.0, 2000.0, 300.0)));
    Subsystem->AddPlayerStart(SpawnStart(FVector(3000.0, -2000.0, 500.0)));
    EXPECT_EQ(Subsystem->GetStartPointLocationOutsideOfCave(), FVector(2000.0, 0.0, 400.0) + Offset);
}

// Both functions are static and take the world from the caller, so they have to accept null and
// answer as for a world without starts.
TEST_F(FPlayerStartSubsystem, NoWorldFindsNothing)
{
    FVector Location;
    FString Source;
    EXPECT_FALSE(URZ_PlayerStartSubsystem::FindWorldStartLocation(nullptr, Location, Source));
    EXPECT_EQ(URZ_PlayerStartSubsystem::GetStartPOILocation(nullptr), FVector::ZeroVector);
}
