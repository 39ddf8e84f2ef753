// The mouse-and-keyboard settings: the player's rebindable keyboard rows in the order of the
// key-binding order asset, and rebinding through a row with the press-any-key panel and the warning
// shown for a key already in use.

#include "CommonButtonBase.h"
#include "CommonInputPlatformSettings.h"
#include "Engine/GameInstance.h"
#include "EnhancedInputSubsystems.h"
#include "GameSettingCollection.h"
#include "GameSettingPressAnyKey.h"
#include "GameUIManagerSubsystem.h"
#include "GameplayTagsManager.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "LocalPlayerGameFixture.h"
#include "PrimaryGameLayout.h"
#include "Settings/RZ_GameSettingListEntry_KBMInput.h"
#include "Settings/RZ_GameSettingSettings.h"
#include "Settings/RZ_KeyBindingOrderDataAsset.h"
#include "Settings/RZ_SettingKeyboardInput.h"
#include "TempSavedFolder.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <string>
#include <unistd.h>

// A row as content makes it: it shows what it is told on its key buttons.
class UTwKeyBindingEntry : public URZ_GameSettingListEntry_KBMInput
{
    DECLARE_CLASS(UTwKeyBindingEntry, URZ_GameSettingListEntry_KBMInput)

public:
    UTwKeyBindingEntry() = default;
    // Both setters keep the text as a plain string, so a test can compare what the base row last
    // sent to each button without building text widgets.
    void SetPrimaryKeyText_Implementation(const FText& InText) override { PrimaryText = InText.ToString(); }
    void SetSecondaryKeyText_Implementation(const FText& InText) override { SecondaryText = InText.ToString(); }
    FString PrimaryText;
    FString SecondaryText;
};
IMPLEMENT_CLASS(UTwKeyBindingEntry);

namespace
{
struct FRowSpec
{
    const TCHAR* Name;
    const TCHAR* Category;
    // One spec carries one key. Two specs with the same Name make a row with two keys, as the
    // entry fixture does for Jump: SpaceBar lands in slot 0 and E in slot 1.
    FKey Key;
};

FGameplayTag KeyPanelLayer()
{
    // The tag is spelt in this one place because the fixture registers the layer with it and
    // TopPanel looks the layer up with it. Two different spellings would make every lookup miss
    // the panels.
    return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("UI.Layer.Modal")));
}

TArray<FString> SettingDevNames(const UGameSetting* Setting)
{
    // Takes the direct children in their stored order, so comparing the result with an array
    // checks the order as well as the content. Rows inside a category need a second call on that
    // category.
    TArray<FString> Names;
    for (const UGameSetting* Child : Setting->GetChildSettings()) Names.Add(Child->GetDevName().ToString());
    return Names;
}
}

// One local player in a saved-data folder of its own, whose input settings know the rows of one
// mapping context; the order asset is set for the test and put back after it.
class FKeyBindingSettingsTest : public FLocalPlayerGameFixture
{
protected:
    void SetUp() override
    {
        // Runs first because Controller and World come from the base fixture. A missing controller
        // becomes a null Player, which the assertion below reports instead of a crash.
        FLocalPlayerGameFixture::SetUp();
        Player = Controller ? Controller->GetLocalPlayer() : nullptr;
        ASSERT_NE(Player, nullptr);
        UEnhancedInputLocalPlayerSubsystem* Input = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
        UserSettings = Input ? Input->GetUserSettings() : nullptr;
        ASSERT_NE(UserSettings, nullptr);
        // Read before a test can call SetOrder, so TearDown has the value from before the test to
        // put back.
        PreviousOrder = GetDefault<URZ_GameSettingSettings>()->KeyBindingOrderAsset;
        // All rows share this one action. What tells them apart is the mappable name that AddRows
        // gives each mapping.
        Action = NewObject<UInputAction>(World);
        Context = NewObject<UInputMappingContext>(World);
    }
    void TearDown() override
    {
        // The settings object is the class default, which outlives this test's world. An asset
        // left in it would still order the rows of later tests.
        GetMutableDefault<URZ_GameSettingSettings>()->KeyBindingOrderAsset = PreviousOrder;
        // Both input types are put back because a test narrows the list to Gamepad, which hides
        // every keyboard row that a later test would look at.
        UCommonInputPlatformSettings::Get()->SupportedInputTypes = {ECommonInputType::MouseAndKeyboard, ECommonInputType::Gamepad};
        FLocalPlayerGameFixture::TearDown();
    }

