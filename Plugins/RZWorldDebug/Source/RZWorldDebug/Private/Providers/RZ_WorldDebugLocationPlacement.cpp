// The placement details of the selected location (see Capture/RZ_WorldDebugLocationDetails.h).

#include "Capture/RZ_WorldDebugDetails.h"
#include "Capture/RZ_WorldDebugLocationDetails.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Kismet/GameplayStatics.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "VoxelAssets.h"

#include <cmath>

namespace
{
// Measures the selected location against its asset's placement limits and against the other
// registered locations, as things stand at capture. Results go out in two forms: short summary
// lines, and shapes whose kind is one of these values, passed on as a plain byte, so renumbering
// them changes what readers of the shapes receive. The entry's position has to be set beforehand,
// because the distances are measured from it. At the end the summary lines are copied into the
// entry's general facts.
enum class EPlacementRule : uint8
{
    OriginRing = 0,
    StartTarget = 1,
    Similar = 2,
    OwnBounds = 3,
    Overlap = 4,
};

// One rule shape of the selected location.
void AddPlacementRule(FRZ_WorldDebugEntry& Entry, EPlacementRule Kind, const FVector& Position, const FVector2D& Extent, double Radius, FString Label)
{
    AddWorldDebugLocationRule(Entry, static_cast<uint8>(Kind), Position, Extent, Radius, MoveTemp(Label));
}

double PlacementMeters(double Centimeters)
{
    return Centimeters * 0.01;
}
}

