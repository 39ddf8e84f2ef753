#include "World/World.h"
