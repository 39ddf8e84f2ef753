#include "World/World.h"
#include "WorldFixture.h"
#include <gtest/gtest.h>
