#pragma once

#include "CoreMinimal.h"

#include <string>
#include <string_view>

// The ImGui flags a debug window configuration carries, with ImGui 1.91.8's names and values (the
// ImGui this program links is older: its docking flag does nothing).
enum class EVorbyWixletImGuiWindowFlags : int32
{
    None = 0,
    NoTitleBar = 1,
    NoResize = 2,
    NoMove = 4,
    NoScrollbar = 8,
    NoScrollWithMouse = 16,
    NoCollapse = 32,
    AlwaysAutoResize = 64,
    NoBackground = 128,
    NoSavedSettings = 256,
    NoMouseInputs = 512,
    MenuBar = 1024,
    HorizontalScrollbar = 2048,
    NoFocusOnAppearing = 4096,
    NoBringToFrontOnFocus = 8192,
    AlwaysVerticalScrollbar = 16384,
    AlwaysHorizontalScrollbar = 32768,
    NoNavInputs = 65536,
    NoNavFocus = 131072,
    UnsavedDocument = 262144,
    NoDocking = 524288,
    NoNav = 196608,
    NoDecoration = 43,
    NoInputs = 197120,
};

enum class EVorbyWixletImGuiTabBarFlags : int32
{
    None = 0,
    Reorderable = 1,
    AutoSelectNewTabs = 2,
    TabListPopupButton = 4,
    NoCloseWithMiddleMouseButton = 8,
    NoTabListScrollingButtons = 16,
    NoTooltip = 32,
    DrawSelectedOverline = 64,
    FittingPolicyResizeDown = 128,
    FittingPolicyScroll = 256,
    FittingPolicyMask = 384,
    FittingPolicyDefault = 128,
};

enum class EVorbyWixletImGuiTabItemFlags : int32
{
    None = 0,
    UnsavedDocument = 1,
    SetSelected = 2,
    NoCloseWithMiddleMouseButton = 4,
    NoPushId = 8,
    NoTooltip = 16,
    NoReorder = 32,
    Leading = 64,
    Trailing = 128,
    NoAssumedClosure = 256,
};

namespace VorbyWixletImGui
{
// The flags as the linked ImGui takes them: the bits it does not know (docking, the 1.91 tab-bar
// overline and tab closure bits) are dropped.
int32 ToImGuiWindowFlags(int32 Flags);
int32 ToImGuiTabBarFlags(int32 Flags);
int32 ToImGuiTabItemFlags(int32 Flags);
// The text as ImGui is handed it: 8-bit, every character above 127 (a whole UTF-8 sequence) as '?'.
void ToImGuiText(std::string_view Text, std::string& Out);
inline void ToImGuiText(const FString& Text, std::string& Out)
{
    ToImGuiText(Text.View(), Out);
}
}
