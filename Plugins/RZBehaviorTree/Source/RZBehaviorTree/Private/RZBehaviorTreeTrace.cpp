/*
 * Defines the trace channel once, since a second definition would break linking.
 */
#include "RZBehaviorTreeTrace.h"

UE_TRACE_CHANNEL_DEFINE(RZBehaviorTreeChannel);
