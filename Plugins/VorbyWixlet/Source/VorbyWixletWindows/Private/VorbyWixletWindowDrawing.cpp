#include "ImGuiIntegration.h"
#include "VorbyWixletImGuiFlags.h"
#include "VorbyWixletWindowsModule.h"

DEFINE_LOG_CATEGORY_STATIC(LogTemp, Log, All);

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
    TArray<FVorbyWixletHandle> Handles;
    Handles.Reserve(Windows.Num());
    for (const FVorbyWixletWindow& Window : Windows) Handles.Add(Window.WindowHandle);
    for (const FVorbyWixletHandle& Handle : Handles) DrawWindow(Handle, DeltaSeconds);
}

void FVorbyWixletWindowsModule::DrawWindow(FVorbyWixletHandle WindowHandle, float DeltaSeconds)
{
    const FVorbyWixletWindow* Window = FindWindow(WindowHandle);
    if (!Window) return;
    TArray<FVorbyWixletHandle> Instances;
    for (const FVorbyWixletWindowInstance& Instance : Window->WindowInstances) Instances.Add(Instance.WindowInstanceHandle);
    // Last to first: an instance may close itself while it is drawn.
    for (int32 Index = Instances.Num() - 1; Index >= 0; --Index)
    {
        FVorbyWixletWindowDrawContext Context{WindowHandle, Instances[Index], FVorbyWixletHandle()};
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
    ImGui::SetNextWindowPos(ImVec2(Centre.x - Size.x * 0.5f, Centre.y - Size.y * 0.5f),
                            Config.bRecenterWindowOnOpen ? ImGuiCond_Appearing : ImGuiCond_FirstUseEver, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(Size, Config.bResetWindowSizeOnOpen ? ImGuiCond_Appearing : ImGuiCond_FirstUseEver);
    Instance->ImGuiWindowName = FString::Printf(TEXT("%s##%d"), *Config.WindowName, Instance->WindowInstanceIndex);
    VorbyWixletImGui::ToImGuiText(Instance->ImGuiWindowName, NameBuffer);

    bool bOpen = true;
    if (ImGui::Begin(NameBuffer.c_str(), &bOpen, VorbyWixletImGui::ToImGuiWindowFlags(Config.ImGuiWindowFlags)) && bOpen)
    {
        const int32 TabCount = Window->WindowTabs.Num();
        if (TabCount == 1 && !Config.bDrawSingleTab)
        {
            DrawTabContent(Context, Window->WindowTabs[0].WindowTabHandle, DeltaSeconds);
        }
        else if (TabCount > 0)
        {
            TArray<FVorbyWixletHandle> Tabs;
            for (const FVorbyWixletWindowTab& Tab : Window->WindowTabs) Tabs.Add(Tab.WindowTabHandle);
            if (ImGui::BeginTabBar("##Tabs", VorbyWixletImGui::ToImGuiTabBarFlags(Config.ImGuiWindowTabBarFlags)))
            {
                for (int32 Index = Tabs.Num() - 1; Index >= 0; --Index) DrawTab(Context, Tabs[Index], DeltaSeconds);
                ImGui::EndTabBar();
            }
        }
    }
    ImGui::End();
    if (!bOpen) CloseWindowInstance(Context.WindowHandle, Context.WindowInstanceHandle);
}

void FVorbyWixletWindowsModule::DrawTab(FVorbyWixletWindowDrawContext& Context, FVorbyWixletHandle TabHandle, float DeltaSeconds)
{
    FVorbyWixletWindow* Window = FindWindow(Context.WindowHandle);
    const FVorbyWixletWindowInstance* Instance = Window ? Window->FindInstance(Context.WindowInstanceHandle) : nullptr;
    const FVorbyWixletWindowTab* Tab = Instance ? Window->FindTab(TabHandle) : nullptr;
    if (!Tab) return;
    Context.WindowInstanceTabHandle = TabHandle;
    const FString Label = FString::Printf(TEXT("%s##%d_%s"), *Tab->WindowTabConfig.WindowTabName, Tab->WindowTabIndex, *Instance->ImGuiWindowName);
    VorbyWixletImGui::ToImGuiText(Label, NameBuffer);
    if (ImGui::BeginTabItem(NameBuffer.c_str(), nullptr, VorbyWixletImGui::ToImGuiTabItemFlags(Tab->WindowTabConfig.ImGuiWindowTabFlags)))
    {
        // A copy: the delegate may unregister its own tab.
        const FVorbyWixletDrawDelegate Draw = Tab->DrawDelegate;
        if (Draw.IsBound()) Draw.Execute(DeltaSeconds, Context);
        ImGui::EndTabItem();
    }
}

void FVorbyWixletWindowsModule::DrawTabContent(FVorbyWixletWindowDrawContext& Context, FVorbyWixletHandle TabHandle, float DeltaSeconds)
{
    FVorbyWixletWindow* Window = FindWindow(Context.WindowHandle);
    const FVorbyWixletWindowTab* Tab = Window ? Window->FindTab(TabHandle) : nullptr;
    if (!Tab) return;
    Context.WindowInstanceTabHandle = TabHandle;
    const FVorbyWixletDrawDelegate Draw = Tab->DrawDelegate;
    if (Draw.IsBound()) Draw.Execute(DeltaSeconds, Context);
}
