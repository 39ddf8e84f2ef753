#pragma once

#include "CoreMinimal.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "Math/Vector4.h"
#include "PCGGraphInstance.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/SoftObjectPtr.h"

class UClass;

// Script-callable setters of a graph instance's user parameters, one per value type. Each sets the
// named parameter with the bag's typed setter and answers the bag's result; a successful set tells
// the instance its parameters changed (ValueModifiedLocally, with the name). A null instance, or one
// being destroyed, answers TypeMismatch and changes nothing. Nothing is logged. Game thread only.
class URZ_PCGBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_PCGBlueprintFunctionLibrary, UObject)

public:
    static EPropertyBagResult SetGraphParameterBool(UPCGGraphInstance* Instance, FName PropertyName, bool bValue);
    static EPropertyBagResult SetGraphParameterByte(UPCGGraphInstance* Instance, FName PropertyName, uint8 Value);
    static EPropertyBagResult SetGraphParameterInt(UPCGGraphInstance* Instance, FName PropertyName, int32 Value);
    static EPropertyBagResult SetGraphParameterInt64(UPCGGraphInstance* Instance, FName PropertyName, int64 Value);
    static EPropertyBagResult SetGraphParameterFloat(UPCGGraphInstance* Instance, FName PropertyName, float Value);
    static EPropertyBagResult SetGraphParameterDouble(UPCGGraphInstance* Instance, FName PropertyName, double Value);
    static EPropertyBagResult SetGraphParameterName(UPCGGraphInstance* Instance, FName PropertyName, FName Value);
    static EPropertyBagResult SetGraphParameterString(UPCGGraphInstance* Instance, FName PropertyName, const FString& Value);
    static EPropertyBagResult SetGraphParameterObject(UPCGGraphInstance* Instance, FName PropertyName, UObject* Value);
    // The class is stored as an object reference.
    static EPropertyBagResult SetGraphParameterClass(UPCGGraphInstance* Instance, FName PropertyName, UClass* Value);
    // Soft references are stored as their soft paths.
    static EPropertyBagResult SetGraphParameterSoftObject(UPCGGraphInstance* Instance, FName PropertyName, const TSoftObjectPtr<UObject>& Value);
    static EPropertyBagResult SetGraphParameterSoftClass(UPCGGraphInstance* Instance, FName PropertyName, const TSoftClassPtr<UObject>& Value);
    static EPropertyBagResult SetGraphParameterSoftPath(UPCGGraphInstance* Instance, FName PropertyName, const FSoftObjectPath& Value);
    static EPropertyBagResult SetGraphParameterVector(UPCGGraphInstance* Instance, FName PropertyName, const FVector& Value);
    static EPropertyBagResult SetGraphParameterVector2D(UPCGGraphInstance* Instance, FName PropertyName, const FVector2D& Value);
    static EPropertyBagResult SetGraphParameterVector4(UPCGGraphInstance* Instance, FName PropertyName, const FVector4& Value);
    static EPropertyBagResult SetGraphParameterQuat(UPCGGraphInstance* Instance, FName PropertyName, const FQuat& Value);
    static EPropertyBagResult SetGraphParameterRotator(UPCGGraphInstance* Instance, FName PropertyName, const FRotator& Value);
    static EPropertyBagResult SetGraphParameterTransform(UPCGGraphInstance* Instance, FName PropertyName, const FTransform& Value);
};
