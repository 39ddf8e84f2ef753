#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Misc/Guid.h"
#include "UObject/NameTypes.h"

struct FCustomVersion;
using FCustomVersionArray = TArray<FCustomVersion>;

// Checks a version found in data against what the program accepts; false rejects the data.
using CustomVersionValidatorFunc = bool (*)(const FCustomVersion& Version, const FCustomVersionArray& AllVersions,
                                            const TCHAR* DebugContext);

// One custom serialization version: a GUID that names the format of some data, the version
// number, and a friendly name for logs and tools.
struct FCustomVersion
{
    FCustomVersion() = default;
    FCustomVersion(const FGuid& InKey, int32 InVersion, const FName& InFriendlyName,
                   CustomVersionValidatorFunc InValidator = nullptr)
        : Key(InKey)
        , Version(InVersion)
        , Validator(InValidator)
        , FriendlyName(InFriendlyName)
    {
    }

    const FName& GetFriendlyName() const { return FriendlyName; }

    FGuid Key;
    int32 Version = 0;
    // How many registrations hold this record (registered records only).
    int32 ReferenceCount = 1;
    CustomVersionValidatorFunc Validator = nullptr;

    friend bool operator==(const FCustomVersion& Version, const FGuid& InKey) { return Version.Key == InKey; }

private:
    FName FriendlyName;
};

// A set of custom versions keyed by GUID: the registry of the versions this program writes, or
// the versions an archive's data was written with.
class FCustomVersionContainer
{
public:
    // The versions registered by FCustomVersionRegistration; usable from static initializers.
    static const FCustomVersionContainer& GetRegistered();

    const FCustomVersionArray& GetAllVersions() const { return Versions; }
    // The record of that key, or null.
    const FCustomVersion* GetVersion(const FGuid& Key) const;
    // The friendly name of that key; NAME_None when unknown.
    FName GetFriendlyName(const FGuid& Key) const;
    // Adds the key or replaces its version and name.
    void SetVersion(const FGuid& Key, int32 Version, const FName& FriendlyName);
    void Empty() { Versions.Empty(); }
    int32 Num() const { return Versions.Num(); }

private:
    friend class FCustomVersionRegistration;
    static FCustomVersionContainer& GetRegisteredMutable();

    FCustomVersionArray Versions;
};

// Registers a custom version for the lifetime of the object (a static of the module that owns
// the format). Registering a key again with the same version shares the record; a second
// registration of a key with another version is refused with an error and changes nothing.
class FCustomVersionRegistration
{
public:
    FCustomVersionRegistration(const FGuid& InKey, int32 InVersion, const TCHAR* InFriendlyName,
                               CustomVersionValidatorFunc InValidator = nullptr);
    ~FCustomVersionRegistration();
    FCustomVersionRegistration(const FCustomVersionRegistration&) = delete;
    FCustomVersionRegistration& operator=(const FCustomVersionRegistration&) = delete;

    // False when the registration was refused.
    bool IsRegistered() const { return bRegistered; }

private:
    FGuid Key;
    bool bRegistered = false;
};
