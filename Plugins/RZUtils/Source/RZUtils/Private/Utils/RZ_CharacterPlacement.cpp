/*
 * Finds places where a pawn can stand, answering with a location or an empty optional.
 * FindFloorPlacement probes downward for a walkable floor, lifts the pawn's centre above it and
 * lets TestCapsuleAtLocation decide whether the body fits. Both check their input first and then
 * build the same query from the pawn's root, so probe and fit test agree on channel and responses.
 * Neither moves the pawn. A separate helper tells whether an object's world is something other
 * than a client.
 */
#include "Utils/RZ_CharacterPlacement.h"

#include "Components/CapsuleComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/CollisionQueryParams.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/Pawn.h"
#include "RZUtilsLog.h"

#include <cmath>

namespace
{
struct FPlacementQuery
{
    UWorld* World = nullptr;
    const UPrimitiveComponent* Root = nullptr;
    ECollisionChannel Channel = ECC_WorldStatic;
    // Simple collision by default. The capsule test uses it as it is; the floor probe sets its own
    // choice on a copy.
    FCollisionQueryParams Params{FName(TEXT("CharacterPlacement")), false};
    FCollisionResponseParams Responses;
};

bool IsPlacementLocationUsable(const FVector& Location)
{
    // Has to come before the maximum: fmax drops a NaN when the other value is a number, so (NaN,
    // 0, 200) would come out as 200 and pass.
    if (!std::isfinite(Location.X) || !std::isfinite(Location.Y) || !std::isfinite(Location.Z)) return false;
    const double Largest = std::fmax(std::fabs(Location.X), std::fmax(std::fabs(Location.Y), std::fabs(Location.Z)));
    return Largest <= RZ_CharacterPlacement::MaxCoordinate;
}

// The pawn's world, root primitive, channel and responses; false when any is missing or the
// profile does not exist.
bool MakePlacementQuery(const APawn* Pawn, const TOptional<FName>& CollisionProfile, FPlacementQuery& Out)
{
    // Turns away null too, and callers rely on that before they use the pawn. On false, Out may be
    // partly filled and must not be used.
    if (!IsValid(Pawn)) return false;
    Out.World = Pawn->GetWorld();
    Out.Root = Cast<UPrimitiveComponent>(Pawn->GetRootComponent());
    if (!Out.World || !Out.Root) return false;
    // Without this the pawn's own body could block the place it is being tested for.
    Out.Params.AddIgnoredActor(Pawn);
    Out.Responses = FCollisionResponseParams(Out.Root->GetCollisionResponseToChannels());
    Out.Channel = Out.Root->GetCollisionObjectType();
    if (CollisionProfile.IsSet())
    {
        // The profile's channel and responses replace the root's set above. An unknown name fails
        // the query instead of falling back to them.
        return UCollisionProfile::GetChannelAndResponseParams(CollisionProfile.GetValue(), Out.Channel, Out.Responses);
    }
    return true;
}

FString PlacementVectorText(const FVector& V)
{
    return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), V.X, V.Y, V.Z);
}

FString PlacementNameOrNone(const UObject* Object)
{
    return Object ? Object->GetName() : FString(TEXT("None"));
}

}

void RZ_CharacterPlacement::GetPlacementCylinder(const APawn* Pawn, float& OutRadius, float& OutHalfHeight)
{
    // Zeroed first, so a root that is no primitive, or has invalid bounds, leaves 0 and 0, which
    // TestCapsuleAtLocation then refuses. Pawn itself must not be null.
    OutRadius = 0.0f;
    OutHalfHeight = 0.0f;
    if (const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Pawn->GetRootComponent()))
    {
        OutRadius = Capsule->GetScaledCapsuleRadius();
        OutHalfHeight = Capsule->GetScaledCapsuleHalfHeight();
        return;
    }
    if (const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Pawn->GetRootComponent()))
    {
        const FBox Bounds = Primitive->GetCollisionBounds();
        if (!Bounds.IsValid) return;
        const FVector Extent = Bounds.GetExtent();
        // The wider side becomes the radius: an extent of (30, 50, 90) gives radius 50 and half
        // height 90.
        OutRadius = static_cast<float>(std::fmax(Extent.X, Extent.Y));
        OutHalfHeight = static_cast<float>(Extent.Z);
    }
}

bool RZ_CharacterPlacement::IsWalkableFloor(const APawn* Pawn, const FHitResult& Hit)
{
    const ACharacter* Character = Cast<ACharacter>(Pawn);
    // A pawn that is no character, or a character without movement, falls through to the fixed
    // limit, where 0.67 allows slopes up to about 48 degrees.
    if (const UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr)
    {
        return Movement->IsWalkable(Hit);
    }
    return Hit.ImpactNormal.Z >= RZ_CharacterPlacement::MinWalkableNormalZ;
}

bool FRZ_FloorSearchExtent::IsValid() const
{
    // The finite checks are needed beside the comparisons, since infinity would pass them.
    return std::isfinite(Above) && Above >= 0.0 && std::isfinite(Below) && Below > 0.0 && std::isfinite(Radius) && Radius >= 0.0;
}

