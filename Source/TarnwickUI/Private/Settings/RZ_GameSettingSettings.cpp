#include "Settings/RZ_GameSettingSettings.h"

#include "InputMappingContext.h"
#include "Settings/RZ_KeyBindingOrderDataAsset.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_InputMappingContextAndPriority).Property("InputMapping", &ThisStruct::InputMapping, CPF_Edit | CPF_Config);

IMPLEMENT_CLASS(URZ_GameSettingSettings)
    .Property("InputMappingsToRegister", &ThisClass::InputMappingsToRegister, CPF_Edit | CPF_Config)
    .Property("KeyBindingOrderAsset", &ThisClass::KeyBindingOrderAsset, CPF_Edit | CPF_Config)
    .Config("Game");
