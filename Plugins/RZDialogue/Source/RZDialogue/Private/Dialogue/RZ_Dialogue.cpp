#include "Dialogue/RZ_Dialogue.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_Dialogue);