    void AddRows(std::initializer_list<FRowSpec> Rows)
    {
        for (const FRowSpec& Row : Rows)
        {
            // The reference points at the mapping just added to the context, so it is filled in
            // before the next MapKey call, which may move the list.
            FEnhancedActionKeyMapping& Mapping = Context->MapKey(Action, Row.Key);
            Mapping.PlayerMappableName = FName(Row.Name);
            Mapping.DisplayName = FText::FromString(Row.Name);
            Mapping.DisplayCategory = FText::FromString(Row.Category);
        }
        // Registering comes after the loop so that the user settings see names and categories
        // already filled in. A registry built before this call finds no rows.
        ASSERT_TRUE(UserSettings->RegisterInputMappingContext(Context));
    }
    void SetOrder(std::initializer_list<std::pair<const TCHAR*, std::initializer_list<const TCHAR*>>> Categories)
    {
        URZ_KeyBindingOrderDataAsset* Order = NewObject<URZ_KeyBindingOrderDataAsset>(World, FName(TEXT("TwKeyBindingOrder")));
        for (const auto& [Category, Names] : Categories)
        {
            // Position is rank: categories are appended in the order passed, and so are the names
            // within each of them.
            FRZ_KeyBindingCategoryOrder& Entry = Order->Categories.AddDefaulted_GetRef();
            Entry.DisplayCategory = FText::FromString(Category);
            for (const TCHAR* Name : Names) Entry.MappingNames.Add(FName(Name));
        }
        GetMutableDefault<URZ_GameSettingSettings>()->KeyBindingOrderAsset = Order;
    }
    UGameSettingCollection* Build()
    {
        // Each call makes a new registry and drops the pointer to the former one, so Setting looks
        // among the rows of the latest Build. Rows registered afterwards need another Build to
        // show up.
        Registry = NewObject<URZ_GameSettingRegistry>(Player);
        Registry->Initialize(Player);
        return Registry->ControlSettings;
    }
    URZ_SettingKeyboardInput* Setting(const TCHAR* Name) const
    {
        // A row's dev name is the prefix plus the mapping name, so "Jump" is looked up as
        // "KBM_Input_Jump". The result is null when no such setting exists or it is of another
        // class. Build must have run, since Registry is null until then.
        return Cast<URZ_SettingKeyboardInput>(Registry->FindSettingByDevName(FName(FString(TEXT("KBM_Input_")) + Name)));
    }
    FKey KeyOf(const TCHAR* Name, int32 Slot) const
    {
        const FKeyMappingRow* Row = UserSettings->GetCurrentKeyProfile()->FindKeyMappingRow(FName(Name));
        // Reads the key profile and not the setting object, so it shows what is really bound. An
        // unknown row or a slot out of range gives a default key, which makes a comparison with a
        // real key fail cleanly.
        return Row && Row->Mappings.IsValidIndex(Slot) ? Row->Mappings[Slot].GetCurrentKey() : FKey();
    }

    // The process id in the name keeps test programs that run side by side out of each other's
    // folders. As a member the folder exists before SetUp and lasts until after TearDown.
    FTempSavedFolder Saved{("tw-key-binding-" + std::to_string(getpid())).c_str()};
    ULocalPlayer* Player = nullptr;
    UEnhancedInputUserSettings* UserSettings = nullptr;
    UInputAction* Action = nullptr;
    UInputMappingContext* Context = nullptr;
    URZ_GameSettingRegistry* Registry = nullptr;
    TSoftObjectPtr<URZ_KeyBindingOrderDataAsset> PreviousOrder;
};

