/*
 * Defines the reflected class of the game mode whose joining clients may cheat.
 */
#include "CheatTestFixture.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATwClientCheatsGameMode);
