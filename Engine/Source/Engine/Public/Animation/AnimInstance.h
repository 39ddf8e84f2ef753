#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class AActor;
class UAnimMontage;
class USkeletalMeshComponent;

// The animation of one skeletal mesh component. Nothing is animated: montages played, stopped and
// their positions are recorded, and a playing montage's position advances with the owner's ticks
// (UpdateAnimation) until its length, where it ends.
class UAnimInstance : public UObject
{
    DECLARE_CLASS(UAnimInstance, UObject)

public:
    // One montage play, as asked.
    struct FMontagePlay
    {
        TWeakObjectPtr<UAnimMontage> Montage;
        float PlayRate = 1.0f;
        float StartPosition = 0.0f;
        float Position = 0.0f;
        bool bPlaying = false;
        bool bInterrupted = false;
    };

    USkeletalMeshComponent* GetOwningComponent() const;
    AActor* GetOwningActor() const;

    // Starts the montage (stopping the one that plays); the length of one pass in seconds, 0 when
    // nothing played (no montage or a rate of 0).
    float Montage_Play(UAnimMontage* Montage, float PlayRate = 1.0f, float StartPosition = 0.0f);
    // Stops the montage (every montage when null).
    void Montage_Stop(float BlendOutTime, const UAnimMontage* Montage = nullptr);
    bool Montage_IsPlaying(const UAnimMontage* Montage) const;
    bool IsAnyMontagePlaying() const;
    float Montage_GetPosition(const UAnimMontage* Montage) const;
    UAnimMontage* GetCurrentActiveMontage() const;

    // Advances playing montages.
    virtual void UpdateAnimation(float DeltaSeconds);

    // Every play asked, in order.
    const TArray<FMontagePlay>& GetMontagePlays() const { return MontagePlays; }

private:
    TArray<FMontagePlay> MontagePlays;
};
