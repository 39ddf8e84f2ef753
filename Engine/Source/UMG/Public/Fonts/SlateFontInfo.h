#pragma once

#include "CoreMinimal.h"

// The outline drawn around a font's glyphs.
struct FFontOutlineSettings
{
    int32 OutlineSize = 0;
};

// A font as text widgets use it: its typeface ("Regular", "Bold"; none: the font's default), its
// size in points and its outline.
struct FSlateFontInfo
{
    FName TypefaceFontName;
    float Size = 24.0f;
    FFontOutlineSettings OutlineSettings;
};
