/*
 * Registers UEngineSubsystem as abstract, so subsystem collections skip the class itself.
 */
#include "Subsystems/EngineSubsystem.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UEngineSubsystem)
    .Abstract();
