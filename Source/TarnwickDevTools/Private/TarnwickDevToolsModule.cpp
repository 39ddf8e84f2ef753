#include "Debug/RZ_DebugWindowRegistrar.h"
#include "Modules/ModuleManager.h"

// The developer tools' start-up: the callback and quest debug windows follow their subsystems.
class FTarnwickDevToolsModule : public IModuleInterface
{
public:
    void StartupModule() override { FRZ_DebugWindowRegistrar::Get().Start(); }
    void ShutdownModule() override { FRZ_DebugWindowRegistrar::Get().Stop(); }
};

IMPLEMENT_MODULE(FTarnwickDevToolsModule, TarnwickDevTools)
