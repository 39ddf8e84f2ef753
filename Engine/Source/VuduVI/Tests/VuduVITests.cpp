// The kit's record of a frame (layout, texts, slot settings, the widgets behind them), identities
// kept from frame to frame, and the user's clicks and typing carried into the next frame through an
// off-screen ImGui context.

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableText.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "ImGuiIntegration.h"
#include "MM.h"
#include "MMWidget.h"
#include "MMImmediateWidget.h"
#include "MMWidgets.h"
#include "Blueprint/IUserObjectListEntry.h"
#include "Components/ComboBoxString.h"
#include "Components/Slider.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <functional>
#include <gtest/gtest.h>

// A layout given by the test.
class UTwMMTestLayout : public UMMWidget
{
    DECLARE_CLASS(UTwMMTestLayout, UMMWidget)

public:
    std::function<void()> Layout;
    void DrawWidget_Implementation() override
    {
        if (Layout) Layout();
    }
};
IMPLEMENT_CLASS(UTwMMTestLayout);

// A list entry that shows its item's name.
class UTwMMTestEntry : public UMMWidget, public IUserObjectListEntry
{
    DECLARE_CLASS(UTwMMTestEntry, UMMWidget)

public:
    int32 ItemsSet = 0;
    void NativeOnListItemObjectSet(UObject*) override { ++ItemsSet; }
    void DrawWidget_Implementation() override
    {
        const UObject* Item = GetListItemObject();
        UMM::Text(Item ? Item->GetName() : FString(TEXT("none")), 10.0f, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), false, false);
    }
};
IMPLEMENT_CLASS(UTwMMTestEntry).Implements<UUserObjectListEntry, IUserObjectListEntry>();

// A drop-down class of the game's kind: keeps its own options.
class UTwMMTestCombo : public UComboBoxString
{
    DECLARE_CLASS(UTwMMTestCombo, UComboBoxString)
};
IMPLEMENT_CLASS(UTwMMTestCombo);

// Draws itself: a square of its area, pressed by the pointer; its press is told after the layout.
class UTwMMSelfDrawn : public UWidget, public IMMImmediateWidget
{
    DECLARE_CLASS(UTwMMSelfDrawn, UWidget)

public:
    void DrawImmediate(const FMMImmediateArea& Area) override
    {
        Areas.Add(Area);
        const float Height = Area.Height ? *Area.Height : 10.0f;
        if (ImGui::InvisibleButton("##self", ImVec2(std::max(1.0f, Area.Width), Height)) && Area.Owner)
        {
            bPressedDuringDraw = true;
            Area.Owner->DeliverAfterDraw([this] { ++Delivered; });
        }
    }
    TArray<FMMImmediateArea> Areas;
    bool bPressedDuringDraw = false;
    int32 Delivered = 0;
};
IMPLEMENT_CLASS(UTwMMSelfDrawn);

namespace
{
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);
const FLinearColor Accent(0.28f, 0.84f, 1.0f, 1.0f);

UTwMMTestLayout* MakeLayout(std::function<void()> Layout)
{
    UTwMMTestLayout* Widget = NewObject<UTwMMTestLayout>();
    Widget->AddToRoot();
    Widget->Layout = MoveTemp(Layout);
    return Widget;
}

// One frame of the off-screen context with the pointer at Mouse, the layout drawn in a window at the
// top left.
void DrawFrame(FImGuiOffscreenContext& Context, UMMWidget& Widget, ImVec2 Mouse = ImVec2(-100.0f, -100.0f), bool bMouseDown = false)
{
    Context.GetIO().MousePos = Mouse;
    Context.GetIO().MouseDown[0] = bMouseDown;
    Context.BeginFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(600.0f, 400.0f));
    ImGui::Begin("Layout", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
    Widget.DrawFrame();
    ImGui::End();
    Context.EndFrame();
}

ImVec2 CenterOf(const UMMWidget& Widget, const UWidget* Child)
{
    const TOptional<FMMDrawnRect> Rect = Widget.GetDrawnRect(Child);
    if (!Rect) return ImVec2(-100.0f, -100.0f);
    return ImVec2(float(Rect->GetCenter().X), float(Rect->GetCenter().Y));
}
}

// What a row of the debugger's kind declares: a padded horizontal box with a filled label cell and
// value cell, a border around a badge, a size box and a spacer. The record keeps the order, nesting,
// slot settings and text looks; the widgets hang in the same tree under the root box.
TEST(VuduVI, TheRecordKeepsTheLayoutTextsAndSlotSettingsInOrder)
{
    UTwMMTestLayout* Widget = MakeLayout([] {
        UMM::PaddingHV(0.0f, 4.0f);
        UMM::BeginHorizontalBox();
        UMM::Fill(0.43f);
        UMM::VAlign(EVerticalAlignment::VAlign_Top);
        UMM::Padding(0.0f, 0.0f, 10.0f, 0.0f);
        UMM::Text(TEXT("State"), 9.0f, Accent, true, false);
        UMM::ToolTip(TEXT("Loaded"));
        UMM::Fill(0.57f);
        UMM::Text(TEXT("Loaded"), 10.0f, White, true, true);
        UMM::PaddingHV(5.0f, 3.0f);
        UMM::BeginBorder(FLinearColor(0.009f, 0.013f, 0.02f, 1.0f));
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::Text(TEXT("12"), 9.0f, Accent, false, false);
        UMM::BeginSizeBox(440.0f, -1.0f);
        UMM::Spacer(8.0f, 2.0f);
        UMM::HAlign(EHorizontalAlignment::HAlign_Right);
        UMM::Text(TEXT("after"), 10.0f, White, false, false);
    });
    Widget->DrawFrame();

    const TArray<FMMDeclaration>& D = Widget->GetDeclarations();
    ASSERT_EQ(D.Num(), 8);
    const EMMDeclarationKind Kinds[] = {EMMDeclarationKind::HorizontalBox, EMMDeclarationKind::Text,   EMMDeclarationKind::Text,
                                        EMMDeclarationKind::Border,        EMMDeclarationKind::Text,   EMMDeclarationKind::SizeBox,
                                        EMMDeclarationKind::Spacer,        EMMDeclarationKind::Text};
    const int32 Parents[] = {INDEX_NONE, 0, 0, 0, 3, 0, 5, 0};
    for (int32 I = 0; I < D.Num(); ++I)
    {
        EXPECT_EQ(D[I].Kind, Kinds[I]) << I;
        EXPECT_EQ(D[I].Parent, Parents[I]) << I;
    }
    EXPECT_EQ(D[0].Padding, FMargin(0.0f, 4.0f));
    EXPECT_EQ(D[1].FillWeight, 0.43f);
    EXPECT_EQ(D[1].VAlign, EVerticalAlignment::VAlign_Top);
    EXPECT_EQ(D[1].Padding, FMargin(0.0f, 0.0f, 10.0f, 0.0f));
    EXPECT_EQ(D[1].ToolTip, TEXT("Loaded"));
    EXPECT_EQ(D[1].FontSize, 9.0f);
    EXPECT_TRUE(D[1].bWrap);
    EXPECT_FALSE(D[1].bBold);
    EXPECT_EQ(D[2].FillWeight, 0.57f);
    EXPECT_TRUE(D[2].bBold);
    // Settings apply to the next widget only.
    EXPECT_EQ(D[2].Padding, FMargin());
    EXPECT_EQ(D[2].VAlign, EVerticalAlignment::VAlign_Fill);
    EXPECT_EQ(D[3].Padding, FMargin(5.0f, 3.0f));
    EXPECT_EQ(D[3].BrushColor, FLinearColor(0.009f, 0.013f, 0.02f, 1.0f));
    EXPECT_EQ(D[4].VAlign, EVerticalAlignment::VAlign_Center);
    EXPECT_EQ(D[5].WidthOverride, TOptional<float>(440.0f));
    EXPECT_FALSE(D[5].HeightOverride.IsSet());
    EXPECT_EQ(D[6].Size, FVector2D(8.0, 2.0));
    // The size box closed itself after its one child, so the last text is back in the row.
    EXPECT_EQ(D[7].HAlign, EHorizontalAlignment::HAlign_Right);

    // The widgets form the same tree.
    UPanelWidget* Row = Cast<UPanelWidget>(D[0].Widget);
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Widget->GetRootWidget()->GetClass(), UVerticalBox::StaticClass());
    EXPECT_EQ(Cast<UPanelWidget>(Widget->GetRootWidget())->GetChildAt(0), Row);
    EXPECT_EQ(Row->GetChildrenCount(), 5);
    EXPECT_EQ(Cast<UBorder>(D[3].Widget)->GetContent(), D[4].Widget);
    EXPECT_EQ(Cast<UTextBlock>(D[4].Widget)->GetText().ToString(), TEXT("12"));
    EXPECT_EQ(Cast<USizeBox>(D[5].Widget)->WidthOverride, 440.0f);
    EXPECT_EQ(Widget->FindText(TEXT("Loaded")), &D[2]);
    Widget->RemoveFromRoot();
}

