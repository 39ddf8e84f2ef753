#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Subsystems/WorldSubsystem.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FCommonOnPostLoadMapWithWorld, UWorld* /*LoadedWorld*/);

// The notifications of map loading that the game layer listens to: every game world tells its
// common game instance that it replaced the previous world when it initializes, and raises
// PostLoadMapWithWorld once it has begun play (its map is loaded and its actors play).
class UCommonMapLoadNotifier : public UWorldSubsystem
{
    DECLARE_CLASS(UCommonMapLoadNotifier, UWorldSubsystem)

public:
    UCommonMapLoadNotifier() = default;

    static FCommonOnPostLoadMapWithWorld& PostLoadMapWithWorld();

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
};
