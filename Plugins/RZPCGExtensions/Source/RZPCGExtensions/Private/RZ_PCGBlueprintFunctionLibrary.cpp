/*
 * Writes one named user parameter of a PCG graph instance and tells the instance when the write
 * succeeded. The setters for most value types are stamped out by a macro and pass a typed bag call
 * to one shared helper, which holds the validity checks and the notice. The class, soft object and
 * soft class setters convert their value and forward to the object or soft path setter, so they
 * get the same checks and a single notice. The class registration at the end publishes the setters
 * by name with their parameter names.
 */
#include "RZ_PCGBlueprintFunctionLibrary.h"

#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Runs one typed set on the instance's parameters and reports a success to the instance.
template <typename SetT>
EPropertyBagResult SetGraphParameterWith(UPCGGraphInstance* Instance, FName PropertyName, SetT&& Set)
{
    // IsValid is false for null and also for an object marked as garbage, so both stop here before
    // the bag is touched. The caller gets the same answer as for a value of the wrong type.
    if (!IsValid(Instance)) return EPropertyBagResult::TypeMismatch;
    FInstancedPropertyBag* Parameters = Instance->GetMutableUserParametersStruct();
    if (!Parameters) return EPropertyBagResult::TypeMismatch;
    const EPropertyBagResult Result = Set(*Parameters);
    // The notice comes after the write, so a listener that reads the parameter finds the new
    // value. A refused set leaves the bag as it was and must stay silent.
    if (Result == EPropertyBagResult::Success) Instance->OnGraphParametersChanged(EPCGGraphParameterEvent::ValueModifiedLocally, PropertyName);
    return Result;
}
}

// A setter that is one typed call of the bag.
#define RZ_DEFINE_GRAPH_PARAMETER_SETTER(Function, ValueType, ValueName, BagSetter)                                               \
    EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::Function(UPCGGraphInstance* Instance, FName PropertyName, ValueType ValueName) \
    {                                                                                                                              \
        return SetGraphParameterWith(Instance, PropertyName, [&](FInstancedPropertyBag& Bag) { return Bag.BagSetter(PropertyName, ValueName); }); \
    }

// The third argument becomes the C++ parameter name and is repeated as a string in the
// registration below, so bValue has to be changed in both places. The math types share
// SetValueStruct and are told apart by the type of the argument.
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterBool, bool, bValue, SetValueBool)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterByte, uint8, Value, SetValueByte)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterInt, int32, Value, SetValueInt32)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterInt64, int64, Value, SetValueInt64)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterFloat, float, Value, SetValueFloat)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterDouble, double, Value, SetValueDouble)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterName, FName, Value, SetValueName)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterString, const FString&, Value, SetValueString)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterObject, UObject*, Value, SetValueObject)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterSoftPath, const FSoftObjectPath&, Value, SetValueSoftPath)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterVector, const FVector&, Value, SetValueStruct)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterVector2D, const FVector2D&, Value, SetValueStruct)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterVector4, const FVector4&, Value, SetValueStruct)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterQuat, const FQuat&, Value, SetValueStruct)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterRotator, const FRotator&, Value, SetValueStruct)
RZ_DEFINE_GRAPH_PARAMETER_SETTER(SetGraphParameterTransform, const FTransform&, Value, SetValueStruct)
#undef RZ_DEFINE_GRAPH_PARAMETER_SETTER

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterClass(UPCGGraphInstance* Instance, FName PropertyName, UClass* Value)
{
    // A UClass is itself a UObject, so the parameter to aim at is an object property.
    return SetGraphParameterObject(Instance, PropertyName, Value);
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterSoftObject(UPCGGraphInstance* Instance, FName PropertyName,
                                                                                const TSoftObjectPtr<UObject>& Value)
{
    // Only the path is handed on, so the referenced object need not be loaded, and the parameter
    // has to be a soft path property.
    return SetGraphParameterSoftPath(Instance, PropertyName, Value.ToSoftObjectPath());
}

EPropertyBagResult URZ_PCGBlueprintFunctionLibrary::SetGraphParameterSoftClass(UPCGGraphInstance* Instance, FName PropertyName,
                                                                               const TSoftClassPtr<UObject>& Value)
{
    return SetGraphParameterSoftPath(Instance, PropertyName, Value.ToSoftObjectPath());
}

// Expands to a chained call, hence the leading dot. #Name turns the function's name into the
// registered string, so the two can't drift apart, and the names in braces follow the order of the
// C++ parameters.
#define RZ_GRAPH_PARAMETER_SETTER(Name, ValueName) \
    .Function(#Name, &URZ_PCGBlueprintFunctionLibrary::Name, FUNC_Static | FUNC_BlueprintCallable, {"Instance", "PropertyName", ValueName})

// One chained expression, closed by the semicolon after the Transform entry, so a new entry goes
// before that one. A setter defined above but not listed here is not registered by this chain.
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
