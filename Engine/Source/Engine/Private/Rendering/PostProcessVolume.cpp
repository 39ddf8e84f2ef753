/*
 * Registers the post-process volume and the post-process component with the reflection system,
 * giving both the same five editable property names, so code that works by name can treat the two
 * alike.
 */
#include "Rendering/PostProcessVolume.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(APostProcessVolume)
    .Property("Settings", &ThisClass::Settings, CPF_Edit)
    .Property("Priority", &ThisClass::Priority, CPF_Edit)
    .Property("BlendWeight", &ThisClass::BlendWeight, CPF_Edit)
    .Property("bEnabled", &ThisClass::bEnabled, CPF_Edit)
    .Property("bUnbound", &ThisClass::bUnbound, CPF_Edit);
IMPLEMENT_CLASS(UPostProcessComponent)
    .Property("Settings", &ThisClass::Settings, CPF_Edit)
    .Property("Priority", &ThisClass::Priority, CPF_Edit)
    .Property("BlendWeight", &ThisClass::BlendWeight, CPF_Edit)
    .Property("bEnabled", &ThisClass::bEnabled, CPF_Edit)
    .Property("bUnbound", &ThisClass::bUnbound, CPF_Edit);
