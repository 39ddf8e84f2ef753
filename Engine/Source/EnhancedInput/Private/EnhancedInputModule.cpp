/*
 * Sets up what the input module shares: its log category, the reflection of FKey and the constants
 * for the known keys, which GetAllKeys hands out as one list.
 */
#include "EnhancedInputLog.h"
#include "InputCoreTypes.h"
#include "Modules/ModuleManager.h"

DEFINE_LOG_CATEGORY(LogEnhancedInput);

IMPLEMENT_STRUCT(FKey)
    .Property("KeyName", &ThisStruct::KeyName, CPF_Edit);

// These are built during static initialization, so initializers in other source files cannot rely
// on them being ready.
const FKey EKeys::W(TEXT("W"));
const FKey EKeys::Q(TEXT("Q"));
const FKey EKeys::A(TEXT("A"));
const FKey EKeys::S(TEXT("S"));
const FKey EKeys::D(TEXT("D"));
const FKey EKeys::E(TEXT("E"));
const FKey EKeys::F(TEXT("F"));
const FKey EKeys::SpaceBar(TEXT("SpaceBar"));
const FKey EKeys::LeftShift(TEXT("LeftShift"));
const FKey EKeys::LeftControl(TEXT("LeftControl"));
const FKey EKeys::LeftMouseButton(TEXT("LeftMouseButton"));
const FKey EKeys::RightMouseButton(TEXT("RightMouseButton"));
const FKey EKeys::MiddleMouseButton(TEXT("MiddleMouseButton"));
const FKey EKeys::Mouse2D(TEXT("Mouse2D"));
const FKey EKeys::Gamepad_Left2D(TEXT("Gamepad_Left2D"));
const FKey EKeys::Gamepad_Right2D(TEXT("Gamepad_Right2D"));
const FKey EKeys::Gamepad_FaceButton_Bottom(TEXT("Gamepad_FaceButton_Bottom"));

void EKeys::GetAllKeys(TArray<FKey>& OutKeys)
{
    // Replaces whatever the array held. The list is kept by hand: a key added above is not
    // returned until it is added here too.
    OutKeys = {W, Q, A, S, D, E, F, SpaceBar, LeftShift, LeftControl, LeftMouseButton, RightMouseButton, MiddleMouseButton, Mouse2D, Gamepad_Left2D, Gamepad_Right2D, Gamepad_FaceButton_Bottom};
}

IMPLEMENT_MODULE(FDefaultModuleImpl, EnhancedInput)
