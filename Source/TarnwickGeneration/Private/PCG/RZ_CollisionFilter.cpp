/*
 * Keeps the points whose static mesh blocks at least one of the configured collision channels.
 * Preparation takes several calls over a shared context: the first gathers the channels, the
 * distinct mesh paths and one mesh index per point, and later calls wait for the loads and work
 * out one yes or no per mesh. Execution then only looks up those answers, so a mesh is judged once
 * however many points use it. A point input whose points cannot be matched to meshes comes out
 * empty instead of passing through.
 */
#include "PCG/RZ_CollisionFilter.h"

#include "Engine/StaticMesh.h"
#include "Internationalization/Text.h"
#include "Metadata/PCGMetadata.h"
#include "PCGAsyncLoadingContext.h"
#include "PCGCommon.h"
#include "PCGData.h"
#include "PhysicsEngine/BodySetup.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPath.h"

namespace
{
const FName CollisionFilterMeshAttribute(TEXT("Mesh"));

const FText CollisionFilterInvalidInputText = NSLOCTEXT("RZ_CollisionFilter", "InvalidInput", "Expected point data on the input pin.");
const FText CollisionFilterInvalidMeshAttributeText =
    NSLOCTEXT("RZ_CollisionFilter", "InvalidMeshAttribute", "Points must have a Mesh attribute of type Soft Object Path; rejecting this input's points.");
const FText CollisionFilterInvalidMeshText = NSLOCTEXT("RZ_CollisionFilter", "InvalidMesh", "Could not load static mesh '{0}'; rejecting its points.");

struct FRZ_CollisionFilterContext : public FPCGContext, public IPCGAsyncLoadingContext
{
    // Distinct paths in order of first appearance. A position in this array is the mesh index used
    // by the other two arrays, so nothing may be reordered or removed after gathering.
    TArray<FSoftObjectPath> MeshPaths;
    // One list per input on the pin, including inputs that are not point data. A list is either
    // empty, which rejects the whole input, or holds one entry per point in point order, with
    // INDEX_NONE for a null path.
    TArray<TArray<int32>> MeshIndicesPerInput;
    TArray<int32> Channels;
    TArray<bool> MeshBlocks;
    // Limits gathering to the first call; a second run would append the same paths again.
    bool bDataPrepared = false;
};

class FRZ_CollisionFilterElement : public IPCGElement
{
public:
    TUniquePtr<FPCGContext> CreateContext() const override { return MakeUnique<FRZ_CollisionFilterContext>(); }

protected:
    bool PrepareDataInternal(FPCGContext* InContext) const override
    {
        FRZ_CollisionFilterContext& Context = static_cast<FRZ_CollisionFilterContext&>(*InContext);
        if (!Context.bDataPrepared)
        {
            Gather(Context);
            Context.bDataPrepared = true;
            // Returning false asks to be called again, and the next call starts the load.
            return false;
        }
        // False here means the meshes are still loading, so preparation is retried later.
        if (!Context.RequestResourceLoad(&Context, Context.MeshPaths)) return false;

        // Every mesh starts as not blocking, so one that fails to load needs only the warning and
        // its points are dropped.
        Context.MeshBlocks.Init(false, Context.MeshPaths.Num());
        for (int32 Index = 0; Index < Context.MeshPaths.Num(); ++Index)
        {
            const UStaticMesh* Mesh = Cast<UStaticMesh>(Context.GetLoadState().GetLoadedObject(Context.MeshPaths[Index]));
            if (!Mesh)
            {
                PCGLog::LogMessage(&Context, ELogVerbosity::Warning,
                                   FText::Format(CollisionFilterInvalidMeshText, FText::FromString(Context.MeshPaths[Index].ToString())).ToString());
                continue;
            }
            Context.MeshBlocks[Index] = RZCollisionFilter::MeshBlocksAnyChannel(*Mesh, Context.Channels);
        }
        return true;
    }

