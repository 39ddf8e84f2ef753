/*
 * Hooks the instance registry into saving and loading: modified instances are flushed while a save
 * is prepared, and instances are restored after the registry's data has been loaded.
 */
#include "Construction/RZ_StructureInstanceSubsystem_SaveLoadHandler.h"

#include "Construction/RZ_StructureInstanceSubsystem.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_StructureInstanceSubsystem_SaveLoadHandler);

// Only an object in a client world is refused here; one without a world goes on to the parent's
// check.
bool URZ_StructureInstanceSubsystem_SaveLoadHandler::CanSave(UObject* Object)
{
    const UWorld* World = Object ? Object->GetWorld() : nullptr;
    return !(World && World->GetNetMode() == NM_Client) && Super::CanSave(Object);
}

void URZ_StructureInstanceSubsystem_SaveLoadHandler::PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::PrepareSave(Object, Record);
    if (URZ_StructureInstanceSubsystem* Registry = Cast<URZ_StructureInstanceSubsystem>(Object)) Registry->FlushModifiedInstances();
}

void URZ_StructureInstanceSubsystem_SaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnLoaded(Object, Record);
    if (URZ_StructureInstanceSubsystem* Registry = Cast<URZ_StructureInstanceSubsystem>(Object)) Registry->RestoreInstancesFromSave();
}
