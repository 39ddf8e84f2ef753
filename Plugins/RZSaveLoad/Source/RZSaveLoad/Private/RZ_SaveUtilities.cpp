/*
 * Helpers for saving and loading: they sort a live object into one ERZ_ObjectFlag kind, resolve
 * the class and transform named by a JSON record, turn GUIDs and transforms into text, and list
 * the save files on disk. A class read from a record goes through LoadClass and then
 * IsClassAdmitted before LoadAdmittedClass hands it back. A transform is parsed first and reaches
 * a component only after IsAcceptableSavedTransform has passed it. Missing or refused input comes
 * back as null, a default transform or an invalid GUID, so callers have to test what they get.
 */
#include "RZ_SaveFileWriter.h"
#include "RZ_SaveUtilities.h"

#include "Components/ActorComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameSession.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "HAL/FileManager.h"
#include "Logging/StructuredLog.h"
#include "Misc/Paths.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "Subsystems/EngineSubsystem.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_ObjectFlag)
    .Value("None", ERZ_ObjectFlag::None)
    .Value("Object", ERZ_ObjectFlag::Object)
    .Value("PlacedActor", ERZ_ObjectFlag::PlacedActor)
    .Value("SpawnedActor", ERZ_ObjectFlag::SpawnedActor)
    .Value("Component", ERZ_ObjectFlag::Component)
    .Value("EngineSubsystem", ERZ_ObjectFlag::EngineSubsystem)
    .Value("GameInstanceSubsystem", ERZ_ObjectFlag::GameInstanceSubsystem)
    .Value("WorldSubsystem", ERZ_ObjectFlag::WorldSubsystem)
    .Value("GameMode", ERZ_ObjectFlag::GameMode)
    .Value("GameState", ERZ_ObjectFlag::GameState)
    .Value("GameSession", ERZ_ObjectFlag::GameSession)
    .Value("GameInstance", ERZ_ObjectFlag::GameInstance)
    .Value("PlayerState", ERZ_ObjectFlag::PlayerState)
    .Value("PlayerController", ERZ_ObjectFlag::PlayerController)
    .Value("PlayerCharacter", ERZ_ObjectFlag::PlayerCharacter)
    .Value("AIPawn", ERZ_ObjectFlag::AIPawn)
    .Value("LocalPlayer", ERZ_ObjectFlag::LocalPlayer)
    .Value("SaveLoadObject", ERZ_ObjectFlag::SaveLoadObject)
    .Value("SaveAll", ERZ_ObjectFlag::SaveAll)
    .Value("Actors", ERZ_ObjectFlag::Actors)
    .Value("Subsystem", ERZ_ObjectFlag::Subsystem)
    .Value("Singleton", ERZ_ObjectFlag::Singleton)
    .Value("GameObjects", ERZ_ObjectFlag::GameObjects)
    .Value("PlayerObjects", ERZ_ObjectFlag::PlayerObjects);

namespace RZ_SaveUtilities
{
ERZ_ObjectFlag GetObjectType(const UObject* Object)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("RZ_SaveUtilities::GetObjectType");
    if (!Object)
    {
        return ERZ_ObjectFlag::None;
    }
    // The first test that matches decides.
    if (Object->IsA<UEngineSubsystem>()) return ERZ_ObjectFlag::EngineSubsystem;
    if (Object->IsA<UWorldSubsystem>()) return ERZ_ObjectFlag::WorldSubsystem;
    if (Object->IsA<UGameInstanceSubsystem>()) return ERZ_ObjectFlag::GameInstanceSubsystem;
    if (Object->IsA<UGameInstance>()) return ERZ_ObjectFlag::GameInstance;
    if (Object->IsA<ULocalPlayer>()) return ERZ_ObjectFlag::LocalPlayer;
    if (Object->IsA<AGameModeBase>()) return ERZ_ObjectFlag::GameMode;
    if (Object->IsA<AGameStateBase>()) return ERZ_ObjectFlag::GameState;
    if (Object->IsA<AGameSession>()) return ERZ_ObjectFlag::GameSession;
    if (Object->IsA<APlayerState>()) return ERZ_ObjectFlag::PlayerState;
    if (Object->IsA<APlayerController>()) return ERZ_ObjectFlag::PlayerController;
    // The kind of a character depends on who controls it at this moment: a player controller makes
    // it PlayerCharacter, while an AI controller or none makes it AIPawn. The same character can
    // therefore change kind when it is possessed or released. A pawn that is not an ACharacter
    // falls through to the AActor test.
    if (const ACharacter* Character = Cast<ACharacter>(Object))
    {
        return Cast<APlayerController>(Character->GetController()) ? ERZ_ObjectFlag::PlayerCharacter : ERZ_ObjectFlag::AIPawn;
    }
    // This has to stay below the game mode, game state, session, player state, controller and
    // character tests: all of those are actors too and would come back as SpawnedActor if this ran
    // first.
    if (Object->IsA<AActor>()) return ERZ_ObjectFlag::SpawnedActor;
    if (Object->IsA<UActorComponent>()) return ERZ_ObjectFlag::Component;
    if (Object->IsA<URZ_SaveLoadObject>()) return ERZ_ObjectFlag::SaveLoadObject;
    return ERZ_ObjectFlag::Object;
}

