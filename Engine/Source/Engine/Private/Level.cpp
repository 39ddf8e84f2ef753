#include "Engine/Level.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/WorldSettings.h"

#include <algorithm>

IMPLEMENT_CLASS(ULevel)
    .CastFlags(CASTCLASS_ULevel)
    .Property("Actors", &ThisClass::ActorSlots, CPF_Transient)
    .Property("OwningWorld", &ThisClass::OwningWorld, CPF_Transient)
    .Property("WorldSettings", &ThisClass::WorldSettings, CPF_Transient);

ULevel::~ULevel()
{
    UnregisterAllTickFunctions();
}

UWorld* ULevel::GetWorld() const
{
    return OwningWorld;
}

bool ULevel::IsPersistentLevel() const
{
    return OwningWorld && OwningWorld->PersistentLevel == this;
}

void ULevel::BeginDestroy()
{
    UnregisterAllTickFunctions();
    Super::BeginDestroy();
}

namespace
{
// The place of the function with this registration serial in a list ordered by serial (where it would go
// when absent).
int32 SerialPlace(const TArray<FTickFunction*>& List, uint64 Serial)
{
    FTickFunction* const* Begin = List.GetData();
    FTickFunction* const* End = Begin + List.Num();
    FTickFunction* const* Found =
        std::lower_bound(Begin, End, Serial, [](const FTickFunction* Entry, uint64 Value) { return Entry->GetRegistrationSerial() < Value; });
    return static_cast<int32>(Found - Begin);
}

void RemoveBySerial(TArray<FTickFunction*>& List, FTickFunction* Function)
{
    const int32 Place = SerialPlace(List, Function->GetRegistrationSerial());
    if (List.IsValidIndex(Place) && List[Place] == Function) List.RemoveAt(Place);
}
}

void ULevel::AddTickFunction(FTickFunction* Function)
{
    // Serials only grow, so appending keeps both lists ordered.
    Function->RegistrationSerial = NextTickSerial++;
    TickFunctions.Add(Function);
    if (Function->IsTickFunctionEnabled()) EnabledTickFunctions.Add(Function);
}

void ULevel::RemoveTickFunction(FTickFunction* Function)
{
    RemoveBySerial(TickFunctions, Function);
    RemoveBySerial(EnabledTickFunctions, Function);
}

void ULevel::SetTickFunctionListedEnabled(FTickFunction* Function, bool bEnabled)
{
    const int32 Place = SerialPlace(EnabledTickFunctions, Function->GetRegistrationSerial());
    const bool bListed = EnabledTickFunctions.IsValidIndex(Place) && EnabledTickFunctions[Place] == Function;
    if (bEnabled && !bListed) EnabledTickFunctions.Insert(Function, Place);
    if (!bEnabled && bListed) EnabledTickFunctions.RemoveAt(Place);
}

void ULevel::UnregisterAllTickFunctions()
{
    for (FTickFunction* Function : TickFunctions)
    {
        Function->RegisteredLevel = nullptr;
    }
    TickFunctions.Empty();
    EnabledTickFunctions.Empty();
}

void ULevel::AddActor(AActor* Actor)
{
    ++ActorListVersion;
    // Emptied places that outnumber the actors are closed up, so that a level whose list is never
    // read does not grow with every actor it ever had; each close-up costs no more than the removals
    // that led to it.
    if (NumEmptiedSlots > ActorSlots.Num() - NumEmptiedSlots)
    {
        CloseUpActorSlots();
    }
    ActorSlotIndices.Add(Actor, ActorSlots.Add(Actor));
}

int32 ULevel::FindActorSlot(const AActor* Actor) const
{
    if (!Actor)
    {
        return INDEX_NONE;
    }
    const int32* Index = ActorSlotIndices.Find(Actor);
    if (Index && ActorSlots.IsValidIndex(*Index) && ActorSlots[*Index] == Actor)
    {
        return *Index;
    }
    return INDEX_NONE;
}

