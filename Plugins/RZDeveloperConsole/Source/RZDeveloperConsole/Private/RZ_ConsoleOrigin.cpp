/*
 * Registers the enum's two values with reflection under their own names.
 */
#include "RZ_ConsoleOrigin.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_ConsoleOrigin).Value("Unreal", ERZ_ConsoleOrigin::Unreal).Value("Project", ERZ_ConsoleOrigin::Project);
