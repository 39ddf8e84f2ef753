/*
 * Checks the defaults that settings classes start with, the values they read from DefaultGame.ini
 * and the names they give their settings pages. The reading tests write their ini text through
 * FTempGameIni, which points the process-wide GConfig at a temporary project, and then load a new
 * object with LoadFresh. The Config object has to live until that load is done, because its
 * destructor detaches GConfig and deletes the directory. Section headers are built by SectionOf,
 * so text and class agree on the section. The last two tests look only at default objects and
 * write no ini.
 */
#include "GameplayTagContainer.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "DeveloperSettings/RZ_LocalizationDeveloperSettings.h"
#include "DeveloperSettings/RZ_RevelDeveloperSettings.h"
#include "DeveloperSettings/TarnwickAudioSettings.h"
#include "DeveloperSettings/TarnwickDeveloperSettings.h"
#include "DeveloperSettings/TarnwickPlatformEmulationSettings.h"
#include "DeveloperSettings/TarnwickTags.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Points the configuration at a temporary project whose DefaultGame.ini holds the text.
struct FTempGameIni
{
    // The temporary project's directory, created by the constructor and deleted with this object.
    std::filesystem::path Root;
    explicit FTempGameIni(const FString& GameIniText)
    {
        // The process id keeps test programs running side by side apart, and the test name does so
        // for tests within one process. Process 4242 running AudioSettingsStartWithoutReferences
        // gets tw_game_settings_4242_AudioSettingsStartWithoutReferences. current_test_info() is
        // null outside a running test, so this object can only be made inside one.
        Root = std::filesystem::temp_directory_path() /
               ("tw_game_settings_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed leaves its directory behind, and process ids are reused, so old
        // ini files could otherwise be read here.
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "Config");
        std::filesystem::create_directories(Root / "Saved" / "Config");
        // At this first pass both directories are still empty, so the default objects made next
        // find no values to read.
        UseConfigOfRoot();
        MakeDefaultObjectsUnderNoConfig();
        // ASSERT macros return from the function and cannot be used in a constructor, hence
        // EXPECT: a failed write is reported, but the test body still runs.
        EXPECT_TRUE(FFileHelper::SaveStringToFile(GameIniText, *FString((Root / "Config" / "DefaultGame.ini").string().c_str())));
        // The second pass drops whatever was cached while the directory was empty, so that the
        // file just written is seen.
        UseConfigOfRoot();
    }
    void UseConfigOfRoot() const
    {
        // Resetting comes before the new directories are set, so values read from earlier ones do
        // not remain.
        GConfig->Reset();
        GConfig->SetConfigDirectories(FString((Root / "Config").string().c_str()) + TEXT("/"),
                                      FString((Root / "Saved" / "Config").string().c_str()) + TEXT("/"));
    }
    // A class's default object reads the configuration once, when it is first made, and fresh
    // objects start from it: made here, before any test's file exists, it holds the class's own
    // defaults whichever test runs first.
    static void MakeDefaultObjectsUnderNoConfig()
    {
        for (UClass* Class : {UTarnwickAudioSettings::StaticClass(), UTarnwickDeveloperSettings::StaticClass(),
                              UTarnwickPlatformEmulationSettings::StaticClass(), URZ_RevelDeveloperSettings::StaticClass(),
                              URZ_LocalizationDeveloperSettings::StaticClass(), UTarnwickTags::StaticClass()})
        {
            // Called for its side effect alone: the first call makes the default object and later
            // calls return the same one.
            Class->GetDefaultObject();
        }
    }
    ~FTempGameIni()
    {
        GConfig->Reset();
        // GConfig is turned away from Root before Root is deleted, so later tests do not look in a
        // directory that is gone.
        GConfig->SetConfigDirectories(FString(), FString());
        // With an error code, remove_all reports file system errors instead of throwing them, and
        // an exception leaving a destructor would end the program.
        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);
    }
};

// Takes the section name from the class's path name, which is how config classes find their
// section, so renaming or moving a class needs no change in the ini texts.
template <typename T>
FString SectionOf()
{
    return T::StaticClass()->GetPathName();
}

