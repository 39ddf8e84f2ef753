#include "Core/Strings.h"
#include <gtest/gtest.h>
