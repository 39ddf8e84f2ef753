/*
 * Supplies the class implementation that the test pawn's DECLARE_CLASS needs.
 */
#include "WorldDebugTestSupport.h"

IMPLEMENT_CLASS(ATwWorldDebugTestPawn);
