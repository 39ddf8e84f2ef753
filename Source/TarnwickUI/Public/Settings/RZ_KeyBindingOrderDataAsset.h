#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"

// One display category of the key bindings list and the order of its mappings.
struct FRZ_KeyBindingCategoryOrder
{
    DECLARE_STRUCT(FRZ_KeyBindingCategoryOrder)

    FText DisplayCategory;
    TArray<FName> MappingNames;
};

// The order in which the mouse-and-keyboard settings list their binding categories and mappings.
class URZ_KeyBindingOrderDataAsset : public UDataAsset
{
    DECLARE_CLASS(URZ_KeyBindingOrderDataAsset, UDataAsset)

public:
    URZ_KeyBindingOrderDataAsset() = default;

    TArray<FRZ_KeyBindingCategoryOrder> Categories;
};
