#pragma once

#include "Construction/RZ_StructureRecord.h"
#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Math/Box.h"
#include "Math/Box2D.h"

// A structure template: pieces laid out relative to the template origin, realized in worlds as
// structure instances. Its primary asset type is "StructureAsset".
class URZ_StructureAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_StructureAsset, UPrimaryDataAsset)

public:
    URZ_StructureAsset() = default;

    static const FPrimaryAssetType PrimaryAssetType;

    FPrimaryAssetId GetPrimaryAssetId() const override;

    // Appends one text per problem of the template to Errors; true when Errors is empty afterwards.
    bool ValidateRecords(TArray<FString>& Errors) const;

    TArray<FStructureRecord> Records;
    int32 TemplateVersion = 0;
    FBox LocalBounds;
    // The foundation areas in the horizontal plane.
    TArray<FBox2D> FoundationFootprint;
    double GroundReferenceZ = 0.0;
};
