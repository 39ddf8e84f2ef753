#pragma once

#include "CoreMinimal.h"
#include "Framework/Commands/UICommandInfo.h"
#include "VorbyWixletCoreModule.h"
#include "VorbyWixletWindowTypes.h"

#include <memory>

// The command set the debug windows' "Open" commands are made in.
class FWixletWindowCommands : public TCommands<FWixletWindowCommands>
{
public:
    FWixletWindowCommands();
    void RegisterCommands() override {}
};

// The debug-window registry: systems register a named window with tabs, each with a draw delegate;
// every open instance of every window is drawn each frame, each window has an "Open_<name>" command
// in the command palette, and the windows open when the game stops are opened again in the next run
// (with bReopenWindows). Game thread only. Reach it through the module manager by GetModuleName.
class FVorbyWixletWindowsModule : public FVorbyWixletCoreModule
{
public:
    static FName GetModuleName() { return FName(TEXT("VorbyWixletWindows")); }

    void StartupModule() override;
    void ShutdownModule() override;
    void Tick(float DeltaSeconds) override;

    // A window of the same name (ignoring case) is registered once more and keeps its configuration.
    FVorbyWixletHandle RegisterWindow(const FVorbyWixletWindowConfig& Config,
                                      const FVorbyWixletInstanceOpenedDelegate& OnInstanceOpened = FVorbyWixletInstanceOpenedDelegate());
    // Invalid when the window is not registered or its 32 tab slots are taken.
    FVorbyWixletHandle RegisterWindowTab(FVorbyWixletHandle WindowHandle, const FVorbyWixletWindowTabConfig& Config,
                                         const FVorbyWixletDrawDelegate& DrawDelegate);
    void UnregisterWindowTab(FVorbyWixletHandle WindowHandle, FVorbyWixletHandle TabHandle);
    // Removes the window once every registration of it is undone.
    void UnregisterWindow(FVorbyWixletHandle WindowHandle);

    FVorbyWixletWindow* FindWindow(FVorbyWixletHandle WindowHandle);
    FVorbyWixletWindowInstance* FindWindowInstance(FVorbyWixletHandle WindowHandle, FVorbyWixletHandle InstanceHandle);
    void CloseWindowInstance(FVorbyWixletHandle WindowHandle, FVorbyWixletHandle InstanceHandle);
    // A new instance in the lowest free slot; invalid when all 32 are taken.
    FVorbyWixletHandle OpenWindowInstance(FVorbyWixletHandle WindowHandle);

    const TArray<FVorbyWixletWindow>& GetWindows() const { return Windows; }
    const std::shared_ptr<FBindingContext>& GetCommandContext() const { return CommandContext; }

protected:
    bool DrawsDemoWindow() const override { return false; }

private:
    void OnCommandsChanged(const FBindingContext& Context);
    FVorbyWixletWindow* FindWindowByName(const FString& WindowName);
    void CreateOpenCommand(FVorbyWixletWindow& Window);
    void DrawWindow(FVorbyWixletHandle WindowHandle, float DeltaSeconds);
    void DrawWindowInstance(FVorbyWixletWindowDrawContext& Context, float DeltaSeconds);
    void DrawTab(FVorbyWixletWindowDrawContext& Context, FVorbyWixletHandle TabHandle, float DeltaSeconds);
    void DrawTabContent(FVorbyWixletWindowDrawContext& Context, FVorbyWixletHandle TabHandle, float DeltaSeconds);

    TArray<FVorbyWixletWindow> Windows;
    std::shared_ptr<FBindingContext> CommandContext;
    FDelegateHandle CommandsChangedHandle;
    // Reused each frame, so that drawing allocates nothing once the windows have been drawn: the
    // handles being drawn (a delegate may register or unregister windows), the names and labels.
    TArray<FVorbyWixletHandle> WindowsToDraw;
    TArray<FVorbyWixletHandle> InstancesToDraw;
    TArray<FVorbyWixletHandle> TabsToDraw;
    std::string LabelBuffer;
    std::string NameBuffer;
};
