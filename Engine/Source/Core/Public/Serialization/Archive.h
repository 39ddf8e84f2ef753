#pragma once

#include "CoreTypes.h"
#include "Serialization/CustomVersion.h"

#include <type_traits>

class FName;
class FString;

// The base of archives: a direction (loading or saving), an error state, and the custom versions
// of the data. Saving code declares the custom versions its format depends on with
// UsingCustomVersion, which records the registered version; loading code reads back the version
// the data was written with through CustomVer.
class FArchive
{
public:
    FArchive() = default;
    virtual ~FArchive() = default;
    FArchive(const FArchive&) = default;
    FArchive& operator=(const FArchive&) = default;

    bool IsLoading() const { return bIsLoading; }
    bool IsSaving() const { return bIsSaving; }
    void SetIsLoading(bool bInIsLoading) { bIsLoading = bInIsLoading; if (bInIsLoading) bIsSaving = false; }
    void SetIsSaving(bool bInIsSaving) { bIsSaving = bInIsSaving; if (bInIsSaving) bIsLoading = false; }

    bool IsError() const { return bError; }
    void SetError() { bError = true; }
    void ClearError() { bError = false; }

    // Declares that the data uses this custom version. When saving (or on an archive that is not
    // loading) the registered version of the key is recorded; a key nobody registered is logged as
    // an error and recorded as nothing. When loading, the version stays what the data carries.
    void UsingCustomVersion(const FGuid& Key);
    // The version of this key that the data has: what was recorded or set, -1 when the data
    // carries no version of that key (data written before the version existed).
    int32 CustomVer(const FGuid& Key) const;
    void SetCustomVersion(const FGuid& Key, int32 Version, const FName& FriendlyName);
    const FCustomVersionContainer& GetCustomVersions() const { return CustomVersions; }
    void SetCustomVersions(const FCustomVersionContainer& InVersions) { CustomVersions = InVersions; }
    void ResetCustomVersions() { CustomVersions.Empty(); }

    // Moves raw bytes: out of the data when loading, into it when saving.
    virtual void Serialize(void* Data, int64 Num) {}

    // A name travels as its text in the string form; archives that fold names (checksums) override it.
    virtual FArchive& operator<<(FName& Value);

private:
    FCustomVersionContainer CustomVersions;
    bool bIsLoading = false;
    bool bIsSaving = false;
    bool bError = false;
};

// Plain values travel as their little-endian bytes.
template <typename T>
    requires((std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>)
inline FArchive& operator<<(FArchive& Ar, T& Value)
{
    Ar.Serialize(&Value, sizeof(T));
    return Ar;
}

// A bool travels as a uint32 that is 0 or 1.
FArchive& operator<<(FArchive& Ar, bool& Value);

// The string form: an int32 count of characters with the terminator (0 for the empty string), then the
// characters with the terminator, one byte each when none is above 127; otherwise UTF-16 units and the
// count negated.
FArchive& operator<<(FArchive& Ar, FString& Value);
