/*
 * Checks how settings classes take values from ini files and write them back, and how data assets
 * form their primary ids. The configuration tests write ini text into a temporary project, point
 * GConfig at it, and then either make a default object for the first time or call LoadConfig on
 * one that may already exist. Section headers are built from the class's own path name, so the
 * text matches whatever module the tests are built into. A default object is shared by the whole
 * process, so values loaded by one test stay in it for later ones.
 */
#include "Engine/DataAsset.h"
#include "Engine/DeveloperSettings.h"

#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// Holds one property of each kind that the reader must parse. The initial values differ from those
// the tests put in the ini, so a load that did nothing would be noticed.
class USettingsTestSettings : public UDeveloperSettings
{
    DECLARE_CLASS(USettingsTestSettings, UDeveloperSettings)

public:
    USettingsTestSettings() { CategoryName = FName(TEXT("QuarnholmRivivo")); }

    int32 MaxThings = 4;
    float Volume = 0.5f;
    bool bEnabled = false;
    FString Greeting = TEXT("hello");
    TArray<FName> Maps;
    FPrimaryAssetId StartMap;
    // Not a configuration property: the ini cannot change it.
    int32 NotConfig = 7;
};
// CPF_Config ties a property to the ini, and CPF_Edit alone does not. The name given to Config
// picks the file, which for "Game" is DefaultGame.ini in the temporary project.
IMPLEMENT_CLASS(USettingsTestSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("MaxThings", &ThisClass::MaxThings, CPF_Config | CPF_Edit)
    .Property("Volume", &ThisClass::Volume, CPF_Config)
    .Property("bEnabled", &ThisClass::bEnabled, CPF_Config)
    .Property("Greeting", &ThisClass::Greeting, CPF_Config)
    .Property("Maps", &ThisClass::Maps, CPF_Config)
    .Property("StartMap", &ThisClass::StartMap, CPF_Config)
    .Property("NotConfig", &ThisClass::NotConfig, CPF_Edit);

// The same settings under a class of their own, whose default object only one test asks for: the
// configuration is read when the default object is first made, so it must be made by that test.
class USettingsTestReadOnceSettings : public USettingsTestSettings
{
    // It declares no configuration or properties, so it depends on inheriting both from its
    // parent, while its section is still named after itself.
    DECLARE_CLASS(USettingsTestReadOnceSettings, USettingsTestSettings)
};
IMPLEMENT_CLASS(USettingsTestReadOnceSettings);

// Settings kept in a configuration file of their own name.
class USettingsTestOwnFileSettings : public UDeveloperSettings
{
    DECLARE_CLASS(USettingsTestOwnFileSettings, UDeveloperSettings)

public:
    int32 Count = 1;
};
IMPLEMENT_CLASS(USettingsTestOwnFileSettings)
    .Config("SettingsTestWidgets")
    .DefaultConfig()
    .Property("Count", &ThisClass::Count, CPF_Config);

// Sets a section name but no category, so a test can see the explicit name used as given and the
// category fall back to the configuration name, "Engine".
class USettingsTestEngineSettings : public UDeveloperSettings
{
    DECLARE_CLASS(USettingsTestEngineSettings, UDeveloperSettings)

public:
    USettingsTestEngineSettings() { SectionName = FName(TEXT("Tarnwick Revel Settings")); }
};
IMPLEMENT_CLASS(USettingsTestEngineSettings)
    .Config("Engine");

class USettingsTestDataAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(USettingsTestDataAsset, UPrimaryDataAsset)
};
IMPLEMENT_CLASS(USettingsTestDataAsset);

class USettingsTestCustomIdAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(USettingsTestCustomIdAsset, UPrimaryDataAsset)

public:
    // Replaces the type taken from the class name with "Map" and keeps the object's own name as
    // the second half of the id.
    FPrimaryAssetId GetPrimaryAssetId() const override { return FPrimaryAssetId(FPrimaryAssetType(TEXT("Map")), GetFName()); }
};
IMPLEMENT_CLASS(USettingsTestCustomIdAsset);

namespace
{
// Points the configuration at a temporary project whose DefaultGame.ini holds Text.
struct FTempConfig
{
    std::filesystem::path Root;
    explicit FTempConfig(const FString& GameIniText)
    {
        // The process id and the test name keep test processes running at the same time out of
        // each other's directories.
        Root = std::filesystem::temp_directory_path() /
               ("tw_settings_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id and test name may have left.
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "Config");
        std::filesystem::create_directories(Root / "Saved" / "Config");
        const FString DefaultIni = FString((Root / "Config" / "DefaultGame.ini").string().c_str());
        EXPECT_TRUE(FFileHelper::SaveStringToFile(GameIniText, *DefaultIni));
        // Drops values cached from an earlier configuration, so later reads come from the new
        // directories.
        GConfig->Reset();
        GConfig->SetConfigDirectories(FString((Root / "Config").string().c_str()) + TEXT("/"),
                                      FString((Root / "Saved" / "Config").string().c_str()) + TEXT("/"));
    }
    ~FTempConfig()
    {
        GConfig->Reset();
        GConfig->SetConfigDirectories(FString(), FString());
        std::error_code Ignored;
        // The error code overload reports a failed delete without a filesystem exception, which
        // must not escape from a destructor.
        std::filesystem::remove_all(Root, Ignored);
    }
};
}

