/*
 * Defines the console variable that PassesTypeCheck reads at each emission it checks; it starts
 * switched on.
 */
#include "RZ_CallbackSystemConsoleVariables.h"

namespace RZ_CallbackSystemCVars
{
TAutoConsoleVariable<bool> TypeCallbackPayloads(
    TEXT("RZ.CallbackSystem.TypeCallbackPayloads"), true,
    TEXT("Determines whether to test whether callback payload type matches registered type when emitting a callback."), ECVF_Default);
}
