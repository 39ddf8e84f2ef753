#pragma once

#include "CoreMinimal.h"
#include "UObject/Field.h"

namespace RZ_SaveUtilities
{
// Whether a value saved as a property of the field class named SavedType ("IntProperty") can be
// read into a property of PropertyFieldClass: the saved field class is PropertyFieldClass or
// derives from it. Unknown saved type names answer false with a warning.
bool IsCompatibleProperty(FName SavedType, const FFieldClass* PropertyFieldClass);
}
