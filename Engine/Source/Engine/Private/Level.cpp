/*
 * Keeps a level's tick functions and actors in lists that tolerate removal during a loop. Removing
 * a tick function, or an actor with order kept, only empties its place; a later addition or read
 * closes the gaps. Tick functions stand in a list of all and a list of the enabled ones, both put
 * back into registration order when read, and the enabled list has a parallel array of schedules.
 * BeginTickWalk orders that list and opens the span in which FindTickWalkCandidate answers, and
 * EndTickWalk closes it. FLevelActorList is the view through which loops and edits reach the actor
 * slots.
 */
#include "Engine/Level.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/WorldSettings.h"

#include <algorithm>
#include <numeric>
#include <vector>

IMPLEMENT_CLASS(ULevel)
    .CastFlags(CASTCLASS_ULevel)
    .Property("Actors", &ThisClass::ActorSlots, CPF_Transient)
    .Property("OwningWorld", &ThisClass::OwningWorld, CPF_Transient)
    .Property("WorldSettings", &ThisClass::WorldSettings, CPF_Transient);

// Shared by all levels and incremented before each use, so one version number never stands for two
// different states, not even of two levels.
uint64 ULevel::NextEnabledListVersion = 0;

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
    // The destructor calls this again; with the lists already emptied, that call finds nothing to
    // detach.
    UnregisterAllTickFunctions();
    Super::BeginDestroy();
}

// Place names the member in which the function remembers its index, so removal needs no search.
// The function's serial must be set before this call.
void ULevel::AddToTickList(FTickList& List, FTickFunction* Function, int32 FTickFunction::*Place) const
{
    // Closes the gaps once they outnumber the functions, so the list does not grow without bound
    // when nobody reads it. With 10 places, 6 of them emptied, 6 > 4 triggers it.
    if (List.NumEmptied > List.Functions.Num() - List.NumEmptied) OrderTickList(List, Place);
    // NumOrdered is the length of the leading run without gaps and in serial order. Only when it
    // spans the whole list is the last entry sure to be non-null, so this test has to precede the
    // call to Last.
    const bool bInOrder = List.NumOrdered == List.Functions.Num() &&
                          (List.Functions.IsEmpty() || List.Functions.Last()->GetRegistrationSerial() < Function->GetRegistrationSerial());
    Function->*Place = List.Functions.Add(Function);
    if (bInOrder) List.NumOrdered = List.Functions.Num();
}

void ULevel::RemoveFromTickList(FTickList& List, FTickFunction* Function, int32 FTickFunction::*Place) const
{
    const int32 Index = Function->*Place;
    // The place counts only if it really holds this function, so removing a function twice does
    // nothing the second time.
    if (!List.Functions.IsValidIndex(Index) || List.Functions[Index] != Function) return;
    List.Functions[Index] = nullptr;
    Function->*Place = INDEX_NONE;
    ++List.NumEmptied;
    // The ordered run now ends before the gap: with 5 ordered functions, emptying place 2 leaves
    // NumOrdered at 2.
    if (Index < List.NumOrdered) List.NumOrdered = Index;
}

void ULevel::OrderTickList(FTickList& List, int32 FTickFunction::*Place) const
{
    if (List.NumEmptied == 0 && List.NumOrdered == List.Functions.Num()) return;
    // Close up the emptied places; what stands before the first one or the first appended one is in
    // order already and stays.
    const int32 FirstChanged = List.NumOrdered;
    int32 Kept = FirstChanged;
    for (int32 Index = FirstChanged; Index < List.Functions.Num(); ++Index)
    {
        if (FTickFunction* Function = List.Functions[Index]) List.Functions[Kept++] = Function;
    }
    List.Functions.SetNum(Kept);
    List.NumEmptied = 0;
    // Serials only grow and a function is listed once, so sorting by serial restores registration order.
    const auto BySerial = [](const FTickFunction* A, const FTickFunction* B) { return A->GetRegistrationSerial() < B->GetRegistrationSerial(); };
    FTickFunction** Begin = List.Functions.GetData();
    FTickFunction** End = Begin + List.Functions.Num();
    if (!std::is_sorted(Begin + FirstChanged, End, BySerial))
    {
        // The closed-up run after FirstChanged keeps the order it had; only the functions appended
        // out of order need a sort. Find the ordered prefix of that run, sort the rest, merge.
        FTickFunction** OrderedEnd = std::is_sorted_until(Begin + FirstChanged, End, BySerial);
        std::sort(OrderedEnd, End, BySerial);
        std::inplace_merge(Begin + FirstChanged, OrderedEnd, End, BySerial);
    }
    // The two runs are each sorted by now, so a merge is needed only if they overlap where they
    // meet. The merge can move any function, hence all places are rewritten; otherwise those
    // before FirstChanged are still right.
    if (FirstChanged > 0 && FirstChanged < List.Functions.Num() && !BySerial(Begin[FirstChanged - 1], Begin[FirstChanged]))
    {
        std::inplace_merge(Begin, Begin + FirstChanged, End, BySerial);
        for (int32 Index = 0; Index < List.Functions.Num(); ++Index) List.Functions[Index]->*Place = Index;
    }
    else
    {
        for (int32 Index = FirstChanged; Index < List.Functions.Num(); ++Index) List.Functions[Index]->*Place = Index;
    }
    List.NumOrdered = List.Functions.Num();
}

