#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogAssetManager, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogStreamableManager, Log, All);

// Called once a streamable request has ended (every requested object loaded or found missing).
DECLARE_DELEGATE(FStreamableDelegate);

// The answer of a wait for a load.
namespace EAsyncPackageState
{
enum Type
{
    // The request has ended (loaded, failed or cancelled).
    Complete,
    // The wait ended before the request did.
    TimeOut,
};
}
