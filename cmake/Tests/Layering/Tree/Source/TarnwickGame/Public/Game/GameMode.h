#pragma once
#include "Core/Strings.h"
#include "RZSave/SaveGame.h"
#include "World/World.h"
