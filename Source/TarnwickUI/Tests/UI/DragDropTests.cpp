// Drag and drop: the world's drag in progress with its widget under the cursor and its sounds, a new
// drag while one runs, and the drag-and-drop widget's mouse handling; and the character
// customization buttons.

#include "Blueprint/GameViewportSubsystem.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Blueprint/UserWidget.h"
#include "Components/Image.h"
#include "Customization/RZ_CustomizationAssets.h"
#include "Engine/LocalPlayer.h"
#include "Engine/Texture2D.h"
#include "LocalPlayerGameFixture.h"
#include "Sound/SoundBase.h"
#include "UI/RZ_CharacterCustomizationButtons.h"
#include "UI/RZ_DragDrop.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

namespace
{
// What the content heard, in order, across the objects and widgets of one test.
TArray<FString>* GDragLog = nullptr;
// Drops the line while GDragLog is null, which is the case outside a running FDragDropTest, so the
// content classes can be used without a log.
void Note(const FString& Line)
{
    if (GDragLog) GDragLog->Add(Line);
}
}

// The content's drag object: says which drag it is when it hears the cancel and the end.
class UTwDragObject : public URZ_DragDropObject
{
    DECLARE_CLASS(UTwDragObject, URZ_DragDropObject)

public:
    UTwDragObject() = default;
    // Goes in front of each line about this drag, so the lines of two drags in one log can be told
    // apart.
    FString Label;

protected:
    void K2_OnEndDragDrop_Implementation() override { Note(Label + TEXT(" end")); }
    void K2_OnCancelDragDrop_Implementation() override { Note(Label + TEXT(" cancel")); }
};
IMPLEMENT_CLASS(UTwDragObject);

// The content's item widget that follows the cursor.
class UTwDragVisual : public UUserWidget
{
    DECLARE_CLASS(UTwDragVisual, UUserWidget)

public:
    UTwDragVisual() = default;
};
IMPLEMENT_CLASS(UTwDragVisual);

// The content's inventory screen: detects a drag with the object it is given, and takes presses and
// releases during a drag.
class UTwDragScreen : public URZ_DragDropWidget
{
    DECLARE_CLASS(UTwDragScreen, URZ_DragDropWidget)

public:
    UTwDragScreen() = default;
    // What the detection below hands back; null stands for content that finds nothing to drag.
    TObjectPtr<URZ_DragDropObject> ToDetect;

protected:
    URZ_DragDropObject* K2_OnDragDropDetected_Implementation(FGeometry, const FPointerEvent&) override
    {
        Note(TEXT("detected"));
        return ToDetect;
    }
    FEventReply K2_DragDropClick_Implementation(FGeometry, const FPointerEvent&, URZ_DragDropObject*) override
    {
        Note(TEXT("click"));
        return FEventReply::Handled();
    }
    FEventReply K2_DragDropRelease_Implementation(FGeometry, const FPointerEvent&, URZ_DragDropObject*) override
    {
        Note(TEXT("release"));
        return FEventReply::Handled();
    }
    void K2_DragDropEnter_Implementation(FGeometry, const FPointerEvent&, URZ_DragDropObject*) override { Note(TEXT("enter")); }
    void K2_DragDropLeave_Implementation(const FPointerEvent&, URZ_DragDropObject*) override { Note(TEXT("leave")); }
};
IMPLEMENT_CLASS(UTwDragScreen).Property("ToDetect", &ThisClass::ToDetect, CPF_None);

class UTwDragListener : public UObject
{
    DECLARE_CLASS(UTwDragListener, UObject)

public:
    UTwDragListener() = default;
    // Both handlers read the label through the cast, so a drag started while this listener is
    // bound must be a UTwDragObject.
    void Started(URZ_DragDropObject* Object) { Note(Cast<UTwDragObject>(Object)->Label + TEXT(" started")); }
    void Ended(URZ_DragDropObject* Object) { Note(Cast<UTwDragObject>(Object)->Label + TEXT(" ended")); }
};
IMPLEMENT_CLASS(UTwDragListener)
    .Function("Started", &ThisClass::Started, FUNC_None, {"Object"})
    .Function("Ended", &ThisClass::Ended, FUNC_None, {"Object"});

