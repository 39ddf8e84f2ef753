/*
 * Gives a player start actor a bare scene root, hides it and exposes its tag for editing.
 */
#include "GameFramework/PlayerStart.h"

#include "Components/SceneComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(APlayerStart)
    .Property("PlayerStartTag", &ThisClass::PlayerStartTag, CPF_Edit);

APlayerStart::APlayerStart()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    bHidden = true;
}
