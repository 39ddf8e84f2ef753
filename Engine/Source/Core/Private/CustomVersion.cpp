/*
 * Keeps a process-wide list of version numbers keyed by GUID, and lets a container look up, set or
 * name its entries. A registration object adds its entry to the shared list when constructed, or
 * raises the reference count of an equal one, and gives up its share when destroyed. Both steps
 * run under one mutex.
 */
#include "Serialization/CustomVersion.h"

#include "Logging/LogMacros.h"
#include "Logging/LogNeverDestroyed.h"

#include <mutex>

namespace
{
FLogCategoryBase& LogCustomVersion()
{
    static TLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Category(TEXT("LogCustomVersion"));
    return Category;
}

std::mutex& RegistryMutex()
{
    // Never destroyed, like the registry itself, so a registration torn down late during exit can
    // still take the lock.
    static TLogNeverDestroyed<std::mutex> Mutex;
    return Mutex.Value;
}

FString GuidText(const FGuid& Key)
{
    return FString::Printf("%08X-%08X-%08X-%08X", Key.A, Key.B, Key.C, Key.D);
}
}

// The result points into Versions, so adding or removing entries can invalidate it. An unknown key
// gives nullptr.
const FCustomVersion* FCustomVersionContainer::GetVersion(const FGuid& Key) const
{
    for (const FCustomVersion& Version : Versions)
    {
        if (Version.Key == Key)
        {
            return &Version;
        }
    }
    return nullptr;
}

FName FCustomVersionContainer::GetFriendlyName(const FGuid& Key) const
{
    const FCustomVersion* Version = GetVersion(Key);
    return Version ? Version->GetFriendlyName() : FName();
}

void FCustomVersionContainer::SetVersion(const FGuid& Key, int32 Version, const FName& FriendlyName)
{
    for (FCustomVersion& Existing : Versions)
    {
        if (Existing.Key == Key)
        {
            // The caller supplies no validator, so the one already stored is carried over into the
            // new entry.
            Existing = FCustomVersion(Key, Version, FriendlyName, Existing.Validator);
            return;
        }
    }
    Versions.Add(FCustomVersion(Key, Version, FriendlyName));
}

// Never destroyed: registrations of any module may be torn down after this unit's statics.
FCustomVersionContainer& FCustomVersionContainer::GetRegisteredMutable()
{
    static TLogNeverDestroyed<FCustomVersionContainer> Registered;
    return Registered.Value;
}

const FCustomVersionContainer& FCustomVersionContainer::GetRegistered()
{
    return GetRegisteredMutable();
}

FCustomVersionRegistration::FCustomVersionRegistration(const FGuid& InKey, int32 InVersion, const TCHAR* InFriendlyName,
                                                       CustomVersionValidatorFunc InValidator)
    : Key(InKey)
{
    std::lock_guard Lock(RegistryMutex());
    FCustomVersionArray& Versions = FCustomVersionContainer::GetRegisteredMutable().Versions;
    for (FCustomVersion& Existing : Versions)
    {
        if (!(Existing.Key == InKey))
        {
            continue;
        }
        // One key cannot stand for two versions, so the first registration wins. This path returns
        // without setting bRegistered, the flag the destructor checks before it lowers a count.
        if (Existing.Version != InVersion)
        {
            UE_LOG(LogCustomVersion(), Error,
                   TEXT("Custom version %s is already registered as '%s' version %d; the registration of '%s' version %d is ignored"),
                   *GuidText(InKey), *Existing.GetFriendlyName().ToString(), Existing.Version, InFriendlyName ? InFriendlyName : "",
                   InVersion);
            return;
        }
        ++Existing.ReferenceCount;
        bRegistered = true;
        return;
    }
    Versions.Add(FCustomVersion(InKey, InVersion, FName(InFriendlyName ? InFriendlyName : ""), InValidator));
    bRegistered = true;
}

FCustomVersionRegistration::~FCustomVersionRegistration()
{
    if (!bRegistered)
    {
        return;
    }
    std::lock_guard Lock(RegistryMutex());
    FCustomVersionArray& Versions = FCustomVersionContainer::GetRegisteredMutable().Versions;
    for (int32 Index = 0; Index < Versions.Num(); ++Index)
    {
        if (Versions[Index].Key == Key)
        {
            // The entry goes with the last registration that shares it: a count of 2 drops to 1
            // and the entry stays, 1 drops to 0 and it is removed.
            if (--Versions[Index].ReferenceCount <= 0)
            {
                Versions.RemoveAt(Index);
            }
            return;
        }
    }
}
