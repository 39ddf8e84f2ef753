/*
 * Drives a world's sun, moon, sky, fog and post-process from a preset asset and the time of day.
 * Each tick reads the clock into TotalTime, updates override volume weights and runs
 * UpdateLighting, which turns the time into rotations for the lights, atmosphere and sky sphere.
 * ApplyPresetSettings copies the preset's values to the components at registration, at BeginPlay
 * if the preset was swapped, and when the bound preset reports a change. The subsystem points
 * weakly at the current director and keeps the distant focus weight, which it hands over on
 * registration.
 */
#include "RZ_LightDirector.h"

#include "EngineUtils.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "LD_ConsoleVariables.h"
#include "LD_EnvironmentBlend.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "RZ_TimeOfDaySubsystem.h"
#include "RZ_TimeOfDaySubsystemActor.h"
#include "Scalability.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

namespace
{
constexpr auto ComponentFlags = CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly;
constexpr auto DebugFlags = CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly;

// NaN and both infinities become 0, so positive infinity doesn't turn into full weight. Finite
// input is clamped: 1.7 gives 1.0 and -0.5 gives 0.0.
float ClampedWeight(float Weight) { return std::isfinite(Weight) ? FMath::Clamp(Weight, 0.0f, 1.0f) : 0.0f; }

// Stricter than a null check: an object whose destruction has begun is rejected as well, even if
// the pointer to it is still set.
bool IsUsable(const UObject* Object) { return IsValid(Object) && !Object->HasAnyFlags(RF_BeginDestroyed); }
}

// HandlePossessedPawnChanged is listed here because RegisterPlayerController binds it by name, and
// BindUFunction resolves names through reflection. Renaming it means changing this table and the
// two FName literals together.
IMPLEMENT_CLASS(ARZ_LightDirector)
    .Property("Preset", &ThisClass::Preset, CPF_Edit | CPF_BlueprintVisible)
    .Property("TotalTime", &ThisClass::TotalTime, CPF_Edit | CPF_BlueprintVisible)
    .Property("ClosestPreset", &ThisClass::ClosestPreset, DebugFlags)
    .Property("DebugSunPitch", &ThisClass::DebugSunPitch, DebugFlags)
    .Property("DebugMoonPitch", &ThisClass::DebugMoonPitch, DebugFlags)
    .Property("DebugSunAlpha", &ThisClass::DebugSunAlpha, DebugFlags)
    .Property("DebugMoonAlpha", &ThisClass::DebugMoonAlpha, DebugFlags)
    .Property("DebugIsDay", &ThisClass::DebugIsDay, DebugFlags)
    .Property("Root", &ThisClass::Root, ComponentFlags)
    .Property("Sun", &ThisClass::Sun, ComponentFlags)
    .Property("Moon", &ThisClass::Moon, ComponentFlags)
    .Property("SunSceneLight", &ThisClass::SunSceneLight, ComponentFlags)
    .Property("MoonSceneLight", &ThisClass::MoonSceneLight, ComponentFlags)
    .Property("CelestialRotation", &ThisClass::CelestialRotation, ComponentFlags)
    .Property("SkyAtmosphere", &ThisClass::SkyAtmosphere, ComponentFlags)
    .Property("SkySphere", &ThisClass::SkySphere, ComponentFlags)
    .Property("PostProcess", &ThisClass::PostProcess, ComponentFlags)
    .Property("SkyLight", &ThisClass::SkyLight, ComponentFlags)
    .Property("TrackingSource", &ThisClass::TrackingSource, ComponentFlags)
    .Property("FogFollower", &ThisClass::FogFollower, ComponentFlags)
    .Property("CameraFollower", &ThisClass::CameraFollower, ComponentFlags)
    .Property("CameraFollowMeshes", &ThisClass::CameraFollowMeshes, CPF_Transient)
    .Property("ExponentialHeightFog", &ThisClass::ExponentialHeightFog, ComponentFlags)
    .Property("CachedTimeOfDaySubsystem", &ThisClass::CachedTimeOfDaySubsystem, CPF_None)
    .Property("BoundPreset", &ThisClass::BoundPreset, CPF_Transient)
    .Property("BoundPC", &ThisClass::BoundPC, CPF_Transient)
    .Function("RegisterPlayerController", &ThisClass::RegisterPlayerController, FUNC_BlueprintCallable, {"InPC"})
    .Function("UnregisterPlayerController", &ThisClass::UnregisterPlayerController, FUNC_BlueprintCallable, {"InPC"})
    .Function("HandlePossessedPawnChanged", &ThisClass::HandlePossessedPawnChanged, FUNC_None, {"OldPawn", "NewPawn"})
    .Function("SetTrackingTarget", &ThisClass::SetTrackingTarget, FUNC_BlueprintCallable, {"Pawn"})
    .Function("RefreshCameraFollowMeshes", &ThisClass::RefreshCameraFollowMeshes, FUNC_BlueprintCallable)
    .Function("GetTrackingSource", &ThisClass::GetTrackingSource, FUNC_BlueprintCallable | FUNC_BlueprintPure);

