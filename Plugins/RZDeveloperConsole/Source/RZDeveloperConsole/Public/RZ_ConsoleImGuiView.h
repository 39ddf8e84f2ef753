#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Delegates/IDelegateInstance.h"
#include "Framework/Commands/InputChord.h"
#include "ImGuiIntegration.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleStateWidget.h"
#include "RZ_ConsoleThumbnail.h"
#include "RZ_ConsoleWidgets.h"

#include <string>

// The console view drawn with Dear ImGui in the window's frame, from the console's own model: the
// toggle-console key opens and closes it; while it is open every key press goes through the
// console's key routing first (the console key, the switches' chords, favourite and common
// shortcuts, Tab, Enter, Escape, Up and Down), the typed line is the console's input, and the
// toolbar, the panels, the latest output, the hint, the suggestions and the state summary are
// drawn from what the console holds. The view sits at the bottom of the window at the console's
// panel height, its resize grip on its top edge. While it is closed, the execution toast's card
// shows at the bottom centre. The mouse wheel scrolls the suggestion and history lists through the
// console's offsets, and their scroll bars are the console's too; the favourites and groups have
// reorder grips, and a group runs on a click. A suggestion with an icon shows its thumbnail when the
// window can draw the texture. Game thread only.
class FRZ_ConsoleImGuiView
{
public:
    static constexpr const char* WindowName = "Developer Console";
    static constexpr const char* ToastWindowName = "Developer Console Toast";

    // One frame of the console in the current ImGui frame; nothing without one.
    void Tick(URZ_ConsoleSubsystem& Console);

    // The preferences pop-up opens in the next frame of an open view (its toolbar's button).
    void OpenPreferences() { bPreferencesRequested = true; }
    bool IsPreferencesOpen() const { return bPreferencesOpen; }

