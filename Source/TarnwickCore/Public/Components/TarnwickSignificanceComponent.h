#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Math/Transform.h"

enum class ESignificanceLevel : uint8
{
    LowSignificance = 0,
    MediumSignificance = 1,
    HighSignificance = 2,
};
DECLARE_ENUM(ESignificanceLevel)

enum class EWasRecentlyRenderedBehaviour : uint8
{
    None = 0,
    ForceHighest = 1,
    PreventLowest = 2,
};
DECLARE_ENUM(EWasRecentlyRenderedBehaviour)

DECLARE_MULTICAST_DELEGATE(FOnSignificanceBandEntered);

// Sorts its owner into low, medium or high significance by its distance to the viewer and raises an
// event when the band changes. The bands are (value, maximum distance): (2, High), (1, Medium),
// (0, Low) thresholds.
class UTarnwickSignificanceComponent : public UActorComponent
{
    DECLARE_CLASS(UTarnwickSignificanceComponent, UActorComponent)

public:
    UTarnwickSignificanceComponent() = default;

    void BeginPlay() override;

    // The significance function for one viewpoint: the value of the owner's band.
    float CalculateSignificance(const UObject* ManagedObject, const FTransform& Viewpoint) const;
    // The band value at a distance, given whether the owner was rendered within the last 0.2 s and
    // whether it is a player's pawn seen by a network client.
    float SignificanceForDistance(double Distance, bool bRecentlyRendered, bool bClientPlayerPawn) const;
    // The post-significance function: stores a new value and raises the band's event.
    void PostSignificance(const UObject* ManagedObject, float OldSignificance, float NewSignificance, bool bFinal);

    // Handler of the owner's destruction; the registration itself goes with EndPlay.
    void UnregisterSignificanceComponent(AActor* DestroyedActor) {}

    ESignificanceLevel GetSignificanceLevel() const { return SignificanceLevel; }
    float GetCurrentSignificance() const { return CurrentSignificance; }
    int32 GetNumBands() const { return NumBands; }

    FOnSignificanceBandEntered OnEnterLowTreshold;
    FOnSignificanceBandEntered OnEnterMediumTreshold;
    FOnSignificanceBandEntered OnEnterHighTreshold;

    ESignificanceLevel SignificanceLevel = ESignificanceLevel::LowSignificance;
    float LowSignificanceThreshold = 8000.0f;
    float MediumSignificanceThreshold = 5000.0f;
    float HighSignificanceThreshold = 2500.0f;
    EWasRecentlyRenderedBehaviour ShouldRecentlyRenderedAlterSignificance = EWasRecentlyRenderedBehaviour::None;
    float RenderThreshold = 10000.0f;

private:
    struct FBand
    {
        float Value = 0.0f;
        float MaxDistance = 0.0f;
    };

    float CurrentSignificance = -1.0f;
    FBand Bands[3];
    int32 NumBands = 0;
};
