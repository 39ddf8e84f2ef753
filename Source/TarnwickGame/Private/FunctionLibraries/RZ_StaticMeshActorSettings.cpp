/*
 * Registers a custom serialization version for static mesh actor settings and flags objects loaded
 * from data older than the first version.
 */
#include "FunctionLibraries/RZ_StaticMeshActorSettings.h"

#include "Serialization/CustomVersion.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Registered during static initialisation, under the same GUID that Serialize passes to the
// archive.
const FCustomVersionRegistration GRegisterStaticMeshActorSettingsVersion(FRZ_StaticMeshActorSettingsVersion::GUID,
                                                                        FRZ_StaticMeshActorSettingsVersion::LatestVersion,
                                                                        FRZ_StaticMeshActorSettingsVersion::FriendlyName);
}

IMPLEMENT_CLASS(URZ_StaticMeshActorSettings);

void URZ_StaticMeshActorSettings::Serialize(FArchive& Ar)
{
    // Must come before CustomVer: it ties the version to the archive, and when saving it records
    // the version with the data.
    Ar.UsingCustomVersion(FRZ_StaticMeshActorSettingsVersion::GUID);
    if (Ar.IsLoading() && Ar.CustomVer(FRZ_StaticMeshActorSettingsVersion::GUID) < FRZ_StaticMeshActorSettingsVersion::InitialVersion)
    {
        bOlderThanInitialVersion = true;
    }
}
