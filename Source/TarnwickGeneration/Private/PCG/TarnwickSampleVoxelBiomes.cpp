/*
 * Writes one float attribute per voxel biome onto copies of the input points, sampled from the
 * voxel terrain at each point's location. The settings object supplies the layer and creates the
 * element; the element finds the voxel world through the layer's stack, queries all positions of
 * an input in one call and spreads the results over the attributes. With no terrain to ask, the
 * inputs pass through unchanged.
 */
#include "PCG/TarnwickSampleVoxelBiomes.h"

#include "Elements/PCGPointInputs.h"
#include "Metadata/PCGMetadata.h"
#include "PCGData.h"
#include "PCGPoint.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelSubsystem.h"
#include "VoxelTerrain.h"
#include "VoxelWorld.h"

namespace
{
class FTarnwickSampleVoxelBiomesElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const UTarnwickSampleVoxelBiomesSettings* Settings = Context->GetInputSettings<UTarnwickSampleVoxelBiomesSettings>();
        const UVoxelSubsystem* Voxel = UVoxelSubsystem::Get(Context->GetWorld());
        // Any missing link in this chain leaves Terrain null, so the check below also vouches for
        // Settings and VoxelWorld in the rest of the method.
        const AVoxelWorld* VoxelWorld = Settings && Voxel ? Voxel->FindVoxelWorld(Settings->Layer.Stack.Get()) : nullptr;
        const TSharedPtr<const FVoxelTerrain> Terrain = VoxelWorld ? VoxelWorld->GetTerrain() : nullptr;
        if (!Terrain)
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Warning, TEXT("No voxel world with a runtime to sample biomes from"));
            for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(PCGPinConstants::DefaultInputLabel()))
            {
                Context->OutputData.Add(Item.Data, PCGPinConstants::DefaultOutputLabel(), Item.Tags);
            }
            // Returning true counts the element as done: later nodes still receive the points,
            // just without biome attributes.
            return true;
        }

        TArray<const UVoxelMetadata*> Biomes;
        for (const TObjectPtr<UVoxelFloatMetadata>& Biome : VoxelWorld->Biomes)
        {
            // A biome listed twice is queried once. From here on, a biome's index in this array
            // identifies it in Attributes too.
            if (IsValid(Biome.Get())) Biomes.AddUnique(Biome.Get());
        }
        const UVoxelLayer* Layer = Settings->Layer.Layer.Get();

        PCGPointInputs::ForEachPointInput(Context, [&](const UPCGPointData& Input, TArray<FPCGPoint>& Points, UPCGPointData& Output)
        {
            UPCGMetadata* Metadata = Output.MutableMetadata();
            Points = Input.GetPoints();
            // One attribute per biome; a name already taken by an attribute of another type is left alone.
            TArray<FPCGMetadataAttribute<float>*> Attributes;
            for (const UVoxelMetadata* Biome : Biomes)
            {
                FPCGMetadataAttribute<float>* Attribute = Metadata->CreateAttribute<float>(Biome->GetFName(), 0.0f);
                if (!Attribute)
                {
                    PCGLog::LogMessage(Context, ELogVerbosity::Warning,
                                       FString::Printf(TEXT("Attribute '%s' exists with another type; the biome is not sampled"),
                                                       *Biome->GetName()));
                }
                // The null is stored as well, so that both arrays stay parallel: if the second of
                // three biomes is refused, index 2 must still mean the third.
                Attributes.Add(Attribute);
            }

            TArray<FVector> Positions;
            Positions.Reserve(Points.Num());
            for (const FPCGPoint& Point : Points) Positions.Add(Point.Transform.GetLocation());
            // Positions were added in point order, so result Index belongs to Points[Index].
            const FVoxelQueryResults Results = Terrain->Query(Layer, Positions, Biomes, 0.0);

            for (int32 Index = 0; Index < Points.Num(); ++Index)
            {
                FPCGPoint& Point = Points[Index];
                // A negative entry means that the point has no metadata row yet, and SetValue
                // needs one to write to.
                if (Point.MetadataEntry < 0) Point.MetadataEntry = Metadata->AddEntry();
                for (int32 BiomeIndex = 0; BiomeIndex < Biomes.Num(); ++BiomeIndex)
                {
                    if (!Attributes[BiomeIndex]) continue;
                    // No results when the layer is not in the terrain's stack.
                    const FVoxelMetadataValue* Value = Index < Results.Num() ? Results.MetadataToValue(Index).Find(Biomes[BiomeIndex]) : nullptr;
                    // A biome without a value at this position is written as 0, the same as the
                    // attribute's default.
                    Attributes[BiomeIndex]->SetValue(Point.MetadataEntry, Value ? Value->GetFloat() : 0.0f);
                }
            }
        });
        return true;
    }
};
}

FPCGElementPtr UTarnwickSampleVoxelBiomesSettings::CreateElement() const
{
    return MakeShared<FTarnwickSampleVoxelBiomesElement>();
}

IMPLEMENT_CLASS(UTarnwickSampleVoxelBiomesSettings)
    .Property("Layer", &ThisClass::Layer, CPF_Edit);
