// The console view in the window: drawn each ImGui frame from the console's model, with the key
// presses of the frame routed through the console before the input line sees them.

#include "RZ_ConsoleImGuiView.h"

#include "RZ_ConsoleViewWidget.h"

#include <utility>

#include "Components/MenuAnchor.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "ImGuiIntegration.h"
#include "ImGuiTextures.h"
#include "Misc/CoreDelegates.h"
#include "RZ_ConsoleCommands.h"
#include "RZ_ConsoleExecutionToast.h"
#include "RZ_ConsoleImGuiDraw.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleThumbnail.h"
#include "RZ_ConsoleView.h"
#include "RZDeveloperConsoleLog.h"

#include <imgui_stdlib.h>

#include <algorithm>

// These names tell the two reorderable lists apart: SetRow stamps them on the grips, and
// GetGripRect uses them to choose the rectangles.
const FName FRZ_ConsoleImGuiView::FavouritesList(TEXT("Favourites"));
const FName FRZ_ConsoleImGuiView::GroupsList(TEXT("Groups"));
// A valid handle doubles as the "already registered" mark for Register and for the callback it
// adds.
FDelegateHandle FRZ_ConsoleImGuiView::EngineLoopInitHandle;
FTSTicker::FDelegateHandle FRZ_ConsoleImGuiView::TickerHandle;

namespace
{
constexpr float SidePanelWidth = 260.0f;
constexpr float StatePanelWidth = 360.0f;
constexpr float GripHeight = 6.0f;
constexpr float ReorderGripHeight = 24.0f;
constexpr float ScrollBarWidth = RZ_ConsoleImGui::ScrollBarWidth;
// The fitted label's least height (a suggestion row's height).
constexpr float LabelMinHeight = 20.0f;
constexpr float HistoryRowHeight = 22.0f;
constexpr ImGuiWindowFlags ViewFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;

// Drops unset keys and keys ImGui has no index for, so the index is at least zero when RouteKeys
// uses it on the key-duration array. AddUnique matters because chords can share a key, and a
// repeated entry would route one press twice.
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
    // Counts from 1 up to and including Groups, so an enumerator added after Groups is not routed
    // until this bound changes.
    for (int32 Value = 1; Value <= static_cast<int32>(ERZ_ConsoleUIToggle::Groups); ++Value)
    {
        AddKey(Keys, FRZ_ConsoleCommands::GetToggleChord(static_cast<ERZ_ConsoleUIToggle>(Value)).Key);
    }
    // Only the key of a chord is kept; CollectKeyPresses adds the modifiers held at the time of
    // the press.
    for (int32 Slot = 0; Slot < FRZ_ConsoleCommands::NumFavouriteSlots; ++Slot) AddKey(Keys, FRZ_ConsoleCommands::GetFavouriteChord(Slot).Key);
    for (const FRZ_ConsoleCommonCommand& Common : RZ_Console::GetCommonCommands()) AddKey(Keys, FRZ_ConsoleCommands::GetCommonChord(Common.Id).Key);
    return Keys;
}

// A rich text's runs wrapped at WrapWidth in the current font.
TArray<FRZ_ConsoleRichPiece> WrapForImGui(const FString& Markup, float WrapWidth)
{
    // Widths come from the font in force at the call, so the text has to be drawn with that same
    // font for the wrapping to fit.
    return RZ_Console::WrapRichText(RZ_Console::ParseRichText(Markup), WrapWidth,
                                    [](const FString& Text) { return ImGui::CalcTextSize(TCHAR_TO_UTF8(*Text)).x; });
}

// The height the wrapped lines take.
float WrappedHeight(const TArray<FRZ_ConsoleRichPiece>& Pieces)
{
    return Pieces.IsEmpty() ? 0.0f : static_cast<float>(Pieces.Last().Line + 1) * ImGui::GetTextLineHeight();
}

// Each piece in its style's colour, lines from Origin down.
void DrawRichPieces(const TArray<FRZ_ConsoleRichPiece>& Pieces, const ImVec2& Origin)
{
    // Painting on the draw list does not move the layout cursor; the caller reserves the space
    // itself.
    ImDrawList* List = ImGui::GetWindowDrawList();
    for (const FRZ_ConsoleRichPiece& Piece : Pieces)
    {
        const ImVec2 At(Origin.x + Piece.X, Origin.y + static_cast<float>(Piece.Line) * ImGui::GetTextLineHeight());
        List->AddText(At, ImGui::ColorConvertFloat4ToU32(RZ_ConsoleImGui::ToImGui(RZ_Console::GetStateStyleColor(Piece.Style))), TCHAR_TO_UTF8(*Piece.Text));
    }
}

// The line that runs a group from the window: by its name when the name selects it, else by its
// position (a name of digits, spaces or quotes, as a hand-edited settings file may hold).
FString GroupRunLine(const FRZ_ConsoleCommandGroup& Group, int32 Index)
{
    const FString Name = Group.Name.TrimStartAndEnd();
    // Validation returns its complaint as text, so empty means the name can be used.
    const bool bByName = URZ_ConsoleSubsystem::ValidateGroupName(Name, Index).IsEmpty();
    // The command counts from 1: the group at index 2 runs as "group.run 3" when its name cannot
    // be typed.
    return TEXT("group.run ") + (bByName ? Name : FString::FromInt(Index + 1));
}

// The route glyph of a history row in an 18 by 18 square at the cursor.
void DrawRouteIcon(const FString& Route, const ImVec4& Color)
{
    // The glyph is only painted, so the Dummy after it reserves the square and lets the caller put
    // the command beside it with SameLine.
    RZ_ConsoleImGui::PaintRouteGlyph(RZ_Console::RouteIconKind(Route), Color, ImGui::GetCursorScreenPos());
    ImGui::Dummy(ImVec2(18.0f, 18.0f));
}
} // namespace

bool FRZ_ConsoleImGuiView::HasViewport(const URZ_ConsoleSubsystem& Console)
{
    const ULocalPlayer* Player = Console.GetLocalPlayer();
    return Player && Player->ViewportClient;
}

// Walks from each world context to its game instance, first player and subsystem, and gives up on
// a context as soon as one link is null. Worlds that are not game worlds are skipped, and the
// first console found wins.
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

// Works in two stages: the ticker is added only once the engine loop has finished initialising. A
// second call does nothing while the first registration stands.
void FRZ_ConsoleImGuiView::Register()
{
    if (EngineLoopInitHandle.IsValid()) return;
    EngineLoopInitHandle = FCoreDelegates::GetOnFEngineLoopInitComplete().AddLambda([] {
        if (TickerHandle.IsValid()) return;
        TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([](float) {
            // Created on the first tick and kept until the process ends, so the view's state
            // carries over from frame to frame without an owner.
            static FRZ_ConsoleImGuiView View;
            // Headless frames cost one check.
            if (!FImGuiIntegration::IsFrameInProgress()) return true;
            if (URZ_ConsoleSubsystem* Console = FindGameConsole()) View.Tick(*Console);
            // Returning true keeps the ticker registered.
            return true;
        }));
    });
}

