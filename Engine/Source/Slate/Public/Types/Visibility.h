#pragma once

#include "CoreTypes.h"

// Whether a widget (or a command's entry) is shown and takes part in hit tests.
enum class EVisibility : uint8
{
    Visible,
    Collapsed,
    Hidden,
    // Shown; neither it nor its children are hit.
    HitTestInvisible,
    // Shown; it is not hit, its children are.
    SelfHitTestInvisible,
};
