/*
 * Drives an action prompt widget, and the button that can host it, through a local player, then
 * reads back label, icon, visibility, delegate counts and styles. SetUp builds the player's input
 * objects, one mapping context, gamepad icon data and a prompt with a listener attached. A test
 * then chooses where the key comes from (an enhanced action, a plain key or a table row), switches
 * input type, mappings or settings, and compares what the prompt shows. The common input settings
 * outlive a single test, so TearDown puts back the values that tests change.
 */
#include "CommonBorder.h"
#include "CommonButtonBase.h"
#include "CommonInputSettings.h"
#include "CommonInputSubsystem.h"
#include "CommonTextBlock.h"
#include "Components/Image.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/DataTable.h"
#include "Engine/LocalPlayer.h"
#include "Engine/Texture2D.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "InputTriggers.h"
#include "LocalPlayerGameFixture.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UI/RZ_ActionUserWidget.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A prompt whose content counts its events.
class UTwActionPrompt : public URZ_ActionUserWidget
{
    DECLARE_CLASS(UTwActionPrompt, URZ_ActionUserWidget)

public:
    UTwActionPrompt() = default;
    // The three overrides do not call the base class, so counting is all they do. Tests compare
    // the counters to see how often an event arrived, not merely that it did.
    void BP_OnActionPressed_Implementation() override { ++Pressed; }
    void BP_OnActionReleased_Implementation() override { ++Released; }
    void BP_OnActionUpdated_Implementation() override { ++Updated; }
    int32 Pressed = 0;
    int32 Released = 0;
    int32 Updated = 0;
};
IMPLEMENT_CLASS(UTwActionPrompt);

// Receives the prompt's dynamic delegates. Methods keeps each reported value in order, so a test
// can check the direction of every switch as well as their number; the other two handlers only
// count.
class UTwPromptListener : public UObject
{
    DECLARE_CLASS(UTwPromptListener, UObject)

public:
    UTwPromptListener() = default;
    void MethodChanged(bool bIsGamepad) { Methods.Add(bIsGamepad); }
    void IconUpdated() { ++Icons; }
    void KeyUpdated() { ++Keys; }
    TArray<bool> Methods;
    int32 Icons = 0;
    int32 Keys = 0;
};
// Dynamic delegates find their handler by function name, so each handler bound in SetUp has to be
// registered here under the name of its method.
IMPLEMENT_CLASS(UTwPromptListener)
    .Function("MethodChanged", &ThisClass::MethodChanged, FUNC_None, {"bIsGamepad"})
    .Function("IconUpdated", &ThisClass::IconUpdated, FUNC_None)
    .Function("KeyUpdated", &ThisClass::KeyUpdated, FUNC_None);

// This style and the keyboard one below add nothing to their base. They exist as two distinct
// classes, so the button test can tell from the class default object which one was applied.
class UTwGamepadButtonStyle : public UCommonButtonStyle
{
    DECLARE_CLASS(UTwGamepadButtonStyle, UCommonButtonStyle)
};
IMPLEMENT_CLASS(UTwGamepadButtonStyle);
class UTwKeyboardButtonStyle : public UCommonButtonStyle
{
    DECLARE_CLASS(UTwKeyboardButtonStyle, UCommonButtonStyle)
};
IMPLEMENT_CLASS(UTwKeyboardButtonStyle);

