#pragma once

#include "CoreMinimal.h"
#include "Framework/Commands/UICommandList.h"
#include "VorbyWixletCoreModule.h"

#include <memory>

// The command palette: an ImGui window, toggled with Ctrl+Shift+O, that lists the visible commands
// mapped in one shared UI command list, filtered by a search text, and runs the one clicked or whose
// chord is pressed while the palette has focus. Other modules map their commands into the list.
class FVorbyWixletCommandsModule : public FVorbyWixletCoreModule
{
public:
    static FName GetModuleName() { return FName(TEXT("VorbyWixletCommands")); }

    void StartupModule() override;
    void ShutdownModule() override;
    void Tick(float DeltaSeconds) override;

    std::shared_ptr<FUICommandList> GetCommandList() const { return CommandList; }
    bool IsCommandPaletteOpen() const { return bCommandPaletteOpen; }
    void ToggleCommandPalette() { bCommandPaletteOpen = !bCommandPaletteOpen; }

    // One command the palette lists under a context.
    struct FPaletteEntry
    {
        std::shared_ptr<FUICommandInfo> Command;
        bool bCanExecute = false;
    };
    struct FPaletteContext
    {
        FName ContextName;
        FText Description;
        TArray<FPaletteEntry> Commands;
    };
    // The contexts with at least one command that is visible in the list and whose label passes the
    // filter, in the list's order.
    TArray<FPaletteContext> CollectPaletteContexts(const struct ImGuiTextFilter& Filter) const;

protected:
    bool DrawsDemoWindow() const override { return false; }

private:
    void DrawCommandPalette();
    void DrawPaletteContext(const FPaletteContext& Context);

    std::shared_ptr<FUICommandList> CommandList;
    bool bCommandPaletteOpen = false;
};
