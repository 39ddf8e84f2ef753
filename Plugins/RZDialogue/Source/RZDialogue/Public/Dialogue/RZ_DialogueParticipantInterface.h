#pragma once

#include "CoreMinimal.h"
#include "GameplayTag.h"
#include "UObject/ScriptInterface.h"

class URZ_DialogueParticipantInterface : public UInterface
{
    DECLARE_CLASS(URZ_DialogueParticipantInterface, UInterface)
};

// Every actor that takes part in a dialogue: speakers, animation and sound targets are found by the
// tag it answers.
class IRZ_DialogueParticipantInterface
{
    DECLARE_INTERFACE_BODY(IRZ_DialogueParticipantInterface, URZ_DialogueParticipantInterface)

public:
    virtual FGameplayTag GetDialogueParticipantTag() const = 0;
};