namespace
{
// The table row test expects this same name as label text when a gamepad key has no icon.
const FKey PadA(TEXT("Gamepad_FaceButton_Bottom"));

// One local player whose controller has an input component, an "Eat" action mapped to the pad's A
// button and to E, gamepad icons for the pad's A button, and a prompt with all its parts.
class FActionWidgetTest : public FLocalPlayerGameFixture
{
protected:
    void SetUp() override
    {
        // Runs first because Controller and World, used below, are not set by this class.
        FLocalPlayerGameFixture::SetUp();
        Player = Controller->GetLocalPlayer();
        CommonInput = UCommonInputSubsystem::Get(Player);
        Input = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use these pointers
        // without checking them again.
        ASSERT_TRUE(CommonInput && Input);
        Component = NewObject<UEnhancedInputComponent>(Controller);
        Controller->AddOwnedComponent(Component);
        Component->RegisterComponent();
        // The press test later asks this same component whether the prompt left bindings behind.
        Input->PushInputComponent(Component);

        Eat = NewObject<UInputAction>(GetTransientPackage());
        Eat->ActionDescription = FText::FromString(TEXT("Eat a mushroom"));
        Context = NewObject<UInputMappingContext>(GetTransientPackage());
        // The order matters: the pad's button becomes key 0 and E key 1, and the key index test
        // relies on those positions.
        Context->MapKey(Eat, PadA);
        Context->MapKey(Eat, EKeys::E);
        Input->AddMappingContext(Context, 0);

        PadIcon = NewObject<UTexture2D>(GetTransientPackage());
        UCommonInputBaseControllerData* Pad = NewObject<UCommonInputBaseControllerData>(GetTransientPackage());
        Pad->InputType = ECommonInputType::Gamepad;
        Pad->GamepadName = FName(TEXT("Generic"));
        FSlateBrush Brush;
        Brush.SetResourceObject(PadIcon);
        // Only the pad's button gets a brush, so a keyboard lookup finds no icon.
        Pad->InputBrushDataMap.Add(PadA, Brush);
        // Replaces the whole list, so PadIcon is the only icon that controller data can supply.
        UCommonInputSettings::Get().ControllerData = {Pad};

        // The prompt is made but not constructed. Tests can therefore set its fields first, and
        // the listener is already attached when NativeConstruct sends its first notification.
        Prompt = MakePrompt();
        Listener = NewObject<UTwPromptListener>(World);
        Prompt->OnInputMethodChanged.AddDynamic(Listener, &UTwPromptListener::MethodChanged);
        Prompt->OnInputIconUpdated.AddDynamic(Listener, &UTwPromptListener::IconUpdated);
        Prompt->OnInputActionBoundKeyUpdated.AddDynamic(Listener, &UTwPromptListener::KeyUpdated);
    }
    void TearDown() override
    {
        // Single tests switch these flags. Restoring them here rather than in the test bodies also
        // covers a body that an ASSERT ends early.
        UCommonInputSettings& Settings = UCommonInputSettings::Get();
        Settings.ControllerData.Empty();
        Settings.bInputPlatformEnabled = true;
        Settings.bEnableEnhancedInputSupport = false;
        FLocalPlayerGameFixture::TearDown();
    }
    // Creates the prompt's parts by hand, with the prompt as their outer. The two key cap brushes
    // differ only in width, 40 against 90, so a test can tell from ImageSize which one was chosen.
    UTwActionPrompt* MakePrompt()
    {
        UTwActionPrompt* Made = NewObject<UTwActionPrompt>(World);
        Made->SetOwningLocalPlayer(Player);
        Made->InputIcon = NewObject<UImage>(Made);
        Made->ProgressImage = NewObject<UImage>(Made);
        Made->KeyboardKeyBackground = NewObject<UCommonBorder>(Made);
        Made->KeyboardKeyLabel = NewObject<UCommonTextBlock>(Made);
        Made->SingleCharKeyBackgroundBrush.ImageSize = FVector2D(40.0, 40.0);
        Made->MultiCharKeyBackgroundBrush.ImageSize = FVector2D(90.0, 40.0);
        return Made;
    }
    // Reads the text whether or not the label is visible; ShowsLabel answers the other question.
    FString Label() const { return Prompt->KeyboardKeyLabel->GetText().ToString(); }
    // Compares with one exact state: a label set to plain Visible would count as not shown.
    bool ShowsLabel() const { return Prompt->KeyboardKeyLabel->GetVisibility() == ESlateVisibility::SelfHitTestInvisible; }
    bool ShowsIcon() const { return Prompt->InputIcon->GetVisibility() == ESlateVisibility::SelfHitTestInvisible; }
    // Sends the key's value as the vector's X, 1 for down and 0 for up, then processes one step of
    // a thirtieth of a second. Two calls with the key down therefore act as a key held over two
    // frames.
    void Press(const FKey& Key, bool bDown)
    {
        Input->InputKey(Key, FVector(bDown ? 1.0 : 0.0, 0.0, 0.0));
        Input->ProcessInput(1.0f / 30.0f);
    }
    // Builds one row whose two kinds of input differ on purpose: E must be held and the pad's
    // button need not be. Switching the input type must then change both the display name and the
    // held state.
    UDataTable* MakeRows()
    {
        UDataTable* Table = NewObject<UDataTable>(GetTransientPackage());
        FCommonInputActionDataBase Row{FText::FromString(TEXT("Eat")), FText::FromString(TEXT("Hold to eat"))};
        Row.KeyboardInputTypeInfo = {EKeys::E, true, 0.5f};
        Row.GamepadInputTypeInfo = {PadA, false, 0.0f};
        Table->AddRow(FName("Eat"), Row);
        return Table;
    }

