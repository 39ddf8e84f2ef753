#include "GameFramework/CheatManager.h"

#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectIterator.h"

IMPLEMENT_CLASS(UCheatManagerExtension)
    .ClassWithin<UCheatManager>();

IMPLEMENT_CLASS(UCheatManager)
    .Property("CheatManagerExtensions", &ThisClass::CheatManagerExtensions, CPF_Transient)
    .ClassWithin<APlayerController>();

// ---------------------------------------------------------------------------------------------
// Extensions.

UCheatManager* UCheatManagerExtension::GetOuterUCheatManager() const
{
    return Cast<UCheatManager>(GetOuter());
}

APlayerController* UCheatManagerExtension::GetPlayerController() const
{
    UCheatManager* CheatManager = GetOuterUCheatManager();
    return CheatManager ? CheatManager->GetOuterAPlayerController() : nullptr;
}

UWorld* UCheatManagerExtension::GetWorld() const
{
    UCheatManager* CheatManager = GetOuterUCheatManager();
    return CheatManager ? CheatManager->GetWorld() : nullptr;
}

bool UCheatManagerExtension::ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor)
{
    return CallFunctionByNameWithArguments(Cmd, Ar, Executor);
}

// ---------------------------------------------------------------------------------------------
// Cheat manager.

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
    // A handler may add or remove extensions; walk a copy.
    const TArray<TObjectPtr<UCheatManagerExtension>> Extensions = CheatManagerExtensions;
    for (UCheatManagerExtension* Extension : Extensions)
    {
        if (IsValid(Extension) && Extension->ProcessConsoleExec(Cmd, Ar, Executor)) return true;
    }
    return CallFunctionByNameWithArguments(Cmd, Ar, Executor);
}

bool UCheatManager::AddCheatManagerExtension(UCheatManagerExtension* Extension)
{
    if (!IsValid(Extension) || CheatManagerExtensions.Contains(Extension)) return false;
    CheatManagerExtensions.Add(Extension);
    Extension->AddedToCheatManager();
    return true;
}

void UCheatManager::RemoveCheatManagerExtension(UCheatManagerExtension* Extension)
{
    if (Extension && CheatManagerExtensions.Remove(Extension) > 0) Extension->RemovedFromCheatManager();
}

UCheatManagerExtension* UCheatManager::FindCheatManagerExtension(const UClass* InClass) const
{
    for (UCheatManagerExtension* Extension : CheatManagerExtensions)
    {
        if (IsValid(Extension) && InClass && Extension->IsA(InClass)) return Extension;
    }
    return nullptr;
}

FOnCheatManagerCreated& UCheatManager::GetOnCheatManagerCreated()
{
    static FOnCheatManagerCreated OnCreated;
    return OnCreated;
}

FDelegateHandle UCheatManager::RegisterForOnCheatManagerCreated(FOnCheatManagerCreated::FDelegate&& Delegate)
{
    // Those that exist already get the call at once.
    TArray<UCheatManager*> Existing;
    for (TObjectIterator<UCheatManager> It; It; ++It)
    {
        UCheatManager* CheatManager = *It;
        if (IsValid(CheatManager) && CheatManager->bInitialized && Cast<APlayerController>(CheatManager->GetOuter()))
        {
            Existing.Add(CheatManager);
        }
    }
    for (UCheatManager* CheatManager : Existing)
    {
        Delegate.ExecuteIfBound(CheatManager);
    }
    return GetOnCheatManagerCreated().Add(MoveTemp(Delegate));
}

void UCheatManager::UnregisterFromOnCheatManagerCreated(FDelegateHandle DelegateHandle)
{
    GetOnCheatManagerCreated().Remove(DelegateHandle);
}

void UCheatManager::NotifyCheatManagerCreated(UCheatManager* CheatManager)
{
    if (IsValid(CheatManager)) GetOnCheatManagerCreated().Broadcast(CheatManager);
}

void UCheatManager::CreateExtensionDefaultObjects()
{
    TArray<UClass*> Classes;
    GetDerivedClasses(UCheatManagerExtension::StaticClass(), Classes, true);
    for (UClass* Class : Classes)
    {
        if (Class) Class->GetDefaultObject();
    }
}
