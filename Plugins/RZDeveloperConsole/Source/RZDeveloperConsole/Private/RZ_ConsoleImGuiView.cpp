// The console view in the window: drawn each ImGui frame from the console's model, with the key
// presses of the frame routed through the console before the input line sees them.

#include "RZ_ConsoleImGuiView.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "ImGuiIntegration.h"
#include "Misc/CoreDelegates.h"
#include "RZ_ConsoleCommands.h"
#include "RZ_ConsoleExecutionToast.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleView.h"

#include <imgui_stdlib.h>

#include <algorithm>

FDelegateHandle FRZ_ConsoleImGuiView::EngineLoopInitHandle;
FTSTicker::FDelegateHandle FRZ_ConsoleImGuiView::TickerHandle;

namespace
{
constexpr float SidePanelWidth = 260.0f;
constexpr float StatePanelWidth = 360.0f;
constexpr float GripHeight = 6.0f;
constexpr ImGuiWindowFlags ViewFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;

ImVec4 ToImGui(const FLinearColor& Color)
{
    return ImVec4(Color.R, Color.G, Color.B, Color.A);
}

std::string ToUtf8(const FString& Text)
{
    return std::string(TCHAR_TO_UTF8(*Text));
}

// Characters (code points) in the first Bytes bytes of a UTF-8 text.
int32 CharactersIn(const std::string& Text, int32 Bytes)
{
    int32 Count = 0;
    for (int32 Index = 0; Index < Bytes && Index < static_cast<int32>(Text.size()); ++Index)
    {
        if ((static_cast<unsigned char>(Text[Index]) & 0xC0) != 0x80) ++Count;
    }
    return Count;
}

// Bytes of the first Characters code points of a UTF-8 text.
int32 BytesOf(const std::string& Text, int32 Characters)
{
    int32 Seen = 0;
    for (int32 Index = 0; Index < static_cast<int32>(Text.size()); ++Index)
    {
        if ((static_cast<unsigned char>(Text[Index]) & 0xC0) != 0x80 && Seen++ == Characters) return Index;
    }
    return static_cast<int32>(Text.size());
}

void AddKey(TArray<FKey>& Keys, const FKey& Key)
{
    if (Key.IsValid() && FImGuiIntegration::ToImGuiKey(Key) >= 0) Keys.AddUnique(Key);
}

// The keys the console routes: its own keys, the console keys and every active chord's key.
TArray<FKey> FindRoutedKeys()
{
    TArray<FKey> Keys;
    for (const TCHAR* Name : {TEXT("Tab"), TEXT("Enter"), TEXT("Escape"), TEXT("Up"), TEXT("Down")}) AddKey(Keys, FKey(Name));
    for (const FKey& Key : RZ_Console::GetConsoleKeys()) AddKey(Keys, Key);
    AddKey(Keys, FRZ_ConsoleCommands::GetConsoleShortcut().Key);
    for (int32 Value = 1; Value <= static_cast<int32>(ERZ_ConsoleUIToggle::Groups); ++Value)
    {
        AddKey(Keys, FRZ_ConsoleCommands::GetToggleChord(static_cast<ERZ_ConsoleUIToggle>(Value)).Key);
    }
    for (int32 Slot = 0; Slot < FRZ_ConsoleCommands::NumFavouriteSlots; ++Slot) AddKey(Keys, FRZ_ConsoleCommands::GetFavouriteChord(Slot).Key);
    for (const FRZ_ConsoleCommonCommand& Common : RZ_Console::GetCommonCommands()) AddKey(Keys, FRZ_ConsoleCommands::GetCommonChord(Common.Id).Key);
    return Keys;
}

// The input line's callback: shows the console's input when the console changed it, drops a
// character a shortcut consumed, and reports the caret.
struct FInputCallbackData
{
    URZ_ConsoleSubsystem* Console = nullptr;
    const std::string* Replacement = nullptr;
    int32 ReplacementCaret = 0;
    int32 CaretBytes = 0;
};

int InputCallback(ImGuiInputTextCallbackData* Data)
{
    FInputCallbackData& Self = *static_cast<FInputCallbackData*>(Data->UserData);
    if (Data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) return Self.Console->TakeSwallowedCharacter() ? 1 : 0;
    // One callback a frame: on Tab, Up or Down the completion or history one stands for the
    // per-frame one, so every kind shows the console's input.
    {
        if (Self.Replacement)
        {
            Data->DeleteChars(0, Data->BufTextLen);
            Data->InsertChars(0, Self.Replacement->c_str());
            Data->CursorPos = Data->SelectionStart = Data->SelectionEnd = Self.ReplacementCaret;
            Self.Replacement = nullptr;
        }
        Self.CaretBytes = Data->CursorPos;
    }
    return 0;
}

// A rich text's runs on one line, each in its style's colour.
void DrawRichText(const FString& Markup)
{
    bool bFirst = true;
    for (const FRZ_ConsoleRichRun& Run : RZ_Console::ParseRichText(Markup))
    {
        if (!bFirst) ImGui::SameLine(0.0f, 0.0f);
        bFirst = false;
        ImGui::TextColored(ToImGui(RZ_Console::GetStateStyleColor(Run.Style)), "%s", TCHAR_TO_UTF8(*Run.Text));
    }
}

// The route glyph of a history row: filled rectangles in glyph units of an 18 by 18 square.
void DrawRouteIcon(const FString& Route, const ImVec4& Color)
{
    struct FRect
    {
        float X, Y, W, H;
    };
    static constexpr FRect Server[] = {{2, 2, 14, 1.5f}, {2, 14.5f, 14, 1.5f}, {2, 3.5f, 1.5f, 11}, {14.5f, 3.5f, 1.5f, 11},
                                       {3.5f, 8.25f, 11, 1.5f}, {5, 5, 1.5f, 1.5f}, {5, 11.5f, 1.5f, 1.5f}};
    static constexpr FRect Local[] = {{2, 2, 14, 1.5f}, {2, 10.5f, 14, 1.5f}, {2, 3.5f, 1.5f, 7}, {14.5f, 3.5f, 1.5f, 7},
                                      {8.25f, 12, 1.5f, 2.5f}, {5, 14.5f, 8, 1.5f}};
    static constexpr FRect Other[] = {{2, 2, 14, 1.5f}, {2, 14.5f, 14, 1.5f}, {2, 3.5f, 1.5f, 11}, {14.5f, 3.5f, 1.5f, 11},
                                      {5, 8.25f, 1.5f, 1.5f}, {8.25f, 8.25f, 1.5f, 1.5f}, {11.5f, 8.25f, 1.5f, 1.5f}};
    const int32 Kind = RZ_Console::RouteIconKind(Route);
    const ImVec2 Origin = ImGui::GetCursorScreenPos();
    ImDrawList* List = ImGui::GetWindowDrawList();
    const ImU32 Fill = ImGui::ColorConvertFloat4ToU32(Color);
    auto Paint = [&](const auto& Rects) {
        for (const FRect& Rect : Rects)
        {
            List->AddRectFilled(ImVec2(Origin.x + Rect.X, Origin.y + Rect.Y), ImVec2(Origin.x + Rect.X + Rect.W, Origin.y + Rect.Y + Rect.H), Fill);
        }
    };
    if (Kind == 1) Paint(Server);
    else if (Kind == 2) Paint(Local);
    else Paint(Other);
    ImGui::Dummy(ImVec2(18.0f, 18.0f));
}
} // namespace

