/*
 * Builds an actor whose root is a camera component and tells which player, if any, it should
 * activate for.
 */
#include "Camera/CameraActor.h"

#include "Camera/CameraComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ACameraActor)
    .Property("AutoActivateForPlayer", &ThisClass::AutoActivateForPlayer, CPF_Edit)
    .Property("CameraComponent", &ThisClass::CameraComponent);

ACameraActor::ACameraActor()
{
    CameraComponent = CreateDefaultSubobject<UCameraComponent>(TEXT("CameraComponent"));
    RootComponent = CameraComponent.Get();
}

int32 ACameraActor::GetAutoActivatePlayerIndex() const
{
    // Enum values count players from 1 and indices from 0, so value 1 gives index 0, while
    // Disabled gives INDEX_NONE.
    return AutoActivateForPlayer == EAutoReceiveInput::Disabled ? INDEX_NONE : static_cast<int32>(AutoActivateForPlayer.GetValue()) - 1;
}
