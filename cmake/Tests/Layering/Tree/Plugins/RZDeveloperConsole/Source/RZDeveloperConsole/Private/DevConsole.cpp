#include "Console/DevConsole.h"
