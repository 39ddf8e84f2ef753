#include "VorbyWixletImGuiFlags.h"

#include <imgui.h>

namespace VorbyWixletImGui
{
int32 ToImGuiWindowFlags(int32 Flags)
{
    return Flags & ~static_cast<int32>(EVorbyWixletImGuiWindowFlags::NoDocking);
}

int32 ToImGuiTabBarFlags(int32 Flags)
{
    // 1.91 put an overline bit at 64 and moved the fitting policies up by one bit.
    int32 Out = Flags & 63;
    if (Flags & static_cast<int32>(EVorbyWixletImGuiTabBarFlags::FittingPolicyResizeDown)) Out |= ImGuiTabBarFlags_FittingPolicyResizeDown;
    if (Flags & static_cast<int32>(EVorbyWixletImGuiTabBarFlags::FittingPolicyScroll)) Out |= ImGuiTabBarFlags_FittingPolicyScroll;
    return Out;
}

int32 ToImGuiTabItemFlags(int32 Flags)
{
    return Flags & 255;
}

void ToImGuiText(std::string_view Text, std::string& Out)
{
    Out.clear();
    for (const char C : Text)
    {
        const unsigned char Byte = static_cast<unsigned char>(C);
        if (Byte < 128) Out.push_back(static_cast<char>(Byte));
        // A lead byte starts one character; continuation bytes (10xxxxxx) belong to it.
        else if ((Byte & 0xC0) != 0x80) Out.push_back('?');
    }
}
}
