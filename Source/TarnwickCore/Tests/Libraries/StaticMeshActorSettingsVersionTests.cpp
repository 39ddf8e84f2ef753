/*
 * Checks the custom version that static mesh actor settings are saved with, and the frost values
 * that older settings take over on loading. A bare FArchive set to loading or saving stands in for
 * a package, with the stored version put in by hand. Serialize compares that version and marks
 * older settings; the upgrade test then calls PostLoad, as a real load would, and looks at the
 * resulting values. The last test checks which frost properties editors and scripts may reach.
 */
#include "CoreMinimal.h"
#include "Libraries/RZ_StaticMeshActorSettings.h"
#include "Engine/StaticMesh.h"
#include "Serialization/CustomVersion.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
const FGuid GKey = FRZ_StaticMeshActorSettingsVersion::GUID;
}

TEST(StaticMeshActorSettingsVersion, IsRegisteredWithItsGuidVersionAndName)
{
    // Saved data finds its version by this key. With another GUID, data saved at version 1 would
    // look as if it had no version and count as older.
    EXPECT_EQ(GKey, FGuid(0xFBD3C676u, 0x1E384E5Au, 0x86F3F540u, 0x097D1C28u));
    const FCustomVersion* Version = FCustomVersionContainer::GetRegistered().GetVersion(GKey);
    // The checks below dereference the pointer, so a missing registration has to end the test
    // here.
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
    // The rows sit on both sides of the limit: 0 is the last older version and 1 the first that is
    // not.
    const FCase Cases[] = {
        {"no version recorded", -1, true},
        {"version 0", 0, true},
        {"version 1", 1, false},
    };
    for (const FCase& Case : Cases)
    {
        // A new object per row, so that a mark set by one row cannot show up in the next.
        URZ_StaticMeshActorSettings* Settings = NewObject<URZ_StaticMeshActorSettings>();
        FArchive Ar;
        Ar.SetIsLoading(true);
        // For -1 the archive gets no entry for the key at all, which is a different input from a
        // stored 0 but must give the same answer.
        if (Case.StoredVersion >= 0)
        {
            Ar.SetCustomVersion(GKey, Case.StoredVersion, FName(FRZ_StaticMeshActorSettingsVersion::FriendlyName));
        }
        Settings->Serialize(Ar);
        EXPECT_EQ(Settings->NeedsFrostUpgrade(), Case.bExpectOlder) << Case.What;
    }
}

TEST(StaticMeshActorSettingsVersion, SavingDeclaresTheCurrentVersionAndLeavesTheSettingsUnmarked)
{
    URZ_StaticMeshActorSettings* Settings = NewObject<URZ_StaticMeshActorSettings>();
    FArchive Ar;
    Ar.SetIsSaving(true);
    Settings->Serialize(Ar);
    // The test puts no version into this archive itself; Serialize has to declare it.
    EXPECT_EQ(Ar.CustomVer(GKey), 1);
    EXPECT_FALSE(Settings->NeedsFrostUpgrade());
}

// Settings saved before version 1 take the frost values of the foliage settings of the mesh they
// belong to when they load; newer ones, or older ones on a mesh without foliage settings, keep their own.
TEST(StaticMeshActorSettingsVersion, OlderSettingsTakeTheFrostOfTheMeshsFoliageSettings)
{
    struct FCase
    {
        const char* What;
        int32 StoredVersion;
        bool bMeshHasFoliage;
        float ExpectedX;
        float ExpectedY;
        float ExpectedLocal;
    };
    // The foliage values 2, 4 and 0.5 differ from the settings' own 7, 8 and 9, so each result
    // shows which object it came from.
    const FCase Cases[] = {
        {"version 0 on a foliage mesh", 0, true, 2.0f, 4.0f, 0.5f},
        {"version 0 on a plain mesh", 0, false, 7.0f, 8.0f, 9.0f},
        {"version 1 on a foliage mesh", 1, true, 7.0f, 8.0f, 9.0f},
    };
    for (const FCase& Case : Cases)
    {
        UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
        if (Case.bMeshHasFoliage)
        {
            URZ_FoliageStaticMeshActorSettings* Foliage = NewObject<URZ_FoliageStaticMeshActorSettings>(Mesh);
            Foliage->FrostTileX = 2.0f;
            Foliage->FrostTileY = 4.0f;
            Foliage->FrostLocalValue = 0.5f;
            Mesh->AddAssetUserData(Foliage);
        }
        // The settings are tied to the mesh as the foliage settings are, by outer and by asset
        // user data. The foliage object is complete before PostLoad runs, so its values are there
        // to be taken.
        URZ_StaticMeshActorSettings* Settings = NewObject<URZ_StaticMeshActorSettings>(Mesh);
        Mesh->AddAssetUserData(Settings);
        // What it was loaded with.
        Settings->FrostTileX = 7.0f;
        Settings->FrostTileY = 8.0f;
        Settings->FrostLocalValue = 9.0f;
        FArchive Ar;
        Ar.SetIsLoading(true);
        Ar.SetCustomVersion(GKey, Case.StoredVersion, FName(FRZ_StaticMeshActorSettingsVersion::FriendlyName));
        // Serialize has to come before PostLoad, because the stored version is known only once it
        // has run.
        Settings->Serialize(Ar);
        Settings->PostLoad();
        // Exact comparison works here because the values are small whole numbers and 0.5, which a
        // float holds without rounding.
        EXPECT_EQ(Settings->FrostTileX, Case.ExpectedX) << Case.What;
        EXPECT_EQ(Settings->FrostTileY, Case.ExpectedY) << Case.What;
        EXPECT_EQ(Settings->FrostLocalValue, Case.ExpectedLocal) << Case.What;
    }
}

// The foliage settings' frost values are kept from editors and scripts.
TEST(StaticMeshActorSettingsVersion, FoliageFrostValuesAreNeitherEditedNorSeenByScripts)
{
    for (const TCHAR* Name : {TEXT("FrostTileX"), TEXT("FrostTileY"), TEXT("FrostLocalValue")})
    {
        const FProperty* Property = URZ_FoliageStaticMeshActorSettings::StaticClass()->FindPropertyByName(FName(Name));
        ASSERT_NE(Property, nullptr) << Name;
        // HasAnyPropertyFlags is true if even one of the two flags is set, so false means that
        // both are absent. The settings' own properties below must carry both.
        EXPECT_FALSE(Property->HasAnyPropertyFlags(CPF_Edit | CPF_BlueprintVisible)) << Name;
        const FProperty* Own = URZ_StaticMeshActorSettings::StaticClass()->FindPropertyByName(FName(Name));
        ASSERT_NE(Own, nullptr) << Name;
        EXPECT_TRUE(Own->HasAllPropertyFlags(CPF_Edit | CPF_BlueprintVisible)) << Name;
    }
}