TEST(DeveloperSettings, DefaultObjectReadsConfigPropertiesFromTheClassSection)
{
    // Asking for the path name must not create the default object, because the ini does not exist
    // yet. If it did, MaxThings would stay at 4 and not become 12.
    const FString Section = USettingsTestReadOnceSettings::StaticClass()->GetPathName();
    // "/Script/<Module>.<ClassName without its prefix>"
    EXPECT_TRUE(Section.StartsWith(TEXT("/Script/"))) << *Section;
    EXPECT_TRUE(Section.EndsWith(TEXT(".SettingsTestReadOnceSettings"))) << *Section;
    // The second section offers MaxThings=1, which would show if sections were mixed up. The +Maps
    // lines append in file order, and the quotes around the greeting are not part of its value.
    FTempConfig Config(FString::Printf(TEXT("[%s]\n"
                                            "MaxThings=12\n"
                                            "Volume=0.25\n"
                                            "bEnabled=True\n"
                                            "Greeting=\"Good morning\"\n"
                                            "+Maps=Meadow\n"
                                            "+Maps=Cave\n"
                                            "StartMap=Map:Meadow\n"
                                            "NotConfig=99\n"
                                            "[/Script/EngineTests.SomethingElse]\n"
                                            "MaxThings=1\n"),
                                       *Section));

    // This first request creates the default object and reads the ini on the way, so Config has to
    // be alive by now.
    const USettingsTestReadOnceSettings* Settings = GetDefault<USettingsTestReadOnceSettings>();
    ASSERT_NE(Settings, nullptr);
    EXPECT_EQ(Settings->MaxThings, 12);
    EXPECT_FLOAT_EQ(Settings->Volume, 0.25f);
    EXPECT_TRUE(Settings->bEnabled);
    EXPECT_EQ(Settings->Greeting, FString(TEXT("Good morning")));
    ASSERT_EQ(Settings->Maps.Num(), 2);
    EXPECT_EQ(Settings->Maps[0], FName(TEXT("Meadow")));
    EXPECT_EQ(Settings->Maps[1], FName(TEXT("Cave")));
    EXPECT_EQ(Settings->StartMap, FPrimaryAssetId(FPrimaryAssetType(TEXT("Map")), FName(TEXT("Meadow"))));
    EXPECT_EQ(Settings->NotConfig, 7);
    EXPECT_EQ(GetDefault<USettingsTestReadOnceSettings>(), Settings);

    // New instances start from the default object's values.
    EXPECT_EQ(NewObject<USettingsTestReadOnceSettings>()->MaxThings, 12);
}

TEST(DeveloperSettings, LoadConfigRereadsAndSaveConfigWritesTheSection)
{
    const FString Section = USettingsTestSettings::StaticClass()->GetPathName();
    FTempConfig Config(FString::Printf(TEXT("[%s]\nMaxThings=3\n"), *Section));
    USettingsTestSettings* Settings = GetMutableDefault<USettingsTestSettings>();
    // Another test may have created this default object already, so the explicit reload is what
    // brings in the 3.
    Settings->LoadConfig();
    EXPECT_EQ(Settings->MaxThings, 3);

    Settings->MaxThings = 21;
    Settings->SaveConfig();
    int32 Stored = 0;
    EXPECT_TRUE(GConfig->GetInt(*Section, TEXT("MaxThings"), Stored, GGameIni));
    EXPECT_EQ(Stored, 21);
    FString NotStored;
    EXPECT_FALSE(GConfig->GetString(*Section, TEXT("NotConfig"), NotStored, GGameIni));

    // A bad value leaves the property as it was.
    GConfig->SetString(*Section, TEXT("MaxThings"), TEXT("lots"), GGameIni);
    // "lots" is no number, so the property keeps the 21 assigned above; it falls back neither to 0
    // nor to the initial 4.
    Settings->LoadConfig();
    EXPECT_EQ(Settings->MaxThings, 21);
}

