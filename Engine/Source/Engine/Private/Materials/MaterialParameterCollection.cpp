/*
 * Holds named scalar and vector parameters with default values, plus a separate set of current
 * values for each world. Reads start from the declared default and replace it with the world's
 * value if one was set; writes are accepted only for declared names and touch only the given
 * world. The Kismet functions find the world from a context object and forward to the vector
 * calls.
 */
#include "Materials/MaterialParameterCollection.h"

#include "Engine/World.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FCollectionScalarParameter)
    .Property("ParameterName", &ThisStruct::ParameterName, CPF_Edit)
    .Property("DefaultValue", &ThisStruct::DefaultValue, CPF_Edit);
IMPLEMENT_STRUCT(FCollectionVectorParameter)
    .Property("ParameterName", &ThisStruct::ParameterName, CPF_Edit)
    .Property("DefaultValue", &ThisStruct::DefaultValue, CPF_Edit);
// Only the two declared lists are registered. WorldValues is not, so values set at run time stay
// out of the reflected data.
IMPLEMENT_CLASS(UMaterialParameterCollection)
    .Property("ScalarParameters", &ThisClass::ScalarParameters, CPF_Edit)
    .Property("VectorParameters", &ThisClass::VectorParameters, CPF_Edit);
IMPLEMENT_CLASS(UKismetMaterialLibrary)
    .Function("SetVectorParameterValue", &ThisClass::SetVectorParameterValue, FUNC_BlueprintCallable | FUNC_Static,
              {"WorldContextObject", "Collection", "ParameterName", "ParameterValue"})
    .Function("GetVectorParameterValue", &ThisClass::GetVectorParameterValue, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Static,
              {"WorldContextObject", "Collection", "ParameterName"});

// Appends to the array without emptying it, so names already in it are kept.
void UMaterialParameterCollection::GetScalarParameterNames(TArray<FName>& OutParameterNames) const
{
    for (const FCollectionScalarParameter& Parameter : ScalarParameters) OutParameterNames.Add(Parameter.ParameterName);
}

void UMaterialParameterCollection::GetVectorParameterNames(TArray<FName>& OutParameterNames) const
{
    for (const FCollectionVectorParameter& Parameter : VectorParameters) OutParameterNames.Add(Parameter.ParameterName);
}

// Searches in order, so with duplicate names the first one wins. The pointer refers into
// VectorParameters and holds only until that array changes.
const FCollectionVectorParameter* UMaterialParameterCollection::GetVectorParameterByName(FName ParameterName) const
{
    for (const FCollectionVectorParameter& Parameter : VectorParameters)
    {
        if (Parameter.ParameterName == ParameterName) return &Parameter;
    }
    return nullptr;
}

const FCollectionScalarParameter* UMaterialParameterCollection::GetScalarParameterByName(FName ParameterName) const
{
    for (const FCollectionScalarParameter& Parameter : ScalarParameters)
    {
        if (Parameter.ParameterName == ParameterName) return &Parameter;
    }
    return nullptr;
}

// With a default of 0.5 and a value of 2 set in one world, that world reads 2 and others still
// read 0.5. An undeclared name returns false and leaves OutValue untouched.
bool UMaterialParameterCollection::GetWorldScalarValue(const UWorld* World, FName ParameterName, float& OutValue) const
{
    const FCollectionScalarParameter* Parameter = GetScalarParameterByName(ParameterName);
    if (!Parameter) return false;
    OutValue = Parameter->DefaultValue;
    // A null world, or one nothing was written for, has no values, and the default stands.
    if (const FWorldValues* Values = FindWorldValues(World))
    {
        if (const float* Value = Values->Scalars.Find(ParameterName)) OutValue = *Value;
    }
    return true;
}

bool UMaterialParameterCollection::SetWorldScalarValue(const UWorld* World, FName ParameterName, float Value)
{
    // Refusing undeclared names matters because the getters look at the declaration first; a value
    // stored without one could not be read back.
    if (!World || !GetScalarParameterByName(ParameterName)) return false;
    // The weak key does not keep the world alive. The cast only satisfies the key type; the world
    // is not changed.
    WorldValues.FindOrAdd(TWeakObjectPtr<UWorld>(const_cast<UWorld*>(World))).Scalars.Add(ParameterName, Value);
    return true;
}

// The result points into WorldValues, so use it before another write, which may add a world and
// move the entries.
const UMaterialParameterCollection::FWorldValues* UMaterialParameterCollection::FindWorldValues(const UWorld* World) const
{
    return World ? WorldValues.Find(TWeakObjectPtr<UWorld>(const_cast<UWorld*>(World))) : nullptr;
}

bool UMaterialParameterCollection::GetWorldVectorValue(const UWorld* World, FName ParameterName, FLinearColor& OutValue) const
{
    const FCollectionVectorParameter* Parameter = GetVectorParameterByName(ParameterName);
    if (!Parameter) return false;
    OutValue = Parameter->DefaultValue;
    // Same layering as for scalars: the default is already in OutValue and is replaced only if
    // this world has its own value.
    if (const FWorldValues* Values = FindWorldValues(World))
    {
        if (const FLinearColor* Value = Values->Vectors.Find(ParameterName)) OutValue = *Value;
    }
    return true;
}

bool UMaterialParameterCollection::SetWorldVectorValue(const UWorld* World, FName ParameterName, const FLinearColor& Value)
{
    if (!World || !GetVectorParameterByName(ParameterName)) return false;
    FWorldValues& Values = WorldValues.FindOrAdd(TWeakObjectPtr<UWorld>(const_cast<UWorld*>(World)));
    Values.Vectors.Add(ParameterName, Value);
    // Counts accepted writes, not changes: setting the same colour twice adds 2. Refused writes
    // and scalar writes do not count.
    ++Values.NumVectorWrites;
    return true;
}

// A world without an entry, or a null world, reports 0 writes.
int32 UMaterialParameterCollection::GetNumVectorWrites(const UWorld* World) const
{
    const FWorldValues* Values = FindWorldValues(World);
    return Values ? Values->NumVectorWrites : 0;
}

void UKismetMaterialLibrary::SetVectorParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection,
                                                     FName ParameterName, const FLinearColor& ParameterValue)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!World || !IsValid(Collection)) return;
    // The result is dropped, so an undeclared parameter name has no effect and gives the caller no
    // sign of it.
    Collection->SetWorldVectorValue(World, ParameterName, ParameterValue);
}

FLinearColor UKismetMaterialLibrary::GetVectorParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection,
                                                             FName ParameterName)
{
    // Returned unchanged when there is no world, no valid collection or no such parameter, because
    // GetWorldVectorValue leaves its output alone on failure. Callers cannot tell this from a
    // stored value of all zeros.
    FLinearColor Value(0.0f, 0.0f, 0.0f, 0.0f);
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (World && IsValid(Collection)) Collection->GetWorldVectorValue(World, ParameterName, Value);
    return Value;
}
