#pragma once
#include "Console/DevConsole.h"
#include "Game/GameMode.h"
#include "Wixlet/Wixlet.h"
