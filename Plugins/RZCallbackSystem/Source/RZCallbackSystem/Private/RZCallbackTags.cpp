/*
 * Defines the native gameplay tag for the debug callback.
 */
#include "RZCallbackTags.h"

namespace RZCallbackTags
{
UE_DEFINE_GAMEPLAY_TAG(RZ_Callback_DebugCallback, "RZ.Callback.DebugCallback");
}
