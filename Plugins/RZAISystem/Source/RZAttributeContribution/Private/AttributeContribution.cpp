/*
 * Registers the contribution types for scripts and keeps the running sum behind them. A source
 * builds records with the library's Make and pushes them through ApplyContributionRaw into the
 * aggregate's Active list, where the Id decides whether a record is added, replaces another or is
 * dropped. The aggregate's tick then ages that list, lets sources push again, sums it and calls
 * the responders, in that order. Sources and responders are called as named events so that script
 * overrides run. A source has to be joined to an aggregate first, by AddSource or BeginPlay; until
 * then its pushes go nowhere.
 */
#include "GAS/Contribution/AttributeContribution.h"

#include "GAS/Contribution/AttributeContributionAggregateComponent.h"
#include "GAS/Contribution/AttributeContributionSource.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

DEFINE_LOG_CATEGORY_STATIC(LogRZAttributeContribution, Log, All);

// Scripts can read these fields but not write them, so a script fills a record through
// UAttributeContributionLibrary::Make.
IMPLEMENT_STRUCT(FAttributeContribution)
    .Property("Source", &FAttributeContribution::Source, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Id", &FAttributeContribution::Id, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Amount", &FAttributeContribution::Amount, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("AmountDecayPerSecond", &FAttributeContribution::AmountDecayPerSecond, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SecondsRemaining", &FAttributeContribution::SecondsRemaining, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SecondsDurationInitial", &FAttributeContribution::SecondsDurationInitial, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

// Responders carries no script flag, unlike Sources. RemoveContribution is not registered either:
// scripts remove contributions through a source's Clear functions.
IMPLEMENT_CLASS(UAttributeContributionAggregateComponent)
    .Property("Sources", &ThisClass::Sources, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_InstancedReference)
    .Property("Responders", &ThisClass::Responders, CPF_Edit | CPF_InstancedReference)
    .Function("AddContribution", &ThisClass::AddContribution, FUNC_BlueprintCallable, {"Contribution"})
    .Function("AddSource", &ThisClass::AddSource, FUNC_BlueprintCallable, {"Source"})
    .Function("AddResponder", &ThisClass::AddResponder, FUNC_BlueprintCallable, {"Responder"})
    .Function("GetActiveContributions", &ThisClass::GetActiveContributions, FUNC_BlueprintCallable | FUNC_Const)
    .Function("HasContribution", &ThisClass::HasContribution, FUNC_BlueprintCallable | FUNC_Const, {"Id"});

namespace
{
// The source's own operations, for its script code.
constexpr EFunctionFlags SourceFunctionFlags = FUNC_BlueprintCallable | FUNC_Protected | FUNC_Const;
}

// The event names here must match the names that OnInitialized and Tick pass to
// ProcessEventWithArgs. AggregateComponent has no script flag; script code gets it from
// GetAggregateComponent.
IMPLEMENT_CLASS(UAttributeContributionSource)
    .Property("ContributionId", &ThisClass::ContributionId, CPF_Edit)
    .Property("bShouldTick", &ThisClass::bShouldTick, CPF_Edit | CPF_BlueprintVisible)
    .Property("AggregateComponent", &ThisClass::AggregateComponent, CPF_None)
    .Function("ApplyContribution", &ThisClass::ApplyContribution, SourceFunctionFlags, {"Amount", "DecayRate"})
    .Function("ApplyContributionWithDuration", &ThisClass::ApplyContributionWithDuration, SourceFunctionFlags, {"Amount", "Seconds", "DecayRate"})
    .Function("ApplyContributionMomentarily", &ThisClass::ApplyContributionMomentarily, SourceFunctionFlags, {"Amount"})
    .Function("ApplyContributionRaw", &ThisClass::ApplyContributionRaw, SourceFunctionFlags, {"Contribution"})
    .Function("ClearContribution", &ThisClass::ClearContribution, SourceFunctionFlags)
    .Function("ClearContributionId", &ThisClass::ClearContributionId, SourceFunctionFlags, {"Id"})
    .Function("GetAggregateComponent", &ThisClass::GetAggregateComponent, SourceFunctionFlags)
    .Function("GetOwningActor", &ThisClass::GetOwningActor, SourceFunctionFlags)
    .Event("OnInitialized", &ThisClass::OnInitialized_Implementation)
    .Event("Tick", &ThisClass::Tick_Implementation, FUNC_None, {"DeltaTime"});

IMPLEMENT_CLASS(UAttributeContributionResponder)
    .Event("Initialize", &ThisClass::Initialize_Implementation, FUNC_None, {"Component"})
    .Event("Respond", &ThisClass::Respond_Implementation, FUNC_None, {"AttributeValue"});

IMPLEMENT_CLASS(UAttributeContributionLibrary)
    .Function("Make", &ThisClass::Make, FUNC_BlueprintCallable | FUNC_Static, {"Source", "Id", "Amount", "AmountDecayPerSecond", "SecondsDuration"});

namespace
{
// "Threat" and "threat" are one Id, so they share one slot in Active.
bool ContributionIdsEqual(const FString& A, const FString& B)
{
    return A.Equals(B, ESearchCase::IgnoreCase);
}
}

// ---- Aggregate.

UAttributeContributionAggregateComponent::UAttributeContributionAggregateComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

// The index holds only until Active next changes: removal moves the last entry and each tick
// rebuilds the list.
int32 UAttributeContributionAggregateComponent::FindContribution(const FString& Id) const
{
    return Active.IndexOfByPredicate([&Id](const FAttributeContribution& Contribution) { return ContributionIdsEqual(Contribution.Id, Id); });
}

// Keeps one entry per Id. The comparison uses the amount as decayed so far: an entry that began at
// 4.0 and is down to 0.9 gives way to a new 1.0, while at 4.0 it would make the new one vanish,
// duration included.
void UAttributeContributionAggregateComponent::AddContribution(const FAttributeContribution& Contribution)
{
    const int32 Index = FindContribution(Contribution.Id);
    if (Index == INDEX_NONE)
    {
        Active.Add(Contribution);
        return;
    }
    // An equal amount refreshes the lifetime and decay.
    if (Active[Index].Amount > Contribution.Amount) return;
    Active[Index] = Contribution;
}

bool UAttributeContributionAggregateComponent::RemoveContribution(const FString& Id)
{
    const int32 Index = FindContribution(Id);
    if (Index == INDEX_NONE) return false;
    // The order of Active carries no meaning, since lookups go by Id and the sum takes the whole
    // list, so the cheap removal will do.
    Active.RemoveAtSwap(Index);
    return true;
}

void UAttributeContributionAggregateComponent::AddSource(UAttributeContributionSource* Source)
{
    const AActor* Owner = GetOwner();
    if (!Source || !Owner || !Owner->HasAuthority()) return;
    Sources.Add(Source);
    // Must be set before OnInitialized, because the source may apply contributions there and
    // ApplyContributionRaw drops them while this is null.
    Source->AggregateComponent = this;
    Source->OnInitialized();
}

void UAttributeContributionAggregateComponent::AddResponder(UAttributeContributionResponder* Responder)
{
    const AActor* Owner = GetOwner();
    if (!Responder || !Owner || !Owner->HasAuthority()) return;
    Responders.Add(Responder);
    Responder->Initialize(this);
}

void UAttributeContributionAggregateComponent::BeginPlay()
{
    Super::BeginPlay();
    const AActor* Owner = GetOwner();
    // Without authority the tick is off, so nothing decays, no source ticks, no responder is
    // called and LastSum stays 0.
    if (!Owner || !Owner->HasAuthority())
    {
        SetComponentTickEnabled(false);
        PrimaryComponentTick.bCanEverTick = false;
        return;
    }
    // Sources already in the list did not necessarily come through AddSource, so they get their
    // aggregate and their event here.
    for (UAttributeContributionSource* Source : Sources)
    {
        if (!IsValid(Source)) continue;
        Source->AggregateComponent = this;
        Source->OnInitialized();
    }
}

void UAttributeContributionAggregateComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);

    // Survivors are collected in Scratch and swapped in, which avoids removing from Active while
    // walking it.
    Scratch.Reset();
    for (FAttributeContribution& Contribution : Active)
    {
        // With an amount of 2.0, a decay of 0.5 and a frame of 0.1 seconds, 1.95 is left. The
        // decay runs before the check below, so an amount that reaches 0 in this frame is no
        // longer summed.
        if (Contribution.AmountDecayPerSecond > 0.0) Contribution.Amount -= Contribution.AmountDecayPerSecond * DeltaTime;
        // Written as a negated comparison so that a NaN amount is dropped as well.
        if (!(Contribution.Amount > 0.0)) continue;
        // The initial duration picks the mode and is not counted down; a negative one skips expiry
        // altogether.
        if (Contribution.SecondsDurationInitial >= 0.0)
        {
            Contribution.SecondsRemaining -= DeltaTime;
            if (!(Contribution.SecondsRemaining > 0.0)) continue;
        }
        Scratch.Add(Contribution);
    }
    Swap(Active, Scratch);

    // Sources may add contributions here; they count in this frame's sum.
    for (int32 Index = 0; Index < Sources.Num(); ++Index)
    {
        // Tick can run script code that calls AddSource and grows the array, so the loop goes by
        // index and reads Num again on each pass. A source added this way is reached in the same
        // frame.
        UAttributeContributionSource* Source = Sources[Index];
        if (IsValid(Source) && Source->bShouldTick) Source->Tick(DeltaTime);
    }

    double Sum = 0.0;
    for (const FAttributeContribution& Contribution : Active)
    {
        // Entries added since the aging pass have not been checked yet; one with a negative amount
        // must not lower the sum.
        if (Contribution.Amount > 0.0) Sum += Contribution.Amount;
    }
    // The sum and the snapshot are stored before the responders run, so a responder that changes
    // Active does not alter this frame's figures.
    LastSum = Sum;
    Snapshot = Active;
    for (int32 Index = 0; Index < Responders.Num(); ++Index)
    {
        // Called every frame, also with a sum of 0, so a responder hears when the last
        // contribution is gone.
        if (UAttributeContributionResponder* Responder = Responders[Index]) Responder->Respond(Sum);
    }
}

