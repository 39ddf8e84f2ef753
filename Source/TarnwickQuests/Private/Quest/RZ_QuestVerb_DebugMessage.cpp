/*
 * A quest verb fulfilled by a debug callback whose message equals its own text; the payload type
 * and category it reports match the struct that ProcessTrigger reads.
 */
#include "Quest/RZ_QuestVerb_DebugMessage.h"

#include "RZCallbackTags.h"
#include "RZ_CallbackSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_QuestVerb_DebugMessage).Property("Message", &ThisClass::Message, CPF_Edit);

bool URZ_QuestVerb_DebugMessage::ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const
{
    const FRZ_CallbackSubsystemDebugPayloadType* Debug = Payload.GetPtr<FRZ_CallbackSubsystemDebugPayloadType>();
    // An empty Message never matches, not even an empty payload text. Case counts: "Open" is not
    // fulfilled by "open".
    return Debug && !Message.IsEmpty() && Debug->Message.Equals(Message, ESearchCase::CaseSensitive);
}

FText URZ_QuestVerb_DebugMessage::GetVerbEditorTitle() const
{
    return FText::FromString(FString::Printf(TEXT("Hear \"%s\""), *Message));
}

const UScriptStruct* URZ_QuestVerb_DebugMessage::GetPayloadType() const
{
    return StaticStruct<FRZ_CallbackSubsystemDebugPayloadType>();
}

FGameplayTag URZ_QuestVerb_DebugMessage::GetPayloadCategory() const
{
    return RZCallbackTags::RZ_Callback_DebugCallback;
}
