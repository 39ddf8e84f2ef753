#pragma once

#include "CoreTypes.h"
#include "Delegates/DelegateSignatureImpl.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace TW::Delegates::Private
{
template <typename... ParamTypes>
struct TMulticastEntry
{
    explicit TMulticastEntry(TDelegate<void(ParamTypes...)> InDelegate) : Delegate(std::move(InDelegate)) {}

    TDelegate<void(ParamTypes...)> Delegate;
    // Set when the listener is removed; its binding stays intact until no broadcast can be running it.
    std::atomic<bool> bRemoved{false};
};

// The listener list shared by the plain and the thread-safe multicast delegate. Derived classes
// supply the locking (LockType) and the broadcast.
template <typename LockType, typename... ParamTypes>
class TMulticastDelegateBase
{
public:
    using FDelegate = TDelegate<void(ParamTypes...)>;

    TMulticastDelegateBase() = default;
    TMulticastDelegateBase(const TMulticastDelegateBase& Other) { CopyFrom(Other); }
    TMulticastDelegateBase& operator=(const TMulticastDelegateBase& Other)
    {
        if (this != &Other)
        {
            CopyFrom(Other);
        }
        return *this;
    }

    // --- Adding: each returns the handle of the new listener (invalid when nothing was bound) ---

    FDelegateHandle Add(const FDelegate& Delegate)
    {
        if (!Delegate.IsBound())
        {
            return FDelegateHandle();
        }
        std::lock_guard<LockType> Guard(Lock);
        Entries.push_back(std::make_shared<FEntry>(Delegate));
        return Delegate.GetHandle();
    }
    FDelegateHandle Add(FDelegate&& Delegate)
    {
        if (!Delegate.IsBound())
        {
            return FDelegateHandle();
        }
        const FDelegateHandle Handle = Delegate.GetHandle();
        std::lock_guard<LockType> Guard(Lock);
        Entries.push_back(std::make_shared<FEntry>(std::move(Delegate)));
        return Handle;
    }

    template <typename... Args>
    FDelegateHandle AddStatic(Args&&... InArgs) { return Add(FDelegate::CreateStatic(std::forward<Args>(InArgs)...)); }
    template <typename FunctorType, typename... VarTypes>
    FDelegateHandle AddLambda(FunctorType&& Functor, VarTypes&&... Vars)
    {
        return Add(FDelegate::CreateLambda(std::forward<FunctorType>(Functor), std::forward<VarTypes>(Vars)...));
    }
    template <typename UserClass, typename... Args>
    FDelegateHandle AddRaw(UserClass* Object, Args&&... InArgs) { return Add(FDelegate::CreateRaw(Object, std::forward<Args>(InArgs)...)); }
    template <typename ObjectType, typename... Args>
    FDelegateHandle AddSP(const ObjectType& Object, Args&&... InArgs) { return Add(FDelegate::CreateSP(Object, std::forward<Args>(InArgs)...)); }
    template <typename UserClass, typename... Args>
    FDelegateHandle AddSP(UserClass* Object, Args&&... InArgs) { return Add(FDelegate::CreateSP(Object, std::forward<Args>(InArgs)...)); }
    template <typename UserClass, typename... Args>
    FDelegateHandle AddSPLambda(const std::shared_ptr<UserClass>& Object, Args&&... InArgs)
    {
        return Add(FDelegate::CreateSPLambda(Object, std::forward<Args>(InArgs)...));
    }
    template <typename UserClass, typename... Args>
    FDelegateHandle AddUObject(UserClass* Object, Args&&... InArgs) { return Add(FDelegate::CreateUObject(Object, std::forward<Args>(InArgs)...)); }
    template <typename UserClass, typename FunctorType, typename... VarTypes>
    FDelegateHandle AddWeakLambda(UserClass* Object, FunctorType&& Functor, VarTypes&&... Vars)
    {
        return Add(FDelegate::CreateWeakLambda(Object, std::forward<FunctorType>(Functor), std::forward<VarTypes>(Vars)...));
    }

    // --- Removing --------------------------------------------------------------------------------

    // Removes the listener with this handle; answers whether there was one.
    bool Remove(FDelegateHandle Handle)
    {
        if (!Handle.IsValid())
        {
            return false;
        }
        std::lock_guard<LockType> Guard(Lock);
        for (const std::shared_ptr<FEntry>& Entry : Entries)
        {
            if (!Entry->bRemoved && Entry->Delegate.GetHandle() == Handle)
            {
                MarkRemoved(*Entry);
                CompactIfIdle();
                return true;
            }
        }
        return false;
    }

    // Removes every listener bound to this object; answers how many.
    int32 RemoveAll(const void* Object)
    {
        if (!Object)
        {
            return 0;
        }
        std::lock_guard<LockType> Guard(Lock);
        int32 Removed = 0;
        for (const std::shared_ptr<FEntry>& Entry : Entries)
        {
            if (!Entry->bRemoved && Entry->Delegate.IsBoundToObject(Object))
            {
                MarkRemoved(*Entry);
                ++Removed;
            }
        }
        CompactIfIdle();
        return Removed;
    }

    void Clear()
    {
        std::lock_guard<LockType> Guard(Lock);
        for (const std::shared_ptr<FEntry>& Entry : Entries)
        {
            MarkRemoved(*Entry);
        }
        CompactIfIdle();
    }

    // --- Queries ---------------------------------------------------------------------------------

    // True when at least one listener would be called.
    bool IsBound() const
    {
        std::lock_guard<LockType> Guard(Lock);
        for (const std::shared_ptr<FEntry>& Entry : Entries)
        {
            if (!Entry->bRemoved && Entry->Delegate.IsBound())
            {
                return true;
            }
        }
        return false;
    }

    bool IsBoundToObject(const void* Object) const
    {
        std::lock_guard<LockType> Guard(Lock);
        for (const std::shared_ptr<FEntry>& Entry : Entries)
        {
            if (!Entry->bRemoved && Entry->Delegate.IsBoundToObject(Object))
            {
                return true;
            }
        }
        return false;
    }

    // The number of listeners still in the list (dead weak bindings are counted until the next broadcast).
    int32 Num() const
    {
        std::lock_guard<LockType> Guard(Lock);
        int32 Count = 0;
        for (const std::shared_ptr<FEntry>& Entry : Entries)
        {
            Count += Entry->bRemoved ? 0 : 1;
        }
        return Count;
    }

protected:
    using FEntry = TMulticastEntry<ParamTypes...>;

    void MarkRemoved(FEntry& Entry)
    {
        Entry.bRemoved = true;
        bPendingCompaction = true;
    }

    // Drops removed and dead listeners, but only when no broadcast walks the list.
    void CompactIfIdle()
    {
        if (BroadcastDepth == 0 && bPendingCompaction)
        {
            std::erase_if(Entries, [](const std::shared_ptr<FEntry>& Entry) { return Entry->bRemoved.load(); });
            bPendingCompaction = false;
        }
    }

    void CopyFrom(const TMulticastDelegateBase& Other)
    {
        std::vector<std::shared_ptr<FEntry>> Copied;
        {
            std::lock_guard<LockType> OtherGuard(Other.Lock);
            for (const std::shared_ptr<FEntry>& Entry : Other.Entries)
            {
                if (!Entry->bRemoved)
                {
                    Copied.push_back(std::make_shared<FEntry>(Entry->Delegate));
                }
            }
        }
        std::lock_guard<LockType> Guard(Lock);
        for (const std::shared_ptr<FEntry>& Entry : Entries)
        {
            MarkRemoved(*Entry);
        }
        CompactIfIdle();
        for (std::shared_ptr<FEntry>& Entry : Copied)
        {
            Entries.push_back(std::move(Entry));
        }
    }

    mutable LockType Lock;
    std::vector<std::shared_ptr<FEntry>> Entries;
    int32 BroadcastDepth = 0;
    bool bPendingCompaction = false;
};

// Locking for the single-threaded multicast delegate.
struct FNoDelegateLock
{
    void lock() {}
    void unlock() {}
};
}