// Appends the function with a schedule holding a copy of its tick settings. The function must not
// be listed yet and must have its serial. Functions, schedules and the place map have to change
// together, as one index serves the first two and the map stores it.
void ULevel::AddToEnabledList(FTickFunction* Function)
{
    FTickList& List = EnabledTickFunctions;
    if (List.NumEmptied > List.Functions.Num() - List.NumEmptied) OrderEnabledList();
    const bool bInOrder = List.NumOrdered == List.Functions.Num() &&
                          (List.Functions.IsEmpty() || EnabledTickSchedules.Last().Serial < Function->GetRegistrationSerial());
    FTickSchedule Schedule;
    Schedule.Serial = Function->GetRegistrationSerial();
    Schedule.LastTickGameTimeSeconds = Function->LastTickGameTimeSeconds;
    Schedule.TickInterval = Function->TickInterval;
    Schedule.TickGroup = Function->TickGroup;
    Schedule.bTickEvenWhenPaused = Function->bTickEvenWhenPaused;
    Schedule.bAllowTickOnDedicatedServer = Function->bAllowTickOnDedicatedServer;
    // Taken at listing time; NoteTickPrerequisites refreshes it when prerequisites change later.
    Schedule.bHasPrerequisites = !Function->GetPrerequisites().IsEmpty();
    EnabledListVersion = ++NextEnabledListVersion;
    Function->LevelEnabledListPlace = List.Functions.Add(Function);
    EnabledTickSchedules.Add(Schedule);
    EnabledTickPlaces.Add(Function, Function->LevelEnabledListPlace);
    if (bInOrder) List.NumOrdered = List.Functions.Num();
}

void ULevel::RemoveFromEnabledList(FTickFunction* Function)
{
    FTickList& List = EnabledTickFunctions;
    const int32 Index = Function->LevelEnabledListPlace;
    if (!List.Functions.IsValidIndex(Index) || List.Functions[Index] != Function) return;
    const FTickSchedule& Schedule = EnabledTickSchedules[Index];
    // Saves the candidate of a function already visited in this walk, so FindTickWalkCandidate can
    // still answer after it has left. This must happen before the place is emptied and the map
    // entry goes.
    if (bInTickWalk && Schedule.VisitedFrame == TickWalkFrame && Schedule.Candidate != INDEX_NONE) TickWalkLeavers.Add(Function, Schedule.Candidate);
    EnabledListVersion = ++NextEnabledListVersion;
    List.Functions[Index] = nullptr;
    EnabledTickPlaces.Remove(Function);
    Function->LevelEnabledListPlace = INDEX_NONE;
    ++List.NumEmptied;
    if (Index < List.NumOrdered) List.NumOrdered = Index;
}

