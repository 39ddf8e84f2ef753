/*
 * Registers the FEventReply struct and its bHandled property, without property flags.
 */
#include "Input/Events.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FEventReply).Property("bHandled", &ThisStruct::bHandled, CPF_None);
