#pragma once

#include "AI/PathFollowingComponent.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Misc/Optional.h"
#include "Navigation/PathPlanTypes.h"
#include "Navigation/TarnwickPathFollower.h"
#include "Navigation/TarnwickTile.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class PurroGridTilePart;
class UNavGenerationDataAsset;
class URZ_WorldGridController;
class UTarnwickAITask_MoveTo;

// What a character's navigation component uses: the path follower class it makes, the generation
// data of the character and the follower's block detection.
class UNavigationComponentDataAsset : public UCharacterComponentDataAsset
{
    DECLARE_CLASS(UNavigationComponentDataAsset, UCharacterComponentDataAsset)

public:
    UNavigationComponentDataAsset() = default;

    TSubclassOf<UTarnwickPathFollower> PathFollower;
    TObjectPtr<UNavGenerationDataAsset> NavGenerationDataAsset;
    bool UseBlockDetection = true;
    float BlockDetectionDistance = 5.0f;
    float BlockDetectionInterval = 0.5f;
    int32 BlockDetectionSampleCount = 5;
};

// A navigation state line for the navigation debug display: its text, how long it shows (negative:
// until replaced) and the world time it was added at.
struct FTarnwickNavigationStateMessage
{
    FString Text;
    float Duration = 0.0f;
    double AddedTime = 0.0;
};

// Blocked reports of one tile.
struct FNonNavigatableTileData
{
    int32 Count = 0;
    double TimeLastAccessed = 0.0;
};
TW_STRUCT(FNonNavigatableTileData)

// Connects one character to the grid navigation, on the owner's authority: it makes the character's
// path follower at restart, begins and ends the movements of the grid move-to task, applies the
// follower's input every tick, keeps the tiles the character recently walked (newest first, at most
// MaxRecentTiles), counts blocked reports per tile (removing a tile from the navigation after
// MarkCountUntilTileRemoval reports and teleporting a character stuck longer than
// StuckTeleportTimeThreshold back to a recent tile from which the goal can still be reached), and keeps
// keyed state messages for the navigation debug display.
class UTarnwickNavigationComponent : public URZ_CharacterActorComponent
{
    DECLARE_CLASS(UTarnwickNavigationComponent, URZ_CharacterActorComponent)

public:
    static constexpr int32 MaxRecentTiles = 15;
    // The key and duration of the component's own state line.
    static constexpr int32 StateLineKey = -1;
    static constexpr float StateLineDuration = -1.0f;

    UTarnwickNavigationComponent();

    // Takes the component data from the owner's character data asset (the character calls it as it
    // applies its data asset; code that adds the component later calls it itself).
    void OnCharacterPrimaryDataAssetSet() override;
    // Makes the follower, finds the world grid controller and registers the character there.
    void Restart() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // Starts following Plan when InRequestId matches the component's request id (0 on either side
    // matches any); without a follower the move ends Invalid at once.
    void BeginMovement(const TSharedPtr<FPathPlan>& Plan, int32 InRequestId);
    void EndMovement(int32 InRequestId, const FPathFollowingResult& Result);
    // The follower's outcome, passed to the running task (or straight to EndMovement).
    void OnMovementFinished(const FPathFollowingResult& Result, const TSharedPtr<FPathPlan>& Plan);
    void RepathToTile(const TSharedPtr<PurroGridTilePart>& NextGridTilePart, const FTarnwickTile& Tile);
    void RepathToLocation(const TOptional<FTarnwickTile>& Tile);
    void ReportBlockedTile(const FTarnwickTile& Tile, const TSharedPtr<FPathPlan>& Plan);
    // Puts the tile first (equal tiles are not merged), drops the oldest beyond MaxRecentTiles and
    // clears the blocked tile.
    void PushRecentLocation(const FTarnwickTile& Tile);
    // Makes the owning character jump; nothing when the owner is not a live character.
    void RequestMovementLaunch();
    void UpdateAgentMoveData(FAgentMovementData& Out) const;

    // Adds the message under the key, or replaces the message that has that key.
    void AddOnScreenNavigationStateMessage(const FString& Message, float Duration, int32 Key);
    void RemoveOnScreenNavigationStateMessage(int32 Key);
    const TMap<int32, FTarnwickNavigationStateMessage>& GetOnScreenNavigationStateMessages() const { return StateMessages; }
    // The text of the navigation debug display: the state line, then the other messages one per line;
    // a message with a duration is dropped once it has shown that long.
    FString TakeNavigationStateText();

    void ReceiveOnPathFinished(uint8 InType);
    virtual void ReceiveOnPathFinished_Implementation(uint8 InType) {}

    const TArray<FTarnwickTile>& GetRecentTiles() const { return RecentTiles; }
    void SetBlockedTile(const FTarnwickTile& Tile) { LastBlockedTile = Tile; }
    const TOptional<FTarnwickTile>& GetBlockedTile() const { return LastBlockedTile; }
    const TMap<FTarnwickTile, FNonNavigatableTileData>& GetBlockedTiles() const { return BlockedTiles; }
    UTarnwickPathFollower* GetPathFollower() const { return PathFollower; }
    URZ_WorldGridController* GetWorldGridController() const;
    EPathFollowingStatus::Type GetMovementStatus() const { return MovementStatus; }

    // Raised by EndMovement with the result code.
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnPathFinished, uint8);
    FOnPathFinished OnPathFinished;

    TObjectPtr<UTarnwickPathFollower> PathFollower;
    TWeakObjectPtr<URZ_WorldGridController> WorldGridController;
    TWeakObjectPtr<UNavGenerationDataAsset> NavGenerationDataAsset;
    TWeakObjectPtr<UNavigationComponentDataAsset> NavigationComponentData;
    // Whoever starts a move sets these three before the task performs it.
    TObjectPtr<UTarnwickAITask_MoveTo> ActiveMoveTask;
    int32 RequestId = -1;
    FTarnwickMoveRequest MoveRequest;

    FVector LastGoalLocation = FVector::ZeroVector;
    FAgentMovementData AgentMoveData;
    int32 TileSize = -1;
    int32 GridSize = -1;

private:
    bool OwnerHasAuthority() const;
    FVector OwnerFeetLocation() const;
    void TeleportToRecentTile();
    void DrawNavigationState(float DeltaTime);

    TMap<int32, FTarnwickNavigationStateMessage> StateMessages;
    TMap<FTarnwickTile, FNonNavigatableTileData> BlockedTiles;
    TArray<FTarnwickTile> RecentTiles;
    TOptional<FTarnwickTile> LastBlockedTile;
    FVector LastDebugDrawLocation = FVector::ZeroVector;
    EPathFollowingStatus::Type MovementStatus = EPathFollowingStatus::Idle;
};
