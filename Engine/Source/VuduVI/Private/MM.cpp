/*
 * Static calls that declare a user interface in immediate style, each acting on whichever
 * UMMWidget is active at that moment. A Begin call opens a panel, leaf calls add to it and End()
 * closes it; arguments go into the FMMDeclaration that the active widget keeps, and in some cases
 * straight onto the widget as well. Layout calls such as Padding() write to the pending slot,
 * while calls such as ToolTip() or MaxHeight() change the last declaration and so must directly
 * follow the widget they are meant for. Input controls first take a waiting user change by
 * identity, prefer it to the caller's value and return the result. Without an active widget,
 * declaring calls add nothing and return null or the value passed in.
 */
#include "MM.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ComboBoxString.h"
#include "Components/Slider.h"
#include "Components/EditableText.h"
#include "Components/HorizontalBox.h"
#include "Components/MenuAnchor.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WrapBox.h"
#include "MMWidget.h"
#include "MMWidgets.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

// Exposes the calls to Blueprint, with parameter names listed in signature order. The variants
// that take a TFunction are left out, since Blueprint cannot pass one; BindComboRowContent() is
// the delegate route to ComboRowContent().
IMPLEMENT_CLASS(UMM)
    .Function("BeginVerticalBox", &UMM::BeginVerticalBox, FUNC_Static | FUNC_BlueprintCallable)
    .Function("BeginHorizontalBox", &UMM::BeginHorizontalBox, FUNC_Static | FUNC_BlueprintCallable)
    .Function("BeginWrapBox", &UMM::BeginWrapBox, FUNC_Static | FUNC_BlueprintCallable, {"Key"})
    .Function("BeginBorder", &UMM::BeginBorder, FUNC_Static | FUNC_BlueprintCallable, {"Color"})
    .Function("BeginRoundedBorder", &UMM::BeginRoundedBorder, FUNC_Static | FUNC_BlueprintCallable, {"Color", "CornerRadius", "OutlineColor", "OutlineWidth"})
    .Function("BeginSizeBox", &UMM::BeginSizeBox, FUNC_Static | FUNC_BlueprintCallable, {"Width", "Height"})
    .Function("BeginButton", &UMM::BeginButton, FUNC_Static | FUNC_BlueprintCallable, {"Key"})
    .Function("BeginMenuAnchor", &UMM::BeginMenuAnchor, FUNC_Static | FUNC_BlueprintCallable, {"Key"})
    .Function("End", &UMM::End, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Padding", &UMM::Padding, FUNC_Static | FUNC_BlueprintCallable, {"Left", "Top", "Right", "Bottom"})
    .Function("PaddingHV", &UMM::PaddingHV, FUNC_Static | FUNC_BlueprintCallable, {"Horizontal", "Vertical"})
    .Function("PaddingUniform", &UMM::PaddingUniform, FUNC_Static | FUNC_BlueprintCallable, {"Uniform"})
    .Function("Fill", &UMM::Fill, FUNC_Static | FUNC_BlueprintCallable, {"Weight"})
    .Function("AutoSize", &UMM::AutoSize, FUNC_Static | FUNC_BlueprintCallable)
    .Function("HAlign", &UMM::HAlign, FUNC_Static | FUNC_BlueprintCallable, {"Alignment"})
    .Function("VAlign", &UMM::VAlign, FUNC_Static | FUNC_BlueprintCallable, {"Alignment"})
    .Function("Text", &UMM::Text, FUNC_Static | FUNC_BlueprintCallable, {"Text", "FontSize", "Color", "bWrap", "bBold"})
    .Function("Button", &UMM::Button, FUNC_Static | FUNC_BlueprintCallable, {"Label", "Key"})
    .Function("WasClicked", &UMM::WasClicked, FUNC_Static | FUNC_BlueprintCallable, {"Button"})
    .Function("EditableText", &UMM::EditableText, FUNC_Static | FUNC_BlueprintCallable, {"Key", "Text"})
    .Function("Spacer", &UMM::Spacer, FUNC_Static | FUNC_BlueprintCallable, {"Width", "Height"})
    .Function("ToolTip", &UMM::ToolTip, FUNC_Static | FUNC_BlueprintCallable, {"Text"})
    .Function("CheckBox", &UMM::CheckBox, FUNC_Static | FUNC_BlueprintCallable, {"Key", "bChecked"})
    .Function("Slider", &UMM::Slider, FUNC_Static | FUNC_BlueprintCallable, {"Key", "Value", "Min", "Max"})
    .Function("SliderLook", &UMM::SliderLook, FUNC_Static | FUNC_BlueprintCallable, {"BarColor", "HoveredBarColor", "ThumbColor", "ThumbSize", "BarThickness"})
    .Function("ComboBox", &UMM::ComboBox, FUNC_Static | FUNC_BlueprintCallable, {"Key", "Options", "Selected"})
    .Function("AddComboBox", &UMM::AddComboBox, FUNC_Static | FUNC_BlueprintCallable, {"ComboClass", "Key"})
    .Function("BindComboRowContent", &UMM::BindComboRowContent, FUNC_Static | FUNC_BlueprintCallable, {"Content"})
    .Function("ListView", &UMM::ListView, FUNC_Static | FUNC_BlueprintCallable, {"Key", "Items", "EntryClass"})
    .Function("MeasureText", &UMM::MeasureText, FUNC_Static | FUNC_BlueprintCallable, {"Text", "FontSize", "bBold"})
    .Function("TextOverflow", &UMM::TextOverflow, FUNC_Static | FUNC_BlueprintCallable, {"Policy", "bPerCharacter"})
    .Function("AddWidget", &UMM::AddWidget, FUNC_Static | FUNC_BlueprintCallable, {"WidgetClass", "Key"})
    .Function("KeyIdentity", &UMM::KeyIdentity, FUNC_Static | FUNC_BlueprintCallable, {"Key"})
    .Function("GetCurrentWidget", &UMM::GetCurrentWidget, FUNC_Static | FUNC_BlueprintCallable)
    .Function("BeginScrollBox", &UMM::BeginScrollBox, FUNC_Static | FUNC_BlueprintCallable, {"Key"})
    .Function("MaxHeight", &UMM::MaxHeight, FUNC_Static | FUNC_BlueprintCallable, {"Height"})
    .Function("RenderOpacity", &UMM::RenderOpacity, FUNC_Static | FUNC_BlueprintCallable, {"Opacity"});

namespace
{
// Common path of the Begin calls. It returns null when no widget is active, which callers must
// check before touching the declaration. An empty Key means that the caller gave the panel no key
// of its own.
UPanelWidget* Open(EMMDeclarationKind Kind, UClass* Class, const FString& Key = FString())
{
    UMMWidget* Active = UMMWidget::GetActive();
    return Active ? Active->OpenPanel(Kind, Class, Key) : nullptr;
}
}

// The box stays open after the return, so what is declared next goes inside it until End().
UPanelWidget* UMM::BeginVerticalBox()
{
    return Open(EMMDeclarationKind::VerticalBox, UVerticalBox::StaticClass());
}

UPanelWidget* UMM::BeginHorizontalBox()
{
    return Open(EMMDeclarationKind::HorizontalBox, UHorizontalBox::StaticClass());
}

UPanelWidget* UMM::BeginWrapBox(const FString& Key)
{
    return Open(EMMDeclarationKind::WrapBox, UWrapBox::StaticClass(), Key);
}

// A plain border is a rounded one with no radius and a transparent outline of zero width, so both
// kinds fill the same declaration fields.
UPanelWidget* UMM::BeginBorder(const FLinearColor& Color)
{
    return BeginRoundedBorder(Color, 0.0f, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
}

UPanelWidget* UMM::BeginRoundedBorder(const FLinearColor& Color, float CornerRadius, const FLinearColor& OutlineColor, float OutlineWidth)
{
    UPanelWidget* Border = Open(EMMDeclarationKind::Border, UBorder::StaticClass());
    // A null border means that nothing was opened. Past this check an active widget is certain,
    // which is why GetActive() is used below without another test.
    if (!Border) return nullptr;
    // The border was declared just now, so it is the last declaration. This must be read before
    // anything else is declared.
    FMMDeclaration* Declaration = UMMWidget::GetActive()->GetLastDeclaration();
    Declaration->BrushColor = Color;
    Declaration->CornerRadius = CornerRadius;
    Declaration->OutlineColor = OutlineColor;
    Declaration->OutlineWidth = OutlineWidth;
    return Border;
}

// A negative size leaves that axis free, while 0 is a real override. BeginSizeBox(200, -1) fixes
// the width at 200 and lets the content decide the height.
UPanelWidget* UMM::BeginSizeBox(float Width, float Height)
{
    USizeBox* Box = Cast<USizeBox>(Open(EMMDeclarationKind::SizeBox, USizeBox::StaticClass()));
    if (!Box) return nullptr;
    FMMDeclaration* Declaration = UMMWidget::GetActive()->GetLastDeclaration();
    // Emplace() stores the width in the declaration and returns it, so widget and declaration get
    // the same number. The clearing branch removes an override that the box may still carry.
    if (Width >= 0.0f) Box->SetWidthOverride(Declaration->WidthOverride.Emplace(Width));
    else Box->ClearWidthOverride();
    if (Height >= 0.0f) Box->SetHeightOverride(Declaration->HeightOverride.Emplace(Height));
    else Box->ClearHeightOverride();
    return Box;
}

// Content declared before End() becomes the button's content; Button() is the short form with a
// text label.
UButton* UMM::BeginButton(const FString& Key)
{
    return Cast<UButton>(Open(EMMDeclarationKind::Button, UButton::StaticClass(), Key));
}

UMenuAnchor* UMM::BeginMenuAnchor(const FString& Key)
{
    return Cast<UMenuAnchor>(Open(EMMDeclarationKind::MenuAnchor, UMenuAnchor::StaticClass(), Key));
}

// Closes the panel opened last. Every successful Begin call needs one End(), whereas ListView()
// and Button() close what they open.
void UMM::End()
{
    if (UMMWidget* Active = UMMWidget::GetActive()) Active->ClosePanel();
}

// Replaces all four margins of the pending slot, so a second call overrides the first instead of
// adding to it.
void UMM::Padding(float Left, float Top, float Right, float Bottom)
{
    if (UMMWidget* Active = UMMWidget::GetActive()) Active->GetPendingSlot().Padding = FMargin(Left, Top, Right, Bottom);
}

// PaddingHV(8, 4) gives 8 on the left and right and 4 on the top and bottom.
void UMM::PaddingHV(float Horizontal, float Vertical)
{
    Padding(Horizontal, Vertical, Horizontal, Vertical);
}

void UMM::PaddingUniform(float Uniform)
{
    Padding(Uniform, Uniform, Uniform, Uniform);
}

// Zero, negative and NaN weights all become 0, the value that AutoSize() writes.
void UMM::Fill(float Weight)
{
    if (UMMWidget* Active = UMMWidget::GetActive()) Active->GetPendingSlot().FillWeight = Weight > 0.0f ? Weight : 0.0f;
}

// Undoes an earlier Fill() on the same pending slot; the alignments and padding stay as they are.
void UMM::AutoSize()
{
    if (UMMWidget* Active = UMMWidget::GetActive()) Active->GetPendingSlot().FillWeight = 0.0f;
}

void UMM::HAlign(EHorizontalAlignment Alignment)
{
    if (UMMWidget* Active = UMMWidget::GetActive()) Active->GetPendingSlot().HAlign = Alignment;
}

void UMM::VAlign(EVerticalAlignment Alignment)
{
    if (UMMWidget* Active = UMMWidget::GetActive()) Active->GetPendingSlot().VAlign = Alignment;
}

// Only the string is set on the block here. Font size, colour, wrapping and weight are recorded in
// the declaration, and TextOverflow() can add to it right after this call.
UTextBlock* UMM::Text(const FString& Text, float FontSize, const FLinearColor& Color, bool bWrap, bool bBold)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return nullptr;
    UTextBlock* Block = Cast<UTextBlock>(Active->AddLeaf(EMMDeclarationKind::Text, UTextBlock::StaticClass(), FString()));
    if (!Block) return nullptr;
    Block->SetText(FText::FromString(Text));
    // Looked up by widget, so the fields land on this block's declaration.
    FMMDeclaration* Declaration = Active->FindDeclarationMutable(Block);
    Declaration->Text = Text;
    Declaration->FontSize = FontSize;
    Declaration->Color = Color;
    Declaration->bWrap = bWrap;
    Declaration->bBold = bBold;
    return Block;
}

// Declares a button with a label inside and returns whether it was clicked. Without a Key the
// label serves as the key, so changing the label then changes the key too.
bool UMM::Button(const FString& Label, const FString& Key)
{
    UButton* Button = BeginButton(Key.IsEmpty() ? Label : Key);
    // Returns before End(): no panel was opened, so closing one here would close the caller's.
    if (!Button) return false;
    UMMWidget* Active = UMMWidget::GetActive();
    const bool bClicked = Active->WasClicked(Button);
    // Declared between BeginButton() and End() so that the label lands inside the button.
    Text(Label, 10.0f, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), false, false);
    End();
    return bClicked;
}

