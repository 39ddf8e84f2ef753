/*
 * Adds levels to a world and keeps one streaming record for each level added this way. A record
 * has the world as its outer, and no separate list exists: look-ups walk the world's direct
 * sub-objects, and GetWorld follows the same link back.
 */
#include "RZ_StreamingLevel.h"

#include "Engine/Level.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(URZ_StreamingLevel)
    .Property("LoadedLevel", &ThisClass::LoadedLevel, CPF_Transient)
    .Property("bVisible", &ThisClass::bVisible, CPF_Transient)
    .Property("bDynamicallyStreamed", &ThisClass::bDynamicallyStreamed, CPF_Transient);

URZ_StreamingLevel* URZ_StreamingLevel::AddToWorld(UWorld* World, FName LevelName, bool bInDynamicallyStreamed)
{
    // The name must be free within the world, whatever the class of the object holding it, because
    // NewObject does not make a second object under a name already in use.
    if (!World || World->IsGarbage() || LevelName.IsNone() || StaticFindObjectFast(nullptr, World, LevelName))
    {
        return nullptr;
    }
    ULevel* Level = NewObject<ULevel>(World, LevelName);
    Level->OwningWorld = World;
    World->Levels.Add(Level);
    URZ_StreamingLevel* Streaming = NewObject<URZ_StreamingLevel>(World);
    Streaming->LoadedLevel = Level;
    Streaming->bDynamicallyStreamed = bInDynamicallyStreamed;
    return Streaming;
}

TArray<URZ_StreamingLevel*> URZ_StreamingLevel::GetStreamingLevels(const UWorld* World)
{
    TArray<URZ_StreamingLevel*> Result;
    if (!World)
    {
        return Result;
    }
    // The last argument, false, limits the walk to direct children of the world, which is where
    // AddToWorld puts the records.
    ForEachObjectWithOuter(
        World,
        [&Result](UObject* Object) {
            if (URZ_StreamingLevel* Streaming = Cast<URZ_StreamingLevel>(Object))
            {
                Result.Add(Streaming);
            }
        },
        false);
    return Result;
}

// A level without a record gives null.
URZ_StreamingLevel* URZ_StreamingLevel::FindForLevel(const ULevel* Level)
{
    if (!Level)
    {
        return nullptr;
    }
    for (URZ_StreamingLevel* Streaming : GetStreamingLevels(Level->GetWorld()))
    {
        if (Streaming->GetLoadedLevel() == Level)
        {
            return Streaming;
        }
    }
    return nullptr;
}

UWorld* URZ_StreamingLevel::GetWorld() const
{
    return Cast<UWorld>(GetOuter());
}
