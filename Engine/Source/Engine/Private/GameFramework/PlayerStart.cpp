#include "GameFramework/PlayerStart.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(APlayerStart)
    .Property("PlayerStartTag", &ThisClass::PlayerStartTag, CPF_Edit);

APlayerStart::APlayerStart()
{
    bHidden = true;
}