// Restores registration order, which breaks when a function is disabled and enabled again: it
// returns at the end with its old serial. For serials 1, 3, gap, 7, 2 with NumOrdered 2, closing
// up gives 1, 3, 7, 2; the tail is sorted to 2, 7, and since 3 is not below 2 the runs merge into
// 1, 2, 3, 7.
void ULevel::OrderEnabledList() const
{
    FTickList& List = EnabledTickFunctions;
    if (List.NumEmptied == 0 && List.NumOrdered == List.Functions.Num()) return;
    // Places change here even though the set of functions does not, so the version advances too.
    EnabledListVersion = ++NextEnabledListVersion;
    // As OrderTickList, with each schedule moved along with its function and the order read from the
    // schedules' serials (no function is read for it).
    const int32 FirstChanged = List.NumOrdered;
    int32 Kept = FirstChanged;
    for (int32 Index = FirstChanged; Index < List.Functions.Num(); ++Index)
    {
        if (FTickFunction* Function = List.Functions[Index])
        {
            List.Functions[Kept] = Function;
            EnabledTickSchedules[Kept] = EnabledTickSchedules[Index];
            ++Kept;
        }
    }
    List.Functions.SetNum(Kept);
    EnabledTickSchedules.SetNum(Kept);
    List.NumEmptied = 0;
    // Indices are sorted rather than entries, so that the same permutation can be applied to both
    // parallel arrays.
    std::vector<int32> Order(static_cast<size_t>(Kept));
    std::iota(Order.begin(), Order.end(), 0);
    const auto BySerial = [this](int32 A, int32 B) { return EnabledTickSchedules[A].Serial < EnabledTickSchedules[B].Serial; };
    const auto Begin = Order.begin();
    const auto End = Order.end();
    bool bPermuted = false;
    if (!std::is_sorted(Begin + FirstChanged, End, BySerial))
    {
        const auto OrderedEnd = std::is_sorted_until(Begin + FirstChanged, End, BySerial);
        std::sort(OrderedEnd, End, BySerial);
        std::inplace_merge(Begin + FirstChanged, OrderedEnd, End, BySerial);
        bPermuted = true;
    }
    // First place whose content may have changed; it drops to 0 only if the merge reaches into the
    // ordered run.
    int32 FirstMoved = FirstChanged;
    if (FirstChanged > 0 && FirstChanged < Kept && !BySerial(Order[FirstChanged - 1], Order[FirstChanged]))
    {
        std::inplace_merge(Begin, Begin + FirstChanged, End, BySerial);
        bPermuted = true;
        FirstMoved = 0;
    }
    if (bPermuted)
    {
        // Copies are needed because writing in place would overwrite entries that are still to be
        // read.
        const TArray<FTickFunction*> Functions = List.Functions;
        const TArray<FTickSchedule> Schedules = EnabledTickSchedules;
        for (int32 Index = FirstMoved; Index < Kept; ++Index)
        {
            List.Functions[Index] = Functions[Order[static_cast<size_t>(Index)]];
            EnabledTickSchedules[Index] = Schedules[Order[static_cast<size_t>(Index)]];
        }
    }
    for (int32 Index = FirstMoved; Index < Kept; ++Index)
    {
        List.Functions[Index]->LevelEnabledListPlace = Index;
        EnabledTickPlaces.Add(List.Functions[Index], Index);
    }
    List.NumOrdered = Kept;
}

// Returns null for a function not in the enabled list. The pointer is good only until the list is
// next added to or reordered.
ULevel::FTickSchedule* ULevel::FindTickSchedule(const FTickFunction* Function)
{
    const int32 Index = Function->LevelEnabledListPlace;
    if (!EnabledTickFunctions.Functions.IsValidIndex(Index) || EnabledTickFunctions.Functions[Index] != Function) return nullptr;
    return &EnabledTickSchedules[Index];
}

void ULevel::NoteTickPrerequisites(const FTickFunction* Function)
{
    // A function that is not listed needs nothing, since AddToEnabledList computes the flag
    // afresh.
    if (FTickSchedule* Schedule = FindTickSchedule(Function)) Schedule->bHasPrerequisites = !Function->GetPrerequisites().IsEmpty();
}

void ULevel::BeginTickWalk(uint64 Frame)
{
    // Ordering comes first, so the walk starts on a list without gaps and with places that match
    // the schedules.
    OrderEnabledList();
    if (!TickWalkLeavers.IsEmpty()) TickWalkLeavers.Reset();
    TickWalkFrame = Frame;
    bInTickWalk = true;
}

void ULevel::EndTickWalk()
{
    bInTickWalk = false;
    if (!TickWalkLeavers.IsEmpty()) TickWalkLeavers.Reset();
}

