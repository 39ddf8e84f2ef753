#pragma once

#include "Components/PrimitiveComponent.h"

// A primitive whose collision is one simple shape (a sphere, capsule or box): the base of the shape
// components, so that code can find every shape an actor has without naming each kind.
class UShapeComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(UShapeComponent, UPrimitiveComponent)

public:
    UShapeComponent() = default;
};
