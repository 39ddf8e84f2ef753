#pragma once

#include "CoreMinimal.h"
#include "Subsystems/Subsystem.h"
#include "UObject/GCObject.h"
#include "UObject/Class.h"

#include <type_traits>
#include <vector>

// Owns the subsystems of one owner object. Initialize(Outer) creates, in the order the classes were
// registered, one instance of every loaded non-abstract subclass of the base class whose default
// object's ShouldCreateSubsystem(Outer) answers true, each with Outer as its outer, and initializes
// it. Deinitialize runs Deinitialize on them in the reverse order of their initialization (a
// subsystem that initialized a dependency is deinitialized before it) and releases them.
//
// Classes registered after a collection was initialized are not added to it; it picks them up the
// next time it is initialized (there is no loading of modules at run time here).
//
// The collection keeps its subsystems alive for the garbage collector while it holds them.
class FSubsystemCollectionBase : public FGCObject
{
public:
    ~FSubsystemCollectionBase() override;
    FSubsystemCollectionBase(const FSubsystemCollectionBase&) = delete;
    FSubsystemCollectionBase& operator=(const FSubsystemCollectionBase&) = delete;

    void Initialize(UObject* NewOuter);
    void Deinitialize();
    bool IsInitialized() const { return Outer != nullptr; }
    UObject* GetOuter() const { return Outer; }
    UClass* GetBaseType() const;

    // Inside a subsystem's Initialize: creates and initializes the subsystem of that class first
    // (when it should exist) and returns it; null for a class outside this collection's base or one
    // whose ShouldCreateSubsystem answered false.
    USubsystem* InitializeDependency(UClass* SubsystemClass);
    template <typename TSubsystemClass>
    TSubsystemClass* InitializeDependency()
    {
        return static_cast<TSubsystemClass*>(InitializeDependency(TSubsystemClass::StaticClass()));
    }

    // The subsystem of exactly that class, otherwise the first one derived from it; null when none.
    USubsystem* GetSubsystemInternal(UClass* SubsystemClass) const;
    // Every subsystem derived from the class, in creation order.
    TArray<USubsystem*> GetSubsystemArrayInternal(UClass* SubsystemClass) const;
    // All subsystems in creation order.
    TArray<USubsystem*> GetAllSubsystems() const;

    void AddReferencedObjects(FReferenceCollector& Collector) override;
    FString GetReferencerName() const override { return TEXT("FSubsystemCollectionBase"); }

protected:
    using FBaseTypeGetter = UClass* (*)();
    explicit FSubsystemCollectionBase(FBaseTypeGetter InBaseType) : BaseTypeGetter(InBaseType) {}

private:
    USubsystem* AddAndInitializeSubsystem(UClass* SubsystemClass);

    FBaseTypeGetter BaseTypeGetter;
    UObject* Outer = nullptr;
    bool bPopulating = false;
    // In creation order.
    std::vector<std::pair<UClass*, USubsystem*>> Subsystems;
    // In order of finished initialization.
    std::vector<USubsystem*> InitializedOrder;
};

// The collection of the subsystems derived from TBaseType. Works with any USubsystem base, so an
// object of the game (a game state, for example) can own a collection of its own kind.
template <typename TBaseType>
class FSubsystemCollection : public FSubsystemCollectionBase
{
public:
    FSubsystemCollection() : FSubsystemCollectionBase(&TBaseType::StaticClass) {}

    template <typename TSubsystemClass>
    TSubsystemClass* GetSubsystem() const
    {
        static_assert(std::is_base_of_v<TBaseType, TSubsystemClass>, "the class is not a subsystem of this collection");
        return static_cast<TSubsystemClass*>(GetSubsystemInternal(TSubsystemClass::StaticClass()));
    }
    template <typename TSubsystemClass>
    TSubsystemClass* GetSubsystem(UClass* SubsystemClass) const
    {
        USubsystem* Found = GetSubsystemInternal(SubsystemClass);
        return Found && Found->IsA(TSubsystemClass::StaticClass()) ? static_cast<TSubsystemClass*>(Found) : nullptr;
    }
    template <typename TSubsystemClass = TBaseType>
    TArray<TSubsystemClass*> GetSubsystemArray() const
    {
        return GetSubsystemArray<TSubsystemClass>(TSubsystemClass::StaticClass());
    }
    template <typename TSubsystemClass>
    TArray<TSubsystemClass*> GetSubsystemArray(UClass* SubsystemClass) const
    {
        TArray<TSubsystemClass*> Result;
        for (USubsystem* S : GetSubsystemArrayInternal(SubsystemClass))
        {
            if (S->IsA(TSubsystemClass::StaticClass())) Result.Add(static_cast<TSubsystemClass*>(S));
        }
        return Result;
    }
    // Calls Operation on every subsystem derived from TSubsystemClass, in creation order.
    template <typename TSubsystemClass = TBaseType, typename FunctorType>
    void ForEachSubsystem(FunctorType&& Operation) const
    {
        for (TSubsystemClass* S : GetSubsystemArray<TSubsystemClass>()) Operation(S);
    }
};