// One local player's world with its viewport client at twice the pixels of its units, and the drag
// subsystem listened to.
class FDragDropTest : public FLocalPlayerGameFixture
{
protected:
    // The base fixture goes first, as Controller, World and Loop are used right after it. The log
    // is set before anything can be noted, and the listener is bound last, so each test begins
    // with an empty log.
    void SetUp() override
    {
        FLocalPlayerGameFixture::SetUp();
        GDragLog = &Log;
        Player = Controller->GetLocalPlayer();
        Viewport = UGameViewportSubsystem::Get(Player);
        DragDrop = URZ_DragDropSubsystem::Get(World);
        Sounds = World->GetSubsystem<USoundPlaybackSubsystem>();
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so
        // TearDown can find Client still null and checks it.
        ASSERT_TRUE(Player && Viewport && DragDrop && Sounds);
        Client = NewObject<UGameViewportClient>(Loop.GetGameInstance());
        // Rooted so that garbage collection leaves the client alone for the length of the test;
        // TearDown takes it off the root again.
        Client->AddToRoot();
        Client->Init(Loop.GetGameInstance());
        Client->AddLocalPlayer(Player);
        // Two pixels to a unit, with the mouse given in pixels: widget positions expected below
        // are in units, so the factor shows up in them.
        Viewport->SetViewportScale(2.0f);
        Viewport->SetMousePosition(FVector2D(400.0, 300.0));
        UTwDragListener* Listener = NewObject<UTwDragListener>(World);
        DragDrop->OnDragDropStarted.AddDynamic(Listener, &UTwDragListener::Started);
        DragDrop->OnDragDropEnded.AddDynamic(Listener, &UTwDragListener::Ended);
    }
    void TearDown() override
    {
        // Cleared before the base fixture goes down, so drag events heard during that are not
        // noted. The pointer refers to a member of this fixture and must not outlast it.
        GDragLog = nullptr;
        if (Client) Client->RemoveFromRoot();
        FLocalPlayerGameFixture::TearDown();
    }

    // A drag object of the world with its widget grabbed 10 by 20 units from its corner.
    UTwDragObject* MakeDrag(const TCHAR* Label)
    {
        UTwDragObject* Object = NewObject<UTwDragObject>(World);
        Object->Label = Label;
        // The sounds are given before the widget: the start sound is expected to have played by
        // the time this function returns, ahead of StartDragDrop.
        Object->SetStartDragAndDropSound(StartSound);
        Object->SetStopDragAndDropSound(StopSound);
        UTwDragVisual* Visual = NewObject<UTwDragVisual>(World);
        Visual->SetOwningLocalPlayer(Player);
        Object->SetDragDropWidget(Visual, FVector2D(10.0, 20.0));
        return Object;
    }
    UTwDragScreen* MakeScreen()
    {
        UTwDragScreen* Screen = NewObject<UTwDragScreen>(World);
        Screen->SetOwningLocalPlayer(Player);
        return Screen;
    }
    TArray<USoundBase*> PlayedSounds2D() const
    {
        TArray<USoundBase*> Played;
        for (const FPlayedSound& Sound : Sounds->GetPlayedSounds())
        {
            if (Sound.bIs2D) Played.Add(Sound.Sound.Get());
        }
        return Played;
    }

    TArray<FString> Log;
    ULocalPlayer* Player = nullptr;
    UGameViewportSubsystem* Viewport = nullptr;
    UGameViewportClient* Client = nullptr;
    URZ_DragDropSubsystem* DragDrop = nullptr;
    USoundPlaybackSubsystem* Sounds = nullptr;
    USoundBase* StartSound = NewObject<USoundBase>();
    USoundBase* StopSound = NewObject<USoundBase>();
};

