#include "Providers/RZ_GameWorldDebugActions.h"

IMPLEMENT_CLASS(URZ_GameWorldDebugActions);