bool UMM::WasClicked(const UButton* Button)
{
    UMMWidget* Active = UMMWidget::GetActive();
    return Active && Active->WasClicked(Button);
}

// Returns the text that now applies, which the caller should keep and pass in next time. If the
// caller passes "a" while an edit to "ab" is waiting, the field shows and returns "ab" and bEdited
// is set; otherwise the passed text wins.
FString UMM::EditableText(const FString& Key, const FString& Text)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return Text;
    UEditableText* Field = Cast<UEditableText>(Active->AddLeaf(EMMDeclarationKind::EditableText, UEditableText::StaticClass(), Key));
    if (!Field) return Text;
    FMMDeclaration* Declaration = Active->FindDeclarationMutable(Field);
    const TOptional<FString> Edit = Active->TakeEdit(Declaration->Identity);
    // Tests whether an edit exists, not whether it has content, so a user who empties the field
    // gets an empty string and not the old text.
    Declaration->Text = Edit ? *Edit : Text;
    Declaration->bEdited = Edit.IsSet();
    Field->SetText(FText::FromString(Declaration->Text));
    return Declaration->Text;
}

// The size goes to both the widget and its declaration, which must agree.
USpacer* UMM::Spacer(float Width, float Height)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return nullptr;
    USpacer* Spacer = Cast<USpacer>(Active->AddLeaf(EMMDeclarationKind::Spacer, USpacer::StaticClass(), FString()));
    if (!Spacer) return nullptr;
    Spacer->SetSize(FVector2D(Width, Height));
    Active->FindDeclarationMutable(Spacer)->Size = FVector2D(Width, Height);
    return Spacer;
}

