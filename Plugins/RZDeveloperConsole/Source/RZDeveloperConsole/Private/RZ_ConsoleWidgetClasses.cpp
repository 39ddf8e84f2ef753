#include "RZ_ConsoleWidgetClasses.h"

#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleViewWidget.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

IMPLEMENT_CLASS(URZ_ConsoleInput)
    .Property("Console", &ThisClass::Console, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Function("BindConsole", &ThisClass::BindConsole, FUNC_BlueprintCallable, {"InConsole"});
IMPLEMENT_CLASS(URZ_ConsoleOutputLabel).Function("SetContent", &ThisClass::SetContent, FUNC_BlueprintCallable, {"Message", "bWrap"});
IMPLEMENT_CLASS(URZ_ConsoleCommandLabel)
    .Function("SetContent", &ThisClass::SetContent, FUNC_BlueprintCallable, {"Label", "Arguments", "NameColor", "bWrap", "Description"});
IMPLEMENT_CLASS(URZ_ConsoleReorderGrip)
    .Function("SetRow", &ThisClass::SetRow, FUNC_BlueprintCallable, {"InList", "InIndex", "InLabel"})
    .Function("TakeDrop", &ThisClass::TakeDrop, FUNC_BlueprintCallable, {"Rows"});
IMPLEMENT_CLASS(URZ_ConsoleResizeGrip)
    .Property("Console", &ThisClass::Console, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Function("BindConsole", &ThisClass::BindConsole, FUNC_BlueprintCallable, {"InConsole"});
IMPLEMENT_CLASS(URZ_ConsoleRouteIcon).Function("SetRoute", &ThisClass::SetRoute, FUNC_BlueprintCallable, {"Destination", "Color"});
IMPLEMENT_CLASS(URZ_ConsoleSuggestionScroll)
    .Property("Console", &ThisClass::Console, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Function("BindConsole", &ThisClass::BindConsole, FUNC_BlueprintCallable, {"InConsole", "bForHistory"});
IMPLEMENT_CLASS(URZ_ConsoleExecuteButton)
    .Property("bKeepOpenOnClick", &ThisClass::bKeepOpenOnClick, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient);

void URZ_ConsoleInput::BindConsole(URZ_ConsoleSubsystem* InConsole)
{
    const bool bFirst = !Console;
    Console = InConsole;
    if (!InConsole) return;
    if (InConsole->InputWidget != this)
    {
        InConsole->InputWidget = this;
        if (InConsole->InputLayer) InConsole->InputLayer->FocusTarget = this;
        SetInputText(InConsole->GetInput(), InConsole->GetCaret());
    }
    else if (bFirst)
    {
        SetInputText(InConsole->GetInput(), InConsole->GetInput().Len());
    }
}

void URZ_ConsoleInput::SetInputText(const FString& Text, int32 Caret)
{
    ShownText = Text;
    ShownCaret = std::clamp(Caret, 0, Text.Len());
    bHasKeyboardFocus = bFocusRequested = true;
}

bool URZ_ConsoleInput::HandleCharacter(TCHAR Character)
{
    if (bSwallowNext || Character == TCHAR(8))
    {
        bSwallowNext = false;
        return false;
    }
    return Character != TCHAR(127);
}

void URZ_ConsoleOutputLabel::SetContent(const FRZ_ConsoleOutputMessage& Message, bool bWrap)
{
    if (!Last || !Last->Text.Equals(Message.Text, ESearchCase::IgnoreCase) || !Last->Category.Equals(Message.Category, ESearchCase::IgnoreCase))
    {
        Markup = RZ_Console::BuildOutputMarkup(Message);
        ++Rebuilds;
    }
    if (!Last || Last->Level != Message.Level) DefaultStyle = RZ_Console::GetOutputLabelStyle(Message.Level);
    if (!Last || bAutoWrap != bWrap)
    {
        bAutoWrap = bWrap;
        bEllipsis = !bWrap;
    }
    Last = Message;
}

void URZ_ConsoleCommandLabel::SetContent(const FString& Label, const FString& Arguments, const FLinearColor& NameColor, bool bInWrap,
                                         const FString& Description)
{
    if (!bSet || !LastLabel.Equals(Label, ESearchCase::IgnoreCase) || !LastArguments.Equals(Arguments, ESearchCase::IgnoreCase) ||
        !LastDescription.Equals(Description, ESearchCase::IgnoreCase))
    {
        Markup = RZ_Console::BuildCommandLabelMarkup(Label, Arguments, Description);
        ++Rebuilds;
        // The "Name" or "Description" style follows what the label shows.
        LastColor.Reset();
    }
    if (!LastColor || *LastColor != NameColor)
    {
        DefaultStyle = RZ_Console::GetCommandLabelStyle(Label, Arguments, NameColor);
        LastColor = NameColor;
    }
    bWrap = bInWrap;
    MinHeight = RZ_Console::CommandLabelMinHeight(Label, Arguments);
    LastLabel = Label;
    LastArguments = Arguments;
    LastDescription = Description;
    bSet = true;
}

void URZ_ConsoleResizeGrip::BindConsole(URZ_ConsoleSubsystem* InConsole)
{
    if (Console == InConsole && Grip) return;
    Console = InConsole;
    Grip.Emplace(InConsole);
}

bool URZ_ConsoleResizeGrip::Press(float PointerY)
{
    return Grip && Grip->Press(PointerY);
}

void URZ_ConsoleResizeGrip::Move(float PointerY, float GeometryScale)
{
    if (Grip) Grip->Move(PointerY, GeometryScale);
}

void URZ_ConsoleResizeGrip::Release()
{
    if (Grip) Grip->Release();
}

void URZ_ConsoleRouteIcon::SetRoute(const FString& Destination, const FLinearColor& InColor)
{
    const int32 NewKind = RZ_Console::RouteIconKind(Destination);
    if (NewKind == Kind && InColor == Color) return;
    Kind = NewKind;
    Color = InColor;
    ++Repaints;
}

void URZ_ConsoleSuggestionScroll::BindConsole(URZ_ConsoleSubsystem* InConsole, bool bInForHistory)
{
    Console = InConsole;
    bForHistory = bInForHistory;
    Refresh();
}

void URZ_ConsoleSuggestionScroll::Refresh()
{
    if (!Console) return;
    State = bForHistory ? RZ_Console::GetScrollState(Console->HistoryOffset, Console->HistoryPageSize, Console->HistoryLineCount)
                        : RZ_Console::GetScrollState(Console->SuggestionOffset, Console->SuggestionPageSize, Console->GetSuggestionCount());
}

void URZ_ConsoleSuggestionScroll::UserScrolled(float Fraction)
{
    if (!Console) return;
    if (bForHistory) Console->HistoryOffset = RZ_Console::ScrollOffsetFor(Fraction, Console->HistoryPageSize, Console->HistoryLineCount);
    else Console->SuggestionOffset = RZ_Console::ScrollOffsetFor(Fraction, Console->SuggestionPageSize, Console->GetSuggestionCount());
    Refresh();
}

void URZ_ConsoleExecuteButton::HandleClickedWithModifiers(bool bLeftControl, bool bRightControl)
{
    bKeepOpenOnClick = bLeftControl || bRightControl;
    HandleClicked();
}
