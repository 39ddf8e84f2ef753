#pragma once

#include "CoreMinimal.h"

// Campsite settings bound to console variables.
namespace RZ_CampsiteCVars
{
// "RZ.Campsite.StreamingUpdateInterval" (seconds).
extern float StreamingUpdateInterval;
// "RZ.Campsite.ForceStreaming": stream in every registered campsite.
extern bool bForceStreaming;
}
