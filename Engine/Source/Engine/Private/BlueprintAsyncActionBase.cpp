/*
 * Registers the base class of Blueprint async actions with the reflection system.
 */
#include "Kismet/BlueprintAsyncActionBase.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UBlueprintAsyncActionBase);
