#include "RZ_PCGBlueprintFunctionLibrary.h"

#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Runs one typed set on the instance's parameters and reports a success to the instance.
template <typename SetT>
EPropertyBagResult SetGraphParameterWith(UPCGGraphInstance* Instance, FName PropertyName, SetT&& Set)
{
    if (!IsValid(Instance)) return EPropertyBagResult::TypeMismatch;
    FInstancedPropertyBag* Parameters = Instance->GetMutableUserParametersStruct();
    if (!Parameters) return EPropertyBagResult::TypeMismatch;
    const EPropertyBagResult Result = Set(*Parameters);
    if (Result == EPropertyBagResult::Success) Instance->OnGraphParametersChanged(EPCGGraphParameterEvent::ValueModifiedLocally, PropertyName);
    return Result;
}
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterBool(UPCGGraphInstance* Instance, FName PropertyName, bool bValue)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueBool(PropertyName, bValue); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterByte(UPCGGraphInstance* Instance, FName PropertyName, uint8 Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueByte(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterInt(UPCGGraphInstance* Instance, FName PropertyName, int32 Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueInt32(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterInt64(UPCGGraphInstance* Instance, FName PropertyName, int64 Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueInt64(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterFloat(UPCGGraphInstance* Instance, FName PropertyName, float Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueFloat(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterDouble(UPCGGraphInstance* Instance, FName PropertyName, double Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueDouble(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterName(UPCGGraphInstance* Instance, FName PropertyName, FName Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueName(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterString(UPCGGraphInstance* Instance, FName PropertyName, const FString& Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueString(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterObject(UPCGGraphInstance* Instance, FName PropertyName, UObject* Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueObject(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterClass(UPCGGraphInstance* Instance, FName PropertyName, UClass* Value)
{
    return SetGraphParameterObject(Instance, PropertyName, Value);
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterSoftObject(UPCGGraphInstance* Instance, FName PropertyName,
                                                                                const TSoftObjectPtr<UObject>& Value)
{
    return SetGraphParameterSoftPath(Instance, PropertyName, Value.ToSoftObjectPath());
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterSoftClass(UPCGGraphInstance* Instance, FName PropertyName,
                                                                               const TSoftClassPtr<UObject>& Value)
{
    return SetGraphParameterSoftPath(Instance, PropertyName, Value.ToSoftObjectPath());
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterSoftPath(UPCGGraphInstance* Instance, FName PropertyName, const FSoftObjectPath& Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueSoftPath(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterVector(UPCGGraphInstance* Instance, FName PropertyName, const FVector& Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueStruct(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterVector2D(UPCGGraphInstance* Instance, FName PropertyName, const FVector2D& Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueStruct(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterVector4(UPCGGraphInstance* Instance, FName PropertyName, const FVector4& Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueStruct(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterQuat(UPCGGraphInstance* Instance, FName PropertyName, const FQuat& Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueStruct(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterRotator(UPCGGraphInstance* Instance, FName PropertyName, const FRotator& Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueStruct(PropertyName, Value); });
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterTransform(UPCGGraphInstance* Instance, FName PropertyName, const FTransform& Value)
{
    return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.SetValueStruct(PropertyName, Value); });
}

#define RZ_GRAPH_PARAMETER_SETTER(Name, ValueName) \
    .Function(#Name, &URZ_PCGBlueprintFunctionLibrary::Name, FUNC_Static | FUNC_BlueprintCallable, {"Instance", "PropertyName", ValueName})

IMPLEMENT_CLASS(URZ_PCGBlueprintFunctionLibrary)
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterBool, "bValue")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterByte, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterInt, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterInt64, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterFloat, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterDouble, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterName, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterString, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterObject, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterClass, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterSoftObject, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterSoftClass, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterSoftPath, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterVector, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterVector2D, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterVector4, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterQuat, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterRotator, "Value")
RZ_GRAPH_PARAMETER_SETTER(SetGraphParameterTransform, "Value");
#undef RZ_GRAPH_PARAMETER_SETTER
