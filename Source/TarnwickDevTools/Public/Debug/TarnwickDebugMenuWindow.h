#pragma once

#include "CoreMinimal.h"

class ATarnwickPlayerController;
class UTarnwickDebugMenuComponent;
class UWorld;

// The in-game debug menu in the program's window. Every game world whose first local player looks
// through a game viewport gets, on that player's controller, the debug-menu component (with the
// page of the default layout) and the two pages of the developer tools, "Performance" and
// "Nullpointer Test", and a performance display that reports the timers whose entries are on, to
// the screen and the log. While a player's page is shown it is drawn over the whole window and its
// buttons take the mouse. Ctrl+Shift+M or "tw.Debug.DebugMenu.Toggle" shows and hides it. Game
// thread only; a headless run (no viewport) gets none of it.
class FTarnwickDebugMenuWindow
{
public:
    static FTarnwickDebugMenuWindow& Get();

    // Follows the worlds from now on (the developer tools' start-up), or no longer.
    void Start();
    void Stop();

    // The debug-menu component of the world's first local player, made with its pages when the
    // player has a viewport and none is there yet; null without such a player.
    static UTarnwickDebugMenuComponent* EnsureDebugMenu(UWorld& World);
    // Shows or hides the page of the world's first local player; false (nothing changes) when the
    // world has no player that looks through a viewport.
    static bool ToggleDebugMenu(UWorld& World);

    // One frame: every viewed world gets its menu, the chord is heard, every shown page drawn.
    static void DrawFrame();

    static constexpr const TCHAR* ToggleCommandName = TEXT("tw.Debug.DebugMenu.Toggle");
};