void ULevel::RenumberActorSlots(int32 From) const
{
    for (int32 Index = FMath::Max(0, From); Index < ActorSlots.Num(); ++Index)
    {
        if (const AActor* Actor = ActorSlots[Index].Get())
        {
            ActorSlotIndices.Add(Actor, Index);
        }
    }
}

void ULevel::CloseUpActorSlots() const
{
    if (NumEmptiedSlots == 0)
    {
        return;
    }
    int32 Kept = 0;
    int32 FirstMoved = INDEX_NONE;
    for (int32 Index = 0; Index < ActorSlots.Num(); ++Index)
    {
        if (!ActorSlots[Index])
        {
            continue;
        }
        if (Kept != Index)
        {
            if (FirstMoved == INDEX_NONE) FirstMoved = Kept;
            ActorSlots[Kept] = ActorSlots[Index];
        }
        ++Kept;
    }
    ActorSlots.SetNum(Kept);
    NumEmptiedSlots = 0;
    if (FirstMoved != INDEX_NONE)
    {
        RenumberActorSlots(FirstMoved);
    }
}

bool ULevel::RemoveActor(AActor* Actor, bool bKeepOrder)
{
    if (FindActorSlot(Actor) == INDEX_NONE)
    {
        return false;
    }
    ++ActorListVersion;
    if (!bKeepOrder)
    {
        // The last actor takes its place; earlier removals are closed up first (once).
        CloseUpActorSlots();
        const int32 Index = FindActorSlot(Actor);
        ActorSlotIndices.Remove(Actor);
        ActorSlots.RemoveAtSwap(Index);
        if (Index < ActorSlots.Num())
        {
            ActorSlotIndices.Add(ActorSlots[Index].Get(), Index);
        }
        return true;
    }
    // Only the place is emptied (the list keeps its length, so a loop over it that destroys actors
    // goes on safely); the next read or addition closes it up.
    ActorSlots[FindActorSlot(Actor)] = nullptr;
    ActorSlotIndices.Remove(Actor);
    ++NumEmptiedSlots;
    return true;
}

const FLevelActorList::FArray& FLevelActorList::Get() const
{
    Level.CloseUpActorSlots();
    return Level.ActorSlots;
}

FLevelActorList::FIterator FLevelActorList::begin() const
{
    // A loop walks at most twice the actors: more emptied places than actors are closed up first
    // (the close-up costs no more than the removals that led to it).
    if (Level.NumEmptiedSlots > Level.ActorSlots.Num() - Level.NumEmptiedSlots) Level.CloseUpActorSlots();
    return FIterator(Level, 0, Level.ActorSlots.Num());
}

FLevelActorList::FIterator FLevelActorList::end() const
{
    return FIterator(Level, Level.ActorSlots.Num(), Level.ActorSlots.Num());
}

int32 FLevelActorList::Num() const
{
    return Level.ActorSlots.Num() - Level.NumEmptiedSlots;
}

bool FLevelActorList::Contains(const AActor* Actor) const
{
    return Level.FindActorSlot(Actor) != INDEX_NONE;
}

int32 FLevelActorList::Find(const AActor* Actor) const
{
    Level.CloseUpActorSlots();
    return Level.FindActorSlot(Actor);
}

int32 FLevelActorList::RemoveSingle(AActor* Actor)
{
    return Level.RemoveActor(Actor, true) ? 1 : 0;
}

void FLevelActorList::Insert(AActor* Actor, int32 Index)
{
    ++Level.ActorListVersion;
    Level.CloseUpActorSlots();
    Level.ActorSlots.Insert(Actor, Index);
    Level.RenumberActorSlots(Index);
}

void FLevelActorList::Empty()
{
    ++Level.ActorListVersion;
    Level.ActorSlots.Empty();
    Level.ActorSlotIndices.Empty();
    Level.NumEmptiedSlots = 0;
}
