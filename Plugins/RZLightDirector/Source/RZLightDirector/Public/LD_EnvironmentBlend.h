#pragma once

// Blending of the light director's looks. The plain blend moves every value; the override-aware blend
// moves only the values either side sets and marks them set; the weighted merge lays the values an
// override sets over an accumulated look by its weight.

#include "CoreMinimal.h"
#include "LD_Presets.h"

namespace LightDirectorBlend
{
// A toward B by T, every value; the albedos through HSV and 8-bit sRGB. A keeps its flags.
void PlainBlend(FLD_DayNightOverride& A, const FLD_DayNightOverride& B, float T);
// A toward B by T, only the values either sets (then set in A); colours channel by channel.
void OverrideAwareBlend(FLD_DayNightOverride& A, const FLD_DayNightOverride& B, float T);
// Into R, the values O sets, by W.
void WeightedMerge(FLD_DayNightOverride& R, const FLD_DayNightOverride& O, float W);
// DawnDusk toward Day (phase >= 0) or Night (phase < 0) by |phase|.
FLD_DayNightOverride DayNightBlend(const FLD_DayNightOverride& Day, const FLD_DayNightOverride& DawnDusk, const FLD_DayNightOverride& Night,
                                   float ElevationPhase, bool bOverrideAware);
}