// The widget tree follows the record in every frame while the layout changes: rows come, go and
// change places (keyed buttons among them), a border's one child is another widget, a panel loses
// all of its children. The widgets that come again in their places keep their slots.
TEST(VuduVI, TheWidgetTreeIsTheRecordEveryFrameWhileTheLayoutChanges)
{
    // Each frame: the keys of the first panel's texts, the second panel's, and the border's child.
    struct FFrame
    {
        std::vector<const char*> First;
        std::vector<const char*> Second;
        bool bBorderHoldsAText = true;
    };
    const FFrame Frames[] = {
        {{"a", "b", "c"}, {"d"}, true},
        {{"a", "b", "c"}, {"d"}, true},
        {{"a", "c"}, {"d", "b"}, false},
        {{"c", "a", "e"}, {}, true},
        {{}, {"a", "b", "c", "d"}, false},
        {{"a", "b", "c"}, {"d"}, true},
    };
    const FFrame* Current = &Frames[0];
    UTwMMTestLayout* Widget = MakeLayout([&Current] {
        UMM::BeginVerticalBox();
        for (const char* Key : Current->First) UMM::Text(FString(Key), 10.0f, White, false, false);
        for (const char* Key : Current->First) UMM::Button(FString(Key), FString(Key));
        UMM::End();
        UMM::BeginHorizontalBox();
        for (const char* Key : Current->Second) UMM::Text(FString(Key), 10.0f, White, false, false);
        for (const char* Key : Current->Second) UMM::Button(FString(Key), FString(Key));
        UMM::End();
        UMM::BeginBorder(Accent);
        if (Current->bBorderHoldsAText) UMM::Text(TEXT("inside"), 10.0f, White, false, false);
        else UMM::Spacer(4.0f, 4.0f);
    });
    // Every panel of the record holds exactly its declared children, in order, each in its own slot.
    const auto ExpectTreeIsTheRecord = [Widget](int32 Frame) {
        const TArray<FMMDeclaration>& D = Widget->GetDeclarations();
        const auto ExpectChildren = [&](const UPanelWidget* Panel, const TArray<int32>& Children, const char* Where) {
            ASSERT_NE(Panel, nullptr) << Frame << " " << Where;
            ASSERT_EQ(Panel->GetChildrenCount(), Children.Num()) << Frame << " " << Where;
            for (int32 I = 0; I < Children.Num(); ++I)
            {
                const UWidget* Child = D[Children[I]].Widget;
                EXPECT_EQ(Panel->GetChildAt(I), Child) << Frame << " " << Where << " " << I;
                EXPECT_TRUE(Child->Slot && Child->Slot->Parent == Panel && Child->GetParent() == Panel) << Frame << " " << Where << " " << I;
            }
        };
        ExpectChildren(Cast<UPanelWidget>(Widget->GetRootWidget()), Widget->GetChildren(INDEX_NONE), "root");
        for (int32 Index = 0; Index < D.Num(); ++Index)
        {
            if (const UPanelWidget* Panel = Cast<UPanelWidget>(D[Index].Widget)) ExpectChildren(Panel, Widget->GetChildren(Index), "panel");
        }
    };
    TArray<const UPanelSlot*> FirstSlots;
    for (int32 Frame = 0; Frame < int32(std::size(Frames)); ++Frame)
    {
        Current = &Frames[Frame];
        Widget->DrawFrame();
        ExpectTreeIsTheRecord(Frame);
        const TArray<FMMDeclaration>& D = Widget->GetDeclarations();
        const TArray<int32> First = Widget->GetChildren(0);
        ASSERT_EQ(First.Num(), int32(2 * Current->First.size())) << Frame;
        if (Frame == 0)
        {
            for (int32 Child : First) FirstSlots.Add(D[Child].Widget->Slot.Get());
        }
        if (Frame == 1)
        {
            // The same layout again: the same widgets in the same slots.
            ASSERT_EQ(First.Num(), FirstSlots.Num());
            for (int32 I = 0; I < First.Num(); ++I) EXPECT_EQ(D[First[I]].Widget->Slot.Get(), FirstSlots[I]) << I;
        }
    }
    Widget->RemoveFromRoot();
}

// A keyed button is the same widget from frame to frame even when rows before it come and go; an
// unkeyed widget is known by its place. Keys are numbered from 1 as first seen and keep their
// number; a widget no longer declared is let go.
TEST(VuduVI, KeyedWidgetsKeepTheirIdentityWhenRowsBeforeThemDisappear)
{
    int32 Rows = 3;
    bool bExtra = true;
    TArray<UButton*> Buttons;
    UWidget* Extra = nullptr;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        Buttons.Reset();
        UMM::BeginVerticalBox();
        for (int32 Row = 0; Row < Rows; ++Row) UMM::Text(FString::Printf(TEXT("Row %d"), Row), 10.0f, White, false, false);
        for (const TCHAR* Key : {TEXT("Rock_07"), TEXT("Tree")})
        {
            Buttons.Add(UMM::BeginButton(Key));
            UMM::Text(Key, 10.0f, White, false, false);
            UMM::End();
        }
        if (bExtra) Extra = UMM::Spacer(1.0f, 1.0f);
        UMM::End();
    });
    Widget->DrawFrame();
    ASSERT_EQ(Buttons.Num(), 2);
    UButton* Rock = Buttons[0];
    UButton* Tree = Buttons[1];
    UWidget* LastRow = Widget->GetDeclarations()[1 + 2].Widget;
    EXPECT_EQ(Widget->GetKeyIdentity(TEXT("Rock_07")), 1);
    EXPECT_EQ(Widget->GetKeyIdentity(TEXT("Tree")), 2);
    EXPECT_EQ(Widget->GetKeyIdentity(TEXT("New")), 3);

    Rows = 1;
    bExtra = false;
    Widget->DrawFrame();
    EXPECT_EQ(Buttons[0], Rock);
    EXPECT_EQ(Buttons[1], Tree);
    EXPECT_EQ(Widget->GetKeyIdentity(TEXT("Tree")), 2);
    // The spacer is gone from the tree; the first row is the same text block as before.
    EXPECT_EQ(Widget->FindDeclaration(Extra), nullptr);
    EXPECT_EQ(Extra->GetParent(), nullptr);
    Rows = 3;
    Widget->DrawFrame();
    EXPECT_NE(Widget->GetDeclarations()[3].Widget, LastRow) << "a row let go is made anew";
    EXPECT_EQ(Buttons[0], Rock);

    // Two keys alike in one panel are two widgets.
    UTwMMTestLayout* Twice = MakeLayout([&] {
        Buttons.Reset();
        Buttons.Add(UMM::BeginButton(TEXT("Same")));
        UMM::End();
        Buttons.Add(UMM::BeginButton(TEXT("Same")));
        UMM::End();
    });
    Twice->DrawFrame();
    EXPECT_NE(Buttons[0], Buttons[1]);
    Widget->RemoveFromRoot();
    Twice->RemoveFromRoot();
}

