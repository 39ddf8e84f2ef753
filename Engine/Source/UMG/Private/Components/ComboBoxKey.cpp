/*
 * Registers UComboBoxKey with the reflection system, without properties or functions.
 */
#include "Components/ComboBoxKey.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UComboBoxKey);
