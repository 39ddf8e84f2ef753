#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/SharedPointer.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"

struct FStreamableHandle;
class UTarnwickPathFollower;
class UTarnwickPurroNavigation;

// Project settings of the game's AI ("TarnwickAISystem" configuration file, shown as "Tarnwick AI
// Settings"): the classes the grid navigation starts with.
class UTarnwickAISystem : public UDeveloperSettings
{
    DECLARE_CLASS(UTarnwickAISystem, UDeveloperSettings)

public:
    UTarnwickAISystem();

    // The settings object (the class default object); none when that is not of this class.
    static UTarnwickAISystem* Get();

    TSoftClassPtr<UTarnwickPurroNavigation> PurroNavigation;
    TSoftClassPtr<UTarnwickPathFollower> DefaultPathFollower;
};

// The game instance's store of the AI classes the settings name, loaded in the background when the
// game instance starts. Navigation components whose data names no path follower use PathFollowerClass.
class UTarnwickAISubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(UTarnwickAISubsystem, UGameInstanceSubsystem)

public:
    UTarnwickAISubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Takes the settings' DefaultPathFollower, now loaded, when it is a path follower class; none
    // otherwise.
    void OnDefaultPathFollowerLoaded();
    // Takes the settings' PurroNavigation, now loaded, when it is a grid-navigation class; none
    // otherwise.
    void OnPurroNavigationLoaded();

    TSubclassOf<UTarnwickPurroNavigation> PurroNavigationClass;
    TSubclassOf<UTarnwickPathFollower> PathFollowerClass;

private:
    TArray<TSharedPtr<FStreamableHandle>> LoadHandles;
};
