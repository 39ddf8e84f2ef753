/*
 * Draws the debug windows, their instances and their tabs each frame, and leaves the content of a
 * tab to its draw delegate. Control runs from Tick through DrawWindow and DrawWindowInstance to
 * DrawTab or DrawTabContent, with handles passed down instead of pointers. Each step looks its
 * object up again and returns if it is gone, because a delegate can change the lists in mid-frame.
 * The handle lists and text buffers are members that are refilled on each use, so their contents
 * last only until the next refill.
 */
#include "ImGuiIntegration.h"
#include "VorbyWixletImGuiFlags.h"
#include "VorbyWixletWindowsModule.h"

#include <charconv>

namespace
{
// Appends the decimal digits of the number.
void AppendNumber(std::string& Out, int32 Number)
{
    // The longest int32, -2147483648, takes 11 characters, so 16 always suffice. to_chars writes
    // no terminator, hence the append up to Result.ptr.
    char Digits[16];
    const auto Result = std::to_chars(Digits, Digits + sizeof(Digits), Number);
    Out.append(Digits, Result.ptr);
}
}

void FVorbyWixletWindowsModule::Tick(float DeltaSeconds)
{
    const FImGuiContextScope Scope;
    if (!Scope.HasFrameInProgress()) return;
    // Nothing answers the chord yet; it is reported, whatever window has focus.
    if (ImGuiShortcut(FImGuiKeyChord{FImGuiIntegration::ToImGuiKey(FKey(TEXT("O"))), true, false, false}, EImGuiShortcutRouting::Always))
    {
        UE_LOG(LogTemp, Warning, TEXT("Pressing CTRL + O"));
    }
    // By handle: a draw delegate may register or unregister windows.
    WindowsToDraw.Reset();
    for (const FVorbyWixletWindow& Window : Windows) WindowsToDraw.Add(Window.WindowHandle);
    // Each level needs its own handle list: DrawWindow refills InstancesToDraw, and the instance
    // TabsToDraw, while this loop is still walking WindowsToDraw.
    for (int32 Index = 0; Index < WindowsToDraw.Num(); ++Index) DrawWindow(WindowsToDraw[Index], DeltaSeconds);
}

void FVorbyWixletWindowsModule::DrawWindow(FVorbyWixletHandle WindowHandle, float DeltaSeconds)
{
    const FVorbyWixletWindow* Window = FindWindow(WindowHandle);
    if (!Window) return;
    InstancesToDraw.Reset();
    for (const FVorbyWixletWindowInstance& Instance : Window->WindowInstances) InstancesToDraw.Add(Instance.WindowInstanceHandle);
    // Last to first: an instance may close itself while it is drawn.
    for (int32 Index = InstancesToDraw.Num() - 1; Index >= 0; --Index)
    {
        // Each instance starts with an invalid tab handle, which is set just before a tab is
        // drawn.
        FVorbyWixletWindowDrawContext Context{WindowHandle, InstancesToDraw[Index], FVorbyWixletHandle()};
        DrawWindowInstance(Context, DeltaSeconds);
    }
}

