/*
 * Puts a real actor where one instance of an instanced mesh stands, so that a hit on the actor can
 * be mapped back to the component and index it stores. InitializeFrom binds the actor and
 * ClearInstance unbinds it, and one actor can go through that pair many times. Its own mesh
 * survives the unbinding, while the debug box and colour only feed the drawing in Tick. Between
 * BeginPlay and EndPlay a console variable switches that drawing on and off.
 */
#include "RZ_InteractableFoliage.h"

#include "DrawDebugHelpers.h"
#include "Engine/CollisionProfile.h"
#include "InteractionTraceScope.h"
#include "RZ_InteractionConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_InteractableFoliage)
    .Property("MeshComponent", &ThisClass::MeshComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("InstancedStaticMeshComponent", &ThisClass::InstancedStaticMeshComponent, CPF_Transient | CPF_Protected)
    .Property("Index", &ThisClass::Index, CPF_Transient | CPF_Protected)
    .Function("GetComponentAndIndex", &ThisClass::GetComponentAndIndex, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const,
              {"OutComponent", "OutIndex"})
    .Function("GetMesh", &ThisClass::GetMesh, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

const FLinearColor ARZ_InteractableFoliage::NewColor(1.0f, 1.0f, 1.0f, 1.0f);
const FLinearColor ARZ_InteractableFoliage::ActiveColor(0.0f, 0.75f, 0.33f, 1.0f);
const FLinearColor ARZ_InteractableFoliage::PooledColor(0.75f, 0.05f, 0.33f, 1.0f);
const FLinearColor ARZ_InteractableFoliage::InvalidColor(1.0f, 0.55f, 0.73f, 1.0f);

namespace
{
// The width of the debug box of an actor whose component has no mesh to measure.
constexpr double UnmeasuredBoxSize = 100.0;
// The drawn box is a little smaller than the mesh, so that boxes of neighbouring plants stay apart.
constexpr double DebugBoxScale = 0.95;
}

ARZ_InteractableFoliage::ARZ_InteractableFoliage()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = false;

    MeshComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("MeshComponent"));
    RootComponent = MeshComponent.Get();
    // Collision is cleared first and SetupPhysicsSettings comes last, because applying a profile
    // overwrites the responses; in the reverse order the blocking channel would be lost. The
    // result is query-only collision that blocks the default channel, ECC_Visibility, and ignores
    // the rest.
    MeshComponent->SetCollisionProfileName(UCollisionProfile::NoCollision_ProfileName);
    MeshComponent->SetCollisionResponseToAllChannels(ECR_Ignore);
    MeshComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    MeshComponent->SetHiddenInGame(true, true);
    SetupPhysicsSettings(FInteractableCollisionSettings());
}

// Changes the response of one channel and leaves the others as they are, so it relies on the
// constructor having set them to ignore.
void ARZ_InteractableFoliage::SetupPhysicsSettings(const FInteractableCollisionSettings& Settings)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("ARZ_InteractableFoliage::SetupPhysicsSettings");
    MeshComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    MeshComponent->SetCollisionResponseToChannel(Settings.CollisionChannel, ECR_Block);
    MeshComponent->SetGenerateOverlapEvents(true);
}

void ARZ_InteractableFoliage::InitializeFrom(UInstancedStaticMeshComponent* Component, int32 InIndex, const FTransform& Transform)
{
    if (!IsValid(Component) || Component->IsBeingDestroyed()) return;
    UStaticMesh* Mesh = Component->GetStaticMesh();
    const FInteractionTraceScope Scope([Mesh] {
        return FString::Printf(TEXT("%s with mesh %s"), TEXT("ARZ_InteractableFoliage::InitializeFrom"), IsValid(Mesh) ? *Mesh->GetName() : TEXT("None"));
    });
    // The early return leaves mesh, component, index and position untouched. The box gets a
    // half-size of 100 * 0.5 = 50 around the present location, which Tick draws as 47.5.
    if (!IsValid(Mesh))
    {
        DebugBox = FBox::BuildAABB(GetActorLocation(), FVector(UnmeasuredBoxSize * 0.5));
        DebugColor = InvalidColor;
        return;
    }
    MeshComponent->SetStaticMesh(Mesh);
    InstancedStaticMeshComponent = Component;
    Index = InIndex;
    SetActorTransform(Transform);
    DebugColor = ActiveColor;
    // Must follow SetActorTransform, as the box is centred on the actor's new location.
    DebugBox = FBox::BuildAABB(GetActorLocation(), Mesh->GetBoundingBox().GetExtent());
}

// Keeps the static mesh on MeshComponent, because EnqueueActor reads it afterwards to choose the
// pool entry. DebugBox is kept too, so the pooled colour shows where the plant last stood.
void ARZ_InteractableFoliage::ClearInstance()
{
    InstancedStaticMeshComponent = nullptr;
    Index = INDEX_NONE;
    SetActorLocation(FVector::ZeroVector);
    DebugColor = PooledColor;
}

void ARZ_InteractableFoliage::GetComponentAndIndex(UInstancedStaticMeshComponent*& OutComponent, int32& OutIndex) const
{
    OutComponent = InstancedStaticMeshComponent;
    OutIndex = Index;
}

UStaticMesh* ARZ_InteractableFoliage::GetMesh() const
{
    if (IsValid(InstancedStaticMeshComponent) && !InstancedStaticMeshComponent->IsBeingDestroyed()) return InstancedStaticMeshComponent->GetStaticMesh();
    return MeshComponent ? MeshComponent->GetStaticMesh() : nullptr;
}

void ARZ_InteractableFoliage::BeginPlay()
{
    Super::BeginPlay();
    IConsoleVariable* Variable = RZ_InteractionCVars::ShowFoliageActor.AsVariable();
    // The delegate reports later changes only, so the present value is applied by hand.
    ApplyShowFoliageActor(Variable);
    ShowFoliageActorHandle = Variable->OnChangedDelegate().AddUObject(this, &ThisClass::ApplyShowFoliageActor);
}

void ARZ_InteractableFoliage::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    RZ_InteractionCVars::ShowFoliageActor.AsVariable()->OnChangedDelegate().Remove(ShowFoliageActorHandle);
    ShowFoliageActorHandle.Reset();
}

void ARZ_InteractableFoliage::ApplyShowFoliageActor(IConsoleVariable* Variable)
{
    const bool bShow = Variable->GetBool();
    MeshComponent->SetOnlyOwnerSee(!bShow);
    SetActorTickEnabled(bShow);
}

void ARZ_InteractableFoliage::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // The box is invalid until InitializeFrom has filled it. A lifetime of -1 draws for a single
    // frame, so the box has to be drawn again on each tick.
    if (!RZ_InteractionCVars::ShowFoliageActor.GetValueOnGameThread() || !DebugBox.IsValid) return;
    DrawDebugBox(GetWorld(), DebugBox.GetCenter(), DebugBox.GetExtent() * DebugBoxScale, DebugColor.ToFColor(true), false, -1.0f, 0, 1.0f);
}
