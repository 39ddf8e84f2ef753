#pragma once

#include "Components/SceneComponent.h"

// The point a camera views from: a scene component with a field of view. Nothing is drawn.
class UCameraComponent : public USceneComponent
{
    DECLARE_CLASS(UCameraComponent, USceneComponent)

public:
    float FieldOfView = 90.0f;
    // The view follows the owning pawn's control rotation.
    bool bUsePawnControlRotation = false;
};
