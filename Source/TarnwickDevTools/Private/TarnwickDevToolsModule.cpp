#include "Debug/RZ_DebugWindowRegistrar.h"
#include "Debug/TarnwickDebugMenuWindow.h"
#include "Modules/ModuleManager.h"
#include "RZ_ConsoleSubsystem.h"
#include "Viewport/TarnwickGameViewportClient.h"

// The developer tools' start-up: the callback and quest debug windows follow their subsystems, and
// the in-game debug menu follows the worlds a window shows, and the game's viewport client learns whether
// the developer console exists.
class FTarnwickDevToolsModule : public IModuleInterface
{
public:
    void StartupModule() override
    {
        FRZ_DebugWindowRegistrar::Get().Start();
        FTarnwickDebugMenuWindow::Get().Start();
        UTarnwickGameViewportClient::IsDeveloperConsoleEnabled = [] { return RZ_DeveloperConsole::IsEnabled(); };
    }
    void ShutdownModule() override
    {
        UTarnwickGameViewportClient::IsDeveloperConsoleEnabled = nullptr;
        FTarnwickDebugMenuWindow::Get().Stop();
        FRZ_DebugWindowRegistrar::Get().Stop();
    }
};

IMPLEMENT_MODULE(FTarnwickDevToolsModule, TarnwickDevTools)
