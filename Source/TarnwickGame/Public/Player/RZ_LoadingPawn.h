#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Pawn.h"

class URZ_LocationGenSource;
class URZ_PCGGenSourceComponent;
class URZ_SpatialStreamingSourceComponent;
class UVoxelCollisionInvokerComponent;

// The pawn a player has while the world is generated around him: terrain collision, spatial
// streaming, locations and generated content come in around it. On the server it moves to the
// player's saved transform on the current level once that is known (at begin play, when its player
// state changes and when the identity library is finalized).
class ARZ_LoadingPawn : public APawn
{
    DECLARE_CLASS(ARZ_LoadingPawn, APawn)

public:
    ARZ_LoadingPawn();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void PossessedBy(AController* NewController) override;

    void OnPlayerStateChanged(APlayerState* NewPlayerState);
    void MoveToSavedPlayerTransform();

    TObjectPtr<URZ_SpatialStreamingSourceComponent> SpatialStreamingSourceComponent;
    TObjectPtr<URZ_LocationGenSource> LocationGenSource;
    TObjectPtr<URZ_PCGGenSourceComponent> PCGGenerationSource;
    TObjectPtr<UVoxelCollisionInvokerComponent> VoxelCollisionInvokerComponent;

private:
    void MoveTo(const APlayerState* ForPlayer);

    FDelegateHandle LibraryFinalizedHandle;
};

// The game mode's plain default pawn.
class ATarnwickPawn : public APawn
{
    DECLARE_CLASS(ATarnwickPawn, APawn)

public:
    ATarnwickPawn() = default;
};
