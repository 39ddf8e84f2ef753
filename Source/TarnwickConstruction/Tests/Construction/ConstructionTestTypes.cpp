/*
 * Registers the test classes with the reflection system and turns each script event of a test grid
 * into a line of text that tests can compare.
 */
#include "ConstructionTestTypes.h"

#include "Components/SceneComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTestConstructionSubsystem);
IMPLEMENT_CLASS(USilentConstructionSubsystem);
IMPLEMENT_CLASS(ATestStructureGrid);
IMPLEMENT_CLASS(ATestChunkGrid);

ATestChunkGrid::ATestChunkGrid()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
}

void ATestStructureGrid::ReceiveStructureRecordAdded_Implementation(const FStructureRecord& Record)
{
    Events.Add(FString::Printf("added %d", Record.StructureId.Id));
    EventRecords.Add(Record);
}

void ATestStructureGrid::ReceiveStructureRecordRemoved_Implementation(const FStructureRecord& Record)
{
    Events.Add(FString::Printf("removed %d", Record.StructureId.Id));
    EventRecords.Add(Record);
}

void ATestStructureGrid::ReceiveStructureSupportVisualChanged_Implementation(FStructureId StructureId)
{
    // This event carries an identifier and no record, so after it the indices of Events and
    // EventRecords no longer match.
    Events.Add(FString::Printf("visual %d", StructureId.Id));
}