bool FRZ_ConsoleImGuiView::HasViewport(const URZ_ConsoleSubsystem& Console)
{
    const ULocalPlayer* Player = Console.GetLocalPlayer();
    return Player && Player->ViewportClient;
}

URZ_ConsoleSubsystem* FRZ_ConsoleImGuiView::FindGameConsole()
{
    if (!GEngine) return nullptr;
    for (const TUniquePtr<FWorldContext>& Context : GEngine->GetWorldContexts())
    {
        UWorld* World = Context ? Context->World() : nullptr;
        const UGameInstance* GameInstance = World && World->IsGameWorld() ? World->GetGameInstance() : nullptr;
        const ULocalPlayer* Player = GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr;
        if (URZ_ConsoleSubsystem* Console = Player ? Player->GetSubsystem<URZ_ConsoleSubsystem>() : nullptr) return Console;
    }
    return nullptr;
}

void FRZ_ConsoleImGuiView::Register()
{
    if (EngineLoopInitHandle.IsValid()) return;
    EngineLoopInitHandle = FCoreDelegates::GetOnFEngineLoopInitComplete().AddLambda([] {
        if (TickerHandle.IsValid()) return;
        TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([](float) {
            static FRZ_ConsoleImGuiView View;
            // Headless frames cost one check.
            if (!FImGuiIntegration::IsFrameInProgress()) return true;
            if (URZ_ConsoleSubsystem* Console = FindGameConsole()) View.Tick(*Console);
            return true;
        }));
    });
}