IMPLEMENT_CLASS(URZ_LightDirectorSubsystem)
    .Property("OnLightDirectorRegistered", &ThisClass::OnLightDirectorRegistered, CPF_BlueprintAssignable)
    .Property("LightDirector", &ThisClass::LightDirector, CPF_None)
    .Property("OverrideVolumes", &ThisClass::OverrideVolumes, CPF_Transient)
    .Function("GetDirector", &ThisClass::GetDirector, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetDistantFocusEnabled", &ThisClass::SetDistantFocusEnabled, FUNC_BlueprintCallable, {"bEnabled"})
    .Function("SetDistantFocusWeight", &ThisClass::SetDistantFocusWeight, FUNC_BlueprintCallable, {"Weight"});

ARZ_LightDirector::ARZ_LightDirector()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = true;
    Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    SetRootComponent(Root);

    Sun = CreateDefaultSubobject<ULD_DirectionalLightComponent>(TEXT("Sun"));
    Moon = CreateDefaultSubobject<ULD_DirectionalLightComponent>(TEXT("Moon"));
    SunSceneLight = CreateDefaultSubobject<ULD_DirectionalLightComponent>(TEXT("SunSceneLight"));
    MoonSceneLight = CreateDefaultSubobject<ULD_DirectionalLightComponent>(TEXT("MoonSceneLight"));
    for (ULD_DirectionalLightComponent* Light : {Sun.Get(), Moon.Get(), SunSceneLight.Get(), MoonSceneLight.Get()})
    {
        Light->SetupAttachment(Root);
        Light->bAllowMegaLights = false;
    }
    // Atmosphere index 0 is the sun and 1 the moon. UpdateAtmosphereAndSky uses the same indices
    // when it overrides the light directions, so the two places must agree.
    Sun->bAtmosphereSunLight = true;
    Sun->AtmosphereSunLightIndex = 0;
    Sun->ForwardShadingPriority = 0;
    Sun->IndirectLightingIntensity = 1.0f;
    Sun->ContactShadowLength = 150.0f;
    Sun->bContactShadowLengthInWS = true;
    Sun->ContactShadowCastingIntensity = 0.0f;
    Sun->ContactShadowNonCastingIntensity = 1.0f;
    Sun->SceneLight = SunSceneLight;
    Moon->ForwardShadingPriority = 1;
    Moon->AtmosphereSunLightIndex = 1;
    Moon->SceneLight = MoonSceneLight;
    // The paired scene lights start hidden and outside the atmosphere, so a fresh director is lit
    // by the Sun and Moon components alone.
    SunSceneLight->bAtmosphereSunLight = false;
    SunSceneLight->ForwardShadingPriority = 2;
    SunSceneLight->SetVisibility(false);
    MoonSceneLight->bAtmosphereSunLight = false;
    MoonSceneLight->ForwardShadingPriority = 3;
    MoonSceneLight->SetVisibility(false);

    SkyAtmosphere = CreateDefaultSubobject<USkyAtmosphereComponent>(TEXT("SkyAtmosphere"));
    SkyAtmosphere->SetupAttachment(Root);
    CelestialRotation = CreateDefaultSubobject<ULD_CelestialRotationComponent>(TEXT("CelestialRotation"));
    SkySphere = CreateDefaultSubobject<ULD_SkySphereComponent>(TEXT("SkySphere"));
    SkySphere->SetupAttachment(Root);
    PostProcess = CreateDefaultSubobject<ULD_TrackingPostProcessComponent>(TEXT("PostProcess"));
    PostProcess->SetupAttachment(Root);
    SkyLight = CreateDefaultSubobject<USkyLightComponent>(TEXT("Skylight"));
    SkyLight->SetupAttachment(Root);
    SkyLight->bRealTimeCapture = true;
    TrackingSource = CreateDefaultSubobject<ULD_TrackingSourceComponent>(TEXT("TrackingSource"));

    // Moves in height only, since FollowXY is off. The fog component is attached to it, so the fog
    // layer shifts up and down with this follower while staying put horizontally.
    FogFollower = CreateDefaultSubobject<ULD_TargetFollowerComponent>(TEXT("FogFollower"));
    FogFollower->SetupAttachment(Root);
    FogFollower->FollowXY = false;
    FogFollower->HeightMode = ELD_FollowerHeightMode::SnapToGround;
    FogFollower->InterpSpeed = 3.0f;
    ExponentialHeightFog = CreateDefaultSubobject<UExponentialHeightFogComponent>(TEXT("ExponentialHeightFog"));
    ExponentialHeightFog->SetupAttachment(FogFollower);
    ExponentialHeightFog->bEnableVolumetricFog = true;
    CameraFollower = CreateDefaultSubobject<ULD_TargetFollowerComponent>(TEXT("CameraFollower"));
    CameraFollower->SetupAttachment(Root);
    CameraFollower->FollowXY = true;
    CameraFollower->HeightMode = ELD_FollowerHeightMode::FollowTarget;
    CameraFollower->OverrideTrackingMode = true;
    CameraFollower->TrackingMode = ELD_TrackingMode::ActiveCamera;
    CameraFollower->InterpSpeed = 0.0f;
}

