#include "Physics.h"
