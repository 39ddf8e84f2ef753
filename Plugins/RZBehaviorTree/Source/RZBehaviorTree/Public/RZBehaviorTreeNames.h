#pragma once

#include "CoreMinimal.h"

namespace RZBehaviorTreeNames
{
// The context readiness query the behaviour-tree runner calls by name.
const FName IsContextReady = TEXT("IsContextReady");
}
