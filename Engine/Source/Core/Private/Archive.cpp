#include "Serialization/Archive.h"

#include "Logging/LogMacros.h"

namespace
{
FLogCategoryBase& LogSerialization()
{
    static TLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Category(TEXT("LogSerialization"));
    return Category;
}
}

void FArchive::UsingCustomVersion(const FGuid& Key)
{
    if (IsLoading())
    {
        return;
    }
    const FCustomVersion* Registered = FCustomVersionContainer::GetRegistered().GetVersion(Key);
    if (Registered == nullptr)
    {
        UE_LOG(LogSerialization(), Error, TEXT("UsingCustomVersion: the custom version %08X-%08X-%08X-%08X is not registered"),
               Key.A, Key.B, Key.C, Key.D);
        return;
    }
    CustomVersions.SetVersion(Key, Registered->Version, Registered->GetFriendlyName());
}

int32 FArchive::CustomVer(const FGuid& Key) const
{
    const FCustomVersion* Version = CustomVersions.GetVersion(Key);
    return Version ? Version->Version : -1;
}

void FArchive::SetCustomVersion(const FGuid& Key, int32 Version, const FName& FriendlyName)
{
    CustomVersions.SetVersion(Key, Version, FriendlyName);
}