// Undoes both stages, whether or not the engine loop got as far as adding the ticker. Resetting
// the handles lets Register work again.
void FRZ_ConsoleImGuiView::Unregister()
{
    if (TickerHandle.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
    TickerHandle.Reset();
    FCoreDelegates::GetOnFEngineLoopInitComplete().Remove(EngineLoopInitHandle);
    EngineLoopInitHandle.Reset();
}

// One pass per frame: keys are routed first, then the opening or closing of the view is noticed,
// and only then is anything drawn. The order lets a key press open or close the view in the same
// frame and keeps routed presses from the input line.
void FRZ_ConsoleImGuiView::Tick(URZ_ConsoleSubsystem& Console)
{
    const FImGuiContextScope Scope;
    if (!Scope.HasFrameInProgress()) return;
    // The key list is cached, as building it asks for every chord. It is built again when empty or
    // when the view's state differs from the one the last tick ended with.
    if (RoutedKeys.IsEmpty() || Console.IsViewOpen() != bWasOpen) RoutedKeys = FindRoutedKeys();
    // With the preferences pop-up open, keys are the pop-up's.
    if (Console.IsViewOpen())
    {
        // A script layout's pop-up routes its own keys (RouteKeys).
        if (Console.View || !bPreferencesOpen) RouteKeys(Console);
    }
    else if (!ImGui::GetIO().WantTextInput && HasViewport(Console))
    {
        // The game's viewport has the keyboard: the toggle-console key opens the view.
        for (const FKeyPress& Press : CollectKeyPresses(false))
        {
            // Stops at the first press the console takes, so one frame cannot open the view and
            // act on a further key.
            if (Console.HandleViewportKey(Press.Chord, Press.bRepeat)) break;
        }
    }
    // bWasOpen still holds the previous state here, which makes this block run once per opening.
    if (Console.IsViewOpen() && !bWasOpen)
    {
        // A new view: its input line takes the keyboard and shows the console's input.
        bInputActive = false;
        Shown.Reset();
        // No caret sits at -1, so the first DrawInput treats the console's text as changed.
        ShownCaret = -1;
        StateWidget.Release();
        SuggestionThumbnails.Reset();
        bViewFocused = bPreferencesOpen = bPreferencesRequested = false;
        bFocusInput = true;
        FocusCheckFrame.Reset();
    }
    // Read again after the key routing, since a routed key may have closed the view.
    bWasOpen = Console.IsViewOpen();
    if (!bWasOpen)
    {
        // If the view closes during a resize, DrawResizeGrip is no longer called and would not see
        // the button let go, so the grip is released here.
        if (Grip)
        {
            Grip->Release();
            Grip.Reset();
        }
        DrawToast(Console);
        return;
    }
    if (Console.bStateSummary) Console.UpdateStateSummary();
    RequestInputFont();
    Draw(Console);
}

// The result is a finished list, so RouteKeys can change key durations while walking it without
// affecting which presses were found. With bOpen false, a held key is reported once and its
// repeats are left out.
TArray<FRZ_ConsoleImGuiView::FKeyPress> FRZ_ConsoleImGuiView::CollectKeyPresses(bool bOpen) const
{
    const ImGuiIO& IO = ImGui::GetIO();
    TArray<FKeyPress> Presses;
    for (const FKey& Key : RoutedKeys)
    {
        const int32 Index = FImGuiIntegration::ToImGuiKey(Key);
        if (!ImGui::IsKeyPressed(Index, bOpen)) continue;
        // A press reported only when repeats are allowed is a repeat: for a key held past the
        // delay the outer test is true and this one false, so bRepeat becomes true. All presses of
        // a frame share its modifier state.
        Presses.Add(FKeyPress{FInputChord(Key, IO.KeyShift, IO.KeyCtrl, IO.KeyAlt, IO.KeySuper), !ImGui::IsKeyPressed(Index, false)});
    }
    return Presses;
}

// Offers each press to the view's handler and hides the handled ones from ImGui. It has to run
// before the input line is drawn, because that is where ImGui would act on the key.
void FRZ_ConsoleImGuiView::RouteKeys(URZ_ConsoleSubsystem& Console)
{
    ImGuiIO& IO = ImGui::GetIO();
    for (const FKeyPress& Press : CollectKeyPresses(true))
    {
        // An earlier press in the list may have closed the view; the remaining ones are then not
        // routed.
        if (!Console.IsViewOpen()) break;
        bool bHandled = false;
        if (URZ_ConsoleView* Script = Console.View)
        {
            // A script layout's view sees the key first; while its pop-up is open the keys are the
            // pop-up's, and Escape closes it.
            if (Script->IsPreferencesOpen())
            {
                // The cast gives null for a menu of another type; the key then counts as unhandled
                // and stays visible to ImGui.
                URZ_ConsolePreferences* PopUp = Cast<URZ_ConsolePreferences>(Script->Preferences->GetMenuWidget());
                bHandled = PopUp && PopUp->HandleKeyDown(Press.Chord);
            }
            else bHandled = Script->HandlePreviewKeyDown(Press.Chord, Press.bRepeat);
        }
        else bHandled = Console.HandleViewKey(Press.Chord, Press.bRepeat);
        // An unhandled key keeps its duration, so the text field acts on it as usual.
        if (!bHandled) continue;
        // Handled: the input line does not see this press (nor Enter's end of editing, nor
        // Escape's undoing of it). The key counts as held since just before this frame (a new
        // press) or as not yet repeating (a repeat), so holding it on repeats as before.
        float& Held = IO.KeysDownDuration[FImGuiIntegration::ToImGuiKey(Press.Chord.Key)];
        // With a repeat delay of 0.25 seconds, a key held for 0.6 is set back to 0.25. ImGui
        // repeats only past the delay, so this frame shows no press.
        Held = Held <= 0.0f ? 1.0e-6f : std::min(Held, IO.KeyRepeatDelay);
    }
}

// Lays out the docked window and hands its content either to a script layout or to the built-in
// panels. Focus is judged at the end, after the widgets have had their chance to take it.
void FRZ_ConsoleImGuiView::Draw(URZ_ConsoleSubsystem& Console)
{
    const ImGuiViewport* Viewport = ImGui::GetMainViewport();
    const float Height = Console.bMaximized ? Viewport->WorkSize.y : FMath::Min(Console.PanelHeight, Viewport->WorkSize.y);
    // Docked at the bottom: in a work area 1080 high that starts at 0, a panel of 300 begins at
    // 780.
    ImGui::SetNextWindowPos(ImVec2(Viewport->WorkPos.x, Viewport->WorkPos.y + Viewport->WorkSize.y - Height));
    ImGui::SetNextWindowSize(ImVec2(Viewport->WorkSize.x, Height));
    ImGui::SetNextWindowBgAlpha(Console.BackgroundOpacity);
    const bool bShown = ImGui::Begin(WindowName, nullptr, ViewFlags);
    if (bShown && Console.View)
    {
        // A script layout draws the view's content through the widget kit, the resize grip among its
        // widgets where it places it; the wheel over its suggestion or history region scrolls that list.
        Console.View->DrawFrame();
        const float Wheel = ImGui::GetIO().MouseWheel;
        const ImVec2 Mouse = ImGui::GetIO().MousePos;
        // Console.View is tested again here and in the loop, so a view that was cleared while its
        // widgets or the wheel handler ran is not used.
        for (const auto& [Region, List] : {std::pair(Console.View ? Console.View->SuggestionRegion.Get() : nullptr, ERZ_ConsoleViewList::Suggestions),
                                           std::pair(Console.View ? Console.View->HistoryRegion.Get() : nullptr, ERZ_ConsoleViewList::History)})
        {
            const TOptional<FMMDrawnRect> Rect = Region && Console.View ? Console.View->GetDrawnRect(Region) : TOptional<FMMDrawnRect>();
            // The lower and right edges are left out, so a pointer on an edge shared by two
            // regions scrolls only one of them.
            if (Wheel != 0.0f && Rect && Mouse.x >= Rect->Min.X && Mouse.x < Rect->Max.X && Mouse.y >= Rect->Min.Y && Mouse.y < Rect->Max.Y)
            {
                Console.HandleViewMouseWheel(List, Wheel);
            }
        }
        // A press in the view that none of its widgets took gives the input line the keyboard.
        if (Console.View && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && !ImGui::IsAnyItemHovered())
        {
            Console.View->HandleMouseButtonDown();
        }
    }
    else if (bShown)
    {
        DrawResizeGrip(Console);
        DrawToolbar(Console);
        DrawPreferences(Console);
        // Two framed rows and six text lines are set aside for the input, the hint and the
        // suggestions. With rows of 23 and 17 that is 46 + 102 = 148, so 300 of free height leaves
        // 152 for the panels.
        const float Footer = ImGui::GetFrameHeightWithSpacing() * 2.0f + ImGui::GetTextLineHeightWithSpacing() * 6.0f;
        // At least one text line remains for the panels, however small the window is.
        const float Body = FMath::Max(ImGui::GetContentRegionAvail().y - Footer, ImGui::GetTextLineHeightWithSpacing());
        // The side panels end with SameLine, so they have to come directly before the main panels.
        DrawSidePanels(Console, Body);
        DrawMainPanels(Console, Body);
        DrawInput(Console);
        DrawSuggestions(Console);
    }
    // A script layout's pop-up is a window of its own: the keyboard there is still the view's.
    const bool bFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) || bPreferencesOpen || (Console.View && Console.View->IsPreferencesOpen());
    // ImGui wants End even when Begin returned false. The focus was read above because that
    // question refers to the current window.
    ImGui::End();
    // A command run from one of the widgets may have closed the view, and a closed view has no
    // focus to check.
    if (!Console.IsViewOpen()) return;
    if (Console.View) Console.View->NoteFocusWithin(bFocused);
    else CheckFocus(Console, bFocused);
}

