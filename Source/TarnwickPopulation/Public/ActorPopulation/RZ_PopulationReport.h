#pragma once

#include "CoreMinimal.h"

class UWorld;

namespace RZPopulationReport
{
// "Population: N records, M actors around players, E encounters of C characters (Kind n, ...),
// A campsites (Kind n, ...) with O occupants": the proximity spawning records of the world and how
// many of them have their actor spawned, the encounters with their characters by kind, and the
// active campsites by kind with their occupants. The run's new-world report and a host's end print it.
FString DescribePopulation(UWorld* World);
}
