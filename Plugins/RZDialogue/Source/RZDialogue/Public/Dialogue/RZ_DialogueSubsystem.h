#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class APlayerController;
class ARZ_DialogueInstance;
class URZ_Dialogue;

// Who takes part in one created instance (each actor once, in order of first appearance).
struct FRZ_DialogueInstanceRecord
{
    DECLARE_STRUCT(FRZ_DialogueInstanceRecord)

    TArray<TWeakObjectPtr<AActor>> Participants;
    TWeakObjectPtr<ARZ_DialogueInstance> Instance;
};

// Where dialogues start: on the server it checks a dialogue, its participants and the instance class
// and spawns the replicated instance, owned by the leading player. It remembers who takes part in
// which instance, and says how long a subtitle stays on screen.
class URZ_DialogueSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_DialogueSubsystem, UWorldSubsystem)

public:
    URZ_DialogueSubsystem() = default;

    // The dialogue subsystem of the object's world, or null.
    static URZ_DialogueSubsystem* Get(const UObject* WorldContextObject);

    // A new instance, not started yet; null (logged) on a client or when a check fails.
    ARZ_DialogueInstance* CreateDialogueInstance(URZ_Dialogue* Dialogue, const TSubclassOf<ARZ_DialogueInstance>& DialogueInstanceClass,
                                                 APlayerController* PrimaryPlayer, const TArray<AActor*>& Participants);
    // The first live instance the actor takes part in, in creation order; null when none.
    ARZ_DialogueInstance* GetDialogueInstanceForActor(AActor* InActor) const;
    // Seconds a subtitle stays: its characters at the reading speed (12 a second).
    double GetSubtitleDuration(const FText& Subtitle) const;
    // Forgets every record of the instance (it finished), keeping the others in order.
    void RemoveDialogueInstance(const ARZ_DialogueInstance* Instance);

    const TArray<FRZ_DialogueInstanceRecord>& GetDialogueInstances() const { return DialogueInstances; }

    TArray<FRZ_DialogueInstanceRecord> DialogueInstances;
    // The reading speed subtitle durations are computed from; the player's settings set it.
    int32 SubtitleCharactersPerSecond = 12;
};
