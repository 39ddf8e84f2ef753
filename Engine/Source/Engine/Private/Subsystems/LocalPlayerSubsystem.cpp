/*
 * Finds a subsystem's local player through its outer object, and its world through that player,
 * with null when the outer is no local player.
 */
#include "Subsystems/LocalPlayerSubsystem.h"

#include "Engine/LocalPlayer.h"
#include "Templates/Casts.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ULocalPlayerSubsystem)
    .Abstract();

ULocalPlayer* ULocalPlayerSubsystem::GetLocalPlayer() const
{
    return Cast<ULocalPlayer>(GetOuter());
}

UWorld* ULocalPlayerSubsystem::GetWorld() const
{
    ULocalPlayer* Player = GetLocalPlayer();
    return Player ? Player->GetWorld() : nullptr;
}
