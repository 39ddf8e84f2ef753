#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UWorld;

// A named scalar of a parameter collection with the value materials see until a world sets another.
struct FCollectionScalarParameter
{
    DECLARE_STRUCT(FCollectionScalarParameter)

    FName ParameterName;
    float DefaultValue = 0.0f;
};

// A named vector of a parameter collection.
struct FCollectionVectorParameter
{
    DECLARE_STRUCT(FCollectionVectorParameter)

    FName ParameterName;
    FLinearColor DefaultValue = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
};

// A material parameter collection: values shared by every material of a world. Nothing is drawn; each
// world's values are kept here so that the code that writes them can be checked. A value only exists
// for the names the collection declares.
class UMaterialParameterCollection : public UObject
{
    DECLARE_CLASS(UMaterialParameterCollection, UObject)

public:
    void GetScalarParameterNames(TArray<FName>& OutParameterNames) const;
    void GetVectorParameterNames(TArray<FName>& OutParameterNames) const;
    const FCollectionVectorParameter* GetVectorParameterByName(FName ParameterName) const;
    const FCollectionScalarParameter* GetScalarParameterByName(FName ParameterName) const;

    // The world's value of a declared scalar (its default until set); false for an unknown name.
    bool GetWorldScalarValue(const UWorld* World, FName ParameterName, float& OutValue) const;
    // Sets a declared scalar for one world; false (nothing set) for an unknown name or no world.
    bool SetWorldScalarValue(const UWorld* World, FName ParameterName, float Value);

    // The world's value of a declared vector (its default until set); false for an unknown name.
    bool GetWorldVectorValue(const UWorld* World, FName ParameterName, FLinearColor& OutValue) const;
    // Sets a declared vector for one world; false (nothing set) for an unknown name or no world.
    bool SetWorldVectorValue(const UWorld* World, FName ParameterName, const FLinearColor& Value);
    // How many vector values have been set for the world, for checks that nothing was written.
    int32 GetNumVectorWrites(const UWorld* World) const;

    TArray<FCollectionScalarParameter> ScalarParameters;
    TArray<FCollectionVectorParameter> VectorParameters;

private:
    struct FWorldValues
    {
        TMap<FName, FLinearColor> Vectors;
        TMap<FName, float> Scalars;
        int32 NumVectorWrites = 0;
    };
    const FWorldValues* FindWorldValues(const UWorld* World) const;

    TMap<TWeakObjectPtr<UWorld>, FWorldValues> WorldValues;
};