TEST_F(FDragDropTest, TheDragWidgetFollowsTheCursorUntilTheDragEnds)
{
    UTwDragObject* Object = MakeDrag(TEXT("A"));
    // Held apart from the object, because ending the drag sets the object's own pointer to null
    // while the widget is still to be checked.
    UUserWidget* Visual = Object->DragDropWidget;
    ASSERT_NE(Visual, nullptr);
    EXPECT_EQ(Object->PlayerController, Controller);
    EXPECT_TRUE(Visual->IsInViewport());
    EXPECT_EQ(Viewport->GetWidgetZOrder(Visual), 0);
    // In Unreal this visibility draws the widget but keeps it out of hit tests, so the widgets
    // beneath the cursor still get the mouse.
    EXPECT_EQ(Visual->GetVisibility(), ESlateVisibility::HitTestInvisible);
    // (mouse - scale x grab point) / scale: ((400, 300) - 2 x (10, 20)) / 2
    EXPECT_EQ(Viewport->GetWidgetPosition(Visual), FVector2D(190.0, 130.0));
    EXPECT_EQ(PlayedSounds2D(), TArray<USoundBase*>{StartSound});

    DragDrop->StartDragDrop(Object);
    EXPECT_TRUE(DragDrop->IsDragging());
    EXPECT_EQ(DragDrop->GetDragDropObject(), Object);
    // The new position reaches the widget with the tick: ((100, 60) - 2 x (10, 20)) / 2 = (80, 20)
    // / 2 = (40, 10).
    Viewport->SetMousePosition(FVector2D(100.0, 60.0));
    Loop.Tick(0.1f);
    EXPECT_EQ(Viewport->GetWidgetPosition(Visual), FVector2D(40.0, 10.0));

    DragDrop->EndDragDrop();
    EXPECT_FALSE(DragDrop->IsDragging());
    EXPECT_FALSE(Visual->IsInViewport());
    EXPECT_EQ(Object->DragDropWidget, nullptr);
    EXPECT_EQ(PlayedSounds2D(), (TArray<USoundBase*>{StartSound, StopSound}));
    EXPECT_EQ(Log, (TArray<FString>{TEXT("A started"), TEXT("A end"), TEXT("A ended")}));

    // With no drag running, neither call may reach the object or the listener, so the log stays at
    // its three lines.
    DragDrop->EndDragDrop();
    DragDrop->CancelDragDrop();
    EXPECT_EQ(Log.Num(), 3) << "nothing to end without a drag";
}

TEST_F(FDragDropTest, ACancelTellsTheObjectBeforeItsEndThenPlaysTheStopSound)
{
    DragDrop->StartDragDrop(MakeDrag(TEXT("A")));
    Log.Reset();
    DragDrop->CancelDragDrop();
    EXPECT_EQ(Log, (TArray<FString>{TEXT("A cancel"), TEXT("A end"), TEXT("A ended")}));
    EXPECT_EQ(PlayedSounds2D().Last(), StopSound);
    EXPECT_FALSE(DragDrop->IsDragging());
}

TEST_F(FDragDropTest, ANewDragWhileOneRunsCancelsTheOldOneFirst)
{
    UTwDragObject* First = MakeDrag(TEXT("A"));
    UUserWidget* FirstVisual = First->DragDropWidget;
    DragDrop->StartDragDrop(First);
    UTwDragObject* Second = MakeDrag(TEXT("B"));
    Log.Reset();

    DragDrop->StartDragDrop(Second);
    // A goes through its whole cancel, down to the listener's ended, before B is announced, so the
    // listener hears the old drag finish before the new one starts.
    EXPECT_EQ(Log, (TArray<FString>{TEXT("A cancel"), TEXT("A end"), TEXT("A ended"), TEXT("B started")}));
    EXPECT_FALSE(FirstVisual->IsInViewport()) << "the old widget does not stay behind";
    EXPECT_EQ(DragDrop->GetDragDropObject(), Second);
    EXPECT_TRUE(Second->DragDropWidget->IsInViewport());
}