int32 ULevel::FindTickWalkCandidate(const FTickFunction* Function, uint64 Frame) const
{
    if (!bInTickWalk || TickWalkFrame != Frame) return INDEX_NONE;
    if (!TickWalkLeavers.IsEmpty())
    {
        // Leavers are asked first: a function disabled and enabled again during the walk has a new
        // schedule that lacks the candidate it had before.
        if (const int32* Candidate = TickWalkLeavers.Find(Function)) return *Candidate;
    }
    // Looks the pointer up as a key and reads nothing from the function itself, unlike
    // FindTickSchedule.
    const int32* Place = EnabledTickPlaces.Find(Function);
    if (!Place) return INDEX_NONE;
    const FTickSchedule& Schedule = EnabledTickSchedules[*Place];
    // A candidate left over from an earlier frame does not count.
    return Schedule.VisitedFrame == Frame ? Schedule.Candidate : INDEX_NONE;
}

const TArray<FTickFunction*>& ULevel::GetTickFunctions() const
{
    OrderTickList(TickFunctions, &FTickFunction::LevelListPlace);
    return TickFunctions.Functions;
}

const TArray<FTickFunction*>& ULevel::GetEnabledTickFunctions() const
{
    OrderEnabledList();
    return EnabledTickFunctions.Functions;
}

void ULevel::AddTickFunction(FTickFunction* Function)
{
    // Serials only grow, so appending keeps the list of all in order.
    Function->RegistrationSerial = NextTickSerial++;
    AddToTickList(TickFunctions, Function, &FTickFunction::LevelListPlace);
    if (Function->IsTickFunctionEnabled()) AddToEnabledList(Function);
}

void ULevel::RemoveTickFunction(FTickFunction* Function)
{
    RemoveFromTickList(TickFunctions, Function, &FTickFunction::LevelListPlace);
    RemoveFromEnabledList(Function);
}

// Compares the wanted state with the actual listing, so repeated calls with the same value change
// nothing.
void ULevel::SetTickFunctionListedEnabled(FTickFunction* Function, bool bEnabled)
{
    const int32 Index = Function->LevelEnabledListPlace;
    const bool bListed = EnabledTickFunctions.Functions.IsValidIndex(Index) && EnabledTickFunctions.Functions[Index] == Function;
    if (bEnabled && !bListed) AddToEnabledList(Function);
    if (!bEnabled && bListed) RemoveFromEnabledList(Function);
}

void ULevel::UnregisterAllTickFunctions()
{
    for (FTickFunction* Function : EnabledTickFunctions.Functions)
    {
        // Removal one by one, rather than just clearing, lets a walk in progress record its
        // leavers. It only empties places, so the array being looped over keeps its length.
        if (Function) RemoveFromEnabledList(Function);
    }
    for (FTickFunction* Function : TickFunctions.Functions)
    {
        if (!Function) continue;
        // The functions may outlive the level, so they must not keep a pointer to it or a place in
        // its lists.
        Function->RegisteredLevel = nullptr;
        Function->LevelListPlace = INDEX_NONE;
        Function->LevelEnabledListPlace = INDEX_NONE;
    }
    TickFunctions = FTickList();
    EnabledTickFunctions = FTickList();
    EnabledTickSchedules.Empty();
    EnabledTickPlaces.Empty();
    EnabledListVersion = ++NextEnabledListVersion;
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

// The map entry is trusted only if the slot it names still holds the actor.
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

// Moves the actors down over the gaps without changing their order, so ActorListVersion stays as
// it is. For A, gap, B, C the first move is B into slot 1, so only slots from 1 on are renumbered.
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
        // Looked up again because closing up may have moved the actor.
        const int32 Index = FindActorSlot(Actor);
        ActorSlotIndices.Remove(Actor);
        ActorSlots.RemoveAtSwap(Index);
        // If the removed actor was the last one, nothing took its place and there is no index to
        // update.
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

// Counts actors, not slots, so it is right without closing the gaps.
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
    // The caller receives a position among the actors, so gaps before it must go first; Contains
    // needs no position and skips this.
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
    // Closing up first makes Index count actors rather than slots. The renumbering from Index then
    // covers the new actor and all those shifted behind it.
    Level.CloseUpActorSlots();
    Level.ActorSlots.Insert(Actor, Index);
    Level.RenumberActorSlots(Index);
}

void FLevelActorList::Empty()
{
    ++Level.ActorListVersion;
    Level.ActorSlots.Empty();
    Level.ActorSlotIndices.Empty();
    // Slots, index map and gap count are reset together; a leftover count would make Num negative.
    Level.NumEmptiedSlots = 0;
}
