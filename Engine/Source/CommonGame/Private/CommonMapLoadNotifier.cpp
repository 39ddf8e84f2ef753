/*
 * Ties a world's life to the common game layer: initializing tells the world's
 * UCommonGameInstance, if it has one, about the new world, and beginning play broadcasts that
 * world on one delegate shared by all notifiers.
 */
#include "CommonMapLoadNotifier.h"

#include "CommonGameInstance.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonMapLoadNotifier);

FCommonOnPostLoadMapWithWorld& UCommonMapLoadNotifier::PostLoadMapWithWorld()
{
    // A function-local static is built on first use, so listeners can bind before any world
    // exists.
    static FCommonOnPostLoadMapWithWorld Delegate;
    return Delegate;
}

bool UCommonMapLoadNotifier::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

void UCommonMapLoadNotifier::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    UWorld* World = GetWorld();
    if (UCommonGameInstance* GameInstance = World ? Cast<UCommonGameInstance>(World->GetGameInstance()) : nullptr)
    {
        GameInstance->NotifyWorldInitialized(World);
    }
}

void UCommonMapLoadNotifier::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    PostLoadMapWithWorld().Broadcast(&InWorld);
}
