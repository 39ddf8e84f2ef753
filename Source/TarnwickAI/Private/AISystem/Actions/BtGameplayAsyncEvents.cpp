/*
 * Tells a runtime node that an asynchronous result is ready, through a tagged event whose payload
 * names the source object, and lets the receiver recognise its own source.
 */
#include "AISystem/Actions/BtGameplayAsyncEvents.h"

#include "BehaviorTree/BtRuntimeNode.h"
#include "StructUtils/InstancedStruct.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FBtGameplayAsyncSource)
    .Property("Source", &ThisStruct::Source);

IMPLEMENT_CLASS(UBtGameplayAsyncSignal);

IMPLEMENT_CLASS(UBtGameplayAsyncEvents)
    .Function("Send", &UBtGameplayAsyncEvents::Send, FUNC_BlueprintCallable | FUNC_Static, {"Node", "Source"})
    .Function("Matches", &UBtGameplayAsyncEvents::Matches, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Static, {"Event", "Source"});

bool UBtGameplayAsyncEvents::Send(UBtRuntimeNode* Node, UObject* Source)
{
    if (!IsValid(Node) || !Source) return false;
    FBtEvent Event;
    Event.Tag = TarnwickGameplayTags::BehaviorTree_Internal_GameplayAsyncReady;
    Event.Payload = FInstancedStruct::Make(FBtGameplayAsyncSource{Source});
    return Node->SendEvent(Event);
}

bool UBtGameplayAsyncEvents::Matches(const FBtEvent& Event, const UObject* Source)
{
    // Without this check a null Source would match a payload whose source is null.
    if (!Source) return false;
    if (!Event.Tag.MatchesTagExact(TarnwickGameplayTags::BehaviorTree_Internal_GameplayAsyncReady)) return false;
    // Gives null when the payload holds another struct type, so a foreign event with the same tag
    // is no match.
    const FBtGameplayAsyncSource* Payload = Event.Payload.GetPtr<FBtGameplayAsyncSource>();
    // Compares object identity, so notices from other sources under the same tag are told apart.
    return Payload && Payload->Source.Get() == Source;
}