// Waits one frame before closing, so focus that leaves and comes straight back, as when one widget
// hands it to another, does not close the view.
void FRZ_ConsoleImGuiView::CheckFocus(URZ_ConsoleSubsystem& Console, bool bFocused)
{
    const bool bCloseOnFocusLost = URZ_ConsoleEditorSettings::Get()->bAutoCloseOnFocusLost;
    // The focus left the view: checked again on the next frame.
    if (bViewFocused && !bFocused && bCloseOnFocusLost && !FocusCheckFrame) FocusCheckFrame = ImGui::GetFrameCount();
    bViewFocused = bFocused;
    // If focus is lost in frame 100, this returns in frame 100 because 100 <= 100; frame 101 goes
    // on and closes the view if the focus is still away.
    if (!FocusCheckFrame || ImGui::GetFrameCount() <= *FocusCheckFrame) return;
    FocusCheckFrame.Reset();
    // The conditions are tested again, since the setting, the pop-up or the focus may have changed
    // since the check was set.
    if (bCloseOnFocusLost && !bPreferencesOpen && !bFocused) Console.CloseViewRestoringFocus(false);
}

void FRZ_ConsoleImGuiView::DrawPreferences(URZ_ConsoleSubsystem& Console)
{
    static constexpr const char* PopupName = "Console Preferences";
    // The request is kept as a flag and opened here because ImGui resolves a pop-up's name against
    // the current window and ID stack, which must be the same for OpenPopup and BeginPopup.
    if (bPreferencesRequested) ImGui::OpenPopup(PopupName);
    bPreferencesRequested = false;
    const bool bWasOpen = bPreferencesOpen;
    // ImGui closes a pop-up by itself on a click outside it, so its return value is compared with
    // the last frame's to notice that.
    bPreferencesOpen = ImGui::BeginPopup(PopupName);
    if (bPreferencesOpen)
    {
        DrawPreferenceFields(Console);
        // While this pop-up is open Tick does not route keys, so Escape has to be handled here.
        if (ImGui::IsKeyPressed(FImGuiIntegration::ToImGuiKey(FKey(TEXT("Escape"))), false))
        {
            ImGui::CloseCurrentPopup();
            // Set at once so that the closing step below runs in this frame rather than the next.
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

// Each widget edits a local copy and stores it only on the frame it changes, so the values shown
// come from the console and the settings on each draw.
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
        // Draw reads the opacity from the console, so storing the preference alone would not
        // change the window.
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
        // Comes before the height is assigned, so the resize has been announced when PanelHeight
        // first changes.
        Console.BeginPanelResize();
        Console.PanelHeight = Height;
    }
    // Refers to the slider just above; a widget placed in between would become the item this asks
    // about.
    if (ImGui::IsItemDeactivated()) Console.FlushPanelHeight();
}

// The grip object exists only from press to release. Activation creates it, the held button moves
// it and deactivation ends it, all judged from the one invisible button.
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
    // Depends on the button being held, not on hover, so the drag goes on when the pointer leaves
    // the thin strip.
    if (Grip && ImGui::IsItemActive()) Grip->Move(PointerY, 1.0f);
    if (Grip && ImGui::IsItemDeactivated())
    {
        Grip->Release();
        Grip.Reset();
    }
}

