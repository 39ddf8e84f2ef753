#pragma once

#include "CoreMinimal.h"

class UWorld;

// The environment's lines of the run's reports (the new-world report has the time and the foliage).

// "Environment: preset <name>, sun elevation <deg>": the look the world's environment actor shows for
// its hour (the covering entry of its day cycle) and the altitude of the light director's sun (of the
// environment actor's own sun when there is no director); "Environment: none" without either.
// The default run's summary ends with it.
FString DescribeEnvironmentState(UWorld* World);

// "In-game time: HH:MM" of the world's clock once its time has started; "In-game time: no clock"
// before, or without one.
FString DescribeInGameTime(UWorld* World);

// "Interactable foliage: N instances in C components, R replaced": the interactable foliage
// instances standing in the world, and the records of the foliage replacement.
FString DescribeInteractableFoliage(UWorld* World);