    bool ExecuteInternal(FPCGContext* InContext) const override
    {
        FRZ_CollisionFilterContext& Context = static_cast<FRZ_CollisionFilterContext&>(*InContext);
        // This must be the same pin query as in Gather, because InputIndex pairs each input with
        // its index list.
        const TArray<FPCGTaggedData> Inputs = Context.InputData.GetInputsByPin(PCGPinConstants::DefaultInputLabel());
        for (int32 InputIndex = 0; InputIndex < Inputs.Num(); ++InputIndex)
        {
            const UPCGPointData* Input = Cast<UPCGPointData>(Inputs[InputIndex].Data);
            if (!Input) continue;
            const TArray<int32>& MeshIndices = Context.MeshIndicesPerInput[InputIndex];
            const TArray<FPCGPoint>& Points = Input->GetPoints();
            TArray<FPCGPoint> Kept;
            // The bound is the index list, not the points: a rejected input has an empty list, so
            // nothing is kept.
            for (int32 PointIndex = 0; PointIndex < MeshIndices.Num(); ++PointIndex)
            {
                const int32 Mesh = MeshIndices[PointIndex];
                // INDEX_NONE has to be ruled out first, since it is not a valid position in
                // MeshBlocks.
                if (Mesh != INDEX_NONE && Context.MeshBlocks[Mesh]) Kept.Add(Points[PointIndex]);
            }
            // The output first forwards the input object itself; Data is replaced below only if a
            // point was dropped.
            FPCGTaggedData& Output = Context.OutputData.TaggedData.Add_GetRef(
                FPCGTaggedData{Input, Inputs[InputIndex].Tags, PCGPinConstants::DefaultOutputLabel()});
            // Also true for an input without points (0 == 0), which is forwarded unchanged.
            if (Kept.Num() == Points.Num()) continue;
            UPCGPointData* Filtered = Context.NewData<UPCGPointData>();
            // The kept points still carry their metadata entry keys, so the new data needs the
            // entries those keys refer to.
            Filtered->MutableMetadata()->CopyFrom(*Input->ConstMetadata());
            Filtered->SetPoints(MoveTemp(Kept));
            Output.Data = Filtered;
        }
        return true;
    }

private:
    // Reads the channels and every input's mesh paths.
    static void Gather(FRZ_CollisionFilterContext& Context)
    {
        const URZ_CollisionFilter* Settings = Context.GetInputSettings<URZ_CollisionFilter>();
        if (Settings)
        {
            for (const TEnumAsByte<ECollisionChannel> Channel : Settings->CollisionChannels)
            {
                const int32 Value = Channel.GetIntValue();
                if (Value < FCollisionResponseContainer::NumChannels) Context.Channels.AddUnique(Value);
            }
        }
        const TArray<FPCGTaggedData> Inputs = Context.InputData.GetInputsByPin(PCGPinConstants::DefaultInputLabel());
        Context.MeshIndicesPerInput.SetNum(Inputs.Num());
        // Shared by all inputs, so a mesh used in two of them is loaded and tested once.
        TMap<FSoftObjectPath, int32> PathIndices;
        for (int32 InputIndex = 0; InputIndex < Inputs.Num(); ++InputIndex)
        {
            const UPCGPointData* Input = Cast<UPCGPointData>(Inputs[InputIndex].Data);
            if (!Input)
            {
                PCGLog::LogMessage(&Context, ELogVerbosity::Error, CollisionFilterInvalidInputText.ToString());
                continue;
            }
            // With no points or no channels nothing can be kept, so the index list stays empty and
            // no mesh is loaded.
            if (Input->GetNumPoints() == 0 || Context.Channels.IsEmpty()) continue;
            const UPCGMetadata* Metadata = Input->ConstMetadata();
            const FPCGMetadataAttribute<FSoftObjectPath>* Meshes =
                Metadata ? Metadata->GetConstTypedAttribute<FSoftObjectPath>(CollisionFilterMeshAttribute) : nullptr;
            if (!Meshes)
            {
                PCGLog::LogMessage(&Context, ELogVerbosity::Error, CollisionFilterInvalidMeshAttributeText.ToString());
                continue;
            }
            TArray<int32>& Indices = Context.MeshIndicesPerInput[InputIndex];
            Indices.Reserve(Input->GetNumPoints());
            for (const FPCGPoint& Point : Input->GetPoints())
            {
                // Point paths A, null, B, A give the indices 0, INDEX_NONE, 1, 0 and add only A
                // and B to MeshPaths.
                const FSoftObjectPath& Path = Meshes->GetValueFromItemKey(Point.MetadataEntry);
                if (Path.IsNull())
                {
                    Indices.Add(INDEX_NONE);
                    continue;
                }
                if (const int32* Known = PathIndices.Find(Path))
                {
                    Indices.Add(*Known);
                    continue;
                }
                const int32 NewIndex = Context.MeshPaths.Add(Path);
                PathIndices.Add(Path, NewIndex);
                Indices.Add(NewIndex);
            }
        }
    }
};
}

IMPLEMENT_CLASS(URZ_CollisionFilter)
    .Property("CollisionChannels", &ThisClass::CollisionChannels, CPF_Edit);

FPCGElementPtr URZ_CollisionFilter::CreateElement() const
{
    return MakeShared<FRZ_CollisionFilterElement>();
}

namespace RZCollisionFilter
{
// Judges the collision settings stored in the mesh asset, not those of a placed component. Without
// a body setup, or with an empty channel list, the answer is false.
bool MeshBlocksAnyChannel(const UStaticMesh& Mesh, const TArray<int32>& Channels)
{
    const UBodySetup* BodySetup = Mesh.GetBodySetup();
    if (!BodySetup) return false;
    const FBodyInstance& Body = BodySetup->DefaultInstance;
    const ECollisionEnabled::Type Mode = Body.GetCollisionEnabled();
    // A body can hold block responses while its collision is disabled, so the mode is tested
    // before the channels. Modes not listed here, such as ProbeOnly, count as not colliding.
    const bool bCollides = Mode == ECollisionEnabled::QueryOnly || Mode == ECollisionEnabled::PhysicsOnly ||
                           Mode == ECollisionEnabled::QueryAndPhysics || Mode == ECollisionEnabled::QueryAndProbe;
    if (!bCollides) return false;
    for (const int32 Channel : Channels)
    {
        if (Body.GetResponseToChannel(static_cast<ECollisionChannel>(Channel)) == ECR_Block) return true;
    }
    return false;
}
}
