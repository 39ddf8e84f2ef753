#pragma once

#include "BehaviorTree/BtTypes.h"
#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class UBtRuntimeNode;

// The payload of a gameplay async-ready event: the identity object of the work that finished.
struct FBtGameplayAsyncSource
{
    DECLARE_STRUCT(FBtGameplayAsyncSource)

    TObjectPtr<UObject> Source;
};

// An identity object and nothing else: a node makes one per asynchronous operation (with itself as
// the outer) so that the operation's event names that operation alone.
class UBtGameplayAsyncSignal : public UObject
{
    DECLARE_CLASS(UBtGameplayAsyncSignal, UObject)

public:
    UBtGameplayAsyncSignal() = default;
};

// Sends and recognises the one event through which asynchronous work reports to behaviour-tree nodes:
// tag "BehaviorTree.Internal.GameplayAsyncReady" with an FBtGameplayAsyncSource payload.
class UBtGameplayAsyncEvents : public UObject
{
    DECLARE_CLASS(UBtGameplayAsyncEvents, UObject)

public:
    UBtGameplayAsyncEvents() = default;

    // Queues the async-ready event naming Source on the node's instance; false for a missing or dying
    // node, a missing source, or an event the instance refuses.
    static bool Send(UBtRuntimeNode* Node, UObject* Source);
    // True when the event is an async-ready event whose payload names Source itself.
    static bool Matches(const FBtEvent& Event, const UObject* Source);
};
