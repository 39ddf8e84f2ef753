#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "UObject/ObjectPtr.h"

#include <cstddef>
#include <iterator>

class AActor;
class AWorldSettings;
class ULevel;
class UWorld;

// The actors of a level in the order they were added, read like an array of them. Removing one
// actor takes constant time: its place is only emptied, and the emptied places are closed up, the
// order kept, when the list is read by position or as an array, or when a loop begins or an actor
// is added while they outnumber the actors. Num() and Contains() close nothing up; a loop passes by
// the emptied places (never more than the actors), so it costs what the list holds, and meets no
// actor destroyed ahead of it nor one spawned in it. Reading by position or as an array inside a
// loop closes the places up under it, and the loop may then pass actors by (loop over a copy).
class FLevelActorList
{
public:
    using FArray = TArray<TObjectPtr<AActor>>;

    explicit FLevelActorList(ULevel& InLevel) : Level(InLevel) {}
    FLevelActorList(const FLevelActorList&) = delete;
    FLevelActorList& operator=(const FLevelActorList&) = delete;

    // The actors, no emptied places among them.
    const FArray& Get() const;
    operator const FArray&() const { return Get(); }
    int32 Num() const;
    bool IsEmpty() const { return Num() == 0; }
    const TObjectPtr<AActor>& operator[](int32 Index) const { return Get()[Index]; }
    const TObjectPtr<AActor>& Last() const { return Get().Last(); }
    // Runs over the places as they were when the loop began, passing by the emptied ones.
    class FIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TObjectPtr<AActor>;
        using difference_type = std::ptrdiff_t;
        using pointer = const TObjectPtr<AActor>*;
        using reference = const TObjectPtr<AActor>&;

        FIterator(const ULevel& InLevel, int32 InIndex, int32 InLimit) : Level(&InLevel), Index(InIndex), Limit(InLimit) { SkipEmptied(); }
        reference operator*() const;
        pointer operator->() const { return &**this; }
        FIterator& operator++();
        FIterator operator++(int)
        {
            FIterator Before = *this;
            ++*this;
            return Before;
        }
        bool operator==(const FIterator& Other) const { return Index == Other.Index; }

    private:
        void SkipEmptied();
        const ULevel* Level;
        int32 Index;
        int32 Limit;
    };
    FIterator begin() const;
    FIterator end() const;
    bool Contains(const AActor* Actor) const;
    // The actor's position, or INDEX_NONE.
    int32 Find(const AActor* Actor) const;

    // Direct changes, in the order's terms.
    int32 RemoveSingle(AActor* Actor);
    void Insert(AActor* Actor, int32 Index);
    void Empty();

private:
    ULevel& Level;
};

// A level of a world: its actors in spawn order and the tick functions registered with it.
class ULevel : public UObject
{
    DECLARE_CLASS(ULevel, UObject)

public:
    ULevel() = default;
    ~ULevel() override;

    // Actors of this level in the order they were added; destroyed actors are removed.
    FLevelActorList Actors{*this};
    TObjectPtr<UWorld> OwningWorld;
    TObjectPtr<AWorldSettings> WorldSettings;
    // False while a streamed level is loaded but not shown: its actors neither tick nor begin play.
    bool bIsVisible = true;

    // Appends an actor to Actors.
    void AddActor(AActor* Actor);
    // Removes an actor from Actors in constant time. With bKeepOrder the others keep their order (its
    // place is emptied and closed up later); without, the last actor takes its place (for a level
    // whose order no longer matters: its world is tearing down). False when the actor is not in the
    // level.
    bool RemoveActor(AActor* Actor, bool bKeepOrder);
    // Moves whenever an actor is added or removed.
    uint64 GetActorListVersion() const { return ActorListVersion; }

    AWorldSettings* GetWorldSettings(bool bChecked = true) const { return WorldSettings.Get(); }
    void SetWorldSettings(AWorldSettings* NewWorldSettings) { WorldSettings = NewWorldSettings; }
    UWorld* GetWorld() const override;
    bool IsPersistentLevel() const;

    // Tick functions registered with this level, in registration order.
    const TArray<FTickFunction*>& GetTickFunctions() const;
    // The registered ones whose tick is enabled, in registration order: the world's tick walks these,
    // so a function switched off costs a frame nothing.
    const TArray<FTickFunction*>& GetEnabledTickFunctions() const;

    void BeginDestroy() override;

private:
    friend struct FTickFunction;
    friend class UWorld;
    void AddTickFunction(FTickFunction* Function);
    void RemoveTickFunction(FTickFunction* Function);
    // Moves a registered function into or out of EnabledTickFunctions as its tick is switched.
    void SetTickFunctionListedEnabled(FTickFunction* Function, bool bEnabled);
    void UnregisterAllTickFunctions();

