/*
 * Checks which control bus mix is active and which submix effect chains are set as video, loading
 * screens, volumes and the HDR switch change. The fixture points the shared audio settings at
 * objects made in memory and replaces the reader of the local volumes with a lambda over its own
 * fields. A test adjusts those, calls Start, drives the subsystem and then inspects its active
 * mixes, its overrides and its list of operation strings. The last test does without the fixture
 * and goes through a running engine loop and the local settings object.
 */
#include "Audio/TarnwickAudioMixEffectsSubsystem.h"
#include "Components/StaticMeshComponent.h"
#include "DeveloperSettings/TarnwickAudioSettings.h"
#include "Engine/EngineLoop.h"
#include "Misc/ConfigCacheIni.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "TempSavedFolder.h"
#include "UObject/Package.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{
// A subsystem over settings that name mixes, buses and submixes made in memory under /Game/AudioTest/.
class FAudioMix : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        // GetDefault returns the class default object, one per process, so writes here are seen by
        // everything that reads these settings until TearDown puts them back.
        Settings = const_cast<UTarnwickAudioSettings*>(GetDefault<UTarnwickAudioSettings>());
        // Has to come before the first assignment below, or the test paths would be saved as the
        // originals.
        Saved = *Settings;
        Settings->DefaultControlBusMix = Make(TEXT("DefaultMix"));
        Settings->LoadingScreenControlBusMix = Make(TEXT("LoadingMix"));
        Settings->VideoControlBusMix = Make(TEXT("VideoMix"));
        Settings->UserSettingsControlBusMix = Make(TEXT("UserMix"));
        Settings->OverallVolumeControlBus = Make(TEXT("Overall"));
        Settings->MusicVolumeControlBus = Make(TEXT("Music"));
        Settings->SoundFXVolumeControlBus = Make(TEXT("SoundFX"));
        Settings->AmbientVolumeControlBus = Make(TEXT("Ambient"));
        // MasterSubmix is in both chains, with one effect for HDR and two for LDR, while
        // HDROnlySubmix is in the HDR chain alone. The switching test relies on this difference.
        Settings->HDRAudioSubmixEffectChain = {{Make(TEXT("MasterSubmix")), {Make(TEXT("HDRLimiter"))}}, {Make(TEXT("HDROnlySubmix")), {}}};
        Settings->LDRAudioSubmixEffectChain = {{Make(TEXT("MasterSubmix")), {Make(TEXT("LDRCompressor")), Make(TEXT("LDRLimiter"))}}};
        Volumes.Overall = 0.8f;
        Volumes.Music = 0.5f;
        // The lambda reads the fixture's fields at each call, so a test can change Volumes and
        // apply again. It captures this and is stored in a static, so TearDown must clear it
        // before the fixture is destroyed.
        UTarnwickAudioMixEffectsSubsystem::ReadLocalSettings = [this] { return bHaveLocalSettings ? TOptional<FTarnwickAudioVolumes>(Volumes) : TOptional<FTarnwickAudioVolumes>(); };
    }
    void TearDown() override
    {
        // Mix is null if the test ended before Start. It is shut down while the reader, the test
        // settings and the world are still in place.
        if (Mix) Mix->Deinitialize();
        UTarnwickAudioMixEffectsSubsystem::ReadLocalSettings = nullptr;
        Settings->DefaultControlBusMix = Saved.DefaultControlBusMix;
        Settings->LoadingScreenControlBusMix = Saved.LoadingScreenControlBusMix;
        Settings->VideoControlBusMix = Saved.VideoControlBusMix;
        Settings->UserSettingsControlBusMix = Saved.UserSettingsControlBusMix;
        Settings->OverallVolumeControlBus = Saved.OverallVolumeControlBus;
        Settings->MusicVolumeControlBus = Saved.MusicVolumeControlBus;
        Settings->SoundFXVolumeControlBus = Saved.SoundFXVolumeControlBus;
        Settings->AmbientVolumeControlBus = Saved.AmbientVolumeControlBus;
        Settings->HDRAudioSubmixEffectChain = Saved.HDRAudioSubmixEffectChain;
        Settings->LDRAudioSubmixEffectChain = Saved.LDRAudioSubmixEffectChain;
        FWorldGenerationFixture::TearDown();
    }

    // Returns a path such as /Game/AudioTest/Overall.Overall and creates the object behind it on
    // first use. A repeated name, like MasterSubmix in the second chain, resolves to the existing
    // object. One mesh class serves for mixes, buses and submixes because the tests look only at
    // names and identity.
    FSoftObjectPath Make(const TCHAR* Name)
    {
        const FString Package = FString::Printf(TEXT("/Game/AudioTest/%s"), Name);
        const FSoftObjectPath Path(Package + TEXT(".") + Name);
        if (Path.ResolveObject()) return Path;
        UStaticMesh* Object = NewObject<UStaticMesh>(CreatePackage(*Package), FName(Name), RF_Public);
        // A soft path does not keep its object alive, so the object is rooted against garbage
        // collection.
        Object->AddToRoot();
        Rooted.Add(Object);
        return Path;
    }

    // Settings and volumes that should apply from the beginning must be changed before this call.
    void Start()
    {
        Mix = NewObject<UTarnwickAudioMixEffectsSubsystem>(World);
        Mix->PostInitialize();
        Mix->ApplyVolumeFromSettings(World);
    }

    // Counts operations equal to the whole string. The list keeps growing after Start, so a result
    // is a running total rather than the effect of the last call.
    int32 Count(const TCHAR* Operation) const
    {
        int32 Found = 0;
        for (const FString& Done : Mix->GetOperations()) Found += Done == Operation;
        return Found;
    }

    UTarnwickAudioSettings* Settings = nullptr;
    // Holds just the settings SetUp overwrites. A further setting changed there must also be added
    // here, in the assignment and in TearDown, or it leaks into later tests.
    struct FSavedAudio
    {
        FSoftObjectPath DefaultControlBusMix, LoadingScreenControlBusMix, VideoControlBusMix, UserSettingsControlBusMix;
        FSoftObjectPath OverallVolumeControlBus, MusicVolumeControlBus, SoundFXVolumeControlBus, AmbientVolumeControlBus;
        TArray<FTarnwickSubmixEffectChainMap> HDRAudioSubmixEffectChain, LDRAudioSubmixEffectChain;
        FSavedAudio& operator=(const UTarnwickAudioSettings& S)
        {
            DefaultControlBusMix = S.DefaultControlBusMix;
            LoadingScreenControlBusMix = S.LoadingScreenControlBusMix;
            VideoControlBusMix = S.VideoControlBusMix;
            UserSettingsControlBusMix = S.UserSettingsControlBusMix;
            OverallVolumeControlBus = S.OverallVolumeControlBus;
            MusicVolumeControlBus = S.MusicVolumeControlBus;
            SoundFXVolumeControlBus = S.SoundFXVolumeControlBus;
            AmbientVolumeControlBus = S.AmbientVolumeControlBus;
            HDRAudioSubmixEffectChain = S.HDRAudioSubmixEffectChain;
            LDRAudioSubmixEffectChain = S.LDRAudioSubmixEffectChain;
            return *this;
        }
    } Saved;
    FTarnwickAudioVolumes Volumes;
    bool bHaveLocalSettings = true;
    UTarnwickAudioMixEffectsSubsystem* Mix = nullptr;
};
}

