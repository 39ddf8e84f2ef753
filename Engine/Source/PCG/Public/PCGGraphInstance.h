#pragma once

#include "CoreMinimal.h"
#include "Delegates/MulticastDelegate.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "Math/Vector4.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPath.h"

#include <variant>
#include <vector>

class UPCGGraph;

// What a property bag answers to a typed read or write.
enum class EPropertyBagResult : uint8
{
    Success = 0,
    TypeMismatch = 1,
    OutOfBounds = 2,
    PropertyNotFound = 3,
    DuplicatedValue = 4,
};
DECLARE_ENUM(EPropertyBagResult)

// Named values of fixed types: a graph's user parameters. A property keeps the type it was added
// with; a write of another type is refused with TypeMismatch and changes nothing.
class FInstancedPropertyBag
{
public:
    using FValue = std::variant<bool, uint8, int32, int64, float, double, FName, FString, TObjectPtr<UObject>, FSoftObjectPath, FVector, FVector2D,
                                FVector4, FQuat, FRotator, FTransform>;

    // Adds a property with its type and first value; DuplicatedValue (nothing added) when the name is taken.
    EPropertyBagResult AddProperty(FName Name, FValue Value);
    int32 GetNumPropertiesInType() const { return static_cast<int32>(Properties.size()); }
    bool HasProperty(FName Name) const { return Find(Name) != nullptr; }

    EPropertyBagResult SetValueBool(FName Name, bool bValue) { return Set(Name, FValue(std::in_place_type<bool>, bValue)); }
    EPropertyBagResult SetValueByte(FName Name, uint8 Value) { return Set(Name, FValue(std::in_place_type<uint8>, Value)); }
    EPropertyBagResult SetValueInt32(FName Name, int32 Value) { return Set(Name, FValue(std::in_place_type<int32>, Value)); }
    EPropertyBagResult SetValueInt64(FName Name, int64 Value) { return Set(Name, FValue(std::in_place_type<int64>, Value)); }
    EPropertyBagResult SetValueFloat(FName Name, float Value) { return Set(Name, FValue(std::in_place_type<float>, Value)); }
    EPropertyBagResult SetValueDouble(FName Name, double Value) { return Set(Name, FValue(std::in_place_type<double>, Value)); }
    EPropertyBagResult SetValueName(FName Name, FName Value) { return Set(Name, FValue(std::in_place_type<FName>, Value)); }
    EPropertyBagResult SetValueString(FName Name, const FString& Value) { return Set(Name, FValue(std::in_place_type<FString>, Value)); }
    EPropertyBagResult SetValueObject(FName Name, UObject* Value) { return Set(Name, FValue(std::in_place_type<TObjectPtr<UObject>>, Value)); }
    EPropertyBagResult SetValueSoftPath(FName Name, const FSoftObjectPath& Value) { return Set(Name, FValue(std::in_place_type<FSoftObjectPath>, Value)); }
    // Structures: vectors, quaternions, rotators and transforms.
    template <typename T>
    EPropertyBagResult SetValueStruct(FName Name, const T& Value)
    {
        return Set(Name, FValue(std::in_place_type<T>, Value));
    }

    // The value when the property exists with type T.
    template <typename T>
    const T* GetValue(FName Name) const
    {
        const FProperty* Property = Find(Name);
        return Property ? std::get_if<T>(&Property->Value) : nullptr;
    }

    void AddReferencedObjects(class FReferenceCollector& Collector, const UObject* Referencer);

private:
    struct FProperty
    {
        FName Name;
        FValue Value;
    };
    EPropertyBagResult Set(FName Name, FValue Value);
    const FProperty* Find(FName Name) const;

    std::vector<FProperty> Properties;
};

// Why a graph instance's parameters changed (the engine's kinds; values past those a set sends are not modelled).
enum class EPCGGraphParameterEvent : uint8
{
    GraphChanged = 0,
    ValueModifiedLocally = 8,
};
DECLARE_ENUM(EPCGGraphParameterEvent)

// A graph with its own values of the graph's user parameters.
class UPCGGraphInstance : public UObject
{
    DECLARE_CLASS(UPCGGraphInstance, UObject)

public:
    TObjectPtr<UPCGGraph> Graph;
    FInstancedPropertyBag ParametersOverrides;

    FInstancedPropertyBag* GetMutableUserParametersStruct() { return &ParametersOverrides; }
    const FInstancedPropertyBag* GetUserParametersStruct() const { return &ParametersOverrides; }

    // Tells the instance that a parameter changed; broadcasts OnGraphParametersChangedDelegate.
    virtual void OnGraphParametersChanged(EPCGGraphParameterEvent ChangeType, FName ChangedPropertyName);
    TMulticastDelegate<void(UPCGGraphInstance*, EPCGGraphParameterEvent, FName)> OnGraphParametersChangedDelegate;

    static void AddReferencedObjects(UObject* InThis, class FReferenceCollector& Collector);
};