void ARZ_LightDirector::BeginPlay()
{
    Super::BeginPlay();
    // A placed or deferred-spawned director is given its preset after its components registered:
    // it takes the preset's look now, as it would have at registration.
    if (Preset != BoundPreset)
    {
        BindPreset();
        ApplyPresetSettings();
        UpdateLighting();
    }
    RefreshCameraFollowMeshes();
    UWorld* World = GetWorld();
    CachedTimeOfDaySubsystem = UWorld::GetSubsystem<URZ_TimeOfDaySubsystem>(World);
    // Comes last because RegisterDirector notifies listeners at once, and they should find a
    // director whose preset, meshes and clock are in place.
    if (URZ_LightDirectorSubsystem* Directors = UWorld::GetSubsystem<URZ_LightDirectorSubsystem>(World)) Directors->RegisterDirector(this);
}

void ARZ_LightDirector::PostRegisterAllComponents()
{
    Super::PostRegisterAllComponents();
    WireComponents();
    BindPreset();
    // Unreal can run this function more than once for an actor, so the old handle is removed
    // before a new one is added; otherwise callbacks would pile up.
    Scalability::OnScalabilitySettingsChanged().Remove(ScalabilityChangedHandle);
    ScalabilityChangedHandle = Scalability::OnScalabilitySettingsChanged().AddWeakLambda(
        this, [this](const Scalability::FQualityLevels& Levels) { bLowGlobalIlluminationQuality = Levels.GlobalIlluminationQuality < 2; });
    // The callback reports later changes, so the present level is read once here. Levels 0 and 1
    // count as low, 2 and above don't.
    bLowGlobalIlluminationQuality = Scalability::GetQualityLevels().GlobalIlluminationQuality < 2;
    ApplyPresetSettings();
    UpdateLighting();
}

