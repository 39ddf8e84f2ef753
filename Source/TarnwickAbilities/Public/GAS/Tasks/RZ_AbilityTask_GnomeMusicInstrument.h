#pragma once

#include "CoreMinimal.h"
#include "GAS/Tasks/RZ_TickingAbilityTask.h"

class URZ_InstrumentAudioComponent;

// Plays an instrument sound attached to the ability's avatar, whose note frequency and volume the
// ability drives, with a fade-out. Its instrument, frequency and volume replicate to the machines
// that simulate the ability, which start and adjust their own sound from them.
class URZ_AbilityTask_GnomeMusicInstrument : public URZ_TickingAbilityTask
{
    DECLARE_CLASS(URZ_AbilityTask_GnomeMusicInstrument, URZ_TickingAbilityTask)

public:
    URZ_AbilityTask_GnomeMusicInstrument() = default;

    static URZ_AbilityTask_GnomeMusicInstrument* GnomeMusicInstrumentTask(UGameplayAbility* OwningAbility, FName TaskInstanceName);

    void TickTask(float DeltaTime) override;

    void PlayNote(float NewFrequency);
    void UpdateNoteFrequency(float NewFrequency);
    void UpdateVolume();
    void SetInstrument(UObject* NewInstrument);
    void BeginFadeOut() { bFading = true; }
    void OnRep_MSSGnomeInstrument();
    void OnRep_Frequency();
    void OnRep_Volume();
    // Script event after a note starts; nothing of its own.
    void OnNotePlayed();
    virtual void OnNotePlayed_Implementation() {}

    bool IsFading() const { return bFading; }

    // The instrument's sound.
    TObjectPtr<UObject> MSSGnomeInstrument;
    // The sound playing on this machine.
    TObjectPtr<URZ_InstrumentAudioComponent> AudioComponent;
    float Frequency = 0.0f;
    float Volume = 0.0f;
    float FadeRate = 0.5f;

protected:
    void OnDestroy(bool bInOwnerFinished) override;

private:
    void StartSound();
    void SetParameter(const TCHAR* Name, float Value) const;

    bool bFading = false;
};
