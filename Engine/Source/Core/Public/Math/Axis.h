#pragma once

#include "HAL/Platform.h"

// A choice of one of the three axes, or none.
namespace EAxis
{
enum Type : uint8
{
    None,
    X,
    Y,
    Z,
};
}
