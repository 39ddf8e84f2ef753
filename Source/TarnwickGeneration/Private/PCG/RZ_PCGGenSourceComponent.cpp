/*
 * Registers URZ_PCGGenSourceComponent for reflection, with no properties or functions listed.
 */
#include "PCG/RZ_PCGGenSourceComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PCGGenSourceComponent);
