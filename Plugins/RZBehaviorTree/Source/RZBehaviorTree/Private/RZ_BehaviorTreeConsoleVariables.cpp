/*
 * Registers the trace filter as a console variable when the module's statics initialise, and
 * unregisters it on their destruction.
 */
#include "RZ_BehaviorTreeConsoleVariables.h"

namespace RZ_BehaviorTreeCVars
{
TAutoConsoleVariable<FString> TraceFilter(TEXT("bt.Trace.Filter"), FString(),
                                          TEXT("Only emit BT snapshots whose owner/component path contains this text. Empty records all instances."),
                                          ECVF_Default);
}
