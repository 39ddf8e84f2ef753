#include "Rendering/SceneCaptureComponent2D.h"

#include "Components/PrimitiveComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FPostProcessSettings)
    .Property("bOverride_AutoExposureBias", &FPostProcessSettings::bOverride_AutoExposureBias)
    .Property("AutoExposureBias", &FPostProcessSettings::AutoExposureBias)
    .Property("bOverride_BloomIntensity", &FPostProcessSettings::bOverride_BloomIntensity)
    .Property("BloomIntensity", &FPostProcessSettings::BloomIntensity)
    .Property("bOverride_VignetteIntensity", &FPostProcessSettings::bOverride_VignetteIntensity)
    .Property("VignetteIntensity", &FPostProcessSettings::VignetteIntensity);

IMPLEMENT_CLASS(UTextureRenderTarget2D);
IMPLEMENT_CLASS(USceneCaptureComponent2D);

void USceneCaptureComponent2D::CaptureScene()
{
    if (!TextureTarget) return;
    FCaptureRecord Record;
    Record.Target = TextureTarget;
    Record.Primitives = ShowOnlyComponents;
    Record.Source = CaptureSource;
    Record.PostProcess = PostProcessSettings;
    Record.View = GetComponentTransform();
    Captures.Add(MoveTemp(Record));
}
