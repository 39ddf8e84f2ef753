/*
 * Keeps sky, sun, fog, exposure and a staging post-process material in step with the game's time
 * of day. Each tick, and once when the components register, the actor reads the clock, hands the
 * time to its cycle preset, and then pushes its property blocks to the components it owns.
 * TimeOfDay, a fraction of a day, is the state the steps share, so the clock has to be read first.
 * Without a preset the lights, sky and exposure stay as they are. The derived actor adds two
 * events that are raised by name through reflection.
 */
#include "Environment/RZ_EnvironmentActor.h"

#include "Engine/World.h"
#include "Environment/RZ_EnvironmentPresets.h"
#include "RZ_TimeOfDaySubsystem.h"
#include "RZ_TimeOfDaySubsystemActor.h"
#include "Rendering/RenderingPlatform.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Transient keeps these values out of saved data, and EditConst makes them read-only in the
// editor. They are working values of the update and not settings to author.
constexpr auto BlockFlags = CPF_Transient | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly;
}

IMPLEMENT_CLASS(ARZ_EnvironmentActor)
    .Property("CustomizationType", &ThisClass::CustomizationType, CPF_Edit)
    .Property("CyclePreset", &ThisClass::CyclePreset, CPF_Edit | CPF_BlueprintVisible)
    .Property("DirectionalLightProperties", &ThisClass::DirectionalLightProperties, BlockFlags)
    .Property("ExponentialHeightFogProperties", &ThisClass::ExponentialHeightFogProperties, BlockFlags)
    .Property("SkyAtmosphereProperties", &ThisClass::SkyAtmosphereProperties, BlockFlags)
    .Property("SkySphereMaterialProperties", &ThisClass::SkySphereMaterialProperties, BlockFlags)
    .Property("SkyLightProperties", &ThisClass::SkyLightProperties, BlockFlags)
    .Property("TheatricalStagingProperties", &ThisClass::TheatricalStagingProperties, BlockFlags)
    .Property("DirectionalLightComponent", &ThisClass::DirectionalLightComponent, CPF_Edit)
    .Property("ExponentialHeightFogComponent", &ThisClass::ExponentialHeightFogComponent, CPF_Edit)
    .Property("SkyAtmosphereComponent", &ThisClass::SkyAtmosphereComponent, CPF_Edit)
    .Property("SkyLightComponent", &ThisClass::SkyLightComponent, CPF_Edit)
    .Property("SkySphereComponent", &ThisClass::SkySphereComponent, CPF_Edit)
    .Property("TimeOfDay", &ThisClass::TimeOfDay, BlockFlags)
    .Property("TimeOfDayHourly", &ThisClass::TimeOfDayHourly, BlockFlags)
    .Function("UpdateEnvironment", &ThisClass::UpdateEnvironment, FUNC_None);

// The event names registered here are the strings the two trigger methods pass to
// ProcessEventWithArgs, so a rename has to be made in both places.
IMPLEMENT_CLASS(ATarnwickEnvironmentActor)
    .Property("OnAnyPropertyChangedDelegate", &ThisClass::OnAnyPropertyChangedDelegate, CPF_BlueprintAssignable)
    .Function("TriggerEnvironmentSettingsUpdated", &ThisClass::TriggerEnvironmentSettingsUpdated, FUNC_BlueprintCallable)
    .Function("TriggerEnvironmentSwitched", &ThisClass::TriggerEnvironmentSwitched, FUNC_BlueprintCallable)
    .Event("OnEnvironmentSettingsUpdated", &ThisClass::OnEnvironmentSettingsUpdated_Implementation, FUNC_BlueprintEvent)
    .Event("OnEnvironmentSwitched", &ThisClass::OnEnvironmentSwitched_Implementation, FUNC_BlueprintEvent);

ARZ_EnvironmentActor::ARZ_EnvironmentActor()
{
    // An unbound post-process volume affects the view wherever the camera is, so the exposure and
    // staging settings do not depend on being inside a shape.
    bUnbound = true;
    // Ticking drives the whole update; without it the environment would stay at the time read when
    // the components registered.
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = true;
    USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    SetRootComponent(Root);
    DirectionalLightComponent = CreateDefaultSubobject<UDirectionalLightComponent>(TEXT("DirectionalLight"));
    ExponentialHeightFogComponent = CreateDefaultSubobject<UExponentialHeightFogComponent>(TEXT("ExponentialHeightFog"));
    SkyAtmosphereComponent = CreateDefaultSubobject<USkyAtmosphereComponent>(TEXT("SkyAtmosphere"));
    SkyLightComponent = CreateDefaultSubobject<USkyLightComponent>(TEXT("SkyLight"));
    SkySphereComponent = CreateDefaultSubobject<URZ_SkySphereComponent>(TEXT("SkySphere"));
    USceneComponent* const Children[] = {DirectionalLightComponent, ExponentialHeightFogComponent, SkyAtmosphereComponent, SkyLightComponent,
                                         SkySphereComponent};
    for (USceneComponent* Child : Children) Child->SetupAttachment(Root);
}

