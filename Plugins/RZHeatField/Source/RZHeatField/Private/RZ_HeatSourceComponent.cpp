/*
 * Lets a scene component act as a heat source by entering it in its world's URZ_HeatFieldSubsystem
 * while it is registered. The renderer walks that list at each update and asks the entries for
 * their strength, which an overriding event can supply.
 */
#include "RZ_HeatSourceComponent.h"

#include "Components/SphereComponent.h"
#include "Curves/CurveFloat.h"
#include "Engine/World.h"
#include "RZ_HeatFieldRenderer.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_HeatSourceComponent)
    .Property("bHeatEnabled", &ThisClass::bHeatEnabled, CPF_Edit | CPF_BlueprintVisible)
    .Property("Strength", &ThisClass::Strength, CPF_Edit | CPF_BlueprintVisible)
    .Property("Radius", &ThisClass::Radius, CPF_Edit | CPF_BlueprintVisible)
    .Property("SourceSphere", &ThisClass::SourceSphere, CPF_BlueprintVisible)
    .Property("IntensityCurve", &ThisClass::IntensityCurve, CPF_Edit | CPF_BlueprintVisible)
    .Property("bLinearIntensity", &ThisClass::bLinearIntensity, CPF_Edit | CPF_BlueprintVisible)
    .Property("InnerRadiusFraction", &ThisClass::InnerRadiusFraction, CPF_Edit | CPF_BlueprintVisible)
    .Event("GetHeatStrength", &ThisClass::GetHeatStrength_Implementation, FUNC_BlueprintEvent | FUNC_BlueprintPure | FUNC_Const, {});
IMPLEMENT_CLASS(URZ_HeatFieldSubsystem);

// Goes through the reflected event so that an override takes effect, and falls back to the native
// implementation when no call was made. The const_cast is there because the event call takes a
// non-const object.
float URZ_HeatSourceComponent::GetHeatStrength() const
{
    auto* Self = const_cast<URZ_HeatSourceComponent*>(this);
    const TReflectedCallResult<float> Result = ProcessEventWithArgs<float>(Self, TEXT("GetHeatStrength"));
    return Result.WasCalled() ? Result.GetValue() : GetHeatStrength_Implementation();
}

void URZ_HeatSourceComponent::OnRegister()
{
    Super::OnRegister();
    UWorld* World = GetWorld();
    if (!World || World->IsNetMode(NM_DedicatedServer)) return;
    URZ_HeatFieldSubsystem* Subsystem = World->GetSubsystem<URZ_HeatFieldSubsystem>();
    if (!Subsystem) return;
    const TWeakObjectPtr<URZ_HeatSourceComponent> Self(this);
    // The check keeps a source from entering twice, which would use up two of the renderer's
    // source slots.
    if (!Subsystem->Sources.Contains(Self)) Subsystem->Sources.Add(Self);
}

void URZ_HeatSourceComponent::OnUnregister()
{
    if (UWorld* World = GetWorld())
    {
        if (URZ_HeatFieldSubsystem* Subsystem = World->GetSubsystem<URZ_HeatFieldSubsystem>())
        {
            // Removing is harmless when OnRegister returned early and added nothing.
            Subsystem->Sources.RemoveAll([this](const TWeakObjectPtr<URZ_HeatSourceComponent>& Entry) { return Entry.Get() == this; });
        }
    }
    Super::OnUnregister();
}
