#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// A notify placed on an animation: it triggers at its place in the sequence (moved by its trigger
// offset) and, for a notify that lasts, ends Duration later (moved by its end offset). Seconds.
struct FAnimNotifyEvent
{
    DECLARE_STRUCT(FAnimNotifyEvent)

    float GetTriggerTime() const { return Time + TriggerTimeOffset; }
    float GetEndTriggerTime() const { return GetTriggerTime() + Duration + EndTriggerTimeOffset; }

    FName NotifyName;
    // Where the notify is placed in the sequence.
    float Time = 0.0f;
    float TriggerTimeOffset = 0.0f;
    float EndTriggerTimeOffset = 0.0f;
    // 0 for a notify that only triggers.
    float Duration = 0.0f;
};

// An animation asset with a length and notifies (nothing is animated here).
class UAnimSequenceBase : public UObject
{
    DECLARE_CLASS(UAnimSequenceBase, UObject)

public:
    UAnimSequenceBase() = default;

    float GetPlayLength() const { return SequenceLength; }

    // Seconds at a play rate of 1.
    float SequenceLength = 1.0f;
    // In the order they are stored.
    TArray<FAnimNotifyEvent> Notifies;
};
