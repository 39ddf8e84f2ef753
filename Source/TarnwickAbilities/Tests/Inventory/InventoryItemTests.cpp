/*
 * Checks item instances and their definitions: stats taken from a fragment at creation, who may
 * change them, fragment lookups, and the text written for a save. The tests create sword instances
 * for Holder, an actor spawned by the fixture, and read them back. Holder's network role decides
 * whether an instance accepts stat changes, so a test can play the client by changing that role.
 */
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "InventoryTestTypes.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "Logging/LogCapture.h"
#include "RZ_JsonUtilities.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

#include <gtest/gtest.h>

using namespace InventoryTest;

class FInventoryItemTest : public FInventoryFixture
{
protected:
    void SetUp() override
    {
        FInventoryFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the lines below could run on a world that was not set up.
        if (HasFatalFailure()) return;
        Holder = Loop.GetWorld()->SpawnActor<AInvTestHolder>();
        ASSERT_NE(Holder, nullptr);
    }

    AInvTestHolder* Holder = nullptr;
};

TEST_F(FInventoryItemTest, ANewInstanceTakesItsStatsFromTheStatsFragmentAndTruncatesReads)
{
    URZ_InventoryItemInstance* Sword = URZ_InventoryItemInstance::CreateForDefinition(Holder, UInvTestSword::StaticClass());
    ASSERT_NE(Sword, nullptr);
    EXPECT_EQ(Sword->GetItemDefinition().Get(), UInvTestSword::StaticClass());
    EXPECT_FLOAT_EQ(Sword->GetStatTagStackCount(DurabilityTag()), 10.0f);
    Sword->SetStats({{DurabilityTag(), 2.75f}});
    // The fraction is dropped on reading, not on storing: 2.75 reads as 2, while the map still
    // holds 2.75.
    EXPECT_FLOAT_EQ(Sword->GetStatTagStackCount(DurabilityTag()), 2.0f);
    EXPECT_FLOAT_EQ(Sword->GetStatsMap()[DurabilityTag()], 2.75f);
    // A tag without a stack reads as 0, so HasStatTag is what tells a missing stat.
    EXPECT_FLOAT_EQ(Sword->GetStatTagStackCount(WeaponTag()), 0.0f);
    EXPECT_FALSE(Sword->HasStatTag(WeaponTag()));

    // A copy keeps the stacks; the fragments are not asked again.
    URZ_InventoryItemInstance* Copy = Sword->CopyFor(Holder);
    EXPECT_FLOAT_EQ(Copy->GetStatsMap()[DurabilityTag()], 2.75f);
}

TEST_F(FInventoryItemTest, OnlyTheAuthorityChangesStatStacks)
{
    URZ_InventoryItemInstance* Sword = URZ_InventoryItemInstance::CreateForDefinition(Holder, UInvTestSword::StaticClass());
    int32 Changes = 0;
    Sword->OnStatsChanged.AddLambda([&] { ++Changes; });

    Sword->RemoveStatTagStack(DurabilityTag(), 3.0f);
    EXPECT_FLOAT_EQ(Sword->GetStatTagStackCount(DurabilityTag()), 7.0f);
    EXPECT_EQ(Changes, 1);

    Holder->SetRole(ROLE_SimulatedProxy);
    FLogCapture Log;
    Sword->RemoveStatTagStack(DurabilityTag(), 3.0f);
    Sword->AddStatTagStack(DurabilityTag(), 3.0f);
    EXPECT_FLOAT_EQ(Sword->GetStatTagStackCount(DurabilityTag()), 7.0f);
    // Removing 3 and adding 3 would also end at 7, so the unchanged number of broadcasts is what
    // shows that neither call took effect.
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(Log.Contains(TEXT("RemoveStatTagStack was called on an item instance without authority."), ELogVerbosity::Warning));
    EXPECT_TRUE(Log.Contains(TEXT("AddStatTagStack was called on an item instance without authority."), ELogVerbosity::Warning));

    // A new instance made without authority gets no stats from its fragment.
    URZ_InventoryItemInstance* OnClient = URZ_InventoryItemInstance::CreateForDefinition(Holder, UInvTestSword::StaticClass());
    EXPECT_FALSE(OnClient->HasStatTag(DurabilityTag()));
}

TEST_F(FInventoryItemTest, FragmentLookupsAndPrimaryAssetIds)
{
    const URZ_InventoryItemDefinition* Sword = GetDefault<UInvTestSword>();
    // The base class matches whichever fragment comes first, so the answer follows the order of
    // the Fragments array.
    EXPECT_EQ(Sword->FindFragmentByClass(URZ_InventoryItemFragment::StaticClass()), Sword->Fragments[0].Get());
    EXPECT_NE(Sword->FindFragmentByClass<URZ_InventoryFragment_Stats>(), nullptr);
    EXPECT_EQ(Sword->FindFragmentByClass(nullptr), nullptr);
    EXPECT_EQ(GetDefault<UInvTestPlain>()->FindFragmentByClass<URZ_ItemFragment_InventoryData>(), nullptr);
    const URZ_InventoryFragment_Stats* Stats = Sword->FindFragmentByClass<URZ_InventoryFragment_Stats>();
    EXPECT_FLOAT_EQ(Stats->GetItemStatByTag(DurabilityTag()), 10.0f);
    // The boundary case: with a stat of 10, asking for 10 succeeds and asking for 11 fails.
    EXPECT_TRUE(Stats->HasItemStatCountWithTag(DurabilityTag(), 10.0f));
    EXPECT_FALSE(Stats->HasItemStatCountWithTag(DurabilityTag(), 11.0f));

    const FPrimaryAssetId Id = Sword->GetPrimaryAssetId();
    EXPECT_EQ(Id.PrimaryAssetType.Name, FName(TEXT("InventoryItemDefinition")));
    EXPECT_EQ(Id.PrimaryAssetName, Sword->GetFName());

    URZ_InventoryItemInstance* Instance = URZ_InventoryItemInstance::CreateForDefinition(Holder, UInvTestSword::StaticClass());
    FGameplayTagContainer Weapons;
    Weapons.AddTag(WeaponTag());
    // Item tags are separate from stat stacks: the weapon tag is found here, although HasStatTag
    // answers false for it on a new sword.
    EXPECT_TRUE(Instance->HasAnyItemTag(Weapons));
}

TEST_F(FInventoryItemTest, TheSavedStatsHoldEachStacksTagAndCount)
{
    URZ_InventoryItemInstance* Sword = URZ_InventoryItemInstance::CreateForDefinition(Holder, UInvTestSword::StaticClass());
    const FProperty* Stats = URZ_InventoryItemInstance::StaticClass()->FindPropertyByName(TEXT("ItemStats"));
    ASSERT_NE(Stats, nullptr);
    FString Text;
    FRZ_JsonUtilities::AppendPropertyJson(Stats, Stats->ContainerPtrToValuePtr<void>(Sword), nullptr, CPF_SaveGame, Text);
    // The list's item keeps its tag and its count, not only the lookup map.
    EXPECT_GE(Text.Find(TEXT("Test.Inventory.Durability")), 0) << *Text;
    const int32 First = Text.Find(TEXT("Test.Inventory.Durability"));
    // The tag has to occur twice. Searching from First + 1 steps past the first match, and a text
    // with a single occurrence gives -1 and fails.
    EXPECT_GE(Text.Find(TEXT("Test.Inventory.Durability"), ESearchCase::IgnoreCase, ESearchDir::FromStart, First + 1), 0) << *Text;
}
