#pragma once

#include "Components/ActorComponent.h"
#include "RZ_TimeOfDayTypes.h"

// A component of the clock actor that follows the time: the actor hands it the game time every tick.
class URZ_TimeOfDayComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_TimeOfDayComponent, UActorComponent)

public:
    URZ_TimeOfDayComponent();

    virtual void UpdateTimeOfDay(FRZ_GameTimeOfDay& InTimeOfDay) {}

    // Script event raised after UpdateTimeOfDay.
    void ReceiveUpdate(const FRZ_GameTimeOfDay& InTimeOfDay);
    virtual void ReceiveUpdate_Implementation(const FRZ_GameTimeOfDay& InTimeOfDay) {}
};
