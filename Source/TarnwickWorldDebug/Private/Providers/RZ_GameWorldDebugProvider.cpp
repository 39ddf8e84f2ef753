/*
 * Registers the provider base class as abstract, so it cannot be instantiated.
 */
#include "Providers/RZ_GameWorldDebugProvider.h"

IMPLEMENT_CLASS(URZ_GameWorldDebugProvider).Abstract();
