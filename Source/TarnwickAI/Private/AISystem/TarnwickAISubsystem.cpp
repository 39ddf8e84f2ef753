#include "AISystem/TarnwickAISubsystem.h"

#include "Navigation/TarnwickNavigationComponent.h"
#include "Navigation/TarnwickPurroNavigation.h"
#include "Engine/AssetManager.h"
#include "Engine/StreamableManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickAISystem)
    .Config("Game")
    .DefaultConfig()
    .Property("PurroNavigation", &ThisClass::PurroNavigation, CPF_Config | CPF_Edit)
    .Property("DefaultPathFollower", &ThisClass::DefaultPathFollower, CPF_Config | CPF_Edit);
IMPLEMENT_CLASS(UTarnwickAISubsystem)
    .Property("PurroNavigationClass", &ThisClass::PurroNavigationClass)
    .Property("PathFollowerClass", &ThisClass::PathFollowerClass);

void UTarnwickAISubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    const UTarnwickAISystem* Settings = GetDefault<UTarnwickAISystem>();
    // Nothing to load for an unset reference: the class stays none.
    if (!Settings || Settings->DefaultPathFollower.IsNull()) return;
    LoadHandles.Add(UAssetManager::GetStreamableManager().RequestAsyncLoad(
        Settings->DefaultPathFollower.ToSoftObjectPath(), FStreamableDelegate::CreateWeakLambda(this, [this] { OnDefaultPathFollowerLoaded(); })));
}

void UTarnwickAISubsystem::Deinitialize()
{
    LoadHandles.Reset();
    Super::Deinitialize();
}

void UTarnwickAISubsystem::OnDefaultPathFollowerLoaded()
{
    const UTarnwickAISystem* Settings = GetDefault<UTarnwickAISystem>();
    PathFollowerClass = Settings ? Settings->DefaultPathFollower.Get() : nullptr;
}
