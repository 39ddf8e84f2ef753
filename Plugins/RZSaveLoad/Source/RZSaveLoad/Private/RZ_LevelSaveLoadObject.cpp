/*
 * Writes the objects of one level into a shared JSON document and restores them from it. When the
 * target is the world's persistent level, the same save also takes in the game instance, the
 * actors of its static sublevels, and the world, game instance and engine subsystems. For any
 * other level it holds just that level's actors, and the header names the level by guid.
 * ValidateLoadedData relies on that guid to refuse a document whose actors belong to another
 * level. The scope test and the save walk share one idea of a static sublevel, so a change to one
 * must be made in the other.
 */
#include "RZ_LevelSaveLoadObject.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Engine/LevelStreaming.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZSaveLoadLog.h"
#include "RZ_ActorPersistenceSubsystem.h"
#include "RZ_ObjectFlag.h"
#include "RZ_RestoreBarrierSubsystem.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "Subsystems/EngineSubsystem.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(URZ_LevelSaveLoadObject);

namespace
{
// Climbs the outer chain starting with the object itself, so an actor finds itself and a component
// finds the actor that holds it. A null object, or one that lives outside any actor such as a
// subsystem, gives null.
const AActor* FindActorFor(const UObject* Object)
{
    for (const UObject* Current = Object; Current; Current = Current->GetOuter())
    {
        if (const AActor* Actor = Cast<AActor>(Current))
        {
            return Actor;
        }
    }
    return nullptr;
}

// The live actors of a level, copied: writing them may not change the level.
TArray<AActor*> ActorsOf(const ULevel* Level)
{
    TArray<AActor*> Result;
    // A streaming level that is not loaded hands in null here; the empty result lets SaveData loop
    // over it without a check of its own.
    if (!Level)
    {
        return Result;
    }
    for (AActor* Actor : Level->Actors)
    {
        // A level's actor array can hold null slots and actors already marked for destruction, and
        // neither may reach the writer.
        if (IsValid(Actor))
        {
            Result.Add(Actor);
        }
    }
    return Result;
}

// A level instance streamed in at run time; its actors belong to a save of their own.
bool IsDynamicallyStreamed(const ULevelStreaming* Streaming)
{
    return Streaming->IsA(ULevelStreamingDynamic::StaticClass());
}

// The world's streaming object whose loaded level is Level, or null.
const ULevelStreaming* FindStreamingLevelFor(const ULevel* Level)
{
    const UWorld* World = Level ? Level->GetWorld() : nullptr;
    // Leaving early for a null level also matters for the comparison below: an unloaded streaming
    // object returns a null loaded level, which would otherwise match.
    if (!World)
    {
        return nullptr;
    }
    for (const ULevelStreaming* Streaming : World->GetStreamingLevels())
    {
        if (IsValid(Streaming) && Streaming->GetLoadedLevel() == Level)
        {
            return Streaming;
        }
    }
    return nullptr;
}
}

bool URZ_LevelSaveLoadObject::IsTargetPersistentLevel() const
{
    const ULevel* Level = GetTargetLevel();
    const UWorld* World = GetWorld();
    // False when either the level or the world is missing, so a true result also guarantees a
    // non-null target level. IsObjectInScope depends on that.
    return Level && World && World->PersistentLevel.Get() == Level;
}

bool URZ_LevelSaveLoadObject::HasLostTargetLevel() const
{
    // Tells a level that was never set from one that was set and has since been unloaded. Only the
    // second counts as lost, because a weak pointer that once had an object is not explicitly
    // null.
    return !LevelToSerialize.IsExplicitlyNull() && !LevelToSerialize.IsValid();
}

bool URZ_LevelSaveLoadObject::IsStaticSubLevel(const ULevel* Level)
{
    const ULevelStreaming* Streaming = FindStreamingLevelFor(Level);
    // A level with no streaming object in its world gives false, just as one streamed in
    // dynamically does.
    return Streaming && !IsDynamicallyStreamed(Streaming);
}

int32 URZ_LevelSaveLoadObject::GetSavedObjectKinds() const
{
    return static_cast<int32>(ERZ_ObjectFlag::GameObjects);
}

