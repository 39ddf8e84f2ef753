/*
 * Defines the switch, off by default, that TickFrame reads before drawing ImGui's demo window.
 */
#include "VorbyWixletConsoleVariables.h"

namespace VorbyWixletCVars
{
TAutoConsoleVariable<bool> ShowImGuiDemoWindow(TEXT("Vorby.Wixlet.ShowImGuiDemoWindow"), false,
                                               TEXT("Shows the ImGui Demo Window that ships with ImGui."), ECVF_Default);
}