TEST_F(FKeyBindingSettingsTest, RowsFollowTheOrderAssetThenTheirNamesAndStrings)
{
    // The Movement rows arrive as Sprint, Crouch, Dash, Jump, which is neither the order asset's
    // order nor the alphabet's, so the expected order cannot come about by registration alone.
    AddRows({{TEXT("Sprint"), TEXT("Movement"), EKeys::LeftShift},
             {TEXT("Crouch"), TEXT("Movement"), EKeys::LeftControl},
             {TEXT("Dash"), TEXT("Movement"), EKeys::Q},
             {TEXT("Jump"), TEXT("Movement"), EKeys::SpaceBar},
             {TEXT("Emote"), TEXT("zeta"), EKeys::A},
             {TEXT("Wave"), TEXT(""), EKeys::S},
             {TEXT("Build"), TEXT("Beta"), EKeys::D},
             {TEXT("Attack"), TEXT("Combat"), EKeys::LeftMouseButton}});
    // The order asset says "movement" while the rows say "Movement", so this also checks that a
    // category is matched without regard to case. Dash and Sprint are left out on purpose to fall
    // to the sort by name.
    SetOrder({{TEXT("movement"), {TEXT("Jump"), TEXT("Crouch")}}, {TEXT("Combat"), {TEXT("Attack")}}});

    UGameSettingCollection* Screen = Build();
    ASSERT_NE(Screen, nullptr);
    EXPECT_EQ(Screen->GetDevName(), FName("MouseAndKeyboardCollection"));
    ASSERT_GE(Registry->GetTopLevelSettings().Num(), 2) << "mouse and keyboard comes after the other collections";
    EXPECT_EQ(Registry->GetTopLevelSettings().Last(), Screen);
    // The heading comes first, then Movement and Combat as the asset ranks them. The three
    // categories the asset does not list follow in string order: Beta, Default Experiences, zeta.
    EXPECT_EQ(SettingDevNames(Screen), (TArray<FString>{TEXT("KeyBindingCollection"), TEXT("Movement"), TEXT("Combat"), TEXT("Beta"),
                                                 TEXT("Default Experiences"), TEXT("zeta")}));
    // Index 0 is the heading collection, so the first real category is at 1, and Default
    // Experiences further down is at 4.
    const UGameSetting* Movement = Screen->GetChildSettings()[1];
    EXPECT_EQ(SettingDevNames(Movement), (TArray<FString>{TEXT("KBM_Input_Jump"), TEXT("KBM_Input_Crouch"), TEXT("KBM_Input_Dash"), TEXT("KBM_Input_Sprint")}))
        << "listed names first, the rest by display name";
    EXPECT_EQ(Screen->GetChildSettings()[4]->GetDisplayName().ToString(), TEXT("Default Experiences"));
    EXPECT_EQ(Registry->KeyBindingOrder.Get(), GetDefault<URZ_GameSettingSettings>()->KeyBindingOrderAsset.Get());

    URZ_SettingKeyboardInput* Jump = Setting(TEXT("Jump"));
    ASSERT_NE(Jump, nullptr);
    EXPECT_EQ(Jump->GetDisplayName().ToString(), TEXT("Jump"));
    EXPECT_EQ(Jump->GetDynamicDetails().ToString(), TEXT("Bindings for Jump"));
    EXPECT_EQ(Jump->GetKeyTextFromSlot(0).ToString(), TEXT("SpaceBar"));
    EXPECT_TRUE(Jump->GetEditState().IsVisible());
    // The row is the same object as before, so its edit state has to follow the platform's list
    // without a new Build.
    UCommonInputPlatformSettings::Get()->SupportedInputTypes = {ECommonInputType::Gamepad};
    EXPECT_FALSE(Jump->GetEditState().IsVisible()) << "a platform without mouse and keyboard hides the row";
}

