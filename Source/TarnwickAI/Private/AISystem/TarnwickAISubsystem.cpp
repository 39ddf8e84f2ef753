/*
 * Loads two configured classes in the background and keeps them ready for navigation code. The
 * settings object holds soft references from config, and the subsystem requests each of them on
 * initialisation. When a load finishes, its callback resolves the soft reference and stores the
 * class, so both class fields can still be null for a while after start-up. The load handles are
 * held until the subsystem shuts down.
 */
#include "AISystem/TarnwickAISubsystem.h"

#include "Navigation/TarnwickNavigationComponent.h"
#include "Navigation/TarnwickPurroNavigation.h"
#include "Engine/AssetManager.h"
#include "Engine/StreamableManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickAISystem)
    .Config("TarnwickAISystem")
    .DefaultConfig()
    .Property("PurroNavigation", &ThisClass::PurroNavigation, CPF_Config | CPF_Edit)
    .Property("DefaultPathFollower", &ThisClass::DefaultPathFollower, CPF_Config | CPF_Edit)
    .Function("Get", &UTarnwickAISystem::Get, FUNC_BlueprintCallable, {});
IMPLEMENT_CLASS(UTarnwickAISubsystem)
    .Property("PurroNavigationClass", &ThisClass::PurroNavigationClass)
    .Property("PathFollowerClass", &ThisClass::PathFollowerClass);

UTarnwickAISystem::UTarnwickAISystem()
{
    SectionName = FName(TEXT("Tarnwick AI Settings"));
}

UTarnwickAISystem* UTarnwickAISystem::Get()
{
    // The class default object is the one shared instance, and it is where the config values are
    // loaded.
    return Cast<UTarnwickAISystem>(StaticClass()->GetDefaultObject());
}

void UTarnwickAISubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    const UTarnwickAISystem* Settings = UTarnwickAISystem::Get();
    if (!Settings) return;
    // One handle entry per load; nothing is requested for an unset reference, whose class stays none.
    LoadHandles.AddDefaulted();
    if (!Settings->DefaultPathFollower.IsNull())
    {
        // The weak lambda does not run once this subsystem has been destroyed, so a late load
        // cannot write into a dead object.
        LoadHandles.Last() = UAssetManager::GetStreamableManager().RequestAsyncLoad(
            Settings->DefaultPathFollower.ToSoftObjectPath(), FStreamableDelegate::CreateWeakLambda(this, [this] { OnDefaultPathFollowerLoaded(); }));
    }
    // A second entry is added even when the first reference was unset, so the path follower handle
    // is at index 0 and the navigation handle at index 1.
    LoadHandles.AddDefaulted();
    if (!Settings->PurroNavigation.IsNull())
    {
        LoadHandles.Last() = UAssetManager::GetStreamableManager().RequestAsyncLoad(
            Settings->PurroNavigation.ToSoftObjectPath(), FStreamableDelegate::CreateWeakLambda(this, [this] { OnPurroNavigationLoaded(); }));
    }
}

void UTarnwickAISubsystem::Deinitialize()
{
    // Drops this subsystem's hold on the requested loads before the parent shuts down.
    LoadHandles.Reset();
    Super::Deinitialize();
}

void UTarnwickAISubsystem::OnDefaultPathFollowerLoaded()
{
    const UTarnwickAISystem* Settings = GetDefault<UTarnwickAISystem>();
    // Get only resolves a class already in memory and starts no load, which is why this waits for
    // the callback. It gives null if the load failed.
    PathFollowerClass = Settings ? Settings->DefaultPathFollower.Get() : nullptr;
}

void UTarnwickAISubsystem::OnPurroNavigationLoaded()
{
    const UTarnwickAISystem* Settings = GetDefault<UTarnwickAISystem>();
    PurroNavigationClass = Settings ? Settings->PurroNavigation.Get() : nullptr;
}
