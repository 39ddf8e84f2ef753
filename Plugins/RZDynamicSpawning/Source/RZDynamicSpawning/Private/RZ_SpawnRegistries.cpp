/*
 * Holds two per-world lookups for spawning: resolvers by provider tag, all made when play begins,
 * and spawn handlers by class, made at first request. Both hand out shared objects, so state kept
 * in one is seen by all its users. The authority test here also decides whether the proximity
 * spawning subsystem exists.
 */
#include "RZ_SpawnRegistries.h"

#include "Engine/World.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_SpawnRules.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SpatialSpawnResolverSubsystem).Property("ResolversByTag", &ThisClass::ResolversByTag);

IMPLEMENT_CLASS(URZ_SpawnActorHandlerWorldSubsystem).Property("ActorSpawnHandlers", &ThisClass::ActorSpawnHandlers);

// An outer that is not a world fails the cast and gives false. Standalone games, listen servers
// and dedicated servers pass; editor worlds and clients do not.
bool RZ_DynamicSpawning::IsSpawningAuthorityWorld(const UObject* Outer)
{
    const UWorld* World = Cast<UWorld>(Outer);
    return IsValid(World) && World->IsGameWorld() && World->GetNetMode() != NM_Client;
}

bool URZ_SpatialSpawnResolverSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    return Super::ShouldCreateSubsystem(Outer) && RZ_DynamicSpawning::IsSpawningAuthorityWorld(Outer);
}

void URZ_SpatialSpawnResolverSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    TArray<UClass*> Classes;
    GetDerivedClasses(URZ_SpawnPointResolver::StaticClass(), Classes, true);
    for (UClass* Class : Classes)
    {
        if (!Class || Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated)) continue;
        URZ_SpawnPointResolver* Resolver = NewObject<URZ_SpawnPointResolver>(this, Class);
        // The tag comes from the new object itself. Two classes with the same tag leave only the
        // later one in the map.
        ResolversByTag.Add(Resolver->ProviderTag, Resolver);
    }
}

URZ_SpawnPointResolver* URZ_SpatialSpawnResolverSubsystem::FindResolver(const FGameplayTag& ProviderTag) const
{
    const TObjectPtr<URZ_SpawnPointResolver>* Found = ResolversByTag.Find(ProviderTag);
    return Found ? Found->Get() : nullptr;
}

URZ_ActorSpawnHandler* URZ_SpawnActorHandlerWorldSubsystem::GetOrCreateSpawnHandler(const URZ_ActorArchetypeSettings* ArchetypeSettings)
{
    UClass* HandlerClass = ArchetypeSettings ? ArchetypeSettings->SpawnHandler.Get() : nullptr;
    if (!HandlerClass) return nullptr;
    // Keyed by the class default object, so archetypes naming the same handler class share one
    // handler.
    UObject* Key = HandlerClass->GetDefaultObject();
    if (const TObjectPtr<URZ_ActorSpawnHandler>* Found = ActorSpawnHandlers.Find(Key))
    {
        // An entry whose handler is no longer valid falls through and is overwritten below.
        if (IsValid(Found->Get())) return Found->Get();
    }
    // The class defaults are the template, so script defaults are copied.
    URZ_ActorSpawnHandler* Handler = NewObject<URZ_ActorSpawnHandler>(this, HandlerClass, NAME_None, RF_NoFlags, Key);
    ActorSpawnHandlers.Add(Key, Handler);
    return Handler;
}
