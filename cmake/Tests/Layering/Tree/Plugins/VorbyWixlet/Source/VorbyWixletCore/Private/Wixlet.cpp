#include "Wixlet/Wixlet.h"
