/*
 * Polls the registered processors on each tick and reduces their answers to one shown-or-hidden
 * state. Registration only fills a weak list; the next update walks it in registration order, and
 * the first processor that says yes supplies the reason. Listeners are notified only when the
 * state flips. Ticking depends on bInitialized, so it starts after Initialize and ends with
 * Deinitialize.
 */
#include "LoadingScreenManager.h"

#include "CommonLoadingScreenLog.h"
#include "Engine/GameInstance.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ULoadingScreenManager);

void ULoadingScreenManager::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    bInitialized = true;
}

void ULoadingScreenManager::Deinitialize()
{
    bInitialized = false;
    ExternalLoadingProcessors.Empty();
    LoadingScreenVisibilityChanged.Clear();
    Super::Deinitialize();
}

void ULoadingScreenManager::Tick(float DeltaTime)
{
    UpdateLoadingScreen();
}

TStatId ULoadingScreenManager::GetStatId() const
{
    RETURN_QUICK_DECLARE_CYCLE_STAT(ULoadingScreenManager, STATGROUP_Tickables);
}

ETickableTickType ULoadingScreenManager::GetTickableTickType() const
{
    return ETickableTickType::Conditional;
}

bool ULoadingScreenManager::IsTickable() const
{
    return bInitialized;
}

bool ULoadingScreenManager::IsAllowedToTick() const
{
    // The class default object is a tickable too, but it belongs to no game instance and must not
    // poll.
    return !HasAnyFlags(RF_ClassDefaultObject);
}

UWorld* ULoadingScreenManager::GetTickableGameObjectWorld() const
{
    return bInitialized ? GetWorld() : nullptr;
}

void ULoadingScreenManager::RegisterLoadingProcessor(TScriptInterface<ILoadingProcessInterface> Interface)
{
    UObject* Object = Interface.GetObject();
    if (!IsValid(Object) || !Interface.GetInterface())
    {
        return;
    }
    for (const TWeakObjectPtr<UObject>& Existing : ExternalLoadingProcessors)
    {
        if (Existing.Get() == Object)
        {
            return;
        }
    }
    ExternalLoadingProcessors.Add(TWeakObjectPtr<UObject>(Object));
}

void ULoadingScreenManager::UnregisterLoadingProcessor(TScriptInterface<ILoadingProcessInterface> Interface)
{
    UObject* Object = Interface.GetObject();
    // Dead entries are pruned on the way, so unregistering a null interface does only that
    // cleanup.
    ExternalLoadingProcessors.RemoveAll([Object](const TWeakObjectPtr<UObject>& Existing)
                                        { return !Existing.IsValid() || Existing.Get() == Object; });
}

int32 ULoadingScreenManager::GetNumLoadingProcessors() const
{
    int32 Count = 0;
    for (const TWeakObjectPtr<UObject>& Existing : ExternalLoadingProcessors)
    {
        if (Existing.IsValid())
        {
            ++Count;
        }
    }
    return Count;
}

bool ULoadingScreenManager::CheckForAnyNeedToShowLoadingScreen(FString& OutReason)
{
    // Processors that went away leave the list here; asking one may register another, so walk a copy.
    ExternalLoadingProcessors.RemoveAll([](const TWeakObjectPtr<UObject>& Existing) { return !Existing.IsValid(); });
    const TArray<TWeakObjectPtr<UObject>> Processors = ExternalLoadingProcessors;
    for (const TWeakObjectPtr<UObject>& Processor : Processors)
    {
        if (ILoadingProcessInterface::ShouldShowLoadingScreen(Processor.Get(), OutReason))
        {
            return true;
        }
    }
    return false;
}

void ULoadingScreenManager::UpdateLoadingScreen()
{
    FString Reason;
    const bool bShow = CheckForAnyNeedToShowLoadingScreen(Reason);
    // Refreshed before the early return: while the screen stays up the reason can change from one
    // processor's to another's without a notification.
    DebugReasonForShowingOrHiding = bShow ? Reason : FString();
    if (bShow == bCurrentlyShowingLoadingScreen)
    {
        return;
    }
    // Stored before the broadcast, so a listener that reads the status sees the new value, and one
    // that calls UpdateLoadingScreen again returns early if the answer is the same.
    bCurrentlyShowingLoadingScreen = bShow;
    if (bShow)
    {
        UE_LOG(LogLoadingScreen, Log, TEXT("Showing loading screen: %s"), *DebugReasonForShowingOrHiding);
    }
    else
    {
        UE_LOG(LogLoadingScreen, Log, TEXT("Hiding loading screen"));
    }
    LoadingScreenVisibilityChanged.Broadcast(bShow);
}
