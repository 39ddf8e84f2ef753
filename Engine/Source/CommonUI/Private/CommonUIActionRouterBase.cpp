/*
 * Keeps the input configuration in force for one local player and announces its mode. The active
 * root widget supplies a configuration through SetActiveRoot, and every change ends in
 * ApplyUIInputConfig, which stores it and then broadcasts.
 */
#include "Input/CommonUIActionRouterBase.h"

#include "CommonActivatableWidget.h"
#include "Engine/LocalPlayer.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonUIActionRouterBase);

const TCHAR* LexToString(ECommonInputMode Mode)
{
    switch (Mode)
    {
    case ECommonInputMode::Menu: return TEXT("Menu");
    case ECommonInputMode::Game: return TEXT("Game");
    case ECommonInputMode::All: return TEXT("All");
    }
    return TEXT("Unknown");
}

UCommonUIActionRouterBase* UCommonUIActionRouterBase::Get(const ULocalPlayer* LocalPlayer)
{
    return LocalPlayer ? LocalPlayer->GetSubsystem<UCommonUIActionRouterBase>() : nullptr;
}

// Steps aside when a non-abstract class derives from this one at any depth, so that the game's own
// router is created instead of a second one beside it.
bool UCommonUIActionRouterBase::ShouldCreateSubsystem(UObject* Outer) const
{
    TArray<UClass*> Derived;
    GetDerivedClasses(GetClass(), Derived, true);
    for (const UClass* Class : Derived)
    {
        if (!Class->HasAnyClassFlags(CLASS_Abstract)) return false;
    }
    return Super::ShouldCreateSubsystem(Outer);
}

void UCommonUIActionRouterBase::SetActiveUIInputConfig(const FUIInputConfig& NewConfig)
{
    if (ActiveInputConfig.IsSet() && ActiveInputConfig.GetValue() == NewConfig) return;
    ApplyUIInputConfig(NewConfig, false);
}

void UCommonUIActionRouterBase::ReapplyActiveUIInputConfig()
{
    if (!ActiveInputConfig.IsSet()) return;
    // Copied because ApplyUIInputConfig takes a reference and assigns to ActiveInputConfig, the
    // very object the value lives in.
    const FUIInputConfig Config = ActiveInputConfig.GetValue();
    ApplyUIInputConfig(Config, true);
}

ECommonInputMode UCommonUIActionRouterBase::GetActiveInputMode(ECommonInputMode Default) const
{
    return ActiveInputConfig.IsSet() ? ActiveInputConfig.GetValue().InputMode : Default;
}

void UCommonUIActionRouterBase::SetActiveRoot(UCommonActivatableWidget* NewRoot)
{
    ActiveRoot = NewRoot;
    // Neither a null root nor one without a desired configuration clears ActiveInputConfig; the
    // last one stays in force.
    if (!NewRoot) return;
    if (const TOptional<FUIInputConfig> Desired = NewRoot->GetDesiredInputConfig(); Desired.IsSet())
    {
        SetActiveUIInputConfig(Desired.GetValue());
    }
}

void UCommonUIActionRouterBase::RefreshActivatableTree()
{
    if (!ActiveRoot.IsValid())
    {
        ActiveRoot.Reset();
        return;
    }
    // Asks the same root again for its configuration; listeners hear of it only if it differs from
    // the active one.
    SetActiveRoot(ActiveRoot.Get());
}

void UCommonUIActionRouterBase::ApplyUIInputConfig(const FUIInputConfig& NewConfig, bool bForceRefresh)
{
    // Stored first, so listeners that call GetActiveInputMode get the new mode.
    ActiveInputConfig = NewConfig;
    ActiveInputModeChangedEvent.Broadcast(NewConfig.InputMode);
}
