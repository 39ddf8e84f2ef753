/*
 * Sets the defaults of two actor classes and starts play for a whole world.
 * AWorldSettings::NotifyBeginPlay walks every level's actors and dispatches BeginPlay to them,
 * with the world's bBegunPlay flag keeping a second call from repeating the pass.
 */
#include "GameFramework/Info.h"

#include "Components/SceneComponent.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/WorldSettings.h"

IMPLEMENT_CLASS(AInfo);

AInfo::AInfo()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    bHidden = true;
    bCanBeDamaged = false;
    NetUpdateFrequency = 10.0f;
}

IMPLEMENT_CLASS(AWorldSettings)
    .Property("DefaultGameMode", &ThisClass::DefaultGameMode, CPF_Edit)
    .Property("KillZ", &ThisClass::KillZ, CPF_Edit)
    .Property("TimeDilation", &ThisClass::TimeDilation, CPF_Edit)
    .Property("bEnableWorldBoundsChecks", &ThisClass::bEnableWorldBoundsChecks, CPF_Edit);

AWorldSettings::AWorldSettings()
{
    bReplicates = true;
    bAlwaysRelevant = true;
    NetUpdateFrequency = 10.0f;
}

void AWorldSettings::NotifyBeginPlay()
{
    UWorld* World = GetWorld();
    if (!World || World->bBegunPlay) return;
    // Actors spawned by a BeginPlay are appended to their level and begin play in this pass too.
    for (int32 LevelIndex = 0; LevelIndex < World->Levels.Num(); ++LevelIndex)
    {
        ULevel* Level = World->Levels[LevelIndex];
        for (int32 Index = 0; Level && Index < Level->Actors.Num(); ++Index)
        {
            if (AActor* Actor = Level->Actors[Index]) Actor->DispatchBeginPlay();
        }
    }
    // Set only after the walk, so code that reads the flag from inside a BeginPlay still sees
    // false during this pass.
    World->bBegunPlay = true;
}