// Works in two passes: the children's sizes are collected and laid out first, then each widget is
// drawn at its computed place. Both passes must list the children in the same order.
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
    const std::string Context = RZ_ConsoleImGui::ToUtf8(Console.GetContext());
    TArray<std::string> Labels;
    TArray<FToggleEntry> Toggles;
    TArray<RZ_Console::FRZ_ConsoleToolbarChild> Children;
    Children.Add({ImGui::CalcTextSize(Context.c_str()).x, ImGui::GetFrameHeight(), false});
    for (const FToggleEntry& Entry : All)
    {
        const FString Label = FRZ_ConsoleCommands::GetToggleLabel(Entry.Toggle);
        // A toggle without a label is left out of all three arrays, so Labels and Toggles share an
        // index and its child is one further on.
        if (Label.IsEmpty()) continue;
        Labels.Add(RZ_ConsoleImGui::ToUtf8(Label));
        Toggles.Add(Entry);
        // This mirrors the width of an ImGui checkbox: the square, the inner spacing and the
        // label. A different sum would make neighbours overlap or drift apart.
        Children.Add({ImGui::GetFrameHeight() + Style.ItemInnerSpacing.x + ImGui::CalcTextSize(Labels.Last().c_str()).x, ImGui::GetFrameHeight(), false});
    }
    // With all nine switches labelled, the context is child 0, the switches are 1 to 9, the gap is
    // 10 and the preferences button is 11.
    const int32 GapIndex = Children.Num();
    Children.Add({});
    static constexpr const char* PreferencesLabel = "Preferences";
    Children.Add({ImGui::CalcTextSize(PreferencesLabel).x + Style.FramePadding.x * 2.0f, ImGui::GetFrameHeight(), false});
    const RZ_Console::FRZ_ConsoleToolbarLayout Layout = RZ_Console::LayoutToolbar(Children, GapIndex, ImGui::GetContentRegionAvail().x);

    const ImVec2 Start = ImGui::GetCursorPos();
    // The layout counts from zero, so each place is shifted by where the toolbar starts.
    const auto PlaceAt = [&](int32 Index) { ImGui::SetCursorPos(ImVec2(Start.x + Layout.Places[Index].X, Start.y + Layout.Places[Index].Y)); };
    PlaceAt(0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(ImVec4(0.65f, 0.77f, 0.86f, 1.0f), "%s", Context.c_str());
    for (int32 Index = 0; Index < Toggles.Num(); ++Index)
    {
        PlaceAt(Index + 1);
        bool bOn = Toggles[Index].bOn;
        // Keeps two switches with equal labels from sharing an ImGui ID.
        ImGui::PushID(Index);
        if (ImGui::Checkbox(Labels[Index].c_str(), &bOn)) Console.SetPanelVisible(Toggles[Index].Toggle, bOn);
        ImGui::PopID();
        const FString Shortcut = FRZ_ConsoleCommands::GetToggleShortcut(Toggles[Index].Toggle);
        if (!Shortcut.IsEmpty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", TCHAR_TO_UTF8(*Shortcut));
    }
    PlaceAt(GapIndex + 1);
    if (ImGui::Button(PreferencesLabel)) OpenPreferences();
    // The widgets were placed by hand, possibly on several rows, so the cursor is set below the
    // whole toolbar for what follows.
    ImGui::SetCursorPos(ImVec2(Start.x, Start.y + Layout.Height + Style.ItemSpacing.y));
}

// Draws the chosen sections in one child window and collects at most one command line to run from
// them.
void FRZ_ConsoleImGuiView::DrawSidePanels(URZ_ConsoleSubsystem& Console, float Height)
{
    // Leaves before SameLine, so the main panels start at the left edge and take the full width.
    if (!Console.bCommon && !Console.bFavourites && !Console.bGroups) return;
    // A drag that ended (dropped or let go) is over.
    RZ_ConsoleImGui::ForgetEndedReorderDrag(ActiveDrag);
    ImGui::BeginChild("##Side", ImVec2(SidePanelWidth, Height), true);
    TOptional<FString> Run;
    if (Console.bFavourites && ImGui::CollapsingHeader("Favourites", ImGuiTreeNodeFlags_DefaultOpen)) Run = DrawFavourites(Console);
    if (Console.bCommon && ImGui::CollapsingHeader("Common", ImGuiTreeNodeFlags_DefaultOpen))
    {
        for (const FRZ_ConsoleCommonCommand& Common : RZ_Console::GetCommonCommands())
        {
            // The part after ## is not displayed; it keeps entries with equal labels apart.
            if (ImGui::Selectable(TCHAR_TO_UTF8(*(Common.Label + TEXT("##common") + Common.Id)))) Run = Common.Command;
            const FString Shortcut = FRZ_ConsoleCommands::GetCommonShortcut(Common.Id);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", TCHAR_TO_UTF8(*(Common.Command + (Shortcut.IsEmpty() ? FString() : TEXT("  ") + Shortcut))));
        }
    }
    if (Console.bGroups && ImGui::CollapsingHeader("Groups", ImGuiTreeNodeFlags_DefaultOpen))
    {
        // Assigned only when a group was clicked, so an unset result does not erase a line chosen
        // in a section above.
        if (TOptional<FString> Group = DrawGroups(Console)) Run = Group;
    }
    ImGui::EndChild();
    ImGui::SameLine();
    // Runs after the panel is drawn: running may close the view.
    if (Run) Console.Execute(*Run, TEXT("Console"), false);
}

// Draws the rows first and looks for drops in a second loop, because moving a favourite changes
// the very array the rows are read from. The clicked line is returned as a copy for the caller to
// run.
TOptional<FString> FRZ_ConsoleImGuiView::DrawFavourites(URZ_ConsoleSubsystem& Console)
{
    TOptional<FString> Run;
    const int32 Count = Console.Favourites.Num();
    // Grips live on between frames, since a hover or a drop is state they carry; only their number
    // follows the list.
    FavouriteGrips.SetNum(Count);
    FavouriteGripRects.SetNum(Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FString& Line = Console.Favourites[Index];
        ImGui::PushID(Index);
        // Repeated on each draw, so after a move the grip describes the row now at its place.
        FavouriteGrips[Index].SetRow(FavouritesList, Index, Line);
        DrawReorderGrip(FavouriteGrips[Index], FavouriteGripRects[Index]);
        ImGui::SameLine(0.0f, 4.0f);
        if (ImGui::Selectable(TCHAR_TO_UTF8(*(Line + TEXT("##fav"))), false, 0, ImVec2(0.0f, ReorderGripHeight))) Run = Line;
        const FString Shortcut = FRZ_ConsoleCommands::GetFavouriteShortcut(Index);
        if (!Shortcut.IsEmpty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", TCHAR_TO_UTF8(*Shortcut));
        ImGui::PopID();
    }
    // The grip a row was dropped on moves the dragged row to its place (when it still names it).
    for (int32 Index = 0; Index < Count; ++Index)
    {
        // The current lines are passed so that a row which changed during the drag can be
        // recognised; a negative result means there is nothing to move.
        const int32 From = FavouriteGrips[Index].TakeDrop(Console.Favourites);
        if (From >= 0)
        {
            Console.MoveFavourite(From, Index);
            // Returns without a line to run, so a drop does not also count as a click, and no
            // index is used after the order has changed.
            return {};
        }
    }
    return Run;
}

TOptional<FString> FRZ_ConsoleImGuiView::DrawGroups(URZ_ConsoleSubsystem& Console)
{
    TOptional<FString> Run;
    const int32 Count = Console.Groups.Num();
    GroupGrips.SetNum(Count);
    GroupGripRects.SetNum(Count);
    TArray<FString> Names;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FRZ_ConsoleCommandGroup& Group = Console.Groups[Index];
        // TakeDrop compares rows as plain text, so the names are gathered while drawing.
        Names.Add(Group.Name);
        ImGui::PushID(Index);
        GroupGrips[Index].SetRow(GroupsList, Index, Group.Name);
        DrawReorderGrip(GroupGrips[Index], GroupGripRects[Index]);
        ImGui::SameLine(0.0f, 4.0f);
        const FString Label = FString::Printf(TEXT("%s (%d)##group"), *Group.Name, Group.Commands.Num());
        if (ImGui::Selectable(TCHAR_TO_UTF8(*Label), false, 0, ImVec2(0.0f, ReorderGripHeight))) Run = GroupRunLine(Group, Index);
        if (ImGui::IsItemHovered() && !Group.Commands.IsEmpty()) ImGui::SetTooltip("%s", TCHAR_TO_UTF8(*FString::Join(Group.Commands, TEXT("\n"))));
        ImGui::PopID();
    }
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const int32 From = GroupGrips[Index].TakeDrop(Names);
        if (From >= 0)
        {
            Console.MoveGroup(From, Index);
            // As with the favourites, the indices are stale after a move, so the rest waits for
            // the next frame.
            return {};
        }
    }
    return Run;
}

void FRZ_ConsoleImGuiView::DrawReorderGrip(FRZ_ConsoleReorderGrip& Grip, FRect& OutRect)
{
    // Both lists pass the same ActiveDrag, so one drag is in progress at a time across them.
    RZ_ConsoleImGui::DrawReorderGrip(Grip, ActiveDrag, OutRect.Min, OutRect.Max);
}

TOptional<int32> FRZ_ConsoleImGuiView::DrawScrollBar(const char* Id, int32 Offset, int32 Page, int32 Total, const ImVec2& Min, float Height)
{
    return RZ_ConsoleImGui::DrawScrollBar(Id, Offset, Page, Total, Min, Height);
}

// Has to be called inside the list's child window, as position, size and hover are those of the
// current window. The lists are created without ImGui's own wheel scrolling, so the wheel is
// passed to the console here.
void FRZ_ConsoleImGuiView::ScrollList(URZ_ConsoleSubsystem& Console, ERZ_ConsoleViewList List)
{
    ListRects[static_cast<int32>(List)] = FRect{ImGui::GetWindowPos(), ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                                                                                ImGui::GetWindowPos().y + ImGui::GetWindowSize().y)};
    const float Wheel = ImGui::GetIO().MouseWheel;
    if (Wheel != 0.0f && ImGui::IsWindowHovered()) Console.HandleViewMouseWheel(List, Wheel);
}

TOptional<FRZ_ConsoleImGuiView::FRect> FRZ_ConsoleImGuiView::GetListRect(ERZ_ConsoleViewList List) const
{
    const int32 Index = static_cast<int32>(List);
    // Index 0 is refused along with anything past the array. A list whose rectangle has been reset
    // gives an unset result.
    return Index > 0 && Index < static_cast<int32>(UE_ARRAY_COUNT(ListRects)) ? ListRects[Index] : TOptional<FRect>();
}