void DescribeWorldDebugLocationPlacement(UWorld* World, const URZ_Location& Location, const TArray<URZ_Location*>& All, FRZ_WorldDebugEntry& Entry)
{
    const URZ_LocationPrimaryDataAsset* Asset = Location.GetLocationAsset();
    // A location without a live asset has no rules to compare with, so the entry is left as it
    // came.
    if (!IsValid(Asset)) return;
    const FVector P = Entry.Position;

    AddWorldDebugLocationSummary(Entry, TEXT("Enabled"), Asset->IsEnabled ? TEXT("Yes") : TEXT("No"));
    AddWorldDebugLocationSummary(Entry, TEXT("Level asset"), Asset->Level.IsNull() ? TEXT("Unset") : TEXT("Set"));
    AddWorldDebugLocationSummary(Entry, TEXT("Priority"), FString::Printf(TEXT("%d (lower first)"), Asset->Priority));

    const FBox Bounds = Location.GetLocationBounds();
    int32 SameType = 0;
    int32 Overlaps = 0;
    for (const URZ_Location* Other : All)
    {
        if (!IsValid(Other)) continue;
        const bool bSameType = Other->GetLocationAsset() == Asset;
        // Counted before the location itself is skipped below, so the total includes the selected
        // location when it is in the list. The overlap count leaves it out.
        if (bSameType) ++SameType;
        if (Other == &Location) continue;
        const FVector OtherPosition = Other->GetWorldPosition();
        // A minimum distance between similar locations has meaning only when more than one is
        // allowed. Each other location of the type gets a shape, whether or not it is too close:
        // 42000 cm against a minimum of 50000 reads "420 m / min 500 m (3D)".
        if (bSameType && Asset->MaxAmount > 1)
        {
            AddPlacementRule(Entry, EPlacementRule::Similar, OtherPosition, FVector2D(0.0, 0.0), 0.0,
                             FString::Printf(TEXT("%.0f m / min %.0f m (3D)"), PlacementMeters(FVector::Dist(OtherPosition, P)), PlacementMeters(Asset->DistanceToSimilar)));
        }
        const FBox OtherBounds = Other->GetLocationBounds();
        // Locations of any type are tested here, and boxes that merely touch count as overlapping.
        if (Bounds.IsValid && OtherBounds.IsValid && Bounds.Intersect(OtherBounds))
        {
            // The extent is half the box size, measured from its center.
            const FVector Half = OtherBounds.GetExtent();
            AddPlacementRule(Entry, EPlacementRule::Overlap, OtherBounds.GetCenter(), FVector2D(Half.X, Half.Y), 0.0, TEXT("Current overlap"));
            ++Overlaps;
        }
    }
    // "(3/5)" means three registered now and at most five per pass. The two numbers have different
    // scopes, so the first is not held below the second.
    AddWorldDebugLocationSummary(Entry, TEXT("Amount"), FString::Printf(TEXT("(%d/%d) registry / pass max"), SameType, Asset->MaxAmount));
    AddWorldDebugLocationSummary(Entry, TEXT("Similar min"),
                        Asset->MaxAmount < 2 ? FString(TEXT("Off")) : FString::Printf(TEXT("%.0f m (3D)"), PlacementMeters(Asset->DistanceToSimilar)));

    if (Asset->UseMinDistanceFromCenter)
    {
        const double Minimum = Asset->MinDistanceFromCenter;
        AddWorldDebugLocationSummary(Entry, TEXT("Origin min"), FString::Printf(TEXT("%.0f m (3D)"), PlacementMeters(Minimum)));
        // The sphere of the minimum distance cut at the location's height.
        const double Ring = std::sqrt(FMath::Max(0.0, Minimum * Minimum - P.Z * P.Z));
        // With a minimum of 50000 and the location at Z 30000, the ring radius is the root of
        // 2.5e9 - 0.9e9, which is 40000. When the location's height exceeds the minimum, the clamp
        // to zero keeps the root from giving NaN and the ring shrinks to a point. The label still
        // gives the full 3D distances.
        AddPlacementRule(Entry, EPlacementRule::OriginRing, FVector::ZeroVector, FVector2D(0.0, 0.0), Ring,
                         FString::Printf(TEXT("Origin %.0f m / min %.0f m (3D)"), PlacementMeters(P.Size()), PlacementMeters(Minimum)));
    }
    else
    {
        AddWorldDebugLocationSummary(Entry, TEXT("Origin min"), TEXT("Off"));
    }

    if (Asset->UseTargetDistanceFromStart)
    {
        const double Target = Asset->TargetDistanceFromStart;
        AddWorldDebugLocationSummary(Entry, TEXT("Start target"), FString::Printf(TEXT("%.0f m (XY preference)"), PlacementMeters(Target)));
        TArray<AActor*> Starts;
        // Without a world the list stays empty and is reported below as unavailable.
        if (World) UGameplayStatics::GetAllActorsWithTag(World, FName(TEXT("StartPOI")), Starts);
        // Exactly one tagged actor is needed: with several there is no telling which one the
        // distance should be measured from, so no circle is added.
        if (Starts.Num() == 1)
        {
            const FVector Start = Starts[0]->GetActorLocation();
            // Height is left out, to match the target being a horizontal preference.
            const double DistanceXY = FVector2D(P.X - Start.X, P.Y - Start.Y).Size();
            AddPlacementRule(Entry, EPlacementRule::StartTarget, Start, FVector2D(0.0, 0.0), Target,
                             FString::Printf(TEXT("Start %.0f m / target %.0f m (XY)"), PlacementMeters(DistanceXY), PlacementMeters(Target)));
            Entry.AddFact(TEXT("Current StartPOI"), Starts[0]->GetPathName());
        }
        else
        {
            AddWorldDebugLocationSummary(Entry, TEXT("Start reference"), Starts.IsEmpty() ? TEXT("Unavailable") : TEXT("Multiple tags"));
        }
    }
    else
    {
        AddWorldDebugLocationSummary(Entry, TEXT("Start target"), TEXT("Off"));
    }

    const FVector Up = Location.GetTransform().GetRotation().GetUpVector();
    // The angle between the location's up axis and world up. Rounding can push the dot product
    // slightly past 1, where acos returns NaN, hence the clamp. A dot product of 0.866 gives about
    // 30 degrees.
    const double Slope = FMath::RadiansToDegrees(std::acos(FMath::Clamp(FVector::DotProduct(Up, FVector::UpVector), -1.0, 1.0)));
    AddWorldDebugLocationSummary(Entry, TEXT("Slope / max"), FString::Printf(TEXT("%.1f / %.1f deg"), Slope, Asset->SlopeTolerance));
    AddWorldDebugLocationSummary(Entry, TEXT("Z / min"), Asset->UseMinZ ? FString::Printf(TEXT("%.0f / %.0f m"), PlacementMeters(P.Z), PlacementMeters(Asset->MinZ)) : FString(TEXT("Off")));
    AddWorldDebugLocationSummary(Entry, TEXT("Biomes"), Asset->Biomes.IsEmpty() ? FString(TEXT("Any input biome"))
                                                                        : FString::Printf(TEXT("%d allowed; mask unavailable"), Asset->Biomes.Num()));
    AddWorldDebugLocationSummary(Entry, TEXT("Biome weight"), TEXT(">= 0.1; samples unavailable"));
    // An empty slot is listed as None, so the number of these lines agrees with the count in the
    // summary.
    for (const TObjectPtr<UVoxelFloatMetadata>& Biome : Asset->Biomes)
    {
        const UVoxelFloatMetadata* Metadata = Biome.Get();
        Entry.AddFact(TEXT("Allowed biome"), Metadata ? Metadata->GetPathName() : FString(TEXT("None")));
    }
    // Without valid bounds no overlap was tested and the counter is still 0, so the text says
    // unavailable and not "0 current".
    AddWorldDebugLocationSummary(Entry, TEXT("Bounds overlap"), Bounds.IsValid ? FString::Printf(TEXT("%d current (3D AABB)"), Overlaps) : FString(TEXT("Bounds unavailable")));
    if (Bounds.IsValid)
    {
        const FVector Half = Bounds.GetExtent();
        AddPlacementRule(Entry, EPlacementRule::OwnBounds, Bounds.GetCenter(), FVector2D(Half.X, Half.Y), 0.0, TEXT("Placement bounds (AABB)"));
    }
    AddWorldDebugLocationSummary(Entry, TEXT("Node overrides"), TEXT("Not captured"));
    Entry.AddFact(TEXT("Placement evidence"),
                  TEXT("Current rules only\nMaxAmount applies per pass\nDistances: 3D; start preference: XY\nOrigin ring: selected Z\nPlacement history and node overrides unavailable"));
    // Stays last: a summary line added after this copy would be missing from the facts.
    for (const FRZ_WorldDebugFact& Fact : Entry.Location.LocationRuleSummary) Entry.Facts.Add(Fact);
}
