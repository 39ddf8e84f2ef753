/*
 * Creates, looks up and shuts down the subsystems that belong to one owner object. Initialize
 * finds the classes derived from the collection's base type and creates one instance of each that
 * agrees to exist; a subsystem may pull another in early through InitializeDependency. Subsystems
 * lists instances in creation order and serves the lookups, while InitializedOrder records when
 * each finished initializing and is walked backwards by Deinitialize. After Deinitialize the
 * collection has no owner and can be initialized again.
 */
#include "Subsystems/Subsystem.h"

#include "Logging/LogMacros.h"
#include "Subsystems/SubsystemCollection.h"
#include "UObject/ReflectionBuilder.h"

DEFINE_LOG_CATEGORY_STATIC(LogSubsystemCollection, Log, All);

IMPLEMENT_CLASS(USubsystem)
    .Abstract();

FSubsystemCollectionBase::~FSubsystemCollectionBase()
{
    // An owner that forgot to deinitialize still lets go of its subsystems.
    Subsystems.clear();
    InitializedOrder.clear();
}

UClass* FSubsystemCollectionBase::GetBaseType() const
{
    return BaseTypeGetter ? BaseTypeGetter() : nullptr;
}

void FSubsystemCollectionBase::Initialize(UObject* NewOuter)
{
    // A set Outer marks the collection as in use, so a second call leaves the existing subsystems
    // alone.
    if (Outer)
    {
        UE_LOG(LogSubsystemCollection, Warning, TEXT("Subsystem collection of %s is already initialized"),
               *Outer->GetName());
        return;
    }
    if (!NewOuter)
    {
        UE_LOG(LogSubsystemCollection, Warning, TEXT("Subsystem collection initialized without an owner"));
        return;
    }
    UClass* BaseType = GetBaseType();
    if (!BaseType || !BaseType->IsChildOf(USubsystem::StaticClass()))
    {
        UE_LOG(LogSubsystemCollection, Error, TEXT("Subsystem collection has no subsystem base class"));
        return;
    }
    // Set before the loop, because creation passes Outer to ShouldCreateSubsystem and to
    // NewObject.
    Outer = NewOuter;
    bPopulating = true;
    TArray<UClass*> Classes;
    // The base itself is not created, as in the engine: only the classes derived from it.
    GetDerivedClasses(BaseType, Classes, true);
    // A class that an earlier one already pulled in as a dependency is found in the list and not
    // created twice.
    for (UClass* Class : Classes) AddAndInitializeSubsystem(Class);
    bPopulating = false;
}

USubsystem* FSubsystemCollectionBase::AddAndInitializeSubsystem(UClass* SubsystemClass)
{
    for (const auto& [Class, Existing] : Subsystems)
    {
        if (Class == SubsystemClass) return Existing;
    }
    if (!SubsystemClass || SubsystemClass->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated | CLASS_NewerVersionExists))
    {
        return nullptr;
    }
    const USubsystem* Default = static_cast<const USubsystem*>(SubsystemClass->GetDefaultObject());
    // The class default object is asked, so a refusal costs no instance.
    if (!Default || !Default->ShouldCreateSubsystem(Outer)) return nullptr;
    USubsystem* Subsystem = NewObject<USubsystem>(Outer, SubsystemClass);
    if (!Subsystem) return nullptr;
    // Listed before its Initialize runs: if two subsystems name each other as dependencies, the
    // second request finds this entry and returns it, perhaps not fully initialized, where it
    // would otherwise recurse without end.
    Subsystems.emplace_back(SubsystemClass, Subsystem);
    Subsystem->InternalOwningSubsystem = this;
    Subsystem->Initialize(*this);
    // Added after Initialize returns, so dependencies come first. If A pulls in B, the order is B,
    // A, and shutdown runs A, then B.
    InitializedOrder.push_back(Subsystem);
    return Subsystem;
}

USubsystem* FSubsystemCollectionBase::InitializeDependency(UClass* SubsystemClass)
{
    UClass* BaseType = GetBaseType();
    if (!SubsystemClass || !BaseType || !SubsystemClass->IsChildOf(BaseType))
    {
        UE_LOG(LogSubsystemCollection, Error, TEXT("InitializeDependency: %s is not a subsystem of this collection"),
               SubsystemClass ? *SubsystemClass->GetName() : TEXT("None"));
        return nullptr;
    }
    if (!bPopulating)
    {
        UE_LOG(LogSubsystemCollection, Warning, TEXT("InitializeDependency(%s) called outside the collection's initialization"),
               *SubsystemClass->GetName());
        // Outside Initialize nothing is created; the caller gets an existing instance or null.
        return GetSubsystemInternal(SubsystemClass);
    }
    return AddAndInitializeSubsystem(SubsystemClass);
}

void FSubsystemCollectionBase::Deinitialize()
{
    // Later initializations may depend on earlier ones: undo them last first.
    std::vector<USubsystem*> Order;
    // Taken out of the member first, so a nested Deinitialize call from a subsystem finds an empty
    // order and does not shut the same ones down twice.
    Order.swap(InitializedOrder);
    for (auto It = Order.rbegin(); It != Order.rend(); ++It)
    {
        USubsystem* Subsystem = *It;
        if (!Subsystem) continue;
        Subsystem->Deinitialize();
        Subsystem->InternalOwningSubsystem = nullptr;
    }
    // Cleared after the loop, so subsystems can still look each other up while they shut down.
    Subsystems.clear();
    Outer = nullptr;
}

USubsystem* FSubsystemCollectionBase::GetSubsystemInternal(UClass* SubsystemClass) const
{
    if (!SubsystemClass) return nullptr;
    // An exact class match is preferred over a derived one, whatever the creation order. Only when
    // there is none does the second loop return the earliest created subsystem of a derived class.
    for (const auto& [Class, Subsystem] : Subsystems)
    {
        if (Class == SubsystemClass) return Subsystem;
    }
    for (const auto& [Class, Subsystem] : Subsystems)
    {
        if (Class->IsChildOf(SubsystemClass)) return Subsystem;
    }
    return nullptr;
}

TArray<USubsystem*> FSubsystemCollectionBase::GetSubsystemArrayInternal(UClass* SubsystemClass) const
{
    TArray<USubsystem*> Result;
    if (!SubsystemClass) return Result;
    for (const auto& [Class, Subsystem] : Subsystems)
    {
        if (Subsystem && Class->IsChildOf(SubsystemClass)) Result.Add(Subsystem);
    }
    return Result;
}

TArray<USubsystem*> FSubsystemCollectionBase::GetAllSubsystems() const
{
    TArray<USubsystem*> Result;
    for (const auto& [Class, Subsystem] : Subsystems)
    {
        if (Subsystem) Result.Add(Subsystem);
    }
    return Result;
}

void FSubsystemCollectionBase::AddReferencedObjects(FReferenceCollector& Collector)
{
    for (auto& Entry : Subsystems)
    {
        // Reported to the garbage collector so that the subsystems stay alive while they are
        // listed.
        Collector.AddStableReference(&Entry.second);
    }
}