// Applies to the widget declared last and does nothing if there is none yet.
void UMM::ToolTip(const FString& Text)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return;
    if (FMMDeclaration* Last = Active->GetLastDeclaration()) Last->ToolTip = Text;
}

// Declares a widget of a caller-chosen class. A null class, or one not derived from UWidget, is
// refused before anything is added.
UWidget* UMM::AddWidget(UClass* WidgetClass, const FString& Key)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active || !WidgetClass || !WidgetClass->IsChildOf(UWidget::StaticClass())) return nullptr;
    return Active->AddLeaf(EMMDeclarationKind::Widget, WidgetClass, Key);
}

// Returns 0 when no widget is active.
int32 UMM::KeyIdentity(const FString& Key)
{
    UMMWidget* Active = UMMWidget::GetActive();
    return Active ? Active->GetKeyIdentity(Key) : 0;
}

UMMWidget* UMM::GetCurrentWidget()
{
    return UMMWidget::GetActive();
}

// Like ToolTip(), but with a callback for the content. The callback is stored and not run here, so
// whatever it captures must still be valid later.
void UMM::ToolTipContent(const FString& Text, TFunction<void()> Content)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return;
    if (FMMDeclaration* Last = Active->GetLastDeclaration())
    {
        Last->ToolTip = Text;
        Last->ToolTipContent = MoveTemp(Content);
    }
}

