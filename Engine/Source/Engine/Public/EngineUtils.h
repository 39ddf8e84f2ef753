#pragma once

#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

// Visits the live actors of a world that are a T (or of a given class): level by level in the
// world's level order (the persistent level first), and inside a level in spawn order. Actors being
// destroyed are skipped. The list is taken when the iterator is made.
template <typename T = AActor>
class TActorIterator
{
public:
    explicit TActorIterator(const UWorld* InWorld, UClass* InClass = T::StaticClass())
    {
        if (!InWorld || !InClass) return;
        for (ULevel* Level : InWorld->GetLevels())
        {
            if (!Level) continue;
            for (AActor* Actor : Level->Actors)
            {
                if (IsValid(Actor) && !Actor->IsActorBeingDestroyed() && Actor->IsA(InClass)) Found.Add(static_cast<T*>(Actor));
            }
        }
        Skip();
    }

    explicit operator bool() const { return Index < Found.Num(); }
    T* operator*() const { return Found[Index]; }
    T* operator->() const { return Found[Index]; }
    TActorIterator& operator++()
    {
        ++Index;
        Skip();
        return *this;
    }

private:
    // Actors destroyed while iterating are passed over.
    void Skip()
    {
        while (Index < Found.Num() && (!IsValid(Found[Index]) || Found[Index]->IsActorBeingDestroyed())) ++Index;
    }
    TArray<T*> Found;
    int32 Index = 0;
};

using FActorIterator = TActorIterator<AActor>;
