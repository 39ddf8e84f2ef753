/*
 * Builds the debug menu screen, with a panel for each provider spread over two columns and a
 * button per headline that shows or hides the panel. CreatePage makes and initialises the page,
 * after which ToggleDebugMenuVisibility either takes it off the viewport or rebuilds the panels
 * from the subsystem's providers and shows it. System buttons outlive a rebuild and are matched to
 * the new panels by headline. While the page is showing, the subsystem's removal delegate runs
 * PruneDataPanels, and NativeTick refreshes the panels at an interval.
 */
#include "Debug/TarnwickUWDebugMenuPage.h"

#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/RichTextBlock.h"
#include "Components/VerticalBox.h"
#include "DebugMenu/TarnwickDebugMenuSubsystem.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

// Dynamic delegates find their handler by name through reflection, so OnCloseButtonClicked and
// OnHideAllButtonClicked have to stay registered here for the click bindings in
// NativeOnInitialized to work. Entries marked CPF_Edit are settings, while the transient ones are
// runtime state that is not saved.
IMPLEMENT_CLASS(UTarnwickUWDebugMenuPage)
    .Property("OwningPlayer", &ThisClass::OwningPlayer, CPF_Transient)
    .Property("LeftVerticalBox", &ThisClass::LeftVerticalBox, CPF_Transient)
    .Property("RightVerticalBox", &ThisClass::RightVerticalBox, CPF_Transient)
    .Property("SystemButtonVerticalBox", &ThisClass::SystemButtonVerticalBox, CPF_Transient)
    .Property("CloseButton", &ThisClass::CloseButton, CPF_Transient)
    .Property("HideAllButton", &ThisClass::HideAllButton, CPF_Transient)
    .Property("DebugMenuDataPanels", &ThisClass::DebugMenuDataPanels, CPF_Transient)
    .Property("DebugMenuDataPanelClass", &ThisClass::DebugMenuDataPanelClass, CPF_Edit)
    .Property("ButtonObjectClass", &ThisClass::ButtonObjectClass, CPF_Edit)
    .Property("DebugSystemButtons", &ThisClass::DebugSystemButtons, CPF_Transient)
    .Property("UpdateIntervalTime", &ThisClass::UpdateIntervalTime, CPF_Edit)
    .Function("ToggleDebugMenuVisibility", &ThisClass::ToggleDebugMenuVisibility, FUNC_BlueprintCallable)
    .Function("OnCloseButtonClicked", &ThisClass::OnCloseButtonClicked, FUNC_None)
    .Function("OnHideAllButtonClicked", &ThisClass::OnHideAllButtonClicked, FUNC_None)
    .Function("ClearPage", &ThisClass::ClearPage, FUNC_BlueprintCallable)
    .Function("IsInViewport", &ThisClass::IsInViewport, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

namespace
{
UButton* MakeCaptionedButton(UObject* Outer, const TCHAR* Caption)
{
    UButton* Button = NewObject<UButton>(Outer);
    URichTextBlock* Text = NewObject<URichTextBlock>(Outer);
    Text->SetText(TarnwickDebugMenuWidgets::Markup(TEXT("SmallButton"), Caption));
    Button->SetContent(Text);
    return Button;
}
}

// Returns null when Owner is invalid or PageClass is null or not derived from this class, so
// callers must check the result. The page is initialised here but not yet shown.
UTarnwickUWDebugMenuPage* UTarnwickUWDebugMenuPage::CreatePage(APlayerController* Owner, UClass* PageClass)
{
    if (!IsValid(Owner) || !PageClass || !PageClass->IsChildOf(StaticClass())) return nullptr;
    UTarnwickUWDebugMenuPage* Page = NewObject<UTarnwickUWDebugMenuPage>(Owner, PageClass);
    // OwningPlayer has to be set before NativeOnInitialized, which goes through it to the world
    // and game instance to find the subsystem. Without a subsystem, ToggleDebugMenuVisibility
    // returns at once.
    Page->OwningPlayer = Owner;
    Page->SetOwningLocalPlayer(Owner->GetLocalPlayer());
    Page->NativeOnInitialized();
    return Page;
}

UTarnwickUWDebugMenuPage::UTarnwickUWDebugMenuPage()
{
    DebugMenuDataPanelClass = UTarnwickUWDebugMenuDataPanel::StaticClass();
    ButtonObjectClass = UTarnwickUWDebugSystemButton::StaticClass();
}

void UTarnwickUWDebugMenuPage::NativeOnInitialized()
{
    Super::NativeOnInitialized();
    // The default layout: the system buttons' rows, the close and hide-all buttons, then the two
    // columns of panels sharing the width.
    if (!SystemButtonVerticalBox) SystemButtonVerticalBox = NewObject<UVerticalBox>(this);
    if (!CloseButton) CloseButton = MakeCaptionedButton(this, TEXT("Close"));
    if (!HideAllButton) HideAllButton = MakeCaptionedButton(this, TEXT("Hide All"));
    if (!LeftVerticalBox) LeftVerticalBox = NewObject<UVerticalBox>(this);
    if (!RightVerticalBox) RightVerticalBox = NewObject<UVerticalBox>(this);
    if (!GetRootWidget())
    {
        UVerticalBox* Root = NewObject<UVerticalBox>(this);
        Root->AddChild(SystemButtonVerticalBox);
        UHorizontalBox* Controls = NewObject<UHorizontalBox>(this);
        Controls->AddChild(CloseButton);
        Controls->AddChild(HideAllButton);
        Root->AddChild(Controls);
        UHorizontalBox* Columns = NewObject<UHorizontalBox>(this);
        Columns->AddChildToHorizontalBox(LeftVerticalBox)->SetSizeRule(ESlateSizeRule::Fill);
        Columns->AddChildToHorizontalBox(RightVerticalBox)->SetSizeRule(ESlateSizeRule::Fill);
        Root->AddChild(Columns);
        SetRootWidget(Root);
    }

    const APlayerController* Controller = OwningPlayer.Get();
    const UWorld* World = IsValid(Controller) ? Controller->GetWorld() : nullptr;
    DebugMenuSubsystem = World ? UTarnwickDebugMenuSubsystem::Get(World->GetGameInstance()) : nullptr;
    if (!bButtonsBound)
    {
        bButtonsBound = true;
        CloseButton->OnClicked.AddUniqueDynamic(this, &ThisClass::OnCloseButtonClicked);
        HideAllButton->OnClicked.AddUniqueDynamic(this, &ThisClass::OnHideAllButtonClicked);
    }
}

void UTarnwickUWDebugMenuPage::ToggleDebugMenuVisibility()
{
    UTarnwickDebugMenuSubsystem* Subsystem = DebugMenuSubsystem.Get();
    if (!Subsystem) return;
    if (IsInViewport())
    {
        RemoveFromParent();
        SetVisibility(ESlateVisibility::Collapsed);
        SetIsEnabled(false);
        // Removals while the page is off screen need no pruning, because the next showing rebuilds
        // the panels anyway.
        Subsystem->OnDebugMenuInterfaceRemoved.Unbind();
        return;
    }
    LeftVerticalBox->ClearChildren();
    RightVerticalBox->ClearChildren();
    // Restarting on the left makes the layout repeatable: first panel left, second right, third
    // left again.
    bNextPanelRight = false;
    // The panels of the last showing go; their system buttons stay and take the new panels.
    for (UTarnwickUWDebugMenuDataPanel* Old : DebugMenuDataPanels)
    {
        if (!IsValid(Old)) continue;
        Old->NativeDestruct();
        Old->MarkAsGarbage();
    }
    DebugMenuDataPanels.Reset();
    for (const TScriptInterface<ITarnwickDebugMenu>& Provider : Subsystem->CopyPathEntries())
    {
        UTarnwickUWDebugMenuDataPanel* Panel = CreateDataPanel();
        // Creation depends on the same panel class for every provider, so after one failure the
        // rest would fail too.
        if (!Panel) break;
        Panel->Setup(Provider);
        if (Provider.GetObject() && Provider.GetInterface()) AddSystemButton(Provider->GetDebugData().Headline, Panel);
    }
    Subsystem->OnDebugMenuInterfaceRemoved.BindUObject(this, &ThisClass::PruneDataPanels);
    AddToViewport(0);
    SetVisibility(ESlateVisibility::Visible);
    SetIsEnabled(true);
}

UTarnwickUWDebugMenuDataPanel* UTarnwickUWDebugMenuPage::CreateDataPanel()
{
    UTarnwickUWDebugMenuDataPanel* Panel = TarnwickDebugMenuWidgets::Create<UTarnwickUWDebugMenuDataPanel>(this, DebugMenuDataPanelClass.Get());
    if (!Panel) return nullptr;
    DebugMenuDataPanels.Add(Panel);
    (bNextPanelRight ? RightVerticalBox : LeftVerticalBox)->AddChild(Panel);
    Panel->NativeConstruct();
    bNextPanelRight = !bNextPanelRight;
    return Panel;
}

// FName comparison ignores case, so the headlines "AI" and "ai" lead to the same button.
UTarnwickUWDebugSystemButton* UTarnwickUWDebugMenuPage::FindSystemButton(FName PanelName) const
{
    for (UTarnwickUWDebugSystemButton* Button : DebugSystemButtons)
    {
        if (Button && Button->PanelName == PanelName) return Button;
    }
    return nullptr;
}

void UTarnwickUWDebugMenuPage::AddSystemButton(const FText& Headline, UTarnwickUWDebugMenuDataPanel* Panel)
{
    const FName Name(*Headline.ToString());
    if (UTarnwickUWDebugSystemButton* Existing = FindSystemButton(Name))
    {
        // The button is left from an earlier showing, or another provider has the same headline.
        // Applying its state again carries the choice over to the new panel: one that was open
        // when the menu closed is open again, and one that was closed starts collapsed.
        Existing->DataPanel = Panel;
        Existing->SetShowPanel(Existing->IsShowingPanel());
        return;
    }
    UTarnwickUWDebugSystemButton* Button = TarnwickDebugMenuWidgets::Create<UTarnwickUWDebugSystemButton>(this, ButtonObjectClass.Get());
    if (!Button) return;
    Button->Setup(Headline);
    Button->DataPanel = Panel;
    // DataPanel has to be assigned first, because SetShowPanel acts on it. This call is what
    // collapses a new panel, so it stays out of sight until its button is pressed.
    Button->SetShowPanel(false);
    DebugSystemButtons.Add(Button);
    UHorizontalBox* Row = nullptr;
    // The first row with space wins, so gaps left by RemoveDataPanel are filled before a row is
    // added. If SystemButtonsPerRow were 4 and the rows held 3 and 4 buttons, the new one would go
    // into the first.
    for (int32 Index = 0; Index < SystemButtonVerticalBox->GetChildrenCount(); ++Index)
    {
        UHorizontalBox* Candidate = Cast<UHorizontalBox>(SystemButtonVerticalBox->GetChildAt(Index));
        if (Candidate && Candidate->GetChildrenCount() < SystemButtonsPerRow)
        {
            Row = Candidate;
            break;
        }
    }
    if (!Row)
    {
        Row = NewObject<UHorizontalBox>(this);
        SystemButtonVerticalBox->AddChild(Row);
    }
    Row->AddChild(Button);
}

void UTarnwickUWDebugMenuPage::NativeTick(float InDeltaTime)
{
    Super::NativeTick(InDeltaTime);
    RefreshTimer += InDeltaTime;
    if (UpdateIntervalTime < RefreshTimer)
    {
        // Subtracting the interval instead of zeroing the timer keeps the overshoot: with an
        // interval of 0.5 and the timer at 0.6, 0.1 carries over. A long frame still gives one
        // refresh, and the time left over triggers more on the following ticks.
        RefreshTimer -= UpdateIntervalTime;
        for (UTarnwickUWDebugMenuDataPanel* Panel : DebugMenuDataPanels)
        {
            if (IsValid(Panel)) Panel->Refresh();
        }
    }
}

void UTarnwickUWDebugMenuPage::PruneDataPanels()
{
    // Index advances just for panels that stay, since RemoveAt slides the next panel into the
    // current slot.
    for (int32 Index = 0; Index < DebugMenuDataPanels.Num();)
    {
        UTarnwickUWDebugMenuDataPanel* Panel = DebugMenuDataPanels[Index];
        const TScriptInterface<ITarnwickDebugMenu> Provider = Panel ? Panel->DebugMenuInterface : TScriptInterface<ITarnwickDebugMenu>();
        if (!Provider.GetObject() || !Provider.GetInterface())
        {
            ++Index;
            continue;
        }
        UObject* Object = Provider.GetObject();
        // The pointer can still be set while the object is already marked as garbage, and that is
        // the case in which the panel goes.
        if (IsValid(Object))
        {
            ++Index;
            continue;
        }
        RemoveDataPanel(Panel);
        DebugMenuDataPanels.RemoveAt(Index);
    }
}

// Leaves DebugMenuDataPanels alone, which lets ClearPage call it while iterating that array.
// Callers drop the entry themselves.
void UTarnwickUWDebugMenuPage::RemoveDataPanel(UTarnwickUWDebugMenuDataPanel* Panel)
{
    if (!IsValid(Panel)) return;
    if (UTarnwickUWDebugSystemButton* Button = FindSystemButton(Panel->GetPanelName()))
    {
        for (int32 Index = 0; Index < SystemButtonVerticalBox->GetChildrenCount(); ++Index)
        {
            UHorizontalBox* Row = Cast<UHorizontalBox>(SystemButtonVerticalBox->GetChildAt(Index));
            if (Row && Row->RemoveChild(Button)) break;
        }
        DebugSystemButtons.Remove(Button);
        Button->MarkAsGarbage();
    }
    // A panel sits in one of the two columns, and removing it from the other does nothing, so its
    // side need not be stored.
    LeftVerticalBox->RemoveChild(Panel);
    RightVerticalBox->RemoveChild(Panel);
    Panel->NativeDestruct();
    Panel->MarkAsGarbage();
}

void UTarnwickUWDebugMenuPage::OnHideAllButtonClicked()
{
    for (UTarnwickUWDebugSystemButton* Button : DebugSystemButtons)
    {
        if (Button) Button->SetShowPanel(false);
    }
}

// Unlike hiding through the toggle, this also drops the system buttons of the current panels, so
// their open or closed state is lost. The page object remains and can be shown again.
void UTarnwickUWDebugMenuPage::ClearPage()
{
    LeftVerticalBox->ClearChildren();
    RightVerticalBox->ClearChildren();
    bNextPanelRight = false;
    for (UTarnwickUWDebugMenuDataPanel* Panel : DebugMenuDataPanels) RemoveDataPanel(Panel);
    DebugMenuDataPanels.Reset();
    if (IsInViewport())
    {
        RemoveFromParent();
        SetVisibility(ESlateVisibility::Hidden);
        SetIsEnabled(false);
        if (UTarnwickDebugMenuSubsystem* Subsystem = DebugMenuSubsystem.Get()) Subsystem->OnDebugMenuInterfaceRemoved.Unbind();
    }
}
