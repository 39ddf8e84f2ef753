/*
 * Hands out the local player's two settings objects and passes a newly received player controller
 * on to Blueprint; the local settings are fetched on each call, while the shared ones are loaded
 * on first request and then cached.
 */
#include "Player/TarnwickLocalPlayer.h"

#include "GameFramework/PlayerController.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "Settings/TarnwickSettingsShared.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickLocalPlayer)
    .Function("GetLocalSettings", &ThisClass::GetLocalSettings, FUNC_BlueprintCallable)
    .Function("GetSharedSettings", &ThisClass::GetSharedSettings, FUNC_BlueprintCallable)
    .Event("K2_PlayerControllerReceived", &ThisClass::K2_PlayerControllerReceived_Implementation, FUNC_BlueprintEvent,
           {"PlayerController"});

void UTarnwickLocalPlayer::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    Super::AddReferencedObjects(InThis, Collector);
    ThisClass* This = static_cast<ThisClass*>(InThis);
    // SharedSettings is not among the properties registered above, so it is reported to the
    // garbage collector here; otherwise the cached object could be collected.
    Collector.AddReferencedObject(This->SharedSettings, This);
}

UTarnwickSettingsLocal* UTarnwickLocalPlayer::GetLocalSettings() const
{
    return UTarnwickSettingsLocal::Get();
}

UTarnwickSettingsShared* UTarnwickLocalPlayer::GetSharedSettings() const
{
    if (!SharedSettings)
    {
        // A null result is not remembered: the next call tries the load again.
        SharedSettings = UTarnwickSettingsShared::LoadOrCreateSettings(this);
    }
    return SharedSettings;
}

void UTarnwickLocalPlayer::ReceivedPlayerController(APlayerController* NewController)
{
    Super::ReceivedPlayerController(NewController);
    // The parent handles the controller first, so the Blueprint event runs after that work.
    K2_PlayerControllerReceived(NewController);
}

void UTarnwickLocalPlayer::K2_PlayerControllerReceived(APlayerController* PlayerController)
{
    ProcessEventWithArgs(this, TEXT("K2_PlayerControllerReceived"), PlayerController);
}
