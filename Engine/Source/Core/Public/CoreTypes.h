#pragma once

#include "HAL/Platform.h"
#include "HAL/AssertionMacros.h"
