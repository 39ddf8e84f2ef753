/*
 * Keeps run-time parameter values for material parameter collections, one instance per collection
 * within each subsystem. A lookup goes from a world to its subsystem, which finds or creates the
 * instance, and the instance answers reads from its scalar and vector maps.
 */
#include "Materials/MaterialParameterCollection.h"

IMPLEMENT_CLASS(UMaterialParameterCollection);
IMPLEMENT_CLASS(UMaterialParameterCollectionInstance)
    .Property("Collection", &ThisClass::Collection, CPF_None)
    .Property("ScalarParameterValues", &ThisClass::ScalarParameterValues, CPF_Transient)
    .Property("VectorParameterValues", &ThisClass::VectorParameterValues, CPF_Transient);
IMPLEMENT_CLASS(UMaterialParameterCollectionSubsystem)
    .Property("Instances", &ThisClass::Instances, CPF_Transient);

bool UMaterialParameterCollectionInstance::GetScalarParameterValue(FName ParameterName, float& OutValue) const
{
    const float* Value = ScalarParameterValues.Find(ParameterName);
    // An unknown name leaves OutValue untouched, so a default the caller put there survives a
    // false return.
    if (!Value) return false;
    OutValue = *Value;
    return true;
}

bool UMaterialParameterCollectionInstance::GetVectorParameterValue(FName ParameterName, FLinearColor& OutValue) const
{
    const FLinearColor* Value = VectorParameterValues.Find(ParameterName);
    if (!Value) return false;
    OutValue = *Value;
    return true;
}

UMaterialParameterCollectionInstance* UMaterialParameterCollectionSubsystem::GetInstance(UMaterialParameterCollection* Collection)
{
    if (!Collection) return nullptr;
    for (UMaterialParameterCollectionInstance* Instance : Instances)
    {
        if (Instance && Instance->Collection.Get() == Collection) return Instance;
    }
    UMaterialParameterCollectionInstance* Instance = NewObject<UMaterialParameterCollectionInstance>(this);
    Instance->Collection = Collection;
    // Without this the next call for the same collection would make a second instance, and values
    // set on the first would seem lost.
    Instances.Add(Instance);
    return Instance;
}

UMaterialParameterCollectionInstance* GetParameterCollectionInstance(const UWorld* World, UMaterialParameterCollection* Collection)
{
    UMaterialParameterCollectionSubsystem* Subsystem = UWorld::GetSubsystem<UMaterialParameterCollectionSubsystem>(World);
    return Subsystem ? Subsystem->GetInstance(Collection) : nullptr;
}
