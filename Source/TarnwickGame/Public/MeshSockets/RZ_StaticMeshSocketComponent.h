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