// The followers tick after the tracking source; the post-process follows its target changes.
void ARZ_LightDirector::WireComponents()
{
    // Each light pairs with this director's own scene light (not the class default's).
    if (Sun) Sun->SceneLight = SunSceneLight;
    if (Moon) Moon->SceneLight = MoonSceneLight;
    for (ULD_TargetFollowerComponent* Follower : {FogFollower.Get(), CameraFollower.Get()})
    {
        if (Follower) Follower->SetTrackingSource(TrackingSource);
    }
    if (!PostProcess) return;
    PostProcess->BindTrackingSource(TrackingSource);
    // The distance is updated once right away, so the post-process needn't wait for its timer to
    // get a first value.
    PostProcess->UpdateDistanceToTarget();
    PostProcess->RestartDistanceTimer();
}

void ARZ_LightDirector::BindPreset()
{
    // The callback is removed from BoundPreset, not Preset, because Preset may already point at
    // another asset by now. With a null Preset, nothing stays bound.
    if (BoundPreset) BoundPreset->OnPresetChanged.Remove(PresetChangedHandle);
    PresetChangedHandle.Reset();
    BoundPreset = Preset;
    if (!Preset) return;
    // A weak lambda isn't called once this director is gone, so the preset asset may outlive it.
    PresetChangedHandle = Preset->OnPresetChanged.AddWeakLambda(this, [this]() {
        ApplyPresetSettings();
        UpdateLighting();
    });
}

void ARZ_LightDirector::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // The clock is read first because UpdateLighting works from the TotalTime written here.
    ReadClock();
    UpdateOverrideVolumeWeights(DeltaSeconds);
    UpdateLighting();
}

void ARZ_LightDirector::ReadClock()
{
    const URZ_TimeOfDaySubsystem* Clock = CachedTimeOfDaySubsystem.Get();
    const ARZ_TimeOfDaySubsystemActor* ClockActor = Clock ? Clock->GetTimeOfDayActor() : nullptr;
    // Without a live clock actor TotalTime keeps its last or hand-set value, so lighting still
    // runs, at a standing time.
    if (!IsValid(ClockActor) || ClockActor->IsActorBeingDestroyed()) return;
    const FRZ_GameTimeOfDay Time = ClockActor->GetGameTimeOfDay();
    // One day is 2400 units, and CurrentTime counts as a fraction of a day. Three days passed and
    // 0.25 give 3.25 * 2400 = 7800, which UpdateLighting scales back to 3.25.
    TotalTime = (static_cast<float>(Time.DaysPassed) + static_cast<float>(Time.CurrentTime)) * 2400.0f;
}

void ARZ_LightDirector::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Scalability::OnScalabilitySettingsChanged().Remove(ScalabilityChangedHandle);
    ScalabilityChangedHandle.Reset();
    URZ_LightDirectorSubsystem* Directors = UWorld::GetSubsystem<URZ_LightDirectorSubsystem>(GetWorld());
    // Another director may have registered since, so the slot is cleared only if it still holds
    // this one.
    if (Directors && Directors->LightDirector.Get() == this) Directors->LightDirector = nullptr;
    Super::EndPlay(EndPlayReason);
}

void ARZ_LightDirector::UpdateLighting()
{
    // With no usable preset the whole pass is skipped and the components keep their last state.
    if (!IsUsable(Preset)) return;
    // Must run before the lights and sky are updated, as they read alphas and rotations from this
    // component.
    CelestialRotation->Update(TotalTime * (1.0f / 2400.0f));
    UpdateEnvironmentSettings();
    Sun->UpdateWithRotation(CelestialRotation->GetSunAlpha(), CelestialRotation->GetSunRotationForLights());
    Moon->UpdateWithRotation(CelestialRotation->GetMoonAlpha(), CelestialRotation->GetMoonRotationForLights());
    const FRotator SunRaw = CelestialRotation->GetSunRotationRaw();
    // Raw rotations point the way the light travels, downwards by day, so the pitch is negated to
    // read as altitude. A raw pitch of -30 shows as 30; the direction's upward part is then
    // sin(-30) = -0.5, below zero, so DebugIsDay is true. At exactly 0 it is false.
    DebugSunPitch = static_cast<float>(-SunRaw.Pitch);
    DebugMoonPitch = static_cast<float>(-CelestialRotation->GetMoonRotationRaw().Pitch);
    DebugSunAlpha = CelestialRotation->GetSunAlpha();
    DebugMoonAlpha = CelestialRotation->GetMoonAlpha();
    DebugIsDay = FVector::DotProduct(FVector::UpVector, SunRaw.Vector()) < 0.0;
    UpdateAtmosphereAndSky();
}

