#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Serialization/Archive.h"
#include "UObject/Object.h"

// The custom serialization version of the static-mesh actor settings.
struct FRZ_StaticMeshActorSettingsVersion
{
    enum Type : int32
    {
        // Data written before the version existed.
        BeforeCustomVersionWasAdded = 0,
        InitialVersion = 1,

        VersionPlusOne,
        LatestVersion = VersionPlusOne - 1
    };

    // FBD3C676-1E384E5A-86F3F540-097D1C28, registered as "RZStaticMeshActorSettingsVer".
    static constexpr FGuid GUID{0xFBD3C676u, 0x1E384E5Au, 0x86F3F540u, 0x097D1C28u};
    static constexpr const TCHAR* FriendlyName = TEXT("RZStaticMeshActorSettingsVer");
};

// Per-actor static-mesh settings carried by a static mesh. Its serialization declares the custom
// version above; data loaded from before version 1 is marked as older data.
class URZ_StaticMeshActorSettings : public UObject
{
    DECLARE_CLASS(URZ_StaticMeshActorSettings, UObject)

public:
    virtual void Serialize(FArchive& Ar);

    // Transient: set when the loaded data was written before version 1.
    bool IsOlderThanInitialVersion() const { return bOlderThanInitialVersion; }

private:
    bool bOlderThanInitialVersion = false;
};
