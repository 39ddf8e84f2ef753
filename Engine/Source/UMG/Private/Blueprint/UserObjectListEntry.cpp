/*
 * Registers UUserObjectListEntry with the reflection system, without properties or functions.
 */
#include "Blueprint/IUserObjectListEntry.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UUserObjectListEntry);
