#pragma once

#include "CoreMinimal.h"
#include "GAS/Contribution/AttributeContribution.h"
#include "UObject/Object.h"

class AActor;
class UAttributeContributionAggregateComponent;

// Something that pushes an actor's summed value up under its own Id. Scripts derive sources and
// override OnInitialized and Tick.
class UAttributeContributionSource : public UObject
{
    DECLARE_CLASS(UAttributeContributionSource, UObject)

public:
    UAttributeContributionSource() = default;

    UAttributeContributionAggregateComponent* GetAggregateComponent() const { return AggregateComponent; }
    AActor* GetOwningActor() const;

    // Raised when the source joins an aggregate, and every frame while bShouldTick.
    void OnInitialized();
    void Tick(float DeltaTime);
    virtual void OnInitialized_Implementation() {}
    virtual void Tick_Implementation(float DeltaTime) {}

    // ---- For the source's own code.
    void ApplyContribution(double Amount, double DecayRate) const;
    void ApplyContributionWithDuration(double Amount, double Seconds, double DecayRate) const;
    // Counts only in the frame in which a source's Tick adds it.
    void ApplyContributionMomentarily(double Amount) const;
    void ApplyContributionRaw(const FAttributeContribution& Contribution) const;
    void ClearContribution() const { ClearContributionId(ContributionId); }
    void ClearContributionId(const FString& Id) const;

    FString ContributionId;
    bool bShouldTick = false;
    TObjectPtr<UAttributeContributionAggregateComponent> AggregateComponent;

private:
    FAttributeContribution MakeOwn(double Amount, double DecayRate, double Seconds) const;
};

// Turns the summed value into gameplay; scripts derive responders.
class UAttributeContributionResponder : public UObject
{
    DECLARE_CLASS(UAttributeContributionResponder, UObject)

public:
    UAttributeContributionResponder() = default;

    void Initialize(UAttributeContributionAggregateComponent* Component);
    void Respond(double AttributeValue);
    virtual void Initialize_Implementation(UAttributeContributionAggregateComponent* Component) {}
    virtual void Respond_Implementation(double AttributeValue) {}
};

class UAttributeContributionLibrary : public UObject
{
    DECLARE_CLASS(UAttributeContributionLibrary, UObject)

public:
    UAttributeContributionLibrary() = default;
    // A contribution whose remaining and initial durations are both SecondsDuration.
    static FAttributeContribution Make(UAttributeContributionSource* Source, const FString& Id, double Amount, double AmountDecayPerSecond,
                                       double SecondsDuration);
};