    // What the world's walk reads of an enabled function, kept beside it in the enabled list (the same
    // place), so the walk reads these arrays and touches a function only to run it.
    struct FTickSchedule
    {
        uint64 Serial = 0;
        double NextDueGameTimeSeconds = 0.0;
        double LastTickGameTimeSeconds = -1.0;
        // The world frame whose walk took it, and its place among that walk's candidates.
        uint64 VisitedFrame = 0;
        int32 Candidate = INDEX_NONE;
        float TickInterval = 0.0f;
        ETickingGroup TickGroup = TG_PrePhysics;
        bool bTickEvenWhenPaused = false;
        bool bAllowTickOnDedicatedServer = true;
        bool bHasPrerequisites = false;
    };
    // The schedule of a registered, enabled function (null when it is not listed).
    FTickSchedule* FindTickSchedule(const FTickFunction* Function);
    // A function's prerequisites were changed.
    void NoteTickPrerequisites(const FTickFunction* Function);
    // Orders the enabled list for the walk of a world frame; the walk ends with EndTickWalk.
    void BeginTickWalk(uint64 Frame);
    void EndTickWalk();
    // The candidate index of the function in the walk of Frame, INDEX_NONE when that walk did not
    // take it; read without touching the function.
    int32 FindTickWalkCandidate(const FTickFunction* Function, uint64 Frame) const;

    // Registering, unregistering and switching a function are constant time: each function keeps its
    // place in both lists, a removal empties its place (null) and a function switched on is appended.
    // A read puts a list back in registration order first (the emptied places closed up, the appended
    // ones merged in by serial), once per change, so the world's frame pays it at most once in the walk
    // it makes anyway. Emptied places that outnumber the functions are closed up at the next change,
    // so a list that is never read does not grow.
    struct FTickList
    {
        TArray<FTickFunction*> Functions;
        // Functions[0, NumOrdered) are in serial order with no emptied place.
        int32 NumOrdered = 0;
        int32 NumEmptied = 0;
    };
    void AddToTickList(FTickList& List, FTickFunction* Function, int32 FTickFunction::*Place) const;
    void RemoveFromTickList(FTickList& List, FTickFunction* Function, int32 FTickFunction::*Place) const;
    void OrderTickList(FTickList& List, int32 FTickFunction::*Place) const;
    mutable FTickList TickFunctions;
    // The enabled list keeps the same places and order rules, with each function's schedule beside it
    // (EnabledTickSchedules[Place]) and its place found by address (EnabledTickPlaces).
    void AddToEnabledList(FTickFunction* Function);
    void RemoveFromEnabledList(FTickFunction* Function);
    void OrderEnabledList() const;
    mutable FTickList EnabledTickFunctions;
    mutable TArray<FTickSchedule> EnabledTickSchedules;
    mutable TMap<const FTickFunction*, int32> EnabledTickPlaces;
    // The functions that left the enabled list during the walk that took them, with their candidate
    // index in it: the walk still counts them as its own (a prerequisite that left runs as it did).
    TMap<const FTickFunction*, int32> TickWalkLeavers;
    uint64 TickWalkFrame = 0;
    bool bInTickWalk = false;
    // Moves (to a value no level had before) whenever the enabled list changes.
    mutable uint64 EnabledListVersion = 0;
    static uint64 NextEnabledListVersion;
    uint64 NextTickSerial = 1;

    friend class FLevelActorList;
    // The places of Actors: the actors in order, with emptied places (null) where actors were
    // removed and the list has not been closed up since.
    mutable TArray<TObjectPtr<AActor>> ActorSlots;
    mutable int32 NumEmptiedSlots = 0;
    uint64 ActorListVersion = 0;
    // The place of each actor in ActorSlots.
    mutable TMap<const AActor*, int32> ActorSlotIndices;
    int32 FindActorSlot(const AActor* Actor) const;
    // Closes up the emptied places, the order kept, and renumbers the actors after the first one.
    void CloseUpActorSlots() const;
    void RenumberActorSlots(int32 From) const;
};

inline void FLevelActorList::FIterator::SkipEmptied()
{
    // The list may have been closed up or cut short under the loop: it ends where the places end.
    const int32 End = Limit < Level->ActorSlots.Num() ? Limit : Level->ActorSlots.Num();
    while (Index < End && !Level->ActorSlots[Index]) ++Index;
    if (Index >= End) Index = Limit;
}

inline FLevelActorList::FIterator::reference FLevelActorList::FIterator::operator*() const
{
    return Level->ActorSlots[Index];
}

inline FLevelActorList::FIterator& FLevelActorList::FIterator::operator++()
{
    ++Index;
    SkipEmptied();
    return *this;
}
