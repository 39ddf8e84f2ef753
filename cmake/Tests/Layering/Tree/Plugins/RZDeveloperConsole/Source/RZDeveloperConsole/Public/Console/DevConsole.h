#pragma once
#include "RZSave/SaveGame.h"
