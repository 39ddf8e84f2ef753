/*
 * Defines the gameplay tags that sort system messages by severity.
 */
#include "CommonGameTags.h"

UE_DEFINE_GAMEPLAY_TAG(TAG_SystemMessage_Error, "SystemMessage.Error");
UE_DEFINE_GAMEPLAY_TAG(TAG_SystemMessage_Warning, "SystemMessage.Warning");
UE_DEFINE_GAMEPLAY_TAG(TAG_SystemMessage_Display, "SystemMessage.Display");
