#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GAS/Contribution/AttributeContribution.h"

class UAttributeContributionResponder;
class UAttributeContributionSource;

// The per-actor sum of timed and decaying contributions. Every frame, on the owner's authority only,
// it decays and expires its contributions, ticks the sources that ask for it, sums what is left and
// hands the sum to its responders. Nothing here replicates.
class UAttributeContributionAggregateComponent : public UActorComponent
{
    DECLARE_CLASS(UAttributeContributionAggregateComponent, UActorComponent)

public:
    UAttributeContributionAggregateComponent();

    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // Adds a contribution, or replaces the one with its Id unless that one's amount is larger.
    void AddContribution(const FAttributeContribution& Contribution);
    // On authority: the source joins this aggregate (its OnInitialized is raised).
    void AddSource(UAttributeContributionSource* Source);
    // On authority: the responder is told of the sum every frame (its Initialize is raised once).
    void AddResponder(UAttributeContributionResponder* Responder);
    TArray<FAttributeContribution> GetActiveContributions() const { return Active; }
    bool HasContribution(const FString& Id) const { return FindContribution(Id) != INDEX_NONE; }
    // Removes the contribution with that Id (the last one takes its place); false when none.
    bool RemoveContribution(const FString& Id);
    // The copy of the contributions taken each frame after decay (read by the debugger).
    const TArray<FAttributeContribution>& GetContributionSnapshot() const { return Snapshot; }
    // The sum handed to the responders in the last frame.
    double GetLastSum() const { return LastSum; }

    TArray<TObjectPtr<UAttributeContributionSource>> Sources;
    TArray<TObjectPtr<UAttributeContributionResponder>> Responders;

private:
    int32 FindContribution(const FString& Id) const;

    TArray<FAttributeContribution> Active;
    TArray<FAttributeContribution> Scratch;
    TArray<FAttributeContribution> Snapshot;
    double LastSum = 0.0;
};
