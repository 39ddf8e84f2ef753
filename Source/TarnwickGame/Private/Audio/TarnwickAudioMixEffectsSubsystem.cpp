/*
 * Decides which control-bus mix and which submix effect chains are in force, and notes each step
 * as text in Operations. Assets named in the audio settings are loaded once in PostInitialize. The
 * loading screen and video playback each lay an overlay mix over the normal one through
 * SwitchOverlayMix, with Mode remembering which overlay is showing. Leaving an overlay goes back
 * through ApplyVolumeFromSettings, which reads the player's volumes and picks the user mix or the
 * default one.
 */
#include "Audio/TarnwickAudioMixEffectsSubsystem.h"

#include "System/TarnwickFrameLog.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "LoadingScreenManager.h"
#include "DeveloperSettings/TarnwickAudioSettings.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

using TarnwickFrameLog::LogTemp;

IMPLEMENT_CLASS(UTarnwickAudioMixEffectsSubsystem)
    .Property("DefaultBaseMix", &ThisClass::DefaultBaseMix, CPF_Transient)
    .Property("LoadingScreenMix", &ThisClass::LoadingScreenMix, CPF_Transient)
    .Property("VideoMix", &ThisClass::VideoMix, CPF_Transient)
    .Property("UserMix", &ThisClass::UserMix, CPF_Transient)
    .Property("OverallControlBus", &ThisClass::OverallControlBus, CPF_Transient)
    .Property("MusicControlBus", &ThisClass::MusicControlBus, CPF_Transient)
    .Property("SoundFXControlBus", &ThisClass::SoundFXControlBus, CPF_Transient)
    .Property("AmbientControlBus", &ThisClass::AmbientControlBus, CPF_Transient)
    .Function("SetVideoIsPlaying", &ThisClass::SetVideoIsPlaying, FUNC_BlueprintCallable, {"bIsPlayingVideo"})
    .Function("ApplyVolumeFromSettings", &ThisClass::ApplyVolumeFromSettings, FUNC_BlueprintCallable, {"WorldContextObject"})
    .Function("ApplySubmixEffectChain", &ThisClass::ApplySubmixEffectChain, FUNC_BlueprintCallable, {"bHDR"});

// Hook shared by the whole class that supplies the player's volumes. It may be left unbound or
// return an unset value; both lead ApplyVolumeFromSettings to the default base mix.
TFunction<TOptional<FTarnwickAudioVolumes>()> UTarnwickAudioMixEffectsSubsystem::ReadLocalSettings;

namespace
{
UObject* LoadAudioObject(const FSoftObjectPath& Path)
{
    return Path.IsNull() ? nullptr : Path.TryLoad();
}

TArray<FTarnwickSubmixChain> LoadAudioChains(const TArray<FTarnwickSubmixEffectChainMap>& Entries)
{
    TArray<FTarnwickSubmixChain> Chains;
    for (const FTarnwickSubmixEffectChainMap& Entry : Entries)
    {
        // A chain is added for every settings entry, even if its submix fails to load;
        // ApplySubmixChains skips chains with a null Submix. Presets that fail to load are left
        // out, so Presets.Num() counts only the loaded ones.
        FTarnwickSubmixChain& Chain = Chains.Emplace_GetRef();
        Chain.Submix = LoadAudioObject(Entry.Submix);
        for (const FSoftObjectPath& Preset : Entry.SubmixEffectChain)
        {
            if (UObject* Loaded = LoadAudioObject(Preset)) Chain.Presets.Add(Loaded);
        }
    }
    return Chains;
}

FString AudioName(const UObject* Object)
{
    return Object ? Object->GetName() : FString(TEXT("None"));
}
}