TEST_F(FKeyBindingSettingsTest, WithoutInputRowsOrAnOrderTheCollectionHasItsHeadingAndUnsortedCategoriesByString)
{
    // Built before any mapping context is registered, so the heading stands alone.
    EXPECT_EQ(SettingDevNames(Build()), (TArray<FString>{TEXT("KeyBindingCollection")}));
    // Sorted case-sensitively the categories are B, a, b, since capitals come before small
    // letters. By then B already has a collection and b counts as the same name, so its row joins
    // it and two categories remain.
    AddRows({{TEXT("Jump"), TEXT("b"), EKeys::SpaceBar}, {TEXT("Use"), TEXT("B"), EKeys::E}, {TEXT("Aim"), TEXT("a"), EKeys::RightMouseButton}});
    EXPECT_EQ(SettingDevNames(Build()), (TArray<FString>{TEXT("KeyBindingCollection"), TEXT("B"), TEXT("a")}))
        << "categories compare case-sensitively when sorted and are one collection by case-insensitive name";
    // Use comes before Jump although J sorts before U: the rows of B are placed first and the row
    // of b is added after them.
    EXPECT_EQ(SettingDevNames(Registry->ControlSettings->GetChildSettings()[1]), (TArray<FString>{TEXT("KBM_Input_Use"), TEXT("KBM_Input_Jump")}));
}

TEST_F(FKeyBindingSettingsTest, ChangeBindingRefusesGamepadKeysAndMappingFailuresWithoutANotice)
{
    AddRows({{TEXT("Jump"), TEXT("Movement"), EKeys::SpaceBar}});
    Build();
    URZ_SettingKeyboardInput* Jump = Setting(TEXT("Jump"));
    ASSERT_NE(Jump, nullptr);
    int32 Notices = 0;
    // Counts every notice whatever its reason, so a refused change that still announced itself
    // would show in the totals.
    Jump->OnSettingChangedEvent.AddLambda([&](UGameSetting*, EGameSettingChangeReason) { ++Notices; });

    struct FCase
    {
        int32 Slot;
        FKey Key;
        bool bBound;
    };
    // In turn: a gamepad key, a slot a row does not have, an invalid key, and one good change. The
    // good one is last, so the expected notice count stays 0 through the refusals and ends at 1.
    const FCase Cases[] = {
        {0, EKeys::Gamepad_FaceButton_Bottom, false},
        {7, EKeys::Q, false},
        {0, FKey(), false},
        {0, EKeys::Q, true},
    };
    int32 Expected = 0;
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Jump->ChangeBinding(Case.Slot, Case.Key), Case.bBound) << Case.Slot << " " << *Case.Key.ToString();
        Expected += Case.bBound ? 1 : 0;
        EXPECT_EQ(Notices, Expected);
    }
    EXPECT_EQ(KeyOf(TEXT("Jump"), 0), EKeys::Q);

    // Revert goes back to the keys the row was made with; reset to the defaults.
    Jump->RestoreToInitial();
    // The row was made while SpaceBar was bound, and that is its first initial value, so Q is
    // undone without StoreInitial having been called.
    EXPECT_EQ(KeyOf(TEXT("Jump"), 0), EKeys::SpaceBar);
    // Slot 1 is empty for this row, yet binding it works, unlike slot 7 above.
    ASSERT_TRUE(Jump->ChangeBinding(1, EKeys::E));
    // Moves the point that a revert goes back to: E in the second slot is now part of the initial
    // keys.
    Jump->StoreInitial();
    EXPECT_EQ(Jump->InitialKeyMappings.FindRef(EPlayerMappableKeySlot::Second), EKeys::E);
    // The defaults come from the mapping context, not from the stored initial keys. The context
    // gave Jump one key, so slot 1 ends up empty and reads "None" even though E had just been
    // stored.
    Jump->ResetToDefault();
    EXPECT_EQ(KeyOf(TEXT("Jump"), 0), EKeys::SpaceBar);
    EXPECT_EQ(Jump->GetKeyTextFromSlot(1).ToString(), TEXT("None"));
}