void FRZ_ConsoleImGuiView::Unregister()
{
    if (TickerHandle.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
    TickerHandle.Reset();
    FCoreDelegates::GetOnFEngineLoopInitComplete().Remove(EngineLoopInitHandle);
    EngineLoopInitHandle.Reset();
}

void FRZ_ConsoleImGuiView::Tick(URZ_ConsoleSubsystem& Console)
{
    const FImGuiContextScope Scope;
    if (!Scope.HasFrameInProgress()) return;
    if (RoutedKeys.IsEmpty() || Console.IsViewOpen() != bWasOpen) RoutedKeys = FindRoutedKeys();
    // With the preferences pop-up open, keys are the pop-up's.
    if (Console.IsViewOpen())
    {
        if (!bPreferencesOpen) RouteKeys(Console);
    }
    else if (!ImGui::GetIO().WantTextInput && HasViewport(Console))
    {
        // The game's viewport has the keyboard: the toggle-console key opens the view.
        for (const FKeyPress& Press : CollectKeyPresses(false))
        {
            if (Console.HandleViewportKey(Press.Chord, Press.bRepeat)) break;
        }
    }
    if (Console.IsViewOpen() && !bWasOpen)
    {
        // A new view: its input line takes the keyboard and shows the console's input.
        bInputActive = false;
        Shown.Reset();
        ShownCaret = -1;
        StateWidget.Release();
        bViewFocused = bPreferencesOpen = bPreferencesRequested = false;
        bFocusInput = true;
        FocusCheckFrame.Reset();
    }
    bWasOpen = Console.IsViewOpen();
    if (!bWasOpen)
    {
        if (Grip)
        {
            Grip->Release();
            Grip.Reset();
        }
        DrawToast(Console);
        return;
    }
    if (Console.bStateSummary) Console.UpdateStateSummary();
    Draw(Console);
}

TArray<FRZ_ConsoleImGuiView::FKeyPress> FRZ_ConsoleImGuiView::CollectKeyPresses(bool bOpen) const
{
    const ImGuiIO& IO = ImGui::GetIO();
    TArray<FKeyPress> Presses;
    for (const FKey& Key : RoutedKeys)
    {
        const int32 Index = FImGuiIntegration::ToImGuiKey(Key);
        if (!ImGui::IsKeyPressed(Index, bOpen)) continue;
        Presses.Add(FKeyPress{FInputChord(Key, IO.KeyShift, IO.KeyCtrl, IO.KeyAlt, IO.KeySuper), !ImGui::IsKeyPressed(Index, false)});
    }
    return Presses;
}

void FRZ_ConsoleImGuiView::RouteKeys(URZ_ConsoleSubsystem& Console)
{
    ImGuiIO& IO = ImGui::GetIO();
    for (const FKeyPress& Press : CollectKeyPresses(true))
    {
        if (!Console.IsViewOpen()) break;
        if (!Console.HandleViewKey(Press.Chord, Press.bRepeat)) continue;
        // Handled: the input line does not see this press (nor Enter's end of editing, nor
        // Escape's undoing of it). The key counts as held since just before this frame (a new
        // press) or as not yet repeating (a repeat), so holding it on repeats as before.
        float& Held = IO.KeysDownDuration[FImGuiIntegration::ToImGuiKey(Press.Chord.Key)];
        Held = Held <= 0.0f ? 1.0e-6f : std::min(Held, IO.KeyRepeatDelay);
    }
}

void FRZ_ConsoleImGuiView::Draw(URZ_ConsoleSubsystem& Console)
{
    const ImGuiViewport* Viewport = ImGui::GetMainViewport();
    const float Height = Console.bMaximized ? Viewport->WorkSize.y : FMath::Min(Console.PanelHeight, Viewport->WorkSize.y);
    ImGui::SetNextWindowPos(ImVec2(Viewport->WorkPos.x, Viewport->WorkPos.y + Viewport->WorkSize.y - Height));
    ImGui::SetNextWindowSize(ImVec2(Viewport->WorkSize.x, Height));
    ImGui::SetNextWindowBgAlpha(Console.BackgroundOpacity);
    if (ImGui::Begin(WindowName, nullptr, ViewFlags))
    {
        DrawResizeGrip(Console);
        DrawToolbar(Console);
        DrawPreferences(Console);
        const float Footer = ImGui::GetFrameHeightWithSpacing() * 2.0f + ImGui::GetTextLineHeightWithSpacing() * 6.0f;
        const float Body = FMath::Max(ImGui::GetContentRegionAvail().y - Footer, ImGui::GetTextLineHeightWithSpacing());
        DrawSidePanels(Console, Body);
        DrawMainPanels(Console, Body);
        DrawInput(Console);
        DrawSuggestions(Console);
    }
    const bool bFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) || bPreferencesOpen;
    ImGui::End();
    CheckFocus(Console, bFocused);
}

void FRZ_ConsoleImGuiView::CheckFocus(URZ_ConsoleSubsystem& Console, bool bFocused)
{
    const bool bCloseOnFocusLost = URZ_ConsoleEditorSettings::Get()->bAutoCloseOnFocusLost;
    // The focus left the view: checked again on the next frame.
    if (bViewFocused && !bFocused && bCloseOnFocusLost && !FocusCheckFrame) FocusCheckFrame = ImGui::GetFrameCount();
    bViewFocused = bFocused;
    if (!FocusCheckFrame || ImGui::GetFrameCount() <= *FocusCheckFrame) return;
    FocusCheckFrame.Reset();
    if (bCloseOnFocusLost && !bPreferencesOpen && !bFocused) Console.CloseView();
}

