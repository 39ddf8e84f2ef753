#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Math/Transform.h"
#include "UObject/Class.h"
#include "UObject/ObjectPtr.h"

class UObject;
class UVoxelLayer;
class UVoxelMetadata;

// How a stamp combines with the height below it.
enum class EVoxelBlendMode : uint8
{
    Additive,
    Subtractive,
    Override,
    Max,
    Min,
};
DECLARE_ENUM(EVoxelBlendMode)

// The order in which stamps apply to a layer: layer (by name), priority, blend mode, location
// (Z, then X, then Y) and property hash. Stamps whose keys are equal apply in registration order.
struct FVoxelStampSortKey
{
    const UVoxelLayer* Layer = nullptr;
    int32 Priority = 0;
    EVoxelBlendMode BlendMode = EVoxelBlendMode::Additive;
    FVector Location = FVector::ZeroVector;
    uint64 PropertyHash = 0;

    // Layers of the same object compare equal; different layers compare by name (null first).
    static int32 CompareLayers(const UVoxelLayer* A, const UVoxelLayer* B);
    bool operator<(const FVoxelStampSortKey& Other) const;
    bool operator==(const FVoxelStampSortKey& Other) const;
};

// What a stamp graph's parameter value holds.
enum class EVoxelPinValueType : uint8
{
    Float,
    Object,
};

// A value given to a stamp graph's parameter: a number or one object (a metadata asset, a mesh).
struct FVoxelPinValue
{
    EVoxelPinValueType Type = EVoxelPinValueType::Float;
    float Float = 0.0f;
    TObjectPtr<UObject> Object;

    static FVoxelPinValue MakeFloat(float Value) { return FVoxelPinValue{EVoxelPinValueType::Float, Value, nullptr}; }
    static FVoxelPinValue MakeObject(UObject* Value) { return FVoxelPinValue{EVoxelPinValueType::Object, 0.0f, Value}; }
    bool IsObject() const { return Type == EVoxelPinValueType::Object; }
};

// A metadata value a stamp writes where it covers the terrain, blended by its falloff.
struct FVoxelStampMetadata
{
    TObjectPtr<UVoxelMetadata> Metadata;
    float Value = 0.0f;
};

// One edit of the terrain's layers. Stamps are values: components hold them and the terrain copies
// them (Clone) with their world transform when it takes a snapshot.
struct FVoxelStamp
{
    virtual ~FVoxelStamp() = default;

    TObjectPtr<UVoxelLayer> Layer;
    int32 Priority = 0;
    EVoxelBlendMode BlendMode = EVoxelBlendMode::Additive;
    // Where the stamp stands; set from its component when the terrain takes it.
    FTransform Transform;
    TArray<FVoxelStampMetadata> Metadata;

    // The name of the stamp's type ("FVoxelHeightGraphStamp").
    virtual const TCHAR* GetTypeName() const { return TEXT("FVoxelStamp"); }
    virtual TSharedPtr<FVoxelStamp> Clone() const = 0;
    // A hash of every property that changes the stamp's effect (not its transform).
    virtual uint64 GetPropertyHash() const;
    // Bounds around the stamp's origin, before its transform.
    virtual FBox GetLocalBounds() const = 0;
    // The weight in [0, 1] with which the stamp covers the point and the height it aims at there.
    virtual bool Evaluate(double X, double Y, double& OutAlpha, double& OutTargetHeight) const = 0;

    FBox GetWorldBounds() const;
    FVoxelStampSortKey GetSortKey() const;
    // The height after this stamp, from the height before it.
    double Apply(double X, double Y, double Height) const;

protected:
    // Hash of the common properties; subclasses mix theirs in.
    uint64 HashCommon() const;
};

// A round height stamp driven by a height graph: full effect within Radius, fading to nothing over
// Falloff. Additive and subtractive stamps move the height by Height; the others aim at the stamp's
// location Z plus Height.
struct FVoxelHeightGraphStamp : FVoxelStamp
{
    // The graph asset that drives the stamp (kept for the tools that read it).
    TObjectPtr<UObject> Graph;
    // The graph's parameters this stamp overrides, by parameter name.
    TMap<FName, FVoxelPinValue> ParameterOverrides;
    float Height = 1000.0f;
    float Radius = 1000.0f;
    float Falloff = 500.0f;

    const TCHAR* GetTypeName() const override { return TEXT("FVoxelHeightGraphStamp"); }
    TSharedPtr<FVoxelStamp> Clone() const override { return MakeShared<FVoxelHeightGraphStamp>(*this); }
    uint64 GetPropertyHash() const override;
    FBox GetLocalBounds() const override;
    bool Evaluate(double X, double Y, double& OutAlpha, double& OutTargetHeight) const override;
};
