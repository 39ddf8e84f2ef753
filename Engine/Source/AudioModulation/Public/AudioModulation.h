#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

// Audio modulation: control buses carry a value (a volume here), bus mixes set buses through their
// stages, and a world's active mixes are what the audio engine would hear. Nothing is heard
// headless: each world keeps its active mixes and a log of the operations asked of it.

class USoundControlBus : public UObject
{
    DECLARE_CLASS(USoundControlBus, UObject)

public:
    USoundControlBus() = default;
};

struct FSoundModulationMixValue
{
    DECLARE_STRUCT(FSoundModulationMixValue)

    float TargetValue = 1.0f;
    // Seconds to reach the value when the mix is activated or updated, and to leave it.
    float AttackTime = 0.1f;
    float ReleaseTime = 0.1f;
};

struct FSoundControlBusMixStage
{
    DECLARE_STRUCT(FSoundControlBusMixStage)

    TObjectPtr<USoundControlBus> Bus;
    FSoundModulationMixValue Value;
};

class USoundControlBusMix : public UObject
{
    DECLARE_CLASS(USoundControlBusMix, UObject)

public:
    USoundControlBusMix() = default;

    // One stage per bus the mix sets.
    TArray<FSoundControlBusMixStage> MixStages;
    // The stage of that bus, or null.
    const FSoundControlBusMixStage* FindStage(const USoundControlBus* Bus) const;
};

// A world's modulation state: its active mixes and the operations, in order ("Activate <mix>",
// "Deactivate <mix>", "DeactivateAll", "Update <mix> <bus>=<value> <attack>/<release>" per stage,
// with "fade <seconds>" when a fade time is given).
class UAudioModulationWorldState : public UWorldSubsystem
{
    DECLARE_CLASS(UAudioModulationWorldState, UWorldSubsystem)

public:
    UAudioModulationWorldState() = default;

    bool IsMixActive(const USoundControlBusMix* Mix) const;
    TArray<USoundControlBusMix*> GetActiveMixes() const;
    const TArray<FString>& GetOperations() const { return Operations; }

private:
    friend class UAudioModulationStatics;
    TArray<TWeakObjectPtr<USoundControlBusMix>> ActiveMixes;
    TArray<FString> Operations;
};

// The modulation calls, each for the world of its context object (nothing without one).
class UAudioModulationStatics : public UObject
{
    DECLARE_CLASS(UAudioModulationStatics, UObject)

public:
    static void ActivateBusMix(const UObject* WorldContextObject, USoundControlBusMix* Mix);
    static void DeactivateBusMix(const UObject* WorldContextObject, USoundControlBusMix* Mix);
    static void DeactivateAllBusMixes(const UObject* WorldContextObject);
    static FSoundControlBusMixStage CreateBusMixStage(const UObject* WorldContextObject, USoundControlBus* Bus, float Value,
                                                      float AttackTime = 0.1f, float ReleaseTime = 0.1f);
    // Sets the stages' values on the mix (adding a stage for a bus it lacks); a negative fade time
    // is the default fade.
    static void UpdateMix(const UObject* WorldContextObject, USoundControlBusMix* Mix, const TArray<FSoundControlBusMixStage>& Stages,
                          float InFadeTime = -1.0f);

private:
    static UAudioModulationWorldState* StateFor(const UObject* WorldContextObject);
};
