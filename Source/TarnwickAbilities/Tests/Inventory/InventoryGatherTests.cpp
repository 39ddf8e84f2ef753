/*
 * Checks that items added to a character's inventory are reported as gather payloads through the
 * callback subsystem. The fixture registers a lambda for the gather trigger tag, and the lambda
 * appends what it gets to Received, so a test adds items and then reads that array. SetUp gives
 * the character a player state; the second test takes it away and puts it back to show that the
 * report depends on it.
 */
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerState.h"
#include "InventoryTestTypes.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "RZ_CallbackSubsystem.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using namespace InventoryTest;

// A character carrying an inventory, as the player's gnome does.
class AInvTestGatherer : public ACharacter
{
    DECLARE_CLASS(AInvTestGatherer, ACharacter)

public:
    AInvTestGatherer() { Inventory = CreateDefaultSubobject<URZ_InventoryComponent>(TEXT("Inventory")); }
    TObjectPtr<URZ_InventoryComponent> Inventory;
};
IMPLEMENT_CLASS(AInvTestGatherer).Property("Inventory", &ThisClass::Inventory);

namespace
{
class FInventoryGatherTest : public FInventoryFixture
{
protected:
    void SetUp() override
    {
        FInventoryFixture::SetUp();
        UWorld* World = Loop.GetWorld();
        Callbacks = URZ_CallbackSubsystem::Get(World);
        ASSERT_NE(Callbacks, nullptr);
        Callbacks->RegisterNativeCallback(TarnwickGameplayTags::Triggers_Gather, StaticStruct<FTriggerPayload_Gather>(),
                                          FRZ_NativeCallbackDelegate::CreateLambda([this](UWorld*, const FInstancedStruct& Payload) {
                                              const FTriggerPayload_Gather* Gather = Payload.GetPtr<FTriggerPayload_Gather>();
                                              // A failed ASSERT returns from this lambda only: the
                                              // test body would go on, but a null payload is not
                                              // dereferenced.
                                              ASSERT_NE(Gather, nullptr);
                                              Received.Add(*Gather);
                                          }));
        Gatherer = World->SpawnActor<AInvTestGatherer>();
        // Two cells side by side. The first test fills one with stones and the other with sticks,
        // which leaves its crate no room.
        ASSERT_TRUE(Gatherer->Inventory->SetInventorySize({2, 1}));
        Player = World->SpawnActor<APlayerState>();
        Gatherer->SetPlayerState(Player);
    }

    URZ_CallbackSubsystem* Callbacks = nullptr;
    AInvTestGatherer* Gatherer = nullptr;
    APlayerState* Player = nullptr;
    TArray<FTriggerPayload_Gather> Received;
};
}

TEST_F(FInventoryGatherTest, EveryAddToAPlayersCharacterTellsTheQuestsWhatWasGathered)
{
    URZ_InventoryComponent* Inventory = Gatherer->Inventory;
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 3));
    URZ_InventoryItemInstance* Stick = URZ_InventoryItemInstance::CreateForDefinition(Loop.GetWorld(), UInvTestStick::StaticClass());
    ASSERT_TRUE(Inventory->AddItemInstance(Stick, 2));
    // One payload for each add call, not for each item: 3 stones and then 2 sticks make 2
    // payloads, in the order of the calls.
    ASSERT_EQ(Received.Num(), 2);
    EXPECT_EQ(Received[0].GatheredItem.Get(), UInvTestStone::StaticClass());
    EXPECT_EQ(Received[1].GatheredItem.Get(), UInvTestStick::StaticClass());
    for (const FTriggerPayload_Gather& Gather : Received) EXPECT_EQ(Gather.PlayerContext.Get(), Player);

    // A full inventory takes nothing and tells nothing.
    EXPECT_FALSE(Inventory->AddItemDefinition(UInvTestCrate::StaticClass(), 1));
    EXPECT_EQ(Received.Num(), 2);
}

TEST_F(FInventoryGatherTest, NoGatherIsToldWithoutAPlayerOrForAnInventoryOffACharacter)
{
    Gatherer->SetPlayerState(nullptr);
    ASSERT_TRUE(Gatherer->Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 1));
    URZ_InventoryComponent* Chest = MakeInventory({2, 2});
    ASSERT_TRUE(Chest->AddItemDefinition(UInvTestStone::StaticClass(), 1));
    // Both adds above were asserted to succeed, so an empty array means that nothing was told, not
    // that nothing was added.
    EXPECT_TRUE(Received.IsEmpty());
    // The control: with its player back, the same add is told.
    Gatherer->SetPlayerState(Player);
    ASSERT_TRUE(Gatherer->Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 1));
    EXPECT_EQ(Received.Num(), 1);
}