// An ended drag's object and widget are thrown away; a drag object without a widget, or without a
// player (no local player in its world), ends and is told of like any other.
TEST_F(FDragDropTest, AnEndedDragIsThrownAwayAndOneWithoutAWidgetEndsToo)
{
    UTwDragObject* Object = MakeDrag(TEXT("A"));
    UUserWidget* Visual = Object->DragDropWidget;
    DragDrop->StartDragDrop(Object);
    DragDrop->EndDragDrop();
    // Both pointers can still be read because Unreal only marks the objects as garbage at first;
    // their memory goes at a later collection, so none may run between the end and these checks.
    EXPECT_TRUE(Object->IsGarbage());
    EXPECT_TRUE(Visual->IsGarbage());

    for (const bool bCancel : {false, true})
    {
        // No widget, sounds or player are set, so ending and cancelling must each cope with their
        // absence, as must the tick in between.
        UTwDragObject* Bare = NewObject<UTwDragObject>(World);
        Bare->Label = TEXT("bare");
        DragDrop->StartDragDrop(Bare);
        ASSERT_TRUE(DragDrop->IsDragging());
        Loop.Tick(0.1f);
        Log.Reset();
        if (bCancel) DragDrop->CancelDragDrop();
        else DragDrop->EndDragDrop();
        const TArray<FString> Expected = bCancel ? TArray<FString>{TEXT("bare cancel"), TEXT("bare end"), TEXT("bare ended")}
                                                 : TArray<FString>{TEXT("bare end"), TEXT("bare ended")};
        EXPECT_EQ(Log, Expected);
        EXPECT_FALSE(DragDrop->IsDragging());
    }
}

