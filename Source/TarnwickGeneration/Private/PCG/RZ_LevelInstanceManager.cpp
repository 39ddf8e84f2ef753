/*
 * Turns the events of a streaming component into load and unload requests for one streamed level.
 * The constructor sets up the component, BeginPlay binds both events, and each handler sets the
 * should-be-loaded flag on LevelStreaming. That flag only states the wanted result, which the
 * engine's level streaming acts on later. A null LevelStreaming makes both handlers do nothing.
 */
#include "PCG/RZ_LevelInstanceManager.h"

#include "Components/SceneComponent.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "RZ_SpatialStreamingComponent.h"
#include "UObject/ReflectionBuilder.h"

ARZ_LevelInstanceManager::ARZ_LevelInstanceManager()
{
    DefaultSceneRoot = CreateDefaultSubobject<USceneComponent>(TEXT("DefaultSceneRoot"));
    RootComponent = DefaultSceneRoot;
    StreamingComponent = CreateDefaultSubobject<URZ_SpatialStreamingComponent>(TEXT("StreamingComponent"));
    StreamingComponent->PrimaryComponentTick.bCanEverTick = false;
    StreamingComponent->GridName = FName(TEXT("OuterGrid"));
    StreamingComponent->StreamingType = ERZ_StreamingType::Hidden;
}

void ARZ_LevelInstanceManager::BeginPlay()
{
    Super::BeginPlay();
    StreamingComponent->OnStreamedEvent().AddDynamic(this, &ARZ_LevelInstanceManager::OnStreamed);
    StreamingComponent->OnUnloadedEvent().AddDynamic(this, &ARZ_LevelInstanceManager::OnUnloaded);
}

void ARZ_LevelInstanceManager::OnStreamed()
{
    if (LevelStreaming) LevelStreaming->SetShouldBeLoaded(true);
}

void ARZ_LevelInstanceManager::OnUnloaded()
{
    if (LevelStreaming) LevelStreaming->SetShouldBeLoaded(false);
}

// AddDynamic binds a handler by its function name, so OnStreamed and OnUnloaded have to be
// registered here under exactly these names for BeginPlay's bindings.
IMPLEMENT_CLASS(ARZ_LevelInstanceManager)
    .Property("StreamingComponent", &ThisClass::StreamingComponent, CPF_None)
    .Property("DefaultSceneRoot", &ThisClass::DefaultSceneRoot, CPF_None)
    .Property("LevelInstance", &ThisClass::LevelInstance, CPF_Edit)
    .Property("LevelStreaming", &ThisClass::LevelStreaming, CPF_Edit)
    .Function("OnStreamed", &ThisClass::OnStreamed, FUNC_None)
    .Function("OnUnloaded", &ThisClass::OnUnloaded, FUNC_None);