// Outside a drawing pass the calls do nothing.
TEST(VuduVI, CallsOutsideADrawingPassDoNothing)
{
    EXPECT_EQ(UMM::BeginVerticalBox(), nullptr);
    EXPECT_EQ(UMM::Text(TEXT("x"), 10.0f, White, false, false), nullptr);
    EXPECT_FALSE(UMM::Button(TEXT("x"), FString()));
    EXPECT_EQ(UMM::EditableText(TEXT("k"), TEXT("kept")), TEXT("kept"));
    EXPECT_EQ(UMM::KeyIdentity(TEXT("k")), 0);
    EXPECT_TRUE(UMM::CheckBox(TEXT("c"), true));
    EXPECT_EQ(UMM::Slider(TEXT("s"), 0.25, 0.0, 1.0), 0.25);
    EXPECT_EQ(UMM::ComboBox(TEXT("o"), {TEXT("a"), TEXT("b")}, TEXT("b")), TEXT("b"));
    EXPECT_EQ(UMM::ListView(TEXT("l"), {}, UTwMMTestEntry::StaticClass()), nullptr);
    // Measuring needs no drawing pass: fixed-width characters scaled from 13 pixels, bold a pixel wider.
    EXPECT_EQ(UMM::MeasureText(TEXT("Type"), 13.0f, false), FVector2D(28.0, 13.0));
    EXPECT_EQ(UMM::MeasureText(TEXT("Type"), 6.5f, true), FVector2D(15.0, 6.5));
    EXPECT_EQ(UMM::MeasureText(FString(), 10.0f, true).X, 0.0);
    EXPECT_EQ(UMM::Paint(TEXT("p"), 4.0f, 4.0f, [](const FMMDrawnRect&) {}), nullptr);
    UMM::End();
    EXPECT_EQ(UMM::GetCurrentWidget(), nullptr);
}

// A click (press and release over the button) shows as clicked in exactly the next frame's
// declarations, and the button's OnClicked handlers hear of it; a click on the other button does
// not count for this one. A disabled button takes no click.
TEST(VuduVI, AClickIsReportedInTheNextFrameOnly)
{
    FImGuiOffscreenContext Context;
    TArray<bool> Clicks;
    UButton* Other = nullptr;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        UMM::Text(TEXT("Title"), 12.0f, White, false, true);
        UMM::BeginHorizontalBox();
        Clicks.Add(UMM::Button(TEXT("Run"), FString()));
        UMM::Spacer(20.0f, 1.0f);
        Other = UMM::BeginButton(TEXT("Other"));
        UMM::Text(TEXT("Other"), 10.0f, White, false, false);
        UMM::End();
        UMM::End();
    });
    DrawFrame(Context, *Widget);
    const FMMDeclaration* RunText = Widget->FindText(TEXT("Run"));
    ASSERT_NE(RunText, nullptr);
    UWidget* RunButton = Widget->GetDeclarations()[RunText->Parent].Widget;
    const ImVec2 At = CenterOf(*Widget, RunButton);
    ASSERT_GT(At.x, 0.0f);

    Clicks.Reset();
    DrawFrame(Context, *Widget, At, true);
    DrawFrame(Context, *Widget, At, false);
    DrawFrame(Context, *Widget, At, false);
    DrawFrame(Context, *Widget, At, false);
    EXPECT_EQ(Clicks, (TArray<bool>{false, false, true, false}));

    // The other button's click is its own.
    Clicks.Reset();
    const ImVec2 OtherAt = CenterOf(*Widget, Other);
    ASSERT_GT(OtherAt.x, At.x);
    DrawFrame(Context, *Widget, OtherAt, true);
    DrawFrame(Context, *Widget, OtherAt, false);
    DrawFrame(Context, *Widget, OtherAt, false);
    EXPECT_EQ(Clicks, (TArray<bool>{false, false, false}));
    EXPECT_TRUE(Widget->FindDeclaration(Other)->bClicked);

    RunButton->SetIsEnabled(false);
    Clicks.Reset();
    DrawFrame(Context, *Widget, At, true);
    DrawFrame(Context, *Widget, At, false);
    DrawFrame(Context, *Widget, At, false);
    EXPECT_EQ(Clicks, (TArray<bool>{false, false, false}));
    Widget->RemoveFromRoot();
}

// A widget that draws itself gets its slot's width and its size box's height, takes the pointer
// there, and its handler runs once the whole layout is drawn.
TEST(VuduVI, AWidgetThatDrawsItselfGetsItsAreaAndDeliversAfterTheLayout)
{
    FImGuiOffscreenContext Context;
    UTwMMSelfDrawn* Boxed = nullptr;
    UTwMMSelfDrawn* Loose = nullptr;
    int32 DeliveredWhenLayoutEnded = -1;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        UMM::BeginSizeBox(120.0f, 30.0f);
        Boxed = Cast<UTwMMSelfDrawn>(UMM::AddWidget(UTwMMSelfDrawn::StaticClass(), TEXT("boxed")));
        Loose = Cast<UTwMMSelfDrawn>(UMM::AddWidget(UTwMMSelfDrawn::StaticClass(), TEXT("loose")));
        UMM::Text(TEXT("after"), 10.0f, White, false, false);
        if (Boxed) DeliveredWhenLayoutEnded = Boxed->Delivered;
    });
    DrawFrame(Context, *Widget);
    ASSERT_NE(Boxed, nullptr);
    ASSERT_NE(Loose, nullptr);
    ASSERT_EQ(Boxed->Areas.Num(), 1);
    EXPECT_EQ(Boxed->Areas[0].Owner, Widget);
    EXPECT_FLOAT_EQ(Boxed->Areas[0].Width, 120.0f);
    EXPECT_EQ(Boxed->Areas[0].Height, TOptional<float>(30.0f));
    ASSERT_EQ(Loose->Areas.Num(), 1);
    EXPECT_FALSE(Loose->Areas[0].Height.IsSet());
    EXPECT_GT(Loose->Areas[0].Width, 120.0f) << "the window's width";
    const TOptional<FMMDrawnRect> Rect = Widget->GetDrawnRect(Boxed);
    ASSERT_TRUE(Rect.IsSet());
    EXPECT_NEAR(Rect->GetSize().Y, 30.0, 0.5);

    const ImVec2 At = CenterOf(*Widget, Boxed);
    DrawFrame(Context, *Widget, At, true);
    DrawFrame(Context, *Widget, At, false);
    EXPECT_TRUE(Boxed->bPressedDuringDraw);
    EXPECT_FALSE(Loose->bPressedDuringDraw);
    EXPECT_EQ(Boxed->Delivered, 1);
    // The handler waited for the layout: the next frame's declarations saw it, not the frame's own.
    DrawFrame(Context, *Widget);
    EXPECT_EQ(DeliveredWhenLayoutEnded, 1);
    Widget->RemoveFromRoot();
}

// Typing into a field reaches the next frame's declaration: the layout gets the typed text back
// and keeps it by handing it in again; a layout that hands in something else shows that.
TEST(VuduVI, TypingIntoAFieldComesBackInTheNextFrame)
{
    FImGuiOffscreenContext Context;
    FString Line = TEXT("ab");
    FString Answered;
    UWidget* Field = nullptr;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        UMM::BeginSizeBox(300.0f, -1.0f);
        Answered = UMM::EditableText(TEXT("Input"), Line);
        Field = UMM::GetCurrentWidget()->GetLastDeclaration()->Widget;
    });
    DrawFrame(Context, *Widget);
    ASSERT_NE(Field, nullptr);
    const ImVec2 At = CenterOf(*Widget, Field);
    ASSERT_GT(At.x, 0.0f);
    DrawFrame(Context, *Widget, At, true);
    DrawFrame(Context, *Widget, At, false);
    Context.GetIO().AddInputCharacter('c');
    DrawFrame(Context, *Widget, At, false);
    EXPECT_EQ(Answered, TEXT("ab")) << "the typing is drawn in this frame and declared in the next";
    DrawFrame(Context, *Widget, At, false);
    EXPECT_EQ(Answered, TEXT("abc"));
    const FMMDeclaration* Declared = Widget->FindDeclaration(Field);
    ASSERT_NE(Declared, nullptr);
    EXPECT_TRUE(Declared->bEdited);
    EXPECT_EQ(Cast<UEditableText>(Field)->GetText().ToString(), TEXT("abc"));
    // Without typing the layout's own text stands.
    Line = TEXT("set");
    DrawFrame(Context, *Widget, At, false);
    EXPECT_EQ(Answered, TEXT("set"));
    EXPECT_FALSE(Widget->FindDeclaration(Field)->bEdited);
    Widget->RemoveFromRoot();
}


