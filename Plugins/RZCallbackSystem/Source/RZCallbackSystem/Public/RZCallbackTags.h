#pragma once

#include "NativeGameplayTags.h"

// Callback categories the callback system defines itself.
namespace RZCallbackTags
{
// Raised by debug triggers (the lore debug trigger, structure instances).
UE_DECLARE_GAMEPLAY_TAG_EXTERN(RZ_Callback_DebugCallback);
}
