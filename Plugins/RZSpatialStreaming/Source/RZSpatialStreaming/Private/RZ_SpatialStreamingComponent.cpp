/*
 * Ties an actor to the spatial loading subsystem while it is in play. BeginPlay registers the
 * owner's transform under GridName and hands over a creator that builds the data object for
 * StreamingType, one that destroys and respawns the actor or one that only hides it. The handle
 * returned there is what EndPlay gives back to unregister. A small test actor carries such a
 * component.
 */
#include "RZ_SpatialStreamingComponent.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingTestActor.h"
#include "RZ_StreamingActorData.h"

IMPLEMENT_ENUM(ERZ_StreamingType)
    .Value("Streaming", ERZ_StreamingType::Streaming)
    .Value("Hidden", ERZ_StreamingType::Hidden);

URZ_SpatialStreamingComponent::URZ_SpatialStreamingComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
}

void URZ_SpatialStreamingComponent::PostInitProperties()
{
    Super::PostInitProperties();
    // Constructor and class defaults are applied by now, so a name set there is kept and only None
    // is replaced.
    if (GridName.IsNone())
    {
        GridName = URZ_SpatialLoadingSubsystem::DefaultGridName;
    }
}

void URZ_SpatialStreamingComponent::BeginPlay()
{
    Super::BeginPlay();
    URZ_SpatialLoadingSubsystem* Subsystem = UWorld::GetSubsystem<URZ_SpatialLoadingSubsystem>(GetWorld());
    AActor* Owner = GetOwner();
    if (!Subsystem || !Owner)
    {
        return;
    }
    const USceneComponent* Root = Owner->GetRootComponent();
    // An owner without a root component registers at the world origin.
    const FTransform Transform = Root ? Root->GetComponentTransform() : FTransform::Identity;
    // The creator captures this by value, so a later change of StreamingType does not affect the
    // registration.
    const bool bHide = StreamingType == ERZ_StreamingType::Hidden;
    // While the subsystem respawns this very actor the creator is not called: the actor keeps its handle.
    StreamingHandle = Subsystem->RegisterElement(GridName, Transform,
                                                 [Subsystem, Owner, bHide]() -> URZ_StreamingData*
                                                 {
                                                     // The outer is the subsystem, not the actor, because
                                                     // the element has to outlast an actor that Unload
                                                     // destroys.
                                                     URZ_StreamingActorData* Element =
                                                         bHide ? NewObject<URZ_VisibilityActorData>(Subsystem) : NewObject<URZ_StreamingActorData>(Subsystem);
                                                     Element->BindActor(Owner);
                                                     return Element;
                                                 });
}

void URZ_SpatialStreamingComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (URZ_SpatialLoadingSubsystem* Subsystem = UWorld::GetSubsystem<URZ_SpatialLoadingSubsystem>(GetWorld()))
    {
        Subsystem->UnregisterElement(StreamingHandle);
    }
    Super::EndPlay(EndPlayReason);
}

IMPLEMENT_CLASS(URZ_SpatialStreamingComponent)
    .Property("GridName", &ThisClass::GridName, CPF_Edit | CPF_BlueprintVisible)
    .Property("StreamingType", &ThisClass::StreamingType, CPF_Edit | CPF_BlueprintVisible)
    .Property("OnStreamedDelegate", &ThisClass::OnStreamedDelegate, CPF_BlueprintAssignable | CPF_Transient)
    .Property("OnUnloadedDelegate", &ThisClass::OnUnloadedDelegate, CPF_BlueprintAssignable | CPF_Transient)
    .Property("StreamingHandle", &ThisClass::StreamingHandle, CPF_Transient);

ARZ_SpatialStreamingTestActor::ARZ_SpatialStreamingTestActor()
{
    TestMesh = CreateDefaultSubobject<USceneComponent>(TEXT("TestMesh"));
    // BeginPlay and the element's Unload both read the root's transform; with no root the actor
    // would register at the origin.
    RootComponent = TestMesh;
    StreamingComponent = CreateDefaultSubobject<URZ_SpatialStreamingComponent>(TEXT("StreamingComponent"));
}

IMPLEMENT_CLASS(ARZ_SpatialStreamingTestActor)
    .Property("StreamingComponent", &ThisClass::StreamingComponent, CPF_None)
    .Property("TestMesh", &ThisClass::TestMesh, CPF_None);
