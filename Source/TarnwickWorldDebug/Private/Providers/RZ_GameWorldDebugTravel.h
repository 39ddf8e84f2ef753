#pragma once

// A debug travel waiting for its terrain query (RZ_GameWorldDebugTravel.cpp).

#include "CoreMinimal.h"
#include "Math/Vector2D.h"
#include "Player/RZ_PlayerFastTravelComponent.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"
#include "VoxelTerrain.h"

class APawn;
class APlayerController;

// Whatever becomes of the query, the request is answered once: by Complete, or, when the query is
// dropped before it completes, by the destructor ("Travel cancelled: player or world changed.").
class FRZ_PendingTerrainTravel
{
public:
    using FTravelDone = TFunction<void(bool, const FString&)>;

    FRZ_PendingTerrainTravel(APlayerController* InController, APawn* InPawn, const FVector2D& InDestination, const FRZ_TravelOptions& InOptions,
                             FTravelDone InOnDone);
    FRZ_PendingTerrainTravel(const FRZ_PendingTerrainTravel&) = delete;
    FRZ_PendingTerrainTravel& operator=(const FRZ_PendingTerrainTravel&) = delete;
    ~FRZ_PendingTerrainTravel();

    // The query's result: the height of the point queried, when there is one.
    void Complete(const FVoxelQueryResults& Results);

private:
    struct FOutcome
    {
        bool bSuccess = false;
        FString Message;
    };
    FOutcome Run(const FVoxelQueryResults& Results) const;

    TWeakObjectPtr<APlayerController> Controller;
    TWeakObjectPtr<APawn> Pawn;
    FVector2D Destination;
    FRZ_TravelOptions Options;
    FTravelDone OnDone;
};
