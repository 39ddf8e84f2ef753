/*
 * Defines the switches for the module's debug output. ShowPoolState is read when the pool changes,
 * while the other two are watched through change delegates.
 */
#include "RZ_InteractionConsoleVariables.h"

namespace RZ_InteractionCVars
{
TAutoConsoleVariable<bool> ShowFoliageActor(TEXT("tw.Interactable.ShowFoliageActor"), false,
                                            TEXT("Toggles the OwnerOnlySee boolean. True to show the mesh, false to hide it"), ECVF_Default);
TAutoConsoleVariable<int32> LogPoolState(TEXT("tw.Interactable.LogPoolState"), 0, TEXT("0: Off, 1: OnScreen"), ECVF_Default);
TAutoConsoleVariable<int32> ShowPoolState(TEXT("tw.Interactable.ShowPoolState"), 0, TEXT("0: Off, 1: OnScreen"), ECVF_Default);
}