void ARZ_LightDirector::ApplyPresetSettings()
{
    if (!IsUsable(Preset))
    {
        // The meshes are refreshed even without a usable preset, so clearing the preset reaches
        // them too.
        RefreshCameraFollowMeshes();
        return;
    }
    Sun->ApplySettings(Preset->SunLightSettings);
    Moon->ApplySettings(Preset->MoonLightSettings);
    CelestialRotation->SetSettings(Preset->CelestialRotationSettings);
    CelestialRotation->SetDayLightFraction(Preset->WorldSettings.DayLightFraction);
    const FLD_ExponentialFogSettings& Fog = Preset->ExponentialHeightFogSettings;
    if (!ExponentialHeightFog->bEnableVolumetricFog) ExponentialHeightFog->bEnableVolumetricFog = true;
    ExponentialHeightFog->InscatteringColorCubemap = Fog.InscatteringColorCubemap;
    TrackingSource->ResetGroundQueryTimer();
    // The floor of 0.01 keeps a zero or negative interval from reaching the tracking source.
    TrackingSource->GroundQueryInterval = FMath::Max(Fog.HeightQueryInterval, 0.01f);
    FogFollower->HeightOffset = FMath::Clamp(Fog.HeightOffset, -ULD_TargetFollowerComponent::MaxHeightOffset, ULD_TargetFollowerComponent::MaxHeightOffset);
    FogFollower->HeightClampZ = Fog.HeightClampZ;
    const FLD_CameraFollowerSettings& Camera = Preset->CameraFollowerSettings;
    CameraFollower->InterpSpeed = Camera.InterpSpeed;
    CameraFollower->HeightMode = Camera.HeightMode;
    CameraFollower->HeightOffset = FMath::Clamp(Camera.HeightOffset, -ULD_TargetFollowerComponent::MaxHeightOffset, ULD_TargetFollowerComponent::MaxHeightOffset);
    CameraFollower->HeightClampZ = Camera.HeightClampZ;
    const FLD_GroundTrackingSettings& Ground = Preset->GroundTrackingSettings;
    TrackingSource->OverrideGroundQueryMode = Ground.OverrideGroundQueryMode;
    TrackingSource->GroundQueryMode = Ground.GroundQueryMode;
    TrackingSource->GroundHeightMPC = Ground.GroundHeightMPC;
    TrackingSource->GroundHeightParameterName = Ground.GroundHeightParameterName;
    TrackingSource->OverrideVolumeQueryMode = Preset->VolumeTrackingSettings.OverrideVolumeQueryMode;
    TrackingSource->VolumeQueryMode = Preset->VolumeTrackingSettings.VolumeQueryMode;
    RefreshCameraFollowMeshes();
    ApplyLightsAndSky();
    ApplyDynamicPostProcess();
}

void ARZ_LightDirector::ApplyLightsAndSky()
{
    const FLD_SkyAtmosphereSettings& Atmosphere = Preset->SkyAtmosphereSettings;
    SkyAtmosphere->AerialPerspectiveStartDepth = Atmosphere.AerialPerspectiveStartDepth;
    SkyAtmosphere->AerialPespectiveViewDistanceScale = Atmosphere.AerialPerspectiveViewDistanceScale;
    SkyAtmosphere->AtmosphereHeight = Atmosphere.AtmosphereHeight;
    SkyAtmosphere->MultiScatteringFactor = Atmosphere.MultiScatteringFactor;
    SkySphere->ApplySkySettings(Preset->SkySettings);
    ApplySkyLightSettings();
}

