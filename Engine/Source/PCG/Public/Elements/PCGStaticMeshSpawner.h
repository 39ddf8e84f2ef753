#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGSettings.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"

class UInstancedStaticMeshComponent;
class UPCGPointData;
class UPCGSpatialData;
class UStaticMesh;

// The custom data of a list of instances: NumCustomDataFloats floats per instance, instance after
// instance in CustomData.
struct FPCGPackedCustomData
{
    int32 NumCustomDataFloats = 0;
    TArray<float> CustomData;
};

// The instances of one mesh that one spawner execution places from one point data: each instance's
// world transform and the index of the point it stands for.
struct FPCGMeshInstanceList
{
    TSoftObjectPtr<UStaticMesh> Mesh;
    TArray<FTransform> Instances;
    TArray<int32> PointIndices;
};

// Fills the custom data of one instance list. The spawner calls it once per list with the point
// data the instances come from; the base packs nothing.
class UPCGInstanceDataPackerBase : public UObject
{
    DECLARE_CLASS(UPCGInstanceDataPackerBase, UObject)

public:
    virtual void PackInstances(FPCGContext& Context, const UPCGSpatialData* InSpatialData, const FPCGMeshInstanceList& InstanceList,
                               FPCGPackedCustomData& OutPackedCustomData) const
    {
    }
};

// Chooses the mesh of every point.
class UPCGMeshSelectorBase : public UObject
{
    DECLARE_CLASS(UPCGMeshSelectorBase, UObject)

public:
    // Appends one list per mesh, in the order the meshes first appear among the points. Points
    // without a usable mesh are left out.
    virtual void SelectInstances(FPCGContext& Context, const UPCGPointData& InPointData, TArray<FPCGMeshInstanceList>& OutMeshInstances) const {}
};

// The mesh of a point is the soft object path its attribute AttributeName holds.
class UPCGMeshSelectorByAttribute : public UPCGMeshSelectorBase
{
    DECLARE_CLASS(UPCGMeshSelectorByAttribute, UPCGMeshSelectorBase)

public:
    FName AttributeName;

    void SelectInstances(FPCGContext& Context, const UPCGPointData& InPointData, TArray<FPCGMeshInstanceList>& OutMeshInstances) const override;
    static void SelectByAttribute(FPCGContext& Context, const UPCGPointData& InPointData, FName InAttributeName,
                                  TArray<FPCGMeshInstanceList>& OutMeshInstances);
};

// Places an instance of each point's mesh, one instanced mesh component per mesh on the generating
// actor, each recorded as a managed instanced mesh component of the generating component (so that
// cleaning up or generating again removes it). The input points pass on unchanged on "Out". With a
// packer, each instance carries the custom data the packer makes for it. Touches the world: game
// thread only.
//
// A graph's JSON names the attribute in MeshAttribute; selector and packer objects are given by code
// or by the path of an object.
class UPCGStaticMeshSpawnerSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGStaticMeshSpawnerSettings, UPCGSettings)

public:
    TObjectPtr<UPCGMeshSelectorBase> MeshSelectorParameters;
    TObjectPtr<UPCGInstanceDataPackerBase> InstanceDataPackerParameters;
    // Without MeshSelectorParameters, meshes are selected by this attribute.
    FName MeshAttribute;
    // The class of the instanced mesh components made (an instanced static mesh component or one
    // derived from it; null makes plain ones). Each is tagged GeneratedComponentTag before it is
    // registered and gets its instances, with their custom data, in one batch.
    TSubclassOf<UInstancedStaticMeshComponent> ComponentClass;

    // The tag every component that procedural generation makes carries.
    static const FName GeneratedComponentTag;

    FPCGElementPtr CreateElement() const override;
};
