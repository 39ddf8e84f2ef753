// The world's start that the code below the player starts asks for (the locations placer, the terrain probe) is
// the player-start plugin's: the registered player starts' average first, then the actor tagged "StartPOI".

#include "GameFramework/PlayerStart.h"
#include "RZ_PlayerStartSubsystem.h"
#include "RZ_WorldStart.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

using FWorldStartFinderTest = FPlayingGameWorldTest;

TEST_F(FWorldStartFinderTest, TheWorldsStartIsThePlayerStartsAverageBeforeTheStartPOIActor)
{
    FVector Location = FVector::ZeroVector;
    FString Source;
    EXPECT_FALSE(RZ_WorldStart::Find(World, Location, Source));

    AActor* POI = World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(5000.0, 0.0, 0.0), FRotator::ZeroRotator);
    ASSERT_NE(POI, nullptr);
    POI->Tags.Add(FName(TEXT("StartPOI")));
    ASSERT_TRUE(RZ_WorldStart::Find(World, Location, Source));
    EXPECT_EQ(Location, FVector(5000.0, 0.0, 0.0));
    EXPECT_EQ(Source, TEXT("actor tagged StartPOI"));

    URZ_PlayerStartSubsystem* Starts = World->GetSubsystem<URZ_PlayerStartSubsystem>();
    ASSERT_NE(Starts, nullptr);
    Starts->AddPlayerStart(World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(-6000.0, 0.0, 0.0), FRotator::ZeroRotator));
    Starts->AddPlayerStart(World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(-4000.0, 1000.0, 0.0), FRotator::ZeroRotator));
    Starts->AddPlayerStart(World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(-5000.0, -1000.0, 0.0), FRotator::ZeroRotator));
    ASSERT_TRUE(RZ_WorldStart::Find(World, Location, Source));
    EXPECT_EQ(Location, FVector(-5000.0, 0.0, 0.0));
    EXPECT_EQ(Source, TEXT("average of 3 player start(s)"));
}