// Resolves the record's path field with UObject as the base, so any class passes here; narrowing
// is left to IsClassAdmitted.
UClass* LoadClass(const TSharedPtr<FJsonObject>& Record)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("RZ_SaveUtilities::LoadClass");
    FString Path;
    if (!Record || !Record->TryGetStringField(RZ_SaveLoadFieldNames::Path, Path))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "LoadClass: JsonObject does not have object path field.");
        return nullptr;
    }
    // An empty path counts as no class and is not logged, unlike a record without the field.
    if (Path.IsEmpty())
    {
        return nullptr;
    }
    return StaticLoadClass(UObject::StaticClass(), nullptr, *Path);
}

// A null RequiredBase means no restriction on the base, whereas a missing settings object refuses
// every class.
bool IsClassAdmitted(const UClass* Class, const UClass* RequiredBase)
{
    if (!Class)
    {
        return false;
    }
    if (RequiredBase && !Class->IsChildOf(RequiredBase))
    {
        return false;
    }
    const URZ_SaveSettings* Settings = URZ_SaveSettings::Get();
    return Settings && Settings->CanSaveClass(Class);
}

// Null stands both for a class that could not be resolved and for one that was refused. Only the
// refusal is logged here.
UClass* LoadAdmittedClass(const TSharedPtr<FJsonObject>& Record, const UClass* RequiredBase)
{
    UClass* Class = LoadClass(Record);
    if (!Class)
    {
        return nullptr;
    }
    if (!IsClassAdmitted(Class, RequiredBase))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "LoadClass: Saved class {0} is not admitted by the save settings or does not match {1}.",
                  Class->GetPathName(), RequiredBase ? RequiredBase->GetName() : FString(TEXT("None")));
        return nullptr;
    }
    return Class;
}

// Without the field the result is the default transform, so the warning is the only sign that
// nothing was read.
FTransform LoadTransform(const TSharedPtr<FJsonObject>& Record)
{
    FTransform Transform;
    FString Text;
    if (!Record || !Record->TryGetStringField(RZ_SaveLoadFieldNames::Transform, Text))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "RZ_SaveUtilities::LoadTransform: JsonObject does not have transform field");
        return Transform;
    }
    Transform.InitFromString(Text);
    return Transform;
}

namespace
{
bool IsFiniteVector(const FVector& V)
{
    return FMath::IsFinite(V.X) && FMath::IsFinite(V.Y) && FMath::IsFinite(V.Z);
}
}

// Requires finite numbers and a rotation of nearly unit length; zero or negative scales pass. The
// tolerance applies to the squared length: a quaternion of length 1.004 gives about 1.008 and
// passes, one of length 1.01 gives 1.0201 and is refused, and an all-zero one misses by 1.
bool IsAcceptableSavedTransform(const FTransform& Transform)
{
    const FQuat& Q = Transform.Rotation;
    if (Q.ContainsNaN() || !IsFiniteVector(Transform.Translation) || !IsFiniteVector(Transform.Scale3D))
    {
        return false;
    }
    return FMath::Abs(1.0 - Q.SizeSquared()) <= 0.01;
}