TEST(DeveloperSettings, ContainerCategoryAndSectionNames)
{
    const USettingsTestSettings* Game = GetDefault<USettingsTestSettings>();
    EXPECT_EQ(Game->GetContainerName(), FName(TEXT("Project")));
    EXPECT_EQ(Game->GetCategoryName(), FName(TEXT("QuarnholmRivivo")));
    // With no section name set, the class name without its prefix is used.
    EXPECT_EQ(Game->GetSectionName(), FName(TEXT("SettingsTestSettings")));

    const USettingsTestEngineSettings* Engine = GetDefault<USettingsTestEngineSettings>();
    EXPECT_EQ(Engine->GetCategoryName(), FName(TEXT("Engine")));
    EXPECT_EQ(Engine->GetSectionName(), FName(TEXT("Tarnwick Revel Settings")));
    EXPECT_EQ(USettingsTestEngineSettings::StaticClass()->GetConfigName(), FString(TEXT("Engine")));
}

TEST(DataAsset, PrimaryAssetIdComesFromClassAndObjectName)
{
    UPackage* Package = CreatePackage(TEXT("/Game/Data/DA_Torch"));
    USettingsTestDataAsset* Asset = NewObject<USettingsTestDataAsset>(Package, FName(TEXT("DA_Torch")));
    const FPrimaryAssetId Id = Asset->GetPrimaryAssetId();
    EXPECT_TRUE(Id.IsValid());
    EXPECT_EQ(Id.PrimaryAssetType.GetName(), FName(TEXT("SettingsTestDataAsset")));
    EXPECT_EQ(Id.PrimaryAssetName, FName(TEXT("DA_Torch")));
    EXPECT_EQ(Id.ToString(), FString(TEXT("SettingsTestDataAsset:DA_Torch")));
    // The native class's default object is no asset.
    EXPECT_FALSE(GetDefault<USettingsTestDataAsset>()->GetPrimaryAssetId().IsValid());

    // The package is the one used above, yet the id reads "Map:Meadow": it follows the override
    // and the object's name, not the package.
    USettingsTestCustomIdAsset* Custom = NewObject<USettingsTestCustomIdAsset>(Package, FName(TEXT("Meadow")));
    EXPECT_EQ(Custom->GetPrimaryAssetId().ToString(), FString(TEXT("Map:Meadow")));
}

TEST(DataAsset, PrimaryAssetIdText)
{
    struct FCase
    {
        const TCHAR* Text;
        bool bValid;
        const TCHAR* Type;
        const TCHAR* Name;
    };
    // Both halves must be present, and blanks around either are trimmed. Type and Name are null in
    // the invalid rows, so they may be read only when bValid is true.
    const FCase Cases[] = {
        {TEXT("Map:Meadow"), true, TEXT("Map"), TEXT("Meadow")},
        {TEXT(" Map : Meadow "), true, TEXT("Map"), TEXT("Meadow")},
        {TEXT("Map:"), false, nullptr, nullptr},
        {TEXT(":Meadow"), false, nullptr, nullptr},
        {TEXT("NoColon"), false, nullptr, nullptr},
        {TEXT(""), false, nullptr, nullptr},
    };
    for (const FCase& C : Cases)
    {
        const FPrimaryAssetId Id = FPrimaryAssetId::FromString(C.Text);
        EXPECT_EQ(Id.IsValid(), C.bValid) << C.Text;
        if (C.bValid)
        {
            EXPECT_EQ(Id.PrimaryAssetType.GetName(), FName(C.Type));
            EXPECT_EQ(Id.PrimaryAssetName, FName(C.Name));
        }
        else
        {
            // An invalid id prints as empty text and does not echo the input, so "Map:" does not
            // come back as a half id.
            EXPECT_TRUE(Id.ToString().IsEmpty());
        }
    }
    FPrimaryAssetId A(FPrimaryAssetType(TEXT("Map")), FName(TEXT("Cave")));
    EXPECT_EQ(A, FPrimaryAssetId::FromString(A.ToString()));
    // Names compare without regard to case, so "map:cave" equals "Map:Cave", and equal ids must
    // hash alike to be found in a map or set.
    EXPECT_EQ(GetTypeHash(A), GetTypeHash(FPrimaryAssetId::FromString(TEXT("map:cave"))));
}

TEST(DeveloperSettings, AClassOfANamedConfigurationReadsThatFileNotTheGameOne)
{
    const FString Section = USettingsTestOwnFileSettings::StaticClass()->GetPathName();
    FTempConfig Config(FString::Printf(TEXT("[%s]\nCount=2\n"), *Section));
    // The initial value is 1, the game file says 2 and the class's own file says 3, so the result
    // tells which source was read. This file has to be written before LoadConfig.
    ASSERT_TRUE(FFileHelper::SaveStringToFile(FString::Printf(TEXT("[%s]\nCount=3\n"), *Section),
                                              *FString((Config.Root / "Config" / "DefaultSettingsTestWidgets.ini").string().c_str())));
    USettingsTestOwnFileSettings* Settings = GetMutableDefault<USettingsTestOwnFileSettings>();
    Settings->LoadConfig();
    EXPECT_EQ(Settings->Count, 3);
}
