#pragma once

#include "Components/PrimitiveComponent.h"
#include "Engine/CollisionQueryParams.h"

#include <atomic>
#include <shared_mutex>

// A named collision set-up: whether the body collides, its object type and its response to each
// channel.
struct FCollisionResponseTemplate
{
    FName Name;
    ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    ECollisionChannel ObjectType = ECC_WorldStatic;
    FCollisionResponseContainer ResponseToChannels{ECR_Block};
};

// The collision profiles by name: the engine's own ("NoCollision", "BlockAll", "OverlapAll",
// "BlockAllDynamic", "OverlapAllDynamic", "Pawn", "Trigger") and any the game adds. Safe to read from
// any thread; profiles are added at start-up.
class UCollisionProfile
{
public:
    static UCollisionProfile* Get();

    static const FName NoCollision_ProfileName;
    static const FName BlockAll_ProfileName;
    static const FName BlockAllDynamic_ProfileName;
    static const FName OverlapAll_ProfileName;
    static const FName OverlapAllDynamic_ProfileName;
    static const FName Pawn_ProfileName;
    // The name a component reports once its settings no longer match a profile.
    static const FName CustomCollisionProfileName;

    // Adds a profile, or replaces the one of the same name.
    void AddProfile(const FCollisionResponseTemplate& Profile);
    bool GetProfileTemplate(FName ProfileName, FCollisionResponseTemplate& OutTemplate) const;
    // The object type and responses of a profile, as a query by profile uses them; false (outputs
    // untouched) for an unknown name.
    static bool GetChannelAndResponseParams(FName ProfileName, ECollisionChannel& OutChannel, FCollisionResponseParams& OutResponseParams);
    // Counts the profiles' changes: an answer read at one count holds while the count stays.
    uint32 GetVersion() const { return Version.load(std::memory_order_acquire); }

private:
    UCollisionProfile();
    mutable std::shared_mutex Mutex;
    TArray<FCollisionResponseTemplate> Profiles;
    std::atomic<uint32> Version{0};
};
