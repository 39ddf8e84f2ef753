/*
 * Keeps the current world context as nested scopes: each restores the pointer it found, so scopes
 * must end in reverse order.
 */
#include "ScriptWorldContext.h"

namespace
{
const UObject* GCurrentScriptWorldContext = nullptr;
}

FScriptWorldContextScope::FScriptWorldContextScope(const UObject* WorldContext) : Previous(GCurrentScriptWorldContext)
{
    GCurrentScriptWorldContext = WorldContext;
}

FScriptWorldContextScope::~FScriptWorldContextScope()
{
    GCurrentScriptWorldContext = Previous;
}

const UObject* FScriptWorldContextScope::Current()
{
    return GCurrentScriptWorldContext;
}
