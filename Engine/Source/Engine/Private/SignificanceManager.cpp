/*
 * Keeps a list of weakly held objects, each with a tag and a rating function, and rates them
 * against the viewpoints passed to Update. Registration stores the function, Update calls it once
 * per viewpoint and keeps the highest result, and GetSignificance reads that stored value without
 * rating again. Lookups go through Find, a linear search by object pointer, which registration
 * uses to keep one entry per object.
 */
#include "SignificanceManager.h"

#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(USignificanceManager);

USignificanceManager* USignificanceManager::Get(const UWorld* World)
{
    return World ? World->GetSubsystem<USignificanceManager>() : nullptr;
}

bool USignificanceManager::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

void USignificanceManager::Deinitialize()
{
    Objects.Reset();
    Viewpoints.Reset();
    Super::Deinitialize();
}

USignificanceManager::FManagedObject* USignificanceManager::Find(const UObject* Object)
{
    // Null is turned away first, because an entry whose object has gone also yields null and would
    // match.
    return Object ? Objects.FindByPredicate([Object](const FManagedObject& Entry) { return Entry.Object.Get() == Object; }) : nullptr;
}

const USignificanceManager::FManagedObject* USignificanceManager::Find(const UObject* Object) const
{
    return const_cast<USignificanceManager*>(this)->Find(Object);
}

void USignificanceManager::RegisterObject(UObject* Object, FName Tag, FSignificanceFunction Function)
{
    if (!IsValid(Object) || !Function) return;
    FManagedObject* Entry = Find(Object);
    if (!Entry)
    {
        Entry = &Objects.AddDefaulted_GetRef();
        Entry->Object = Object;
    }
    // Registering an object again lands here with its old entry: tag and function are replaced and
    // the significance reads 0 until the next Update.
    Entry->Tag = Tag;
    Entry->Function = MoveTemp(Function);
    Entry->Significance = 0.0f;
}

void USignificanceManager::UnregisterObject(const UObject* Object)
{
    Objects.RemoveAll([Object](const FManagedObject& Entry) { return Entry.Object.Get() == Object; });
}

bool USignificanceManager::IsRegistered(const UObject* Object) const
{
    return Find(Object) != nullptr;
}

float USignificanceManager::GetSignificance(const UObject* Object) const
{
    const FManagedObject* Entry = Find(Object);
    return Entry ? Entry->Significance : 0.0f;
}

TArray<UObject*> USignificanceManager::GetObjects(FName Tag) const
{
    TArray<UObject*> Result;
    for (const FManagedObject& Entry : Objects)
    {
        if (Entry.Tag == Tag && Entry.Object.IsValid()) Result.Add(Entry.Object.Get());
    }
    return Result;
}

void USignificanceManager::Update(TArrayView<const FTransform> InViewpoints)
{
    ++UpdateCount;
    Viewpoints = TArray<FTransform>(InViewpoints.GetData(), InViewpoints.Num());
    Objects.RemoveAll([](const FManagedObject& Entry) { return !IsValid(Entry.Object.Get()); });
    // A function may register or unregister objects: rate a copy of the list, write back by object.
    const TArray<TWeakObjectPtr<UObject>> Rated = [this] {
        TArray<TWeakObjectPtr<UObject>> List;
        for (const FManagedObject& Entry : Objects) List.Add(Entry.Object);
        return List;
    }();
    for (const TWeakObjectPtr<UObject>& Weak : Rated)
    {
        FManagedObject* Entry = Find(Weak.Get());
        if (!Entry) continue;
        // Copied out of the entry, since a function that registers or unregisters objects can move
        // or remove the array element Entry points to.
        const FSignificanceFunction Function = Entry->Function;
        const UObject* Object = Entry->Object.Get();
        float Best = 0.0f;
        for (int32 Index = 0; Index < Viewpoints.Num(); ++Index)
        {
            const float Rating = Function(*Object, Viewpoints[Index]);
            // The first rating replaces the starting zero, so negative ratings survive: -3 and -1
            // give -1, not 0. Without viewpoints the result is 0.
            Best = Index == 0 ? Rating : FMath::Max(Best, Rating);
        }
        if (FManagedObject* After = Find(Object)) After->Significance = Best;
    }
}
