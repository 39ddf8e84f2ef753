/*
 * Defines the native gameplay tag that C++ code refers to as TAG_Status_AI_Brain_Stop.
 */
#include "AISystem/TarnwickAITags.h"

UE_DEFINE_GAMEPLAY_TAG(TAG_Status_AI_Brain_Stop, "Status.AI.Brain.Stop");
