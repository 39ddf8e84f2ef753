#pragma once

#include "AI/PathFollowingComponent.h"
#include "UObject/Object.h"

// The link object of navigation links that the navigation generates (jumps and drops between
// surfaces). By itself it holds no agent: path following goes on past the link's start.
class UGeneratedNavLinksProxy : public UObject, public INavLinkCustomInterface
{
    DECLARE_CLASS(UGeneratedNavLinksProxy, UObject)

public:
    UGeneratedNavLinksProxy() = default;

    bool OnLinkMoveStarted(UObject* PathComp, const FVector& DestPoint) override { return false; }
};
