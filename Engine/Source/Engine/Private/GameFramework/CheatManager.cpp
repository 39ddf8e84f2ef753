#include "GameFramework/CheatManager.h"

#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCheatManager)
    .ClassWithin<APlayerController>();

APlayerController* UCheatManager::GetOuterAPlayerController() const
{
    return Cast<APlayerController>(GetOuter());
}

UWorld* UCheatManager::GetWorld() const
{
    APlayerController* PC = GetOuterAPlayerController();
    return PC ? PC->GetWorld() : nullptr;
}

bool UCheatManager::ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor)
{
    return CallFunctionByNameWithArguments(Cmd, Ar, Executor);
}
