#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Math/IntPoint.h"
#include "Misc/Guid.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/WeakObjectPtrTemplates.h"

class URZ_ActorArchetypeSettings;

// How far a cell's budget has come: not asked yet, asked, or known.
enum class ERZ_BudgetResolutionState : uint8
{
    Unresolved = 0,
    Resolving = 1,
    Resolved = 2,
};
DECLARE_ENUM(ERZ_BudgetResolutionState)

// Names one populator entry of a population-settings asset. Two handles are the same entry when
// their hashes are equal; the GUID is kept for the record.
struct FRZ_ArchetypeHandle
{
    DECLARE_STRUCT(FRZ_ArchetypeHandle)

    FGuid ArchetypeGuid;
    // The low 32 bits of CityHash64 over the GUID's 16 bytes.
    uint32 ArchetypeHash = 0;

    // A handle of a fresh GUID.
    static FRZ_ArchetypeHandle MakeNew();
    static FRZ_ArchetypeHandle FromGuid(const FGuid& Guid);

    friend bool operator==(const FRZ_ArchetypeHandle& A, const FRZ_ArchetypeHandle& B) { return A.ArchetypeHash == B.ArchetypeHash; }
    friend uint32 GetTypeHash(const FRZ_ArchetypeHandle& Handle) { return Handle.ArchetypeHash; }
};

// The budget one provider gives one archetype in one cell.
struct FRZ_CellBudgetListEntry
{
    DECLARE_STRUCT(FRZ_CellBudgetListEntry)

    FRZ_CellBudgetListEntry() = default;
    FRZ_CellBudgetListEntry(const URZ_ActorArchetypeSettings* InArchetype, FInstancedStruct&& InPayload, int32 InMaxBudget);

    // The class default object of the populator's archetype class.
    TWeakObjectPtr<URZ_ActorArchetypeSettings> ActorArchetypeSettings;
    // Provider data that the resolver of the same tag reads back.
    FInstancedStruct Payload;
    int32 MaxBudget = 0;
    // The records charged against the entry (kept by the spawn manager in its own copy).
    int32 RemainingBudget = 0;
};

// One provider's answer for one cell and actor type.
struct FRZ_CellBudgetList
{
    DECLARE_STRUCT(FRZ_CellBudgetList)

    TMap<FRZ_ArchetypeHandle, FRZ_CellBudgetListEntry> Entries;

    int32 GetTotalMaxBudget() const;
    int32 GetTotalRemainingBudget() const;
};

// Names one entry of one cell budget; records keep it and save it.
struct FRZ_BudgetEntryHandle
{
    DECLARE_STRUCT(FRZ_BudgetEntryHandle)

    FIntPoint CellCoordinates = FIntPoint(0, 0);
    FGameplayTag ProviderTag;
    FRZ_ArchetypeHandle ArchetypeHandle;
};

// The whole budget of one cell for one actor type, by provider tag.
struct FRZ_CellBudget
{
    DECLARE_STRUCT(FRZ_CellBudget)

    TMap<FGameplayTag, FRZ_CellBudgetList> ProviderLists;

    // The entry the handle names (its cell is not consulted); null when the list or entry is missing.
    FRZ_CellBudgetListEntry* FindEntry(const FRZ_BudgetEntryHandle& Handle);
    const FRZ_CellBudgetListEntry* FindEntry(const FRZ_BudgetEntryHandle& Handle) const;
    // Moves the entry's RemainingBudget by Delta, never below 0; false when the entry is missing.
    bool AdjustRemainingBudget(const FRZ_BudgetEntryHandle& Handle, int32 Delta);
    int32 GetTotalMaxBudget() const;
    int32 GetTotalRemainingBudget() const;
};

// A requester's callback: the cell and the cached budget (copy it to count consumption).
DECLARE_DELEGATE_TwoParams(FOnCellBudgetResolved, FIntPoint, const FRZ_CellBudget&);
// A provider's answer: the cell, the provider's tag and its list.
DECLARE_DELEGATE_ThreeParams(FOnProviderBudgetResolved, FIntPoint, FGameplayTag, const FRZ_CellBudgetList&);