TEST_F(FAudioMix, TheUserMixCarriesTheFourVolumesAndAVideoMixIsActivatedOnce)
{
    Start();
    ASSERT_EQ(Mix->GetActiveMixes().Num(), 1);
    EXPECT_EQ(Mix->GetActiveMixes()[0]->GetName(), TEXT("UserMix"));
    // Volumes are written with two decimals, so 0.8 appears as 0.80.
    EXPECT_EQ(Count(TEXT("Stage Overall=0.80")), 1);
    EXPECT_EQ(Count(TEXT("Stage Music=0.50")), 1);
    EXPECT_EQ(Count(TEXT("Update UserMix")), 1);

    Mix->SetVideoIsPlaying(true);
    Mix->SetVideoIsPlaying(true);
    // The second SetVideoIsPlaying(true) changes nothing, so there is one activation for two
    // calls.
    EXPECT_EQ(Count(TEXT("Activate VideoMix")), 1);
    EXPECT_EQ(Mix->GetMode(), UTarnwickAudioMixEffectsSubsystem::EMode::Video);
    // A loading screen during the video takes over; its end brings the user volumes back.
    Mix->OnLoadingScreenStatusChanged(true);
    EXPECT_EQ(Mix->GetMode(), UTarnwickAudioMixEffectsSubsystem::EMode::LoadingScreen);
    EXPECT_EQ(Mix->GetActiveMixes()[0]->GetName(), TEXT("LoadingMix"));
    Mix->OnLoadingScreenStatusChanged(false);
    // SetVideoIsPlaying(false) was never called, yet the mode is Normal: the end of a loading
    // screen does not resume the video mix.
    EXPECT_EQ(Mix->GetMode(), UTarnwickAudioMixEffectsSubsystem::EMode::Normal);
    EXPECT_EQ(Mix->GetActiveMixes()[0]->GetName(), TEXT("UserMix"));
    // One update comes from Start and the second from the return to the user mix.
    EXPECT_EQ(Count(TEXT("Update UserMix")), 2);
}

