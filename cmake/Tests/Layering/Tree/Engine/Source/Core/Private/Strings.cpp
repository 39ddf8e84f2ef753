#include "Core/Strings.h"
#include "Local.h"
#include "Shared.h"
#include <vector>
