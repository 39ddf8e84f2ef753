/*
 * Runs search areas: hidden trigger spheres at a precise spot, shown on the map only as a wider,
 * shifted hint circle. A request spawns a local actor, records it under a new handle and then
 * initialises it, which places the hint, sizes the trigger and registers the pin. The first
 * player-controlled character to overlap resolves the area: the actor reports to the subsystem,
 * which drops the handle and broadcasts, then the request's own callback runs and the actor
 * destroys itself. Cancelling removes the handle first and destroys the actor without resolving
 * it.
 */
#include "Search/RZ_SearchAreaSubsystem.h"

#include "Components/SphereComponent.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "Map/Markers/RZ_GameMarkerPayloads.h"
#include "Math/RandomStream.h"
#include "RZ_WorldSeedSubsystem.h"
#include "StructUtils/InstancedStruct.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_SearchAreaHandle)
    .Property("Id", &ThisStruct::Id, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

// TriggerRadius sizes the sphere around PreciseLocation, while HintRadius limits how far the pin
// may be shifted and is also the size of the circle shown. The two are independent.
IMPLEMENT_STRUCT(FRZ_SearchAreaRequest)
    .Property("PreciseLocation", &ThisStruct::PreciseLocation, CPF_Edit | CPF_BlueprintVisible)
    .Property("TriggerRadius", &ThisStruct::TriggerRadius, CPF_Edit | CPF_BlueprintVisible)
    .Property("HintRadius", &ThisStruct::HintRadius, CPF_Edit | CPF_BlueprintVisible)
    .Property("HintPinRequest", &ThisStruct::HintPinRequest, CPF_Edit | CPF_BlueprintVisible)
    .Property("RevealedPinRequest", &ThisStruct::RevealedPinRequest, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_SearchAreaSubsystem)
    .Property("OnSearchAreaResolved", &ThisClass::OnSearchAreaResolved, CPF_BlueprintAssignable)
    .Property("OnSearchAreaCanceled", &ThisClass::OnSearchAreaCanceled, CPF_BlueprintAssignable)
    .Function("Get", &ThisClass::Get, FUNC_BlueprintCallable | FUNC_Static, {"WorldContextObject"})
    .Function("RequestSearchArea", &ThisClass::RequestSearchArea, FUNC_BlueprintCallable, {"Request"})
    .Function("CancelSearchArea", &ThisClass::CancelSearchArea, FUNC_BlueprintCallable, {"Handle"})
    .Function("IsSearchAreaActive", &ThisClass::IsSearchAreaActive, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Handle"})
    .Function("GetActiveSearchAreaCount", &ThisClass::GetActiveSearchAreaCount, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

IMPLEMENT_CLASS(ARZ_SearchAreaActor)
    .Property("SphereComponent", &ThisClass::SphereComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("MarkerRegistrar", &ThisClass::MarkerRegistrar, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Subsystem", &ThisClass::Subsystem, CPF_Transient)
    .Function("OnOverlapBegin", &ThisClass::OnOverlapBegin, FUNC_None,
              {"OverlappedComponent", "OtherActor", "OtherComp", "OtherBodyIndex", "bFromSweep", "SweepResult"});

// Static, so worlds in the same process share the counter and their handles do not collide. It is
// raised before use, making the first Id 1.
int32 URZ_SearchAreaSubsystem::NextHandleId = 0;

URZ_SearchAreaSubsystem* URZ_SearchAreaSubsystem::Get(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<URZ_SearchAreaSubsystem>() : nullptr;
}

// Not created on network clients, so Get returns null there and callers must test for it.
bool URZ_SearchAreaSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    return Super::ShouldCreateSubsystem(Outer) && World && World->IsGameWorld() && World->GetNetMode() != NM_Client;
}

void URZ_SearchAreaSubsystem::Deinitialize()
{
    // Only the bookkeeping is dropped; no cancel event is broadcast for areas still active at
    // shutdown.
    ActiveAreas.Empty();
    Super::Deinitialize();
}

// The caller gets a numbered handle even when there is no world or the spawn fails. Such a handle
// is never recorded, so IsSearchAreaActive and CancelSearchArea both return false for it.
FRZ_SearchAreaHandle URZ_SearchAreaSubsystem::RequestSearchArea(const FRZ_SearchAreaRequest& Request)
{
    FRZ_SearchAreaHandle Handle;
    Handle.Id = ++NextHandleId;
    UWorld* World = GetWorld();
    if (!World) return Handle;

    FActorSpawnParameters Params;
    // A precise spot inside other geometry must not block the spawn, so collision is ignored.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    Params.ObjectFlags = RF_Transient;
    Params.NameMode = ESpawnActorNameMode::Requested;
    const FTransform Placement(FQuat::Identity, Request.PreciseLocation);
    ARZ_SearchAreaActor* Actor = Cast<ARZ_SearchAreaActor>(World->SpawnActor(ARZ_SearchAreaActor::StaticClass(), &Placement, Params));
    if (!Actor) return Handle;

    // Recorded before the trigger is sized: a player already inside resolves the area during its
    // initialisation, and must find it here to report it.
    ActiveAreas.Add(Handle, Actor);
    Actor->InitializeSearchArea(Request, Handle, this);
    return Handle;
}

// Returns true once per recorded handle; a repeated cancel, or one after resolution, finds no
// entry and returns false without an event. The entry goes before the broadcast, so listeners
// already see the area as inactive. If the actor is already gone, the entry is still removed and
// the event still sent.
bool URZ_SearchAreaSubsystem::CancelSearchArea(FRZ_SearchAreaHandle Handle)
{
    TWeakObjectPtr<ARZ_SearchAreaActor> Actor;
    if (ActiveAreas.IsEmpty() || !ActiveAreas.RemoveAndCopyValue(Handle, Actor)) return false;
    if (ARZ_SearchAreaActor* Live = Actor.Get(); Live && !Live->IsActorBeingDestroyed()) Live->Destroy();
    OnSearchAreaCanceled.Broadcast(Handle);
    return true;
}

bool URZ_SearchAreaSubsystem::IsSearchAreaActive(FRZ_SearchAreaHandle Handle) const
{
    if (!Handle.IsValid() || ActiveAreas.IsEmpty()) return false;
    return ActiveAreas.Contains(Handle);
}

void URZ_SearchAreaSubsystem::HandleResolvedInternal(FRZ_SearchAreaHandle Handle, AActor* ResolvedBy)
{
    // Removing and testing in one step ensures a handle is reported as resolved at most once, and
    // that listeners querying it during the broadcast find it inactive.
    if (ActiveAreas.Remove(Handle) == 0)
    {
        UE_LOG(LogRZ_SearchAreaSubsystem, Warning, TEXT("URZ_SearchAreaSubsystem::HandleResolvedInternal called with invalid Id %d"), Handle.Id);
        return;
    }
    OnSearchAreaResolved.Broadcast(Handle, ResolvedBy);
}

ARZ_SearchAreaActor::ARZ_SearchAreaActor()
{
    PrimaryActorTick.bCanEverTick = false;
    bReplicates = false;
    SphereComponent = CreateDefaultSubobject<USphereComponent>(TEXT("SphereComponent"));
    SphereComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    // All channels are cleared first and pawns enabled after; in the opposite order the pawn
    // response would be wiped and the trigger would never fire.
    SphereComponent->SetCollisionResponseToAllChannels(ECR_Ignore);
    SphereComponent->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
    SphereComponent->SetGenerateOverlapEvents(true);
    RootComponent = SphereComponent.Get();
    MarkerRegistrar = CreateDefaultSubobject<URZ_MarkerRegistrarComponent>(TEXT("MarkerRegistrar"));
    // The pin's place and radius are unknown until InitializeSearchArea runs, which registers the
    // marker itself.
    MarkerRegistrar->AutoRegisterMarker = false;
}

// Derives the shifted hint centre from the location and world seed alone, so the same inputs give
// the same hint each time. The shift never exceeds Radius, so a circle of that radius around the
// result still contains the precise spot.
FVector ARZ_SearchAreaActor::ComputeHintLocation(const FVector& Precise, float Radius, int32 WorldSeed)
{
    // Written as a negation so that NaN, as well as zero and negative radii, returns the precise
    // location unshifted.
    if (!(Radius > 0.0f)) return Precise;
    // Rounding to whole units absorbs tiny differences: X values of 100.2 and 100.4 both become
    // 100 and give the same seed.
    const FIntVector Rounded(FMath::RoundToInt32(Precise.X), FMath::RoundToInt32(Precise.Y), FMath::RoundToInt32(Precise.Z));
    // The sum is unsigned so that overflow wraps in a defined way.
    const uint32 Seed = GetTypeHash(Rounded) + static_cast<uint32>(WorldSeed);
    const FRandomStream Stream(static_cast<int32>(Seed));
    // The first draw sets the angle and the second the distance; swapping them would move every
    // hint for a given seed.
    const float Angle = Stream.GetFraction() * (2.0f * static_cast<float>(UE_PI));
    // The square root spreads points evenly over the disc. With Radius 1000, a draw of 0.25 gives
    // 500, so a quarter of the points fall in the inner half-radius circle, which has a quarter of
    // the area. Without it they would crowd the centre.
    const float Distance = FMath::Sqrt(Stream.GetFraction()) * Radius;
    const float OffsetX = FMath::Cos(Angle) * Distance;
    const float OffsetY = FMath::Sin(Angle) * Distance;
    return FVector(Precise.X + OffsetX, Precise.Y + OffsetY, Precise.Z);
}

void ARZ_SearchAreaActor::InitializeSearchArea(const FRZ_SearchAreaRequest& Request, FRZ_SearchAreaHandle InHandle, URZ_SearchAreaSubsystem* InSubsystem)
{
    // All request data is copied before the sphere is resized, because an overlap raised by that
    // call runs OnOverlapBegin, which needs Handle, Subsystem and OnResolved.
    PreciseLocation = Request.PreciseLocation;
    TriggerRadius = Request.TriggerRadius;
    HintRadius = Request.HintRadius;
    HintPinRequest = Request.HintPinRequest;
    RevealedPinRequest = Request.RevealedPinRequest;
    OnResolved = Request.OnResolved;
    Handle = InHandle;
    Subsystem = InSubsystem;

    // The hint is placed before the trigger is sized: an area resolved at once needs nothing more.
    HintLocation = ComputeHintLocation(PreciseLocation, HintRadius, URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed());
    // Passing true updates overlaps at once, so a player already standing inside can resolve and
    // destroy the area within this call.
    SphereComponent->SetSphereRadius(TriggerRadius, true);
    // An area resolved during the resize must not register a pin, since its actor is already being
    // destroyed.
    if (bResolved || IsActorBeingDestroyed()) return;

    // Works on a copy, so the stored HintPinRequest keeps the caller's values. The pin gets the
    // shifted location, not the precise one, and the payload carries the radius of the circle.
    FRZ_RequestNewMarkerData Pin = HintPinRequest;
    Pin.Location = HintLocation;
    FRZ_MarkerFeature_Area_Payload Area;
    Area.Radius = HintRadius;
    Pin.Payloads.Add(FInstancedStruct::Make(Area));
    MarkerRegistrar->Register(Pin);
}

void ARZ_SearchAreaActor::BeginPlay()
{
    Super::BeginPlay();
    SphereComponent->OnComponentBeginOverlap.AddDynamic(this, &ThisClass::OnOverlapBegin);
}

void ARZ_SearchAreaActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    SphereComponent->OnComponentBeginOverlap.RemoveDynamic(this, &ThisClass::OnOverlapBegin);
}

void ARZ_SearchAreaActor::OnOverlapBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp,
                                         int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult)
{
    // Stops a second overlap, such as another player entering in the same frame, from resolving
    // the area again.
    if (bResolved || !OtherActor) return;
    const ACharacter* Character = Cast<ACharacter>(OtherActor);
    // Characters controlled by AI, and pawns that are not characters, pass through without effect.
    if (!Character || Character->IsActorBeingDestroyed() || !Character->IsPlayerControlled()) return;
    // Set before any callback, since listeners may move actors and cause further overlaps.
    bResolved = true;

    // The subsystem is told first, so the handle is already inactive when OnResolved runs.
    // OnResolved still runs if the subsystem is gone, and Destroy comes last because the steps
    // before it use this actor's members.
    if (URZ_SearchAreaSubsystem* Owner = Subsystem.Get()) Owner->HandleResolvedInternal(Handle, OtherActor);
    OnResolved.ExecuteIfBound();
    Destroy();
}
