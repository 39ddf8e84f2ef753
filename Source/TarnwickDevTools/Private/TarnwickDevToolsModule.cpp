#include "Debug/RZ_DebugWindowRegistrar.h"
#include "Debug/TarnwickDebugMenuWindow.h"
#include "Modules/ModuleManager.h"

// The developer tools' start-up: the callback and quest debug windows follow their subsystems, and
// the in-game debug menu follows the worlds a window shows.
class FTarnwickDevToolsModule : public IModuleInterface
{
public:
    void StartupModule() override
    {
        FRZ_DebugWindowRegistrar::Get().Start();
        FTarnwickDebugMenuWindow::Get().Start();
    }
    void ShutdownModule() override
    {
        FTarnwickDebugMenuWindow::Get().Stop();
        FRZ_DebugWindowRegistrar::Get().Stop();
    }
};

IMPLEMENT_MODULE(FTarnwickDevToolsModule, TarnwickDevTools)
