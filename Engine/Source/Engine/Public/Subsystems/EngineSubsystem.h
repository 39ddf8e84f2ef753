#pragma once

#include "Subsystems/Subsystem.h"

// A subsystem that lives as long as the engine; the engine's collection creates it with the engine
// as outer.
class UEngineSubsystem : public USubsystem
{
    DECLARE_CLASS(UEngineSubsystem, USubsystem)

public:
    UEngineSubsystem() = default;
};