namespace
{
// A press and release at At over three frames, then one more frame for the change to be declared.
void ClickAt(FImGuiOffscreenContext& Context, UMMWidget& Widget, ImVec2 At)
{
    DrawFrame(Context, Widget, At, true);
    DrawFrame(Context, Widget, At, false);
    DrawFrame(Context, Widget, At, false);
}
}

// Check boxes, sliders and drop-downs are recorded with what the layout gave them; the user's change
// comes back as the answer of the next frame's declaration (and only then), and a layout that hands
// the answer back in keeps it.
TEST(VuduVI, ChoicesTheUserMakesComeBackInTheNextFrame)
{
    FImGuiOffscreenContext Context;
    bool bChecked = false;
    double Value = 0.5;
    FString Choice = TEXT("Low");
    TArray<FString> Heard;
    UWidget* Box = nullptr;
    UWidget* Bar = nullptr;
    UWidget* Combo = nullptr;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        UMM::BeginVerticalBox();
        bChecked = UMM::CheckBox(TEXT("toggle"), bChecked);
        Box = UMM::GetCurrentWidget()->GetLastDeclaration()->Widget;
        UMM::BeginSizeBox(200.0f, 24.0f);
        Value = UMM::Slider(TEXT("opacity"), Value, 0.0, 2.0);
        Bar = UMM::GetCurrentWidget()->GetLastDeclaration()->Widget;
        UMM::SliderLook(Accent, White, Accent, FVector2D(10.0, 18.0), 5.0f);
        UMM::BeginSizeBox(200.0f, -1.0f);
        Choice = UMM::ComboBox(TEXT("cadence"), {TEXT("Low"), TEXT("Mid"), TEXT("High")}, Choice);
        Combo = UMM::GetCurrentWidget()->GetLastDeclaration()->Widget;
        UMM::OnSelectionChanged([&](const FString& Option, int32 Index) { Heard.Add(FString::Printf(TEXT("%s@%d"), *Option, Index)); });
        UMM::End();
    });
    DrawFrame(Context, *Widget);
    const FMMDeclaration* Declared = Widget->FindDeclaration(Box);
    ASSERT_NE(Declared, nullptr);
    EXPECT_EQ(Declared->Kind, EMMDeclarationKind::CheckBox);
    EXPECT_FALSE(Declared->bChecked);
    Declared = Widget->FindDeclaration(Bar);
    ASSERT_NE(Declared, nullptr);
    EXPECT_EQ(Declared->Kind, EMMDeclarationKind::Slider);
    EXPECT_EQ(Declared->Value, 0.5);
    EXPECT_EQ(Declared->MaxValue, 2.0);
    EXPECT_TRUE(Declared->bHasLook);
    EXPECT_EQ(Declared->Size, FVector2D(10.0, 18.0));
    EXPECT_EQ(Declared->OutlineWidth, 5.0f);
    Declared = Widget->FindDeclaration(Combo);
    ASSERT_NE(Declared, nullptr);
    EXPECT_EQ(Declared->Kind, EMMDeclarationKind::ComboBox);
    EXPECT_EQ(Declared->Options, (TArray<FString>{TEXT("Low"), TEXT("Mid"), TEXT("High")}));
    EXPECT_EQ(Declared->SelectedIndex, 0);
    EXPECT_EQ(Cast<UComboBoxString>(Combo)->GetSelectedOption(), TEXT("Low"));

    // The check box.
    const TOptional<FMMDrawnRect> BoxRect = Widget->GetDrawnRect(Box);
    ASSERT_TRUE(BoxRect.IsSet());
    ClickAt(Context, *Widget, CenterOf(*Widget, Box));
    EXPECT_TRUE(bChecked);
    EXPECT_TRUE(Widget->FindDeclaration(Box)->bEdited);
    EXPECT_TRUE(Cast<UMMCheckBox>(Box)->IsChecked());
    DrawFrame(Context, *Widget);
    EXPECT_TRUE(bChecked) << "the layout keeps what it was answered";
    EXPECT_FALSE(Widget->FindDeclaration(Box)->bEdited);

    // The slider: a press at its right end drags it to the top of its range.
    const TOptional<FMMDrawnRect> BarRect = Widget->GetDrawnRect(Bar);
    ASSERT_TRUE(BarRect.IsSet());
    ClickAt(Context, *Widget, ImVec2(float(BarRect->Max.X) - 1.0f, float(BarRect->GetCenter().Y)));
    EXPECT_NEAR(Value, 2.0, 0.05);
    // A layout value outside the range is held inside it.
    Value = 7.0;
    DrawFrame(Context, *Widget);
    EXPECT_EQ(Value, 2.0);

    // The drop-down: open it, then pick its third option.
    const TOptional<FMMDrawnRect> ComboRect = Widget->GetDrawnRect(Combo);
    ASSERT_TRUE(ComboRect.IsSet());
    ClickAt(Context, *Widget, CenterOf(*Widget, Combo));
    const float Line = ImGui::GetTextLineHeightWithSpacing();
    const ImVec2 Third(float(ComboRect->Min.X) + 20.0f, float(ComboRect->Max.Y) + ImGui::GetStyle().WindowPadding.y + Line * 2.5f);
    DrawFrame(Context, *Widget, Third, true);
    DrawFrame(Context, *Widget, Third, false);
    EXPECT_EQ(Heard, (TArray<FString>{TEXT("High@2")})) << "the handler hears the choice once the layout is drawn";
    DrawFrame(Context, *Widget, Third, false);
    EXPECT_EQ(Choice, TEXT("High"));
    EXPECT_EQ(Widget->FindDeclaration(Combo)->SelectedIndex, 2);
    EXPECT_EQ(Cast<UComboBoxString>(Combo)->GetSelectedOption(), TEXT("High"));
    Widget->RemoveFromRoot();
}

// A drop-down widget of the game's own class keeps its options; a choice selects the option on the
// widget and reaches its handler; while its list is drawn open the widget says so.
TEST(VuduVI, ADropDownOfItsOwnClassKeepsItsOptionsAndHearsTheChoice)
{
    FImGuiOffscreenContext Context;
    FString Heard;
    UComboBoxString* Combo = nullptr;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        UMM::BeginSizeBox(220.0f, -1.0f);
        Combo = UMM::AddComboBox(UTwMMTestCombo::StaticClass(), TEXT("quick"));
        UMM::OnSelectionChanged([&](const FString& Option, int32) { Heard = Option; });
    });
    DrawFrame(Context, *Widget);
    ASSERT_NE(Combo, nullptr);
    EXPECT_EQ(Combo->GetClass(), UTwMMTestCombo::StaticClass());
    Combo->AddOption(TEXT("__first__"));
    Combo->AddOption(TEXT("Rock_07"));
    Combo->SetSelectedIndex(0);
    DrawFrame(Context, *Widget);
    EXPECT_EQ(Widget->FindDeclaration(Combo)->Options.Num(), 2);
    EXPECT_EQ(Widget->FindDeclaration(Combo)->Text, TEXT("__first__"));
    const TOptional<FMMDrawnRect> Rect = Widget->GetDrawnRect(Combo);
    ASSERT_TRUE(Rect.IsSet());
    EXPECT_FALSE(Combo->IsOpen());
    ClickAt(Context, *Widget, CenterOf(*Widget, Combo));
    EXPECT_TRUE(Combo->IsOpen()) << "the drawn list is open";
    const ImVec2 Second(float(Rect->Min.X) + 20.0f, float(Rect->Max.Y) + ImGui::GetStyle().WindowPadding.y + ImGui::GetTextLineHeightWithSpacing() * 1.5f);
    DrawFrame(Context, *Widget, Second, true);
    DrawFrame(Context, *Widget, Second, false);
    EXPECT_EQ(Heard, TEXT("Rock_07"));
    EXPECT_EQ(Combo->GetSelectedIndex(), 1);
    DrawFrame(Context, *Widget);
    EXPECT_FALSE(Combo->IsOpen()) << "a choice closes the list";
    EXPECT_EQ(Widget->FindDeclaration(Combo)->Text, TEXT("Rock_07"));
    EXPECT_EQ(UMM::AddComboBox(UTwMMTestEntry::StaticClass(), TEXT("x")), nullptr) << "not a drop-down class";
    Widget->RemoveFromRoot();
}

