/*
 * Carries out spawn requests from the population system, either as a plain actor of a configured
 * class or as a character. The simple handler spawns at once and reports in the same call. The
 * character handler passes the request to the character spawning subsystem and reports from its
 * callbacks. Success goes through NotifyActorSpawned, while failure runs the request's own
 * delegate with null.
 */
#include "ActorPopulation/SpawnHandlers/RZ_GameSpawnHandlers.h"

#include "Character/RZ_CharacterSpawningSubsystem.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "Logging/StructuredLog.h"
#include "RZ_ActorArchetypeSettings.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SimpleActor_ActorSpawnHandler).Property("ActorClassToSpawn", &ThisClass::ActorClassToSpawn, CPF_Edit);
IMPLEMENT_CLASS(URZ_Character_ActorSpawnHandler);

void URZ_SimpleActor_ActorSpawnHandler::OnRequestSpawnActor(const FRZ_ActorSpawnRequest& Request)
{
    UWorld* World = GetWorld();
    UClass* Class = ActorClassToSpawn.Get();
    AActor* Actor = nullptr;
    if (World && Class)
    {
        FActorSpawnParameters Parameters;
        // The engine shifts the actor out of overlaps if it can and spawns it in place if it
        // cannot, so a crowded spot alone does not fail the request.
        Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButAlwaysSpawn;
        // Construction waits for FinishSpawning, which is not called in this method, so
        // NotifyActorSpawned receives an actor that has not begun play.
        Parameters.bDeferConstruction = true;
        const FTransform Transform(Request.SpawnLocation);
        Actor = World->SpawnActor(Class, &Transform, Parameters);
    }
    if (IsValid(Actor) && !Actor->IsActorBeingDestroyed())
    {
        NotifyActorSpawned(Request, Actor);
        return;
    }
    UE_LOGFMT(LogRZ_SimpleActorSpawnHandler, Warning, "URZ_SimpleActor_ActorSpawnHandler::OnRequestSpawnActor: Failed to spawn actor of class {0}.",
              Class ? Class->GetName() : FString(TEXT("None")));
    // The manager learns that no actor comes, so that the record does not hold its slot forever.
    Request.OnSpawned.ExecuteIfBound(nullptr);
}

void URZ_Character_ActorSpawnHandler::OnRequestSpawnActor(const FRZ_ActorSpawnRequest& Request)
{
    FCharacterSpawnRequest Spawn;
    // Without archetype settings the request goes out with an empty tag.
    Spawn.CharacterTag = Request.ActorArchetypeSettings ? Request.ActorArchetypeSettings->GetActorTypeTag() : FGameplayTag();
    Spawn.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Location;
    Spawn.CharacterSpawnTarget.TargetLocation = Request.SpawnLocation;
    Spawn.CharacterSpawnTarget.TargetRotation = FRotator::ZeroRotator;
    Spawn.UseRotationForSpawning = false;
    Spawn.SpawnSameFrame = false;
    Spawn.DeferredSpawning = true;
    // The request is bound by value as a payload, because the spawn is not done in this frame and
    // the caller's reference may be gone when the callback runs.
    Spawn.OnSpawned = FOnCharacterSpawned::CreateUObject(this, &ThisClass::OnCharacterSpawned, Request);
    // A spawn that fails or is cancelled reports that no actor comes.
    Spawn.OnSpawnFailed = FOnCharacterSpawnFailed::CreateWeakLambda(this, [Completion = Request.OnSpawned](int32) { Completion.ExecuteIfBound(nullptr); });
    URZ_CharacterSpawningSubsystem::RequestCharacterSpawn(Spawn, this);
}

void URZ_Character_ActorSpawnHandler::OnCharacterSpawned(FGameplayTag CharacterTag, ACharacter* Character, int32 HandleId,
                                                          FRZ_ActorSpawnRequest Request)
{
    NotifyActorSpawned(Request, Character);
}
