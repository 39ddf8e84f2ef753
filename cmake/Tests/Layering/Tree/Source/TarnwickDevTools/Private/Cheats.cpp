#include "DevTools/Cheats.h"
#include "GameFixture.h"