bool URZ_LevelSaveLoadObject::IsObjectInScope(const UObject* Object) const
{
    const AActor* Actor = FindActorFor(Object);
    if (!Actor)
    {
        // Objects outside any actor are not tied to a level, so the level test cannot exclude
        // them.
        return true;
    }
    const ULevel* ActorLevel = Actor->GetLevel();
    const ULevel* Target = GetTargetLevel();
    if (ActorLevel == Target)
    {
        return true;
    }
    // The persistent level's save also owns the actors of static sublevels in the same world. The
    // first test must stay first: it proves that Target is not null before Target is dereferenced.
    return IsTargetPersistentLevel() && ActorLevel && ActorLevel->GetWorld() == Target->GetWorld() && IsStaticSubLevel(ActorLevel);
}

void URZ_LevelSaveLoadObject::SaveData()
{
    // Tested ahead of the general check below so that the report says the level went away, not
    // that there never was one.
    if (HasLostTargetLevel())
    {
        ReportFailure(TEXT("Level save's level is no longer loaded; nothing was saved."));
        return;
    }
    ULevel* Target = GetTargetLevel();
    UWorld* World = GetWorld();
    if (!Target || !World)
    {
        ReportFailure(TEXT("Level save has no level to save."));
        return;
    }
    // Only the persistent level's save carries the data that belongs to no single level. The order
    // is game instance, static sublevel actors, then subsystems; the persistent level's own actors
    // follow in the loop shared with other levels.
    if (IsTargetPersistentLevel())
    {
        SaveObjectToJson(World->GetGameInstance(), SerializedData);
        // A copy: writing actors must not change the list the walk relies on.
        const TArray<TObjectPtr<ULevelStreaming>> StreamingLevels = World->GetStreamingLevels();
        for (const ULevelStreaming* Streaming : StreamingLevels)
        {
            // Has to agree with IsStaticSubLevel, which IsObjectInScope uses: an actor written
            // here must also count as in scope.
            if (IsValid(Streaming) && !IsDynamicallyStreamed(Streaming))
            {
                for (AActor* Actor : ActorsOf(Streaming->GetLoadedLevel()))
                {
                    SaveObjectToJson(Actor, SerializedData);
                }
            }
        }
        for (USubsystem* Subsystem : World->GetSubsystemCollection().GetAllSubsystems())
        {
            SaveObjectToJson(Subsystem, SerializedData);
        }
        if (UGameInstance* GameInstance = World->GetGameInstance(); IsValid(GameInstance))
        {
            for (USubsystem* Subsystem : GameInstance->GetSubsystemCollection().GetAllSubsystems())
            {
                SaveObjectToJson(Subsystem, SerializedData);
            }
        }
        if (GEngine)
        {
            // Engine subsystems live inside the engine object.
            TArray<UEngineSubsystem*> EngineSubsystems;
            // The subsystems are gathered first and written afterwards, so that no saving code
            // runs inside the walk over the engine's objects. The final false limits the walk to
            // direct children of the engine.
            ForEachObjectWithOuter(
                GEngine,
                [&EngineSubsystems](UObject* Object) {
                    if (UEngineSubsystem* Subsystem = Cast<UEngineSubsystem>(Object))
                    {
                        EngineSubsystems.Add(Subsystem);
                    }
                },
                false);
            for (UEngineSubsystem* Subsystem : EngineSubsystems)
            {
                SaveObjectToJson(Subsystem, SerializedData);
            }
        }
    }
    for (AActor* Actor : ActorsOf(Target))
    {
        SaveObjectToJson(Actor, SerializedData);
    }
}

void URZ_LevelSaveLoadObject::WriteHeaderData()
{
    Super::WriteHeaderData();
    // The level guid is written only for saves of other levels, since ValidateLoadedData does not
    // look for it in a persistent level's document.
    if (IsTargetPersistentLevel() || !SerializedData)
    {
        return;
    }
    URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();
    const TSharedPtr<FJsonObject>* Header = nullptr;
    // The header is the object stored under the save's own file name. It is looked up after the
    // base call, and without it no guid is written; validation then takes the owner from the first
    // actor instead.
    if (Subsystem && SerializedData->TryGetObjectField(SaveFileName, Header) && Header && *Header)
    {
        (*Header)->SetStringField(RZ_SaveLoadFieldNames::LevelGuid,
                                  RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(GetTargetLevel())));
    }
}

