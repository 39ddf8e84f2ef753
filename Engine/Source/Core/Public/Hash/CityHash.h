#pragma once

#include "CoreTypes.h"

// Google's CityHash (version 1.1), as the engine ships it: 64-bit hashes of byte blocks.
uint64 CityHash64(const char* Data, uint32 Length);
uint64 CityHash64WithSeed(const char* Data, uint32 Length, uint64 Seed);
uint64 CityHash64WithSeeds(const char* Data, uint32 Length, uint64 Seed0, uint64 Seed1);
// Hashes 128 bits (low, high) into 64.
uint64 CityHash128to64(uint64 Low, uint64 High);
