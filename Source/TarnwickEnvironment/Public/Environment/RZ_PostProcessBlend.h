#pragma once

#include "CoreMinimal.h"
#include "Rendering/PostProcessSettings.h"

// Writes the blend of two looks' post-process settings into Result: a setting is overridden when
// either look overrides it; real values move from From to To by Alpha, discrete values come from To,
// and a few settings follow their own rules. Settings neither look overrides keep Result's value.
void BlendPostProcessSettings(FPostProcessSettings& Result, const FPostProcessSettings& From, const FPostProcessSettings& To, float Alpha);
