/*
 * Moves a pawn to a goal by planning first a chain of tile parts and then a tile path, and hands
 * the plan to the navigation component. Activate puts off the first planning with a timer,
 * PerformMove_Internal builds a new plan, and TryRepath refills the same plan object later on.
 * Results are reported through MoveToTaskFinished, which takes the first one and ignores the rest.
 * The plan is shared with the navigation component, so it is emptied before the task lets go of
 * it.
 */
#include "Navigation/TarnwickAITask_MoveTo.h"

#include "AIController.h"
#include "BrainComponent.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/TarnwickNavigationComponent.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickAITask_MoveTo)
    .Property("OnRequestFailed", &ThisClass::OnRequestFailed, CPF_BlueprintAssignable)
    .Property("OnMoveFinished", &ThisClass::OnMoveFinished, CPF_BlueprintAssignable);

namespace
{
FString ResultName(EPathPlanRequestResult Result)
{
    return FString(TEXT("EPathPlanRequestResult::")) + LexToString(Result);
}
}

void UTarnwickAITask_MoveTo::Activate()
{
    Super::Activate();
    if (UWorld* World = GetWorld())
    {
        // The timer fires once. Without a world nothing is planned and no result is reported.
        World->GetTimerManager().SetTimer(PerformMoveTimer, this, &UTarnwickAITask_MoveTo::PerformMove_Internal, PerformMoveDelay, false);
    }
}

FVector UTarnwickAITask_MoveTo::PawnFeetLocation() const
{
    return URZ_CharacterFunctionLibrary::GetFeetTransform(Pawn.Get()).GetLocation();
}

void UTarnwickAITask_MoveTo::AddStateMessage(const FString& Text) const
{
    if (UTarnwickNavigationComponent* Navigation = NavigationComponent.Get())
    {
        Navigation->AddOnScreenNavigationStateMessage(Text, UTarnwickNavigationComponent::StateLineDuration, UTarnwickNavigationComponent::StateLineKey);
    }
}

void UTarnwickAITask_MoveTo::Finish(EPathFollowingResult::Type Code)
{
    MoveToTaskFinished(RequestId, FPathFollowingResult(Code, FPathFollowingResultFlags::None));
}

bool UTarnwickAITask_MoveTo::RefreshMoveGoalLocation()
{
    AActor* Goal = MoveRequest.GoalActor.Get();
    // Without a goal actor the location already in the request stands, which counts as success.
    // For an actor that is being destroyed both callers finish with Aborted.
    if (!Goal) return true;
    if (Goal->IsActorBeingDestroyed()) return false;
    MoveRequest.SetGoalLocation(Goal->GetActorLocation());
    return true;
}

void UTarnwickAITask_MoveTo::PerformMove_Internal()
{
    if (!GetAIController() || !NavigationComponent.IsValid() || !Pawn.IsValid())
    {
        Finish(EPathFollowingResult::Invalid);
        return;
    }
    if (!RefreshMoveGoalLocation())
    {
        AddStateMessage(TEXT("MoveToTask: Could not set goal... no move request goal"));
        Finish(EPathFollowingResult::Aborted);
        return;
    }
    const UNavGenerationDataAsset* Asset = UTarnwickNavigationFunctionLibrary::GetNavGridAgent(Pawn.Get());
    if (!IsValid(Asset))
    {
        AddStateMessage(TEXT("MoveToTask: NavGenerationDataAsset is nullptr"));
        Finish(EPathFollowingResult::Invalid);
        return;
    }
    // A plan from an earlier run is emptied first, so that nobody who still holds it follows the
    // old path.
    ReleasePathPlan();
    PathPlan = MakeShared<FPathPlan>();
    const EPathPlanRequestResult Parts =
        UTarnwickNavigationFunctionLibrary::TryFindGridTilePath(Pawn.Get(), PathPlan, Asset, MoveRequest, PawnFeetLocation());
    // The part level already finds a pawn that stands at its goal.
    const bool bAtGoal = Parts == EPathPlanRequestResult::Success_AlreadyAtGoal;
    if (Parts != EPathPlanRequestResult::Success_PathFound && !bAtGoal)
    {
        AddStateMessage(TEXT("MoveToTask: Failed to find path ") + ResultName(Parts));
        Finish(EPathFollowingResult::Invalid);
        return;
    }
    // The tile search works on the plan that the part search has just filled. A pawn already at
    // its goal skips it: the first result is passed on and ends in the success branch below.
    const EPathPlanRequestResult Tiles =
        bAtGoal ? Parts : UTarnwickNavigationFunctionLibrary::TryFindTilePath(Pawn.Get(), PathPlan, Asset, MoveRequest, PawnFeetLocation());
    if (Tiles == EPathPlanRequestResult::Success_PathFound)
    {
        if (UTarnwickNavigationComponent* Navigation = NavigationComponent.Get()) Navigation->BeginMovement(PathPlan, RequestId);
    }
    else if (Tiles == EPathPlanRequestResult::Success_AlreadyAtGoal)
    {
        Finish(EPathFollowingResult::Success);
        AddStateMessage(TEXT("MoveToTask: Already at goal"));
    }
    else
    {
        Finish(EPathFollowingResult::Invalid);
        AddStateMessage(TEXT("MoveToTask: ") + ResultName(Tiles));
    }
}

