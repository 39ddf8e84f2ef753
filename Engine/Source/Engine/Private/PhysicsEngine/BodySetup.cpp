/*
 * Registers UBodySetup and starts body instances on the custom collision profile.
 */
#include "PhysicsEngine/BodySetup.h"

#include "Engine/CollisionProfile.h"

IMPLEMENT_CLASS(UBodySetup);

FBodyInstance::FBodyInstance() : CollisionProfileName(UCollisionProfile::CustomCollisionProfileName) {}