// ---- Sources and responders.

AActor* UAttributeContributionSource::GetOwningActor() const
{
    // Null until the source has joined an aggregate.
    return AggregateComponent ? AggregateComponent->GetOwner() : nullptr;
}

void UAttributeContributionSource::OnInitialized()
{
    // Goes through the event by name so that a script override is found;
    // OnInitialized_Implementation is the native default.
    ProcessEventWithArgs(this, TEXT("OnInitialized"));
}

void UAttributeContributionSource::Tick(float DeltaTime)
{
    ProcessEventWithArgs(this, TEXT("Tick"), DeltaTime);
}

FAttributeContribution UAttributeContributionSource::MakeOwn(double Amount, double DecayRate, double Seconds) const
{
    // The cast is needed because the Apply functions are const while the record refers to a
    // non-const source.
    return UAttributeContributionLibrary::Make(const_cast<UAttributeContributionSource*>(this), ContributionId, Amount, DecayRate, Seconds);
}

void UAttributeContributionSource::ApplyContribution(double Amount, double DecayRate) const
{
    ApplyContributionRaw(MakeOwn(Amount, DecayRate, -1.0));
}

void UAttributeContributionSource::ApplyContributionWithDuration(double Amount, double Seconds, double DecayRate) const
{
    // Mind the order: this function takes the seconds before the decay rate, MakeOwn takes them
    // after it.
    ApplyContributionRaw(MakeOwn(Amount, DecayRate, Seconds));
}

