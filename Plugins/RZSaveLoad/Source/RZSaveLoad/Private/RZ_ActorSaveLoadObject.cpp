/*
 * Saves and loads one assigned actor. Saving writes the actor to SerializedData and notes its
 * guid, and loading uses that guid to find the record for the actor assigned at that time. Both
 * report a failure when there is no live actor.
 */
#include "RZ_ActorSaveLoadObject.h"

#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "Logging/StructuredLog.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveFileWriter.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ActorSaveLoadObject)
    .Property("AssignedActor", &ThisClass::AssignedActor, CPF_Transient)
    .Property("ActorGuid", &ThisClass::ActorGuid, CPF_SaveGame);

void URZ_ActorSaveLoadObject::DeleteSaveFileFromDisk() const
{
    const FString Path = GetSaveFilePath();
    // Checked before either delete, since the backup path is derived from this one.
    if (!RZ_SaveUtilities::IsInsideSaveDirectory(Path))
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("Refusing to delete %s: it is not inside the save directory."), *Path);
        return;
    }
    // A failed delete is only logged, and the backup is still tried.
    if (!IFileManager::Get().Delete(*Path, false, false, true))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Error, "DeleteSaveFileFromDisk: Failed to delete actor save file '{0}'.", Path);
    }
    // The save before it goes too.
    IFileManager::Get().Delete(*RZ_SaveFileWriter::BackupPathOf(Path), false, false, true);
}

void URZ_ActorSaveLoadObject::SaveData()
{
    AActor* Actor = AssignedActor.Get();
    if (!Actor || Actor->IsGarbage())
    {
        ReportFailure(TEXT("Actor save has no actor to save."));
        return;
    }
    SaveObjectToJson(Actor, SerializedData);
    // The object's own subsystem comes before the global one. With neither, ActorGuid keeps its
    // earlier value.
    if (URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get())
    {
        ActorGuid = Subsystem->FindOrAddGuidByObject(Actor);
    }
}

void URZ_ActorSaveLoadObject::LoadData()
{
    AActor* Actor = AssignedActor.Get();
    if (!Actor || Actor->IsGarbage())
    {
        ReportFailure(TEXT("Actor save has no actor to load into."));
        return;
    }
    LoadExistingObject(ActorGuid, Actor);
}