// Returns the state that now applies: the user's change if one is waiting, otherwise bChecked. The
// caller should store the result and pass it back.
bool UMM::CheckBox(const FString& Key, bool bChecked)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return bChecked;
    UMMCheckBox* Box = Cast<UMMCheckBox>(Active->AddLeaf(EMMDeclarationKind::CheckBox, UMMCheckBox::StaticClass(), Key));
    if (!Box) return bChecked;
    FMMDeclaration* Declaration = Active->FindDeclarationMutable(Box);
    const TOptional<bool> Changed = Active->TakeCheck(Declaration->Identity);
    // Changed is an optional bool, so this asks whether a change exists and not whether it is
    // true. A user unticking the box yields a set value of false, which still overrides a bChecked
    // of true.
    Declaration->bChecked = Changed ? *Changed : bChecked;
    Declaration->bEdited = Changed.IsSet();
    Box->SetIsChecked(Declaration->bChecked);
    return Declaration->bChecked;
}

// Returns the dragged value if there is one, otherwise Value, limited to the range. The range and
// value are written only to the declaration here, not to the slider itself.
double UMM::Slider(const FString& Key, double Value, double Min, double Max)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return Value;
    USlider* Bar = Cast<USlider>(Active->AddLeaf(EMMDeclarationKind::Slider, USlider::StaticClass(), Key));
    if (!Bar) return Value;
    // A reversed range collapses onto Min: with Min 5 and Max 2 both ends become 5, and so does
    // the result. Clamping needs the ends in order.
    if (Max < Min) Max = Min;
    FMMDeclaration* Declaration = Active->FindDeclarationMutable(Bar);
    const TOptional<double> Dragged = Active->TakeValue(Declaration->Identity);
    Declaration->MinValue = Min;
    Declaration->MaxValue = Max;
    // The limit applies after the choice, so a drag made under a wider range is also brought
    // inside the current one.
    Declaration->Value = FMath::Clamp(Dragged ? *Dragged : Value, Min, Max);
    Declaration->bEdited = Dragged.IsSet();
    return Declaration->Value;
}

