/*
 * Keeps the spawn budget of a grid cell in two nested maps: a provider tag leads to a list, and an
 * archetype handle in that list leads to an entry with a maximum and a remaining count. FindEntry
 * walks both levels with the keys from one budget entry handle, and AdjustRemainingBudget changes
 * the entry it finds. Totals are summed afresh on each call, from entries to lists to the cell.
 */
#include "Budget/RZ_CellBudget.h"

#include "RZ_ActorArchetypeSettings.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_BudgetResolutionState)
    .Value("Unresolved", ERZ_BudgetResolutionState::Unresolved)
    .Value("Resolving", ERZ_BudgetResolutionState::Resolving)
    .Value("Resolved", ERZ_BudgetResolutionState::Resolved);

IMPLEMENT_STRUCT(FRZ_ArchetypeHandle)
    .Property("ArchetypeGuid", &FRZ_ArchetypeHandle::ArchetypeGuid, CPF_SaveGame)
    .Property("ArchetypeHash", &FRZ_ArchetypeHandle::ArchetypeHash, CPF_SaveGame);

IMPLEMENT_STRUCT(FRZ_CellBudgetListEntry)
    .Property("ActorArchetypeSettings", &FRZ_CellBudgetListEntry::ActorArchetypeSettings)
    .Property("Payload", &FRZ_CellBudgetListEntry::Payload)
    .Property("MaxBudget", &FRZ_CellBudgetListEntry::MaxBudget)
    .Property("RemainingBudget", &FRZ_CellBudgetListEntry::RemainingBudget);

IMPLEMENT_STRUCT(FRZ_CellBudgetList).Property("Entries", &FRZ_CellBudgetList::Entries);

IMPLEMENT_STRUCT(FRZ_BudgetEntryHandle)
    .Property("CellCoordinates", &FRZ_BudgetEntryHandle::CellCoordinates, CPF_SaveGame)
    .Property("ProviderTag", &FRZ_BudgetEntryHandle::ProviderTag, CPF_SaveGame)
    .Property("ArchetypeHandle", &FRZ_BudgetEntryHandle::ArchetypeHandle, CPF_SaveGame);

IMPLEMENT_STRUCT(FRZ_CellBudget);

FRZ_ArchetypeHandle FRZ_ArchetypeHandle::MakeNew()
{
    return FromGuid(FGuid::NewGuid());
}

// The hash is derived from the GUID, so the two fields have to be set together; the same GUID
// gives the same handle.
FRZ_ArchetypeHandle FRZ_ArchetypeHandle::FromGuid(const FGuid& Guid)
{
    FRZ_ArchetypeHandle Handle;
    Handle.ArchetypeGuid = Guid;
    // The engine's GUID hash is the low 32 bits of CityHash64 over the 16 bytes.
    Handle.ArchetypeHash = GetTypeHash(Guid);
    return Handle;
}

// Takes over the caller's payload by move. Only MaxBudget receives InMaxBudget; RemainingBudget
// isn't set in this constructor.
FRZ_CellBudgetListEntry::FRZ_CellBudgetListEntry(const URZ_ActorArchetypeSettings* InArchetype, FInstancedStruct&& InPayload, int32 InMaxBudget)
    : ActorArchetypeSettings(const_cast<URZ_ActorArchetypeSettings*>(InArchetype)), Payload(std::move(InPayload)), MaxBudget(InMaxBudget)
{
}

int32 FRZ_CellBudgetList::GetTotalMaxBudget() const
{
    int32 Total = 0;
    for (const auto& Pair : Entries) Total += Pair.Value.MaxBudget;
    return Total;
}

int32 FRZ_CellBudgetList::GetTotalRemainingBudget() const
{
    int32 Total = 0;
    for (const auto& Pair : Entries) Total += Pair.Value.RemainingBudget;
    return Total;
}

// Null when the provider or the archetype is unknown. The handle's cell coordinates aren't
// compared, so the caller must already have picked the right cell. The result points into the map
// and can become invalid once entries are added or removed.
FRZ_CellBudgetListEntry* FRZ_CellBudget::FindEntry(const FRZ_BudgetEntryHandle& Handle)
{
    FRZ_CellBudgetList* List = ProviderLists.Find(Handle.ProviderTag);
    return List ? List->Entries.Find(Handle.ArchetypeHandle) : nullptr;
}

const FRZ_CellBudgetListEntry* FRZ_CellBudget::FindEntry(const FRZ_BudgetEntryHandle& Handle) const
{
    return const_cast<FRZ_CellBudget*>(this)->FindEntry(Handle);
}

bool FRZ_CellBudget::AdjustRemainingBudget(const FRZ_BudgetEntryHandle& Handle, int32 Delta)
{
    FRZ_CellBudgetListEntry* Entry = FindEntry(Handle);
    if (!Entry) return false;
    // Delta may be negative, and the result stops at 0: 3 remaining with a delta of -5 gives 0.
    // The method still returns true then, as that only says the entry was found.
    Entry->RemainingBudget = FMath::Max(0, Entry->RemainingBudget + Delta);
    return true;
}

int32 FRZ_CellBudget::GetTotalMaxBudget() const
{
    int32 Total = 0;
    for (const auto& Pair : ProviderLists) Total += Pair.Value.GetTotalMaxBudget();
    return Total;
}

int32 FRZ_CellBudget::GetTotalRemainingBudget() const
{
    int32 Total = 0;
    for (const auto& Pair : ProviderLists) Total += Pair.Value.GetTotalRemainingBudget();
    return Total;
}
