#include "RZ_ConsoleViewWidget.h"

#include "Components/Button.h"
#include "Components/MenuAnchor.h"
#include "Components/Spacer.h"
#include "Components/WrapBox.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleView.h"
#include "RZ_ConsoleWidgetClasses.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(URZ_ConsoleView)
    .Property("Console", &ThisClass::Console, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("SuggestionRegion", &ThisClass::SuggestionRegion, CPF_BlueprintVisible | CPF_Transient)
    .Property("HistoryRegion", &ThisClass::HistoryRegion, CPF_BlueprintVisible | CPF_Transient)
    .Property("Preferences", &ThisClass::Preferences, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Function("BindPreferences", &ThisClass::BindPreferences, FUNC_BlueprintCallable, {"Anchor", "Button"})
    .Function("CreatePreferencesContent", &ThisClass::CreatePreferencesContent, FUNC_BlueprintCallable)
    .Function("HandlePreferencesClicked", &ThisClass::HandlePreferencesClicked, FUNC_BlueprintCallable)
    .Function("IsPreferencesOpen", &ThisClass::IsPreferencesOpen, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetCommonCommands", &ThisClass::GetCommonCommands, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetCommonShortcut", &ThisClass::GetCommonShortcut, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Id"})
    .Function("GetFavouriteShortcut", &ThisClass::GetFavouriteShortcut, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"SlotIndex"})
    .Function("GetUIToggleShortcut", &ThisClass::GetUIToggleShortcut, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Toggle"})
    .Function("GetUIToggleLabel", &ThisClass::GetUIToggleLabel, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Toggle"})
    .Function("GetOutputColor", &ThisClass::GetOutputColor, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Level"})
    .Function("GetRecordOutput", &ThisClass::GetRecordOutput, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Record", "Offset", "Length"})
    .Function("LayoutToolbar", &ThisClass::LayoutToolbar, FUNC_BlueprintCallable, {"Toolbar", "AlignmentGap", "Width"})
    .Event("ToggleUI", &ThisClass::ToggleUI_Implementation, FUNC_BlueprintEvent | FUNC_BlueprintCallable, {"Toggle"});
IMPLEMENT_CLASS(URZ_ConsoleInputLayer)
    .Property("FocusTarget", &ThisClass::FocusTarget, CPF_BlueprintVisible | CPF_Transient)
    .Property("bIsModal", &ThisClass::bIsModal, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
IMPLEMENT_CLASS(URZ_ConsolePreferences)
    .Function("GetView", &ThisClass::GetView, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetConsole", &ThisClass::GetConsole, FUNC_BlueprintCallable | FUNC_BlueprintPure);

void URZ_ConsoleView::BindPreferences(UMenuAnchor* Anchor, UButton* Button)
{
    if (Anchor)
    {
        Preferences = Anchor;
        TWeakObjectPtr<URZ_ConsoleView> WeakThis(this);
        Anchor->OnGetUserMenuContent = [WeakThis]() -> UWidget* {
            URZ_ConsoleView* This = WeakThis.Get();
            return This ? This->CreatePreferencesContent() : nullptr;
        };
    }
    // Binding again each frame keeps one binding.
    if (Button) Button->OnClicked.AddUniqueDynamic(this, &URZ_ConsoleView::HandlePreferencesClicked);
}

UWidget* URZ_ConsoleView::CreatePreferencesContent()
{
    if (!Preferences || !Console || !Console->IsViewOpen()) return nullptr;
    UClass* Class = Preferences->MenuClass.Get();
    if (!Class || !Class->IsChildOf(URZ_ConsolePreferences::StaticClass())) Class = URZ_ConsolePreferences::StaticClass();
    URZ_ConsolePreferences* Content = NewObject<URZ_ConsolePreferences>(Preferences, Class);
    Content->SetOwningLocalPlayer(GetOwningLocalPlayer());
    Content->View = this;
    return Content;
}

void URZ_ConsoleView::HandlePreferencesClicked()
{
    if (!Preferences || !Console || !Console->IsViewOpen()) return;
    if (Preferences->ShouldOpenDueToClick()) Preferences->Open(true);
    else
    {
        Preferences->Close();
        // The input line takes the keyboard back.
        if (Console->InputWidget) Console->InputWidget->RequestKeyboardFocus();
    }
}

bool URZ_ConsoleView::IsPreferencesOpen() const
{
    return Preferences && Preferences->IsOpen();
}

TArray<FRZ_ConsoleCommonCommand> URZ_ConsoleView::GetCommonCommands() const
{
    return RZ_Console::GetCommonCommands();
}

FString URZ_ConsoleView::GetCommonShortcut(FName Id) const
{
    return FRZ_ConsoleCommands::GetCommonShortcut(Id.ToString());
}

FString URZ_ConsoleView::GetFavouriteShortcut(int32 SlotIndex) const
{
    return FRZ_ConsoleCommands::GetFavouriteShortcut(SlotIndex);
}

FString URZ_ConsoleView::GetUIToggleShortcut(ERZ_ConsoleUIToggle Toggle) const
{
    return FRZ_ConsoleCommands::GetToggleShortcut(Toggle);
}

FString URZ_ConsoleView::GetUIToggleLabel(ERZ_ConsoleUIToggle Toggle) const
{
    return FRZ_ConsoleCommands::GetToggleLabel(Toggle);
}

FLinearColor URZ_ConsoleView::GetOutputColor(ERZ_ConsoleOutputLevel Level) const
{
    return RZ_Console::GetOutputColor(Level);
}

FRZ_ConsoleOutputMessage URZ_ConsoleView::GetRecordOutput(const FRZ_ConsoleRecord& Record, int32 Offset, int32 Length) const
{
    return RZ_Console::GetRecordOutput(Record, Offset, Length);
}

float URZ_ConsoleView::LayoutToolbar(UWrapBox* Toolbar, USpacer* AlignmentGap, float Width)
{
    if (!Toolbar || !IsValid(Toolbar)) return 0.0f;
    static constexpr float Gap = 6.0f;
    const float WrapSize = std::max(Width, 1.0f);
    Toolbar->SetExplicitWrapSize(true);
    if (Toolbar->WrapSize != WrapSize) Toolbar->SetWrapSize(WrapSize);
    if (Toolbar->InnerSlotPadding != FVector2D(Gap, 4.0)) Toolbar->SetInnerSlotPadding(FVector2D(Gap, 4.0));

    // The children's sizes as the kit last measured them; the gap's own is set below.
    TArray<UWidget*> Shown;
    int32 Count = 0;
    float Sum = 0.0f;
    float Tallest = 0.0f;
    for (int32 Index = 0; Index < Toolbar->GetChildrenCount(); ++Index)
    {
        UWidget* Child = Toolbar->GetChildAt(Index);
        if (!Child || Child->GetVisibility() == ESlateVisibility::Collapsed) continue;
        ++Count;
        Shown.Add(Child);
        if (Child == AlignmentGap) continue;
        const FVector2D Size = GetDesiredSize(Child);
        Sum += float(Size.X);
        Tallest = std::max(Tallest, float(Size.Y));
    }
    if (AlignmentGap && IsValid(AlignmentGap))
    {
        const float GapWidth = Count == 0 ? 0.0f : std::floor(std::max(0.0f, WrapSize - Sum - float(Count - 1) * Gap));
        if (AlignmentGap->GetSize() != FVector2D(GapWidth, 0.0)) AlignmentGap->SetSize(FVector2D(GapWidth, 0.0));
    }
    TArray<FVector2D> Sizes;
    for (UWidget* Child : Shown) Sizes.Add(Child == AlignmentGap ? AlignmentGap->GetSize() : GetDesiredSize(Child));
    const float Desired = float(Toolbar->Arrange(Sizes, WrapSize).DesiredSize.Y);
    return std::max(0.0f, Desired - Tallest);
}

void URZ_ConsoleView::ToggleUI(uint8 Toggle)
{
    if (!ProcessEventWithArgs(this, TEXT("ToggleUI"), Toggle).WasCalled()) ToggleUI_Implementation(Toggle);
}

void URZ_ConsoleView::ToggleUI_Implementation(uint8 Toggle)
{
    if (Console && Toggle <= static_cast<uint8>(ERZ_ConsoleUIToggle::Groups)) Console->ToggleUI(static_cast<ERZ_ConsoleUIToggle>(Toggle));
}

void URZ_ConsoleView::ReleaseSlateResources(bool bReleaseChildren)
{
    if (FocusCheck.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(FocusCheck);
    FocusCheck.Reset();
    bFocusWithin = false;
    if (Preferences) Preferences->Close();
    SuggestionRegion = nullptr;
    HistoryRegion = nullptr;
    Super::ReleaseSlateResources(bReleaseChildren);
}

bool URZ_ConsoleView::IsInputFocused() const
{
    return Console && Console->InputWidget && Console->InputWidget->bHasKeyboardFocus;
}

bool URZ_ConsoleView::HandlePreviewKeyDown(const FInputChord& Chord, bool bRepeat)
{
    if (!Console || !Console->IsViewOpen() || IsPreferencesOpen()) return false;
    if (!IsInputFocused() && !Console->IsToggleConsoleKey(Chord))
    {
        // The keyboard is on another of the view's widgets: Escape brings it back to the line.
        if (Chord.Key != FKey(TEXT("Escape"))) return false;
        if (Console->InputWidget) Console->InputWidget->RequestKeyboardFocus();
        return true;
    }
    return Console->HandleViewKey(Chord, bRepeat);
}

bool URZ_ConsoleView::HandleMouseButtonDown()
{
    if (!Console || !Console->IsViewOpen()) return false;
    if (Console->InputWidget) Console->InputWidget->RequestKeyboardFocus();
    return true;
}

void URZ_ConsoleView::NoteFocusWithin(bool bFocused)
{
    const bool bLeft = bFocusWithin && !bFocused;
    bFocusWithin = bFocused;
    if (!bLeft || !Console || !Console->IsViewOpen() || !URZ_ConsoleEditorSettings::Get()->bAutoCloseOnFocusLost || FocusCheck.IsValid()) return;
    TWeakObjectPtr<URZ_ConsoleView> WeakThis(this);
    FocusCheck = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([WeakThis](float) {
        if (URZ_ConsoleView* This = WeakThis.Get()) This->RunFocusCheck();
        return false;
    }));
}

void URZ_ConsoleView::RunFocusCheck()
{
    FocusCheck.Reset();
    if (!URZ_ConsoleEditorSettings::Get()->bAutoCloseOnFocusLost || IsPreferencesOpen() || bFocusWithin) return;
    if (Console && Console->IsViewOpen() && Console->View == this) Console->CloseViewRestoringFocus(false);
}

bool URZ_ConsolePreferences::HandleKeyDown(const FInputChord& Chord)
{
    URZ_ConsoleView* Owner = View.Get();
    URZ_ConsoleSubsystem* Console = GetConsole();
    if (Chord.Key != FKey(TEXT("Escape")) || !Owner || !Console || !Console->IsViewOpen() || !Owner->IsPreferencesOpen()) return false;
    Owner->Preferences->Close();
    if (Console->InputWidget) Console->InputWidget->RequestKeyboardFocus();
    return true;
}

void URZ_ConsoleInputLayer::NativeOnDeactivated()
{
    // Deactivated while its view is open (not by the console's own closing): the view closes.
    URZ_ConsoleView* RootView = Cast<URZ_ConsoleView>(GetRootWidget());
    URZ_ConsoleSubsystem* Console = RootView ? RootView->Console.Get() : nullptr;
    if (Console && Console->IsViewOpen() && Console->InputLayer == this) Console->CloseView();
}

URZ_ConsoleSubsystem* URZ_ConsolePreferences::GetConsole() const
{
    const URZ_ConsoleView* Owner = View.Get();
    return Owner ? Owner->Console.Get() : nullptr;
}
