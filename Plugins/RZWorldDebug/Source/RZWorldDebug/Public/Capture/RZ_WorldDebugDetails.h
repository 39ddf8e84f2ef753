#pragma once

// The detail writers of one observation, for the inspector: four facts describing a box, the check
// that finds the components of a PCG component's actor reaching outside its brush (extenders), and
// the appenders of a location's rule shapes and rule-summary lines. Game thread, during the capture
// of one observation. Every fact written here is Normal, shown in the inspector and not retained.

#include "Containers/UnrealString.h"
#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "UObject/NameTypes.h"

class UPrimitiveComponent;

namespace RZWorldDebug
{
// Extenders described with facts; the rest are only counted.
inline constexpr int32 DescribedExtenderLimit = 16;
// Location rule shapes one observation keeps; the rest are counted in LocationRulesOmitted.
inline constexpr int32 LocationRuleLimit = 65536;
}

// "X=%3.3f Y=%3.3f Z=%3.3f" (centimetres).
FString WorldDebugVectorText(const FVector& Vector);

// Appends "<Prefix> min (cm)", " max (cm)", " center (cm)" (with CenterId) and " size (cm)" (with
// SizeId); nothing for an invalid box or one with a coordinate that is not finite.
void AddWorldDebugBoundsFacts(FRZ_WorldDebugEntry& Observation, const FString& Prefix, const FBox& Box, FName CenterId = NAME_None,
                              FName SizeId = NAME_None);

// What the extender check counts over the primitive components of one PCG component's actor.
struct FRZ_WorldDebugExtenderCheck
{
    // The observation described; its PCG part says whether there is a brush.
    FRZ_WorldDebugEntry* Observation = nullptr;
    FBox BrushBox;
    // Components tagged as generated, left out of the bounds.
    int32 Excluded = 0;
    int32 Contributors = 0;
    // Contributors whose bounds reach outside the brush box.
    int32 Extenders = 0;
};

// Counts one primitive component (the caller runs it over every primitive component of the actor and
// of its child actors); the first 16 extenders get five facts each ("Extender %d", its class,
// registration, min and max).
void CheckWorldDebugBoundsExtender(FRZ_WorldDebugExtenderCheck& Check, const UPrimitiveComponent* Component);

// Appends a rule shape to the location part, or counts it in LocationRulesOmitted once 65536 are held.
void AddWorldDebugLocationRule(FRZ_WorldDebugEntry& Observation, uint8 Kind, const FVector& Position, const FVector2D& Extent, double Radius,
                               FString&& Label);
// Appends the rule-summary line {Label, Value}; no limit.
void AddWorldDebugLocationSummary(FRZ_WorldDebugEntry& Observation, FString Label, FString Value);