// A drop-down given row content keeps it in its record; each row of its open list, and its button
// for the selected option, is declared through the content with the option's text and place, and a
// click on a row so drawn chooses that option.
TEST(VuduVI, ADropDownsRowsAreDrawnThroughItsRowContent)
{
    UMM::ComboRowContent([](const FString&, int32) {});

    FImGuiOffscreenContext Context;
    TArray<FString> Drawn;
    FString Heard;
    FString Late;
    UComboBoxString* Combo = nullptr;
    UComboBoxString* Plain = nullptr;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        UMM::BeginVerticalBox();
        UMM::BeginSizeBox(220.0f, -1.0f);
        Combo = UMM::AddComboBox(UTwMMTestCombo::StaticClass(), TEXT("rows"));
        UMM::ComboRowContent([&](const FString& Option, int32 Index) {
            Drawn.Add(FString::Printf(TEXT("%s@%d"), *Option, Index));
            UMM::BeginHorizontalBox();
            UMM::Spacer(24.0f, 24.0f);
            UMM::Text(TEXT("Row ") + Option, 10.0f, Accent, false, false);
            UMM::End();
        });
        UMM::OnSelectionChanged([&](const FString& Option, int32) { Heard = Option; });
        if (!Late.IsEmpty() && Combo->GetOptionCount() == 3) Combo->AddOption(Late);
        Plain = UMM::AddComboBox(UTwMMTestCombo::StaticClass(), TEXT("plain"));
        UMM::End();
    });
    Widget->DrawFrame();
    ASSERT_NE(Combo, nullptr);
    for (const TCHAR* Option : {TEXT("__first__"), TEXT("Rock_07"), TEXT("Pine_02")}) Combo->AddOption(Option);
    Combo->SetSelectedIndex(0);
    Plain->AddOption(TEXT("a"));
    Widget->DrawFrame();
    EXPECT_TRUE(Drawn.IsEmpty()) << "rows are declared as they are drawn or asked for";
    ASSERT_TRUE(bool(Widget->FindDeclaration(Combo)->RowContent));
    EXPECT_FALSE(bool(Widget->FindDeclaration(Plain)->RowContent));
    EXPECT_EQ(Widget->GetComboRowView(Plain, 0), nullptr) << "no row content";
    EXPECT_EQ(Widget->GetComboRowView(Combo, 3), nullptr) << "no such option";

    struct FRowCase
    {
        int32 Index;
        const TCHAR* Expected;
    };
    for (const FRowCase& Case : {FRowCase{1, TEXT("Row Rock_07")}, FRowCase{2, TEXT("Row Pine_02")}, FRowCase{INDEX_NONE, TEXT("Row __first__")}})
    {
        UMMCallbackView* Row = Widget->GetComboRowView(Combo, Case.Index);
        ASSERT_NE(Row, nullptr) << Case.Index;
        ASSERT_EQ(Row->GetDeclarations().Num(), 3) << Case.Index;
        EXPECT_EQ(Row->GetDeclarations()[1].Kind, EMMDeclarationKind::Spacer);
        EXPECT_EQ(Row->GetDeclarations()[2].Text, Case.Expected) << Case.Index;
        EXPECT_EQ(Row->GetDeclarations()[2].Color, Accent);
    }
    EXPECT_EQ(Drawn, (TArray<FString>{TEXT("Rock_07@1"), TEXT("Pine_02@2"), TEXT("__first__@0")}));

    // Drawn: the button shows the selected option's row; open, every option's row.
    Drawn.Reset();
    DrawFrame(Context, *Widget);
    EXPECT_EQ(Drawn, (TArray<FString>{TEXT("__first__@0")}));
    ClickAt(Context, *Widget, CenterOf(*Widget, Combo));
    Drawn.Reset();
    DrawFrame(Context, *Widget);
    EXPECT_EQ(Drawn, (TArray<FString>{TEXT("__first__@0"), TEXT("Rock_07@1"), TEXT("Pine_02@2"), TEXT("__first__@0")}));
    UMMCallbackView* Second = Widget->GetComboRowView(Combo, 1);
    ASSERT_NE(Second, nullptr);
    const TOptional<FMMDrawnRect> SecondText = Second->GetDrawnRect(Second->GetDeclarations()[2].Widget);
    ASSERT_TRUE(SecondText.IsSet()) << "the row's content was drawn in the open list";
    const TOptional<FMMDrawnRect> ButtonRect = Widget->GetDrawnRect(Combo);
    ASSERT_TRUE(ButtonRect.IsSet());
    EXPECT_GT(SecondText->Min.Y, ButtonRect->Max.Y) << "below the button";
    EXPECT_GE(SecondText->GetSize().Y, 1.0);
    const ImVec2 At(float(SecondText->GetCenter().X), float(SecondText->GetCenter().Y));
    DrawFrame(Context, *Widget, At, true);
    DrawFrame(Context, *Widget, At, false);
    EXPECT_EQ(Heard, TEXT("Rock_07")) << "a click on the row's content chooses it";
    EXPECT_EQ(Combo->GetSelectedIndex(), 1);
    Drawn.Reset();
    DrawFrame(Context, *Widget);
    EXPECT_EQ(Drawn, (TArray<FString>{TEXT("Rock_07@1")})) << "closed, the button shows the chosen row";

    // Options the layout gives the drop-down after placing it are in the same pass's record.
    Late = TEXT("Late_09");
    Widget->DrawFrame();
    EXPECT_EQ(Widget->FindDeclaration(Combo)->Options.Num(), 4);
    EXPECT_EQ(Widget->FindDeclaration(Combo)->Text, TEXT("Rock_07"));
    ASSERT_NE(Widget->GetComboRowView(Combo, 3), nullptr);
    EXPECT_EQ(Widget->GetComboRowView(Combo, 3)->GetDeclarations()[2].Text, TEXT("Row Late_09"));
    Widget->RemoveFromRoot();
}

