/*
 * Registers two kinds of per-mesh settings, general and foliage, and moves frost values from the
 * foliage kind to the general kind when old assets load. Serialize compares the saved version and
 * leaves the answer in bNeedsFrostUpgrade; PostLoad then acts on it, so the two must run in that
 * order. Both objects are found through the same static mesh, which holds them as asset user data.
 */
#include "Libraries/RZ_StaticMeshActorSettings.h"

#include "Engine/StaticMesh.h"
#include "Serialization/CustomVersion.h"
#include "UObject/NoExportTypes.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Registered during static initialisation, so the version is known before an archive first asks
// for this GUID in Serialize.
const FCustomVersionRegistration GRegisterStaticMeshActorSettingsVersion(FRZ_StaticMeshActorSettingsVersion::GUID,
                                                                        FRZ_StaticMeshActorSettingsVersion::LatestVersion,
                                                                        FRZ_StaticMeshActorSettingsVersion::FriendlyName);
}

IMPLEMENT_CLASS(URZ_StaticMeshActorSettings)
    .Property("DrawDistance", &ThisClass::DrawDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("InstanceStartCullDistance", &ThisClass::InstanceStartCullDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("InstanceEndCullDistance", &ThisClass::InstanceEndCullDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("IsShadowCasting", &ThisClass::IsShadowCasting, CPF_Edit | CPF_BlueprintVisible)
    .Property("SortTriangles", &ThisClass::SortTriangles, CPF_Edit | CPF_BlueprintVisible)
    .Property("WorldPositionOffsetDisableDistance", &ThisClass::WorldPositionOffsetDisableDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("UseWorldPositionSettingsOnCPD", &ThisClass::UseWorldPositionSettingsOnCPD, CPF_Edit | CPF_BlueprintVisible)
    .Property("FrostTileX", &ThisClass::FrostTileX, CPF_Edit | CPF_BlueprintVisible)
    .Property("FrostTileY", &ThisClass::FrostTileY, CPF_Edit | CPF_BlueprintVisible)
    .Property("FrostLocalValue", &ThisClass::FrostLocalValue, CPF_Edit | CPF_BlueprintVisible)
    .Property("ColorTintDark", &ThisClass::ColorTintDark, CPF_Edit | CPF_BlueprintVisible)
    .Property("ColorTintLight", &ThisClass::ColorTintLight, CPF_Edit | CPF_BlueprintVisible)
    .Property("HighlightIntensity", &ThisClass::HighlightIntensity, CPF_Edit | CPF_BlueprintVisible)
    .Property("AllowInteractionFocus", &ThisClass::AllowInteractionFocus, CPF_Edit | CPF_BlueprintVisible);

// The three frost properties carry no edit or Blueprint flags, yet they are still in use: PostLoad
// copies them into the general settings, and ApplyStaticMeshActorSettings falls back on them for
// meshes without general settings.
IMPLEMENT_CLASS(URZ_FoliageStaticMeshActorSettings)
    .Property("StemTint", &ThisClass::StemTint, CPF_Edit | CPF_BlueprintVisible)
    .Property("StemGroundTint", &ThisClass::StemGroundTint, CPF_Edit | CPF_BlueprintVisible)
    .Property("StremGroundTintHeight", &ThisClass::StremGroundTintHeight, CPF_Edit | CPF_BlueprintVisible)
    .Property("Senescence", &ThisClass::Senescence, CPF_Edit | CPF_BlueprintVisible)
    .Property("FrostTileX", &ThisClass::FrostTileX, CPF_None)
    .Property("FrostTileY", &ThisClass::FrostTileY, CPF_None)
    .Property("FrostLocalValue", &ThisClass::FrostLocalValue, CPF_None)
    .Property("EffectorPushMaxAngle", &ThisClass::EffectorPushMaxAngle, CPF_Edit | CPF_BlueprintVisible);

void URZ_StaticMeshActorSettings::Serialize(FArchive& Ar)
{
    // Stamps the version into what is saved, so that an asset saved again is no longer taken for
    // an old one.
    Ar.UsingCustomVersion(FRZ_StaticMeshActorSettingsVersion::GUID);
    if (Ar.IsLoading())
    {
        // Data saved without this custom version reports -1, which is below any version numbered
        // from zero, and so asks for the upgrade.
        bNeedsFrostUpgrade = Ar.CustomVer(FRZ_StaticMeshActorSettingsVersion::GUID) < FRZ_StaticMeshActorSettingsVersion::InitialVersion;
    }
}

void URZ_StaticMeshActorSettings::PostLoad()
{
    Super::PostLoad();
    if (!bNeedsFrostUpgrade) return;
    const UStaticMesh* Mesh = GetTypedOuter<UStaticMesh>();
    if (!IsValid(Mesh)) return;
    // With no foliage data on the mesh there is nothing to copy, and the frost values loaded with
    // this object stand.
    const URZ_FoliageStaticMeshActorSettings* Foliage = Mesh->GetAssetUserData<URZ_FoliageStaticMeshActorSettings>();
    if (!Foliage) return;
    FrostTileX = Foliage->FrostTileX;
    FrostTileY = Foliage->FrostTileY;
    FrostLocalValue = Foliage->FrostLocalValue;
}