TOptional<FVector> RZ_CharacterPlacement::TestCapsuleAtLocation(const APawn* Pawn, const FVector& Location, TOptional<FName> CollisionProfile)
{
    if (!IsPlacementLocationUsable(Location)) return {};
    FPlacementQuery Query;
    if (!MakePlacementQuery(Pawn, CollisionProfile, Query)) return {};
    float Radius = 0.0f;
    float HalfHeight = 0.0f;
    GetPlacementCylinder(Pawn, Radius, HalfHeight);
    // The half height includes the round caps, so it cannot be less than the radius. A wide, flat
    // root is refused here too: an extent of (50, 50, 20) gives radius 50 and half height 20.
    if (!std::isfinite(Radius) || !std::isfinite(HalfHeight) || Radius <= 0.0f || HalfHeight < Radius)
    {
        UE_LOG(LogRZCharacterPlacement, Warning, TEXT("Invalid capsule: pawn=%s radius=%.1f half-height=%.1f."), *Pawn->GetName(), Radius,
               HalfHeight);
        return {};
    }
    TArray<FOverlapResult> Overlaps;
    // Only the position is hypothetical. The capsule keeps the root's current rotation, so a
    // tilted pawn is tested tilted.
    Query.World->OverlapMultiByChannel(Overlaps, Location, Query.Root->GetComponentQuat(), Query.Channel,
                                       FCollisionShape::MakeCapsule(Radius, HalfHeight), Query.Params, Query.Responses);
    for (const FOverlapResult& Overlap : Overlaps)
    {
        // The multi query also lists components that merely overlap; only a blocking one refuses
        // the place.
        if (!Overlap.bBlockingHit) continue;
        UE_LOG(LogRZCharacterPlacement, Warning, TEXT("Capsule blocked: pawn=%s at %s by %s.%s (complex=%d radius=%.1f half-height=%.1f)."),
               *Pawn->GetName(), *PlacementVectorText(Location), *PlacementNameOrNone(Overlap.GetActor()), *PlacementNameOrNone(Overlap.GetComponent()),
               Query.Params.bTraceComplex ? 1 : 0, Radius, HalfHeight);
        return {};
    }
    return Location;
}

TOptional<FVector> RZ_CharacterPlacement::FindFloorPlacement(const APawn* Pawn, const FVector& Location, const FRZ_FloorSearchExtent& Extent,
                                                            TOptional<FName> CollisionProfile)
{
    if (!IsPlacementLocationUsable(Location) || !Extent.IsValid()) return {};
    FPlacementQuery Query;
    if (!MakePlacementQuery(Pawn, CollisionProfile, Query)) return {};
    float Radius = 0.0f;
    float HalfHeight = 0.0f;
    GetPlacementCylinder(Pawn, Radius, HalfHeight);

    // 2 pi as the single-precision value, so the ring points fall where they always have.
    constexpr double TwoPi = 6.2831854820251465;
    // With a radius of 500 the rings lie at 0, 250 and 500 and hold 1, 8 and 16 points, so at most
    // 25 points are probed. The centre gets a single point because every angle would land on it.
    const int32 Rings = Extent.Radius > 0.0 ? 3 : 1;
    for (int32 Ring = 0; Ring < Rings; ++Ring)
    {
        const int32 Points = Ring == 0 ? 1 : 8 * Ring;
        const double Distance = Ring * (Extent.Radius * 0.5);
        for (int32 Point = 0; Point < Points; ++Point)
        {
            const double Angle = Point * (TwoPi / Points);
            const double X = Location.X + Distance * std::cos(Angle);
            const double Y = Location.Y + Distance * std::sin(Angle);
            const FVector Start(X, Y, Location.Z + Extent.Above);
            const FVector End(X, Y, Location.Z - Extent.Below);
            // A fresh copy for each point, because the retry flips the complex flag and the next
            // point must start again from the pawn's own setting.
            FCollisionQueryParams Params = Query.Params;
            Params.bTraceComplex = Query.Root->bTraceComplexOnMove;
            FHitResult Hit;
            bool bHit = Query.World->LineTraceSingleByChannel(Hit, Start, End, Query.Channel, Params, Query.Responses);
            if (!bHit)
            {
                // A surface may have only simple or only complex collision, so a miss is tried
                // once more with the other kind.
                Params.bTraceComplex = !Params.bTraceComplex;
                bHit = Query.World->LineTraceSingleByChannel(Hit, Start, End, Query.Channel, Params, Query.Responses);
            }
            if (!bHit) continue;
            // A probe that starts inside something has found no surface to stand on. The search
            // goes on to the next point and does not look for a lower floor beneath this one.
            if (Hit.bStartPenetrating || !IsWalkableFloor(Pawn, Hit))
            {
                UE_LOG(LogRZCharacterPlacement, Warning, TEXT("Floor rejected: %s.%s at %s normal=%s penetrating=%d complex=%d."),
                       *PlacementNameOrNone(Hit.GetActor()), *PlacementNameOrNone(Hit.GetComponent()), *PlacementVectorText(Hit.ImpactPoint),
                       *PlacementVectorText(Hit.ImpactNormal), Hit.bStartPenetrating ? 1 : 0, Params.bTraceComplex ? 1 : 0);
                continue;
            }
            // A floor at 100, a half height of 88 and the clearance of 5 put the capsule's centre
            // at 193.
            const FVector Candidate(Hit.ImpactPoint.X, Hit.ImpactPoint.Y, Hit.ImpactPoint.Z + HalfHeight + FloorClearance);
            // Rings run outward, so the first fit is on the nearest ring that has one. A blocked
            // candidate only gives up this point.
            if (TOptional<FVector> Placed = TestCapsuleAtLocation(Pawn, Candidate, CollisionProfile)) return Placed;
        }
    }
    UE_LOG(LogRZCharacterPlacement, Warning, TEXT("No usable floor: pawn=%s at %s above=%.1f below=%.1f channel=%d."), *Pawn->GetName(),
           *PlacementVectorText(Location), Extent.Above, Extent.Below, static_cast<int32>(Query.Channel));
    return {};
}

bool RZ_NetUtils::IsNotPureClient(const UObject* Object)
{
    // Looks one step up only. An object inside a level has that level as its outer, so it gives
    // false even on a server.
    const UWorld* World = Object ? Cast<UWorld>(Object->GetOuter()) : nullptr;
    return World && World->GetNetMode() != NM_Client;
}