// A list view makes one entry per item and gives each its item; an entry stays the same widget
// when the items are reordered, and a click on an entry selects its item and reaches the list's
// handler after the layout is drawn.
TEST(VuduVI, AListViewShowsAnEntryPerItemAndHearsClicksOnThem)
{
    FImGuiOffscreenContext Context;
    TArray<UObject*> Items;
    for (int32 Count = 0; Count < 3; ++Count)
    {
        UObject* Item = NewObject<UTwMMTestLayout>();
        Item->AddToRoot();
        Items.Add(Item);
    }
    TArray<UObject*> Clicked;
    UMMListView* List = nullptr;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        UMM::Fill(1.0f);
        List = UMM::ListView(TEXT("rows"), Items, UTwMMTestEntry::StaticClass());
        if (List && !List->OnItemClicked) List->OnItemClicked = [&](UObject* Item) { Clicked.Add(Item); };
        UMM::Text(TEXT("after"), 10.0f, White, false, false);
    });
    DrawFrame(Context, *Widget);
    ASSERT_NE(List, nullptr);
    const TArray<int32> Entries = Widget->GetChildren(0);
    ASSERT_EQ(Entries.Num(), 3);
    EXPECT_EQ(Widget->GetDeclarations()[0].Kind, EMMDeclarationKind::ListView);
    EXPECT_EQ(Widget->GetDeclarations()[0].FillWeight, 1.0f);
    EXPECT_EQ(Widget->GetChildren(INDEX_NONE).Num(), 2) << "the list closed after its entries";
    UWidget* EntryB = Widget->GetDeclarations()[Entries[1]].Widget;
    ASSERT_NE(Cast<UTwMMTestEntry>(EntryB), nullptr);
    EXPECT_EQ(Cast<UTwMMTestEntry>(EntryB)->GetListItemObject(), Items[1]);
    EXPECT_NE(Cast<UTwMMTestEntry>(EntryB)->FindText(Items[1]->GetName()), nullptr);
    EXPECT_EQ(List->GetEntryWidgetFromItem(Items[1]), EntryB);

    Items.Swap(0, 1);
    DrawFrame(Context, *Widget);
    EXPECT_EQ(Widget->GetDeclarations()[Widget->GetChildren(0)[0]].Widget, EntryB);
    EXPECT_EQ(Cast<UTwMMTestEntry>(EntryB)->ItemsSet, 1) << "an entry is given its item once";

    ClickAt(Context, *Widget, CenterOf(*Widget, EntryB));
    EXPECT_EQ(Clicked, (TArray<UObject*>{Items[0]}));
    EXPECT_EQ(List->GetSelectedItem(), Items[0]);
    EXPECT_TRUE(Widget->FindDeclaration(EntryB)->bChecked) << "the selected item's entry shows selected";
    // An item that leaves the list takes the selection with it.
    Items.RemoveAt(0);
    DrawFrame(Context, *Widget);
    EXPECT_EQ(List->GetSelectedItem(), nullptr);
    for (UObject* Item : Items) Item->RemoveFromRoot();
    Widget->RemoveFromRoot();
}

// A paint widget takes its size and has its callback draw at its place each frame it is drawn; a
// rich tool tip declares its content through the kit when asked (and when it shows); a text's
// overflow policy is recorded.
TEST(VuduVI, PaintCallbacksRichToolTipsAndTextOverflowAreKept)
{
    FImGuiOffscreenContext Context;
    TArray<FMMDrawnRect> Painted;
    int32 TipDraws = 0;
    UWidget* Canvas = nullptr;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        UMM::BeginVerticalBox();
        UMM::Padding(4.0f, 4.0f, 0.0f, 0.0f);
        Canvas = UMM::Paint(TEXT("glyph"), 24.0f, 20.0f, [&](const FMMDrawnRect& Rect) { Painted.Add(Rect); });
        UMM::ToolTipContent(TEXT("Glyph"), [&] {
            ++TipDraws;
            UMM::Text(TEXT("Heading"), 10.0f, Accent, false, false);
            UMM::Text(TEXT("Body line"), 9.0f, White, true, false);
        });
        UMM::BeginSizeBox(40.0f, -1.0f);
        UMM::Text(TEXT("A long label that does not fit"), 9.0f, White, false, false);
        UMM::TextOverflow(2, true);
        UMM::End();
    });
    Widget->DrawFrame();
    EXPECT_TRUE(Painted.IsEmpty()) << "nothing is painted without a drawing";
    EXPECT_EQ(Widget->GetDesiredSize(Canvas), FVector2D(28.0, 24.0));
    const FMMDeclaration* Declared = Widget->FindDeclaration(Canvas);
    ASSERT_NE(Declared, nullptr);
    EXPECT_EQ(Declared->Kind, EMMDeclarationKind::Paint);
    EXPECT_EQ(Declared->ToolTip, TEXT("Glyph"));
    const FMMDeclaration* Long = Widget->FindText(TEXT("A long label that does not fit"));
    ASSERT_NE(Long, nullptr);
    EXPECT_EQ(Long->Overflow, 2);
    EXPECT_TRUE(Long->bWrapPerCharacter);

    UMMCallbackView* Tip = Widget->GetToolTipView(Canvas);
    ASSERT_NE(Tip, nullptr);
    EXPECT_EQ(TipDraws, 1);
    ASSERT_EQ(Tip->GetDeclarations().Num(), 2);
    EXPECT_EQ(Tip->GetDeclarations()[0].Text, TEXT("Heading"));
    EXPECT_EQ(Widget->GetToolTipView(Widget->GetDeclarations()[0].Widget), nullptr) << "a widget without a rich tip has no view";

    DrawFrame(Context, *Widget);
    ASSERT_EQ(Painted.Num(), 1);
    EXPECT_EQ(Painted[0].GetSize(), FVector2D(24.0, 20.0));
    const int32 Before = TipDraws;
    DrawFrame(Context, *Widget, CenterOf(*Widget, Canvas));
    EXPECT_EQ(TipDraws, Before + 1) << "hovering shows the tip, declaring its content";
    EXPECT_EQ(Painted.Num(), 2);
    Widget->RemoveFromRoot();
}

namespace
{
const FScriptNameEntry KitNames[] = {
    {"UMMWidget", "DrawWidget", EScriptName::Override},
    {"UMMWidget", "DrawFrame", EScriptName::Function},
    {"UMMWidget", "GetKeyIdentity", EScriptName::Function},
    {"UMM", "BeginVerticalBox", EScriptName::Function},
    {"UMM", "BeginHorizontalBox", EScriptName::Function},
    {"UMM", "BeginWrapBox", EScriptName::Function},
    {"UMM", "BeginBorder", EScriptName::Function},
    {"UMM", "BeginRoundedBorder", EScriptName::Function},
    {"UMM", "BeginSizeBox", EScriptName::Function},
    {"UMM", "BeginButton", EScriptName::Function},
    {"UMM", "BeginMenuAnchor", EScriptName::Function},
    {"UMM", "End", EScriptName::Function},
    {"UMM", "Padding", EScriptName::Function},
    {"UMM", "PaddingHV", EScriptName::Function},
    {"UMM", "PaddingUniform", EScriptName::Function},
    {"UMM", "Fill", EScriptName::Function},
    {"UMM", "AutoSize", EScriptName::Function},
    {"UMM", "HAlign", EScriptName::Function},
    {"UMM", "VAlign", EScriptName::Function},
    {"UMM", "Text", EScriptName::Function},
    {"UMM", "Button", EScriptName::Function},
    {"UMM", "WasClicked", EScriptName::Function},
    {"UMM", "EditableText", EScriptName::Function},
    {"UMM", "Spacer", EScriptName::Function},
    {"UMM", "ToolTip", EScriptName::Function},
    {"UMM", "CheckBox", EScriptName::Function},
    {"UMM", "Slider", EScriptName::Function},
    {"UMM", "SliderLook", EScriptName::Function},
    {"UMM", "ComboBox", EScriptName::Function},
    {"UMM", "AddComboBox", EScriptName::Function},
    {"UMM", "BindComboRowContent", EScriptName::Function},
    {"UMM", "ListView", EScriptName::Function},
    {"UMM", "TextOverflow", EScriptName::Function},
    {"UMM", "MeasureText", EScriptName::Function},
    {"UMMCheckBox", "IsChecked", EScriptName::Function},
    {"UMMListView", "GetSelectedItem", EScriptName::Function},
    {"UMMListView", "ScrollToTop", EScriptName::Function},
    {"UMM", "AddWidget", EScriptName::Function},
    {"UMM", "KeyIdentity", EScriptName::Function},
    {"UMM", "GetCurrentWidget", EScriptName::Function},
    {"UMenuAnchor", "Open", EScriptName::Function},
    {"UMenuAnchor", "Close", EScriptName::Function},
    {"UMenuAnchor", "IsOpen", EScriptName::Function},
    {"UMenuAnchor", "MenuClass", EScriptName::Property},
    {"UWrapBox", "SetInnerSlotPadding", EScriptName::Function},
    {"UWrapBox", "SetWrapSize", EScriptName::Function},
    {"USpacer", "SetSize", EScriptName::Function},
    {"USizeBox", "SetWidthOverride", EScriptName::Function},
    {"USizeBox", "SetMaxDesiredHeight", EScriptName::Function},
    {"UMM", "BeginScrollBox", EScriptName::Function},
    {"UMM", "MaxHeight", EScriptName::Function},
    {"UMM", "RenderOpacity", EScriptName::Function},
    {"UMMScrollBox", "GetScrollOffset", EScriptName::Function},
    {"UMMScrollBox", "GetScrollOffsetOfEnd", EScriptName::Function},
    {"UMMScrollBox", "SetScrollOffset", EScriptName::Function},
    {"UMMScrollBox", "ScrollToStart", EScriptName::Function},
};

const char* const LayoutScript = R"(
class UScriptPanel : UMMWidget
{
    UPROPERTY() int Clicks = 0;
    void DrawWidget() override
    {
        FLinearColor White;
        White.R = 1; White.G = 1; White.B = 1; White.A = 1;
        MM::PaddingUniform(8);
        MM::BeginVerticalBox();
        MM::Text("Panel", 12, White, false, true);
        MM::Fill(1);
        MM::BeginHorizontalBox();
        if (MM::Button("Run", "")) Clicks += 1;
        MM::HAlign(EHorizontalAlignment::HAlign_Right);
        MM::Spacer(4, 4);
        MM::ToolTip("gap");
        MM::End();
        MM::BeginBorder(White);
        MM::Text("In border", 9, White, true, false);
    }
}
)";
}