// Rebinding through a row: the panels on the modal layer of the player's root layout.
class FKeyBindingEntryTest : public FKeyBindingSettingsTest
{
protected:
    void SetUp() override
    {
        FKeyBindingSettingsTest::SetUp();
        // A failed assertion in the base SetUp leaves that function alone and returns here.
        // Without this check the lines below would go on with a null Player or UserSettings.
        if (HasFatalFailure()) return;
        Layout = NewObject<UPrimaryGameLayout>(World);
        Layout->RegisterLayer(KeyPanelLayer());
        // Makes Layout the player's root layout, so the panels a row opens land on the layer that
        // TopPanel reads. The layer has to be registered on it by then.
        Loop.GetGameInstance()->GetSubsystem<UGameUIManagerSubsystem>()->SetRootLayout(Player, Layout);
        // Jump appears twice to fill both of its slots. F belongs to Interact and Block at once,
        // so giving it to Attack makes a conflict with two names in it.
        AddRows({{TEXT("Jump"), TEXT("Movement"), EKeys::SpaceBar},
                 {TEXT("Jump"), TEXT("Movement"), EKeys::E},
                 {TEXT("Interact"), TEXT("Actions"), EKeys::F},
                 {TEXT("Attack"), TEXT("Actions"), EKeys::A},
                 {TEXT("Block"), TEXT("Actions"), EKeys::F}});
        // Comes after AddRows because MakeEntry finds its setting through the registry built here.
        Build();
    }
    UTwKeyBindingEntry* MakeEntry(const TCHAR* Name, bool bSecondary = true, bool bWarning = true)
    {
        UTwKeyBindingEntry* Entry = NewObject<UTwKeyBindingEntry>(World);
        // The player, the panel classes and the buttons are in place before NativeOnInitialized,
        // and the setting is given last, so the row has its buttons by the time it shows the keys.
        Entry->SetOwningLocalPlayer(Player);
        Entry->PressAnyKeyPanelClass = UGameSettingPressAnyKey::StaticClass();
        if (bWarning) Entry->KeyAlreadyBoundWarningPanelClass = UKeyAlreadyBoundWarning::StaticClass();
        Entry->Button_PrimaryKey = NewObject<UCommonButtonBase>(Entry);
        if (bSecondary) Entry->Button_SecondaryKey = NewObject<UCommonButtonBase>(Entry);
        Entry->NativeOnInitialized();
        Entry->SetSetting(Setting(Name));
        return Entry;
    }
    // The panel on top of the modal layer, of the class.
    template <typename T> T* TopPanel() const
    {
        // The last widget is the one pushed most recently. Null means either an empty layer or a
        // top panel of another class, so a null warning says that no warning is on top, not that
        // the layer is empty.
        const TArray<UCommonActivatableWidget*> Widgets = Layout->GetLayerWidgets(KeyPanelLayer());
        return Widgets.IsEmpty() ? nullptr : Cast<T>(Widgets.Last());
    }
    UGameSettingPressAnyKey* ClickAndChoose(UCommonButtonBase* Button, const FKey& Key)
    {
        Button->HandleButtonClicked();
        UGameSettingPressAnyKey* Panel = TopPanel<UGameSettingPressAnyKey>();
        // An expectation and not an assertion, because gtest's fatal assertions cannot be used in
        // a function that returns a value. The null check on the next line is therefore needed.
        EXPECT_NE(Panel, nullptr) << "the key panel is on the modal layer";
        if (Panel) Panel->HandleKeySelected(Key);
        return Panel;
    }

