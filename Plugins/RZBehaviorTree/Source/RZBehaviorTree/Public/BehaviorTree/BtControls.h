#pragma once

#include "BehaviorTree/BtRuntimeNode.h"
#include "CoreMinimal.h"

// The built-in controls: composites over any number of children and the single-child decorators. Each
// sets its child range in its constructor and checks its own inputs when a declaration is compiled.

class UBtControl_Sequence : public UBtControl
{
    DECLARE_CLASS(UBtControl_Sequence, UBtControl)

public:
    UBtControl_Sequence() = default;
    EBtResult Enter_Implementation() override;
    bool ProbeChildren_Implementation() const override;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;

private:
    int32 Current = 0;
};

class UBtControl_Selector : public UBtControl
{
    DECLARE_CLASS(UBtControl_Selector, UBtControl)

public:
    UBtControl_Selector() = default;
    EBtResult Enter_Implementation() override;
    bool ProbeChildren_Implementation() const override;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;

private:
    EBtResult EvaluateWithoutWork();
    int32 Current = -1;
};

class UBtControl_ParallelAll : public UBtControl
{
    DECLARE_CLASS(UBtControl_ParallelAll, UBtControl)

public:
    UBtControl_ParallelAll() { bConcurrentChildren = true; }
    bool ProbeChildren_Implementation() const override;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;
};

// Child 0 is the main task; the others run beside it while it runs.
class UBtControl_MainWithCompanions : public UBtControl
{
    DECLARE_CLASS(UBtControl_MainWithCompanions, UBtControl)

public:
    UBtControl_MainWithCompanions()
    {
        MinChildren = 1;
        bConcurrentChildren = true;
    }
    bool ProbeChildren_Implementation() const override;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;
};

// Child 0 is the main task; the others are services evaluated before it.
class UBtControl_Services : public UBtControl
{
    DECLARE_CLASS(UBtControl_Services, UBtControl)

public:
    UBtControl_Services()
    {
        MinChildren = 1;
        bConcurrentChildren = true;
    }
    bool ProbeChildren_Implementation() const override;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;
};

// Picks one child at random; the weighted kind by each child's "Weight" input.
class UBtControl_Random : public UBtControl
{
    DECLARE_CLASS(UBtControl_Random, UBtControl)

public:
    UBtControl_Random()
    {
        MinChildren = 1;
        MaxChildren = 64;
    }

    bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const override;
    EBtResult Enter_Implementation() override;
    bool ProbeChildren_Implementation() const override;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;

protected:
    // Child's weight: 1 unweighted, else its "Weight" input; false when that read fails.
    bool ReadWeight(int32 Child, double& OutWeight) const;
    bool bWeighted = false;
    int32 Chosen = -1;
    TArray<double> Weights;
};

class UBtControl_WeightedRandom : public UBtControl_Random
{
    DECLARE_CLASS(UBtControl_WeightedRandom, UBtControl_Random)

public:
    UBtControl_WeightedRandom() { bWeighted = true; }
};

// Child 0 is tried; child 1 recovers when it fails.
class UBtControl_Recover : public UBtControl
{
    DECLARE_CLASS(UBtControl_Recover, UBtControl)

public:
    UBtControl_Recover()
    {
        MinChildren = 2;
        MaxChildren = 2;
    }
    EBtResult Enter_Implementation() override;
    bool ProbeChildren_Implementation() const override;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;

private:
    int32 Stage = 0;
};

// A control of exactly one child.
class UBtControl_Decorator : public UBtControl
{
    DECLARE_CLASS(UBtControl_Decorator, UBtControl)

public:
    UBtControl_Decorator()
    {
        MinChildren = 1;
        MaxChildren = 1;
    }
    bool ProbeChildren_Implementation() const override;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;
};

class UBtControl_ForceSuccess : public UBtControl_Decorator
{
    DECLARE_CLASS(UBtControl_ForceSuccess, UBtControl_Decorator)

public:
    UBtControl_ForceSuccess() = default;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;
};

class UBtControl_ForceFailure : public UBtControl_Decorator
{
    DECLARE_CLASS(UBtControl_ForceFailure, UBtControl_Decorator)

public:
    UBtControl_ForceFailure() = default;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;
};

// The base of the timing controls: reads its "Duration" input on entry.
class UBtControl_Duration : public UBtControl_Decorator
{
    DECLARE_CLASS(UBtControl_Duration, UBtControl_Decorator)

public:
    UBtControl_Duration() = default;

    // The child-count rule, then a "Duration" input of the duration provider class.
    bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const override;
    // Reads the duration and sets the deadline; Failure when the read fails.
    EBtResult Enter_Implementation() override;

protected:
    double DurationSeconds = 0.0;
    double Deadline = 0.0;
};

class UBtControl_Wait : public UBtControl_Duration
{
    DECLARE_CLASS(UBtControl_Wait, UBtControl_Duration)

public:
    UBtControl_Wait()
    {
        MinChildren = 0;
        MaxChildren = 0;
    }
    EBtResult CheckStatus_Implementation() const override;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override { return EBtResult::Running; }
};

class UBtControl_Timeout : public UBtControl_Duration
{
    DECLARE_CLASS(UBtControl_Timeout, UBtControl_Duration)

public:
    UBtControl_Timeout() = default;
    EBtResult CheckStatus_Implementation() const override;
};

class UBtControl_Every : public UBtControl_Duration
{
    DECLARE_CLASS(UBtControl_Every, UBtControl_Duration)

public:
    UBtControl_Every() = default;
    EBtResult Enter_Implementation() override;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;

private:
    double NextWork = 0.0;
};

class UBtControl_CooldownAfterCompletion : public UBtControl_Duration
{
    DECLARE_CLASS(UBtControl_CooldownAfterCompletion, UBtControl_Duration)

public:
    UBtControl_CooldownAfterCompletion() = default;
    bool CanEnter_Implementation() const override;
    void Exit_Implementation(EBtExitReason Reason) override;

private:
    // Kept across activations: the cooldown holds for the life of the node.
    double AvailableAt = 0.0;
};

// Runs its child "Count" times; the retry kind stops at the first success.
class UBtControl_Repeat : public UBtControl_Decorator
{
    DECLARE_CLASS(UBtControl_Repeat, UBtControl_Decorator)

public:
    UBtControl_Repeat() = default;

    // The child-count rule, then a "Count" input of the int provider class.
    bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const override;
    EBtResult Enter_Implementation() override;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override;

protected:
    bool bRetry = false;
    int32 Count = 0;
    int32 Iterations = 0;
    int64 WaitTick = -1;
};

class UBtControl_Retry : public UBtControl_Repeat
{
    DECLARE_CLASS(UBtControl_Retry, UBtControl_Repeat)

public:
    UBtControl_Retry() { bRetry = true; }
};

// Holds the named resource of its "Resource" input while its child runs.
class UBtControl_Resource : public UBtControl_Decorator
{
    DECLARE_CLASS(UBtControl_Resource, UBtControl_Decorator)

public:
    UBtControl_Resource() = default;

    // The child-count rule, then a "Resource" input of the name provider class.
    bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const override;
    // Reads the name and claims it; Failure when either fails.
    EBtResult Enter_Implementation() override;
};
