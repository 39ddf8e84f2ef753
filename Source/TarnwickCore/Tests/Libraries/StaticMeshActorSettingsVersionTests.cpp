#include "CoreMinimal.h"
#include "Libraries/RZ_StaticMeshActorSettings.h"
#include "Serialization/CustomVersion.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
const FGuid GKey = FRZ_StaticMeshActorSettingsVersion::GUID;
}

TEST(StaticMeshActorSettingsVersion, IsRegisteredWithItsGuidVersionAndName)
{
    EXPECT_EQ(GKey, FGuid(0xFBD3C676u, 0x1E384E5Au, 0x86F3F540u, 0x097D1C28u));
    const FCustomVersion* Version = FCustomVersionContainer::GetRegistered().GetVersion(GKey);
    ASSERT_NE(Version, nullptr);
    EXPECT_EQ(Version->Version, 1);
    EXPECT_STREQ(*Version->GetFriendlyName().ToString(), "RZStaticMeshActorSettingsVer");
    EXPECT_EQ(Version->Validator, nullptr);
}

TEST(StaticMeshActorSettingsVersion, LoadingDataOlderThanVersionOneMarksTheSettings)
{
    struct FCase
    {
        const char* What;
        int32 StoredVersion; // -1: the data carries no version of this key
        bool bExpectOlder;
    };
    const FCase Cases[] = {
        {"no version recorded", -1, true},
        {"version 0", 0, true},
        {"version 1", 1, false},
    };
    for (const FCase& Case : Cases)
    {
        URZ_StaticMeshActorSettings* Settings = NewObject<URZ_StaticMeshActorSettings>();
        FArchive Ar;
        Ar.SetIsLoading(true);
        if (Case.StoredVersion >= 0)
        {
            Ar.SetCustomVersion(GKey, Case.StoredVersion, FName(FRZ_StaticMeshActorSettingsVersion::FriendlyName));
        }
        Settings->Serialize(Ar);
        EXPECT_EQ(Settings->IsOlderThanInitialVersion(), Case.bExpectOlder) << Case.What;
    }
}

TEST(StaticMeshActorSettingsVersion, SavingDeclaresTheCurrentVersionAndLeavesTheSettingsUnmarked)
{
    URZ_StaticMeshActorSettings* Settings = NewObject<URZ_StaticMeshActorSettings>();
    FArchive Ar;
    Ar.SetIsSaving(true);
    Settings->Serialize(Ar);
    EXPECT_EQ(Ar.CustomVer(GKey), 1);
    EXPECT_FALSE(Settings->IsOlderThanInitialVersion());
}