void UTarnwickAudioMixEffectsSubsystem::PostInitialize()
{
    Super::PostInitialize();
    // The audio asset classes (control-bus mixes, buses, submixes, presets) do not exist in the
    // engine stand-in, so whatever loads is kept as it is.
    if (const UTarnwickAudioSettings* Settings = GetDefault<UTarnwickAudioSettings>())
    {
        DefaultBaseMix = LoadAudioObject(Settings->DefaultControlBusMix);
        LoadingScreenMix = LoadAudioObject(Settings->LoadingScreenControlBusMix);
        VideoMix = LoadAudioObject(Settings->VideoControlBusMix);
        UserMix = LoadAudioObject(Settings->UserSettingsControlBusMix);
        OverallControlBus = LoadAudioObject(Settings->OverallVolumeControlBus);
        MusicControlBus = LoadAudioObject(Settings->MusicVolumeControlBus);
        SoundFXControlBus = LoadAudioObject(Settings->SoundFXVolumeControlBus);
        AmbientControlBus = LoadAudioObject(Settings->AmbientVolumeControlBus);
        HDRSubmixEffectChain = LoadAudioChains(Settings->HDRAudioSubmixEffectChain);
        LDRSubmixEffectChain = LoadAudioChains(Settings->LDRAudioSubmixEffectChain);
    }
    UWorld* World = GetWorld();
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    if (ULoadingScreenManager* Manager = GameInstance ? GameInstance->GetSubsystem<ULoadingScreenManager>() : nullptr)
    {
        // The handle is kept so that Deinitialize can remove exactly this binding.
        LoadingScreenHandle = Manager->OnLoadingScreenVisibilityChangedDelegate().AddUObject(this, &ThisClass::OnLoadingScreenStatusChanged);
        // The delegate reports changes only, so a loading screen that is already up has to be
        // picked up by hand. The mixes must be loaded by now, because SwitchOverlayMix does
        // nothing with a null mix.
        OnLoadingScreenStatusChanged(Manager->GetLoadingScreenDisplayStatus());
    }
}

void UTarnwickAudioMixEffectsSubsystem::Deinitialize()
{
    UWorld* World = GetWorld();
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    if (ULoadingScreenManager* Manager = GameInstance ? GameInstance->GetSubsystem<ULoadingScreenManager>() : nullptr)
    {
        Manager->OnLoadingScreenVisibilityChangedDelegate().Remove(LoadingScreenHandle);
    }
    // If the subsystem goes away while the loading screen mix is on, the normal mix is put back
    // first. World can be null here, and then nothing is restored.
    if (Mode == EMode::LoadingScreen && LoadingScreenMix && World)
    {
        ApplyVolumeFromSettings(World);
        Mode = EMode::Normal;
    }
    Super::Deinitialize();
}

void UTarnwickAudioMixEffectsSubsystem::OnLoadingScreenStatusChanged(bool bShowingLoadingScreen)
{
    SwitchOverlayMix(bShowingLoadingScreen, EMode::LoadingScreen, LoadingScreenMix);
}

void UTarnwickAudioMixEffectsSubsystem::SetVideoIsPlaying(bool bIsPlayingVideo)
{
    SwitchOverlayMix(bIsPlayingVideo, EMode::Video, VideoMix);
}

void UTarnwickAudioMixEffectsSubsystem::SwitchOverlayMix(bool bShow, EMode OverlayMode, UObject* Mix)
{
    // Returns when there is nothing to change: showing an overlay that is already on, or hiding
    // one that is not the current one. If video replaces the loading screen, Mode is Video, so the
    // later "loading screen hidden" gives false == false and the video mix stays.
    if (bShow == (Mode == OverlayMode)) return;
    // Without a mix or a world, Mode is left alone too, so it does not claim an overlay that was
    // not activated.
    if (!Mix || !GetWorld()) return;
    if (bShow)
    {
        DeactivateAllMixes();
        ActivateMix(Mix);
        Mode = OverlayMode;
        return;
    }
    // Hiding does not bring back an earlier overlay; it rebuilds the normal mix from the current
    // settings, so volume changes made in the meantime are picked up.
    ApplyVolumeFromSettings(GetWorld());
    Mode = EMode::Normal;
}

void UTarnwickAudioMixEffectsSubsystem::DeactivateAllMixes()
{
    // The mix switches in this class call this before ActivateMix, which only appends. Without it
    // the old mix would stay in ActiveMixes next to the new one.
    ActiveMixes.Empty();
    Operations.Add(TEXT("DeactivateAll"));
}

void UTarnwickAudioMixEffectsSubsystem::ActivateMix(UObject* Mix)
{
    ActiveMixes.Add(Mix);
    Operations.Add(FString::Printf(TEXT("Activate %s"), *AudioName(Mix)));
}