void URZ_LevelSaveLoadObject::LoadData()
{
    for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries())
    {
        StartLoadingObject(Entry);
    }
    // The rest concerns sublevels only, which are covered by the persistent level's save, and it
    // is skipped when any record failed to load.
    if (!OperationResult.bSuccess || !IsTargetPersistentLevel())
    {
        return;
    }
    UWorld* World = GetWorld();
    URZ_ActorPersistenceSubsystem* Persistence = World->GetSubsystem<URZ_ActorPersistenceSubsystem>();
    const URZ_RestoreBarrierSubsystem* Barrier = World->GetSubsystem<URZ_RestoreBarrierSubsystem>();
    if (!Persistence || !Barrier)
    {
        return;
    }
    int32 Reapplied = 0;
    // A copy: destroying actors does not change the list of levels, but the walk must not rely on it.
    const TArray<TObjectPtr<ULevel>> Levels = World->GetLevels();
    for (ULevel* Level : Levels)
    {
        // The world lists a streamed level only while it is shown; the flag is checked all the same.
        if (!IsValid(Level) || Level == World->PersistentLevel.Get() || !Level->bIsVisible)
        {
            continue;
        }
        // Only sublevels the barrier reports as ready are handled now. The others are passed over
        // and left out of the count.
        if (Barrier->IsReady(Level))
        {
            Persistence->RestoreDestroyedActors(Level);
            ++Reapplied;
        }
    }
    UE_LOG(LogRZ_SaveLoad, Log, TEXT("Reapplied saved destruction to %d already-restored levels after loading %s."), Reapplied, *SaveFileName);
}

// For a level other than the persistent one, checks that all actor records share one owner and
// that no two share a name, before the base checks run. Example: a header with guid A and an actor
// whose outer is B is refused. Without a header guid, a first actor with outer A sets the owner,
// and a second one with outer B is refused.
bool URZ_LevelSaveLoadObject::ValidateLoadedData()
{
    if (HasLostTargetLevel())
    {
        ReportFailure(TEXT("Level save's level is no longer loaded; nothing was restored."));
        return false;
    }
    if (IsTargetPersistentLevel())
    {
        return Super::ValidateLoadedData();
    }
    FGuid ExpectedOuter;
    bool bHaveOuter = false;
    const TSharedPtr<FJsonObject>* Header = nullptr;
    if (SerializedData && SerializedData->TryGetObjectField(SaveFileName, Header) && Header && *Header &&
        (*Header)->HasField(RZ_SaveLoadFieldNames::LevelGuid))
    {
        FString LevelGuidText;
        (*Header)->TryGetStringField(RZ_SaveLoadFieldNames::LevelGuid, LevelGuidText);
        ExpectedOuter = RZ_SaveUtilities::ParseSaveGuid(LevelGuidText);
        // A guid that is present but unusable fails the load; it is not treated like a missing
        // one, which would let the first actor choose the owner.
        if (!ExpectedOuter.IsValid())
        {
            ReportFailure(TEXT("Invalid saved location owner."));
            return false;
        }
        bHaveOuter = true;
    }
    TSet<FString> Names;
    for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries())
    {
        // A record without a readable type keeps 0, carries no actor flag and is skipped by the
        // owner and name checks.
        double TypeNumber = 0.0;
        Entry.Record->TryGetNumberField(RZ_SaveLoadFieldNames::Type, TypeNumber);
        if (!RZ_HasAnyObjectFlag(static_cast<int32>(TypeNumber), ERZ_ObjectFlag::Actors))
        {
            continue;
        }
        const FString Key = RZ_SaveUtilities::GuidToSaveText(Entry.Guid);
        FString OuterText;
        Entry.Record->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText);
        const FGuid Outer = RZ_SaveUtilities::ParseSaveGuid(OuterText);
        if (!Outer.IsValid())
        {
            ReportFailure(FString(TEXT("Saved location actor has no level owner: ")) + Key);
            return false;
        }
        if (!bHaveOuter)
        {
            ExpectedOuter = Outer;
            bHaveOuter = true;
        }
        else if (Outer != ExpectedOuter)
        {
            ReportFailure(FString(TEXT("Location save contains actors from multiple levels; restore a known-good save: ")) + GetSaveFilePath());
            return false;
        }
        // The name is optional, but one that is present must be usable and unique. With "Door_1"
        // already seen, "door_1" is refused as a duplicate.
        if (Entry.Record->HasField(RZ_SaveLoadFieldNames::Name))
        {
            FString Name;
            Entry.Record->TryGetStringField(RZ_SaveLoadFieldNames::Name, Name);
            // Actor names compare as the engine's names do, without case.
            if (Name.IsEmpty() || Name.Equals(TEXT("None"), ESearchCase::IgnoreCase) || Names.Contains(Name))
            {
                ReportFailure(FString(TEXT("Location save contains duplicate or empty actor names: ")) + Name);
                return false;
            }
            Names.Add(Name);
        }
    }
    return Super::ValidateLoadedData();
}