TOptional<FRZ_ConsoleImGuiView::FRect> FRZ_ConsoleImGuiView::GetGripRect(FName List, int32 Row) const
{
    const TArray<FRect>& Rects = List == FavouritesList ? FavouriteGripRects : GroupGripRects;
    // Any name other than the groups list falls through to the group rectangles above, so unknown
    // names are turned away before they are used.
    if (List != FavouritesList && List != GroupsList) return {};
    return Rects.IsValidIndex(Row) ? Rects[Row] : TOptional<FRect>();
}

void FRZ_ConsoleImGuiView::RequestInputFont()
{
    // Loaded before the next frame; until then, and for good when the file cannot be read, the
    // input line has the default font.
    if (!InputFontRequest) InputFontRequest = FImGuiIntegration::RequestFont(InputFontFile, InputFontSize);
    // The logged flag is tested first, so a font that cannot be read is reported once and not
    // asked about on each frame.
    if (bInputFontFallbackLogged || !FImGuiIntegration::IsFontUnreadable(*InputFontRequest)) return;
    bInputFontFallbackLogged = true;
    UE_LOG(LogRZDeveloperConsole, Log, TEXT("Developer console: the input line's font %s could not be read; it uses the default font."), *InputFontFile);
}

// Dropping the request makes the next RequestInputFont ask for the new file, and clearing the flag
// lets a failure of that file be logged too.
void FRZ_ConsoleImGuiView::SetInputFontFile(const FString& File)
{
    InputFontFile = File;
    InputFontRequest.Reset();
    bInputFontFallbackLogged = false;
}

