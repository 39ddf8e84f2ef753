#pragma once

// Material parameter collections: named scalars and vectors that every material of a world can read.
// A collection is an asset; each world keeps one instance of it holding the values set at run time.
// Nothing is drawn here: the instance keeps the values the game sets.

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/Object.h"
#include "UObject/ReflectionBuilder.h"

class UMaterialParameterCollection : public UObject
{
    DECLARE_CLASS(UMaterialParameterCollection, UObject)
};

// A world's values of one collection.
class UMaterialParameterCollectionInstance : public UObject
{
    DECLARE_CLASS(UMaterialParameterCollectionInstance, UObject)

public:
    void SetScalarParameterValue(FName ParameterName, float Value) { ScalarParameterValues.Add(ParameterName, Value); }
    void SetVectorParameterValue(FName ParameterName, const FLinearColor& Value) { VectorParameterValues.Add(ParameterName, Value); }
    // False (the output untouched) when the parameter was never set.
    bool GetScalarParameterValue(FName ParameterName, float& OutValue) const;
    bool GetVectorParameterValue(FName ParameterName, FLinearColor& OutValue) const;

    TObjectPtr<UMaterialParameterCollection> Collection;
    TMap<FName, float> ScalarParameterValues;
    TMap<FName, FLinearColor> VectorParameterValues;
};

// Keeps a world's collection instances, made on first use.
class UMaterialParameterCollectionSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(UMaterialParameterCollectionSubsystem, UWorldSubsystem)

public:
    // The world's instance of the collection; null for a null collection.
    UMaterialParameterCollectionInstance* GetInstance(UMaterialParameterCollection* Collection);

    TArray<TObjectPtr<UMaterialParameterCollectionInstance>> Instances;
};

// The world's instance of the collection: null without a world, its subsystem or a collection.
UMaterialParameterCollectionInstance* GetParameterCollectionInstance(const UWorld* World, UMaterialParameterCollection* Collection);
