// The settings kit: edit conditions gathered into a state, the registry's settings by dev name, a list
// entry following its setting, and the key panels' events.

#include "GameSetting.h"
#include "GameSettingCollection.h"
#include "GameSettingListEntry.h"
#include "GameSettingPressAnyKey.h"
#include "GameSettingRegistry.h"
#include "GameSettingValue.h"
#include "LocalPlayerGameFixture.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

// Counts the refreshes it receives, so a test can tell from Refreshes whether the entry is still
// bound to a given setting.
class UTwTestSettingEntry : public UGameSettingListEntryBase
{
    DECLARE_CLASS(UTwTestSettingEntry, UGameSettingListEntryBase)

public:
    void OnSettingChanged() override { ++Refreshes; }
    int32 Refreshes = 0;
};
IMPLEMENT_CLASS(UTwTestSettingEntry);

// Builds the same small tree at each initialization: one collection that holds two values sharing
// a dev name. It repeats some of the add and register calls on purpose, and the registry test then
// checks how many entries are left.
class UTwTestSettingRegistry : public UGameSettingRegistry
{
    DECLARE_CLASS(UTwTestSettingRegistry, UGameSettingRegistry)

public:
    void OnInitialize(ULocalPlayer* InLocalPlayer) override
    {
        // Counts how often Initialize gets as far as this override, which is how the test sees a
        // refused or repeated initialization.
        ++Initializations;
        UGameSettingCollection* Top = NewObject<UGameSettingCollection>(this);
        Top->SetDevName(FName("Top"));
        UGameSettingValue* Inner = NewObject<UGameSettingValue>(this);
        Inner->SetDevName(FName("Inner"));
        // Twin is a separate object under the same dev name as Inner. It has to stay a child of
        // its own, yet a lookup by name has to return Inner, which was added first.
        UGameSettingValue* Twin = NewObject<UGameSettingValue>(this);
        Twin->SetDevName(FName("Inner"));
        Top->AddSetting(Inner);
        Top->AddSetting(Inner);
        Top->AddSetting(Twin);
        RegisterSetting(Top);
        RegisterSetting(Top);
        First = Inner;
    }
    int32 Initializations = 0;
    UGameSetting* First = nullptr;
};
IMPLEMENT_CLASS(UTwTestSettingRegistry);

