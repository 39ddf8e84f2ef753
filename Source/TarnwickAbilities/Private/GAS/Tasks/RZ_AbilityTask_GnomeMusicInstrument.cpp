/*
 * Plays an instrument sound attached to the ability's avatar and controls it through parameters
 * named Frequency and Volume. Local calls store a value and push it to the audio component, while
 * the replication notifies push received values to the component on the receiving machine. A fade
 * flag makes TickTask lower the volume until it is cut to zero.
 */
#include "GAS/Tasks/RZ_AbilityTask_GnomeMusicInstrument.h"

#include "AbilitySystemComponent.h"
#include "GAS/Tasks/RZ_InstrumentAudioComponent.h"
#include "GameFramework/Actor.h"
#include "GameplayAbility.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(URZ_InstrumentAudioComponent)
    .Property("Sound", &ThisClass::Sound, CPF_None);

// Instrument, frequency and volume name a notify so that a received value reaches the sound; the
// audio component replicates without one.
IMPLEMENT_CLASS(URZ_AbilityTask_GnomeMusicInstrument)
    .Property("MSSGnomeInstrument", &ThisClass::MSSGnomeInstrument, CPF_None)
    .Replicated(COND_None, &ThisClass::OnRep_MSSGnomeInstrument, TEXT("OnRep_MSSGnomeInstrument"))
    .Property("AudioComponent", &ThisClass::AudioComponent, CPF_None)
    .Replicated()
    .Property("Frequency", &ThisClass::Frequency, CPF_None)
    .Replicated(COND_None, &ThisClass::OnRep_Frequency, TEXT("OnRep_Frequency"))
    .Property("Volume", &ThisClass::Volume, CPF_None)
    .Replicated(COND_None, &ThisClass::OnRep_Volume, TEXT("OnRep_Volume"))
    .Event("OnNotePlayed", &ThisClass::OnNotePlayed_Implementation);

TOptional<float> URZ_InstrumentAudioComponent::GetFloatParameter(FName Name) const
{
    const float* Value = FloatParameters.Find(Name);
    // An unset result lets the caller tell a parameter that was not found from one stored as zero.
    return Value ? TOptional<float>(*Value) : TOptional<float>();
}

URZ_AbilityTask_GnomeMusicInstrument* URZ_AbilityTask_GnomeMusicInstrument::GnomeMusicInstrumentTask(UGameplayAbility* OwningAbility, FName TaskInstanceName)
{
    if (!IsValid(OwningAbility)) return nullptr;
    return NewTickingTask<URZ_AbilityTask_GnomeMusicInstrument>(OwningAbility, TaskInstanceName);
}

void URZ_AbilityTask_GnomeMusicInstrument::SetParameter(const TCHAR* Name, float Value) const
{
    // Before an instrument has started there is no component, so the value then lives only in the
    // task's field.
    if (AudioComponent) AudioComponent->SetFloatParameter(FName(Name), Value);
}

void URZ_AbilityTask_GnomeMusicInstrument::PlayNote(float NewFrequency)
{
    Frequency = NewFrequency;
    SetParameter(TEXT("Frequency"), Frequency);
    Volume = 1.0f;
    SetParameter(TEXT("Volume"), Volume);
    // A new note cancels a running fade; otherwise the next tick would start lowering the volume
    // just set to 1.
    bFading = false;
    OnNotePlayed();
}

void URZ_AbilityTask_GnomeMusicInstrument::OnNotePlayed()
{
    ProcessEventWithArgs(this, TEXT("OnNotePlayed"));
}

void URZ_AbilityTask_GnomeMusicInstrument::UpdateNoteFrequency(float NewFrequency)
{
    // Volume and fade state are left alone, unlike in PlayNote, so the pitch can change within a
    // sounding note.
    Frequency = NewFrequency;
    SetParameter(TEXT("Frequency"), Frequency);
}

void URZ_AbilityTask_GnomeMusicInstrument::UpdateVolume()
{
    SetParameter(TEXT("Volume"), Volume);
}

void URZ_AbilityTask_GnomeMusicInstrument::SetInstrument(UObject* NewInstrument)
{
    MSSGnomeInstrument = NewInstrument;
    // StartSound reads the instrument field, so the assignment comes first. The component it
    // creates is new, so the volume has to be pushed afterwards.
    StartSound();
    UpdateVolume();
}

void URZ_AbilityTask_GnomeMusicInstrument::OnRep_MSSGnomeInstrument()
{
    StartSound();
    UpdateVolume();
}

void URZ_AbilityTask_GnomeMusicInstrument::OnRep_Frequency()
{
    SetParameter(TEXT("Frequency"), Frequency);
}

void URZ_AbilityTask_GnomeMusicInstrument::OnRep_Volume()
{
    // A volume strictly between 0 and 1 is read as a fade in progress: 0.6 continues fading
    // locally, while 1.0 and 0.0 both switch fading off.
    bFading = Volume > 0.0f && Volume < 1.0f;
    UpdateVolume();
}

void URZ_AbilityTask_GnomeMusicInstrument::StartSound()
{
    // Attached to the avatar's root; an earlier sound is not stopped.
    const UGameplayAbility* Owner = GetAbility();
    const FGameplayAbilityActorInfo* Info = Owner ? Owner->GetCurrentActorInfo() : nullptr;
    // When the ability or its actor info is not available, the ability system component can still
    // supply the avatar.
    if (!Info && GetAbilitySystemComponent()) Info = GetAbilitySystemComponent()->AbilityActorInfo();
    AActor* Avatar = Info ? Info->AvatarActor.Get() : nullptr;
    // With no avatar or no instrument the current audio component stays as it is.
    if (!IsValid(Avatar) || !MSSGnomeInstrument) return;
    URZ_InstrumentAudioComponent* Sound = NewObject<URZ_InstrumentAudioComponent>(Avatar);
    Sound->Sound = MSSGnomeInstrument;
    Sound->AttachedTo = Avatar->GetRootComponent();
    Sound->bPlaying = true;
    AudioComponent = Sound;
}

void URZ_AbilityTask_GnomeMusicInstrument::TickTask(float DeltaTime)
{
    Super::TickTask(DeltaTime);
    if (!bFading) return;
    // The decay is proportional: if DeltaTime * FadeRate is 0.1, volume goes 1.0, 0.9, 0.81. It
    // would only creep towards zero, hence the cut-off below that ends the fade.
    Volume = (1.0f - DeltaTime * FadeRate) * Volume;
    if (std::fabs(Volume) <= 1e-8f)
    {
        bFading = false;
        Volume = 0.0f;
    }
    // Runs after the cut-off too, so the sound receives the final exact zero.
    UpdateVolume();
}

void URZ_AbilityTask_GnomeMusicInstrument::OnDestroy(bool bInOwnerFinished)
{
    Super::OnDestroy(bInOwnerFinished);
    if (AudioComponent) AudioComponent->Stop();
}