void ARZ_LightDirector::ApplySkyLightSettings()
{
    const FLD_SkylightSettings& S = Preset->SkyLightSettings;
    // Real-time capture and a fixed cubemap exclude each other, so both members are derived from
    // the same test.
    SkyLight->bRealTimeCapture = S.CubeMap == nullptr;
    SkyLight->SourceType = S.CubeMap ? 1 : 0; // specified cubemap, else the captured scene
    // With no map in the preset the previous Cubemap stays assigned, which doesn't matter while
    // SourceType is 0.
    if (S.CubeMap) SkyLight->Cubemap = S.CubeMap;
    SkyLight->OcclusionMaxDistance = S.OcclusionMaxDistance;
    SkyLight->OcclusionCombineMode = S.OcclusionCombineMode;
    SkyLight->Contrast = S.Contrast;
    SkyLight->OcclusionExponent = S.OcclusionExponent;
    SkyLight->MinOcclusion = S.MinOcclusion;
    SkyLight->OcclusionTint = S.OcclusionTint;
    // A recapture is costly, so it is requested only when one of these two values differs, and
    // after both are written.
    if (SkyLight->bLowerHemisphereIsBlack != S.bLowerHemisphereIsBlack || SkyLight->LowerHemisphereColor != S.LowerHemisphereColor)
    {
        SkyLight->bLowerHemisphereIsBlack = S.bLowerHemisphereIsBlack;
        SkyLight->LowerHemisphereColor = S.LowerHemisphereColor;
        SkyLight->RecaptureSky();
    }
    // The members above are written directly, so the renderer has to be told to pick them up.
    SkyLight->MarkRenderStateDirty();
}

void ARZ_LightDirector::ApplyDynamicPostProcess()
{
    const ULD_DynamicPreset* Dynamic = Preset->DynamicOverrides;
    if (!IsUsable(Dynamic) || !PostProcess || !PostProcess->PostProcessInternal) return;
    UPostProcessComponent* Internal = PostProcess->PostProcessInternal;
    // Replaces the whole settings struct, so it must precede the blendable changes below or it
    // would wipe them out.
    Internal->Settings = Dynamic->PostProcessSettings;
    PostProcess->DepthOfFieldSettings = Dynamic->PostProcessSettingsDepthOfFieldSettings;
    UMaterialInterface* Material = Dynamic->PostProcessMaterialSettings.PostProcessMaterial;
    if (!Material) Internal->Settings.WeightedBlendables.Array.Empty();
    else
    {
        // A dynamic instance can have its parameters changed without touching the shared material
        // asset. This director is its outer.
        UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Material, this);
        if (!Instance) return;
        Internal->Settings.WeightedBlendables.Array.Empty();
        // The list was emptied first, so repeated applies leave one entry rather than a growing
        // stack.
        Internal->Settings.WeightedBlendables.Array.Add(FWeightedBlendable{1.0f, Instance});
    }
    Internal->MarkRenderStateDirty();
}

void ARZ_LightDirector::UpdateAtmosphereAndSky()
{
    if (!IsUsable(Preset)) return;
    const bool bSunLightsAtmosphere = Preset->SunLightSettings.AtmosphereSunLight;
    const bool bMoonLightsAtmosphere = Preset->MoonLightSettings.AtmosphereSunLight;
    // Negating the raw vector turns the light's direction of travel into the direction towards the
    // body, which the atmosphere needs. No override is issued for a light whose preset flag is
    // off.
    if (bSunLightsAtmosphere) SkyAtmosphere->OverrideAtmosphereLightDirection(0, -CelestialRotation->GetSunRotationRaw().Vector());
    if (bMoonLightsAtmosphere) SkyAtmosphere->OverrideAtmosphereLightDirection(1, -CelestialRotation->GetMoonRotationRaw().Vector());
    // The scene light supplies the moon colour only when the moon lights the atmosphere and also
    // has a separate scene light; otherwise Moon's own colour is used.
    const bool bSeparate = bMoonLightsAtmosphere && Preset->MoonLightSettings.UseSeparateSceneLight;
    const ULD_DirectionalLightComponent* MoonColorSource = bSeparate ? MoonSceneLight.Get() : Moon.Get();
    SkySphere->UpdateSkyParameters(*CelestialRotation, FLinearColor(MoonColorSource->LightColor));
}