// Offers the caller's options and returns the chosen text. The option list is the caller's on each
// call, in contrast to AddComboBox(), where the widget owns it.
FString UMM::ComboBox(const FString& Key, const TArray<FString>& Options, const FString& Selected)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return Selected;
    UComboBoxString* Combo = Cast<UComboBoxString>(Active->AddLeaf(EMMDeclarationKind::ComboBox, UComboBoxString::StaticClass(), Key));
    if (!Combo) return Selected;
    FMMDeclaration* Declaration = Active->FindDeclarationMutable(Combo);
    Declaration->Options = Options;
    const TOptional<int32> Chosen = Active->TakeSelection(Declaration->Identity);
    // The choice is an index and the options may have changed since it was made. With two options,
    // a waiting index of 3 is ignored and Selected stands.
    Declaration->bEdited = Chosen && Options.IsValidIndex(*Chosen);
    Declaration->Text = Declaration->bEdited ? Options[*Chosen] : Selected;
    // If the text is not among the options the index is INDEX_NONE: nothing is selected in the
    // list, yet the text is still returned to the caller.
    Declaration->SelectedIndex = Options.IndexOfByKey(Declaration->Text);
    // The list is refilled before the index is set, because the index refers to the new options.
    Combo->ClearOptions();
    for (const FString& Option : Options) Combo->AddOption(Option);
    Combo->SetSelectedIndex(Declaration->SelectedIndex);
    return Declaration->Text;
}

