// The structure grid's support values for display and the per-instance data its pieces are drawn with.
#include "Components/InstancedStaticMeshComponent.h"
#include "Construction/RZ_StructureGridActor.h"
#include "Construction/TarnwickConstructionSubsystem.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "Hash/Md5.h"
#include "Engine/StaticMesh.h"
#include "Materials/MaterialInstanceDynamic.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float SupportEpsilon = 1e-8f;
constexpr double ActiveSeconds = 1.0;
constexpr int32 VisualFloats = 32;
// These four slots are the ones written here; WriteStructureInstanceVisuals carries the other 28
// floats over unchanged.
constexpr int32 HighlightIndex = 11;
constexpr int32 StartTimeIndex = 29;
constexpr int32 SupportIndex = 30;
constexpr int32 ActiveIndex = 31;
const TCHAR* const VisualsMarker = TEXT("RZ_StructureInstanceVisualsV1");

bool ExposesVisualsMarker(const UMaterialInterface* Material)
{
    // Only the existence of the parameter counts, so its default value is thrown away.
    float Ignored = 0.0f;
    return IsValid(Material) && Material->GetScalarParameterDefaultValue(FName(VisualsMarker), Ignored);
}
}

const FStructureSupportVisual* ARZ_StructureGridActor::FindSupportVisual(FStructureId StructureId) const
{
    return SupportVisuals.Items.FindByPredicate([&](const FStructureSupportVisual& V) { return V.StructureId == StructureId; });
}

void ARZ_StructureGridActor::WriteSupportVisual(FStructureId StructureId, float Support, float ServerChangeTime)
{
    FStructureSupportVisual* Visual =
        SupportVisuals.Items.FindByPredicate([&](const FStructureSupportVisual& V) { return V.StructureId == StructureId; });
    if (!Visual)
    {
        // At the limit a structure without an entry gets none, while existing entries can still be
        // updated.
        if (SupportVisuals.Items.Num() >= FStructureSupportVisualArray::MaxItems) return;
        Visual = &SupportVisuals.Items.AddDefaulted_GetRef();
        Visual->StructureId = StructureId;
    }
    // Both values are in place before the item is marked dirty and listeners are told. Flushing
    // dormancy matters because a dormant actor would not replicate the change.
    Visual->Support = Support;
    Visual->ServerChangeTime = ServerChangeTime;
    SupportVisuals.MarkItemDirty(*Visual);
    FlushNetDormancy();
    ForceNetUpdate();
    NotifySupportVisualChanged(StructureId);
}

bool ARZ_StructureGridActor::CanPublishSupport(FStructureId StructureId) const
{
    return HasAuthority() && bIsRuntimeChunk && !bEndingPlay && IsCurrentRecordOwner(StructureId);
}

void ARZ_StructureGridActor::PublishStructureSupportVisual(FStructureId StructureId, float Support)
{
    // A NaN would fail the epsilon comparison below and be written on every call, so non-finite
    // values are turned away first.
    if (!std::isfinite(Support) || !CanPublishSupport(StructureId)) return;
    FStructureRecord Record;
    if (!FindStructureRecord(StructureId, Record)) return;
    // Cladding shows its parent's support, so the value passed in is ignored for it.
    if (Record.IsCladding())
    {
        CopyStructureSupportVisual(StructureId);
        return;
    }
    const FStructureSupportVisual* Current = FindSupportVisual(StructureId);
    // Skipping an unchanged value also keeps the old change time, so repeated publishing doesn't
    // restart the display period.
    if (Current && std::abs(Current->Support - Support) <= SupportEpsilon) return;
    WriteSupportVisual(StructureId, Support, static_cast<float>(GetWorld()->GetTimeSeconds()));
}

void ARZ_StructureGridActor::CopyStructureSupportVisual(FStructureId StructureId)
{
    if (!CanPublishSupport(StructureId)) return;
    FStructureRecord Record;
    if (!FindStructureRecord(StructureId, Record) || !Record.IsCladding()) return;
    const UTarnwickConstructionSubsystem* Construction = GetConstructionSubsystem();
    // The parent may be held by a different grid than its cladding, hence the lookup through the
    // construction subsystem.
    const ARZ_StructureGridActor* ParentGrid = Construction ? Construction->FindRecordGrid(Record.ParentStructureId) : nullptr;
    const FStructureSupportVisual* Parent = ParentGrid ? ParentGrid->FindSupportVisual(Record.ParentStructureId) : nullptr;
    if (!Parent) return;
    const FStructureSupportVisual* Current = FindSupportVisual(StructureId);
    // The change time is compared as well as the support. Cladding takes over the parent's time
    // instead of the current one, so both pieces start and stop showing together.
    if (Current && std::abs(Current->Support - Parent->Support) <= SupportEpsilon && Current->ServerChangeTime == Parent->ServerChangeTime) return;
    WriteSupportVisual(StructureId, Parent->Support, Parent->ServerChangeTime);
}

