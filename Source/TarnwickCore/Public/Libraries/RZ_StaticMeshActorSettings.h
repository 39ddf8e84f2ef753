#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetUserData.h"
#include "Math/Color.h"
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

// Per-actor static-mesh settings carried by a static mesh as asset user data; the static mesh
// library copies them onto the components that show the mesh. Its serialization declares the custom
// version above; data loaded from before version 1 is marked as older data.
class URZ_StaticMeshActorSettings : public UAssetUserData
{
    DECLARE_CLASS(URZ_StaticMeshActorSettings, UAssetUserData)

public:
    virtual void Serialize(FArchive& Ar);

    float DrawDistance = 0.0f;
    float InstanceStartCullDistance = 0.0f;
    float InstanceEndCullDistance = 0.0f;
    bool IsShadowCasting = true;
    // Only the lowest bit is read.
    uint8 SortTriangles = 0;
    float WorldPositionOffsetDisableDistance = 0.0f;
    bool UseWorldPositionSettingsOnCPD = false;
    float FrostTileX = 0.0f;
    float FrostTileY = 0.0f;
    float FrostLocalValue = 0.0f;
    FLinearColor ColorTintDark = FLinearColor::White;
    FLinearColor ColorTintLight = FLinearColor::White;
    float HighlightIntensity = 0.0f;
    bool AllowInteractionFocus = true;

    // Transient: set when the loaded data was written before version 1.
    bool IsOlderThanInitialVersion() const { return bOlderThanInitialVersion; }

private:
    bool bOlderThanInitialVersion = false;
};

// The foliage counterpart, carried by foliage meshes: stem tints, ageing and how far effectors bend it.
class URZ_FoliageStaticMeshActorSettings : public UAssetUserData
{
    DECLARE_CLASS(URZ_FoliageStaticMeshActorSettings, UAssetUserData)

public:
    FLinearColor StemTint = FLinearColor::White;
    FLinearColor StemGroundTint = FLinearColor::White;
    float StremGroundTintHeight = 0.0f;
    // 0 gives each mesh a stable value of its own.
    float Senescence = 0.0f;
    float FrostTileX = 0.0f;
    float FrostTileY = 0.0f;
    float FrostLocalValue = 0.0f;
    float EffectorPushMaxAngle = 0.0f;
};
