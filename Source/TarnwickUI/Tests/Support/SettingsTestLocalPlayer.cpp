/*
 * Registers the test player's property and its two getters with reflection, so they can be reached
 * by name.
 */
#include "SettingsTestLocalPlayer.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(USettingsTestLocalPlayer)
    .Property("Shared", &ThisClass::Shared, CPF_Transient)
    .Function("GetLocalSettings", &ThisClass::GetLocalSettings, FUNC_BlueprintCallable)
    .Function("GetSharedSettings", &ThisClass::GetSharedSettings, FUNC_BlueprintCallable);
