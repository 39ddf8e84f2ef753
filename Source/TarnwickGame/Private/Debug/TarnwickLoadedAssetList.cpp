#include "Debug/TarnwickMemoryDebugCommands.h"

namespace TarnwickMemoryDebug
{
// The walk over the loaded objects needs the object system's iterator; until the object system
// is part of the build no object is listed.
TArray<FString> GatherLoadedAssetPaths()
{
    return {};
}
}
