#pragma once

#include "CoreMinimal.h"

class UWorld;

// "Environment: preset <name>, sun elevation <deg>": the look the world's environment actor shows for
// its hour (the covering entry of its day cycle) and the altitude of the light director's sun (of the
// environment actor's own sun when there is no director); "Environment: none" without either.
FString DescribeEnvironmentState(UWorld* World);