    UPrimaryGameLayout* Layout = nullptr;
};

TEST_F(FKeyBindingEntryTest, AFreeKeyIsBoundAtOnceAndTheButtonsShowTheKeys)
{
    UTwKeyBindingEntry* Entry = MakeEntry(TEXT("Jump"));
    // Both texts are there without a click: giving the row its setting is enough to fill the
    // buttons.
    EXPECT_EQ(Entry->PrimaryText, TEXT("SpaceBar"));
    EXPECT_EQ(Entry->SecondaryText, TEXT("E"));
    ClickAndChoose(Entry->Button_SecondaryKey, EKeys::Q);
    EXPECT_EQ(TopPanel<UKeyAlreadyBoundWarning>(), nullptr);
    EXPECT_EQ(KeyOf(TEXT("Jump"), 1), EKeys::Q);
    EXPECT_EQ(Entry->SecondaryText, TEXT("Q")) << "the row follows its setting's change";

    // The row's own other key is no conflict.
    ClickAndChoose(Entry->Button_PrimaryKey, EKeys::Q);
    EXPECT_EQ(TopPanel<UKeyAlreadyBoundWarning>(), nullptr);
    EXPECT_EQ(KeyOf(TEXT("Jump"), 0), EKeys::Q);

    // Cancelling the key panel changes nothing.
    Entry->Button_PrimaryKey->HandleButtonClicked();
    ASSERT_NE(TopPanel<UGameSettingPressAnyKey>(), nullptr);
    TopPanel<UGameSettingPressAnyKey>()->HandleKeySelectionCanceled();
    EXPECT_EQ(KeyOf(TEXT("Jump"), 0), EKeys::Q);

    UTwKeyBindingEntry* PrimaryOnly = MakeEntry(TEXT("Interact"), false);
    EXPECT_EQ(PrimaryOnly->PrimaryText, TEXT("F"));
    EXPECT_TRUE(PrimaryOnly->SecondaryText.IsEmpty());
}

TEST_F(FKeyBindingEntryTest, AKeyInUseAsksWithEveryActionNamedAndAConfirmBindsTheFirstKey)
{
    UTwKeyBindingEntry* Entry = MakeEntry(TEXT("Attack"));
    // F is held by Interact and by Block, so the choice has to stop at a warning in place of
    // binding.
    ClickAndChoose(Entry->Button_PrimaryKey, EKeys::F);
    UKeyAlreadyBoundWarning* Warning = TopPanel<UKeyAlreadyBoundWarning>();
    ASSERT_NE(Warning, nullptr);
    // Each action name is followed by a comma and a space, the last one too, and the rest of the
    // sentence starts with a space of its own. That gives the comma and two spaces before "are".
    EXPECT_EQ(Warning->WarningText.ToString(), TEXT("F is already bound to Interact, Block,  are you sure you want to rebind it?"));
    EXPECT_EQ(Warning->CancelText.ToString(), TEXT("Press escape to cancel, or press F again to confirm rebinding."));
    EXPECT_EQ(KeyOf(TEXT("Attack"), 0), EKeys::A) << "nothing changes before the confirmation";

    // A different key is reported on purpose. The row takes any key from the warning as the
    // confirmation and binds the F it remembered from the first panel.
    Warning->HandleKeySelected(EKeys::D);
    EXPECT_EQ(KeyOf(TEXT("Attack"), 0), EKeys::F) << "the warning's own key is not used";
    EXPECT_EQ(Entry->PrimaryText, TEXT("F"));
}

