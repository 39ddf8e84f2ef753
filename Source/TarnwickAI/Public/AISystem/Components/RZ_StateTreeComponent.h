#pragma once

#include "Character/RZ_ActorComponent.h"
#include "Components/StateTreeComponent.h"
#include "CoreMinimal.h"

class AAIController;

namespace RZ_BrainReasons
{
// The reason a brain's logic stops with when the other brain of its character was selected.
inline const TCHAR* const AnotherBrainSelected = TEXT("Another brain was selected");
}

// The state-tree brain of a creature. It takes its tree from the character's behaviour data asset at
// pre-initialization and runs it only when brain selection chose it, on the authority, and while the
// character is alive and its ability system does not count "Status.AI.Brain.Stop". It gives the tree
// the character, its AI controller and ability system as context data and resolves the tree's
// external data from the character and the controller.
class URZ_StateTreeComponent : public UStateTreeComponent, public IRZ_ActorComponentInterface
{
    DECLARE_CLASS(URZ_StateTreeComponent, UStateTreeComponent)

public:
    URZ_StateTreeComponent();

    void BeginPlay() override;
    void StartLogic() override;
    void RestartLogic() override;
    void PauseLogic(const FString& Reason) override;
    void PreInitialize() override;
    void PostInitialize() override {}

    bool CanRunBrain() const;
    void RunStateTree();
    void StopStateTree();
    // False also stops the logic ("Another brain was selected").
    void SetBrainSelected(bool bSelected);

    // The points of the last path found; the move along them takes them out.
    void SetPathPoints(TArray<FVector> Points) { PathPoints = MoveTemp(Points); }
    void ReplaceTrackedArray(TArray<FVector>& OutPoints);
    const TArray<FVector>& GetPathPoints() const { return PathPoints; }
    AAIController* GetCachedAIController() const { return CachedAIController.Get(); }

    bool bAllowStateTreeExecution = true;
    bool bBrainSelected = true;

protected:
    bool SetContextRequirements(FStateTreeExecutionContext& Context, bool bLogErrors = false) override;
    bool CollectExternalData(const FStateTreeExecutionContext& Context, const UStateTree* StateTree,
                             const TArray<FStateTreeExternalDataDesc>& Descs, TArray<UObject*>& OutDataViews) const override;

private:
    AActor* ChooseContextActor(const UStateTree& Tree) const;

    TWeakObjectPtr<AAIController> CachedAIController;
    TArray<FVector> PathPoints;
};
