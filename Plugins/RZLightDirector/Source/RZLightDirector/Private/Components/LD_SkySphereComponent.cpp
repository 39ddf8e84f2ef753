/*
 * Draws the sky sphere and passes the state of the sun and moon to its material. ApplySkySettings
 * sets the scale, material and mesh and remembers the parameter collection; UpdateSkyParameters
 * then writes the celestial values into that collection for the component's world. It reads the
 * results of the last celestial Update, so that has to run first for the sky to match the time.
 */
#include "Components/LD_SkySphereComponent.h"

#include "Engine/World.h"
#include "Components/LD_CelestialRotationComponent.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ULD_SkySphereComponent)
    .Property("SkyCollection", &ThisClass::SkyCollection, CPF_Transient);

namespace
{
FLinearColor AsParameter(const FVector& V) { return FLinearColor(static_cast<float>(V.X), static_cast<float>(V.Y), static_cast<float>(V.Z), 1.0f); }
}

ULD_SkySphereComponent::ULD_SkySphereComponent()
{
    SetCastShadow(false);
    SetCollisionEnabled(ECollisionEnabled::NoCollision);
    bAffectDistanceFieldLighting = false;
}

void ULD_SkySphereComponent::ApplySkySettings(const FLD_SkySettings& InSettings)
{
    SetRelativeScale3D(InSettings.SkySphereScale);
    // An invalid material leaves the one in slot 0 as it is.
    if (UMaterialInterface* SkyMaterial = InSettings.SkyMaterial; IsValid(SkyMaterial))
    {
        UMaterialInstanceDynamic* Current = Cast<UMaterialInstanceDynamic>(GetMaterial(0));
        // A new dynamic instance is made only when the parent differs, so applying the same
        // settings again keeps the current instance and the parameters set on it.
        if (!Current || Current->Parent.Get() != SkyMaterial) SetMaterial(0, UMaterialInstanceDynamic::Create(SkyMaterial, this));
    }
    SkyCollection = InSettings.MaterialParameterCollection;
    SetStaticMesh(InSettings.SkySphereMesh);
}

FVector ULD_SkySphereComponent::MoonXAxisOf(const FRotator& MoonRotation)
{
    const FQuat Rotation(MoonRotation);
    FVector Up = Rotation.GetAxisZ();
    const double UpSquared = Up.SizeSquared();
    // Normalizes only when needed, and a near-zero vector becomes zero instead of being divided by
    // almost nothing.
    if (UpSquared != 1.0) Up = UpSquared < 1.e-8 ? FVector(0.0, 0.0, 0.0) : Up / FMath::Sqrt(UpSquared);
    // Half a turn around the forward axis flips the up axis. For a zero rotation, up (0, 0, 1)
    // turned around (1, 0, 0) becomes (0, 0, -1), apart from rounding.
    FVector Axis = FQuat(Rotation.GetForwardVector(), UE_PI).RotateVector(Up);
    const double AxisSquared = Axis.SizeSquared();
    if (AxisSquared > 1.e-8) Axis = Axis / FMath::Sqrt(AxisSquared);
    return Axis;
}

void ULD_SkySphereComponent::UpdateSkyParameters(const ULD_CelestialRotationComponent& Celestial, const FLinearColor& MoonLightColor)
{
    UMaterialParameterCollection* Sky = SkyCollection;
    const UWorld* World = GetWorld();
    // Without a valid collection or a world there is nowhere to write, so the call does nothing.
    if (!IsValid(Sky) || !World) return;
    // Static names are built on the first call that gets this far and reused after that.
    static const FName SunLightDirection(TEXT("SunLightDirection"));
    static const FName MoonLightDirection(TEXT("MoonLightDirection"));
    static const FName MoonLightColorName(TEXT("MoonLightColor"));
    static const FName MoonAlpha(TEXT("MoonAlpha"));
    static const FName SunAlpha(TEXT("SunAlpha"));
    static const FName SunPitch(TEXT("SunPitch"));
    static const FName SunAngles(TEXT("SunAngles"));
    static const FName MoonAngles(TEXT("MoonAngles"));
    static const FName MoonXAxis(TEXT("MoonXAxis"));
    static const FName ElevationPhase(TEXT("CelestialElevationPhase"));
    const FRotator Sun = Celestial.GetSunRotationRaw();
    const FRotator Moon = Celestial.GetMoonRotationRaw();
    // These are the raw directions, without the offset and minimum altitude that RotationForLights
    // adds. They point the way the light travels, away from the body.
    Sky->SetWorldVectorValue(World, SunLightDirection, AsParameter(Sun.Vector()));
    Sky->SetWorldVectorValue(World, MoonLightDirection, AsParameter(Moon.Vector()));
    Sky->SetWorldVectorValue(World, MoonLightColorName, MoonLightColor);
    Sky->SetWorldScalarValue(World, MoonAlpha, Celestial.GetMoonAlpha());
    Sky->SetWorldScalarValue(World, SunAlpha, Celestial.GetSunAlpha());
    Sky->SetWorldScalarValue(World, SunPitch, ULD_CelestialRotationComponent::AltitudeOf(Sun));
    // The order is roll, pitch, yaw in X, Y, Z, which the material reads as red, green and blue.
    // The pitch here is the rotator's own, while SunPitch above takes the result of AltitudeOf.
    Sky->SetWorldVectorValue(World, SunAngles, AsParameter(FVector(Sun.Roll, Sun.Pitch, Sun.Yaw)));
    Sky->SetWorldVectorValue(World, MoonAngles, AsParameter(FVector(Moon.Roll, Moon.Pitch, Moon.Yaw)));
    Sky->SetWorldVectorValue(World, MoonXAxis, AsParameter(MoonXAxisOf(Moon)));
    Sky->SetWorldScalarValue(World, ElevationPhase, Celestial.GetCelestialElevationPhase());
}