void ARZ_EnvironmentActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UpdateEnvironment();
}

// Sets up the lights and sky as soon as the components exist, before the first tick.
void ARZ_EnvironmentActor::PostRegisterAllComponents()
{
    Super::PostRegisterAllComponents();
    UpdateEnvironment();
}

// The order matters: the clock supplies the time, the preset then works on this actor with that
// time, and the later steps pass the resulting blocks on to the components and the post-process
// settings.
void ARZ_EnvironmentActor::UpdateEnvironment()
{
    ReadClock();
    if (CyclePreset) CyclePreset->ApplyToEnvironment(TimeOfDay, this);
    ApplyExposure();
    ApplyPropertiesToComponents();
    ApplyRayTracing();
    ApplyTheatricalStaging();
}

// When there is no world, clock subsystem or clock actor, both time fields keep their last values
// and the rest of the update goes on with them.
void ARZ_EnvironmentActor::ReadClock()
{
    UWorld* World = GetWorld();
    URZ_TimeOfDaySubsystem* Clock = World ? World->GetSubsystem<URZ_TimeOfDaySubsystem>() : nullptr;
    ARZ_TimeOfDaySubsystemActor* ClockActor = Clock ? Clock->GetTimeOfDayActor() : nullptr;
    if (!ClockActor) return;
    TimeOfDay = static_cast<float>(ClockActor->GetGameTimeOfDay().CurrentTime);
    // A day is the range 0 to 1, so 0.25 becomes hour 6.0.
    TimeOfDayHourly = TimeOfDay * 24.0f;
}

void ARZ_EnvironmentActor::ApplyExposure()
{
    const URZ_EnvironmentExposurePreset* Exposure = CyclePreset ? CyclePreset->ExposurePreset.Get() : nullptr;
    if (!Exposure) return;
    // The clamp keeps the lookup within hours 0 to 24: a time of 1.2 asks for hour 24, and a
    // negative one for hour 0.
    const FRZ_ExposurePresetEntry* Entry = Exposure->FindEntryForHour(FMath::Clamp(TimeOfDay, 0.0f, 1.0f) * 24.0f);
    if (!Entry) return;
    FPostProcessSettings& S = Settings;
    S.AutoExposureBias = Entry->AutoExposureBias;
    S.AutoExposureMinBrightness = Entry->AutoExposureMinBrightness;
    S.AutoExposureMaxBrightness = Entry->AutoExposureMaxBrightness;
    S.AutoExposureSpeedUp = Entry->AutoExposureSpeedUp;
    S.AutoExposureSpeedDown = Entry->AutoExposureSpeedDown;
    S.AutoExposureLowPercent = Entry->AutoExposureLowPercent;
    S.AutoExposureHighPercent = Entry->AutoExposureHighPercent;
    S.HistogramLogMin = Entry->HistogramLogMin;
    S.HistogramLogMax = Entry->HistogramLogMax;
    // The engine ignores a post-process value whose override flag is off, so every value set above
    // needs its flag here.
    S.bOverride_AutoExposureBias = S.bOverride_AutoExposureMinBrightness = S.bOverride_AutoExposureMaxBrightness = true;
    S.bOverride_AutoExposureSpeedUp = S.bOverride_AutoExposureSpeedDown = true;
    S.bOverride_AutoExposureLowPercent = S.bOverride_AutoExposureHighPercent = true;
    S.bOverride_HistogramLogMin = S.bOverride_HistogramLogMax = true;
}