void ARZ_LightDirector::RegisterPlayerController(APlayerController* InPC)
{
    // Registering the bound controller again changes nothing, and null is ignored rather than
    // treated as a request to unbind.
    if (!InPC || InPC == BoundPC.Get()) return;
    static const FName Handler(TEXT("HandlePossessedPawnChanged"));
    // One controller is followed at a time; left bound, the old one's pawn changes would still
    // move the tracking target.
    if (APlayerController* Old = BoundPC.Get()) Old->OnPossessedPawnChanged.Remove(this, Handler);
    BoundPC = InPC;
    FScriptDelegate Binding;
    Binding.BindUFunction(this, Handler);
    InPC->OnPossessedPawnChanged.AddUnique(Binding);
    // Possession may have happened before the binding, so the current pawn is taken now instead of
    // waiting for the next change.
    SetTrackingTarget(InPC->GetPawn());
}

void ARZ_LightDirector::UnregisterPlayerController(APlayerController* InPC)
{
    // A controller that was already replaced can't clear the target of its successor.
    if (!InPC || InPC != BoundPC.Get()) return;
    InPC->OnPossessedPawnChanged.Remove(this, FName(TEXT("HandlePossessedPawnChanged")));
    BoundPC = nullptr;
    if (TrackingSource) TrackingSource->ClearTrackingTarget();
}

void ARZ_LightDirector::HandlePossessedPawnChanged(APawn* OldPawn, APawn* NewPawn) { SetTrackingTarget(NewPawn); }

void ARZ_LightDirector::SetTrackingTarget(APawn* Pawn)
{
    if (!TrackingSource) return;
    // Losing the pawn, by unpossession or destruction, clears the target rather than keeping a
    // dying actor.
    if (!IsValid(Pawn) || Pawn->IsActorBeingDestroyed())
    {
        TrackingSource->ClearTrackingTarget();
        return;
    }
    TrackingSource->SetTrackingTarget(Pawn);
}

void URZ_LightDirectorSubsystem::SetDistantFocusEnabled(bool bEnabled) { SetDistantFocusWeight(bEnabled ? 1.0f : 0.0f); }

void URZ_LightDirectorSubsystem::SetDistantFocusWeight(float Weight)
{
    const float Requested = ClampedWeight(Weight);
    // Compares after clamping, so 1.5 followed by 1.0 counts as no change. The weight is stored
    // even without a director, and RegisterDirector passes it on later.
    if (Requested == DistantFocusWeight) return;
    DistantFocusWeight = Requested;
    ARZ_LightDirector* Director = LightDirector.Get();
    if (Director && Director->PostProcess) Director->PostProcess->SetDistantFocusTargetWeight(ClampedWeight(DistantFocusWeight));
}

void URZ_LightDirectorSubsystem::RegisterDirector(ARZ_LightDirector* Director)
{
    // The latest director replaces an earlier one, and a weight requested before it registered
    // takes effect on it here.
    LightDirector = Director;
    if (Director && Director->PostProcess) Director->PostProcess->SetDistantFocusTargetWeight(ClampedWeight(DistantFocusWeight));
    // A copy: a listener may bind or unbind while it is told.
    const FRZ_OnLightDirectorRegistered Listeners = OnLightDirectorRegistered;
    Listeners.Broadcast(Director);
    const TArray<FScriptDelegate> Bindings = OnLightDirectorRegistered.GetInvocationList();
    for (const FScriptDelegate& Binding : Bindings)
    {
        // Compactable bindings are those that are unbound or whose object is gone. The loop walks
        // a separate list because Remove alters the delegate's own.
        if (Binding.IsCompactable()) OnLightDirectorRegistered.Remove(Binding);
    }
}
