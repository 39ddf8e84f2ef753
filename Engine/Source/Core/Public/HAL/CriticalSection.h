#pragma once

#include "CoreTypes.h"

#include <mutex>
#include <shared_mutex>

// A recursive lock: the thread that holds it may lock it again (it is released after as many
// unlocks). The spin count is how often Lock tries to take a contended lock before it waits.
class FCriticalSection
{
public:
    FCriticalSection() = default;
    explicit FCriticalSection(uint32 InSpinCount) : SpinCount(InSpinCount) {}
    FCriticalSection(const FCriticalSection&) = delete;
    FCriticalSection& operator=(const FCriticalSection&) = delete;

    void Lock()
    {
        for (uint32 Attempt = 0; Attempt < SpinCount; ++Attempt)
        {
            if (Mutex.try_lock()) return;
        }
        Mutex.lock();
    }
    bool TryLock() { return Mutex.try_lock(); }
    void Unlock() { Mutex.unlock(); }

    uint32 GetSpinCount() const { return SpinCount; }

    // std::lock_guard and std::unique_lock work with it too.
    void lock() { Lock(); }
    bool try_lock() { return TryLock(); }
    void unlock() { Unlock(); }

private:
    std::recursive_mutex Mutex;
    uint32 SpinCount = 0;
};

// Holds a critical section for its scope (or until Unlock).
class FScopeLock
{
public:
    explicit FScopeLock(FCriticalSection* InSync) : Sync(InSync) { if (Sync) Sync->Lock(); }
    explicit FScopeLock(FCriticalSection& InSync) : FScopeLock(&InSync) {}
    ~FScopeLock() { Unlock(); }
    FScopeLock(const FScopeLock&) = delete;
    FScopeLock& operator=(const FScopeLock&) = delete;

    void Unlock()
    {
        if (Sync)
        {
            Sync->Unlock();
            Sync = nullptr;
        }
    }

private:
    FCriticalSection* Sync;
};

// Releases a held critical section for its scope and takes it again at the end.
class FScopeUnlock
{
public:
    explicit FScopeUnlock(FCriticalSection* InSync) : Sync(InSync) { if (Sync) Sync->Unlock(); }
    ~FScopeUnlock() { if (Sync) Sync->Lock(); }
    FScopeUnlock(const FScopeUnlock&) = delete;
    FScopeUnlock& operator=(const FScopeUnlock&) = delete;

private:
    FCriticalSection* Sync;
};

// Many readers or one writer. Not recursive.
class FRWLock
{
public:
    FRWLock() = default;
    explicit FRWLock(uint32 /*SpinCount*/) {}
    FRWLock(const FRWLock&) = delete;
    FRWLock& operator=(const FRWLock&) = delete;

    void ReadLock() { Mutex.lock_shared(); }
    void ReadUnlock() { Mutex.unlock_shared(); }
    bool TryReadLock() { return Mutex.try_lock_shared(); }
    void WriteLock() { Mutex.lock(); }
    void WriteUnlock() { Mutex.unlock(); }
    bool TryWriteLock() { return Mutex.try_lock(); }

private:
    std::shared_mutex Mutex;
};

class FReadScopeLock
{
public:
    explicit FReadScopeLock(FRWLock& InLock) : Lock(InLock) { Lock.ReadLock(); }
    ~FReadScopeLock() { Lock.ReadUnlock(); }
    FReadScopeLock(const FReadScopeLock&) = delete;
    FReadScopeLock& operator=(const FReadScopeLock&) = delete;

private:
    FRWLock& Lock;
};

class FWriteScopeLock
{
public:
    explicit FWriteScopeLock(FRWLock& InLock) : Lock(InLock) { Lock.WriteLock(); }
    ~FWriteScopeLock() { Lock.WriteUnlock(); }
    FWriteScopeLock(const FWriteScopeLock&) = delete;
    FWriteScopeLock& operator=(const FWriteScopeLock&) = delete;

private:
    FRWLock& Lock;
};
