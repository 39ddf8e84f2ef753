#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"

// A sound playing on an actor, record-only: what was started, its float parameters and whether it
// was stopped, for whoever plays it (and for tests). Nothing is heard here.
class URZ_InstrumentAudioComponent : public USceneComponent
{
    DECLARE_CLASS(URZ_InstrumentAudioComponent, USceneComponent)

public:
    URZ_InstrumentAudioComponent() = default;

    void SetFloatParameter(FName Name, float Value) { FloatParameters.Add(Name, Value); }
    // The last value set for the parameter; unset when it was never set.
    TOptional<float> GetFloatParameter(FName Name) const;
    void Stop() { bPlaying = false; }
    bool IsPlaying() const { return bPlaying; }

    TObjectPtr<UObject> Sound;
    TWeakObjectPtr<USceneComponent> AttachedTo;
    bool bPlaying = false;
    TMap<FName, float> FloatParameters;
};