// A fresh object of the class reading the configuration; the default objects stay as they are.
template <typename T>
T* LoadFresh()
{
    // The new object starts as a copy of the default object's values. LoadConfig then overwrites
    // just the properties whose keys are in the section, so the others keep the class's defaults.
    T* Settings = NewObject<T>();
    Settings->LoadConfig();
    return Settings;
}

// Looks the tag up by name, so the names used in these tests have to be among the registered
// gameplay tags.
FGameplayTag Tag(const TCHAR* Name)
{
    return FGameplayTag::RequestGameplayTag(FName(Name));
}
}

TEST(GameDeveloperSettings, AudioSettingsStartWithoutReferences)
{
    FTempGameIni Config(TEXT(""));
    const UTarnwickAudioSettings* Audio = LoadFresh<UTarnwickAudioSettings>();
    // The list holds pointers to the members, so the paths are checked in place and not copied.
    for (const FSoftObjectPath* Path : {&Audio->DefaultControlBusMix, &Audio->LoadingScreenControlBusMix, &Audio->VideoControlBusMix,
                                        &Audio->UserSettingsControlBusMix, &Audio->OverallVolumeControlBus, &Audio->MusicVolumeControlBus,
                                        &Audio->SoundFXVolumeControlBus, &Audio->AmbientVolumeControlBus})
    {
        EXPECT_TRUE(Path->IsNull());
    }
    EXPECT_EQ(Audio->HDRAudioSubmixEffectChain.Num(), 0);
    EXPECT_EQ(Audio->LDRAudioSubmixEffectChain.Num(), 0);
}

TEST(GameDeveloperSettings, AudioSettingsReadReferencesAndChainsFromTheGameIni)
{
    // A leading + appends one element to an array property. The parentheses hold a struct in its
    // text form, and the inner parentheses hold that struct's own array, so the single + line
    // gives one chain entry with two effects.
    FTempGameIni Config(FString::Printf(
        TEXT("[%s]\n"
             "UserSettingsControlBusMix=/Game/Audio/Mix_User.Mix_User\n"
             "MusicVolumeControlBus=/Game/Audio/Bus_Music.Bus_Music\n"
             "+HDRAudioSubmixEffectChain=(Submix=\"/Game/Audio/Master.Master\",SubmixEffectChain=(\"/Game/Audio/Comp.Comp\",\"/Game/Audio/Lim.Lim\"))\n"),
        *SectionOf<UTarnwickAudioSettings>()));
    const UTarnwickAudioSettings* Audio = LoadFresh<UTarnwickAudioSettings>();
    EXPECT_EQ(Audio->UserSettingsControlBusMix.ToString(), FString(TEXT("/Game/Audio/Mix_User.Mix_User")));
    EXPECT_EQ(Audio->MusicVolumeControlBus.ToString(), FString(TEXT("/Game/Audio/Bus_Music.Bus_Music")));
    // This key is not in the text, so it shows that loading some keys leaves the others null.
    EXPECT_TRUE(Audio->OverallVolumeControlBus.IsNull());
    // The lines below index into the array, so a wrong count has to stop the test here.
    ASSERT_EQ(Audio->HDRAudioSubmixEffectChain.Num(), 1);
    EXPECT_EQ(Audio->HDRAudioSubmixEffectChain[0].Submix.ToString(), FString(TEXT("/Game/Audio/Master.Master")));
    ASSERT_EQ(Audio->HDRAudioSubmixEffectChain[0].SubmixEffectChain.Num(), 2);
    // Checking the last of the two effects shows that the list was split at its comma and kept its
    // order.
    EXPECT_EQ(Audio->HDRAudioSubmixEffectChain[0].SubmixEffectChain[1].ToString(), FString(TEXT("/Game/Audio/Lim.Lim")));
    EXPECT_EQ(Audio->LDRAudioSubmixEffectChain.Num(), 0);
}