template <typename FuncType>
class TMulticastDelegate;

// A list of listeners called together by Broadcast, newest first (the reverse order of addition).
//
// Listeners may be added or removed while a broadcast runs: a removed listener is not called
// again, a listener added during a broadcast is first called by the next one. Listeners whose
// object is gone are skipped and dropped. Not for use from several threads at once.
template <typename... ParamTypes>
class TMulticastDelegate<void(ParamTypes...)>
    : public TW::Delegates::Private::TMulticastDelegateBase<TW::Delegates::Private::FNoDelegateLock, ParamTypes...>
{
    using Super = TW::Delegates::Private::TMulticastDelegateBase<TW::Delegates::Private::FNoDelegateLock, ParamTypes...>;

public:
    using FDelegate = typename Super::FDelegate;

    void Broadcast(ParamTypes... Params) const
    {
        auto& Self = const_cast<TMulticastDelegate&>(*this);
        ++Self.BroadcastDepth;
        // Entries added during the broadcast land beyond this count; indices below it stay put.
        for (size_t Index = Self.Entries.size(); Index-- > 0;)
        {
            typename Super::FEntry* Entry = Self.Entries[Index].get();
            if (Entry->bRemoved)
            {
                continue;
            }
            if (!Entry->Delegate.IsBound())
            {
                Self.MarkRemoved(*Entry);
                continue;
            }
            // Removal during a broadcast only marks entries, so this one stays where it is.
            Entry->Delegate.Execute(Params...);
        }
        --Self.BroadcastDepth;
        Self.CompactIfIdle();
    }
};

template <typename FuncType>
class TTSMulticastDelegate;

// A multicast delegate that several threads may use at once. Broadcast calls the listeners
// outside the lock, newest first, from a snapshot of the list taken when it starts.
template <typename... ParamTypes>
class TTSMulticastDelegate<void(ParamTypes...)>
    : public TW::Delegates::Private::TMulticastDelegateBase<std::recursive_mutex, ParamTypes...>
{
    using Super = TW::Delegates::Private::TMulticastDelegateBase<std::recursive_mutex, ParamTypes...>;

public:
    using FDelegate = typename Super::FDelegate;

    void Broadcast(ParamTypes... Params) const
    {
        auto& Self = const_cast<TTSMulticastDelegate&>(*this);
        std::vector<std::shared_ptr<typename Super::FEntry>> Snapshot;
        {
            std::lock_guard<std::recursive_mutex> Guard(Self.Lock);
            Snapshot = Self.Entries;
        }
        bool bFoundDead = false;
        for (auto It = Snapshot.rbegin(); It != Snapshot.rend(); ++It)
        {
            typename Super::FEntry& Entry = **It;
            if (Entry.bRemoved)
            {
                continue;
            }
            if (!Entry.Delegate.IsBound())
            {
                Entry.bRemoved = true;
                bFoundDead = true;
                continue;
            }
            Entry.Delegate.Execute(Params...);
        }
        if (bFoundDead)
        {
            std::lock_guard<std::recursive_mutex> Guard(Self.Lock);
            Self.bPendingCompaction = true;
            Self.CompactIfIdle();
        }
    }
};
