#pragma once

// The registries of the world debugger's static registrations (capture hooks, layer definitions,
// inspector adapters, statistics tables, view presets). A registration is a static object that
// joins its registry while the program loads and leaves it at exit; readers take the values in
// sorted order (Order ascending, then Id in name order, letter case ignored) through GetSorted,
// which rebuilds its copy only when the revision changed since it was built.

#include "Containers/Array.h"
#include "CoreMinimal.h"
#include "UObject/NameTypes.h"

#include <algorithm>

template <typename T>
class TRZ_WorldDebugRegistration;

template <typename T>
class TRZ_WorldDebugRegistry
{
public:
    TRZ_WorldDebugRegistry() = default;
    TRZ_WorldDebugRegistry(const TRZ_WorldDebugRegistry&) = delete;
    TRZ_WorldDebugRegistry& operator=(const TRZ_WorldDebugRegistry&) = delete;

    // The values in sorted order; valid until the next registration or unregistration.
    const TArray<T>& GetSorted()
    {
        if (SortedRevision == Revision) return Sorted;
        TArray<const TRZ_WorldDebugRegistration<T>*> Order = Registrations;
        // An introspective sort (std::sort): quick sort with a depth limit, then heap sort.
        std::sort(Order.GetData(), Order.GetData() + Order.Num(), [](const TRZ_WorldDebugRegistration<T>* A, const TRZ_WorldDebugRegistration<T>* B) {
            if (A->GetOrder() != B->GetOrder()) return A->GetOrder() < B->GetOrder();
            return A->GetId().Compare(B->GetId()) < 0;
        });
        Sorted.Reset(Order.Num());
        for (const TRZ_WorldDebugRegistration<T>* Registration : Order) Sorted.Add(Registration->GetValue());
        SortedRevision = Revision;
        return Sorted;
    }
    // Raised by one on every registration and unregistration; readers that cache a derived view
    // compare it.
    uint64 GetRevision() const { return Revision; }
    int32 Num() const { return Registrations.Num(); }

private:
    friend class TRZ_WorldDebugRegistration<T>;

    void Add(const TRZ_WorldDebugRegistration<T>* Registration)
    {
        Registrations.Add(Registration);
        ++Revision;
    }
    void Remove(const TRZ_WorldDebugRegistration<T>* Registration)
    {
        Sorted.Reset();
        SortedRevision = 0;
        Registrations.RemoveSingle(Registration);
        ++Revision;
    }

    TArray<const TRZ_WorldDebugRegistration<T>*> Registrations;
    TArray<T> Sorted;
    uint64 Revision = 1;
    uint64 SortedRevision = 0;
};

// One registered value, for as long as the object lives (a static object: the program's life).
template <typename T>
class TRZ_WorldDebugRegistration
{
public:
    TRZ_WorldDebugRegistration(TRZ_WorldDebugRegistry<T>& InRegistry, FName InId, T InValue, int32 InOrder)
        : Registry(&InRegistry), Id(InId), Value(MoveTemp(InValue)), Order(InOrder)
    {
        Registry->Add(this);
    }
    ~TRZ_WorldDebugRegistration() { Registry->Remove(this); }
    TRZ_WorldDebugRegistration(const TRZ_WorldDebugRegistration&) = delete;
    TRZ_WorldDebugRegistration& operator=(const TRZ_WorldDebugRegistration&) = delete;

    FName GetId() const { return Id; }
    const T& GetValue() const { return Value; }
    int32 GetOrder() const { return Order; }

private:
    TRZ_WorldDebugRegistry<T>* Registry;
    FName Id;
    T Value;
    int32 Order;
};