// For combo classes that fill their own options. Data flows the other way than in ComboBox():
// options, index and text are read from the widget into the declaration.
UComboBoxString* UMM::AddComboBox(UClass* ComboClass, const FString& Key)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active || !ComboClass || !ComboClass->IsChildOf(UComboBoxString::StaticClass())) return nullptr;
    UComboBoxString* Combo = Cast<UComboBoxString>(Active->AddLeaf(EMMDeclarationKind::ComboBox, ComboClass, Key));
    if (!Combo) return nullptr;
    FMMDeclaration* Declaration = Active->FindDeclarationMutable(Combo);
    const TOptional<int32> Chosen = Active->TakeSelection(Declaration->Identity);
    // Only the fact that a choice was made is used; the index itself comes from the widget below.
    Declaration->bEdited = Chosen.IsSet();
    // Marks the options as the widget's own, to tell this declaration from one filled by
    // ComboBox().
    Declaration->bOwnOptions = true;
    Declaration->Options = Combo->Options;
    Declaration->SelectedIndex = Combo->GetSelectedIndex();
    Declaration->Text = Combo->GetSelectedOption();
    return Combo;
}

// Must follow the combo box directly. If the last declaration is of another kind, the handler is
// dropped without notice.
void UMM::OnSelectionChanged(TFunction<void(const FString& Option, int32 Index)> Handler)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return;
    FMMDeclaration* Last = Active->GetLastDeclaration();
    if (Last && Last->Kind == EMMDeclarationKind::ComboBox) Last->OnSelectionChanged = MoveTemp(Handler);
}

// Same placement rule as OnSelectionChanged(); a later call for the same combo box replaces the
// earlier content.
void UMM::ComboRowContent(TFunction<void(const FString& Option, int32 Index)> Content)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return;
    FMMDeclaration* Last = Active->GetLastDeclaration();
    if (Last && Last->Kind == EMMDeclarationKind::ComboBox) Last->RowContent = MoveTemp(Content);
}

void UMM::BindComboRowContent(const FMMComboRowContent& Content)
{
    // An unbound delegate is ignored, so it does not replace row content that was set before.
    if (!Content.IsBound()) return;
    // The lambda keeps its own copy of the delegate and checks the binding again on each run,
    // since the bound object may be gone by then.
    ComboRowContent([Content](const FString& Option, int32 Index) { Content.ExecuteIfBound(Option, Index); });
}

// Opens the list as a panel, places one entry per item and closes it again, so the caller must not
// call End() for it.
UMMListView* UMM::ListView(const FString& Key, const TArray<UObject*>& Items, UClass* EntryClass)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active || !EntryClass || !EntryClass->IsChildOf(UWidget::StaticClass())) return nullptr;
    UMMListView* List = Cast<UMMListView>(Active->OpenPanel(EMMDeclarationKind::ListView, UMMListView::StaticClass(), Key));
    if (!List) return nullptr;
    List->EntryWidgetClass = EntryClass;
    List->SetListItems(Items);
    for (UObject* Item : Items)
    {
        // An entry is known by its item, so it stays the same widget when the items are reordered.
        const FString ItemKey = Item ? Item->GetPathName() : FString(TEXT("None"));
        // Entries go into the list panel, which is still open here. A null item is placed too,
        // under the key "None".
        UWidget* Entry = Active->PlaceEntry(EntryClass, ItemKey, Item);
        // For entries bChecked means selected. The test for a non-null Item keeps null entries
        // unselected when the list has no selection.
        if (FMMDeclaration* Declaration = Entry ? Active->FindDeclarationMutable(Entry) : nullptr) Declaration->bChecked = Item && Item == List->GetSelectedItem();
    }
    Active->ClosePanel();
    return List;
}

// Reserves an area drawn by a callback. The callback is moved into the declaration and not run
// here, so its captures must outlive this call. Negative sizes become 0.
UWidget* UMM::Paint(const FString& Key, float Width, float Height, TFunction<void(const FMMDrawnRect& Rect)> Paint)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return nullptr;
    UWidget* Widget = Active->AddLeaf(EMMDeclarationKind::Paint, UMMPaintWidget::StaticClass(), Key);
    if (!Widget) return nullptr;
    FMMDeclaration* Declaration = Active->FindDeclarationMutable(Widget);
    Declaration->Size = FVector2D(FMath::Max(0.0f, Width), FMath::Max(0.0f, Height));
    Declaration->PaintCallback = MoveTemp(Paint);
    return Widget;
}

