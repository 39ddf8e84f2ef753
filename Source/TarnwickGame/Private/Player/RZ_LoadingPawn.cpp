/*
 * Defines a pawn that carries streaming, generation and collision sources and places itself where
 * its player was last saved. The server tries the move at begin play, when the identity library
 * reports ready and when possession brings a new player state. An attempt that comes too early
 * changes nothing, so these moments may come in any order.
 */
#include "Player/RZ_LoadingPawn.h"

#include "Character/RZ_PlayerSpawnComponent.h"
#include "Components/SceneComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "GameFramework/PlayerState.h"
#include "PCG/RZ_PCGGenSourceComponent.h"
#include "RZ_LocationGenSource.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelStampComponent.h"

IMPLEMENT_CLASS(ARZ_LoadingPawn)
    .Property("SpatialStreamingSourceComponent", &ThisClass::SpatialStreamingSourceComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("LocationGenSource", &ThisClass::LocationGenSource, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("PCGGenerationSource", &ThisClass::PCGGenerationSource, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("VoxelCollisionInvokerComponent", &ThisClass::VoxelCollisionInvokerComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Function("MoveToSavedPlayerTransform", &ThisClass::MoveToSavedPlayerTransform, FUNC_BlueprintCallable);
IMPLEMENT_CLASS(ATarnwickPawn);

ARZ_LoadingPawn::ARZ_LoadingPawn()
{
    USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("RootComponent"));
    RootComponent = Root;
    SpatialStreamingSourceComponent = CreateDefaultSubobject<URZ_SpatialStreamingSourceComponent>(TEXT("SpatialStreamingSourceComponent"));
    LocationGenSource = CreateDefaultSubobject<URZ_LocationGenSource>(TEXT("LocationGenSource"));
    PCGGenerationSource = CreateDefaultSubobject<URZ_PCGGenSourceComponent>(TEXT("PCGGenerationSource"));
    VoxelCollisionInvokerComponent = CreateDefaultSubobject<UVoxelCollisionInvokerComponent>(TEXT("VoxelInvokerComponent"));
    // Attached to the root so that it follows the pawn to the saved transform.
    VoxelCollisionInvokerComponent->SetupAttachment(Root);
}

void ARZ_LoadingPawn::BeginPlay()
{
    Super::BeginPlay();
    if (!HasAuthority()) return;
    if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this))
    {
        LibraryFinalizedHandle = Identities->OnIdentityLibraryReadyNative.AddUObject(this, &ThisClass::MoveToSavedPlayerTransform);
    }
    // Tried at once as well, for a library that was ready before this pawn subscribed.
    MoveToSavedPlayerTransform();
}

void ARZ_LoadingPawn::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // The handle is valid only where BeginPlay subscribed, which it never does on a client.
    if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this); Identities && LibraryFinalizedHandle.IsValid())
    {
        Identities->OnIdentityLibraryReadyNative.Remove(LibraryFinalizedHandle);
    }
    LibraryFinalizedHandle.Reset();
    Super::EndPlay(EndPlayReason);
}

void ARZ_LoadingPawn::PossessedBy(AController* NewController)
{
    // Has to be read before the base call, which can replace the player state; afterwards there
    // would be nothing to compare with.
    const APlayerState* Previous = GetPlayerState();
    Super::PossessedBy(NewController);
    // The engine's pawn has no player-state notification of its own: possession is where it changes.
    if (GetPlayerState() != Previous) OnPlayerStateChanged(GetPlayerState());
}

void ARZ_LoadingPawn::OnPlayerStateChanged(APlayerState* NewPlayerState)
{
    if (HasAuthority() && IsValid(NewPlayerState)) MoveTo(NewPlayerState);
}

void ARZ_LoadingPawn::MoveToSavedPlayerTransform()
{
    // The library can become ready before anyone controls this pawn. The attempt is then skipped,
    // and PossessedBy makes the move later.
    if (IsControlled() && HasAuthority() && IsValid(GetPlayerState())) MoveTo(GetPlayerState());
}

void ARZ_LoadingPawn::MoveTo(const APlayerState* ForPlayer)
{
    if (const TOptional<FTransform> Saved = URZ_CharacterFunctionLibrary_GetSavedPlayerTransform(ForPlayer); Saved.IsSet())
    {
        // Passing false moves without a sweep, so nothing between the two places stops the pawn.
        // Without a saved transform it stays where it is.
        SetActorTransform(*Saved, false);
    }
}
