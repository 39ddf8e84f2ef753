/*
 * Registers light, fog, sky and post-process volume classes with the reflection system, exposing
 * the listed fields for editing and lookup by name; the sky atmosphere class is registered without
 * properties.
 */
#include "Rendering/EnvironmentStandIns.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UDirectionalLightComponent)
    .Property("Intensity", &ThisClass::Intensity, CPF_Edit);
IMPLEMENT_CLASS(UExponentialHeightFogComponent)
    .Property("FogDensity", &ThisClass::FogDensity, CPF_Edit);
IMPLEMENT_CLASS(USkyAtmosphereComponent);
IMPLEMENT_CLASS(USkyLightComponent)
    .Property("Intensity", &ThisClass::Intensity, CPF_Edit);
IMPLEMENT_CLASS(APostProcessVolume)
    .Property("Settings", &ThisClass::Settings, CPF_Edit)
    .Property("Priority", &ThisClass::Priority, CPF_Edit)
    .Property("BlendWeight", &ThisClass::BlendWeight, CPF_Edit)
    .Property("bEnabled", &ThisClass::bEnabled, CPF_Edit)
    .Property("bUnbound", &ThisClass::bUnbound, CPF_Edit);
