#pragma once

// Picking on the map beside the scene's members (FRZ_WorldDebugScene::HitTest and the box
// selection): the ring test a box selection uses.

#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "Math/Vector2D.h"

// True when the circle's line passes through the box: the centre is at most Radius from the box
// (0 inside) and at least Radius from the box's farthest corner. A box wholly inside the ring is
// not crossed.
bool DoesCircleCrossBox(const FBox2D& Box, const FVector2D& Center, double Radius);