TEST(VuduVI, EveryNameTheKitGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(KitNames), TArray<FString>());
}

// A script subclass's layout declares through the kit and is drawn; its button's click comes back
// to the script in the next frame.
TEST(VuduVI, AScriptLayoutDeclaresAndHearsItsClicks)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("KitLayout"), TEXT("KitLayout.as"), LayoutScript));
    UClass* PanelClass = Host.FindScriptClass(TEXT("UScriptPanel"));
    ASSERT_NE(PanelClass, nullptr);
    UMMWidget* Panel = NewObject<UMMWidget>(GetTransientPackage(), PanelClass);
    Panel->AddToRoot();

    FImGuiOffscreenContext Context;
    DrawFrame(Context, *Panel);
    const TArray<FMMDeclaration>& D = Panel->GetDeclarations();
    ASSERT_EQ(D.Num(), 8);
    EXPECT_EQ(D[0].Kind, EMMDeclarationKind::VerticalBox);
    EXPECT_EQ(D[0].Padding, FMargin(8.0f));
    EXPECT_EQ(D[1].Text, TEXT("Panel"));
    EXPECT_TRUE(D[1].bBold);
    EXPECT_EQ(D[2].Kind, EMMDeclarationKind::HorizontalBox);
    EXPECT_EQ(D[2].FillWeight, 1.0f);
    EXPECT_EQ(D[3].Kind, EMMDeclarationKind::Button);
    EXPECT_EQ(D[5].Kind, EMMDeclarationKind::Spacer);
    EXPECT_EQ(D[5].ToolTip, TEXT("gap"));
    EXPECT_EQ(D[5].HAlign, EHorizontalAlignment::HAlign_Right);
    EXPECT_EQ(D[6].Kind, EMMDeclarationKind::Border);
    EXPECT_EQ(D[6].Parent, 0);
    EXPECT_EQ(D[7].Parent, 6);
    EXPECT_TRUE(D[7].bWrap);
    ASSERT_TRUE(Panel->GetDrawnRect(D[3].Widget).IsSet()) << "the layout was drawn";

    const ImVec2 At = CenterOf(*Panel, D[3].Widget);
    DrawFrame(Context, *Panel, At, true);
    DrawFrame(Context, *Panel, At, false);
    DrawFrame(Context, *Panel, At, false);
    EXPECT_EQ(*PanelClass->FindPropertyByName(TEXT("Clicks"))->ContainerPtrToValuePtr<int32>(Panel), 1);
    Panel->RemoveFromRoot();
}

namespace
{
const char* const RowsScript = R"(
class UScriptRows : UMMWidget
{
    void DrawWidget() override
    {
        array<FString> Options = {"Low", "High"};
        MM::BeginSizeBox(200, -1);
        MM::ComboBox("cadence", Options, "High");
        FMMComboRowContent Rows;
        Rows.BindUFunction(this, FName("DrawRow"));
        MM::BindComboRowContent(Rows);
    }
    void DrawRow(const FString&in Option, int Index)
    {
        FLinearColor White;
        White.R = 1; White.G = 1; White.B = 1; White.A = 1;
        MM::Text(Option + " #" + Index, 10, White, false, false);
    }
}
)";
}

// A script gives a drop-down its row content with a method of its own, and the rows show what it
// declares.
TEST(VuduVI, AScriptDrawsADropDownsRows)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("KitRows"), TEXT("KitRows.as"), RowsScript));
    UClass* RowsClass = Host.FindScriptClass(TEXT("UScriptRows"));
    ASSERT_NE(RowsClass, nullptr);
    UMMWidget* Panel = NewObject<UMMWidget>(GetTransientPackage(), RowsClass);
    Panel->AddToRoot();
    FImGuiOffscreenContext Context;
    DrawFrame(Context, *Panel);
    const TArray<FMMDeclaration>& D = Panel->GetDeclarations();
    ASSERT_EQ(D.Num(), 2);
    EXPECT_EQ(D[1].Kind, EMMDeclarationKind::ComboBox);
    ASSERT_TRUE(bool(D[1].RowContent));
    for (const auto& [Index, Expected] : {std::pair{0, TEXT("Low #0")}, std::pair{INDEX_NONE, TEXT("High #1")}})
    {
        UMMCallbackView* Row = Panel->GetComboRowView(D[1].Widget, Index);
        ASSERT_NE(Row, nullptr) << Index;
        ASSERT_EQ(Row->GetDeclarations().Num(), 1) << Index;
        EXPECT_EQ(Row->GetDeclarations()[0].Text, Expected) << Index;
    }
    Panel->RemoveFromRoot();
}

