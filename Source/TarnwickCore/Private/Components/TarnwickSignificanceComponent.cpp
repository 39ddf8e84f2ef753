/*
 * Turns the distance between the owner and a viewpoint into a significance of 0, 1 or 2, and
 * announces when that value changes. BeginPlay builds the distance bands from the thresholds, and
 * CalculateSignificance reads them through SignificanceForDistance. The caller then hands the
 * result to PostSignificance, which stores it, sets the level and broadcasts the matching event.
 * Until BeginPlay has run there are no bands and the significance is 0.
 */
#include "Components/TarnwickSignificanceComponent.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Pawn.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ESignificanceLevel)
    .Value("LowSignificance", ESignificanceLevel::LowSignificance)
    .Value("MediumSignificance", ESignificanceLevel::MediumSignificance)
    .Value("HighSignificance", ESignificanceLevel::HighSignificance);

IMPLEMENT_ENUM(EWasRecentlyRenderedBehaviour)
    .Value("None", EWasRecentlyRenderedBehaviour::None)
    .Value("ForceHighest", EWasRecentlyRenderedBehaviour::ForceHighest)
    .Value("PreventLowest", EWasRecentlyRenderedBehaviour::PreventLowest);

IMPLEMENT_CLASS(UTarnwickSignificanceComponent)
    .Property("SignificanceLevel", &ThisClass::SignificanceLevel, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("LowSignificanceThreshold", &ThisClass::LowSignificanceThreshold, CPF_Edit)
    .Property("MediumSignificanceThreshold", &ThisClass::MediumSignificanceThreshold, CPF_Edit)
    .Property("HighSignificanceThreshold", &ThisClass::HighSignificanceThreshold, CPF_Edit)
    .Property("ShouldRecentlyRenderedAlterSignificance", &ThisClass::ShouldRecentlyRenderedAlterSignificance, CPF_Edit)
    .Property("RenderThreshold", &ThisClass::RenderThreshold, CPF_Edit)
    .Function("UnregisterSignificanceComponent", &ThisClass::UnregisterSignificanceComponent, FUNC_None, {"DestroyedActor"});

void UTarnwickSignificanceComponent::BeginPlay()
{
    Super::BeginPlay();
    // The order matters: SignificanceForDistance takes the first band as the highest and the last
    // as the lowest. The thresholds are copied, so changing them later does not move the bands.
    const FBand Added[] = {{2.0f, HighSignificanceThreshold}, {1.0f, MediumSignificanceThreshold}, {0.0f, LowSignificanceThreshold}};
    for (const FBand& Band : Added)
    {
        // The bound keeps a repeated BeginPlay from writing past the three bands.
        if (NumBands < 3) Bands[NumBands++] = Band;
    }
    // The engine stand-in has no significance manager to register the owner with; whoever drives
    // significance calls CalculateSignificance and PostSignificance.
}

float UTarnwickSignificanceComponent::CalculateSignificance(const UObject* ManagedObject, const FTransform& Viewpoint) const
{
    const AActor* Owner = GetOwner();
    // An object other than the owner gets 0, the same value as the lowest band.
    if (!Owner || ManagedObject != Owner) return 0.0f;
    const double Distance = FVector::Dist(Owner->GetActorLocation(), Viewpoint.GetTranslation());
    const UWorld* World = GetWorld();
    const APawn* Pawn = Cast<APawn>(Owner);
    const bool bClientPlayerPawn = World && World->GetNetMode() == NM_Client && Pawn && Pawn->IsPlayerControlled();
    // Nothing is rendered by the engine stand-in, so no owner counts as recently rendered.
    return SignificanceForDistance(Distance, false, bClientPlayerPawn);
}

float UTarnwickSignificanceComponent::SignificanceForDistance(double Distance, bool bRecentlyRendered, bool bClientPlayerPawn) const
{
    if (NumBands == 0) return 0.0f;
    // On a client, a pawn controlled by a player keeps the highest value at any distance.
    if (bClientPlayerPawn) return Bands[0].Value;
    int32 UsedBands = NumBands;
    if (bRecentlyRendered && Distance < RenderThreshold)
    {
        if (ShouldRecentlyRenderedAlterSignificance == EWasRecentlyRenderedBehaviour::ForceHighest) return Bands[0].Value;
        // Dropping the last band makes the medium one the floor, so an owner beyond its limit gets
        // 1 instead of 0.
        if (ShouldRecentlyRenderedAlterSignificance == EWasRecentlyRenderedBehaviour::PreventLowest && UsedBands > 1) --UsedBands;
    }
    const FBand& LastBand = Bands[UsedBands - 1];
    if (Distance >= LastBand.MaxDistance) return LastBand.Value;
    for (int32 Index = 0; Index < UsedBands; ++Index)
    {
        // Limits are inclusive. With limits of 1000, 3000 and 6000, a distance of 1000 gives 2,
        // 2000 gives 1 and 5000 gives 0.
        if (Bands[Index].MaxDistance >= Distance) return Bands[Index].Value;
    }
    return LastBand.Value;
}

void UTarnwickSignificanceComponent::PostSignificance(const UObject* ManagedObject, float OldSignificance, float NewSignificance, bool bFinal)
{
    // The exact float comparisons here and below work because the band values are the whole
    // numbers 0, 1 and 2. Any other value is stored but changes no level and sends no event.
    if (bFinal || ManagedObject != GetOwner() || NewSignificance == CurrentSignificance) return;
    CurrentSignificance = NewSignificance;
    const FString OwnerName = GetOwner() ? GetOwner()->GetName() : FString(TEXT("None"));
    if (NewSignificance == 0.0f)
    {
        // The level is set before the broadcast, so listeners already read the new one.
        SignificanceLevel = ESignificanceLevel::LowSignificance;
        OnEnterLowTreshold.Broadcast();
        UE_LOG(LogRZSignificance, VeryVerbose, TEXT("Entered LOW significance: %s"), *OwnerName);
    }
    else if (NewSignificance == 1.0f)
    {
        SignificanceLevel = ESignificanceLevel::MediumSignificance;
        OnEnterMediumTreshold.Broadcast();
        UE_LOG(LogRZSignificance, VeryVerbose, TEXT("Entered MEDIUM significance: %s"), *OwnerName);
    }
    else if (NewSignificance == 2.0f)
    {
        SignificanceLevel = ESignificanceLevel::HighSignificance;
        OnEnterHighTreshold.Broadcast();
        UE_LOG(LogRZSignificance, VeryVerbose, TEXT("Entered HIGH significance: %s"), *OwnerName);
    }
}