    // gtest creates a new fixture object for each test, so these start null and SetUp fills them.
    ULocalPlayer* Player = nullptr;
    UCommonInputSubsystem* CommonInput = nullptr;
    UEnhancedInputLocalPlayerSubsystem* Input = nullptr;
    UEnhancedInputComponent* Component = nullptr;
    UInputAction* Eat = nullptr;
    UInputMappingContext* Context = nullptr;
    UTexture2D* PadIcon = nullptr;
    UTwActionPrompt* Prompt = nullptr;
    UTwPromptListener* Listener = nullptr;
};
} // namespace

TEST_F(FActionWidgetTest, AKeyboardPlayerSeesTheKeyAndAGamepadPlayerTheIcon)
{
    // Set as a plain field, without the setter, so that choosing the key is left to
    // NativeConstruct.
    Prompt->EnhancedInputAction = Eat;
    Prompt->NativeConstruct();
    EXPECT_TRUE(ShowsLabel());
    EXPECT_EQ(Label(), TEXT("E"));
    EXPECT_FALSE(ShowsIcon());
    EXPECT_EQ(Prompt->KeyboardKeyBackground->GetBrush().ImageSize, FVector2D(40.0, 40.0)) << "one character: the single key cap";
    EXPECT_EQ(Listener->Keys, 1) << "told after construction";

    // Construction may already have raised updates, so the check below counts from here and
    // expects exactly one more for the switch.
    const int32 UpdatesBefore = Prompt->Updated;
    CommonInput->SetCurrentInputType(ECommonInputType::Gamepad);
    EXPECT_TRUE(ShowsIcon());
    EXPECT_FALSE(ShowsLabel());
    EXPECT_EQ(Prompt->KeyboardKeyBackground->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Prompt->InputIcon->GetBrushResource(), PadIcon);
    EXPECT_EQ(Listener->Methods, (TArray<bool>{true}));
    EXPECT_EQ(Listener->Icons, 1);
    // One notification from construction and one from the switch.
    EXPECT_EQ(Listener->Keys, 2);
    EXPECT_EQ(Prompt->Updated, UpdatesBefore + 1);

    CommonInput->SetCurrentInputType(ECommonInputType::MouseAndKeyboard);
    EXPECT_EQ(Listener->Methods, (TArray<bool>{true, false}));
    EXPECT_EQ(Label(), TEXT("E"));
}

TEST_F(FActionWidgetTest, TheKeyIndexPicksOneMappedKeyOrFallsBackToTheFirstSuitable)
{
    // The action's keys are, in order, the pad's A button and E.
    const struct
    {
        int32 Index;
        const TCHAR* Label;
        bool bBound;
    } Cases[] = {
        {0, TEXT(""), false}, // the pad's button does not suit the keyboard: no key at all
        {1, TEXT("E"), true},
        {5, TEXT("E"), true}, // beyond the keys: the first that suits
        {-1, TEXT("E"), true},
    };
    Prompt->SetEnhancedInputAction(Eat);
    for (const auto& Case : Cases)
    {
        // The same prompt serves every case, so a result must not linger: after index 0 leaves no
        // key, index 1 has to bring the label back.
        Prompt->SetInputActionKeyIndex(Case.Index);
        const FKey Resolved = Prompt->GetResolvedKey();
        // An invalid key is compared as an empty string, which is how the table writes "no key".
        EXPECT_EQ(Resolved.IsValid() ? Resolved.ToString() : FString(), Case.Label) << Case.Index;
        EXPECT_EQ(Prompt->IsBoundToAnyKey(), Case.bBound) << Case.Index;
        EXPECT_EQ(ShowsLabel(), Case.bBound) << Case.Index;
    }
    // The last case left E showing. Going back to index 0 must hide it and show the icon part with
    // an empty brush.
    Prompt->SetInputActionKeyIndex(0);
    EXPECT_TRUE(ShowsIcon());
    EXPECT_EQ(Prompt->InputIcon->GetBrushResource(), nullptr) << "no icon for the pad's button on a keyboard";
}