void FRZ_ConsoleImGuiView::DrawPreferences(URZ_ConsoleSubsystem& Console)
{
    static constexpr const char* PopupName = "Console Preferences";
    if (bPreferencesRequested) ImGui::OpenPopup(PopupName);
    bPreferencesRequested = false;
    const bool bWasOpen = bPreferencesOpen;
    bPreferencesOpen = ImGui::BeginPopup(PopupName);
    if (bPreferencesOpen)
    {
        DrawPreferenceFields(Console);
        if (ImGui::IsKeyPressed(FImGuiIntegration::ToImGuiKey(FKey(TEXT("Escape"))), false))
        {
            ImGui::CloseCurrentPopup();
            bPreferencesOpen = false;
        }
        ImGui::EndPopup();
    }
    if (bWasOpen && !bPreferencesOpen)
    {
        // Closed: the changes reach the settings file and the input line has the keyboard again.
        URZ_ConsoleEditorSettings::FlushPreferences();
        bFocusInput = true;
    }
}

void FRZ_ConsoleImGuiView::DrawPreferenceFields(URZ_ConsoleSubsystem& Console)
{
    bool bOverride = Console.bOverrideDefaultConsole;
    if (ImGui::Checkbox("The plain console key opens this console", &bOverride)) Console.SetPanelVisible(ERZ_ConsoleUIToggle::OverrideDefaultConsole, bOverride);
    bool bFocusLost = URZ_ConsoleEditorSettings::Get()->bAutoCloseOnFocusLost;
    if (ImGui::Checkbox("Close when the keyboard focus leaves", &bFocusLost)) URZ_ConsoleEditorSettings::SetAutoCloseOnFocusLost(bFocusLost);
    float Opacity = Console.BackgroundOpacity;
    if (ImGui::SliderFloat("Background opacity", &Opacity, 0.0f, 1.0f))
    {
        URZ_ConsoleEditorSettings::SetBackgroundOpacity(Opacity);
        Console.ApplyPanelPreferences();
    }
    float Feedback = URZ_ConsoleEditorSettings::GetCommandFeedbackDuration();
    if (ImGui::SliderFloat("Command feedback (seconds)", &Feedback, 0.0f, URZ_ConsoleEditorSettings::GetMaxCommandFeedbackDuration()))
    {
        URZ_ConsoleEditorSettings::SetCommandFeedbackDuration(Feedback);
    }
    // As the resize grip does: the height is written when the slider is let go.
    float Height = Console.PanelHeight;
    if (ImGui::SliderFloat("Panel height", &Height, URZ_ConsoleEditorSettings::MinPanelHeight, URZ_ConsoleEditorSettings::MaxPanelHeight))
    {
        Console.BeginPanelResize();
        Console.PanelHeight = Height;
    }
    if (ImGui::IsItemDeactivated()) Console.FlushPanelHeight();
}

void FRZ_ConsoleImGuiView::DrawResizeGrip(URZ_ConsoleSubsystem& Console)
{
    const ImVec2 Start = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##ResizeGrip", ImVec2(ImGui::GetContentRegionAvail().x, GripHeight));
    ImGui::GetWindowDrawList()->AddRectFilled(Start, ImVec2(Start.x + ImGui::GetItemRectSize().x, Start.y + GripHeight),
                                              ImGui::ColorConvertFloat4ToU32(ImVec4(0.18f, 0.24f, 0.30f, 1.0f)));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    const float PointerY = ImGui::GetIO().MousePos.y;
    if (ImGui::IsItemActivated())
    {
        Grip.Emplace(&Console);
        Grip->Press(PointerY);
    }
    if (Grip && ImGui::IsItemActive()) Grip->Move(PointerY, 1.0f);
    if (Grip && ImGui::IsItemDeactivated())
    {
        Grip->Release();
        Grip.Reset();
    }
}

