#include "Navigation/TarnwickNavigationComponent.h"

#include "Character/RZ_CharacterBase.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickNavigationComponent);
IMPLEMENT_CLASS(UTarnwickPathFollower).Function("RequestJump", &ThisClass::RequestJump, FUNC_BlueprintCallable);

void UTarnwickNavigationComponent::RequestMovementLaunch()
{
    if (!CacheOwnerAsBaseCharacter()) return;
    if (ARZ_CharacterBase* Character = GetAsBaseCharacter(); IsValid(Character)) Character->Jump();
}

void UTarnwickNavigationComponent::AddOnScreenNavigationStateMessage(const FString& Message, float Duration, int32 Key)
{
    const UWorld* World = GetWorld();
    StateMessages.Add(Key, FTarnwickNavigationStateMessage{Message, Duration, World ? World->GetTimeSeconds() : 0.0});
}

void UTarnwickNavigationComponent::PushRecentLocation(const FTarnwickTile& Tile)
{
    RecentTiles.Insert(Tile, 0);
    if (RecentTiles.Num() > MaxRecentTiles) RecentTiles.SetNum(MaxRecentTiles);
    BlockedTile.Reset();
}

void UTarnwickPathFollower::RequestJump()
{
    if (UTarnwickNavigationComponent* Navigation = NavigationComponent.Get()) Navigation->RequestMovementLaunch();
}
