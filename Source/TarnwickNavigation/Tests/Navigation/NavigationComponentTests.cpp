/*
 * Exercises the navigation component's small pieces of state one at a time: the list of recent
 * tiles with the blocked tile, the jump passed on from a path follower to the owning character,
 * and the keyed on-screen messages. The list test needs no owner and makes its component in the
 * transient package. The other two spawn a character and use it as the component's outer, which is
 * how the component finds its owner.
 */
#include "Navigation/TarnwickNavigationComponent.h"
#include "Character/RZ_CharacterBase.h"
#include "Engine/World.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class FNavigationComponent : public FGameWorldTest
{
};

// Seventeen tiles are pushed in all: (1, 0, 0) twice, then 2 to 16. Keeping fifteen drops the two
// oldest, which leaves 16 at index 0 and 2 at index 14.
TEST_F(FNavigationComponent, RecentTilesKeepTheFifteenNewestFirstAndClearTheBlockedTile)
{
    UTarnwickNavigationComponent* Navigation = NewObject<UTarnwickNavigationComponent>(GetTransientPackage());
    Navigation->SetBlockedTile(FTarnwickTile(9, 9, 9));
    Navigation->PushRecentLocation(FTarnwickTile(1, 0, 0));
    EXPECT_FALSE(Navigation->GetBlockedTile().IsSet());
    Navigation->PushRecentLocation(FTarnwickTile(1, 0, 0));
    ASSERT_EQ(Navigation->GetRecentTiles().Num(), 2) << "equal tiles are not merged";

    for (int32 Index = 2; Index <= 16; ++Index) Navigation->PushRecentLocation(FTarnwickTile(Index, 0, 0));
    const TArray<FTarnwickTile>& Recent = Navigation->GetRecentTiles();
    ASSERT_EQ(Recent.Num(), 15);
    EXPECT_EQ(Recent[0], FTarnwickTile(16, 0, 0));
    EXPECT_EQ(Recent[14], FTarnwickTile(2, 0, 0)) << "both pushes of the first tile are gone";
}

TEST_F(FNavigationComponent, AJumpOfThePathLaunchesTheOwnerWhileBothAreThere)
{
    ARZ_CharacterBase* Character = World->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Character, nullptr);
    UTarnwickNavigationComponent* Navigation = NewObject<UTarnwickNavigationComponent>(Character);
    Navigation->RegisterComponent();
    UTarnwickPathFollower* Follower = NewObject<UTarnwickPathFollower>(GetTransientPackage());

    Follower->RequestJump();
    EXPECT_FALSE(Character->bPressedJump) << "no navigation component yet";
    Follower->NavigationComponent = Navigation;
    Follower->RequestJump();
    EXPECT_TRUE(Character->bPressedJump);

    // Without a character owner nothing happens.
    UTarnwickNavigationComponent* Orphan = NewObject<UTarnwickNavigationComponent>(GetTransientPackage());
    Orphan->RequestMovementLaunch();
    // Clears the press left by the follower's jump; otherwise the last check could not tell it
    // from a new one. Character and Navigation can still be read after Destroy because no garbage
    // collection runs before the test ends.
    Character->StopJumping();
    Character->Destroy();
    Navigation->RequestMovementLaunch();
    EXPECT_FALSE(Character->bPressedJump) << "the owner is gone";
}

TEST_F(FNavigationComponent, AStateMessageIsAddedUnderItsKeyOrReplacesTheOneWithThatKey)
{
    ARZ_CharacterBase* Character = World->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Character, nullptr);
    UTarnwickNavigationComponent* Navigation = NewObject<UTarnwickNavigationComponent>(Character);
    Navigation->RegisterComponent();
    // The world's clock is set by hand, so each AddedTime can be compared exactly. The second
    // message under key 3 takes over text, duration and time, while -1 is stored as a key like any
    // other and keeps 4.5.
    World->TimeSeconds = 4.5;
    Navigation->AddOnScreenNavigationStateMessage(TEXT("Path found"), 2.0f, 3);
    Navigation->AddOnScreenNavigationStateMessage(TEXT("Moving"), -1.0f, -1);
    World->TimeSeconds = 6.0;
    Navigation->AddOnScreenNavigationStateMessage(TEXT("Path blocked"), 5.0f, 3);

    const TMap<int32, FTarnwickNavigationStateMessage>& Messages = Navigation->GetOnScreenNavigationStateMessages();
    ASSERT_EQ(Messages.Num(), 2);
    const FTarnwickNavigationStateMessage* Replaced = Messages.Find(3);
    ASSERT_NE(Replaced, nullptr);
    EXPECT_EQ(Replaced->Text, TEXT("Path blocked"));
    EXPECT_FLOAT_EQ(Replaced->Duration, 5.0f);
    EXPECT_DOUBLE_EQ(Replaced->AddedTime, 6.0);
    const FTarnwickNavigationStateMessage* Kept = Messages.Find(-1);
    ASSERT_NE(Kept, nullptr);
    EXPECT_EQ(Kept->Text, TEXT("Moving"));
    EXPECT_DOUBLE_EQ(Kept->AddedTime, 4.5);
}
}
