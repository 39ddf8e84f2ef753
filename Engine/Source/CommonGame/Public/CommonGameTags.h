#pragma once

#include "NativeGameplayTags.h"

// The kinds of system message the user subsystem sends and the game instance shows.
UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_SystemMessage_Error);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_SystemMessage_Warning);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_SystemMessage_Display);
