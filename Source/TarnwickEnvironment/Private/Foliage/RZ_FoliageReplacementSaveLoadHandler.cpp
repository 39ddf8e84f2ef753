/*
 * Converts the subsystem's restore deadlines to remaining times before a save and back to
 * deadlines after a load, since world time differs between sessions. A loaded partition actor
 * applies its records again, so that instances removed before the save disappear from the world.
 */
#include "Foliage/RZ_FoliageReplacementSaveLoadHandler.h"

#include "Foliage/RZ_FoliagePartitionActor.h"
#include "Foliage/RZ_FoliageReplacementWorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_FoliageReplacementSaveLoadHandler);

void URZ_FoliageReplacementSaveLoadHandler::PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::PrepareSave(Object, Record);
    if (auto* Subsystem = Cast<URZ_FoliageReplacementWorldSubsystem>(Object)) Subsystem->CaptureSavedRestores();
}

void URZ_FoliageReplacementSaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnLoaded(Object, Record);
    if (auto* Subsystem = Cast<URZ_FoliageReplacementWorldSubsystem>(Object))
    {
        Subsystem->ResumeSavedRestores();
        return;
    }
    if (auto* PartitionActor = Cast<ARZ_FoliagePartitionActor>(Object)) PartitionActor->ApplyLoadedRecords();
}