TEST(GameDeveloperSettings, DeveloperSettingsReadCheatsToRun)
{
    // The first cheat entry gives all three fields, the second only Cheat, so the second one shows
    // the struct's own defaults.
    FTempGameIni Config(FString::Printf(TEXT("[%s]\n"
                                             "TestFullGameFlowInPIE=True\n"
                                             "DeveloperCulture=de\n"
                                             "EnableCheatsToRun=True\n"
                                             "+CheatsToRun=(Enabled=True,Phase=OnPlayerPawnPossession,Cheat=\"God\")\n"
                                             "+CheatsToRun=(Cheat=\"Fly\")\n"),
                                        *SectionOf<UTarnwickDeveloperSettings>()));
    const UTarnwickDeveloperSettings* Developer = LoadFresh<UTarnwickDeveloperSettings>();
    EXPECT_TRUE(Developer->TestFullGameFlowInPIE);
    EXPECT_FALSE(Developer->SkipLoadingCosmeticBackgroundsInPIE);
    EXPECT_EQ(Developer->DeveloperCulture, FString(TEXT("de")));
    EXPECT_TRUE(Developer->EnableCheatsToRun);
    ASSERT_EQ(Developer->CheatsToRun.Num(), 2);
    EXPECT_TRUE(Developer->CheatsToRun[0].Enabled);
    EXPECT_EQ(Developer->CheatsToRun[0].Phase, ECheatExecutionTime::OnPlayerPawnPossession);
    EXPECT_EQ(Developer->CheatsToRun[0].Cheat, FString(TEXT("God")));
    // Enabled and Phase were not written for this entry. It falls back to False and
    // OnCheatManagerCreated and takes nothing over from the entry before it.
    EXPECT_FALSE(Developer->CheatsToRun[1].Enabled);
    EXPECT_EQ(Developer->CheatsToRun[1].Phase, ECheatExecutionTime::OnCheatManagerCreated);

    // The numbers behind the names are pinned as well: putting a new enumerator before these two,
    // or swapping them, fails here even though reading by name would still work.
    const UEnum* Phase = StaticEnum<ECheatExecutionTime>();
    ASSERT_NE(Phase, nullptr);
    EXPECT_EQ(Phase->GetValueByName(FName(TEXT("OnCheatManagerCreated"))), 0);
    EXPECT_EQ(Phase->GetValueByName(FName(TEXT("OnPlayerPawnPossession"))), 1);
}

TEST(GameDeveloperSettings, PlatformEmulationReadsTraitsAndPretendPlatform)
{
    // A tag container is a struct holding an array of tag structs, which is why the value needs
    // three levels of parentheses: container, array, tag.
    FTempGameIni Config(FString::Printf(
        TEXT("[%s]\n"
             "AdditionalPlatformTraitsToEnable=(GameplayTags=((TagName=\"Platform.Trait.NeedsBrightnessAdjustment\")))\n"
             "PretendPlatform=Switch\n"
             "ApplyDeviceProfilesInPIE=True\n"),
        *SectionOf<UTarnwickPlatformEmulationSettings>()));
    const UTarnwickPlatformEmulationSettings* Emulation = LoadFresh<UTarnwickPlatformEmulationSettings>();
    // HasTagExact does not accept a parent tag for its child, so the full name must have been
    // read.
    EXPECT_TRUE(Emulation->AdditionalPlatformTraitsToEnable.HasTagExact(Tag(TEXT("Platform.Trait.NeedsBrightnessAdjustment"))));
    EXPECT_EQ(Emulation->AdditionalPlatformTraitsToSuppress.Num(), 0);
    EXPECT_EQ(Emulation->PretendPlatform, FName(TEXT("Switch")));
    EXPECT_TRUE(Emulation->PretendBaseDeviceProfile.IsNone());
    EXPECT_TRUE(Emulation->ApplyDeviceProfilesInPIE);
    EXPECT_FALSE(Emulation->ApplyFrameRateSettingsInPIE);
    EXPECT_FALSE(Emulation->ApplyFrontEndPerformanceOptionsInPIE);
}

