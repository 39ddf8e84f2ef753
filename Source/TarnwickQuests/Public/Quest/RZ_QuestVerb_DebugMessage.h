#pragma once

#include "CoreMinimal.h"
#include "Quest/RZ_QuestVerb.h"

// An objective met by a debug callback with this message ("tw.Debug.Trigger <Message>"): lets
// content quests be walked through from the console.
class URZ_QuestVerb_DebugMessage : public URZ_QuestVerb
{
    DECLARE_CLASS(URZ_QuestVerb_DebugMessage, URZ_QuestVerb)

public:
    URZ_QuestVerb_DebugMessage() = default;

    bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const override;
    FText GetVerbEditorTitle() const override;
    const UScriptStruct* GetPayloadType() const override;
    FGameplayTag GetPayloadCategory() const override;

    FString Message;
};