TEST_F(FActionWidgetTest, LongKeyNamesTakeTheWideKeyCapAndAPlainKeyShows)
{
    Prompt->NativeConstruct();
    Prompt->SetKey(EKeys::SpaceBar);
    EXPECT_EQ(Label(), TEXT("SpaceBar"));
    // "SpaceBar" has eight characters and takes the 90 wide cap; "F" has one, and the next call
    // must return to the 40 wide cap.
    EXPECT_EQ(Prompt->KeyboardKeyBackground->GetBrush().ImageSize, FVector2D(90.0, 40.0));
    Prompt->SetKey(EKeys::F);
    EXPECT_EQ(Prompt->KeyboardKeyBackground->GetBrush().ImageSize, FVector2D(40.0, 40.0));
    // No action or row is set here, so there is no name to display.
    EXPECT_EQ(Prompt->GetDisplayText().ToString(), TEXT(""));
}

TEST_F(FActionWidgetTest, RebindingRefreshesThePromptThroughTheMappingsRebuild)
{
    Prompt->EnhancedInputAction = Eat;
    Prompt->NativeConstruct();
    const int32 KeysBefore = Listener->Keys;
    // Both edits change only the context object. The rebuild request announces them, and the two
    // together must cause a single key notification.
    Context->UnmapKey(Eat, EKeys::E);
    Context->MapKey(Eat, EKeys::F);
    Input->RequestRebuildControlMappings();
    EXPECT_EQ(Label(), TEXT("F"));
    EXPECT_EQ(Listener->Keys, KeysBefore + 1);

    // From here on the action moves from F to D, yet the label has to stay at F because
    // destruction ends the prompt's interest in rebuilds.
    Prompt->NativeDestruct();
    Context->UnmapKey(Eat, EKeys::F);
    Context->MapKey(Eat, EKeys::D);
    Input->RequestRebuildControlMappings();
    EXPECT_EQ(Label(), TEXT("F")) << "a destroyed prompt no longer follows";
}

TEST_F(FActionWidgetTest, AMappingContextLimitsTheKeysConsidered)
{
    UInputMappingContext* Pad = NewObject<UInputMappingContext>(GetTransientPackage());
    // This context is never added to the input subsystem. It serves only as a filter, while the
    // applied Context still maps E.
    Pad->MapKey(Eat, PadA);
    UInputMappingContext* Unrelated = NewObject<UInputMappingContext>(GetTransientPackage());
    Prompt->SetEnhancedInputAction(Eat);
    Prompt->SetEnhancedInputMappingContext(Pad);
    EXPECT_FALSE(Prompt->IsBoundToAnyKey()) << "the context maps only the pad's button";
    Prompt->SetEnhancedInputMappingContext(Unrelated);
    EXPECT_EQ(Label(), TEXT("E")) << "a context that does not map the action: all applied contexts count";
}

TEST_F(FActionWidgetTest, PressAndReleaseOfTheActionReachTheContentUntilDestruction)
{
    Prompt->EnhancedInputAction = Eat;
    Prompt->NativeConstruct();
    Press(EKeys::E, true);
    // The key is still down, so this second step must not count as another press: Pressed ends at
    // 1.
    Press(EKeys::E, true);
    Press(EKeys::E, false);
    EXPECT_EQ(Prompt->Pressed, 1);
    EXPECT_EQ(Prompt->Released, 1);
    EXPECT_TRUE(Prompt->OnInputStartedBinding.IsSet());

    Prompt->NativeDestruct();
    EXPECT_FALSE(Prompt->OnInputStartedBinding.IsSet());
    // Construction bound the action on this component, and destruction must remove all of it; the
    // key presses below then leave Pressed at 1.
    EXPECT_FALSE(Component->HasBindings());
    Press(EKeys::E, true);
    Press(EKeys::E, false);
    EXPECT_EQ(Prompt->Pressed, 1);
}

