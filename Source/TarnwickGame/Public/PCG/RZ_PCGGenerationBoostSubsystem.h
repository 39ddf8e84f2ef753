#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"

// Raises the procedural-generation budgets of the world while any reason asks for it. Reasons are
// counted by name: beginning one twice keeps it once.
class URZ_PCGGenerationBoostSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_PCGGenerationBoostSubsystem, UWorldSubsystem)

public:
    URZ_PCGGenerationBoostSubsystem() = default;

    void BeginBoost(FName Reason);
    void EndBoost(FName Reason);
    bool IsBoostActive(FName Reason) const { return ActiveReasons.Contains(Reason); }
    int32 GetNumActiveReasons() const { return ActiveReasons.Num(); }

private:
    TSet<FName> ActiveReasons;
};
