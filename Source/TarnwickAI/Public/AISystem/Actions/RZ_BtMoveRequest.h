#pragma once

#include "CoreMinimal.h"
#include "Navigation/RZ_PathFollowingComponent.h"
#include "UObject/WeakObjectPtr.h"

class UBtRuntimeNode;
class UBtTask;

// The move request of a behaviour-tree move node: the game's move-to task, which notes a partial
// followed path and ends Aborted, with no event, when its request is replaced by a newer one. Ends of
// other requests are the game task's to handle. However it ends (finished, failed or cancelled), its
// teardown first runs OnEnded while OwnerNode is still set.
class URZ_BtMoveRequest : public URZ_AITask_MoveTo
{
    DECLARE_CLASS(URZ_BtMoveRequest, URZ_AITask_MoveTo)

public:
    URZ_BtMoveRequest() = default;

    bool WasPartialPath() const { return bWasPartialPath != 0; }

    uint8 bWasPartialPath = 0;
    // The node that started the request; cleared when the node lets go of it.
    TWeakObjectPtr<UBtTask> OwnerNode;
    DECLARE_DELEGATE_OneParam(FOnEnded, URZ_BtMoveRequest&);
    FOnEnded OnEnded;

protected:
    void PerformMove() override;
    void OnRequestFinished(FAIRequestID RequestID, const FPathFollowingResult& Result) override;
    void OnDestroy(bool bInOwnerFinished) override;
};

// Typed inputs of a behaviour-tree move node, read inside the node's own callback. An input that the
// node's definition does not bind leaves Value as the caller's default and answers true; an input bound
// to a provider of another kind, or whose read fails, answers false.
bool BtReadBoolInput(const UBtRuntimeNode* Node, FName InputName, uint8& Value);
bool BtReadFloatInput(const UBtRuntimeNode* Node, FName InputName, double& Value);
