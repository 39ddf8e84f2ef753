/*
 * Applies a socket state to a mesh component: the state picks the collision profile, visibility
 * and type tags, then its mesh is set at once if loaded or streamed in otherwise. RequestedMesh
 * ties the two halves together, since a finished load is compared with it before use.
 * OnCollisionChanged fires after each applied state and again when a streamed mesh arrives, so one
 * state can raise it twice. The plain mesh component here instead applies the library's mesh
 * settings at BeginPlay and whenever its mesh is set.
 */
#include "MeshSockets/RZ_StaticMeshSocketComponent.h"

#include "Engine/AssetManager.h"
#include "Engine/CollisionProfile.h"
#include "Engine/StreamableManager.h"
#include "Libraries/RZ_StaticMeshFunctionLibrary.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FMeshSocketState)
    .Property("MeshAsset", &FMeshSocketState::MeshAsset, CPF_SaveGame | CPF_BlueprintVisible)
    .Property("TypeTags", &FMeshSocketState::TypeTags, CPF_SaveGame | CPF_BlueprintVisible)
    .Property("bHasSocketSet", &FMeshSocketState::bHasSocketSet, CPF_SaveGame | CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_StaticMeshComponent);

IMPLEMENT_CLASS(URZ_StaticMeshSocketComponent)
    .Property("SocketTags", &ThisClass::SocketTags, CPF_Edit)
    .Property("TypeTags", &ThisClass::TypeTags, CPF_BlueprintReadOnly)
    .Property("RequestedMesh", &ThisClass::RequestedMesh, CPF_Transient)
    .Function("InitializeSocket", &ThisClass::InitializeSocket, FUNC_BlueprintCallable, {"NewState", "InSocketTags"})
    .Function("ApplySocketState", &ThisClass::ApplySocketState, FUNC_BlueprintCallable, {"NewState"})
    .Function("IsSocketSet", &ThisClass::IsSocketSet, FUNC_BlueprintCallable | FUNC_BlueprintPure);

namespace
{
// The project's two socket profiles: a set socket blocks like placed world geometry, an empty one
// collides with nothing. Added to the profile table the first time a socket needs them.
void AddSocketProfileIfMissing(const TCHAR* Name, ECollisionEnabled::Type Enabled, ECollisionResponse Response)
{
    UCollisionProfile* Profiles = UCollisionProfile::Get();
    FCollisionResponseTemplate Profile;
    // An existing profile of the same name is kept as it is, so one defined elsewhere wins over
    // these values.
    if (Profiles->GetProfileTemplate(FName(Name), Profile)) return;
    Profile.Name = FName(Name);
    Profile.CollisionEnabled = Enabled;
    Profile.ObjectType = ECC_WorldStatic;
    Profile.ResponseToChannels = FCollisionResponseContainer(Response);
    Profiles->AddProfile(Profile);
}

void EnsureMeshSocketProfiles()
{
    // The static initialiser runs the lambda on the first call only; later calls skip the table
    // lookups.
    static const bool bAdded = [] {
        AddSocketProfileIfMissing(TEXT("StaticWorldAsset"), ECollisionEnabled::QueryAndPhysics, ECR_Block);
        AddSocketProfileIfMissing(TEXT("MeshSocket"), ECollisionEnabled::NoCollision, ECR_Ignore);
        return true;
    }();
    (void)bAdded;
}
}


void URZ_StaticMeshComponent::BeginPlay()
{
    Super::BeginPlay();
    // Covers a mesh the component already holds when play starts, without any call to
    // SetStaticMesh.
    if (UStaticMesh* Mesh = GetStaticMesh()) URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Mesh, this, true);
}

bool URZ_StaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    const bool bChanged = Super::SetStaticMesh(NewMesh);
    // Reads the mesh back from the component, so the settings follow what it really holds even if
    // the base call refused NewMesh.
    URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(GetStaticMesh(), this, true);
    return bChanged;
}

void URZ_StaticMeshSocketComponent::InitializeSocket(const FMeshSocketState& NewState, const FGameplayTagContainer& InSocketTags)
{
    ApplySocketState(NewState);
    SocketTags = InSocketTags;
}

void URZ_StaticMeshSocketComponent::ApplySocketState(const FMeshSocketState& NewState)
{
    // The profiles must be in the table before SetCollisionProfileName looks them up by name.
    EnsureMeshSocketProfiles();
    if (NewState.bHasSocketSet)
    {
        SetCollisionProfileName(FName(TEXT("StaticWorldAsset")));
        SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
        TypeTags = NewState.TypeTags;
        // The second argument passes the visibility on to attached child components.
        SetHiddenInGame(false, true);
    }
    else
    {
        SetCollisionProfileName(FName(TEXT("MeshSocket")));
        SetCollisionEnabled(ECollisionEnabled::NoCollision);
        TypeTags.Reset();
        SetHiddenInGame(true, true);
    }
    SetMesh(NewState.MeshAsset);
    // Written before the broadcast, so that listeners reading it see the new state.
    bSocketSet = NewState.bHasSocketSet;
    OnCollisionChanged.Broadcast();
}

void URZ_StaticMeshSocketComponent::SetMesh(const TSoftObjectPtr<UStaticMesh>& MeshAsset)
{
    // Recorded before anything else, because OnMeshLoaded trusts only this value. Requesting mesh
    // A and then B makes A's late completion fail the comparison; a null request outdates a
    // pending load in the same way.
    RequestedMesh = MeshAsset;
    if (MeshAsset.IsNull()) return;
    if (UStaticMesh* Loaded = MeshAsset.Get())
    {
        LoadHandle.reset();
        UStaticMeshComponent::SetStaticMesh(Loaded);
        URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Loaded, this, false);
        return;
    }
    const FSoftObjectPath Path = MeshAsset.ToSoftObjectPath();
    // The weak lambda does not run once the component is gone, and Path is captured by value so
    // the completion knows which request it belongs to.
    LoadHandle = UAssetManager::GetStreamableManager().RequestAsyncLoad(
        Path, FStreamableDelegate::CreateWeakLambda(this, [this, Path] { OnMeshLoaded(Path); }));
}

void URZ_StaticMeshSocketComponent::OnMeshLoaded(FSoftObjectPath LoadedPath)
{
    // A completion for a mesh that is no longer requested is ignored.
    if (RequestedMesh.ToSoftObjectPath() != LoadedPath) return;
    // ResolveObject only finds an object already in memory. If the load failed or gave another
    // type, the current mesh stays and nothing is broadcast.
    UStaticMesh* Mesh = Cast<UStaticMesh>(LoadedPath.ResolveObject());
    if (!Mesh) return;
    UStaticMeshComponent::SetStaticMesh(Mesh);
    URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Mesh, this, false);
    OnCollisionChanged.Broadcast();
}
