/*
 * Gives sequences their own class; length and notifies are inherited unchanged.
 */
#pragma once

#include "Animation/AnimSequenceBase.h"

// An animation sequence asset.
class UAnimSequence : public UAnimSequenceBase
{
    DECLARE_CLASS(UAnimSequence, UAnimSequenceBase)

public:
    UAnimSequence() = default;
};
