#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Math/Transform.h"
#include "UObject/SoftObjectPath.h"

// A point where another structure may snap on, in the structure's own space.
struct FTarnwickSnapSocket
{
    FTransform LocalTransform;
    FVector LocalPosition = FVector(0.0, 0.0, 0.0);
    TArray<FString> TagStrings;
    FGameplayTagContainer Tags;
};

// One mesh of a structure. The mesh is named by its path until the engine has static meshes.
struct FTarnwickMesh
{
    FSoftObjectPath MeshAsset;
    bool ShowInGame = true;
    FTransform LocalTranform;
    TArray<FString> TagStrings;
    FGameplayTagContainer Tags;
};

// What a structure is made of and where others attach to it.
struct FTarnwickStructureData
{
    FName Name;
    bool IsSnapTile = false;
    FTarnwickMesh MainMesh;
    TArray<FTarnwickMesh> ArtMeshes;
    TArray<FTarnwickSnapSocket> MeshSockets;
    TArray<FTarnwickSnapSocket> SnapSockets;
    TArray<FVector> FloorNeighbourPositions;
    TArray<FVector> WallNeighbourPositions;
    TArray<FString> ObjectTagStrings;
    FGameplayTagContainer ObjectTags;
};