// A duration of 0 survives until the next aging pass, which takes it to minus the frame time and
// drops it. Added from a source's Tick, it comes after that pass and is summed once; added between
// ticks, it is gone before the sum. It shares ContributionId with the source's other pushes, so a
// larger amount replaces a lasting one instead of adding to it.
void UAttributeContributionSource::ApplyContributionMomentarily(double Amount) const
{
    ApplyContributionRaw(MakeOwn(Amount, -1.0, 0.0));
}

// The other Apply functions end here. The record's own Id is used, so a source can also push under
// an Id that is not its ContributionId.
void UAttributeContributionSource::ApplyContributionRaw(const FAttributeContribution& Contribution) const
{
    if (Contribution.Id.IsEmpty())
    {
        UE_LOG(LogRZAttributeContribution, Error, TEXT("ApplyContribution was called without ContributionId set for %s"), *GetName());
        return;
    }
    if (AggregateComponent) AggregateComponent->AddContribution(Contribution);
}

// Removes the entry whichever source pushed it, as only the Id is compared. An Id that is not in
// the list changes nothing.
void UAttributeContributionSource::ClearContributionId(const FString& Id) const
{
    if (Id.IsEmpty())
    {
        UE_LOG(LogRZAttributeContribution, Error, TEXT("ClearContribution was called without ContributionId set for %s"), *GetName());
        return;
    }
    if (IsValid(AggregateComponent)) AggregateComponent->RemoveContribution(Id);
}

void UAttributeContributionResponder::Initialize(UAttributeContributionAggregateComponent* Component)
{
    ProcessEventWithArgs(this, TEXT("Initialize"), Component);
}

void UAttributeContributionResponder::Respond(double AttributeValue)
{
    ProcessEventWithArgs(this, TEXT("Respond"), AttributeValue);
}

FAttributeContribution UAttributeContributionLibrary::Make(UAttributeContributionSource* Source, const FString& Id, double Amount,
                                                           double AmountDecayPerSecond, double SecondsDuration)
{
    FAttributeContribution Contribution;
    Contribution.Source = Source;
    Contribution.Id = Id;
    Contribution.Amount = Amount;
    Contribution.AmountDecayPerSecond = AmountDecayPerSecond;
    Contribution.SecondsRemaining = SecondsDuration;
    // SecondsRemaining counts down while this one stays as given: with 3.0 and frames of 1 second,
    // the remaining time goes 2, 1, 0 and the third aging pass drops the record.
    Contribution.SecondsDurationInitial = SecondsDuration;
    return Contribution;
}
