#pragma once

#include "AI/AITypes.h"
#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"

class AAIController;
class UBrainComponent;

// A message to an AI brain (the end of a move, among others), with its sender, the request it
// concerns and whether that succeeded.
struct FAIMessage
{
    // The message of a finished move.
    static const FName MoveFinished;

    FName MessageName;
    TWeakObjectPtr<UObject> Sender;
    FAIRequestID RequestID = FAIRequestID::InvalidRequest;
    bool bSuccess = false;
    uint8 MessageFlags = 0;

    // To the brain of Target: the brain itself, a controller's brain, or the brain of a pawn's
    // controller. Nothing when there is none.
    static void Send(AActor* Target, const FAIMessage& Message);
    static void Send(UBrainComponent* Brain, const FAIMessage& Message);
};

// What an AI controller thinks with: a component it holds in its brain slot. The base runs nothing;
// subclasses start and stop their logic.
class UBrainComponent : public UActorComponent
{
    DECLARE_CLASS(UBrainComponent, UActorComponent)

public:
    UBrainComponent() = default;

    virtual void StartLogic() {}
    virtual void RestartLogic() {}
    virtual void StopLogic(const FString& Reason) {}
    virtual void Cleanup() {}
    virtual void PauseLogic(const FString& Reason) {}
    virtual void ResumeLogic(const FString& Reason) {}
    virtual bool IsRunning() const { return false; }
    virtual FString GetDebugInfoString() const { return FString(); }

    // Keeps the message for the brain's logic to take (MessagesToProcess).
    virtual void HandleMessage(const FAIMessage& Message) { MessagesToProcess.Add(Message); }
    TArray<FAIMessage> MessagesToProcess;

    // The controller whose brain this is.
    TWeakObjectPtr<AAIController> AIOwner;
};