void FRZ_ConsoleImGuiView::DrawMainPanels(URZ_ConsoleSubsystem& Console, float Height)
{
    const float StateWidth = Console.bStateSummary ? StatePanelWidth : 0.0f;
    // Never less than 1, since ImGui reads a child width of zero as "fill the rest" and a negative
    // one as a distance from the right edge.
    const float Width = FMath::Max(ImGui::GetContentRegionAvail().x - StateWidth, 1.0f);
    ImGui::BeginChild("##Output", ImVec2(Width, Height), true);
    if (Console.bLibrary) DrawHistory(Console);
    const TArray<FRZ_ConsoleOutputMessage> Messages = Console.bLog ? Console.GetMergedLogMessages() : Console.GetLogTail();
    // Emptied on each draw, so it lists just the pieces shown in the latest frame.
    DrawnOutput.Reset();
    for (const FRZ_ConsoleOutputMessage& Message : Messages) DrawOutputLabel(Message);
    // The log follows new lines only if it was already within a pixel of the end; a reader who has
    // scrolled up is left in place.
    if (Console.bAutoScrollToLatest && ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    if (Console.bStateSummary)
    {
        ImGui::SameLine();
        DrawStateSummary(Console, StateWidth, Height);
    }
}

void FRZ_ConsoleImGuiView::DrawOutputLabel(const FRZ_ConsoleOutputMessage& Message)
{
    // The output label's rich text: a line that begins with the message's "[Category]" shows it in
    // the Category style, the rest in the level's style; wrapped to the panel's width.
    const FRZ_ConsoleTextStyle Plain = RZ_Console::GetOutputLabelStyle(Message.Level);
    const FRZ_ConsoleTextStyle Category = *RZ_Console::FindTextStyle(RZ_Console::OutputStyleSet, TEXT("Category"));
    const float Width = FMath::Max(ImGui::GetContentRegionAvail().x, 1.0f);
    const TArray<FRZ_ConsoleRichPiece> Pieces = RZ_Console::WrapRichText(
        RZ_Console::ParseRichText(RZ_Console::BuildOutputMarkup(Message)), Width, [](const FString& Text) { return ImGui::CalcTextSize(TCHAR_TO_UTF8(*Text)).x; });
    const ImVec2 Origin = ImGui::GetCursorScreenPos();
    ImDrawList* List = ImGui::GetWindowDrawList();
    for (const FRZ_ConsoleRichPiece& Piece : Pieces)
    {
        const FRZ_ConsoleTextStyle& Style = Piece.Style == TEXT("Category") ? Category : Plain;
        // The styles' sizes are relative to the plain text's (the window's font size).
        const float Size = ImGui::GetFontSize() * Style.Size / Plain.Size;
        const float LineHeight = ImGui::GetTextLineHeight();
        // Smaller text is moved down by the difference in size so that its bottom meets its
        // neighbours'. At a font size of 13, a style of 8 beside a plain 10 is drawn at 10.4 and
        // sits 2.6 lower.
        const ImVec2 At(Origin.x + Piece.X, Origin.y + static_cast<float>(Piece.Line) * LineHeight + (ImGui::GetFontSize() - Size));
        List->AddText(ImGui::GetFont(), Size, At, ImGui::ColorConvertFloat4ToU32(RZ_ConsoleImGui::ToImGui(Style.Color)), TCHAR_TO_UTF8(*Piece.Text));
        DrawnOutput.Add({Piece.Text, Style});
    }
    // An empty message still takes one line.
    const float Height = Pieces.IsEmpty() ? ImGui::GetTextLineHeight() : static_cast<float>(Pieces.Last().Line + 1) * ImGui::GetTextLineHeight();
    // The text was painted without moving the cursor, so this reserves its space and gives the
    // panel its scroll height.
    ImGui::Dummy(ImVec2(Width, Height));
}

// Draws only the visible page of records. The line count and page size are written back to the
// console, and the offset is read from it, so wheel, keys and bar act on the same numbers.
void FRZ_ConsoleImGuiView::DrawHistory(URZ_ConsoleSubsystem& Console)
{
    const TArray<FRZ_ConsoleRecord>& Records = Console.GetHistory();
    Console.HistoryLineCount = Records.Num();
    const float Row = HistoryRowHeight + ImGui::GetStyle().ItemSpacing.y;
    // Up to half of the output panel, the rest is the log.
    const float Height = FMath::Min(static_cast<float>(FMath::Max(Records.Num(), 1)) * Row, FMath::Max(ImGui::GetContentRegionAvail().y * 0.5f, Row));
    // With rows of 26, 20 records want 520; if 300 is free the height is capped at 150, which
    // holds 5 whole rows.
    Console.HistoryPageSize = FMath::Max(1, static_cast<int32>(Height / Row));
    ImGui::BeginChild("##History", ImVec2(0.0f, Height), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ScrollList(Console, ERZ_ConsoleViewList::History);
    // Comes after ScrollList, which may have moved the offset, and also covers a history that got
    // shorter: 20 records with 5 per page allow an offset of at most 15.
    Console.HistoryOffset = FMath::Clamp(Console.HistoryOffset, 0, FMath::Max(0, Records.Num() - Console.HistoryPageSize));
    const ImVec2 Top = ImGui::GetCursorScreenPos();
    const float Width = ImGui::GetContentRegionAvail().x - ScrollBarWidth - 4.0f;
    // The choice is kept until the loop is over, because Records refers to the console's own array
    // and selecting may change the console.
    TOptional<FString> Recall;
    const ImVec4 IconColor(0.65f, 0.77f, 0.86f, 1.0f);
    for (int32 Index = Console.HistoryOffset; Index < Records.Num() && Index < Console.HistoryOffset + Console.HistoryPageSize; ++Index)
    {
        const FRZ_ConsoleRecord& Record = Records[Index];
        DrawRouteIcon(Record.Route, IconColor);
        ImGui::SameLine();
        // The record's ID makes rows with the same command distinct. The width leaves 110 for the
        // time on the right.
        if (ImGui::Selectable(TCHAR_TO_UTF8(*(Record.Command + TEXT("##") + Record.Id)), false, 0, ImVec2(Width - 110.0f, HistoryRowHeight)))
        {
            Recall = Record.Id;
        }
        ImGui::SameLine();
        ImGui::TextDisabled("%s", TCHAR_TO_UTF8(*RZ_Console::TimeAgo(Record.Time)));
    }
    const ImVec2 Bar(Top.x + ImGui::GetContentRegionAvail().x - ScrollBarWidth, Top.y);
    if (const TOptional<int32> Scrolled = DrawScrollBar("##HistoryScroll", Console.HistoryOffset, Console.HistoryPageSize, Records.Num(), Bar, Height))
    {
        // The rows of this frame are already drawn, so the new offset shows on the next one, after
        // the clamp.
        Console.HistoryOffset = *Scrolled;
    }
    ImGui::EndChild();
    ImGui::Separator();
    if (Recall) Console.SelectHistory(*Recall);
}

// Keeps two copies of the line in step: the console's input and ImGui's Buffer. Shown and
// ShownCaret hold what the console had at the end of the last draw. If the console differs from
// them, its text is pushed into the field; after the field has run, typed changes are sent back.
void FRZ_ConsoleImGuiView::DrawInput(URZ_ConsoleSubsystem& Console)
{
    // First, so that a taken completion is the input the line shows this frame.
    TakeInlineCompletion(Console, bInputActive ? Console.GetInlineCompletion() : FString());
    // Asked for again because taking a completion changes the input, and the old remainder would
    // no longer belong to it.
    const FString Completion = bInputActive ? Console.GetInlineCompletion() : FString();
    const FString& Input = Console.GetInput();
    // Compared with case, since FString's plain comparison ignores it and a change from god to God
    // would not reach the field.
    const bool bConsoleChanged = !Input.Equals(Shown, ESearchCase::CaseSensitive) || Console.GetCaret() != ShownCaret;
    const std::string Wanted = RZ_ConsoleImGui::ToUtf8(Input);
    RZ_ConsoleImGui::FInputCallbackData Callback;
    Callback.Console = &Console;
    // An inactive field reads Buffer afresh, so assigning it is enough; an active one works on its
    // own copy and needs the callback.
    if (!bInputActive) Buffer = Wanted;
    else if (bConsoleChanged)
    {
        // Points at a local, which must outlive the InputText call below.
        Callback.Replacement = &Wanted;
        // The console counts characters and ImGui counts bytes: caret 2 in "aéb" becomes byte 3.
        Callback.ReplacementCaret = RZ_ConsoleImGui::BytesOf(Wanted, Console.GetCaret());
    }
    // The input line takes the keyboard when the view opens, when the preferences close and when
    // anything else in the view had it (a click on the view); not while the focus is elsewhere.
    const bool bViewHasFocus = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    // Applies to the next widget, so no other widget may come between this and the InputText.
    if (!bInputActive && !bPreferencesOpen && (bFocusInput || bViewHasFocus)) ImGui::SetKeyboardFocusHere();
    bFocusInput = false;
    ImFont* Font = InputFontRequest ? FImGuiIntegration::FindFont(*InputFontRequest) : nullptr;
    if (Font) ImGui::PushFont(Font);
    LastInputFontSize = ImGui::GetFontSize();
    const char* const RunLabel = "Run";
    const float RunWidth = ImGui::CalcTextSize(RunLabel).x + ImGui::GetStyle().FramePadding.x * 2.0f;
    // A negative width makes the field end that far from the right edge, which leaves just enough
    // room for the button and its spacing.
    ImGui::SetNextItemWidth(-(RunWidth + ImGui::GetStyle().ItemSpacing.x));
    const ImGuiInputTextFlags Flags = RZ_ConsoleImGui::InputFlags;
    ImGui::InputText("##ConsoleInput", &Buffer, Flags, &RZ_ConsoleImGui::InputCallback, &Callback);
    bInputActive = ImGui::IsItemActive();
    if (bInputActive && !Completion.IsEmpty() && Completion == Console.GetInlineCompletion()) DrawInlineCompletion(Completion);
    if (Font) ImGui::PopFont();
    // A character no key press typed this frame is not dropped later.
    Console.TakeSwallowedCharacter();
    // The execute button beside the line: a Ctrl+click keeps the view open after the run.
    ImGui::SameLine();
    const bool bRun = ImGui::Button(RunLabel, ImVec2(RunWidth, 0.0f));
    ExecuteButtonRect = FRect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    if (bRun)
    {
        ExecuteButton.Click(Console, ImGui::GetIO().KeyCtrl, false);
        // The click took the keyboard from the line; the flag is used up at the top of this
        // method, so the focus returns on the next frame.
        bFocusInput = true;
    }
    if (bInputActive)
    {
        const FString Typed = UTF8_TO_TCHAR(Buffer.c_str());
        const int32 Caret = RZ_ConsoleImGui::CharactersIn(Buffer, Callback.CaretBytes);
        // Sent only when something differs, so the console is not told of an edit on each idle
        // frame. Caret movement alone counts as a difference.
        if (!Typed.Equals(Input, ESearchCase::CaseSensitive) || Caret != Console.GetCaret()) Console.UpdateInputFromView(Typed, Caret);
    }
    // Taken after the update, so whatever the console made of the typed text is the base for the
    // next frame's comparison.
    Shown = Console.GetInput();
    ShownCaret = Console.GetCaret();
    const FString& Hint = Console.GetHint();
    const FString Usage = Console.GetSuggestions().HelpCommand.IsEmpty() ? FString()
                                                                        : Console.GetSuggestions().HelpCommand + TEXT(" ") + Console.GetSuggestions().HelpArguments;
    DrawnUsage.Reset();
    // A hint takes precedence over the usage. With neither, an empty text still takes up the line,
    // so the suggestions below do not jump.
    if (!Hint.IsEmpty() || Usage.IsEmpty())
    {
        // The "%s" keeps a percent sign in the hint from being read as a format.
        ImGui::TextColored(Console.IsHintError() ? ImVec4(1.0f, 0.45f, 0.35f, 1.0f) : ImVec4(0.50f, 0.56f, 0.63f, 1.0f), "%s",
                           Hint.IsEmpty() ? "" : TCHAR_TO_UTF8(*Hint));
        return;
    }
    // The command being typed as its label shows it: its help on a line of its own, then the name and
    // its arguments.
    const FRZ_ConsoleSuggestions& Suggestions = Console.GetSuggestions();
    DrawCommandLabel(Suggestions.HelpCommand, Suggestions.HelpArguments, Suggestions.HelpDescription,
                     RZ_Console::FindTextStyle(RZ_Console::CommandLabelStyleSet, TEXT("Name"))->Color, DrawnUsage);
}

// Wraps the label's markup, then draws each piece in its own style and records it in OutDrawn. It
// adds to that array without emptying it, so the caller resets it first.
void FRZ_ConsoleImGuiView::DrawCommandLabel(const FString& Label, const FString& Arguments, const FString& Description, const FLinearColor& NameColor,
                                            TArray<FDrawnText>& OutDrawn)
{
    const FRZ_ConsoleTextStyle Plain = RZ_Console::GetCommandLabelStyle(Label, Arguments, NameColor);
    // The styles' sizes are relative to the name's (the window's font size).
    const float NameSize = RZ_Console::FindTextStyle(RZ_Console::CommandLabelStyleSet, TEXT("Name"))->Size;
    const float Width = FMath::Max(ImGui::GetContentRegionAvail().x, 1.0f);
    const TArray<FRZ_ConsoleRichPiece> Pieces =
        RZ_Console::WrapRichText(RZ_Console::ParseRichText(RZ_Console::BuildCommandLabelMarkup(Label, Arguments, Description)), Width,
                                 [](const FString& Text) { return ImGui::CalcTextSize(TCHAR_TO_UTF8(*Text)).x; });
    const ImVec2 Origin = ImGui::GetCursorScreenPos();
    ImDrawList* List = ImGui::GetWindowDrawList();
    for (const FRZ_ConsoleRichPiece& Piece : Pieces)
    {
        const TOptional<FRZ_ConsoleTextStyle> Tagged = Piece.Style.IsEmpty() ? TOptional<FRZ_ConsoleTextStyle>()
                                                                             : RZ_Console::FindTextStyle(RZ_Console::CommandLabelStyleSet, Piece.Style);
        // Untagged pieces, and tags the style set does not have, fall back to the plain style.
        const FRZ_ConsoleTextStyle& Style = Tagged ? *Tagged : Plain;
        const float Size = ImGui::GetFontSize() * Style.Size / NameSize;
        // The difference in size moves smaller pieces down, so the text on a line shares its
        // bottom edge.
        const ImVec2 At(Origin.x + Piece.X, Origin.y + static_cast<float>(Piece.Line) * ImGui::GetTextLineHeight() + (ImGui::GetFontSize() - Size));
        List->AddText(ImGui::GetFont(), Size, At, ImGui::ColorConvertFloat4ToU32(RZ_ConsoleImGui::ToImGui(Style.Color)), TCHAR_TO_UTF8(*Piece.Text));
        OutDrawn.Add({Piece.Text, Style});
    }
    // Without any pieces the label still keeps the height of one line.
    const int32 Lines = Pieces.IsEmpty() ? 1 : Pieces.Last().Line + 1;
    ImGui::Dummy(ImVec2(Width, FMath::Max(static_cast<float>(Lines) * ImGui::GetTextLineHeight(), RZ_Console::CommandLabelMinHeight(Label, Arguments))));
}

// Draws one page of suggestions as selectable rows with picture, label and detail painted over
// them. The page size is written to the console and the offset kept there, so it survives from
// frame to frame.
void FRZ_ConsoleImGuiView::DrawSuggestions(URZ_ConsoleSubsystem& Console)
{
    const int32 Count = Console.GetSuggestionCount();
    // Cleared before the early return, so GetListRect reports nothing for a list that is not on
    // screen; ScrollList sets it again.
    ListRects[static_cast<int32>(ERZ_ConsoleViewList::Suggestions)].Reset();
    if (Count == 0) return;
    const float Row = LabelMinHeight + ImGui::GetStyle().ItemSpacing.y;
    const ImVec2 Available = ImGui::GetContentRegionAvail();
    const int32 Page = FMath::Max(1, static_cast<int32>(Available.y / Row));
    Console.SuggestionPageSize = Page;
    // A newly highlighted row is brought into sight; otherwise the list stays where it was scrolled.
    const TOptional<int32>& Selected = Console.GetSuggestions().Selected;
    // Scrolls only when the selection changes. Doing it on each frame would pull the list back as
    // soon as the user scrolled the selected row out of sight.
    if (Selected != ShownSelection && Selected)
    {
        if (*Selected < Console.SuggestionOffset) Console.SuggestionOffset = *Selected;
        // With 5 rows per page and offset 0, selecting row 7 gives offset 3, which shows rows 3 to
        // 7.
        if (*Selected >= Console.SuggestionOffset + Page) Console.SuggestionOffset = *Selected - Page + 1;
    }
    ShownSelection = Selected;
    ImGui::BeginChild("##Suggestions", ImVec2(Available.x, FMath::Max(Available.y, Row)), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ScrollList(Console, ERZ_ConsoleViewList::Suggestions);
    // Filtering may have shortened the list since the offset was stored.
    Console.SuggestionOffset = FMath::Clamp(Console.SuggestionOffset, 0, FMath::Max(0, Count - Page));
    const ImVec2 Top = ImGui::GetCursorScreenPos();
    const float Width = ImGui::GetContentRegionAvail().x - ScrollBarWidth - 4.0f;
    TOptional<int32> Clicked;
    for (int32 Index = Console.SuggestionOffset; Index < Count && Index < Console.SuggestionOffset + Page; ++Index)
    {
        const FRZ_ConsoleOption Option = Console.GetSuggestion(Index);
        const ImVec2 Min = ImGui::GetCursorScreenPos();
        // The row has no visible text of its own; its index serves as the ID, so options with
        // equal labels do not clash.
        if (ImGui::Selectable(TCHAR_TO_UTF8(*(TEXT("##suggestion") + FString::FromInt(Index))), Selected && *Selected == Index, 0, ImVec2(Width, LabelMinHeight)))
        {
            Clicked = Index;
        }
        // An option with a picture shows it first, in a square of the row's height.
        const float IconWidth = Option.Icon.IsNull() ? 0.0f : LabelMinHeight + 4.0f;
        // Thumbnails are kept by place on the page rather than by option, so no more than a page
        // of them is asked for however long the list is.
        if (IconWidth > 0.0f) DrawThumbnail(SuggestionThumbnails.Show(Index - Console.SuggestionOffset, Option), ImVec2(Min.x + 4.0f, Min.y));
        // The label in the first three fifths, shrunk when too wide; the detail or status after it.
        const float LabelWidth = Width * 0.6f - 8.0f - IconWidth;
        const ImVec4 Text = ImGui::GetStyle().Colors[ImGuiCol_Text];
        // With a width of 500 and a picture, the label starts at 28 and may be 300 - 8 - 24 = 268
        // wide, so it ends at 296, short of the detail at 300.
        RZ_ConsoleImGui::DrawFittedText(Option.Label.IsEmpty() ? Option.Value : Option.Label, ImVec2(Min.x + 4.0f + IconWidth, Min.y), LabelWidth, LabelMinHeight, Text);
        const FString& Side = Option.Detail.IsEmpty() ? Option.Status : Option.Detail;
        if (!Side.IsEmpty())
        {
            // A command's usage is in the command label's Arguments colour.
            const ImVec4 SideColor = Console.GetSuggestions().IsListingCommands() && !Option.Detail.IsEmpty()
                                         ? RZ_ConsoleImGui::ToImGui(RZ_Console::FindTextStyle(RZ_Console::CommandLabelStyleSet, TEXT("Arguments"))->Color)
                                         : ImGui::GetStyle().Colors[ImGuiCol_TextDisabled];
            RZ_ConsoleImGui::DrawFittedText(Side, ImVec2(Min.x + Width * 0.6f, Min.y), Width * 0.4f - 4.0f, LabelMinHeight, SideColor);
        }
    }
    const float Height = FMath::Min(static_cast<float>(Page), static_cast<float>(Count)) * Row;
    if (const TOptional<int32> Scrolled = DrawScrollBar("##SuggestionScroll", Console.SuggestionOffset, Page, Count, ImVec2(Top.x + Width + 4.0f, Top.y), Height))
    {
        // Takes effect on the next frame, after the clamp above.
        Console.SuggestionOffset = *Scrolled;
    }
    ImGui::EndChild();
    // Left until the rows are finished, because selecting can replace the suggestions the loop was
    // reading.
    if (Clicked) Console.Select(*Clicked);
}

void FRZ_ConsoleImGuiView::DrawThumbnail(const URZ_ConsoleThumbnail& Thumbnail, const ImVec2& Min)
{
    // Only textures with pixels the window could upload are drawn; a material has none here.
    const UTexture2D* Texture = Thumbnail.DrawsImage() ? Cast<UTexture2D>(Thumbnail.GetBrushResource()) : nullptr;
    const ImTextureID Id = FImGuiTextureCache::Get().Find(Texture);
    // Without an uploaded texture the square stays empty; the row's text keeps its indent.
    if (!Id) return;
    const FVector2D Size = URZ_ConsoleThumbnail::FitToBox(Thumbnail.GetBrush().ImageSize, FVector2D(LabelMinHeight, LabelMinHeight));
    // Centres the picture in the square: one fitted to 20 by 10 starts 5 below the top.
    const ImVec2 Start(Min.x + static_cast<float>(LabelMinHeight - Size.X) * 0.5f, Min.y + static_cast<float>(LabelMinHeight - Size.Y) * 0.5f);
    ImGui::GetWindowDrawList()->AddImage(Id, Start, ImVec2(Start.x + static_cast<float>(Size.X), Start.y + static_cast<float>(Size.Y)));
}

// Measures and draws with the same wrapping. StateWidget decides height, visibility and scrolling
// from the Measure callback, and the loop below then paints its rows.
void FRZ_ConsoleImGuiView::DrawStateSummary(URZ_ConsoleSubsystem& Console, float Width, float MaxHeight)
{
    const float Padding = ImGui::GetStyle().FramePadding.y;
    // A row's text wraps inside the row: the wrap width less the row's margins.
    const auto TextWidth = [](float WrapWidth) { return FMath::Max(WrapWidth - FRZ_ConsoleStateWidget::RowMarginX * 2.0f, 1.0f); };
    // The sum must match the End computed while drawing, or the panel's height will not fit its
    // rows. Text height is divided by Scale, the margins are not.
    const auto Measure = [Padding, TextWidth](const TArray<std::shared_ptr<FRZ_ConsoleStateRow>>& Rows, float WrapWidth, float Scale) {
        float Total = 0.0f;
        for (const std::shared_ptr<FRZ_ConsoleStateRow>& Row : Rows)
        {
            Total += WrappedHeight(WrapForImGui(Row->Text, TextWidth(WrapWidth))) / Scale + FRZ_ConsoleStateWidget::RowMarginY * 2.0f + Padding;
        }
        // Spacing lies only between rows: three rows have two gaps, and an empty list has none.
        return Total + FRZ_ConsoleStateWidget::RowSpacingY * FMath::Max(0, Rows.Num() - 1);
    };
    const float Height = StateWidget.UpdateSummary(&Console, Width, MaxHeight, 1.0f, Measure);
    if (!StateWidget.IsVisible()) return;
    ImGui::BeginChild("##StateSummary", ImVec2(Width, Height), false, StateWidget.ShowsScrollBar() ? 0 : ImGuiWindowFlags_NoScrollbar);
    // The request is taken, not just read, so the list jumps to the top once and can be scrolled
    // afterwards.
    if (StateWidget.TakeScrollToTop()) ImGui::SetScrollY(0.0f);
    ImDrawList* List = ImGui::GetWindowDrawList();
    const float RowWidth = FMath::Max(StateWidget.GetContentWidth() - 12.0f, 1.0f);
    for (const std::shared_ptr<FRZ_ConsoleStateRow>& Row : StateWidget.GetRows())
    {
        const TArray<FRZ_ConsoleRichPiece> Pieces = WrapForImGui(Row->Text, TextWidth(RowWidth));
        const ImVec2 Start = ImGui::GetCursorScreenPos();
        const ImVec2 End(Start.x + RowWidth, Start.y + WrappedHeight(Pieces) + Padding + FRZ_ConsoleStateWidget::RowMarginY * 2.0f);
        List->AddRectFilled(Start, End, ImGui::ColorConvertFloat4ToU32(RZ_ConsoleImGui::ToImGui(Row->Background)));
        DrawRichPieces(Pieces, ImVec2(Start.x + FRZ_ConsoleStateWidget::RowMarginX, Start.y + FRZ_ConsoleStateWidget::RowMarginY));
        // Turns the painted row into an item, which is what the hover test for the tooltip refers
        // to.
        ImGui::Dummy(ImVec2(RowWidth, End.y - Start.y));
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", TCHAR_TO_UTF8(*Row->Tooltip));
        // Placed by hand, because the Dummy has advanced by ImGui's own item spacing and Measure
        // counted RowSpacingY.
        ImGui::SetCursorScreenPos(ImVec2(Start.x, End.y + FRZ_ConsoleStateWidget::RowSpacingY));
    }
    // Ends the content with an item rather than a bare cursor move, so the last position counts
    // towards the scroll height.
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    ImGui::EndChild();
}

// Shows the result card of a command while the view is closed, as a window that takes no input and
// leaves the focus alone. It only reads the card; without one that is shown and expanded, nothing
// is drawn.
void FRZ_ConsoleImGuiView::DrawToast(const URZ_ConsoleSubsystem& Console)
{
    const FRZ_ConsoleExecutionToast* Toast = Console.GetExecutionToast();
    const FRZ_ConsoleToastCard* Card = Toast && Toast->IsShown() ? Toast->GetCard() : nullptr;
    if (!Card || Card->IsCollapsed()) return;
    using FCard = FRZ_ConsoleToastCard;
    const ImGuiViewport* Viewport = ImGui::GetMainViewport();
    // Centred at the bottom inside the slot's padding, within the card's largest size.
    const float Width = FMath::Min(FCard::MaxWidth, Viewport->WorkSize.x - FCard::SlotPadding.Left - FCard::SlotPadding.Right);
    // The pivot of 0.5 and 1 makes this point the middle of the window's bottom edge, so the card
    // grows upwards as its text gets longer.
    ImGui::SetNextWindowPos(ImVec2(Viewport->WorkPos.x + Viewport->WorkSize.x * 0.5f, Viewport->WorkPos.y + Viewport->WorkSize.y - FCard::SlotPadding.Bottom),
                            ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(Width, FCard::MaxHeight));
    // Applies to the whole window, so text and background fade together.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, Card->Opacity);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, FCard::CornerRadius);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(FCard::BorderPadding.Left, FCard::BorderPadding.Top));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, RZ_ConsoleImGui::ToImGui(FCard::BackgroundColor));
    constexpr ImGuiWindowFlags CardFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                                           ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin(ToastWindowName, nullptr, CardFlags))
    {
        // The default font at the card's sizes (its base size is 13).
        const auto DrawText = [](const FCard::FText& Text, float WrapWidth) {
            // A text of size 26 gets a scale of 2. Sizes below 1 count as 1, which keeps the scale
            // above zero.
            ImGui::SetWindowFontScale(static_cast<float>(FMath::Max(Text.Size, 1)) / 13.0f);
            ImGui::PushStyleColor(ImGuiCol_Text, RZ_ConsoleImGui::ToImGui(Text.Color));
            // The wrap position is measured from the window's left side, so the cursor's own
            // position is added to the width.
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + WrapWidth);
            ImGui::TextUnformatted(TCHAR_TO_UTF8(*Text.Text));
            ImGui::PopTextWrapPos();
            ImGui::PopStyleColor();
        };
        // Derived from the card's largest width, because the window sizes itself to its content
        // and has no fixed width to wrap to.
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
    // Stands outside the condition, as End is due even when Begin returned false.
    ImGui::End();
    ImGui::PopStyleColor();
    // Matches the four style variables pushed above: alpha, rounding, padding and border size. The
    // count must change with them.
    ImGui::PopStyleVar(4);
}

void FRZ_ConsoleImGuiView::TakeInlineCompletion(URZ_ConsoleSubsystem& Console, const FString& Completion)
{
    RZ_ConsoleImGui::TakeInlineCompletion(Console, Completion);
}

void FRZ_ConsoleImGuiView::DrawInlineCompletion(const FString& Completion)
{
    // Buffer is passed as the typed text because it holds what the field shows, in the encoding
    // used to measure it.
    RZ_ConsoleImGui::DrawInlineCompletion(Buffer, Completion);
}
