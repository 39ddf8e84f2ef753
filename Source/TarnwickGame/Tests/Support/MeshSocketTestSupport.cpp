/*
 * Registers the listener's class with OnStateChanged as a named function, which a dynamic delegate
 * binds to.
 */
#include "MeshSocketTestSupport.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UMeshSocketTestListener).Function("OnStateChanged", &ThisClass::OnStateChanged, FUNC_None, {"Entry"});