TEST(GameDeveloperSettings, RevelAndTagSettingsReadFromTheGameIni)
{
    // One ini serves two classes. The arguments must follow the order of the two section headers,
    // or each class would find the other's keys.
    FTempGameIni Config(FString::Printf(
        TEXT("[%s]\n"
             "RevelActor=/Script/Engine.Actor\n"
             "[%s]\n"
             "TagAbilities=(Interactable=(TagName=\"Ability.ActivateFail.Cost\"))\n"
             "TagGridQuery=(GridQuery_InstancedFoliage=(TagName=\"Platform.Trait.NeedsBrightnessAdjustment\"))\n"),
        *SectionOf<URZ_RevelDeveloperSettings>(), *SectionOf<UTarnwickTags>()));
    const URZ_RevelDeveloperSettings* Revel = LoadFresh<URZ_RevelDeveloperSettings>();
    // The class reference is compared as a path, so the actor class need not be loaded.
    EXPECT_EQ(Revel->RevelActor.ToSoftObjectPath().ToString(), FString(TEXT("/Script/Engine.Actor")));
    EXPECT_EQ(Revel->BehaviorTagToName.Num(), 0);

    const UTarnwickTags* Tags = LoadFresh<UTarnwickTags>();
    EXPECT_EQ(Tags->TagAbilities.Interactable, Tag(TEXT("Ability.ActivateFail.Cost")));
    // The struct text names only Interactable, so its sibling keeps an invalid tag.
    EXPECT_FALSE(Tags->TagAbilities.Movement.IsValid());
    EXPECT_EQ(Tags->TagGridQuery.GridQuery_InstancedFoliage, Tag(TEXT("Platform.Trait.NeedsBrightnessAdjustment")));
    EXPECT_FALSE(Tags->TagGridQuery.GridQuery_Pawn.IsValid());
}

TEST(GameDeveloperSettings, AccessorsAnswerTheSameDefaultObject)
{
    const URZ_RevelDeveloperSettings* Revel = URZ_RevelDeveloperSettings::Get();
    ASSERT_NE(Revel, nullptr);
    EXPECT_EQ(URZ_RevelDeveloperSettings::Get(), Revel);
    EXPECT_EQ(Revel, GetDefault<URZ_RevelDeveloperSettings>());
    // The flag shows that Get() hands out the class's default object itself and not an ordinary
    // instance with equal values.
    EXPECT_TRUE(Revel->HasAnyFlags(RF_ClassDefaultObject));

    ASSERT_NE(URZ_LocalizationDeveloperSettings::Get(), nullptr);
    EXPECT_EQ(URZ_LocalizationDeveloperSettings::Get(), GetDefault<URZ_LocalizationDeveloperSettings>());
    ASSERT_NE(UTarnwickTags::Get(), nullptr);
    EXPECT_EQ(UTarnwickTags::Get(), UTarnwickTags::Get());
}

TEST(GameDeveloperSettings, CategoryAndSectionNames)
{
    struct FCase
    {
        const UDeveloperSettings* Settings;
        const TCHAR* Category;
        const TCHAR* Section;
    };
    // The container is Project for all six classes, so only category and section vary by row. Two
    // sections are spelled with spaces, unlike the class names.
    const FCase Cases[] = {
        {GetDefault<UTarnwickAudioSettings>(), TEXT("Game"), TEXT("TarnwickAudioSettings")},
        {GetDefault<UTarnwickDeveloperSettings>(), TEXT("QuarnholmRivivo"), TEXT("TarnwickDeveloperSettings")},
        {GetDefault<UTarnwickPlatformEmulationSettings>(), TEXT("QuarnholmRivivo"), TEXT("TarnwickPlatformEmulationSettings")},
        {GetDefault<URZ_LocalizationDeveloperSettings>(), TEXT("Game"), TEXT("Tarnwick Localization Settings")},
        {GetDefault<URZ_RevelDeveloperSettings>(), TEXT("Game"), TEXT("Tarnwick Revel Settings")},
        {GetDefault<UTarnwickTags>(), TEXT("Game"), TEXT("TarnwickTags")},
    };
    for (const FCase& Case : Cases)
    {
        // The checks are shared by the six rows, so the class name is added to a failure's
        // message.
        SCOPED_TRACE(*Case.Settings->GetClass()->GetName());
        EXPECT_EQ(Case.Settings->GetContainerName(), FName(TEXT("Project")));
        EXPECT_EQ(Case.Settings->GetCategoryName(), FName(Case.Category));
        EXPECT_EQ(Case.Settings->GetSectionName(), FName(Case.Section));
        // The config name Game is what leads these classes to the DefaultGame.ini that
        // FTempGameIni writes.
        EXPECT_EQ(Case.Settings->GetClass()->GetConfigName(), FString(TEXT("Game")));
    }
}
