#include "WorldFixture.h"
