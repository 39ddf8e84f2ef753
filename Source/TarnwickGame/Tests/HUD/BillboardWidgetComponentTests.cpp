/*
 * Puts a billboard widget component on an actor in a world that has begun play, and checks its
 * rotation from construction on and its shadow, overlap and collision flags once it is registered.
 */
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HUD/TarnwickBillboardWidgetComponent.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

TEST(BillboardWidgetComponent, FacesTheCameraAndOnceItPlaysNeitherShadowsNorCollides)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("BillboardMap")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    World->InitializeActorsForPlay(FURL());
    // Play begins before the component is registered, because HasBegunPlay is expected straight
    // after RegisterComponent, with no frame in between.
    World->BeginPlay();
    AActor* Owner = World->SpawnActor<AActor>();
    ASSERT_NE(Owner, nullptr);

    UTarnwickBillboardWidgetComponent* Billboard = NewObject<UTarnwickBillboardWidgetComponent>(Owner, FName(TEXT("Nameplate")));
    EXPECT_TRUE(Billboard->IsUsingAbsoluteRotation()) << "from construction on";
    // A plain widget component keeps the engine's defaults.
    const UWidgetComponent* Plain = GetDefault<UWidgetComponent>();
    // These four defaults are the opposite of what the billboard has to show, so its checks can't
    // pass on the engine's own values.
    EXPECT_FALSE(Plain->IsUsingAbsoluteRotation());
    EXPECT_TRUE(Plain->CastShadow);
    EXPECT_TRUE(Plain->GetGenerateOverlapEvents());
    EXPECT_TRUE(Plain->IsCollisionEnabled());

    Owner->AddOwnedComponent(Billboard);
    Billboard->RegisterComponent();
    EXPECT_TRUE(Billboard->HasBegunPlay());
    EXPECT_FALSE(Billboard->CastShadow);
    EXPECT_FALSE(Billboard->GetGenerateOverlapEvents());
    EXPECT_EQ(Billboard->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_TRUE(Billboard->IsUsingAbsoluteRotation());

    World->DestroyWorld(false);
    CollectGarbage();
}
