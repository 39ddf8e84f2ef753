/*
 * Registers the component class with reflection and adds no behaviour.
 */
#include "Debug/TarnwickGameStateActorComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickGameStateActorComponent);
