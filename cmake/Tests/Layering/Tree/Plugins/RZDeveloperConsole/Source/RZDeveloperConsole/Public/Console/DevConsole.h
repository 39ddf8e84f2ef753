#pragma once
#include "Game/GameMode.h"