TEST_F(FActionWidgetTest, TableRowsGiveTheNameAndTheHoldPerKindOfInput)
{
    UDataTable* Table = MakeRows();
    Prompt->NativeConstruct();
    // The row has two names: the hold text is expected while the current input type needs a hold,
    // and the plain name otherwise.
    Prompt->SetInputAction(FDataTableRowHandle{Table, FName("Eat")});
    EXPECT_EQ(Label(), TEXT("E"));
    EXPECT_EQ(Prompt->GetDisplayText().ToString(), TEXT("Hold to eat"));
    EXPECT_TRUE(Prompt->IsHeldAction());
    EXPECT_TRUE(Prompt->IsBoundToAnyKey());

    CommonInput->SetCurrentInputType(ECommonInputType::Gamepad);
    EXPECT_EQ(Prompt->GetDisplayText().ToString(), TEXT("Eat"));
    EXPECT_FALSE(Prompt->IsHeldAction());
    EXPECT_EQ(Label(), TEXT("Gamepad_FaceButton_Bottom")) << "rows give no icon: the pad's button is named";

    // A row without a table counts for nothing.
    Prompt->SetInputActions({FDataTableRowHandle{nullptr, FName("Eat")}});
    // The row name alone resolves nothing, and the key found through the earlier valid handle must
    // not survive.
    EXPECT_FALSE(Prompt->IsBoundToAnyKey());
}

TEST_F(FActionWidgetTest, WithEnhancedInputSupportTheActionNamesItselfAndHoldTriggersShowProgress)
{
    // Switched on before the prompt first looks at the action, whose own description and triggers
    // then replace what a table row would give.
    UCommonInputSettings::Get().bEnableEnhancedInputSupport = true;
    UInputTriggerHold* Hold = NewObject<UInputTriggerHold>(Eat);
    Eat->Triggers.Add(Hold);
    CommonInput->SetCurrentInputType(ECommonInputType::Gamepad);
    Prompt->NativeConstruct();
    Prompt->SetEnhancedInputAction(Eat);
    EXPECT_EQ(Prompt->GetDisplayText().ToString(), TEXT("Eat a mushroom"));
    EXPECT_TRUE(Prompt->IsHeldAction());
    EXPECT_EQ(Prompt->ProgressImage->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);

    UMaterialInterface* Material = NewObject<UMaterialInterface>(GetTransientPackage());
    // The test supplies the material and parameter name itself, so it checks only that progress is
    // written to the named scalar.
    Prompt->ProgressDynamicMaterial = UMaterialInstanceDynamic::Create(Material, Prompt);
    Prompt->ProgressMaterialParam = FName("Progress");
    Prompt->SetHoldProgress(0.4f);
    // The 0.4 has to come from a written entry, since FindRef gives a default value for an absent
    // name.
    EXPECT_FLOAT_EQ(Prompt->ProgressDynamicMaterial->ScalarParameterValues.FindRef(FName("Progress")), 0.4f);
    Prompt->ResetHoldProgress();
    EXPECT_FLOAT_EQ(Prompt->ProgressDynamicMaterial->ScalarParameterValues.FindRef(FName("Progress")), 0.0f);
}

TEST_F(FActionWidgetTest, AMaterialIconBecomesADynamicInstanceOnce)
{
    UMaterialInterface* Material = NewObject<UMaterialInterface>(GetTransientPackage());
    EXPECT_EQ(Prompt->GetIconDynamicMaterial(), nullptr) << "no icon";
    Prompt->Icon.SetResourceObject(Material);
    UMaterialInstanceDynamic* Dynamic = Prompt->GetIconDynamicMaterial();
    ASSERT_NE(Dynamic, nullptr);
    EXPECT_EQ(Prompt->InputIcon->GetBrushResource(), Dynamic);
    // The second call must return the instance already in the brush; a new one each time would
    // drop parameters set on the first.
    EXPECT_EQ(Prompt->GetIconDynamicMaterial(), Dynamic);
}

