#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// The base of navigation query filters, named by class in move requests. The world's navigation here
// applies no filter: the class only says which filter a request asked for.
class UNavigationQueryFilter : public UObject
{
    DECLARE_CLASS(UNavigationQueryFilter, UObject)

public:
    UNavigationQueryFilter() = default;
};
