#include "RZSave/SaveGame.h"
#include "WorldFixture.h"
