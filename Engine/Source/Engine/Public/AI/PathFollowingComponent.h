#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

struct FNavPathPoint
{
    FVector Location = FVector::ZeroVector;
};

// A path as navigation found it: its points from start to end.
struct FNavigationPath
{
    TArray<FNavPathPoint> PathPoints;

    const TArray<FNavPathPoint>& GetPathPoints() const { return PathPoints; }
};

using FNavPathSharedPtr = TSharedPtr<FNavigationPath>;

// What an AI controller uses to walk its pawn along a path. Only the current path is kept: nothing
// moves the pawn yet.
class UPathFollowingComponent : public UActorComponent
{
    DECLARE_CLASS(UPathFollowingComponent, UActorComponent)

public:
    UPathFollowingComponent() = default;

    void SetPath(FNavPathSharedPtr InPath) { Path = MoveTemp(InPath); }
    const FNavPathSharedPtr& GetPath() const { return Path; }
    bool HasValidPath() const { return Path != nullptr; }

private:
    FNavPathSharedPtr Path;
};