TEST_F(FActionWidgetTest, WithoutTheInputPlatformThePromptCollapses)
{
    UCommonInputSettings::Get().bInputPlatformEnabled = false;
    // With the platform off the prompt collapses before resolving a key, so even a directly given
    // E leaves the label empty.
    Prompt->SetKey(EKeys::E);
    EXPECT_EQ(Prompt->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_TRUE(Prompt->KeyboardKeyLabel->GetText().IsEmpty()) << "nothing was worked out";
    // Back on, an icon shows the prompt again.
    UCommonInputSettings::Get().bInputPlatformEnabled = true;
    CommonInput->SetCurrentInputType(ECommonInputType::Gamepad);
    // The action's pad icon must appear although E was set earlier as a plain key.
    Prompt->SetEnhancedInputAction(Eat);
    EXPECT_EQ(Prompt->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
    EXPECT_EQ(Prompt->InputIcon->GetBrushResource(), PadIcon);
}

TEST_F(FActionWidgetTest, TheBoundActionButtonShowsItsPromptOnlyForChosenInputAndNamesOtherPlayers)
{
    UDataTable* Table = MakeRows();
    URZ_BoundActionButton* Button = NewObject<URZ_BoundActionButton>(World);
    Button->SetOwningLocalPlayer(Player);
    Button->ShowActionWidgetForInputType = 1; // keyboard and mouse only
    Button->KeyboardStyle = UTwKeyboardButtonStyle::StaticClass();
    Button->GamepadStyle = UTwGamepadButtonStyle::StaticClass();
    Button->Text_ActionName = NewObject<UCommonTextBlock>(Button);
    // The button hosts the fixture's prompt, so Label() and the visibility checks below read what
    // the button passed on to it.
    Button->GameInputActionWidget = Prompt;
    Prompt->NativeConstruct();

    FString Error;
    ULocalPlayer* Second = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 1, Error, false);
    ASSERT_NE(Second, nullptr) << *Error;
    const TSharedPtr<FUIActionBinding> Own = MakeShared<FUIActionBinding>().ToSharedPtr();
    Own->ActionDisplayName = FText::FromString(TEXT("Eat"));
    Own->OwningLocalPlayer = Player;
    Own->LegacyActionTableRow = {Table, FName("Eat")};
    // A copy that differs from Own only in its player, so any change in the button's text comes
    // from ownership alone.
    const TSharedPtr<FUIActionBinding> Theirs = MakeShared<FUIActionBinding>(*Own).ToSharedPtr();
    Theirs->OwningLocalPlayer = Second;

    Button->NativeConstruct();
    Button->SetRepresentedAction(FUIActionBindingHandle(Own));
    EXPECT_EQ(Button->Text_ActionName->GetText().ToString(), TEXT("Eat"));
    EXPECT_EQ(Label(), TEXT("E")) << "the prompt shows the binding's row";
    EXPECT_EQ(Button->GetStyle(), GetDefault<UTwKeyboardButtonStyle>());
    EXPECT_EQ(Prompt->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);

    CommonInput->SetCurrentInputType(ECommonInputType::Gamepad);
    // The binding is still represented and its row has a pad key; the input type filter alone
    // hides the prompt. The style follows the input type independently.
    EXPECT_EQ(Prompt->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Button->GetStyle(), GetDefault<UTwGamepadButtonStyle>());

    CommonInput->SetCurrentInputType(ECommonInputType::MouseAndKeyboard);
    Button->SetRepresentedAction(FUIActionBindingHandle(Theirs));
    // The second player was created with index 1 and appears as P2; the first player's binding
    // above carried no prefix.
    EXPECT_EQ(Button->Text_ActionName->GetText().ToString(), TEXT("[P2] Eat"));
    EXPECT_EQ(Prompt->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
    // This class's TearDown knows nothing of the button, so it is destructed here, while the
    // player still exists.
    Button->NativeDestruct();
}