TEST_F(FDragDropTest, APressThatTheBaseLeavesMayStartADragWithTheLeftOrMiddleButtonHeld)
{
    struct FCase
    {
        const char* Name;
        // Button is the one the event reports, Held the list of those down at that moment. The
        // last case keeps them apart: the left button is reported but the list is empty, so no
        // drag starts.
        FKey Button;
        TArray<FKey> Held;
        bool bStarts;
    };
    const FCase Cases[] = {
        {"left held", EKeys::LeftMouseButton, {EKeys::LeftMouseButton}, true},
        {"middle held", EKeys::MiddleMouseButton, {EKeys::MiddleMouseButton}, true},
        {"right", EKeys::RightMouseButton, {EKeys::RightMouseButton}, false},
        {"left not held", EKeys::LeftMouseButton, {}, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UTwDragScreen* Screen = MakeScreen();
        UTwDragObject* Object = MakeDrag(TEXT("A"));
        Screen->ToDetect = Object;
        Log.Reset();
        const FReply Reply = Screen->NativeOnMouseButtonDown(FGeometry(), FPointerEvent(Case.Button, Case.Held));
        // A press that starts a drag is handled; any other is left as the base left it.
        EXPECT_EQ(Reply.IsEventHandled(), Case.bStarts);
        EXPECT_EQ(DragDrop->IsDragging(), Case.bStarts);
        EXPECT_EQ(Log.Contains(TEXT("A started")), Case.bStarts);
        // The content is asked only once the button has qualified: the right button, and the left
        // one not held, leave no detected line.
        EXPECT_EQ(Log.Contains(TEXT("detected")), Case.bStarts);
        // Does nothing in the cases that started no drag. There the object still holds its widget,
        // which MakeDrag put in the viewport, so it is taken out by hand; after a real end the
        // pointer is already null.
        DragDrop->EndDragDrop();
        if (Object->DragDropWidget) Object->DragDropWidget->RemoveFromParent();
    }

    UTwDragScreen* Screen = MakeScreen();
    Screen->ToDetect = nullptr;
    // The same press as in the left held case, so the null object is the one difference that keeps
    // the drag from starting.
    Screen->NativeOnMouseButtonDown(FGeometry(), FPointerEvent(EKeys::LeftMouseButton, {EKeys::LeftMouseButton}));
    EXPECT_FALSE(DragDrop->IsDragging()) << "no object detected, no drag";
    // A double click is a press: it starts a drag the same way.
    Screen->ToDetect = MakeDrag(TEXT("D"));
    EXPECT_TRUE(Screen->NativeOnMouseButtonDoubleClick(FGeometry(), FPointerEvent(EKeys::LeftMouseButton, {EKeys::LeftMouseButton})).IsEventHandled());
    EXPECT_EQ(DragDrop->GetDragDropObject(), Screen->ToDetect);
}

TEST_F(FDragDropTest, DuringADragPressesEntersAndLeavesGoToTheContent)
{
    UTwDragScreen* Screen = MakeScreen();
    const FPointerEvent Left(EKeys::LeftMouseButton, {EKeys::LeftMouseButton});
    // Neither event may reach the content or count yet: the enter count checked at the end is 1,
    // from the enter during the drag alone.
    Screen->NativeOnMouseEnter(FGeometry(), Left);
    Screen->NativeOnMouseLeave(Left);
    EXPECT_TRUE(Log.IsEmpty()) << "no drag: the base handling";

    DragDrop->StartDragDrop(MakeDrag(TEXT("A")));
    Log.Reset();
    // The handled reply comes from the content's click. The log below has no detected line, so a
    // press during a drag is not tried as the start of another.
    EXPECT_TRUE(Screen->NativeOnMouseButtonDown(FGeometry(), Left).IsEventHandled());
    Screen->NativeOnMouseEnter(FGeometry(), Left);
    Screen->NativeOnMouseLeave(Left);
    EXPECT_EQ(Log, (TArray<FString>{TEXT("click"), TEXT("enter"), TEXT("leave")}));
    EXPECT_EQ(DragDrop->GetEnterCount(), 1);
}

TEST_F(FDragDropTest, AReleaseDropsOnlyAfterTwoEntersOrAfterAThirdOfASecond)
{
    struct FCase
    {
        const char* Name;
        int32 Enters;
        float SecondsBeforeRelease;
        bool bDrops;
    };
    // The times lie either side of a third of a second. At 0.1 s one enter leaves the drag going
    // and two let it drop; at 0.4 s no enter is needed, so either condition is enough by itself.
    const FCase Cases[] = {
        {"at once", 0, 0.0f, false},
        {"one enter, soon", 1, 0.1f, false},
        {"two enters, soon", 2, 0.1f, true},
        {"later", 0, 0.4f, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UTwDragScreen* Screen = MakeScreen();
        const FPointerEvent Left(EKeys::LeftMouseButton, {});
        DragDrop->StartDragDrop(MakeDrag(TEXT("A")));
        for (int32 Enter = 0; Enter < Case.Enters; ++Enter) Screen->NativeOnMouseEnter(FGeometry(), Left);
        if (Case.SecondsBeforeRelease > 0.0f) Loop.Tick(Case.SecondsBeforeRelease);
        Log.Reset();
        const FReply Reply = Screen->NativeOnMouseButtonUp(FGeometry(), Left);
        EXPECT_EQ(Reply.IsEventHandled(), Case.bDrops);
        EXPECT_EQ(Log.Contains(TEXT("release")), Case.bDrops);
        EXPECT_TRUE(DragDrop->IsDragging()) << "the content ends the drag";
        // Ended whether or not the content took the release; a drag left running would be
        // cancelled by the next case's start.
        DragDrop->EndDragDrop();
    }
}

TEST(RZCharacterCustomizationButtons, AssetButtonsPresentTheAssetAndItsIcon)
{
    URZ_CharacterCustomizationGenericButton* Button = NewObject<URZ_CharacterCustomizationGenericButton>();
    Button->IconImage = NewObject<UImage>(Button);
    URZ_BaseCustomizationAsset* Hat = NewObject<URZ_BaseCustomizationAsset>();
    // Width and height differ, so a swapped size would not pass.
    UTexture2D* HatIcon = UTexture2D::CreateTransient(64, 32);
    Hat->Icon = HatIcon;

    Button->SetNamedAssetToPresent(FName(TEXT("Hat_01")), Hat);
    EXPECT_EQ(Button->GetAssetName(), FName(TEXT("Hat_01")));
    EXPECT_EQ(Button->IconImage->GetBrushResource(), HatIcon);
    EXPECT_EQ(Button->IconImage->GetDesiredImageSize(), FVector2D(64.0, 32.0));

    URZ_BaseCustomizationAsset* NoIcon = NewObject<URZ_BaseCustomizationAsset>();
    Button->SetUnamedAssetToPresent(NoIcon);
    EXPECT_EQ(Button->GetAssetName(), NAME_None);
    EXPECT_EQ(Button->IconImage->GetBrushResource(), HatIcon) << "an asset without an icon leaves the previous image";

    // A size unlike the first icon's, so the unchanged 64 by 32 shows that only the texture was
    // replaced.
    UTexture2D* Other = UTexture2D::CreateTransient(8, 8);
    Button->SetIconImage(Other);
    EXPECT_EQ(Button->IconImage->GetBrushResource(), Other);
    EXPECT_EQ(Button->IconImage->GetDesiredImageSize(), FVector2D(64.0, 32.0)) << "set directly, the size is not matched";

    URZ_CharacterCustomizationGenericButton* Bare = NewObject<URZ_CharacterCustomizationGenericButton>();
    Bare->SetNamedAssetToPresent(FName(TEXT("Hat_02")), Hat);  // no image bound: only the name
    EXPECT_EQ(Bare->GetAssetName(), FName(TEXT("Hat_02")));
}

// Keeps each color it hears: an empty list means not yet told, and one entry means told once.
class UTwColorListener : public UObject
{
    DECLARE_CLASS(UTwColorListener, UObject)

public:
    UTwColorListener() = default;
    void Heard(FLinearColor Color) { Colors.Add(Color); }
    TArray<FLinearColor> Colors;
};
IMPLEMENT_CLASS(UTwColorListener).Function("Heard", &ThisClass::Heard, FUNC_None, {"Color"});

TEST(RZCharacterCustomizationButtons, TheColorPickerShowsItsColorAndTellsItWhenClickedAfterTheBase)
{
    URZ_CharacterCustomizationColorPicker* Picker = NewObject<URZ_CharacterCustomizationColorPicker>();
    Picker->ColorVisualizer = NewObject<UImage>(Picker);
    Picker->PickColor = FLinearColor(0.2f, 0.4f, 0.6f, 0.5f);
    Picker->SynchronizeProperties();
    EXPECT_EQ(Picker->ColorVisualizer->GetColorAndOpacity(), Picker->PickColor);

    UTwColorListener* Listener = NewObject<UTwColorListener>();
    Picker->OnSelectedColor.AddDynamic(Listener, &UTwColorListener::Heard);
    int32 BaseClicks = 0;
    // The order is checked from inside the base click: while this runs, the listener must have
    // heard nothing. The captures are locals of the test, so the picker must not be clicked after
    // it returns.
    Picker->OnClicked().AddLambda([&]() {
        ++BaseClicks;
        EXPECT_TRUE(Listener->Colors.IsEmpty()) << "the base click comes first";
    });
    Picker->HandleButtonClicked();
    // Proves that the lambda ran; without this count its check of the order could be skipped
    // unnoticed.
    EXPECT_EQ(BaseClicks, 1);
    EXPECT_EQ(Listener->Colors, TArray<FLinearColor>{Picker->PickColor});
}
