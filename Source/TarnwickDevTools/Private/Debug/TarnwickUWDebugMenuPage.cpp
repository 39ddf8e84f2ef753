#include "Debug/TarnwickUWDebugMenuPage.h"

#include "DebugMenu/TarnwickDebugMenuSubsystem.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickUWDebugMenuPage)
    .Property("OwningPlayer", &ThisClass::OwningPlayer, CPF_Transient)
    .Function("ToggleDebugMenuVisibility", &ThisClass::ToggleDebugMenuVisibility, FUNC_BlueprintCallable)
    .Function("ClearPage", &ThisClass::ClearPage, FUNC_BlueprintCallable)
    .Function("IsInViewport", &ThisClass::IsInViewport, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

void UTarnwickUWDebugMenuPage::ToggleDebugMenuVisibility()
{
    if (bInViewport)
    {
        bInViewport = false;
        return;
    }
    bInViewport = true;
    Panels.Reset();
    const APlayerController* Controller = OwningPlayer.Get();
    const UWorld* World = IsValid(Controller) ? Controller->GetWorld() : nullptr;
    UTarnwickDebugMenuSubsystem* Subsystem = World ? UTarnwickDebugMenuSubsystem::Get(World->GetGameInstance()) : nullptr;
    if (!Subsystem) return;
    for (const TScriptInterface<ITarnwickDebugMenu>& Provider : Subsystem->CopyPathEntries())
    {
        if (!IsValid(Provider.GetObject()) || !Provider.GetInterface()) continue;
        Panels.Add(FTarnwickDebugMenuPanel{Provider.GetObject(), Provider->GetDebugData()});
    }
}

void UTarnwickUWDebugMenuPage::ClearPage()
{
    Panels.Reset();
    bInViewport = false;
}
