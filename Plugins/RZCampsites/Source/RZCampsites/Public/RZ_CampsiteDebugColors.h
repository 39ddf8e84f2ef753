#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"

// Debug-drawing colours of the campsites, copied from the engine's named colours.
namespace RZ_CampsiteDebugColors
{
const FColor Green = FColor::Green;
const FColor Blue = FColor::Blue;
const FColor Cyan = FColor::Cyan;
const FColor Yellow = FColor::Yellow;
const FColor Magenta = FColor::Magenta;
const FColor Red = FColor::Red;
const FColor SecondaryRed = FColor::Red;
}
