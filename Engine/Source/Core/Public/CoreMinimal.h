#pragma once

// The common engine types, as most code of the game includes them.
#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"
#include "Templates/TypeHash.h"
#include "Templates/SharedPointer.h"
#include "Delegates/Delegate.h"
#include "Logging/LogMacros.h"
#include "Misc/OutputDevice.h"
