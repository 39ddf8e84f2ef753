// The player's rebindable keys: rows made from the registered contexts' player-mappable mappings,
// query options, rebinding with its refusals, resetting, and rebindings put back on registration.

#include "InputAction.h"
#include "InputMappingContext.h"
#include "UObject/UObjectGlobals.h"
#include "UserSettings/EnhancedInputUserSettings.h"

#include <gtest/gtest.h>

namespace
{
// Builds one context with four player-mappable mappings and one fixed mapping. Registering it is
// left to each test, because the time of registration is part of what is tested.
struct FPlayerKeyProfileTest : ::testing::Test
{
    void SetUp() override
    {
        Jump = NewObject<UInputAction>();
        Context = NewObject<UInputMappingContext>();
        Context->AddToRoot();
        Map(TEXT("Jump"), EKeys::SpaceBar);
        // The order of the calls decides the slots: for Jump, SpaceBar is first, E second and the
        // gamepad button third.
        Map(TEXT("Jump"), EKeys::E);
        Map(TEXT("Jump"), EKeys::Gamepad_FaceButton_Bottom);
        Map(TEXT("Interact"), EKeys::F);
        Context->MapKey(Jump, EKeys::W); // not player-mappable
        Settings = NewObject<UEnhancedInputUserSettings>();
        Settings->AddToRoot();
    }
    void TearDown() override
    {
        Settings->RemoveFromRoot();
        Context->RemoveFromRoot();
    }
    // Setting PlayerMappableName is what makes a mapping rebindable. Both names are mapped to the
    // same action, so rows are formed by name and not by action.
    void Map(const TCHAR* Name, const FKey& Key)
    {
        FEnhancedActionKeyMapping& Mapping = Context->MapKey(Jump, Key);
        Mapping.PlayerMappableName = FName(Name);
        Mapping.DisplayName = FText::FromString(Name);
    }
    // The row must exist, as the result is dereferenced unchecked: register the context first and
    // pass only names it maps. The row is looked up anew on each call, so a check made after a
    // rebinding sees the current state.
    const FKeyMappingRow& Row(const TCHAR* Name) const { return *Settings->GetCurrentKeyProfile()->FindKeyMappingRow(FName(Name)); }

