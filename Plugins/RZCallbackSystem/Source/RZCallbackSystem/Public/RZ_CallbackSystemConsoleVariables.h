#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

namespace RZ_CallbackSystemCVars
{
// Whether an emitted callback's payload type is checked against the type registered for its category.
extern TAutoConsoleVariable<bool> TypeCallbackPayloads; // "RZ.CallbackSystem.TypeCallbackPayloads"
}