void FRZ_ConsoleImGuiView::DrawToolbar(URZ_ConsoleSubsystem& Console)
{
    struct FToggleEntry
    {
        ERZ_ConsoleUIToggle Toggle;
        bool bOn;
    };
    const FToggleEntry All[] = {{ERZ_ConsoleUIToggle::History, Console.bLibrary},       {ERZ_ConsoleUIToggle::Log, Console.bLog},
                                {ERZ_ConsoleUIToggle::Common, Console.bCommon},         {ERZ_ConsoleUIToggle::Favourites, Console.bFavourites},
                                {ERZ_ConsoleUIToggle::Groups, Console.bGroups},         {ERZ_ConsoleUIToggle::StateSummary, Console.bStateSummary},
                                {ERZ_ConsoleUIToggle::Maximize, Console.bMaximized},
                                {ERZ_ConsoleUIToggle::AutoClose, URZ_ConsoleEditorSettings::GetToggle(ERZ_ConsoleUIToggle::AutoClose)},
                                {ERZ_ConsoleUIToggle::AutoScroll, Console.bAutoScrollToLatest}};
    // The children in order: the context word, the switches with a label, the alignment gap, the
    // preferences button (pushed to the right edge while the row fits).
    const ImGuiStyle& Style = ImGui::GetStyle();
    const std::string Context = ToUtf8(Console.GetContext());
    TArray<std::string> Labels;
    TArray<FToggleEntry> Toggles;
    TArray<RZ_Console::FRZ_ConsoleToolbarChild> Children;
    Children.Add({ImGui::CalcTextSize(Context.c_str()).x, ImGui::GetFrameHeight(), false});
    for (const FToggleEntry& Entry : All)
    {
        const FString Label = FRZ_ConsoleCommands::GetToggleLabel(Entry.Toggle);
        if (Label.IsEmpty()) continue;
        Labels.Add(ToUtf8(Label));
        Toggles.Add(Entry);
        Children.Add({ImGui::GetFrameHeight() + Style.ItemInnerSpacing.x + ImGui::CalcTextSize(Labels.Last().c_str()).x, ImGui::GetFrameHeight(), false});
    }
    const int32 GapIndex = Children.Num();
    Children.Add({});
    static constexpr const char* PreferencesLabel = "Preferences";
    Children.Add({ImGui::CalcTextSize(PreferencesLabel).x + Style.FramePadding.x * 2.0f, ImGui::GetFrameHeight(), false});
    const RZ_Console::FRZ_ConsoleToolbarLayout Layout = RZ_Console::LayoutToolbar(Children, GapIndex, ImGui::GetContentRegionAvail().x);

    const ImVec2 Start = ImGui::GetCursorPos();
    const auto PlaceAt = [&](int32 Index) { ImGui::SetCursorPos(ImVec2(Start.x + Layout.Places[Index].X, Start.y + Layout.Places[Index].Y)); };
    PlaceAt(0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(ImVec4(0.65f, 0.77f, 0.86f, 1.0f), "%s", Context.c_str());
    for (int32 Index = 0; Index < Toggles.Num(); ++Index)
    {
        PlaceAt(Index + 1);
        bool bOn = Toggles[Index].bOn;
        ImGui::PushID(Index);
        if (ImGui::Checkbox(Labels[Index].c_str(), &bOn)) Console.SetPanelVisible(Toggles[Index].Toggle, bOn);
        ImGui::PopID();
        const FString Shortcut = FRZ_ConsoleCommands::GetToggleShortcut(Toggles[Index].Toggle);
        if (!Shortcut.IsEmpty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", TCHAR_TO_UTF8(*Shortcut));
    }
    PlaceAt(GapIndex + 1);
    if (ImGui::Button(PreferencesLabel)) OpenPreferences();
    ImGui::SetCursorPos(ImVec2(Start.x, Start.y + Layout.Height + Style.ItemSpacing.y));
}

void FRZ_ConsoleImGuiView::DrawSidePanels(URZ_ConsoleSubsystem& Console, float Height)
{
    if (!Console.bCommon && !Console.bFavourites && !Console.bGroups) return;
    ImGui::BeginChild("##Side", ImVec2(SidePanelWidth, Height), true);
    TOptional<FString> Run;
    if (Console.bFavourites && ImGui::CollapsingHeader("Favourites", ImGuiTreeNodeFlags_DefaultOpen))
    {
        for (int32 Index = 0; Index < Console.Favourites.Num(); ++Index)
        {
            const FString Line = Console.Favourites[Index] + TEXT("##fav") + FString::FromInt(Index);
            if (ImGui::Selectable(TCHAR_TO_UTF8(*Line))) Run = Console.Favourites[Index];
            const FString Shortcut = FRZ_ConsoleCommands::GetFavouriteShortcut(Index);
            if (!Shortcut.IsEmpty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", TCHAR_TO_UTF8(*Shortcut));
        }
    }
    if (Console.bCommon && ImGui::CollapsingHeader("Common", ImGuiTreeNodeFlags_DefaultOpen))
    {
        for (const FRZ_ConsoleCommonCommand& Common : RZ_Console::GetCommonCommands())
        {
            if (ImGui::Selectable(TCHAR_TO_UTF8(*(Common.Label + TEXT("##common") + Common.Id)))) Run = Common.Command;
            const FString Shortcut = FRZ_ConsoleCommands::GetCommonShortcut(Common.Id);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", TCHAR_TO_UTF8(*(Common.Command + (Shortcut.IsEmpty() ? FString() : TEXT("  ") + Shortcut))));
        }
    }
    if (Console.bGroups && ImGui::CollapsingHeader("Groups", ImGuiTreeNodeFlags_DefaultOpen))
    {
        for (const FRZ_ConsoleCommandGroup& Group : Console.Groups)
        {
            ImGui::Text("%s (%d)", TCHAR_TO_UTF8(*Group.Name), Group.Commands.Num());
        }
    }
    ImGui::EndChild();
    ImGui::SameLine();
    // Runs after the panel is drawn: running may close the view.
    if (Run) Console.Execute(*Run, TEXT("Console"), false);
}

void FRZ_ConsoleImGuiView::DrawMainPanels(URZ_ConsoleSubsystem& Console, float Height)
{
    const float StateWidth = Console.bStateSummary ? StatePanelWidth : 0.0f;
    const float Width = FMath::Max(ImGui::GetContentRegionAvail().x - StateWidth, 1.0f);
    ImGui::BeginChild("##Output", ImVec2(Width, Height), true);
    if (Console.bLibrary) DrawHistory(Console);
    const TArray<FRZ_ConsoleOutputMessage> Messages = Console.bLog ? Console.GetMergedLogMessages() : Console.GetLogTail();
    for (const FRZ_ConsoleOutputMessage& Message : Messages)
    {
        ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(RZ_Console::GetOutputColor(Message.Level)));
        ImGui::TextWrapped("%s", TCHAR_TO_UTF8(*Message.Text));
        ImGui::PopStyleColor();
    }
    if (Console.bAutoScrollToLatest && ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    if (Console.bStateSummary)
    {
        ImGui::SameLine();
        DrawStateSummary(Console, StateWidth, Height);
    }
}

void FRZ_ConsoleImGuiView::DrawHistory(URZ_ConsoleSubsystem& Console)
{
    TOptional<FString> Recall;
    const ImVec4 IconColor(0.65f, 0.77f, 0.86f, 1.0f);
    for (const FRZ_ConsoleRecord& Record : Console.GetHistory())
    {
        DrawRouteIcon(Record.Route, IconColor);
        ImGui::SameLine();
        if (ImGui::Selectable(TCHAR_TO_UTF8(*(Record.Command + TEXT("##") + Record.Id)), false, 0, ImVec2(ImGui::GetContentRegionAvail().x - 80.0f, 0.0f)))
        {
            Recall = Record.Id;
        }
        ImGui::SameLine();
        ImGui::TextDisabled("%s", TCHAR_TO_UTF8(*RZ_Console::TimeAgo(Record.Time)));
    }
    ImGui::Separator();
    if (Recall) Console.SelectHistory(*Recall);
}

void FRZ_ConsoleImGuiView::DrawInput(URZ_ConsoleSubsystem& Console)
{
    // First, so that a taken completion is the input the line shows this frame.
    TakeInlineCompletion(Console, bInputActive ? Console.GetInlineCompletion() : FString());
    const FString Completion = bInputActive ? Console.GetInlineCompletion() : FString();
    const FString& Input = Console.GetInput();
    const bool bConsoleChanged = !Input.Equals(Shown, ESearchCase::CaseSensitive) || Console.GetCaret() != ShownCaret;
    const std::string Wanted = ToUtf8(Input);
    FInputCallbackData Callback;
    Callback.Console = &Console;
    if (!bInputActive) Buffer = Wanted;
    else if (bConsoleChanged)
    {
        Callback.Replacement = &Wanted;
        Callback.ReplacementCaret = BytesOf(Wanted, Console.GetCaret());
    }
    // The input line takes the keyboard when the view opens, when the preferences close and when
    // anything else in the view had it (a click on the view); not while the focus is elsewhere.
    const bool bViewHasFocus = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    if (!bInputActive && !bPreferencesOpen && (bFocusInput || bViewHasFocus)) ImGui::SetKeyboardFocusHere();
    bFocusInput = false;
    ImGui::SetNextItemWidth(-1.0f);
    const ImGuiInputTextFlags Flags = ImGuiInputTextFlags_CallbackAlways | ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_CallbackCompletion |
                                      ImGuiInputTextFlags_CallbackHistory;
    ImGui::InputText("##ConsoleInput", &Buffer, Flags, &InputCallback, &Callback);
    bInputActive = ImGui::IsItemActive();
    if (bInputActive && !Completion.IsEmpty() && Completion == Console.GetInlineCompletion()) DrawInlineCompletion(Completion);
    // A character no key press typed this frame is not dropped later.
    Console.TakeSwallowedCharacter();
    if (bInputActive)
    {
        const FString Typed = UTF8_TO_TCHAR(Buffer.c_str());
        const int32 Caret = CharactersIn(Buffer, Callback.CaretBytes);
        if (!Typed.Equals(Input, ESearchCase::CaseSensitive) || Caret != Console.GetCaret()) Console.UpdateInputFromView(Typed, Caret);
    }
    Shown = Console.GetInput();
    ShownCaret = Console.GetCaret();
    const FString& Hint = Console.GetHint();
    const FString Usage = Console.GetSuggestions().HelpCommand.IsEmpty() ? FString()
                                                                        : Console.GetSuggestions().HelpCommand + TEXT(" ") + Console.GetSuggestions().HelpArguments;
    const FString Line = Hint.IsEmpty() ? Usage : Hint;
    ImGui::TextColored(Console.IsHintError() ? ImVec4(1.0f, 0.45f, 0.35f, 1.0f) : ImVec4(0.50f, 0.56f, 0.63f, 1.0f), "%s",
                       Line.IsEmpty() ? "" : TCHAR_TO_UTF8(*Line));
}

void FRZ_ConsoleImGuiView::DrawSuggestions(URZ_ConsoleSubsystem& Console)
{
    const int32 Count = Console.GetSuggestionCount();
    if (Count == 0) return;
    const int32 Page = FMath::Max(1, static_cast<int32>(ImGui::GetContentRegionAvail().y / ImGui::GetTextLineHeightWithSpacing()));
    const TOptional<int32>& Selected = Console.GetSuggestions().Selected;
    // The highlighted row stays in sight.
    const int32 First = Selected && *Selected >= Page ? *Selected - Page + 1 : 0;
    TOptional<int32> Clicked;
    for (int32 Index = First; Index < Count && Index < First + Page; ++Index)
    {
        const FRZ_ConsoleOption Option = Console.GetSuggestion(Index);
        const FString Row = (Option.Label.IsEmpty() ? Option.Value : Option.Label) + TEXT("##suggestion") + FString::FromInt(Index);
        if (ImGui::Selectable(TCHAR_TO_UTF8(*Row), Selected && *Selected == Index)) Clicked = Index;
        if (!Option.Status.IsEmpty() || !Option.Detail.IsEmpty())
        {
            ImGui::SameLine(ImGui::GetContentRegionAvail().x * 0.6f);
            ImGui::TextDisabled("%s", TCHAR_TO_UTF8(*(Option.Detail.IsEmpty() ? Option.Status : Option.Detail)));
        }
    }
    if (Clicked) Console.Select(*Clicked);
}

void FRZ_ConsoleImGuiView::DrawStateSummary(URZ_ConsoleSubsystem& Console, float Width, float MaxHeight)
{
    const float Padding = ImGui::GetStyle().FramePadding.y;
    const auto Measure = [Padding](const TArray<std::shared_ptr<FRZ_ConsoleStateRow>>& Rows, float WrapWidth, float Scale) {
        float Total = 0.0f;
        for (const std::shared_ptr<FRZ_ConsoleStateRow>& Row : Rows)
        {
            FString Plain;
            for (const FRZ_ConsoleRichRun& Run : RZ_Console::ParseRichText(Row->Text)) Plain += Run.Text;
            Total += ImGui::CalcTextSize(TCHAR_TO_UTF8(*Plain), nullptr, false, WrapWidth).y / Scale + FRZ_ConsoleStateWidget::RowMarginY * 2.0f + Padding;
        }
        return Total + FRZ_ConsoleStateWidget::RowSpacingY * FMath::Max(0, Rows.Num() - 1);
    };
    const float Height = StateWidget.UpdateSummary(&Console, Width, MaxHeight, 1.0f, Measure);
    if (!StateWidget.IsVisible()) return;
    ImGui::BeginChild("##StateSummary", ImVec2(Width, Height), false, StateWidget.ShowsScrollBar() ? 0 : ImGuiWindowFlags_NoScrollbar);
    if (StateWidget.TakeScrollToTop()) ImGui::SetScrollY(0.0f);
    ImDrawList* List = ImGui::GetWindowDrawList();
    for (const std::shared_ptr<FRZ_ConsoleStateRow>& Row : StateWidget.GetRows())
    {
        ImGui::BeginGroup();
        const ImVec2 Start = ImGui::GetCursorScreenPos();
        List->ChannelsSplit(2);
        List->ChannelsSetCurrent(1);
        ImGui::SetCursorScreenPos(ImVec2(Start.x + FRZ_ConsoleStateWidget::RowMarginX, Start.y + FRZ_ConsoleStateWidget::RowMarginY));
        DrawRichText(Row->Text);
        ImGui::EndGroup();
        const ImVec2 End(Start.x + StateWidget.GetContentWidth() - 12.0f, ImGui::GetItemRectMax().y + FRZ_ConsoleStateWidget::RowMarginY);
        List->ChannelsSetCurrent(0);
        List->AddRectFilled(Start, End, ImGui::ColorConvertFloat4ToU32(ToImGui(Row->Background)));
        List->ChannelsMerge();
        if (ImGui::IsMouseHoveringRect(Start, End)) ImGui::SetTooltip("%s", TCHAR_TO_UTF8(*Row->Tooltip));
        ImGui::SetCursorScreenPos(ImVec2(Start.x, End.y + FRZ_ConsoleStateWidget::RowSpacingY));
    }
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    ImGui::EndChild();
}

void FRZ_ConsoleImGuiView::DrawToast(const URZ_ConsoleSubsystem& Console)
{
    const FRZ_ConsoleExecutionToast* Toast = Console.GetExecutionToast();
    const FRZ_ConsoleToastCard* Card = Toast && Toast->IsShown() ? Toast->GetCard() : nullptr;
    if (!Card || Card->IsCollapsed()) return;
    using FCard = FRZ_ConsoleToastCard;
    const ImGuiViewport* Viewport = ImGui::GetMainViewport();
    // Centred at the bottom inside the slot's padding, within the card's largest size.
    const float Width = FMath::Min(FCard::MaxWidth, Viewport->WorkSize.x - FCard::SlotPadding.Left - FCard::SlotPadding.Right);
    ImGui::SetNextWindowPos(ImVec2(Viewport->WorkPos.x + Viewport->WorkSize.x * 0.5f, Viewport->WorkPos.y + Viewport->WorkSize.y - FCard::SlotPadding.Bottom),
                            ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(Width, FCard::MaxHeight));
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, Card->Opacity);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, FCard::CornerRadius);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(FCard::BorderPadding.Left, FCard::BorderPadding.Top));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ToImGui(FCard::BackgroundColor));
    constexpr ImGuiWindowFlags CardFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                                           ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin(ToastWindowName, nullptr, CardFlags))
    {
        // The default font at the card's sizes (its base size is 13).
        const auto DrawText = [](const FCard::FText& Text, float WrapWidth) {
            ImGui::SetWindowFontScale(static_cast<float>(FMath::Max(Text.Size, 1)) / 13.0f);
            ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(Text.Color));
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + WrapWidth);
            ImGui::TextUnformatted(TCHAR_TO_UTF8(*Text.Text));
            ImGui::PopTextWrapPos();
            ImGui::PopStyleColor();
        };
        const float Inner = Width - FCard::BorderPadding.Left - FCard::BorderPadding.Right;
        DrawText(Card->Title, Inner);
        DrawText(Card->Command, Inner);
        if (Card->bOutputVisible)
        {
            for (const FCard::FLine& Line : Card->Output)
            {
                ImGui::Dummy(ImVec2(0.0f, Line.TopPadding));
                DrawText(Line.Label, Inner);
            }
        }
        ImGui::SetWindowFontScale(1.0f);
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
}