    UInputAction* Jump = nullptr;
    UInputMappingContext* Context = nullptr;
    UEnhancedInputUserSettings* Settings = nullptr;
};

TEST_F(FPlayerKeyProfileTest, RegisteredMappingsBecomeSlotsOfTheirNamesRows)
{
    ASSERT_TRUE(Settings->RegisterInputMappingContext(Context));
    UEnhancedPlayerMappableKeyProfile* Profile = Settings->GetCurrentKeyProfile();
    ASSERT_NE(Profile, nullptr);
    EXPECT_EQ(Profile->GetProfileIdString(), TEXT("Default"));
    EXPECT_EQ(Profile->GetPlayerMappingRows().Num(), 2) << "the fixed mapping has no row";
    ASSERT_EQ(Row(TEXT("Jump")).Mappings.Num(), 3);
    EXPECT_EQ(Row(TEXT("Jump")).Mappings[1].GetSlot(), EPlayerMappableKeySlot::Second);
    EXPECT_EQ(Row(TEXT("Jump")).Mappings[1].GetCurrentKey(), EKeys::E);

    FPlayerMappableKeyQueryOptions Keyboard;
    // W is mapped to no row, yet SpaceBar passes and the gamepad button fails: the key is matched
    // by its kind of device and not by being the same key.
    Keyboard.KeyToMatch = EKeys::W;
    const FPlayerKeyMapping& Pad = Row(TEXT("Jump")).Mappings[2];
    EXPECT_TRUE(Profile->DoesMappingPassQueryOptions(Row(TEXT("Jump")).Mappings[0], Keyboard));
    EXPECT_FALSE(Profile->DoesMappingPassQueryOptions(Pad, Keyboard));
    // The options add up. SpaceBar still matches the device but sits in the first slot, so it now
    // fails.
    Keyboard.SlotToMatch = EPlayerMappableKeySlot::Second;
    EXPECT_FALSE(Profile->DoesMappingPassQueryOptions(Row(TEXT("Jump")).Mappings[0], Keyboard));
    EXPECT_TRUE(Profile->DoesMappingPassQueryOptions(Row(TEXT("Jump")).Mappings[1], Keyboard));
}

TEST_F(FPlayerKeyProfileTest, RebindingChangesTheSlotAndRefusesWhatItCannotMap)
{
    ASSERT_TRUE(Settings->RegisterInputMappingContext(Context));
    int32 Changes = 0;
    Settings->OnKeyMappingsChanged.AddLambda([&] { ++Changes; });

    FString Reason;
    ASSERT_TRUE(Settings->MapPlayerKey({FName("Interact"), EPlayerMappableKeySlot::First, EKeys::Q, FString()}, Reason)) << *Reason;
    EXPECT_EQ(Row(TEXT("Interact")).Mappings[0].GetCurrentKey(), EKeys::Q);
    // A rebinding changes the current key only; the default is kept for a later reset.
    EXPECT_EQ(Row(TEXT("Interact")).Mappings[0].GetDefaultKey(), EKeys::F);
    TArray<FName> Names;
    EXPECT_EQ(Settings->GetCurrentKeyProfile()->GetMappingNamesForKey(EKeys::Q, Names), 1);

    // A slot the row lacks is added.
    ASSERT_TRUE(Settings->MapPlayerKey({FName("Interact"), EPlayerMappableKeySlot::Second, EKeys::E, FString()}, Reason));
    EXPECT_EQ(Row(TEXT("Interact")).Mappings.Num(), 2);
    // E is now in the second slot of both Jump and Interact. A key may serve several names, and
    // each name is counted.
    EXPECT_EQ(Settings->GetCurrentKeyProfile()->GetMappingNamesForKey(EKeys::E, Names), 2);
    EXPECT_EQ(Changes, 2);

    // In order: a name without a row, an invalid key, no particular slot, and a profile other than
    // the one that exists. Each must give a reason and leave the change count at 2.
    const FMapPlayerKeyArgs Refused[] = {
        {FName("Unknown"), EPlayerMappableKeySlot::First, EKeys::Q, FString()},
        {FName("Interact"), EPlayerMappableKeySlot::First, FKey(), FString()},
        {FName("Interact"), EPlayerMappableKeySlot::Unspecified, EKeys::Q, FString()},
        {FName("Interact"), EPlayerMappableKeySlot::First, EKeys::Q, TEXT("Other")},
    };
    for (const FMapPlayerKeyArgs& Args : Refused)
    {
        FString Why;
        EXPECT_FALSE(Settings->MapPlayerKey(Args, Why)) << *Args.MappingName.ToString();
        EXPECT_FALSE(Why.IsEmpty());
    }
    EXPECT_EQ(Changes, 2);

    // The slot given is First, but the whole row is reset: the saved list ends up empty, so the
    // key added in the second slot is forgotten too.
    ASSERT_TRUE(Settings->ResetAllPlayerKeysInRow({FName("Interact"), EPlayerMappableKeySlot::First, FKey(), FString()}, Reason));
    EXPECT_EQ(Row(TEXT("Interact")).Mappings[0].GetCurrentKey(), EKeys::F);
    EXPECT_TRUE(Settings->SavedKeyMappings.IsEmpty());
}

TEST_F(FPlayerKeyProfileTest, SavedRebindingsReturnWhenTheContextRegistersAgain)
{
    ASSERT_TRUE(Settings->RegisterInputMappingContext(Context));
    FString Reason;
    ASSERT_TRUE(Settings->MapPlayerKey({FName("Jump"), EPlayerMappableKeySlot::Second, EKeys::Q, FString()}, Reason));
    // Only the slot that was changed is saved, not the whole row of three.
    ASSERT_EQ(Settings->SavedKeyMappings.Num(), 1);

    UEnhancedInputUserSettings* Later = NewObject<UEnhancedInputUserSettings>();
    // The saved list must be in place before registering, since registration is what applies it to
    // the new rows.
    Later->SavedKeyMappings = Settings->SavedKeyMappings;
    ASSERT_TRUE(Later->RegisterInputMappingContext(Context));
    const FKeyMappingRow* Jumps = Later->GetCurrentKeyProfile()->FindKeyMappingRow(FName("Jump"));
    ASSERT_NE(Jumps, nullptr);
    // A slot without a saved entry keeps the key from the context.
    EXPECT_EQ(Jumps->Mappings[0].GetCurrentKey(), EKeys::SpaceBar);
    EXPECT_EQ(Jumps->Mappings[1].GetCurrentKey(), EKeys::Q);
}
}
