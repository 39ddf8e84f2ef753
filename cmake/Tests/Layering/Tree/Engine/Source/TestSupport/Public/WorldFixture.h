#pragma once
#include "Physics.h"
