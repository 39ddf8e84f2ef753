#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "UObject/Object.h"

class UMaterialParameterCollection;

// Script-callable access to material parameter collections in the world of a context object.
class UKismetMaterialLibrary : public UObject
{
    DECLARE_CLASS(UKismetMaterialLibrary, UObject)

public:
    // Nothing without a world or collection, or for a name the collection does not declare.
    static void SetVectorParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection, FName ParameterName,
                                        const FLinearColor& ParameterValue);
    // The world's value; black with zero alpha without a world or collection or for an unknown name.
    static FLinearColor GetVectorParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection, FName ParameterName);
};
