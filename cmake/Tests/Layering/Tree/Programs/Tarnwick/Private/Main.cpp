#include "DevTools/Cheats.h"
