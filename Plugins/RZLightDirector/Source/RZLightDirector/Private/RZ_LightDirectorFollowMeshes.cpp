// The static meshes the light director keeps around the camera, built from its preset.

#include "Engine/StaticMesh.h"
#include "Components/SceneComponent.h"
#include "RZ_LightDirector.h"

namespace
{
// Null also counts as gone, since IsValid rejects it.
bool IsGoneOrDying(const UActorComponent* Component) { return !IsValid(Component) || Component->IsBeingDestroyed(); }
}

void ARZ_LightDirector::DestroyLeftoverFollowMeshes()
{
    TArray<UStaticMeshComponent*> Leftovers;
    for (UActorComponent* Component : GetComponents())
    {
        UStaticMeshComponent* Mesh = Cast<UStaticMeshComponent>(Component);
        // The sky sphere and components owned by another actor are ruled out before the attachment
        // test.
        if (!Mesh || Mesh == SkySphere || IsGoneOrDying(Mesh) || Mesh->GetOwner() != this) continue;
        // Together, the parent and the transient flag identify meshes made by CreateFollowMesh.
        // CameraFollower must not be null, or unattached meshes would match;
        // RefreshCameraFollowMeshes checks that first.
        if (Mesh->GetAttachParent() != CameraFollower || !Mesh->HasAnyFlags(RF_Transient)) continue;
        if (!CameraFollowMeshes.Contains(Mesh)) Leftovers.Add(Mesh);
    }
    // Destroying a component changes the actor's component set, so it has to wait until the loop
    // over that set is done.
    for (UStaticMeshComponent* Mesh : Leftovers) Mesh->DestroyComponent();
}

UStaticMeshComponent* ARZ_LightDirector::CreateFollowMesh()
{
    UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(this, NAME_None, RF_Transient);
    Mesh->SetupAttachment(CameraFollower);
    Mesh->SetCastShadow(false);
    Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Mesh->SetGenerateOverlapEvents(false);
    Mesh->bAffectDynamicIndirectLighting = false;
    Mesh->bAffectDistanceFieldLighting = false;
    // Registration comes last so that the component enters the scene with the attachment and
    // settings above already in place.
    Mesh->RegisterComponent();
    return Mesh;
}

void ARZ_LightDirector::UpdateFollowMesh(UStaticMeshComponent* Mesh, const FLD_CameraFollowMeshEntry& Entry, TArray<FLD_FollowerChildHeightCap>& Caps)
{
    const FName Name = Entry.Mesh ? Entry.Mesh->GetFName() : FName(TEXT("CameraFollowMesh"));
    if (Mesh->GetFName() != Name)
    {
        // Two entries may use the same mesh, and objects under one outer cannot share a name.
        const FName Unique = MakeUniqueObjectName(this, UStaticMeshComponent::StaticClass(), Name);
        Mesh->Rename(*Unique.ToString(), nullptr, static_cast<ERenameFlags>(REN_DontCreateRedirectors | REN_NonTransactional | REN_DoNotDirty));
    }
    Mesh->bVisibleInRayTracing = Entry.VisibleInRayTracing;
    Mesh->SetStaticMesh(Entry.Mesh);
    // An entry lacking its mesh or material keeps its component but hides it, which preserves the
    // pairing by index.
    const bool bComplete = Entry.Mesh && Entry.Material;
    if (bComplete) Mesh->SetMaterial(0, Entry.Material);
    Mesh->SetRelativeScale3D(Entry.Scale);
    FVector Relative = Mesh->GetRelativeLocation();
    Relative.Z = 0.0;
    Mesh->SetRelativeLocationAndRotation(Relative, Mesh->GetRelativeRotation());
    Mesh->SetVisibility(bComplete, true);
    if (Entry.UseMaxHeightZ) Caps.Add(FLD_FollowerChildHeightCap{Mesh, Entry.MaxHeightZ});
}

// Dead components are pruned first, so the leftover search and the Last() call below meet only
// live ones. The list is then resized to match the entries: three components for one entry lose
// the last two, and the first is reused.
void ARZ_LightDirector::RefreshCameraFollowMeshes()
{
    if (!GetWorld() || !CameraFollower) return;
    CameraFollowMeshes.RemoveAll([](const TObjectPtr<UStaticMeshComponent>& Mesh) { return IsGoneOrDying(Mesh); });
    DestroyLeftoverFollowMeshes();
    static const TArray<FLD_CameraFollowMeshEntry> NoEntries;
    // Without a valid preset the empty list applies, and all follow meshes are destroyed.
    const TArray<FLD_CameraFollowMeshEntry>& Entries = IsValid(Preset) ? Preset->CameraFollowerSettings.Meshes : NoEntries;
    while (CameraFollowMeshes.Num() > Entries.Num())
    {
        CameraFollowMeshes.Last()->DestroyComponent();
        CameraFollowMeshes.Pop();
    }
    while (CameraFollowMeshes.Num() < Entries.Num()) CameraFollowMeshes.Add(CreateFollowMesh());
    TArray<FLD_FollowerChildHeightCap> Caps;
    for (int32 Index = 0; Index < Entries.Num(); ++Index) UpdateFollowMesh(CameraFollowMeshes[Index], Entries[Index], Caps);
    // Replacing the whole array also drops caps that belonged to destroyed meshes.
    CameraFollower->ChildHeightCaps = Caps;
}