// Works only directly after Text(). Policies above 2 are stored as 2, so a 7 from Blueprint
// becomes 2.
void UMM::TextOverflow(uint8 Policy, bool bPerCharacter)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return;
    FMMDeclaration* Last = Active->GetLastDeclaration();
    if (!Last || Last->Kind != EMMDeclarationKind::Text) return;
    Last->Overflow = Policy > 2 ? 2 : Policy;
    Last->bWrapPerCharacter = bPerCharacter;
}

// Needs no active widget, unlike the declaring calls, so text can be measured before a layout is
// begun.
FVector2D UMM::MeasureText(const FString& Text, float FontSize, bool bBold)
{
    return UMMWidget::MeasureText(Text, FontSize, bBold);
}

// Works only directly after Slider(). It reuses general declaration fields: OutlineColor holds the
// hovered bar colour, OutlineWidth the bar thickness and Size the thumb size. Code reading those
// fields must therefore look at Kind first.
void UMM::SliderLook(const FLinearColor& BarColor, const FLinearColor& HoveredBarColor, const FLinearColor& ThumbColor, FVector2D ThumbSize, float BarThickness)
{
    UMMWidget* Active = UMMWidget::GetActive();
    if (!Active) return;
    FMMDeclaration* Last = Active->GetLastDeclaration();
    if (!Last || Last->Kind != EMMDeclarationKind::Slider) return;
    Last->BrushColor = BarColor;
    Last->OutlineColor = HoveredBarColor;
    Last->Color = ThumbColor;
    Last->Size = ThumbSize;
    Last->OutlineWidth = BarThickness;
    // Tells a slider whose look was set from one whose fields merely hold their defaults.
    Last->bHasLook = true;
}

// Finds its combo box by widget and not by position, so it can still be called after other widgets
// have been declared. A null or undeclared widget, or one of another kind, is ignored.
void UMM::ComboLook(const UWidget* Combo, const FMMComboLook& Look)
{
    UMMWidget* Active = UMMWidget::GetActive();
    FMMDeclaration* Declaration = Active && Combo ? Active->FindDeclarationMutable(Combo) : nullptr;
    if (Declaration && Declaration->Kind == EMMDeclarationKind::ComboBox) Declaration->ComboLook = Look;
}

// Opens a panel like the other Begin calls and needs its own End().
UMMScrollBox* UMM::BeginScrollBox(const FString& Key)
{
    return Cast<UMMScrollBox>(Open(EMMDeclarationKind::ScrollBox, UMMScrollBox::StaticClass(), Key));
}

// Call it right after BeginSizeBox(), before the content, while the size box is still the last
// declaration. A negative height removes the limit, and 0 is a real limit.
void UMM::MaxHeight(float Height)
{
    UMMWidget* Active = UMMWidget::GetActive();
    FMMDeclaration* Last = Active ? Active->GetLastDeclaration() : nullptr;
    if (!Last || Last->Kind != EMMDeclarationKind::SizeBox) return;
    USizeBox* Box = Cast<USizeBox>(Last->Widget);
    if (Height >= 0.0f)
    {
        Last->MaxHeight = Height;
        // The declaration is updated even if the cast gave no size box; only the direct call on
        // the widget is skipped.
        if (Box) Box->SetMaxDesiredHeight(Height);
    }
    else
    {
        Last->MaxHeight.Reset();
        if (Box) Box->ClearMaxDesiredHeight();
    }
}

// Limits the opacity to the range 0 to 1 before storing it in the pending slot: 1.5 becomes 1 and
// -0.2 becomes 0.
void UMM::RenderOpacity(float Opacity)
{
    // NaN is taken as fully transparent.
    if (UMMWidget* Active = UMMWidget::GetActive()) Active->GetPendingSlot().RenderOpacity = Opacity >= 0.0f ? std::min(Opacity, 1.0f) : 0.0f;
}
