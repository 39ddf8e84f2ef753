#include "Framework/Application/SlateApplication.h"
#include "Engine/World.h"
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"
#include "UI/TarnwickLayoutImGuiView.h"

// The players' screens are drawn in the window of a windowing application (a headless run has none).
class FTarnwickUIModule : public IModuleInterface
{
public:
    void StartupModule() override
    {
        if (!IsRunningCommandlet() && FSlateApplication::IsInitialized()) FTarnwickLayoutImGuiView::Register();
    }
    void ShutdownModule() override { FTarnwickLayoutImGuiView::Unregister(); }
};

IMPLEMENT_MODULE(FTarnwickUIModule, TarnwickUI)
