#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"
#include "Templates/SubclassOf.h"

class AActor;
class AGameModeBase;
class AGameStateBase;
class APawn;
class APlayerController;
class UGameInstance;
class UWorld;

// Script-callable helpers over the world of a context object.
class UGameplayStatics : public UObject
{
    DECLARE_CLASS(UGameplayStatics, UObject)

public:
    static UWorld* GetWorldFromContext(const UObject* WorldContextObject);
    // Every live actor of the class in the context's world, in TActorIterator order: levels in the
    // world's order, and spawn order inside a level (so the last one listed is the newest of the
    // last level).
    static void GetAllActorsOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, TArray<AActor*>& OutActors);
    static void GetAllActorsWithTag(const UObject* WorldContextObject, FName Tag, TArray<AActor*>& OutActors);
    static AActor* GetActorOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass);
    // Spawns an actor of the class in the context's world without finishing its construction (null,
    // logged, for no world or a class that cannot be spawned); FinishSpawningActor completes it.
    static AActor* BeginDeferredActorSpawnFromClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, const FTransform& SpawnTransform,
                                                    ESpawnActorCollisionHandlingMethod CollisionHandlingOverride, AActor* Owner);
    // Construction and begin play (when the world plays) of an actor spawned deferred; the actor.
    static AActor* FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform);
    static UGameInstance* GetGameInstance(const UObject* WorldContextObject);
    static AGameModeBase* GetGameMode(const UObject* WorldContextObject);
    static AGameStateBase* GetGameState(const UObject* WorldContextObject);
    // The player controller at PlayerIndex of the world's player controller list (local players first).
    static APlayerController* GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex);
    static APawn* GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex);
    static double GetTimeSeconds(const UObject* WorldContextObject);
    static double GetRealTimeSeconds(const UObject* WorldContextObject);
    static float GetWorldDeltaSeconds(const UObject* WorldContextObject);
    static FString GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString = true);
    // Asks the engine to travel the context's world to LevelName with Options ("?a=b" or "a=b").
    static void OpenLevel(const UObject* WorldContextObject, FName LevelName, bool bAbsolute = true, FString Options = FString());

    // Options strings ("?Key=Value?Flag"): keys compare without regard to case.
    static bool HasOption(FString Options, const FString& InKey);
    static FString ParseOption(FString Options, const FString& Key);
    static int32 GetIntOption(const FString& Options, const FString& Key, int32 DefaultValue);
    // Splits the first "?Key=Value" off Options.
    static bool GrabOption(FString& Options, FString& ResultString);
    static void GetKeyValue(const FString& Pair, FString& Key, FString& Value);
};
