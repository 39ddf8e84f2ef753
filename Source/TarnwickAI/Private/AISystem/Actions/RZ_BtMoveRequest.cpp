/*
 * Extends the AI move task so that it remembers partial paths and tells its owner node when it
 * ends, and provides the readers for optional bool and float node inputs.
 */
#include "AISystem/Actions/RZ_BtMoveRequest.h"

#include "AIController.h"

#include "BehaviorTree/BtDeclarations.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtProviders.h"
#include "BehaviorTree/BtRuntimeNode.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_BtMoveRequest);

void URZ_BtMoveRequest::PerformMove()
{
    Super::PerformMove();
    // The flag is set but not cleared here, so a later complete path does not hide an earlier
    // partial one.
    if (Path && Path->IsPartial()) bWasPartialPath = 1;
}

void URZ_BtMoveRequest::OnRequestFinished(FAIRequestID RequestID, const FPathFollowingResult& Result)
{
    if (RequestID == MoveRequestID)
    {
        if (Path && Path->IsPartial()) bWasPartialPath = 1;
        // A newer request has replaced this move, so the task ends as Aborted here and the base
        // handler is skipped.
        if (Result.HasFlag(FPathFollowingResultFlags::NewRequest))
        {
            MoveRequestID = FAIRequestID::InvalidRequest;
            MoveResult = EPathFollowingResult::Aborted;
            EndTask();
            return;
        }
    }
    Super::OnRequestFinished(RequestID, Result);
}

void URZ_BtMoveRequest::OnDestroy(bool bInOwnerFinished)
{
    // Raised before the base class tears the task down, so the listener can still read its path
    // and result.
    if (OwnerNode.IsValid()) OnEnded.ExecuteIfBound(*this);
    Super::OnDestroy(bInOwnerFinished);
}

namespace
{
const UBtProvider* BoundProvider(const UBtRuntimeNode* Node, FName InputName)
{
    const UBtNodeDefinition* Declaration = Node ? Node->GetDeclaration() : nullptr;
    return Declaration ? Declaration->GetProvider(InputName) : nullptr;
}
}

// An unbound input returns true and leaves Value at the caller's default. False means a provider
// of the wrong type or a failed read.
bool BtReadBoolInput(const UBtRuntimeNode* Node, FName InputName, uint8& Value)
{
    const UBtProvider* Provider = BoundProvider(Node, InputName);
    if (!Provider) return true;
    const auto* Reader = Cast<UBtBoolProvider>(Provider);
    if (!Reader) return false;
    bool Read = Value != 0;
    if (!Reader->Read(Node->GetInputs(), Read)) return false;
    Value = Read ? 1 : 0;
    return true;
}

bool BtReadFloatInput(const UBtRuntimeNode* Node, FName InputName, double& Value)
{
    const UBtProvider* Provider = BoundProvider(Node, InputName);
    if (!Provider) return true;
    const auto* Reader = Cast<UBtFloatProvider>(Provider);
    return Reader && Reader->Read(Node->GetInputs(), Value);
}
