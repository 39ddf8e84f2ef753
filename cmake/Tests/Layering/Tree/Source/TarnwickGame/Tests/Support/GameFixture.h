#pragma once
#include "Game/GameMode.h"
#include "WorldFixture.h"
