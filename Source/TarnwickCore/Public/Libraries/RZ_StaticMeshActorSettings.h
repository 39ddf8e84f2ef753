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
// version above; settings loaded from before version 1 take their frost values from the mesh's
// foliage settings once loaded.
class URZ_StaticMeshActorSettings : public UAssetUserData
{
    DECLARE_CLASS(URZ_StaticMeshActorSettings, UAssetUserData)

public:
    virtual void Serialize(FArchive& Ar);
    void PostLoad() override;

    float DrawDistance = 60000.0f;
    float InstanceStartCullDistance = 0.0f;
    float InstanceEndCullDistance = 0.0f;
    bool IsShadowCasting = true;
    // Only the lowest bit is read.
    uint8 SortTriangles = 0;
    float WorldPositionOffsetDisableDistance = 1000.0f;
    bool UseWorldPositionSettingsOnCPD = false;
    float FrostTileX = 3.0f;
    float FrostTileY = 3.0f;
    float FrostLocalValue = 1.0f;
    FLinearColor ColorTintDark = FLinearColor(1.0f, 1.0f, 1.0f, 0.0f);
    FLinearColor ColorTintLight = FLinearColor(1.0f, 1.0f, 1.0f, 0.0f);
    float HighlightIntensity = 0.0f;
    bool AllowInteractionFocus = true;

    // Set while loading data written before version 1: PostLoad then copies the frost values of the
    // mesh's foliage settings. Not saved.
    bool NeedsFrostUpgrade() const { return bNeedsFrostUpgrade; }

private:
    bool bNeedsFrostUpgrade = false;
};

// The foliage counterpart, carried by foliage meshes: stem tints, ageing and how far effectors bend it.
// Its frost values are neither edited nor seen by scripts: older static-mesh actor settings copy them
// when they load.
class URZ_FoliageStaticMeshActorSettings : public UAssetUserData
{
    DECLARE_CLASS(URZ_FoliageStaticMeshActorSettings, UAssetUserData)

public:
    FLinearColor StemTint = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    FLinearColor StemGroundTint = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    float StremGroundTintHeight = 0.0f;
    // 0 gives each mesh a stable value of its own.
    float Senescence = 0.0f;
    float FrostTileX = 1.0f;
    float FrostTileY = 1.0f;
    float FrostLocalValue = 1.0f;
    float EffectorPushMaxAngle = 0.0f;
};