namespace
{
struct FGameSettingsTest : FLocalPlayerGameFixture
{
    void SetUp() override
    {
        FLocalPlayerGameFixture::SetUp();
        // The fixture may have no controller, so the player is read with a null check. The
        // assertion then fails in SetUp, and GoogleTest skips the test body instead of running it
        // with a null player.
        Player = Controller ? Controller->GetLocalPlayer() : nullptr;
        ASSERT_NE(Player, nullptr);
    }
    ULocalPlayer* Player = nullptr;
};

TEST_F(FGameSettingsTest, EditConditionsGatherKillsAndDisables)
{
    UGameSettingValue* Setting = NewObject<UGameSettingValue>(World);
    Setting->Initialize(Player);
    EXPECT_TRUE(Setting->GetEditState().IsVisible());

    const ULocalPlayer* Seen = nullptr;
    // The lambda writes to the local Seen by reference, so the setting must not be asked for its
    // state after this test returns. Seen shows that the condition gets the player given to
    // Initialize.
    Setting->AddEditCondition(MakeShared<FWhenCondition>([&](const ULocalPlayer* InPlayer, FGameSettingEditableState& State) {
        Seen = InPlayer;
        State.Disable(FText::FromString(TEXT("Not now.")));
    }));
    Setting->AddEditCondition(MakeShared<FWhenCondition>([](const ULocalPlayer*, FGameSettingEditableState& State) { State.Kill(TEXT("no such device")); }));
    const FGameSettingEditableState State = Setting->GetEditState();
    EXPECT_EQ(Seen, Player);
    // Both conditions run and neither hides the other's result: the kill makes the setting
    // invisible, while the reason from the earlier disable is still listed below.
    EXPECT_FALSE(State.IsVisible());
    EXPECT_FALSE(State.IsEnabled());
    EXPECT_FALSE(State.IsResetable());
    // The count is asserted before the element is read, so an empty list ends the test here
    // instead of indexing out of range.
    ASSERT_EQ(State.HiddenReasons.Num(), 1);
    EXPECT_EQ(State.HiddenReasons[0], TEXT("no such device"));
    ASSERT_EQ(State.DisabledReasons.Num(), 1);
    EXPECT_EQ(State.DisabledReasons[0].ToString(), TEXT("Not now."));

    EXPECT_TRUE(Setting->GetDynamicDetails().IsEmpty());
    Setting->SetDynamicDetails([](ULocalPlayer&) { return FText::FromString(TEXT("details")); });
    EXPECT_EQ(Setting->GetDynamicDetails().ToString(), TEXT("details"));
}

TEST_F(FGameSettingsTest, RegistryInitialisesOnceAndFindsTheFirstSettingOfADevName)
{
    UTwTestSettingRegistry* Registry = NewObject<UTwTestSettingRegistry>(World);
    // A null player must leave the registry uninitialized, so that the real player can still
    // initialize it afterwards. The second call with that player must then change nothing.
    Registry->Initialize(nullptr);
    EXPECT_FALSE(Registry->IsInitialized());
    Registry->Initialize(Player);
    Registry->Initialize(Player);
    EXPECT_EQ(Registry->Initializations, 1);
    EXPECT_EQ(Registry->GetOwningLocalPlayer(), Player);
    ASSERT_EQ(Registry->GetTopLevelSettings().Num(), 1);
    // Three AddSetting calls leave two children: the repeated Inner is dropped by identity, not by
    // name, since Twin with the same name is kept.
    ASSERT_EQ(Registry->GetTopLevelSettings()[0]->GetChildSettings().Num(), 2);
    EXPECT_EQ(Registry->FindSettingByDevName(FName("Inner")), Registry->First);
    EXPECT_NE(Registry->FindSettingByDevName(FName("Top")), nullptr);
    EXPECT_EQ(Registry->FindSettingByDevName(FName("Missing")), nullptr);
}

TEST_F(FGameSettingsTest, EntryFollowsItsSettingUntilReleased)
{
    UGameSettingValue* Setting = NewObject<UGameSettingValue>(World);
    UGameSettingValue* Other = NewObject<UGameSettingValue>(World);
    UTwTestSettingEntry* Entry = NewObject<UTwTestSettingEntry>(World);
    // The entry is bound to Other first, so that the move to Setting also has to drop the earlier
    // binding. A change of Other must then leave Refreshes at 0.
    Entry->SetSetting(Other);
    Entry->SetSetting(Setting);
    Other->NotifySettingChanged(EGameSettingChangeReason::Change);
    EXPECT_EQ(Entry->Refreshes, 0) << "the entry left its earlier setting";
    Setting->NotifySettingChanged(EGameSettingChangeReason::Change);
    EXPECT_EQ(Entry->Refreshes, 1);
    // Releasing clears the setting and the binding together, so the change sent below leaves the
    // count at 1.
    Entry->NativeOnEntryReleased();
    EXPECT_EQ(Entry->GetSetting(), nullptr);
    Setting->NotifySettingChanged(EGameSettingChangeReason::Change);
    EXPECT_EQ(Entry->Refreshes, 1);
}

TEST_F(FGameSettingsTest, KeyPanelsReportTheKeyOrTheCancelAndClose)
{
    UKeyAlreadyBoundWarning* Panel = NewObject<UKeyAlreadyBoundWarning>(World);
    TArray<FString> Heard;
    Panel->OnKeySelected.AddLambda([&](FKey Key) { Heard.Add(Key.ToString()); });
    Panel->OnKeySelectionCanceled.AddLambda([&] { Heard.Add(TEXT("cancelled")); });
    Panel->ActivateWidget();
    Panel->HandleKeySelected(EKeys::Q);
    EXPECT_FALSE(Panel->IsActivated());
    // The first key closed the panel, so it has to be activated again before the cancel can be
    // tested.
    Panel->ActivateWidget();
    Panel->HandleKeySelectionCanceled();
    EXPECT_FALSE(Panel->IsActivated());
    // Comparing the whole list checks the order too, and shows that neither outcome fires the
    // other's event or fires twice.
    EXPECT_EQ(Heard, (TArray<FString>{TEXT("Q"), TEXT("cancelled")}));
}
}