void FVorbyWixletWindowsModule::DrawWindowInstance(FVorbyWixletWindowDrawContext& Context, float DeltaSeconds)
{
    FVorbyWixletWindow* Window = FindWindow(Context.WindowHandle);
    FVorbyWixletWindowInstance* Instance = Window ? Window->FindInstance(Context.WindowInstanceHandle) : nullptr;
    if (!Instance) return;
    const FVorbyWixletWindowConfig& Config = Window->WindowConfig;
    const ImGuiViewport* Viewport = ImGui::GetMainViewport();
    const ImVec2 Size(static_cast<float>(Config.InitialWindowSize.X), static_cast<float>(Config.InitialWindowSize.Y));
    const ImVec2 Centre(Viewport->WorkPos.x + Viewport->WorkSize.x * 0.5f, Viewport->WorkPos.y + Viewport->WorkSize.y * 0.5f);
    // Centres the window: 600 by 400 in a 1920 by 1080 work area at the origin lands at (660,
    // 340). Appearing repeats this at each opening; FirstUseEver leaves a position ImGui already
    // remembers.
    ImGui::SetNextWindowPos(ImVec2(Centre.x - Size.x * 0.5f, Centre.y - Size.y * 0.5f),
                            Config.bRecenterWindowOnOpen ? ImGuiCond_Appearing : ImGuiCond_FirstUseEver, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(Size, Config.bResetWindowSizeOnOpen ? ImGuiCond_Appearing : ImGuiCond_FirstUseEver);
    // "<WindowName>##<slot>", written over the last frame's.
    std::string& WindowName = Instance->ImGuiWindowName.GetStdString();
    // The slot keeps instances of one window apart: "Quest" in slot 2 becomes "Quest##2", which
    // ImGui titles "Quest".
    WindowName.assign(Config.WindowName.View());
    WindowName += "##";
    AppendNumber(WindowName, Instance->WindowInstanceIndex);
    VorbyWixletImGui::ToImGuiText(Instance->ImGuiWindowName, NameBuffer);

    bool bOpen = true;
    // The close button turns bOpen false during Begin, so the content is already skipped in that
    // frame. ImGui copies the name, which leaves NameBuffer free for DrawTab.
    if (ImGui::Begin(NameBuffer.c_str(), &bOpen, VorbyWixletImGui::ToImGuiWindowFlags(Config.ImGuiWindowFlags)) && bOpen)
    {
        const int32 TabCount = Window->WindowTabs.Num();
        if (TabCount == 1 && !Config.bDrawSingleTab)
        {
            DrawTabContent(Context, Window->WindowTabs[0].WindowTabHandle, DeltaSeconds);
        }
        else if (TabCount > 0)
        {
            TabsToDraw.Reset();
            for (const FVorbyWixletWindowTab& Tab : Window->WindowTabs) TabsToDraw.Add(Tab.WindowTabHandle);
            if (ImGui::BeginTabBar("##Tabs", VorbyWixletImGui::ToImGuiTabBarFlags(Config.ImGuiWindowTabBarFlags)))
            {
                for (int32 Index = TabsToDraw.Num() - 1; Index >= 0; --Index) DrawTab(Context, TabsToDraw[Index], DeltaSeconds);
                // Unlike End, this may be called only when its Begin returned true.
                ImGui::EndTabBar();
            }
        }
    }
    ImGui::End();
    // A delegate may have run by now and left Window, Instance and Config dangling, so only the
    // handles are used. Closing waits until End has completed the ImGui window.
    if (!bOpen) CloseWindowInstance(Context.WindowHandle, Context.WindowInstanceHandle);
}

void FVorbyWixletWindowsModule::DrawTab(FVorbyWixletWindowDrawContext& Context, FVorbyWixletHandle TabHandle, float DeltaSeconds)
{
    FVorbyWixletWindow* Window = FindWindow(Context.WindowHandle);
    const FVorbyWixletWindowInstance* Instance = Window ? Window->FindInstance(Context.WindowInstanceHandle) : nullptr;
    const FVorbyWixletWindowTab* Tab = Instance ? Window->FindTab(TabHandle) : nullptr;
    if (!Tab) return;
    Context.WindowInstanceTabHandle = TabHandle;
    // "<TabName>##<slot>_<ImGuiWindowName>".
    LabelBuffer.assign(Tab->WindowTabConfig.WindowTabName.View());
    // Tab "General" in slot 0 of "Quest##2" gets "General##0_Quest##2"; ImGui shows only the part
    // before the first "##".
    LabelBuffer += "##";
    AppendNumber(LabelBuffer, Tab->WindowTabIndex);
    LabelBuffer += '_';
    LabelBuffer += Instance->ImGuiWindowName.View();
    VorbyWixletImGui::ToImGuiText(std::string_view(LabelBuffer), NameBuffer);
    // True only for the tab whose content is showing, so the delegates of the other tabs do not
    // run.
    if (ImGui::BeginTabItem(NameBuffer.c_str(), nullptr, VorbyWixletImGui::ToImGuiTabItemFlags(Tab->WindowTabConfig.ImGuiWindowTabFlags)))
    {
        // Held for the call: the delegate may unregister its own tab.
        const std::shared_ptr<const FVorbyWixletDrawDelegate> Draw = Tab->DrawDelegate;
        if (Draw && Draw->IsBound()) Draw->Execute(DeltaSeconds, Context);
        ImGui::EndTabItem();
    }
}

void FVorbyWixletWindowsModule::DrawTabContent(FVorbyWixletWindowDrawContext& Context, FVorbyWixletHandle TabHandle, float DeltaSeconds)
{
    FVorbyWixletWindow* Window = FindWindow(Context.WindowHandle);
    const FVorbyWixletWindowTab* Tab = Window ? Window->FindTab(TabHandle) : nullptr;
    if (!Tab) return;
    // A lone tab drawn without a tab bar still gets its handle into the context, so its delegate
    // sees the same data as under DrawTab.
    Context.WindowInstanceTabHandle = TabHandle;
    const std::shared_ptr<const FVorbyWixletDrawDelegate> Draw = Tab->DrawDelegate;
    if (Draw && Draw->IsBound()) Draw->Execute(DeltaSeconds, Context);
}