// Runs both searches for TryRepath without finishing the task itself. When it returns false,
// OutFinish tells the caller how to end: Success if either search found the pawn at its goal,
// otherwise Invalid.
bool UTarnwickAITask_MoveTo::TryFindTilePath(const TSharedPtr<FPathPlan>& Plan, const FVector& Start, EPathFollowingResult::Type& OutFinish)
{
    OutFinish = EPathFollowingResult::Invalid;
    const UNavGenerationDataAsset* Asset = UTarnwickNavigationFunctionLibrary::GetNavGridAgent(Pawn.Get());
    if (!IsValid(Asset))
    {
        AddStateMessage(TEXT("MoveToTask::CalculatePath No NavGenerationDataAsset"));
        return false;
    }
    const EPathPlanRequestResult Parts = UTarnwickNavigationFunctionLibrary::TryFindGridTilePath(Pawn.Get(), Plan, Asset, MoveRequest, Start);
    if (Parts != EPathPlanRequestResult::Success_PathFound)
    {
        AddStateMessage(TEXT("MoveToTask::TryFindTilePath ") + ResultName(Parts));
        if (Parts == EPathPlanRequestResult::Success_AlreadyAtGoal) OutFinish = EPathFollowingResult::Success;
        return false;
    }
    const EPathPlanRequestResult Tiles = UTarnwickNavigationFunctionLibrary::TryFindTilePath(Pawn.Get(), Plan, Asset, MoveRequest, Start);
    if (Tiles == EPathPlanRequestResult::Success_PathFound) return true;
    AddStateMessage(TEXT("MoveToTask::TryFindTilePath ") + ResultName(Tiles));
    if (Tiles == EPathPlanRequestResult::Success_AlreadyAtGoal) OutFinish = EPathFollowingResult::Success;
    return false;
}

void UTarnwickAITask_MoveTo::TryRepath(const TOptional<FVector>& Start)
{
    // The plan is also gone once the task has finished; the Finish call then has no effect,
    // because a result was already reported.
    if (!PathPlan || !GetAIController() || !NavigationComponent.IsValid() || !Pawn.IsValid())
    {
        Finish(EPathFollowingResult::Invalid);
        return;
    }
    if (!RefreshMoveGoalLocation())
    {
        Finish(EPathFollowingResult::Aborted);
        return;
    }
    // Emptied in place and not replaced, since the navigation component was given this very
    // object.
    PathPlan->Reset();
    EPathFollowingResult::Type Ending = EPathFollowingResult::Invalid;
    // A given Start replaces the feet location, so the new path can begin somewhere other than
    // where the pawn stands.
    if (TryFindTilePath(PathPlan, Start ? *Start : PawnFeetLocation(), Ending))
    {
        if (UTarnwickNavigationComponent* Navigation = NavigationComponent.Get()) Navigation->BeginMovement(PathPlan, RequestId);
        return;
    }
    // A plan that cannot be made again leaves the pawn blocked (one finish, one message).
    Finish(Ending == EPathFollowingResult::Success ? EPathFollowingResult::Success : EPathFollowingResult::Blocked);
}

void UTarnwickAITask_MoveTo::PerformMoveToTile(const TSharedPtr<PurroGridTilePart>& NextGridTilePart, const FTarnwickTile& Tile)
{
    const EPathPlanRequestResult Tiles =
        UTarnwickNavigationFunctionLibrary::TryFindTilePathForActor(PathPlan, Pawn.Get(), MoveRequest, NextGridTilePart, Tile);
    // A found path leaves the task running with the updated plan; unlike the other two routes,
    // this one does not call BeginMovement.
    if (Tiles == EPathPlanRequestResult::Success_PathFound) return;
    Finish(Tiles == EPathPlanRequestResult::Success_AlreadyAtGoal ? EPathFollowingResult::Success : EPathFollowingResult::Invalid);
}

void UTarnwickAITask_MoveTo::MoveToTaskFinished(int32 /*InRequestId*/, const FPathFollowingResult& InResult)
{
    // The flag is set before anything else happens, so a call that comes back here from EndTask,
    // the message or EndMovement returns at once and the result is reported one time.
    if (bReportedFinish) return;
    bReportedFinish = true;
    EndTask();
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(PerformMoveTimer);
    Result = InResult.Code;
    FAIMessage Message;
    Message.MessageName = FAIMessage::MoveFinished;
    Message.Sender = this;
    Message.RequestID = FAIRequestID(static_cast<uint32>(RequestId));
    Message.bSuccess = InResult.HasFlag(FPathFollowingResultFlags::Success);
    // The message carries eight flag bits, so anything above the low byte is cut off: 0x105 would
    // arrive as 0x05.
    Message.MessageFlags = static_cast<uint8>(InResult.Flags & 0xFF);
    FAIMessage::Send(MessageReceiver.Get(), Message);
    ReleasePathPlan();
    // Comes last, when the result is stored and the shared plan is already empty.
    if (UTarnwickNavigationComponent* Navigation = NavigationComponent.Get()) Navigation->EndMovement(RequestId, InResult);
}

void UTarnwickAITask_MoveTo::ReleasePathPlan()
{
    if (!PathPlan) return;
    // The first call empties the object for everyone who shares it, the second gives up this
    // task's own share.
    PathPlan->Reset();
    PathPlan.reset();
}