TEST_F(FKeyBindingEntryTest, CancellingTheWarningLeavesTheBindingAndTheRowStopsListening)
{
    UTwKeyBindingEntry* Entry = MakeEntry(TEXT("Attack"));
    ClickAndChoose(Entry->Button_PrimaryKey, EKeys::F);
    UKeyAlreadyBoundWarning* Warning = TopPanel<UKeyAlreadyBoundWarning>();
    ASSERT_NE(Warning, nullptr);
    Warning->HandleKeySelectionCanceled();
    // A selection arriving after the cancel comes from the same panel object, so it shows that the
    // row has let go of the panel and not merely that nobody pressed a key.
    Warning->HandleKeySelected(EKeys::F);
    EXPECT_EQ(KeyOf(TEXT("Attack"), 0), EKeys::A);

    // A released row no longer rebinds from a panel it opened.
    Entry->Button_PrimaryKey->HandleButtonClicked();
    UGameSettingPressAnyKey* Panel = TopPanel<UGameSettingPressAnyKey>();
    ASSERT_NE(Panel, nullptr);
    // The panel was fetched before the release, so it still exists and can report a key. The row
    // must have unhooked itself, or Q would be bound for a list entry no longer in use.
    Entry->NativeOnEntryReleased();
    Panel->HandleKeySelected(EKeys::Q);
    EXPECT_EQ(KeyOf(TEXT("Attack"), 0), EKeys::A);
}

TEST_F(FKeyBindingEntryTest, WithoutAWarningClassAFreeKeyIsStillBoundAndAKeyInUseIsNot)
{
    UTwKeyBindingEntry* Entry = MakeEntry(TEXT("Attack"), true, false);
    // Q is free, so no warning is needed and the missing class does not matter. F is in use and
    // nothing can ask about it, so the change is dropped and Q stays.
    ClickAndChoose(Entry->Button_PrimaryKey, EKeys::Q);
    EXPECT_EQ(KeyOf(TEXT("Attack"), 0), EKeys::Q);
    ClickAndChoose(Entry->Button_PrimaryKey, EKeys::F);
    EXPECT_EQ(KeyOf(TEXT("Attack"), 0), EKeys::Q);
    EXPECT_EQ(TopPanel<UKeyAlreadyBoundWarning>(), nullptr);

    // A warning class that is no key-already-bound warning counts as none.
    Entry->KeyAlreadyBoundWarningPanelClass = UGameSettingPressAnyKey::StaticClass();
    ClickAndChoose(Entry->Button_PrimaryKey, EKeys::F);
    EXPECT_EQ(KeyOf(TEXT("Attack"), 0), EKeys::Q);
}

TEST_F(FKeyBindingSettingsTest, ARebindingIsReadBackAfterARestartOfTheGame)
{
    AddRows({{TEXT("Jump"), TEXT("Movement"), EKeys::SpaceBar}});
    Build();
    ASSERT_TRUE(Setting(TEXT("Jump"))->ChangeBinding(0, EKeys::Q));
    // Saved before the shutdown, since the next run knows the binding from what is on disk.
    UserSettings->SaveSettings();

    Loop.Exit();
    ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
    // The world, player, user settings, action and context of the first run are gone with it, so
    // each pointer is fetched or made again. Registry still points at the old one until Build
    // below, so Setting must not be called before that.
    World = Loop.GetWorld();
    AddFirstLocalPlayer(Loop, Controller);
    Player = Controller->GetLocalPlayer();
    UserSettings = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>()->GetUserSettings();
    ASSERT_NE(UserSettings, nullptr);
    Action = NewObject<UInputAction>(World);
    Context = NewObject<UInputMappingContext>(World);
    // Registers the same default, SpaceBar, as the first run did. Reading Q afterwards proves that
    // the saved key wins over the context's default.
    AddRows({{TEXT("Jump"), TEXT("Movement"), EKeys::SpaceBar}});
    // Checked before Build, so the key is known to come from the user settings and not from
    // anything the registry does.
    EXPECT_EQ(KeyOf(TEXT("Jump"), 0), EKeys::Q);
    Build();
    EXPECT_EQ(Setting(TEXT("Jump"))->GetKeyTextFromSlot(0).ToString(), TEXT("Q"));
}
