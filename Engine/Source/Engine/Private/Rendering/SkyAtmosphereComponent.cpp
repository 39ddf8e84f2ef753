/*
 * Registers the sky atmosphere component and its tent distribution with the reflection system, and
 * lets callers override the direction of either of two atmosphere lights. The reflected settings
 * are editable properties, whereas the overrides are plain per-light state written at run time and
 * are not registered here.
 */
#include "Rendering/SkyAtmosphereComponent.h"

#include "UObject/ReflectionBuilder.h"

// The component exposes a member of this struct type as OtherTentDistribution, so these three
// fields are what can be edited inside it.
IMPLEMENT_STRUCT(FTentDistribution)
    .Property("TipAltitude", &FTentDistribution::TipAltitude, CPF_Edit)
    .Property("TipValue", &FTentDistribution::TipValue, CPF_Edit)
    .Property("Width", &FTentDistribution::Width, CPF_Edit);
// Each string repeats the identifier of the member beside it. The compiler checks the member
// pointer but not the string, so a rename has to change both.
IMPLEMENT_CLASS(USkyAtmosphereComponent)
    .Property("TransformMode", &ThisClass::TransformMode, CPF_Edit)
    .Property("BottomRadius", &ThisClass::BottomRadius, CPF_Edit)
    .Property("GroundAlbedo", &ThisClass::GroundAlbedo, CPF_Edit)
    .Property("AtmosphereHeight", &ThisClass::AtmosphereHeight, CPF_Edit)
    .Property("MultiScatteringFactor", &ThisClass::MultiScatteringFactor, CPF_Edit)
    .Property("TraceSampleCountScale", &ThisClass::TraceSampleCountScale, CPF_Edit)
    .Property("RayleighScatteringScale", &ThisClass::RayleighScatteringScale, CPF_Edit)
    .Property("RayleighScattering", &ThisClass::RayleighScattering, CPF_Edit)
    .Property("RayleighExponentialDistribution", &ThisClass::RayleighExponentialDistribution, CPF_Edit)
    .Property("MieScatteringScale", &ThisClass::MieScatteringScale, CPF_Edit)
    .Property("MieScattering", &ThisClass::MieScattering, CPF_Edit)
    .Property("MieAbsorptionScale", &ThisClass::MieAbsorptionScale, CPF_Edit)
    .Property("MieAbsorption", &ThisClass::MieAbsorption, CPF_Edit)
    .Property("MieAnisotropy", &ThisClass::MieAnisotropy, CPF_Edit)
    .Property("MieExponentialDistribution", &ThisClass::MieExponentialDistribution, CPF_Edit)
    .Property("OtherAbsorptionScale", &ThisClass::OtherAbsorptionScale, CPF_Edit)
    .Property("OtherAbsorption", &ThisClass::OtherAbsorption, CPF_Edit)
    .Property("OtherTentDistribution", &ThisClass::OtherTentDistribution, CPF_Edit)
    .Property("SkyLuminanceFactor", &ThisClass::SkyLuminanceFactor, CPF_Edit)
    .Property("SkyAndAerialPerspectiveLuminanceFactor", &ThisClass::SkyAndAerialPerspectiveLuminanceFactor, CPF_Edit)
    .Property("AerialPespectiveViewDistanceScale", &ThisClass::AerialPespectiveViewDistanceScale, CPF_Edit)
    .Property("HeightFogContribution", &ThisClass::HeightFogContribution, CPF_Edit)
    .Property("TransmittanceMinLightElevationAngle", &ThisClass::TransmittanceMinLightElevationAngle, CPF_Edit)
    .Property("AerialPerspectiveStartDepth", &ThisClass::AerialPerspectiveStartDepth, CPF_Edit);

void USkyAtmosphereComponent::OverrideAtmosphereLightDirection(int32 AtmosphereLightIndex, const FVector& LightDirection)
{
    // Only indices 0 and 1 have a slot. Anything else, such as -1 or 2, is ignored without a
    // report, which keeps the writes below inside the arrays.
    if (AtmosphereLightIndex < 0 || AtmosphereLightIndex > 1) return;
    // The flag marks the slot as overridden, so a zero vector can still be told apart from no
    // override. A later call for the same index replaces the direction.
    bOverrideAtmosphericLight[AtmosphereLightIndex] = true;
    // The vector is stored as given, without normalising it.
    OverrideAtmosphericLightDirection[AtmosphereLightIndex] = LightDirection;
}