    // The input line's font: bold at 16 pixels from this TrueType file, the default font when the
    // file cannot be read (said once in the log). Set before the view's first frame.
    static constexpr const TCHAR* DefaultInputFontFile = TEXT("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    static constexpr float InputFontSize = 16.0f;
    void SetInputFontFile(const FString& File);
    // The size of the font the input line was last drawn with.
    float GetInputFontSize() const { return LastInputFontSize; }

    // Where a list, or a row's reorder grip, was drawn in the last frame (screen coordinates).
    struct FRect
    {
        ImVec2 Min;
        ImVec2 Max;
        ImVec2 Centre() const { return ImVec2((Min.x + Max.x) * 0.5f, (Min.y + Max.y) * 0.5f); }
    };
    TOptional<FRect> GetListRect(ERZ_ConsoleViewList List) const;
    TOptional<FRect> GetGripRect(FName List, int32 Row) const;
    TOptional<FRect> GetExecuteButtonRect() const { return ExecuteButtonRect; }
    // The output drawn in the last frame: each piece of the labels' rich text with its style.
    struct FDrawnText
    {
        FString Text;
        FRZ_ConsoleTextStyle Style;
    };
    const TArray<FDrawnText>& GetDrawnOutput() const { return DrawnOutput; }
    // The usage line of the command being typed, drawn as its command label in the last frame.
    const TArray<FDrawnText>& GetDrawnUsage() const { return DrawnUsage; }
    static const FName FavouritesList;
    static const FName GroupsList;

    // The console of the first local player of the first game world, or null.
    static URZ_ConsoleSubsystem* FindGameConsole();
    // Draws the game's console every frame from when the engine loop has started (once per process).
    static void Register();
    static void Unregister();

private:
    struct FKeyPress
    {
        FInputChord Chord;
        bool bRepeat = false;
    };
    // The keys this frame pressed that the console routes, with the modifiers held.
    TArray<FKeyPress> CollectKeyPresses(bool bOpen) const;
    // Routes the frame's key presses through the console; a press it handled is not seen by the
    // input line.
    void RouteKeys(URZ_ConsoleSubsystem& Console);
    void Draw(URZ_ConsoleSubsystem& Console);
    void DrawToolbar(URZ_ConsoleSubsystem& Console);
    void DrawSidePanels(URZ_ConsoleSubsystem& Console, float Height);
    // The favourites and groups, each row with its grip (a drop moves the row); the line a click runs.
    TOptional<FString> DrawFavourites(URZ_ConsoleSubsystem& Console);
    TOptional<FString> DrawGroups(URZ_ConsoleSubsystem& Console);
    // One row's grip: drags its row, takes drops from the list's other rows.
    void DrawReorderGrip(FRZ_ConsoleReorderGrip& Grip, FRect& OutRect);
    // Inside a list's region: remembers where it is drawn and hands the wheel over it to the console.
    void ScrollList(URZ_ConsoleSubsystem& Console, ERZ_ConsoleViewList List);
    static TOptional<int32> DrawScrollBar(const char* Id, int32 Offset, int32 Page, int32 Total, const ImVec2& Min, float Height);
    void DrawMainPanels(URZ_ConsoleSubsystem& Console, float Height);
    void DrawHistory(URZ_ConsoleSubsystem& Console);
    // One message as the output label draws it.
    void DrawOutputLabel(const FRZ_ConsoleOutputMessage& Message);
    // A command label: the description (if any) on its own line, then the label and its arguments.
    static void DrawCommandLabel(const FString& Label, const FString& Arguments, const FString& Description, const FLinearColor& NameColor,
                                 TArray<FDrawnText>& OutDrawn);
    void DrawInput(URZ_ConsoleSubsystem& Console);
    // Asks for the input line's font (once) and says once when its file could not be read.
    void RequestInputFont();
    void DrawSuggestions(URZ_ConsoleSubsystem& Console);
    // An option's picture at Min, fitted into the row's height; nothing unless the window can draw it.
    static void DrawThumbnail(const URZ_ConsoleThumbnail& Thumbnail, const ImVec2& Min);
    // Right, without modifiers, takes the inline completion (the highlighted suggestion).
    static void TakeInlineCompletion(URZ_ConsoleSubsystem& Console, const FString& Completion);
    void DrawInlineCompletion(const FString& Completion);
    void DrawStateSummary(URZ_ConsoleSubsystem& Console, float Width, float MaxHeight);
    void DrawResizeGrip(URZ_ConsoleSubsystem& Console);
    // The pop-up over the settings: the console-key override, closing on focus loss, opacity,
    // feedback duration and panel height; closing it writes the settings file.
    void DrawPreferences(URZ_ConsoleSubsystem& Console);
    static void DrawPreferenceFields(URZ_ConsoleSubsystem& Console);
    // When the keyboard focus left the view (and not for its pop-up) and is still elsewhere on the
    // next frame, the view closes, as the setting asks.
    void CheckFocus(URZ_ConsoleSubsystem& Console, bool bFocused);
    // The execution toast's card, while the view is closed and the card is on the player's viewport.
    static void DrawToast(const URZ_ConsoleSubsystem& Console);
    // Whether the console's player looks through a game viewport (the toggle-console key is the
    // viewport's).
    static bool HasViewport(const URZ_ConsoleSubsystem& Console);

    // The input line as the widget holds it, and the console's input and caret it last showed.
    std::string Buffer;
    FString Shown;
    int32 ShownCaret = -1;
    bool bInputActive = false;
    bool bWasOpen = false;
    bool bPreferencesRequested = false;
    bool bPreferencesOpen = false;
    bool bViewFocused = false;
    // The input line asks for the keyboard on the next frame.
    bool bFocusInput = false;
    // The frame in which the focus was seen leaving the view, while its check waits.
    TOptional<int32> FocusCheckFrame;
    // The keys the console may route, found again at each opening.
    TArray<FKey> RoutedKeys;
    FRZ_ConsoleStateWidget StateWidget;
    // The pictures of the visible suggestion rows, one a row; released at each opening.
    FRZ_ConsoleThumbnailRows SuggestionThumbnails;
    // The rows' grips, one a row, and where they were drawn; the drag in progress.
    TArray<FRZ_ConsoleReorderGrip> FavouriteGrips;
    TArray<FRZ_ConsoleReorderGrip> GroupGrips;
    TArray<FRect> FavouriteGripRects;
    TArray<FRect> GroupGripRects;
    TOptional<FRZ_ConsoleReorderGrip::FDrag> ActiveDrag;
    TOptional<FRect> ListRects[3];
    // The highlighted suggestion the list last brought into sight.
    TOptional<int32> ShownSelection;
    FString InputFontFile = DefaultInputFontFile;
    TOptional<int32> InputFontRequest;
    bool bInputFontFallbackLogged = false;
    float LastInputFontSize = 0.0f;
    FRZ_ConsoleExecuteButton ExecuteButton;
    TOptional<FRect> ExecuteButtonRect;
    TArray<FDrawnText> DrawnOutput;
    TArray<FDrawnText> DrawnUsage;
    // The resize grip while it is dragged.
    TOptional<FRZ_ConsoleResizeGrip> Grip;

    static FDelegateHandle EngineLoopInitHandle;
    static FTSTicker::FDelegateHandle TickerHandle;
};
