#pragma once

#include "GameWorldTestFixture.h"

// A game world made for each test and playing (actors tick with the world), destroyed after it.
using FAttributeContributionWorldTest = FPlayingGameWorldTest;