void UTarnwickAudioMixEffectsSubsystem::ApplyVolumeFromSettings(UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!World)
    {
        UE_LOG(LogTemp, VeryVerbose, TEXT("AudioSystem : ApplyVolumeFromSettings WorldContextObject failed"));
        return;
    }
    UE_LOG(LogTemp, VeryVerbose, TEXT("AudioSystem : ApplyVolumeFromSettings World %s"), *World->GetName());
    // The hook is tested before the call because invoking an unbound TFunction is an error.
    const TOptional<FTarnwickAudioVolumes> Volumes = ReadLocalSettings ? ReadLocalSettings() : TOptional<FTarnwickAudioVolumes>();
    if (!Volumes.IsSet())
    {
        // With no player settings only the base mix is applied. The return below also skips the
        // submix chains, since the HDR choice is part of the missing settings.
        if (DefaultBaseMix)
        {
            DeactivateAllMixes();
            ActivateMix(DefaultBaseMix);
        }
        return;
    }
    UE_LOG(LogTemp, VeryVerbose, TEXT("AudioSystem : ApplyVolumeFromSettings Using TarnwickSettingsLocal"));
    if (UserMix)
    {
        DeactivateAllMixes();
        ActivateMix(UserMix);
        // The four volumes are staged only if all four buses loaded. If one is missing, the user
        // mix is still active but no volume is staged and no update is recorded.
        if (OverallControlBus && MusicControlBus && SoundFXControlBus && AmbientControlBus)
        {
            const TPair<UObject*, float> Stages[] = {{OverallControlBus, Volumes->Overall},
                                                     {MusicControlBus, Volumes->Music},
                                                     {SoundFXControlBus, Volumes->SoundFX},
                                                     {AmbientControlBus, Volumes->Ambient}};
            for (const TPair<UObject*, float>& Stage : Stages)
            {
                UE_LOG(LogTemp, VeryVerbose, TEXT("AudioSystem : ApplyVolumeFromSettings Set Vol %s to %f"), *AudioName(Stage.Key), Stage.Value);
                // One line per bus, with two decimals: a bus named Music at 0.5 gives "Stage
                // Music=0.50". The single Update line after the loop closes the group of four.
                Operations.Add(FString::Printf(TEXT("Stage %s=%.2f"), *AudioName(Stage.Key), Stage.Value));
            }
            Operations.Add(FString::Printf(TEXT("Update %s"), *AudioName(UserMix)));
        }
    }
    else if (DefaultBaseMix)
    {
        DeactivateAllMixes();
        ActivateMix(DefaultBaseMix);
    }
    // Reached whether or not a mix was available, so the HDR or LDR chains follow the setting even
    // when both mixes are null.
    ApplySubmixChains(Volumes->bHDRAudioMode);
}

void UTarnwickAudioMixEffectsSubsystem::ApplySubmixEffectChain(bool bHDR)
{
    ApplySubmixChains(bHDR);
}

// Applies one set of chains and clears what only the other set uses. With HDR covering submixes A
// and B and LDR covering B and C, bHDR = true sets A and B and clears C.
void UTarnwickAudioMixEffectsSubsystem::ApplySubmixChains(bool bHDR)
{
    const TArray<FTarnwickSubmixChain>& Chosen = bHDR ? HDRSubmixEffectChain : LDRSubmixEffectChain;
    const TArray<FTarnwickSubmixChain>& Other = bHDR ? LDRSubmixEffectChain : HDRSubmixEffectChain;
    for (const FTarnwickSubmixChain& Chain : Chosen)
    {
        if (!Chain.Submix) continue;
        // AddUnique keeps one entry per submix, so applying the same mode again does not grow the
        // list and one Remove is enough to clear it.
        OverriddenSubmixes.AddUnique(Chain.Submix.Get());
        Operations.Add(FString::Printf(TEXT("SetChain %s:%d"), *AudioName(Chain.Submix), Chain.Presets.Num()));
    }
    for (const FTarnwickSubmixChain& Chain : Other)
    {
        if (!Chain.Submix) continue;
        bool bInChosen = false;
        for (const FTarnwickSubmixChain& Candidate : Chosen) bInChosen |= Candidate.Submix == Chain.Submix;
        // A submix in both sets has just been given its new chain above; clearing it here would
        // undo that.
        if (bInChosen) continue;
        OverriddenSubmixes.Remove(Chain.Submix.Get());
        Operations.Add(FString::Printf(TEXT("ClearChain %s"), *AudioName(Chain.Submix)));
    }
}

bool UTarnwickAudioMixEffectsSubsystem::HasSubmixOverride(const UObject* Submix) const
{
    for (const TWeakObjectPtr<UObject>& Overridden : OverriddenSubmixes)
    {
        // Entries are weak, so the list does not keep a submix alive.
        if (Overridden.Get() == Submix) return true;
    }
    return false;
}
