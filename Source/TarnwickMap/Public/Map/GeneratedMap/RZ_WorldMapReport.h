#pragma once

#include "CoreMinimal.h"

class UWorld;

namespace RZWorldMapReport
{
// "World map: biome layer WxH (CRC X), micro-biome layer WxH (CRC X, P pixels painted), N stamps"
// once the game state's map is generated: the sizes and CRCs of its two layer textures (the biome
// render target's texels, the micro-biome texture's bytes), the micro-biome pixels that are not
// opaque black, and the micro-biome stamps of the stepped terrain; "World map: not generated"
// before. The run's new-world report prints it.
FString DescribeWorldMap(UWorld* World);
}
