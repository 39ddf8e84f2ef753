#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class IConsoleObject;
class UWorld;

// The world debugger's module: at start-up it makes "RZ_WORLD_DEBUG" a script define, hooks the
// debugger's network extension into every cheat manager and registers "tw.WorldDebug"; shutting
// down undoes the last two.
class FRZWorldDebugModule : public IModuleInterface
{
public:
    static constexpr const TCHAR* ScriptDefine = TEXT("RZ_WORLD_DEBUG");
    static constexpr const TCHAR* CommandName = TEXT("tw.WorldDebug");

    void StartupModule() override;
    void ShutdownModule() override;

    // "tw.WorldDebug": toggles the debugger of the world's first local player on the next core tick.
    static void ToggleForWorld(UWorld* World);
    IConsoleObject* GetCommand() const { return Command; }

private:
    IConsoleObject* Command = nullptr;
};
