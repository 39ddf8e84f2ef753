#pragma once

#include "Construction/RZ_StructureGridActor.h"
#include "Construction/TarnwickConstructionSubsystem.h"
#include "CoreMinimal.h"

// The construction subsystem as a content script makes it: a subclass that asks to be created.
class UTestConstructionSubsystem : public UTarnwickConstructionSubsystem
{
    DECLARE_CLASS(UTestConstructionSubsystem, UTarnwickConstructionSubsystem)

public:
    UTestConstructionSubsystem() = default;
    bool ReceiveShouldCreateSubsystem_Implementation() const override { return true; }
    void ReceiveWorldCreated_Implementation() override { ++WorldCreatedEvents; }

    int32 WorldCreatedEvents = 0;
};

// A subclass that leaves the creation question unanswered.
class USilentConstructionSubsystem : public UTarnwickConstructionSubsystem
{
    DECLARE_CLASS(USilentConstructionSubsystem, UTarnwickConstructionSubsystem)

public:
    USilentConstructionSubsystem() = default;
};

// A grid whose script events are written down, as "added 3", "removed 3" and "visual 3".
class ATestStructureGrid : public ARZ_StructureGridActor
{
    DECLARE_CLASS(ATestStructureGrid, ARZ_StructureGridActor)

public:
    ATestStructureGrid() = default;

    void ReceiveStructureRecordAdded_Implementation(const FStructureRecord& Record) override;
    void ReceiveStructureRecordRemoved_Implementation(const FStructureRecord& Record) override;
    void ReceiveStructureSupportVisualChanged_Implementation(FStructureId StructureId) override;

    TArray<FString> Events;
    // The records the events carried, in order.
    TArray<FStructureRecord> EventRecords;
};

// A chunk class as content makes one: with a root component, so that a chunk stands where it is spawned.
class ATestChunkGrid : public ARZ_StructureGridActor
{
    DECLARE_CLASS(ATestChunkGrid, ARZ_StructureGridActor)

public:
    ATestChunkGrid();
};
