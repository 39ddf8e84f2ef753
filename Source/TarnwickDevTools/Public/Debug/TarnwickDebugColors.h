#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"

// Debug-drawing colours of the game module, copied from the engine's named colours. Each unit that
// includes this header has its own copies.
namespace TarnwickDebugColors
{
const FColor Black = FColor::Black;
const FColor SecondaryBlack = FColor::Black;
const FColor White = FColor::White;
const FColor Red = FColor::Red;
const FColor Blue = FColor::Blue;
// The colour of the procedural-generation nodes' debug output.
const FColor Magenta = FColor::Magenta;
}