void ARZ_EnvironmentActor::ApplyPropertiesToComponents()
{
    if (!CyclePreset) return;
    // One day is a full turn, offset by the preset's start angle: at 0.25 with a start angle of 30
    // the yaw is 90 + 30 = 120 degrees.
    const double SunYaw = static_cast<double>(TimeOfDay) * 360.0 + CyclePreset->DirectionalLightStartAngle;
    // A negative pitch turns the light downwards, so an altitude of 40 becomes a pitch of -40.
    if (DirectionalLightComponent) DirectionalLightComponent->SetWorldRotation(FRotator(-CyclePreset->DirectionalLightAltitude, SunYaw, 0.0));
    // The atmosphere is lit from its own angle above the horizon, turning with the sun.
    const FRotator SkyRotation(-SkyAtmosphereProperties.AtmosphereLightOverrideAngle, SunYaw, 0.0);
    // The rotation's forward vector is the way the light travels, and negating it gives the
    // direction towards the light. With an override angle of 30 the vector points 30 degrees above
    // the horizon. The 0 selects the first atmosphere light.
    if (SkyAtmosphereComponent) SkyAtmosphereComponent->OverrideAtmosphereLightDirection(0, -SkyRotation.Vector());
    DirectionalLightProperties.ApplyToComponent(DirectionalLightComponent);
    ExponentialHeightFogProperties.ApplyToComponent(ExponentialHeightFogComponent);
    SkyAtmosphereProperties.ApplyToComponent(SkyAtmosphereComponent);
    SkyLightProperties.ApplyToComponent(SkyLightComponent);
    ApplySkySphere(SkyRotation);
}

// Reads CyclePreset without a check; its caller has already returned if there is none.
void ARZ_EnvironmentActor::ApplySkySphere(const FRotator& SkyRotation)
{
    if (!SkySphereComponent) return;
    const FRZ_SkySphereProperties& Sky = CyclePreset->SkySphereProperties;
    SkySphereComponent->SetStaticMesh(Sky.SkySphereMesh);
    if (UMaterialInterface* Material = Sky.SkySphereMaterial)
    {
        UMaterialInstanceDynamic* Instance = SkySphereComponent->DynamicMaterialInstance.Get();
        // A new dynamic instance is made if none exists or the preset's material has changed.
        // Otherwise the old one is reused, as this runs every tick.
        if (!Instance || Instance->Parent.Get() != Material)
        {
            Instance = UMaterialInstanceDynamic::Create(Material, SkySphereComponent);
            SkySphereComponent->DynamicMaterialInstance = Instance;
        }
        SkySphereComponent->SetMaterial(0, Instance);
    }
    ApplySkySphereMaterialProperties(SkySphereComponent, SkySphereMaterialProperties, SkyRotation);
}

// Sets the mode on each update, so a change in ray tracing support or settings reaches both lights
// by the next tick.
void ARZ_EnvironmentActor::ApplyRayTracing()
{
    if (!CyclePreset) return;
    const ECastRayTracedShadow Mode = IsRayTracingEnabled() ? ECastRayTracedShadow::Enabled : ECastRayTracedShadow::Disabled;
    if (SkyLightComponent) SkyLightComponent->CastRaytracedShadow = Mode;
    if (!DirectionalLightComponent) return;
    DirectionalLightComponent->CastRaytracedShadow = Mode;
    // Makes the contact shadow length count in world units instead of as a fraction of the screen.
    DirectionalLightComponent->bContactShadowLengthInWS = true;
    DirectionalLightComponent->ContactShadowLength = CyclePreset->RayTracingProperties.ContactShadowLength;
    DirectionalLightComponent->ContactShadowNonCastingIntensity = 1.0f;
}

void ARZ_EnvironmentActor::ApplyTheatricalStaging()
{
    UMaterialInterface* Staging = TheatricalStagingProperties.TheatricalStagingMaterial;
    if (!Staging) return;
    UMaterialInterface* StagingBase = Staging->GetBaseMaterial();
    UMaterialInstanceDynamic* Instance = nullptr;
    for (const FWeightedBlendable& Blendable : Settings.WeightedBlendables.Array)
    {
        UMaterialInstanceDynamic* Candidate = Cast<UMaterialInstanceDynamic>(Blendable.Object.Get());
        // Comparing base materials finds the instance added by an earlier update, so the blendable
        // array does not gain an entry each tick.
        if (Candidate && Candidate->GetBaseMaterial() == StagingBase)
        {
            Instance = Candidate;
            break;
        }
    }
    if (!Instance)
    {
        // This actor is the instance's outer, and the entry gets full weight. The parameters are
        // written below for new and reused instances alike.
        Instance = UMaterialInstanceDynamic::Create(Staging, this);
        Settings.WeightedBlendables.Array.Add(FWeightedBlendable{1.0f, Instance});
    }
    TheatricalStagingProperties.ApplyToMaterial(Instance);
}

// Going through the event's name instead of calling the implementation directly lets a Blueprint
// override run.
void ATarnwickEnvironmentActor::TriggerEnvironmentSettingsUpdated() { ProcessEventWithArgs(this, TEXT("OnEnvironmentSettingsUpdated")); }

void ATarnwickEnvironmentActor::TriggerEnvironmentSwitched() { ProcessEventWithArgs(this, TEXT("OnEnvironmentSwitched")); }
