// The settings screen's base: the values' starting state kept at activation, changes making the screen
// dirty, apply (kept, saved by the registry) and cancel (put back, not counted as changes), cancel on
// deactivation, and nested pages.

#include "GameSettingCollection.h"
#include "GameSettingRegistry.h"
#include "GameSettingScreen.h"
#include "GameSettingValue.h"
#include "LocalPlayerGameFixture.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

// A value held in the setting itself.
class UTwScreenTestValue : public UGameSettingValue
{
    DECLARE_CLASS(UTwScreenTestValue, UGameSettingValue)

public:
    UTwScreenTestValue() = default;
    void Set(int32 InValue)
    {
        // The value is stored before the event goes out, so a listener that reads it finds the new
        // one. Setting the same number again still tells a change.
        Value = InValue;
        NotifySettingChanged(EGameSettingChangeReason::Change);
    }
    void StoreInitial() override { Initial = Value; }
    void RestoreToInitial() override
    {
        Value = Initial;
        // Putting the value back raises the same event with its own reason, so the tests can show
        // whether the screen mistakes a restored value for a player's change.
        NotifySettingChanged(EGameSettingChangeReason::RestoreToInitial);
    }
    int32 Value = 1;
    // Starts at 0, apart from the 1 in Value, so that finding 1 here proves StoreInitial has run.
    int32 Initial = 0;
};
IMPLEMENT_CLASS(UTwScreenTestValue);

class UTwScreenTestRegistry : public UGameSettingRegistry
{
    DECLARE_CLASS(UTwScreenTestRegistry, UGameSettingRegistry)

public:
    UTwScreenTestRegistry() = default;
    void OnInitialize(ULocalPlayer* InLocalPlayer) override
    {
        Page = NewObject<UGameSettingCollection>(this);
        Page->SetDevName(FName("Page"));
        Value = NewObject<UTwScreenTestValue>(this);
        Value->SetDevName(FName("Value"));
        // The value goes under the page before the page is registered, because registering walks
        // down from the page to what it holds.
        Page->AddSetting(Value);
        RegisterSetting(Page);
    }
    void SaveChanges() override { ++Saves; }
    UGameSettingCollection* Page = nullptr;
    UTwScreenTestValue* Value = nullptr;
    int32 Saves = 0;
};
IMPLEMENT_CLASS(UTwScreenTestRegistry);

class UTwTestSettingScreen : public UGameSettingScreen
{
    DECLARE_CLASS(UTwTestSettingScreen, UGameSettingScreen)

public:
    UTwTestSettingScreen() = default;
    UGameSettingRegistry* CreateRegistry() override
    {
        ++Created;
        UTwScreenTestRegistry* Made = NewObject<UTwScreenTestRegistry>(GetTransientPackage());
        // Initialize runs OnInitialize, so the page and the value exist before the screen gets the
        // registry. It refuses a null player, so Owner has to be set before the screen first asks
        // for its registry.
        Made->Initialize(Owner);
        return Made;
    }
    void OnSettingsDirtyStateChanged(bool bDirty) override { DirtyStates.Add(bDirty); }
    void NativeOnInitialized() override { ++Initialized; }
    ULocalPlayer* Owner = nullptr;
    int32 Created = 0;
    int32 Initialized = 0;
    TArray<bool> DirtyStates;
};
IMPLEMENT_CLASS(UTwTestSettingScreen);

namespace
{
struct FGameSettingScreenTest : FLocalPlayerGameFixture
{
    void SetUp() override
    {
        FLocalPlayerGameFixture::SetUp();
        ASSERT_NE(Controller, nullptr);
        Screen = NewObject<UTwTestSettingScreen>(GetTransientPackage());
        Screen->Owner = Controller->GetLocalPlayer();
        Screen->ActivateWidget();
        // Activation has already made the registry and this call hands back the same one, so
        // Created stays at 1. A failed ASSERT in SetUp keeps the test body from running on null
        // pointers.
        Registry = Cast<UTwScreenTestRegistry>(Screen->GetOrCreateRegistry());
        ASSERT_NE(Registry, nullptr);
    }
    UTwTestSettingScreen* Screen = nullptr;
    UTwScreenTestRegistry* Registry = nullptr;
};

TEST_F(FGameSettingScreenTest, ChangesAreTrackedFromActivationAndAppliedOrCancelled)
{
    EXPECT_EQ(Screen->Created, 1);
    EXPECT_EQ(Screen->Initialized, 1);
    EXPECT_EQ(Registry->Value->Initial, 1) << "the starting state is kept at activation";
    EXPECT_EQ(Screen->DirtyStates, TArray<bool>({false}));

    // Going from 1 to 5 makes the screen dirty; going from 5 to 6 finds it dirty already, so true
    // is reported once.
    Registry->Value->Set(5);
    Registry->Value->Set(6);
    EXPECT_TRUE(Screen->HaveSettingsBeenChanged());
    EXPECT_EQ(Screen->DirtyStates, TArray<bool>({false, true})) << "told once per change of state";

    // The value goes back to 1, which it had at activation, and not to 5, which it had before the
    // last change.
    Screen->CancelChanges();
    EXPECT_EQ(Registry->Value->Value, 1);
    EXPECT_FALSE(Screen->HaveSettingsBeenChanged()) << "putting back is no change";
    EXPECT_EQ(Registry->Saves, 0);

    Registry->Value->Set(7);
    Screen->ApplyChanges();
    EXPECT_FALSE(Screen->HaveSettingsBeenChanged());
    EXPECT_EQ(Registry->Saves, 1);
    EXPECT_EQ(Registry->Value->Initial, 7) << "applied values are the new starting state";

    // The apply above made 7 the starting state, so closing the screen takes 9 back to 7 and not
    // to 1.
    Registry->Value->Set(9);
    Screen->DeactivateWidget();
    EXPECT_EQ(Registry->Value->Value, 7) << "deactivating cancels what was not applied";
    // This change is neither tracked nor undone, so the next activation below takes 10 as the
    // starting state.
    Registry->Value->Set(10);
    EXPECT_FALSE(Screen->HaveSettingsBeenChanged()) << "no tracking while inactive";

    Screen->ActivateWidget();
    EXPECT_EQ(Screen->Created, 1) << "the registry is kept";
    EXPECT_EQ(Screen->Initialized, 1);
    EXPECT_EQ(Registry->Value->Initial, 10);
}

TEST_F(FGameSettingScreenTest, NestedPagesAreLeftOneAtATime)
{
    EXPECT_FALSE(Screen->AttemptToPopNavigation());
    Screen->NavigateToSetting(Registry->Page);
    // A null page is not pushed: the page opened before stays current, and a single pop then
    // empties the stack.
    Screen->NavigateToSetting(nullptr);
    EXPECT_EQ(Screen->GetCurrentPage(), Registry->Page);
    EXPECT_TRUE(Screen->AttemptToPopNavigation());
    EXPECT_EQ(Screen->GetCurrentPage(), nullptr);
    EXPECT_FALSE(Screen->AttemptToPopNavigation());
}
}
