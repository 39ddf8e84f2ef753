#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_NOEXPORTTYPES_H
#define TW_COREUOBJECT_NOEXPORTTYPES_H

// Reflection of Core's value types (their script structs live in /Script/CoreUObject):
// StaticStruct<FVector>(), TBaseStructure<FGuid>::Get() ...

#include "Math/Axis.h"
#include "Math/Box.h"
#include "Math/Box2D.h"
#include "Math/Color.h"
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Math/Quat.h"
#include "Math/RandomStream.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Misc/DateTime.h"
#include "Misc/Guid.h"

TW_STRUCT(FGuid)
TW_STRUCT(FVector)
TW_STRUCT(FVector2D)
TW_STRUCT(FVector4)
TW_STRUCT(FRotator)
TW_STRUCT(FQuat)
TW_STRUCT(FTransform)
TW_STRUCT(FBox)
TW_STRUCT(FBox2D)
TW_STRUCT(FIntPoint)
TW_STRUCT(FIntVector)
TW_STRUCT(FColor)
TW_STRUCT(FLinearColor)
TW_STRUCT(FDateTime)
TW_STRUCT(FTimespan)
TW_STRUCT(FRandomStream)
DECLARE_ENUM(EAxis::Type)

// The text forms of the floating-point math types: every component with six decimals,
// "(X=1.000000,Y=2.000000,Z=3.000000)". Reading back uses the members' own text.
bool ExportStructTextItem(FString& ValueStr, const FVector& Value, int32 PortFlags);
bool ExportStructTextItem(FString& ValueStr, const FVector2D& Value, int32 PortFlags);
bool ExportStructTextItem(FString& ValueStr, const FVector4& Value, int32 PortFlags);
bool ExportStructTextItem(FString& ValueStr, const FRotator& Value, int32 PortFlags);
bool ExportStructTextItem(FString& ValueStr, const FQuat& Value, int32 PortFlags);
bool ExportStructTextItem(FString& ValueStr, const FLinearColor& Value, int32 PortFlags);

#endif
