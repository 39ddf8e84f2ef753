/*
 * Builds actors, their components and the world settings from JSON level documents. Both text
 * entry points parse the document and end in PlaceActors: the persistent level gets its world
 * settings first and an identity transform, a streamed level gets only actors, moved by its own
 * transform. Errors come in two grades: a document of the wrong shape returns false with Error
 * set, while a single bad actor, component or property is logged and skipped. Actors are spawned
 * deferred, so properties and components are in place before FinishSpawning.
 */
#include "MapLoader.h"

#include "Dom/JsonObject.h"
#include "Components/SceneComponent.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/WorldSettings.h"
#include "HAL/FileManager.h"
#include "JsonObjectConverter.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/UnrealType.h"
#include "WorldLogs.h"

namespace
{
// Tries the text as an exact object path first, then as the name of a class in any package. Both
// are lookups among objects in memory, so a class that has not been loaded is not found.
UClass* FindClassByPath(const FString& Path)
{
    if (Path.IsEmpty()) return nullptr;
    if (UClass* Found = FindObject<UClass>(nullptr, *Path)) return Found;
    return FindFirstObject<UClass>(*Path);
}

// Returns true for a missing field and leaves Out alone, so the caller's preset value acts as the
// default: no "Scale" means (1, 1, 1). A field that is present must be exactly three numbers; [1,
// 2] or [1, 2, "3"] returns false.
bool ReadVector(const FJsonObject& Object, const TCHAR* Field, FVector& Out)
{
    const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
    // The lookup fails both for a missing field and for one that is not an array; HasField tells
    // the two apart.
    if (!Object.TryGetArrayField(Field, Values)) return !Object.HasField(Field);
    if (Values->Num() != 3) return false;
    double Parts[3] = {0, 0, 0};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        const TSharedPtr<FJsonValue>& Value = (*Values)[Index];
        if (!Value || Value->Type != EJson::Number) return false;
        Parts[Index] = Value->AsNumber();
    }
    Out = FVector(Parts[0], Parts[1], Parts[2]);
    // Out has already been overwritten when this returns false, so callers must drop the entry, as
    // they do, and not go on with their default.
    return !Out.ContainsNaN();
}

// Sets the object's reflected properties by name. Each entry stands alone: an unknown name or
// unreadable value is logged and the others are still applied. A missing "Properties", or one that
// is not an object, changes nothing and logs nothing.
void ApplyProperties(UObject* Object, const FJsonObject& Entry, const FString& SourceName)
{
    const TSharedPtr<FJsonObject>* Properties = nullptr;
    if (!Entry.TryGetObjectField(TEXT("Properties"), Properties) || !Properties || !*Properties) return;
    for (const auto& Pair : (*Properties)->Values)
    {
        FProperty* Property = Object->GetClass()->FindPropertyByName(FName(*Pair.Key));
        if (!Property)
        {
            UE_LOG(LogLoad, Warning, TEXT("%s: %s has no property %s"), *SourceName, *Object->GetName(), *Pair.Key);
            continue;
        }
        // Writes into the object's own storage for the property, so callers that need the values
        // seen during registration or construction must call this before those steps.
        if (!FJsonObjectConverter::JsonValueToUProperty(Pair.Value, Property, Property->ContainerPtrToValuePtr<void>(Object)))
        {
            UE_LOG(LogLoad, Warning, TEXT("%s: the value of %s.%s could not be read"), *SourceName, *Object->GetName(), *Pair.Key);
        }
    }
}

