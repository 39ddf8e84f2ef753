#include "Game/GameMode.h"
#include "Shared.h"
