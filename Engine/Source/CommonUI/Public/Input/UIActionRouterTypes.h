#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"

// Where input goes: to the menus, to the game, or to both.
enum class ECommonInputMode : uint8
{
    Menu,
    Game,
    All,
};

// Whether the cursor shows while a configuration is in force.
enum class ERZ_MouseVisibilityMode : uint8
{
    Show,
    Hide,
};

const TCHAR* LexToString(ECommonInputMode Mode);

// How input is routed while a screen is active: what the game ignores, where input goes and how the
// viewport takes the mouse.
struct FUIInputConfig
{
    FUIInputConfig() = default;
    FUIInputConfig(ECommonInputMode InInputMode, EMouseCaptureMode InMouseCaptureMode,
                   ERZ_MouseVisibilityMode InMouseVisibilityMode = ERZ_MouseVisibilityMode::Show, bool bInHideCursorDuringViewportCapture = true)
        : InputMode(InInputMode), MouseCaptureMode(InMouseCaptureMode), MouseVisibilityMode(InMouseVisibilityMode),
          bHideCursorDuringViewportCapture(bInHideCursorDuringViewportCapture)
    {
    }

    bool operator==(const FUIInputConfig& Other) const = default;

    bool bIgnoreMoveInput = false;
    bool bIgnoreLookInput = false;
    ECommonInputMode InputMode = ECommonInputMode::Game;
    EMouseCaptureMode MouseCaptureMode = EMouseCaptureMode::NoCapture;
    EMouseLockMode MouseLockMode = EMouseLockMode::DoNotLock;
    ERZ_MouseVisibilityMode MouseVisibilityMode = ERZ_MouseVisibilityMode::Show;
    bool bHideCursorDuringViewportCapture = true;
};
