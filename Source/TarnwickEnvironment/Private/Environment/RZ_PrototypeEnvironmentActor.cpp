/*
 * Groups a directional light, height fog, sky atmosphere and sky light under one root and shows or
 * hides them together. An actor whose ActiveEnvironment flag is set when play begins makes itself
 * the single active one: it walks the actors of this class in its world, switches itself on and
 * the others off. The flag, the visibility of the components and bEnabled change together in
 * SetEnvironmentActive, so they stay in step.
 */
#include "Environment/RZ_PrototypeEnvironmentActor.h"

#include "Engine/World.h"
#include "EngineUtils.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_PrototypeEnvironmentActor)
    .Property("ActiveEnvironment", &ThisClass::ActiveEnvironment, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("DirectionalLightComponent", &ThisClass::DirectionalLightComponent, CPF_Edit)
    .Property("ExponentialHeightFogComponent", &ThisClass::ExponentialHeightFogComponent, CPF_Edit)
    .Property("SkyAtmosphereComponent", &ThisClass::SkyAtmosphereComponent, CPF_Edit)
    .Property("SkyLightComponent", &ThisClass::SkyLightComponent, CPF_Edit)
    .Function("SetThisAsOnlyActiveEnvironment", &ThisClass::SetThisAsOnlyActiveEnvironment, FUNC_BlueprintCallable);

ARZ_PrototypeEnvironmentActor::ARZ_PrototypeEnvironmentActor()
{
    bUnbound = true;
    USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    SetRootComponent(Root);
    DirectionalLightComponent = CreateDefaultSubobject<UDirectionalLightComponent>(TEXT("DirectionalLight"));
    DirectionalLightComponent->SetupAttachment(Root);
    ExponentialHeightFogComponent = CreateDefaultSubobject<UExponentialHeightFogComponent>(TEXT("ExponentialHeightFog"));
    ExponentialHeightFogComponent->SetupAttachment(Root);
    SkyAtmosphereComponent = CreateDefaultSubobject<USkyAtmosphereComponent>(TEXT("SkyAtmosphere"));
    SkyAtmosphereComponent->SetupAttachment(Root);
    SkyLightComponent = CreateDefaultSubobject<USkyLightComponent>(TEXT("SkyLight"));
    SkyLightComponent->SetupAttachment(Root);
}

void ARZ_PrototypeEnvironmentActor::BeginPlay()
{
    Super::BeginPlay();
    // With two flagged actors in the world, the first to begin play clears the other's flag, so
    // the other's own BeginPlay then skips this call.
    if (ActiveEnvironment) SetThisAsOnlyActiveEnvironment();
}

void ARZ_PrototypeEnvironmentActor::SetEnvironmentActive(bool bActive)
{
    ActiveEnvironment = bActive;
    USceneComponent* const Components[] = {DirectionalLightComponent, ExponentialHeightFogComponent, SkyAtmosphereComponent, SkyLightComponent};
    for (USceneComponent* Component : Components)
    {
        if (Component) Component->SetVisibility(bActive, true);
    }
    bEnabled = bActive;
}

void ARZ_PrototypeEnvironmentActor::SetThisAsOnlyActiveEnvironment()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        // Without a world there are no other actors to switch off, so just this one is activated.
        SetEnvironmentActive(true);
        return;
    }
    for (TActorIterator<ARZ_PrototypeEnvironmentActor> It(World); It; ++It)
    {
        if (IsValid(*It)) It->SetEnvironmentActive(*It == this);
    }
}