// The actor's "Components": each an object with "Class" (an actor component class), "Name" and, for
// scene components, "Location", "Rotation" and "Scale" relative to the actor's root, to which they
// are attached (the first becomes the root of an actor without one), and "Properties". Made before
// the actor finishes spawning, so its construction and begin play see them.
void AddComponents(AActor* Actor, const FJsonObject& Entry, const FString& SourceName)
{
    const TArray<TSharedPtr<FJsonValue>>* Components = nullptr;
    if (!Entry.TryGetArrayField(TEXT("Components"), Components)) return;
    for (int32 Index = 0; Index < Components->Num(); ++Index)
    {
        const TSharedPtr<FJsonValue>& Value = (*Components)[Index];
        const TSharedPtr<FJsonObject> Component = Value ? Value->AsObject() : nullptr;
        const FString ClassPath = Component ? Component->GetStringField(TEXT("Class")) : FString();
        UClass* Class = FindClassByPath(ClassPath);
        // A null entry also stops here, because its empty class path finds no class; below this
        // check Component can be used without a null test.
        if (!Class || !Class->IsChildOf(UActorComponent::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
        {
            UE_LOG(LogLoad, Warning, TEXT("%s: component %d of %s has no component class (%s)"), *SourceName, Index, *Actor->GetName(), *ClassPath);
            continue;
        }
        FVector Location = FVector::ZeroVector;
        FVector RotationParts = FVector::ZeroVector;
        FVector Scale = FVector::OneVector;
        if (!ReadVector(*Component, TEXT("Location"), Location) || !ReadVector(*Component, TEXT("Rotation"), RotationParts) ||
            !ReadVector(*Component, TEXT("Scale"), Scale))
        {
            UE_LOG(LogLoad, Warning, TEXT("%s: component %d of %s has a malformed transform"), *SourceName, Index, *Actor->GetName());
            continue;
        }
        const FString Name = Component->GetStringField(TEXT("Name"));
        const FName ObjectName = Name.IsEmpty() ? MakeUniqueObjectName(Actor, Class) : FName(*Name);
        // The actor is the outer, so a name is taken if any object directly inside it has it,
        // including components its class created. NewObject with a used name would not give a
        // separate second object.
        if (FindObject<UObject>(Actor, *ObjectName.ToString()))
        {
            UE_LOG(LogLoad, Warning, TEXT("%s: component %d of %s: the name %s is taken"), *SourceName, Index, *Actor->GetName(), *Name);
            continue;
        }
        UActorComponent* Made = NewObject<UActorComponent>(Actor, Class, ObjectName);
        if (USceneComponent* Scene = Cast<USceneComponent>(Made))
        {
            // The first scene component of an actor without a root becomes its root.
            if (!Actor->GetRootComponent()) Actor->SetRootComponent(Scene);
            else Scene->SetupAttachment(Actor->GetRootComponent());
            // Rotation uses the same pitch, yaw, roll order as for actors. The transform is set
            // before registration, so the component registers at its final relative place.
            Scene->SetRelativeTransform(FTransform(FRotator(RotationParts.X, RotationParts.Y, RotationParts.Z), Location, Scale));
        }
        // Applied before RegisterComponent, so registration already sees the values from the
        // document.
        ApplyProperties(Made, *Component, SourceName);
        // The actor's own components are registered when it is spawned, before these exist.
        Made->RegisterComponent();
    }
}

// Spawns each entry of "Actors" into Level. An entry's transform is applied first and
// LevelTransform second: with a level at (1000, 0, 0) turned by a yaw of 90 degrees, an actor at
// (100, 0, 0) ends at (1000, 100, 0). False is returned only before the first spawn, so a failed
// call has placed nothing.
bool PlaceActors(UWorld* World, ULevel* Level, const FJsonObject& Root, const FString& SourceName, const FTransform& LevelTransform, FString& Error)
{
    const TArray<TSharedPtr<FJsonValue>>* Actors = nullptr;
    if (!Root.TryGetArrayField(TEXT("Actors"), Actors))
    {
        if (Root.HasField(TEXT("Actors")))
        {
            Error = FString::Printf(TEXT("%s: \"Actors\" is not a list"), *SourceName);
            return false;
        }
        // A document without "Actors" is a valid empty level, unlike one where the field has the
        // wrong type.
        return true;
    }
    for (int32 Index = 0; Index < Actors->Num(); ++Index)
    {
        const TSharedPtr<FJsonValue>& Value = (*Actors)[Index];
        const TSharedPtr<FJsonObject> Entry = Value ? Value->AsObject() : nullptr;
        if (!Entry)
        {
            UE_LOG(LogLoad, Warning, TEXT("%s: actor %d is not an object"), *SourceName, Index);
            continue;
        }
        const FString ClassPath = Entry->GetStringField(TEXT("Class"));
        UClass* Class = FindClassByPath(ClassPath);
        if (!Class || !Class->IsChildOf(AActor::StaticClass()))
        {
            UE_LOG(LogLoad, Warning, TEXT("%s: actor %d has no actor class (%s)"), *SourceName, Index, *ClassPath);
            continue;
        }
        // These stand for fields the entry leaves out: origin, no rotation and unit scale. A
        // malformed field skips the whole actor, so it is never placed at a default by mistake.
        FVector Location = FVector::ZeroVector;
        FVector RotationParts = FVector::ZeroVector;
        FVector Scale = FVector::OneVector;
        if (!ReadVector(*Entry, TEXT("Location"), Location) || !ReadVector(*Entry, TEXT("Rotation"), RotationParts) ||
            !ReadVector(*Entry, TEXT("Scale"), Scale))
        {
            UE_LOG(LogLoad, Warning, TEXT("%s: actor %d has a malformed transform"), *SourceName, Index);
            continue;
        }
        // Rotation is [Pitch, Yaw, Roll] in degrees.
        const FTransform Transform = FTransform(FRotator(RotationParts.X, RotationParts.Y, RotationParts.Z), Location, Scale) * LevelTransform;
        FActorSpawnParameters Params;
        Params.Name = FName(*Entry->GetStringField(TEXT("Name")));
        // A name already in use makes the spawn return null instead of choosing another name, so
        // of two entries with the same name the second is skipped with a warning.
        Params.NameMode = ESpawnActorNameMode::Required_ErrorAndReturnNull;
        Params.OverrideLevel = Level;
        // Holds construction back until FinishSpawning below, leaving room to apply properties and
        // add components first.
        Params.bDeferConstruction = true;
        AActor* Actor = World->SpawnActor(Class, &Transform, Params);
        if (!Actor)
        {
            UE_LOG(LogLoad, Warning, TEXT("%s: actor %d (%s) could not be placed"), *SourceName, Index, *Params.Name.ToString());
            continue;
        }
        // Marks the actor as one that came with the level, as opposed to one spawned during play,
        // before its spawning is finished.
        Actor->SetNetStartup(true);
        // The actor's properties go first, then its components, then FinishSpawning with the same
        // transform the spawn was given. Moving either step after FinishSpawning would hide its
        // data from construction.
        ApplyProperties(Actor, *Entry, SourceName);
        AddComponents(Actor, *Entry, SourceName);
        Actor->FinishSpawning(Transform);
    }
    return true;
}
}

FString FMapLoader::GetMapFilePath(const FString& MapName)
{
    return FPaths::Combine(FPaths::ProjectContentDir(), TEXT("Maps"), MapName + TEXT(".json"));
}

bool FMapLoader::LoadPlacedActors(UWorld* World, const FString& MapName, FString& Error)
{
    const FString Path = GetMapFilePath(MapName);
    if (!IFileManager::Get().FileExists(*Path)) return true;
    FString Text;
    // A file that exists but cannot be read is an error, so it is not mistaken for an empty map.
    if (!FFileHelper::LoadFileToString(Text, *Path))
    {
        Error = FString::Printf(TEXT("Could not read %s"), *Path);
        return false;
    }
    return LoadPlacedActorsFromText(World, Text, Path, Error);
}

// Fills the persistent level. World settings are handled before any actor is placed, so the actors
// spawn into a world that already has them.
bool FMapLoader::LoadPlacedActorsFromText(UWorld* World, const FString& Text, const FString& SourceName, FString& Error)
{
    if (!World || !World->PersistentLevel)
    {
        Error = TEXT("No world to load into");
        return false;
    }
    TSharedPtr<FJsonObject> Root;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root) || !Root)
    {
        Error = FString::Printf(TEXT("%s is not a JSON object"), *SourceName);
        return false;
    }
    ULevel* Level = World->PersistentLevel;

    const TSharedPtr<FJsonObject>* SettingsEntry = nullptr;
    if (Root->TryGetObjectField(TEXT("WorldSettings"), SettingsEntry) && SettingsEntry && *SettingsEntry)
    {
        AWorldSettings* Settings = World->GetWorldSettings();
        FString ClassPath;
        // "Class" is optional. Without it, or when it names no world settings class, the current
        // settings object stays and still receives the "Properties" below.
        if ((*SettingsEntry)->TryGetStringField(TEXT("Class"), ClassPath))
        {
            UClass* SettingsClass = FindClassByPath(ClassPath);
            if (!SettingsClass || !SettingsClass->IsChildOf(AWorldSettings::StaticClass()))
            {
                UE_LOG(LogLoad, Warning, TEXT("%s: %s is not a world settings class"), *SourceName, *ClassPath);
            }
            else if (!Settings || Settings->GetClass() != SettingsClass)
            {
                // The old settings leave the actor list and are marked as garbage before the
                // replacement is spawned, so the level does not list both.
                if (Settings)
                {
                    Level->Actors.RemoveSingle(Settings);
                    Settings->MarkAsGarbage();
                }
                FActorSpawnParameters Params;
                Params.Name = FName(TEXT("WorldSettings"));
                Params.NameMode = ESpawnActorNameMode::Required_ErrorAndReturnNull;
                Params.OverrideLevel = Level;
                // The null transform gives no placement. This spawn is not deferred, so the
                // settings' properties are applied after construction, unlike those of placed
                // actors.
                Settings = Cast<AWorldSettings>(World->SpawnActor(SettingsClass, static_cast<const FTransform*>(nullptr), Params));
                if (Settings)
                {
                    // The world settings lead the level's actors.
                    Level->Actors.RemoveSingle(Settings);
                    // SpawnActor may have listed the new object already, so it is removed and put
                    // back at index 0 to avoid a second entry.
                    Level->Actors.Insert(Settings, 0);
                }
                Level->SetWorldSettings(Settings);
            }
        }
        if (Settings) ApplyProperties(Settings, **SettingsEntry, SourceName);
    }

    // With an identity level transform, the transforms in the document are world transforms.
    return PlaceActors(World, Level, *Root, SourceName, FTransform::Identity, Error);
}

// Places a streamed level's actors. On failure Level is left to the caller;
// ULevelStreaming::LoadLevel then discards it.
bool FMapLoader::LoadLevelActorsFromText(UWorld* World, ULevel* Level, const FString& Text, const FString& SourceName,
                                         const FTransform& LevelTransform, FString& Error)
{
    if (!World || !Level)
    {
        Error = TEXT("No level to load into");
        return false;
    }
    TSharedPtr<FJsonObject> Root;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root) || !Root)
    {
        Error = FString::Printf(TEXT("%s is not a JSON object"), *SourceName);
        return false;
    }
    // LevelTransform is applied to each actor as it spawns, so actors are created at their final
    // place and not moved afterwards.
    return PlaceActors(World, Level, *Root, SourceName, LevelTransform, Error);
}