bool ARZ_StructureGridActor::GetActiveStructureSupportVisual(FStructureId StructureId, float& OutSupport, float& OutLocalStartTime) const
{
    OutSupport = 0.0f;
    OutLocalStartTime = 0.0f;
    const FStructureSupportVisual* Visual = FindSupportVisual(StructureId);
    const UWorld* World = GetWorld();
    if (!Visual || bEndingPlay || !World || !GetConstructionSubsystem() || !IsCurrentRecordOwner(StructureId)) return false;
    double Now = World->GetTimeSeconds();
    // The stored time is on the server's clock, so a client has to measure the age with the game
    // state's server time; its own world time would give a wrong age.
    if (!HasAuthority())
    {
        const AGameStateBase* GameState = World->GetGameState();
        if (!GameState) return false;
        Now = GameState->GetServerWorldTimeSeconds();
    }
    const double Age = Now - Visual->ServerChangeTime;
    // The period includes 0 and excludes 1 second. With a change at 120.0, server time 120.4 and
    // local time 35.0, the age is 0.4 and the local start time is 34.6. A client whose server time
    // still lags behind the change gets a negative age and shows nothing.
    if (Age < 0.0 || Age >= ActiveSeconds) return false;
    OutSupport = Visual->Support;
    OutLocalStartTime = static_cast<float>(World->GetTimeSeconds() - Age);
    return true;
}

void ARZ_StructureGridActor::WriteStructureInstanceVisuals(UInstancedStaticMeshComponent* Component, int32 InstanceIndex, float Highlight, float Support,
                                                           float LocalStartTime, bool bActive) const
{
    // The float count has to be checked before the copy below, which reads 32 floats from the
    // instance whatever the component holds.
    if (!IsValid(Component) || Component->IsBeingDestroyed() || Component->GetNumCustomDataFloats() < VisualFloats || InstanceIndex < 0 ||
        InstanceIndex >= Component->GetInstanceCount())
        return;
    const TArrayView<const float> Current = Component->GetCustomData(InstanceIndex);
    float Floats[VisualFloats];
    std::memcpy(Floats, Current.GetData(), sizeof(Floats));
    Floats[HighlightIndex] = Highlight;
    Floats[StartTimeIndex] = LocalStartTime;
    Floats[SupportIndex] = Support;
    Floats[ActiveIndex] = bActive ? 1.0f : 0.0f;
    // Identical data is not sent again, because setting it marks the render state dirty.
    if (std::memcmp(Floats, Current.GetData(), sizeof(Floats)) == 0) return;
    Component->SetCustomData(InstanceIndex, TArrayView<const float>(Floats, VisualFloats), /*bMarkRenderStateDirty=*/true);
}

UInstancedStaticMeshComponent* ARZ_StructureGridActor::CreateStructureMeshLayerComponent(UStaticMesh* Mesh)
{
    const std::string Path = (Mesh ? Mesh->GetPathName() : FString(TEXT("None"))).ToStdString();
    const FMd5::FDigest Digest = FMd5::HashBytes(Path.data(), Path.size());
    FString Name = TEXT("StructureMesh_");
    for (const uint8 Byte : Digest) Name += FString::Printf(TEXT("%02x"), Byte);
    // The name is derived from the mesh path, so a grid has at most one layer per mesh. If an
    // object of that name exists the caller gets null and no second layer; a null mesh uses the
    // path "None".
    if (StaticFindObjectFast(UObject::StaticClass(), this, FName(*Name))) return nullptr;
    UInstancedStaticMeshComponent* Layer = NewObject<UInstancedStaticMeshComponent>(this, FName(*Name));
    if (USceneComponent* Root = GetRootComponent()) Layer->SetupAttachment(Root);
    Layer->RegisterComponent();
    return Layer;
}

bool ARZ_StructureGridActor::InitializeStructureInstanceMaterials(UInstancedStaticMeshComponent* Component) const
{
    if (!IsValid(Component) || Component->IsBeingDestroyed()) return false;
    const UWorld* World = GetWorld();
    if (World && World->GetNetMode() == NM_DedicatedServer) return false;
    const int32 NumSlots = Component->GetNumMaterials();
    // Materials and float count are set up before the first instance is added; a component that
    // already has instances is refused.
    if (Component->GetInstanceCount() > 0 || NumSlots == 0) return false;
    for (int32 Slot = 0; Slot < NumSlots; ++Slot)
    {
        // Every slot must expose the marker. Checking them all first, and creating all dynamic
        // instances before assigning one, means a failure leaves the component's materials as they
        // were.
        if (!ExposesVisualsMarker(Component->GetMaterial(Slot))) return false;
    }
    TArray<UMaterialInstanceDynamic*> Instances;
    for (int32 Slot = 0; Slot < NumSlots; ++Slot)
    {
        UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Component->GetMaterial(Slot), Component);
        if (!Instance) return false;
        Instance->SetScalarParameterValue(FName(VisualsMarker), 1.0f);
        Instances.Add(Instance);
    }
    // The count is only raised, so a component with more floats keeps them.
    if (Component->GetNumCustomDataFloats() < VisualFloats) Component->SetNumCustomDataFloats(VisualFloats);
    for (int32 Slot = 0; Slot < NumSlots; ++Slot) Component->SetMaterial(Slot, Instances[Slot]);
    return true;
}

void ARZ_StructureGridActor::SetComponentAffectsNavigation(UActorComponent* Component, bool bCanAffect)
{
    if (!IsValid(Component) || Component->IsBeingDestroyed()) return;
    Component->SetCanEverAffectNavigation(bCanAffect);
}