void FRZ_ConsoleImGuiView::TakeInlineCompletion(URZ_ConsoleSubsystem& Console, const FString& Completion)
{
    ImGuiIO& IO = ImGui::GetIO();
    const int32 Right = FImGuiIntegration::ToImGuiKey(FKey(TEXT("Right")));
    if (Completion.IsEmpty() || IO.KeyCtrl || IO.KeyShift || IO.KeyAlt || IO.KeySuper || !ImGui::IsKeyPressed(Right, true)) return;
    Console.Select(*Console.GetSuggestions().Selected);
    // The input line does not move its caret for this press.
    float& Held = IO.KeysDownDuration[Right];
    Held = Held <= 0.0f ? 1.0e-6f : std::min(Held, IO.KeyRepeatDelay);
}

void FRZ_ConsoleImGuiView::DrawInlineCompletion(const FString& Completion)
{
    // After the typed text (the caret is at its end), in the text colour times the completion's
    // factor, clipped to the field; a line longer than the field scrolls, and shows none.
    const ImVec2 Min = ImGui::GetItemRectMin();
    const ImVec2 Max = ImGui::GetItemRectMax();
    const ImGuiStyle& Style = ImGui::GetStyle();
    const float TypedWidth = ImGui::CalcTextSize(Buffer.c_str()).x;
    if (Min.x + Style.FramePadding.x + TypedWidth >= Max.x - Style.FramePadding.x) return;
    const ImVec4 Text = Style.Colors[ImGuiCol_Text];
    const ImVec4 Color(Text.x * 0.30f, Text.y * 0.53f, Text.z * 0.67f, Text.w * 0.65f);
    ImDrawList* List = ImGui::GetWindowDrawList();
    List->PushClipRect(Min, Max, true);
    List->AddText(ImVec2(Min.x + Style.FramePadding.x + TypedWidth, Min.y + Style.FramePadding.y), ImGui::ColorConvertFloat4ToU32(Color),
                  TCHAR_TO_UTF8(*Completion));
    List->PopClipRect();
}
