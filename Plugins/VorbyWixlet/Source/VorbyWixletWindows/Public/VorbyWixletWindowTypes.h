#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Framework/Commands/InputChord.h"
#include "Framework/Commands/UICommandInfo.h"
#include "Math/Vector2D.h"
#include "VorbyWixletHandle.h"

#include <memory>

// How a debug window is registered: its identity, its "Open" command and how ImGui shows it.
struct FVorbyWixletWindowConfig
{
    // Compared without regard to letter case; part of the ImGui window name and the command name.
    FString WindowName;
    FText WindowLabel;
    FText WindowDescription;
    FInputChord OpenWindowChord;
    FVector2D InitialWindowSize = FVector2D(400.0, 300.0);
    bool bResetWindowSizeOnOpen = false;
    bool bRecenterWindowOnOpen = false;
    // Bits of EVorbyWixletImGuiWindowFlags.
    int32 ImGuiWindowFlags = 0;
    // A tab bar even for a single tab.
    bool bDrawSingleTab = false;
    // Bits of EVorbyWixletImGuiTabBarFlags.
    int32 ImGuiWindowTabBarFlags = 0;
};

struct FVorbyWixletWindowTabConfig
{
    FString WindowTabName;
    // Bits of EVorbyWixletImGuiTabItemFlags.
    int32 ImGuiWindowTabFlags = 0;
    // Carried with the tab; tabs are drawn without a close button.
    bool bCanBeClosed = false;
};

// What a draw delegate is told: the window, the instance and the tab being drawn.
struct FVorbyWixletWindowDrawContext
{
    FVorbyWixletHandle WindowHandle;
    FVorbyWixletHandle WindowInstanceHandle;
    FVorbyWixletHandle WindowInstanceTabHandle;
};

using FVorbyWixletDrawDelegate = TDelegate<void(float, const FVorbyWixletWindowDrawContext&)>;

struct FVorbyWixletWindowTab
{
    FVorbyWixletHandle OwningWindowHandle;
    FVorbyWixletHandle WindowTabHandle;
    // The tab's slot, 0 to 31.
    int32 WindowTabIndex = -1;
    FVorbyWixletWindowTabConfig WindowTabConfig;
    // Shared, so that a tab that unregisters itself while it draws finishes its call.
    std::shared_ptr<const FVorbyWixletDrawDelegate> DrawDelegate;
};

struct FVorbyWixletWindowInstance
{
    FVorbyWixletHandle OwningWindowHandle;
    FVorbyWixletHandle WindowInstanceHandle;
    // The instance's slot, 0 to 31: an instance that takes a freed slot gets that slot's ImGui window.
    int32 WindowInstanceIndex = -1;
    // Made empty; the framework neither reads nor writes it.
    std::shared_ptr<void> WindowInstanceContext;
    // "<WindowName>##<slot>", rebuilt at each draw.
    FString ImGuiWindowName;
};

using FVorbyWixletInstanceOpenedDelegate = TDelegate<void(const FVorbyWixletWindowInstance&)>;

struct FVorbyWixletWindow
{
    static constexpr int32 MaxSlots = 32;

    int32 WindowRegisterCount = 0;
    FVorbyWixletWindowConfig WindowConfig;
    FVorbyWixletHandle WindowHandle;
    // In registration order.
    TArray<FVorbyWixletWindowTab> WindowTabs;
    // Bit N set: tab slot N taken.
    uint32 WindowTabSlots = 0;
    TArray<FVorbyWixletWindowInstance> WindowInstances;
    // Bit N set: instance slot N taken.
    uint32 WindowInstanceSlots = 0;
    TMulticastDelegate<void(const FVorbyWixletWindowInstance&)> OnInstanceOpened;
    // The window's "Open" command, or null when there is no command context.
    std::shared_ptr<FUICommandInfo> OpenCommand;

    FVorbyWixletWindowTab* FindTab(FVorbyWixletHandle Handle);
    FVorbyWixletWindowInstance* FindInstance(FVorbyWixletHandle Handle);
};