// Reads the whole transform and checks it before the first setter runs, so a refused transform
// leaves the component exactly as it was.
void LoadTransform(USceneComponent* Component, const TSharedPtr<FJsonObject>& Record)
{
    if (!Component || Component->IsGarbage())
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "RZ_SaveUtilities::LoadTransform: Component is not valid");
        return;
    }
    const FTransform Transform = LoadTransform(Record);
    if (!IsAcceptableSavedTransform(Transform))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "RZ_SaveUtilities::LoadTransform: Transform is not valid");
        return;
    }
    // The saved values are relative to the attach parent, so the parent's own transform decides
    // where the component ends up in the world.
    Component->SetRelativeLocation(Transform.Translation);
    Component->SetRelativeRotation(Transform.Rotator());
    Component->SetRelativeScale3D(Transform.Scale3D);
}

// Has to produce the text form that LoadTransform parses with InitFromString. Note that the
// FTransform constructor takes the rotation first.
FString TransformToSaveText(const FVector& Location, const FRotator& Rotation, const FVector& Scale)
{
    return FTransform(Rotation, Location, Scale).ToString();
}

// Writes 32 hexadecimal digits without separators: the parts 1, 2, 3, 4 become
// 00000001000000020000000300000004.
FString GuidToSaveText(const FGuid& Guid)
{
    return Guid.ToString(EGuidFormats::Digits);
}

// Text that does not parse gives a fresh, invalid GUID, so nothing half-filled by the parser gets
// out.
FGuid ParseSaveGuid(const FString& Text)
{
    FGuid Guid;
    if (!FGuid::Parse(Text, Guid))
    {
        return FGuid();
    }
    return Guid;
}

// Expects one folder per slot directly under BaseFolder, with the JSON files directly inside it.
// Entries are appended to OutFiles, which is not emptied first.
void GetSaveFiles(const FString& BaseFolder, TArray<FRZ_SaveFileInfo>& OutFiles, bool bSortByDate)
{
    RZ_SaveFileWriter::RemoveStaleTemporaryFilesOnce();
    IFileManager& FileManager = IFileManager::Get();
    TArray<FString> SubFolders;
    // The two flags ask for folders only; the search further down swaps them to get files only.
    FileManager.FindFiles(SubFolders, *FPaths::Combine(BaseFolder, FString(TEXT("*"))), false, true);

    for (const FString& SubFolderName : SubFolders)
    {
        const FString SubFolder = FPaths::Combine(BaseFolder, SubFolderName);
        TArray<FString> JsonFiles;
        FileManager.FindFiles(JsonFiles, *FPaths::Combine(SubFolder, FString(TEXT("*.json"))), true, false);
        for (const FString& FileName : JsonFiles)
        {
            FRZ_SaveFileInfo Info;
            Info.Name = FPaths::GetBaseFilename(FileName);
            Info.Path = FPaths::Combine(SubFolder, FileName);
            Info.LastModified = FileManager.GetTimeStamp(*Info.Path);
            int64 Total = 0;
            // Size covers the slot's whole folder tree, not just the JSON file. A folder with a
            // 100-byte JSON file, a 50-byte file in a subfolder and a 30-byte temporary file
            // reports 150. Two JSON files in one folder would both report the same total.
            FileManager.IterateDirectoryStatRecursively(*SubFolder,
                                                        [&Total](const TCHAR* Visited, const FFileStatData& Stat)
                                                        {
                                                            // Unfinished writes are not part of the slot.
                                                            if (!Stat.bIsDirectory && Stat.FileSize > 0 &&
                                                                !RZ_SaveFileWriter::IsTemporaryFileName(FPaths::GetCleanFilename(Visited)))
                                                            {
                                                                Total += Stat.FileSize;
                                                            }
                                                            // Returning true keeps the walk going; false would
                                                            // end it and leave the total short.
                                                            return true;
                                                        });
            Info.Size = Total;
            OutFiles.Add(MoveTemp(Info));
        }
    }
    if (bSortByDate)
    {
        // The whole array, as appended to: newest first.
        OutFiles.Sort([](const FRZ_SaveFileInfo& A, const FRZ_SaveFileInfo& B) { return A.LastModified > B.LastModified; });
    }
}
}

// Scans the actor's components in turn and returns the first with that name, or null. FName
// comparison ignores case.
UActorComponent* RZ_SaveUtilities::FindComponentByName(AActor* Actor, FName Name)
{
    if (!Actor) return nullptr;
    for (UActorComponent* Component : Actor->GetComponents())
    {
        if (Component && Component->GetFName() == Name) return Component;
    }
    return nullptr;
}