// A size box with a largest height records it (and gives it its widget); a scroll box inside shows
// what fits in that height less the paddings between, scrolls the rest with the wheel and goes back
// to the start when asked. Content that fits takes its own height and does not scroll.
TEST(VuduVI, AScrollBoxInALimitedSizeBoxScrollsWhatDoesNotFit)
{
    EXPECT_EQ(UMM::BeginScrollBox(TEXT("outside")), nullptr) << "nothing outside a drawing pass";
    UMM::MaxHeight(10.0f);
    UMM::RenderOpacity(0.5f);

    FImGuiOffscreenContext Context;
    int32 Rows = 30;
    UMMScrollBox* Box = nullptr;
    UWidget* Limited = nullptr;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        Limited = UMM::BeginSizeBox(200.0f, -1.0f);
        UMM::MaxHeight(100.0f);
        UMM::BeginBorder(FLinearColor(0.009f, 0.013f, 0.02f, 1.0f));
        UMM::PaddingUniform(4.0f);
        Box = UMM::BeginScrollBox(TEXT("rows"));
        UMM::BeginVerticalBox();
        for (int32 Row = 0; Row < Rows; ++Row) UMM::Text(FString::Printf(TEXT("Row %d"), Row), 10.0f, White, false, false);
        UMM::End();
        UMM::End();
        UMM::Text(TEXT("after"), 10.0f, White, false, false);
    });
    DrawFrame(Context, *Widget);
    ASSERT_NE(Box, nullptr);
    const FMMDeclaration* SizeBox = Widget->FindDeclaration(Limited);
    ASSERT_NE(SizeBox, nullptr);
    EXPECT_EQ(SizeBox->MaxHeight, TOptional<float>(100.0f));
    EXPECT_FALSE(SizeBox->HeightOverride.IsSet());
    EXPECT_TRUE(Cast<USizeBox>(Limited)->bOverride_MaxDesiredHeight);
    EXPECT_EQ(Cast<USizeBox>(Limited)->MaxDesiredHeight, 100.0f);
    const FMMDeclaration* Scroll = Widget->FindDeclaration(Box);
    ASSERT_NE(Scroll, nullptr);
    EXPECT_EQ(Scroll->Kind, EMMDeclarationKind::ScrollBox);
    EXPECT_EQ(Scroll->Padding, FMargin(4.0f));
    EXPECT_EQ(Widget->GetDeclarations()[Scroll->Parent].Kind, EMMDeclarationKind::Border);
    EXPECT_EQ(Widget->GetChildren(INDEX_NONE).Num(), 2) << "the scroll box closed at its End, the size box after its one child";
    EXPECT_EQ(Cast<UPanelWidget>(Box)->GetChildrenCount(), 1);

    DrawFrame(Context, *Widget);
    DrawFrame(Context, *Widget);
    const TOptional<FMMDrawnRect> Shown = Widget->GetDrawnRect(Box);
    const TOptional<FMMDrawnRect> Outer = Widget->GetDrawnRect(Limited);
    ASSERT_TRUE(Shown.IsSet());
    ASSERT_TRUE(Outer.IsSet());
    // A padding is its gap and the line spacing after it.
    const float Spacing = ImGui::GetStyle().ItemSpacing.y;
    EXPECT_NEAR(Shown->GetSize().Y, 100.0 - 8.0 - 2.0 * Spacing, 0.5) << "the largest height less the padding of 4 above and below";
    EXPECT_NEAR(Outer->GetSize().Y, 100.0, 0.5);
    EXPECT_NEAR(Shown->GetSize().X, 192.0, 0.5);
    EXPECT_GT(Box->GetScrollOffsetOfEnd(), 200.0f) << "30 rows are far taller than the room";
    EXPECT_EQ(Box->GetScrollOffset(), 0.0f);

    // The wheel over the box scrolls it; the next frame keeps the offset; asking for the start resets it.
    Context.GetIO().MouseWheel = -2.0f;
    DrawFrame(Context, *Widget, ImVec2(float(Shown->GetCenter().X), float(Shown->GetCenter().Y)));
    Context.GetIO().MouseWheel = 0.0f;
    DrawFrame(Context, *Widget, ImVec2(float(Shown->GetCenter().X), float(Shown->GetCenter().Y)));
    const float Scrolled = Box->GetScrollOffset();
    EXPECT_GT(Scrolled, 0.0f);
    Box->SetScrollOffset(1.0e6f);
    DrawFrame(Context, *Widget);
    DrawFrame(Context, *Widget);
    EXPECT_EQ(Box->GetScrollOffset(), Box->GetScrollOffsetOfEnd()) << "an offset past the end stops at the end";
    Box->ScrollToStart();
    DrawFrame(Context, *Widget);
    DrawFrame(Context, *Widget);
    EXPECT_EQ(Box->GetScrollOffset(), 0.0f);

    // Content that fits keeps its own height and has nothing to scroll.
    Rows = 2;
    DrawFrame(Context, *Widget);
    DrawFrame(Context, *Widget);
    const TOptional<FMMDrawnRect> Short = Widget->GetDrawnRect(Box);
    ASSERT_TRUE(Short.IsSet());
    EXPECT_LT(Short->GetSize().Y, 60.0);
    EXPECT_GT(Short->GetSize().Y, 20.0);
    EXPECT_EQ(Box->GetScrollOffsetOfEnd(), 0.0f);
    Widget->RemoveFromRoot();
}

// A scroll box below other rows of a fixed-height box gets what they leave; a largest height set on
// a widget that is not a size box is ignored.
TEST(VuduVI, AScrollBoxTakesWhatItsSiblingsLeaveOfAFixedHeight)
{
    FImGuiOffscreenContext Context;
    UMMScrollBox* Box = nullptr;
    UWidget* Header = nullptr;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        UMM::BeginSizeBox(180.0f, 150.0f);
        UMM::BeginVerticalBox();
        UMM::BeginSizeBox(-1.0f, 40.0f);
        Header = UMM::Spacer(10.0f, 40.0f);
        UMM::MaxHeight(5.0f);
        Box = UMM::BeginScrollBox(TEXT("rest"));
        for (int32 Row = 0; Row < 40; ++Row) UMM::Text(FString::Printf(TEXT("Line %d"), Row), 10.0f, White, false, false);
        UMM::End();
        UMM::End();
    });
    for (int32 Frame = 0; Frame < 3; ++Frame) DrawFrame(Context, *Widget);
    ASSERT_NE(Box, nullptr);
    EXPECT_FALSE(Widget->FindDeclaration(Header)->MaxHeight.IsSet());
    const TOptional<FMMDrawnRect> Shown = Widget->GetDrawnRect(Box);
    ASSERT_TRUE(Shown.IsSet());
    const float Spacing = ImGui::GetStyle().ItemSpacing.y;
    EXPECT_NEAR(Shown->GetSize().Y, 150.0 - 40.0 - Spacing, 1.0);
    EXPECT_GT(Box->GetScrollOffsetOfEnd(), 0.0f);
    Widget->RemoveFromRoot();
}

namespace
{
// Whether the last off-screen frame drew a vertex of exactly that colour.
bool DrewColour(ImU32 Colour)
{
    const ImDrawData* Data = ImGui::GetDrawData();
    if (!Data) return false;
    for (int32 List = 0; List < Data->CmdListsCount; ++List)
    {
        for (const ImDrawVert& Vertex : Data->CmdLists[List]->VtxBuffer)
        {
            if (Vertex.col == Colour) return true;
        }
    }
    return false;
}
}

// Render opacity is a slot setting of the next widget: it is recorded (held within 0 to 1), and the
// widget and what it holds are drawn faded (fills, outlines and texts), while its sibling is not.
TEST(VuduVI, RenderOpacityFadesAWidgetAndWhatItHolds)
{
    FImGuiOffscreenContext Context;
    UWidget* Faded = nullptr;
    UWidget* Solid = nullptr;
    UTwMMTestLayout* Widget = MakeLayout([&] {
        UMM::BeginVerticalBox();
        UMM::RenderOpacity(0.5f);
        Faded = UMM::BeginRoundedBorder(FLinearColor(1.0f, 0.0f, 0.0f, 1.0f), 0.0f, FLinearColor(1.0f, 1.0f, 0.0f, 1.0f), 1.0f);
        UMM::Text(TEXT("faded"), 10.0f, FLinearColor(0.0f, 0.0f, 1.0f, 1.0f), false, false);
        Solid = UMM::BeginBorder(FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));
        UMM::Text(TEXT("solid"), 10.0f, FLinearColor(1.0f, 0.0f, 1.0f, 1.0f), false, false);
        UMM::RenderOpacity(7.0f);
        UMM::Spacer(1.0f, 1.0f);
        UMM::RenderOpacity(-1.0f);
        UMM::Spacer(1.0f, 1.0f);
        UMM::End();
    });
    DrawFrame(Context, *Widget);
    const TArray<FMMDeclaration>& D = Widget->GetDeclarations();
    ASSERT_EQ(D.Num(), 7);
    EXPECT_EQ(Widget->FindDeclaration(Faded)->RenderOpacity, 0.5f);
    EXPECT_EQ(Widget->FindText(TEXT("faded"))->RenderOpacity, 1.0f) << "the setting is the next widget's only";
    EXPECT_EQ(Widget->FindDeclaration(Solid)->RenderOpacity, 1.0f);
    EXPECT_EQ(D[5].RenderOpacity, 1.0f);
    EXPECT_EQ(D[6].RenderOpacity, 0.0f);

    // Borders fill where they were drawn the frame before: the second frame shows them.
    DrawFrame(Context, *Widget);
    EXPECT_TRUE(DrewColour(IM_COL32(255, 0, 0, 128))) << "the faded fill";
    EXPECT_FALSE(DrewColour(IM_COL32(255, 0, 0, 255)));
    EXPECT_TRUE(DrewColour(IM_COL32(255, 255, 0, 128))) << "the faded outline";
    EXPECT_TRUE(DrewColour(IM_COL32(0, 0, 255, 128))) << "the text inside is faded with it";
    EXPECT_FALSE(DrewColour(IM_COL32(0, 0, 255, 255)));
    EXPECT_TRUE(DrewColour(IM_COL32(0, 255, 0, 255))) << "the sibling is drawn whole";
    EXPECT_TRUE(DrewColour(IM_COL32(255, 0, 255, 255)));
    Widget->RemoveFromRoot();
}