TEST_F(FAudioMix, WithoutAUserMixTheDefaultMixIsActiveAndVolumesChangeNothing)
{
    Settings->UserSettingsControlBusMix.Reset();
    Start();
    ASSERT_EQ(Mix->GetActiveMixes().Num(), 1);
    EXPECT_EQ(Mix->GetActiveMixes()[0]->GetName(), TEXT("DefaultMix"));
    Volumes.Overall = 0.1f;
    Mix->ApplyVolumeFromSettings(World);
    // The loop covers the whole list, so neither Start nor the later change to 0.1 may have staged
    // a volume.
    for (const FString& Done : Mix->GetOperations()) EXPECT_FALSE(Done.StartsWith(TEXT("Stage "))) << *Done;
}

TEST_F(FAudioMix, SwitchingFromHDRToLDRClearsTheSubmixesOnlyHDRNames)
{
    Volumes.bHDRAudioMode = true;
    Start();
    UObject* Master = FSoftObjectPath(TEXT("/Game/AudioTest/MasterSubmix.MasterSubmix")).ResolveObject();
    UObject* HDROnly = FSoftObjectPath(TEXT("/Game/AudioTest/HDROnlySubmix.HDROnlySubmix")).ResolveObject();
    EXPECT_TRUE(Mix->HasSubmixOverride(Master));
    EXPECT_TRUE(Mix->HasSubmixOverride(HDROnly));
    EXPECT_EQ(Count(TEXT("SetChain MasterSubmix:1")), 1);
    Volumes.bHDRAudioMode = false;
    Mix->ApplyVolumeFromSettings(World);
    // The number after the colon is the count of effects: one for HDRLimiter before, now two for
    // LDRCompressor and LDRLimiter.
    EXPECT_EQ(Count(TEXT("SetChain MasterSubmix:2")), 1);
    EXPECT_EQ(Count(TEXT("ClearChain HDROnlySubmix")), 1);
    // LDR names MasterSubmix as well, so its chain is overwritten directly and never cleared in
    // between.
    EXPECT_EQ(Count(TEXT("ClearChain MasterSubmix")), 0);
    EXPECT_TRUE(Mix->HasSubmixOverride(Master));
    EXPECT_FALSE(Mix->HasSubmixOverride(HDROnly));
}

// The local settings' HDR audio switch reaches the play world's mix-effects subsystem.
TEST(LocalSettingsAudioMode, SwitchingHDRAudioSwapsTheSubmixChainsOfThePlayWorld)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::string Prefix = "tw-local-audio-mode-" + std::to_string(getpid());
    FTempSavedFolder Saved(Prefix.c_str());
    // The true drops the file from the config cache, so values cached by an earlier test are not
    // reused. The same call at the end keeps this test's values from later ones.
    GConfig->Flush(true, GGameUserSettingsIni);
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
    UTarnwickAudioMixEffectsSubsystem* Mix = Loop.GetWorld()->GetSubsystem<UTarnwickAudioMixEffectsSubsystem>();
    ASSERT_NE(Mix, nullptr);
    UObject* HDROnly = NewObject<UObject>(GetTransientPackage(), FName(TEXT("TwHDROnlySubmix")));
    UObject* LDROnly = NewObject<UObject>(GetTransientPackage(), FName(TEXT("TwLDROnlySubmix")));
    // Each chain names a submix the other lacks, so a swap shows as one override gained and one
    // lost, even with no effects listed.
    Mix->HDRSubmixEffectChain = {{HDROnly, {}}};
    Mix->LDRSubmixEffectChain = {{LDROnly, {}}};

    UTarnwickSettingsLocal* Settings = UTarnwickSettingsLocal::Get();
    ASSERT_NE(Settings, nullptr);
    Settings->SetHDRAudioModeEnabled(true);
    EXPECT_TRUE(Settings->IsHDRAudioModeEnabled());
    EXPECT_TRUE(Mix->HasSubmixOverride(HDROnly));
    EXPECT_FALSE(Mix->HasSubmixOverride(LDROnly));
    Settings->SetHDRAudioModeEnabled(false);
    EXPECT_FALSE(Mix->HasSubmixOverride(HDROnly));
    EXPECT_TRUE(Mix->HasSubmixOverride(LDROnly));

    // Mix belongs to the loop's world, so it is cleaned up before Loop.Exit.
    Mix->HDRSubmixEffectChain.Empty();
    Mix->LDRSubmixEffectChain.Empty();
    Loop.Exit();
    GConfig->Flush(true, GGameUserSettingsIni);
}
