#pragma once

#include "Components/StaticMeshComponent.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "UObject/SoftObjectPtr.h"

struct FStreamableHandle;

// What a mesh socket holds.
struct FMeshSocketState
{
    DECLARE_STRUCT(FMeshSocketState)

    TSoftObjectPtr<UStaticMesh> MeshAsset;
    FGameplayTagContainer TypeTags;
    bool bHasSocketSet = false;
};

DECLARE_MULTICAST_DELEGATE(FOnMeshSocketCollisionChanged);

// A static-mesh component applying its mesh's static-mesh actor settings when play begins and
// whenever its mesh is set.
class URZ_StaticMeshComponent : public UStaticMeshComponent
{
    DECLARE_CLASS(URZ_StaticMeshComponent, UStaticMeshComponent)

public:
    URZ_StaticMeshComponent() = default;

    void BeginPlay() override;
    bool SetStaticMesh(UStaticMesh* NewMesh) override;
};

// A named attachment point of an actor: shows the chosen mesh with collision when set, hidden and
// without collision when empty. Its object name is the socket's name in the tracker.
class URZ_StaticMeshSocketComponent : public UStaticMeshComponent
{
    DECLARE_CLASS(URZ_StaticMeshSocketComponent, UStaticMeshComponent)

public:
    URZ_StaticMeshSocketComponent() = default;

    void InitializeSocket(const FMeshSocketState& NewState, const FGameplayTagContainer& InSocketTags);
    void ApplySocketState(const FMeshSocketState& NewState);
    bool IsSocketSet() const { return bSocketSet; }

    FGameplayTagContainer SocketTags;
    FGameplayTagContainer TypeTags;
    FOnMeshSocketCollisionChanged OnCollisionChanged;
    TSoftObjectPtr<UStaticMesh> RequestedMesh;

private:
    void SetMesh(const TSoftObjectPtr<UStaticMesh>& MeshAsset);
    void OnMeshLoaded(FSoftObjectPath LoadedPath);

    bool bSocketSet = false;
    TSharedPtr<FStreamableHandle> LoadHandle;
};

// Applies a static mesh's actor settings to a component. The settings live in the mesh's asset user
// data, which the engine stand-in does not have yet; until then only the collision profile (the
// mesh's body setup, also not modelled: none) is the library's to apply, so this checks its inputs
// and applies nothing else.
namespace RZ_StaticMeshSettings
{
void ApplyStaticMeshActorSettings(UStaticMesh* StaticMesh, UStaticMeshComponent* Component, bool bApplyCollisionProfile);
}
