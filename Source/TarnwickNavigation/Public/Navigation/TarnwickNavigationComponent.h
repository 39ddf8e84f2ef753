#pragma once

#include "Navigation/TarnwickTile.h"
#include "Character/RZ_CharacterActorComponent.h"
#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "UObject/WeakObjectPtr.h"

// A character's grid-navigation component. So far it keeps the tiles its character recently walked
// (newest first, at most MaxRecentTiles), which recovery from a blocked character walks back through,
// and the tile last reported as blocked; and it launches the character when its path asks for a jump.
// A navigation state line for the navigation debug display: its text, how long it shows (negative:
// until replaced) and the world time it was added at.
struct FTarnwickNavigationStateMessage
{
    FString Text;
    float Duration = 0.0f;
    double AddedTime = 0.0;
};

class UTarnwickNavigationComponent : public URZ_CharacterActorComponent
{
    DECLARE_CLASS(UTarnwickNavigationComponent, URZ_CharacterActorComponent)

public:
    static constexpr int32 MaxRecentTiles = 15;

    UTarnwickNavigationComponent() = default;

    // Makes the owning character jump; nothing when the owner is not a live character.
    void RequestMovementLaunch();
    // Puts the tile first (equal tiles are not merged), drops the oldest beyond MaxRecentTiles and
    // clears the blocked tile.
    void PushRecentLocation(const FTarnwickTile& Tile);

    const TArray<FTarnwickTile>& GetRecentTiles() const { return RecentTiles; }
    void SetBlockedTile(const FTarnwickTile& Tile) { BlockedTile = Tile; }
    const TOptional<FTarnwickTile>& GetBlockedTile() const { return BlockedTile; }

    // Adds the message under the key, or replaces the message that has that key.
    void AddOnScreenNavigationStateMessage(const FString& Message, float Duration, int32 Key);
    const TMap<int32, FTarnwickNavigationStateMessage>& GetOnScreenNavigationStateMessages() const { return StateMessages; }

private:
    TMap<int32, FTarnwickNavigationStateMessage> StateMessages;
    TArray<FTarnwickTile> RecentTiles;
    TOptional<FTarnwickTile> BlockedTile;
};

// Walks a character along a grid path. So far: forwarding a jump of the path to its navigation
// component.
class UTarnwickPathFollower : public UObject
{
    DECLARE_CLASS(UTarnwickPathFollower, UObject)

public:
    UTarnwickPathFollower() = default;

    // The navigation component's RequestMovementLaunch while that component is live; else nothing.
    void RequestJump();

    TWeakObjectPtr<UTarnwickNavigationComponent> NavigationComponent;
};
