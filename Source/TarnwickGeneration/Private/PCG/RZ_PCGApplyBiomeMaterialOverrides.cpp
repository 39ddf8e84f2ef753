/*
 * Writes three material override paths onto each point, chosen by a biome for the mesh that the
 * point names. Preparation has two loading stages that share one context: the biome collection is
 * loaded and its material pairs become a map, then the meshes are loaded so that their slot
 * materials can be looked up. Execution duplicates each valid point input and fills the attributes
 * from a cache per mesh. It works only if preparation set its flag, so a failed biome read gives
 * no output, whereas an absent biome gives points with empty overrides.
 */
#include "PCG/RZ_PCGApplyBiomeMaterialOverrides.h"

#include "Engine/StaticMesh.h"
#include "Internationalization/Text.h"
#include "Materials/MaterialInterface.h"
#include "Metadata/PCGMetadata.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "PCGAsyncLoadingContext.h"
#include "PCGCommon.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPath.h"

#include <algorithm>
#include <array>

namespace
{
const FName OverridePointsPin(TEXT("Points"));
const FName OverrideBiomePin(TEXT("Biome"));
const FName OverrideOutputPin(TEXT("Out"));
const FName OverrideMeshAttribute(TEXT("Mesh"));
constexpr int32 NumOverrideSlots = 3;
const FName OverrideAttributes[NumOverrideSlots] = {FName(TEXT("MaterialOverride0")), FName(TEXT("MaterialOverride1")),
                                                   FName(TEXT("MaterialOverride2"))};

const FText OverrideInvalidBiomeInputText =
    NSLOCTEXT("RZ_PCGApplyBiomeMaterialOverrides", "InvalidBiomeInput", "Expected one attribute set on the Biome pin.");
const FText OverrideInvalidBiomeMetadataText =
    NSLOCTEXT("RZ_PCGApplyBiomeMaterialOverrides", "InvalidBiomeMetadata", "Cannot access rows in the Biome attribute set.");
const FText OverrideInvalidBiomeRowCountText = NSLOCTEXT("RZ_PCGApplyBiomeMaterialOverrides", "InvalidBiomeRowCount",
                                                         "Expected exactly one biome soft object path in attribute '{0}'.");
const FText OverrideInvalidBiomeAttributeText =
    NSLOCTEXT("RZ_PCGApplyBiomeMaterialOverrides", "InvalidBiomeAttribute", "Cannot access attribute '{0}'.");
const FText OverrideInvalidBiomeAssetText =
    NSLOCTEXT("RZ_PCGApplyBiomeMaterialOverrides", "InvalidBiomeAsset", "Could not load micro biome data collection '{0}'.");
const FText OverrideInvalidPointsText =
    NSLOCTEXT("RZ_PCGApplyBiomeMaterialOverrides", "InvalidPoints", "Expected point data with metadata on the Points pin.");
const FText OverrideInvalidMeshAttributeText =
    NSLOCTEXT("RZ_PCGApplyBiomeMaterialOverrides", "InvalidMeshAttribute", "Points must have a Mesh attribute of type Soft Object Path.");
const FText OverrideInvalidMeshText = NSLOCTEXT("RZ_PCGApplyBiomeMaterialOverrides", "InvalidMesh",
                                                "Could not load static mesh '{0}'; leaving its material overrides empty.");

using FSlotOverrides = std::array<FSoftObjectPath, NumOverrideSlots>;

// Carries the state between repeated calls of PrepareDataInternal. The inherited loading state
// serves the biome collection and MeshLoader serves the meshes, so each stage can be polled on its
// own.
struct FRZ_ApplyBiomeMaterialOverridesContext : public FPCGContext, public IPCGAsyncLoadingContext
{
    FPCGAsyncLoadState MeshLoader;
    FSoftObjectPath BiomePath;
    // Maps the path of an original material to its replacement; empty when there is no biome or it
    // lists no usable pair.
    TMap<FSoftObjectPath, FSoftObjectPath> OverrideMap;
    // Tells "ready, perhaps with nothing to override" apart from "gave up", since
    // PrepareDataInternal returns true in both cases.
    bool bDataPrepared = false;
};

// Null covers missing metadata as well as a Mesh attribute that is absent or of another type, so
// callers need a single test.
const FPCGMetadataAttribute<FSoftObjectPath>* FindMeshAttribute(const UPCGPointData& Points)
{
    const UPCGMetadata* Metadata = Points.ConstMetadata();
    return Metadata ? Metadata->GetConstTypedAttribute<FSoftObjectPath>(OverrideMeshAttribute) : nullptr;
}

void LogOverrideProblem(const FPCGContext& Context, ELogVerbosity::Type Verbosity, const FText& Pattern, const FString& Argument)
{
    PCGLog::LogMessage(&Context, Verbosity, FText::Format(Pattern, FText::FromString(Argument)).ToString());
}

class FRZ_PCGApplyBiomeMaterialOverridesElement : public IPCGElement
{
public:
    // Both stages cast their context to this type without a check, so this is the type that must
    // be created.
    TUniquePtr<FPCGContext> CreateContext() const override { return MakeUnique<FRZ_ApplyBiomeMaterialOverridesContext>(); }

protected:
    // A false result means that a load is still pending and the method has to be called again.
    // Each step therefore looks first at what an earlier call has already requested, and resumes
    // from there.
    bool PrepareDataInternal(FPCGContext* InContext) const override
    {
        FRZ_ApplyBiomeMaterialOverridesContext& Context = static_cast<FRZ_ApplyBiomeMaterialOverridesContext&>(*InContext);
        if (!Context.WasLoadRequested())
        {
            if (!ReadBiome(Context)) return true;
            // Having no biome is a valid setup: the map stays empty and execution writes empty
            // paths.
            if (Context.BiomePath.IsNull())
            {
                Context.bDataPrepared = true;
                return true;
            }
            if (!Context.RequestResourceLoad(&Context, {Context.BiomePath})) return false;
        }
        else if (!Context.GetLoadState().IsLoadComplete() && !Context.RequestResourceLoad(&Context, {}))
        {
            // The poll passes no new path, because an earlier call already requested the biome.
            return false;
        }

        // Once the meshes have been requested the map is complete, so later calls stop here and do
        // not build it again.
        if (Context.MeshLoader.WasLoadRequested())
        {
            if (!Context.MeshLoader.RequestLoad({})) return false;
            Context.bDataPrepared = true;
            return true;
        }
        const UPCGMicroBiomeDataCollection* Biome = Cast<UPCGMicroBiomeDataCollection>(Context.GetLoadState().GetLoadedObject(Context.BiomePath));
        if (!Biome)
        {
            LogOverrideProblem(Context, ELogVerbosity::Error, OverrideInvalidBiomeAssetText, Context.BiomePath.ToString());
            return true;
        }
        for (const FRZ_PCGBiomeMaterialOverride& Entry : Biome->BiomeMaterialOverrides)
        {
            // The first entry for an original material wins: with A to B followed by A to C, A
            // maps to B. An entry whose override is null is still stored, and it leaves the
            // matching slots empty.
            if (!Entry.OriginalMaterial.IsNull() && !Context.OverrideMap.Contains(Entry.OriginalMaterial))
            {
                Context.OverrideMap.Add(Entry.OriginalMaterial, Entry.OverrideMaterial);
            }
        }
        TArray<FSoftObjectPath> MeshPaths;
        // Without pairs there is nothing to look up on a mesh, so no mesh path is gathered.
        if (!Context.OverrideMap.IsEmpty())
        {
            TSet<FSoftObjectPath> Seen;
            for (const FPCGTaggedData& Item : Context.InputData.GetInputsByPin(OverridePointsPin))
            {
                const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data);
                // Unsuitable inputs are passed over silently here; ExecuteInternal visits them
                // again and logs the error once.
                const FPCGMetadataAttribute<FSoftObjectPath>* Meshes = Points && Points->GetNumPoints() > 0 ? FindMeshAttribute(*Points) : nullptr;
                if (!Meshes) continue;
                for (const FPCGPoint& Point : Points->GetPoints())
                {
                    const FSoftObjectPath& Path = Meshes->GetValueFromItemKey(Point.MetadataEntry);
                    // Many points tend to name the same mesh, so each path is requested a single
                    // time.
                    if (Path.IsNull() || Seen.Contains(Path)) continue;
                    Seen.Add(Path);
                    MeshPaths.Add(Path);
                }
            }
        }
        if (!Context.MeshLoader.RequestLoad(MoveTemp(MeshPaths))) return false;
        Context.bDataPrepared = true;
        return true;
    }

    bool ExecuteInternal(FPCGContext* InContext) const override
    {
        FRZ_ApplyBiomeMaterialOverridesContext& Context = static_cast<FRZ_ApplyBiomeMaterialOverridesContext&>(*InContext);
        if (!Context.bDataPrepared) return true;
        TMap<FSoftObjectPath, FSlotOverrides> Cache;
        for (const FPCGTaggedData& Item : Context.InputData.GetInputsByPin(OverridePointsPin))
        {
            const UPCGPointData* Input = Cast<UPCGPointData>(Item.Data);
            if (!Input || !Input->ConstMetadata())
            {
                PCGLog::LogMessage(&Context, ELogVerbosity::Error, OverrideInvalidPointsText.ToString());
                continue;
            }
            const FPCGMetadataAttribute<FSoftObjectPath>* InputMeshes = FindMeshAttribute(*Input);
            // An input without points may lack the Mesh attribute, since nothing will be read from
            // it. It still goes to the output with the three attributes added.
            if (!InputMeshes && Input->GetNumPoints() > 0)
            {
                PCGLog::LogMessage(&Context, ELogVerbosity::Error, OverrideInvalidMeshAttributeText.ToString());
                continue;
            }
            // The edits go into a duplicate because other nodes may read the same input data. The
            // source component becomes its outer, or the transient package when there is no
            // component.
            UPCGPointData* Output = Cast<UPCGPointData>(Input->DuplicateData(Context.SourceComponent.Get() ? static_cast<UObject*>(Context.SourceComponent.Get()) : GetTransientPackage()));
            UPCGMetadata* Metadata = Output->MutableMetadata();
            FPCGMetadataAttribute<FSoftObjectPath>* Attributes[NumOverrideSlots];
            for (int32 Slot = 0; Slot < NumOverrideSlots; ++Slot)
            {
                Attributes[Slot] = Metadata->CreateAttribute<FSoftObjectPath>(OverrideAttributes[Slot], FSoftObjectPath());
                if (!Attributes[Slot])
                {
                    // An attribute of that name but another type: it is replaced.
                    Metadata->DeleteAttribute(OverrideAttributes[Slot]);
                    Attributes[Slot] = Metadata->CreateAttribute<FSoftObjectPath>(OverrideAttributes[Slot], FSoftObjectPath());
                }
            }
            if (Output->GetNumPoints() > 0)
            {
                // Looked up again on the duplicate, whose points are read against its own metadata
                // and not against that of the input.
                const FPCGMetadataAttribute<FSoftObjectPath>* Meshes = Metadata->GetConstTypedAttribute<FSoftObjectPath>(OverrideMeshAttribute);
                for (FPCGPoint& Point : Output->GetMutablePoints())
                {
                    const FSoftObjectPath Path = Meshes->GetValueFromItemKey(Point.MetadataEntry);
                    // The reference points into the cache, where the next insertion may move the
                    // element, so it is used up within this iteration.
                    const FSlotOverrides& Overrides = OverridesOf(Context, Cache, Path);
                    // A negative key means that the point has no row to write to. The mesh is read
                    // first, while the old key is still in place. Points that share a row also
                    // share its mesh, so writing the row again stores the same values.
                    if (Point.MetadataEntry < 0) Point.MetadataEntry = Metadata->AddEntry();
                    for (int32 Slot = 0; Slot < NumOverrideSlots; ++Slot) Attributes[Slot]->SetValue(Point.MetadataEntry, Overrides[Slot]);
                }
            }
            Context.OutputData.TaggedData.Add(FPCGTaggedData{Output, Item.Tags, OverrideOutputPin});
        }
        return true;
    }

private:
    // Reads the collection path from "Biome"; false (the node then outputs nothing) after an error.
    static bool ReadBiome(FRZ_ApplyBiomeMaterialOverridesContext& Context)
    {
        bool bAnyPoints = false;
        for (const FPCGTaggedData& Item : Context.InputData.GetInputsByPin(OverridePointsPin))
        {
            const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data);
            // Data of another type counts as present, so that ExecuteInternal is reached and
            // reports it. When there are only empty point sets the result is false without an
            // error, and the node outputs nothing.
            if (!Points || Points->GetNumPoints() > 0)
            {
                bAnyPoints = true;
                break;
            }
        }
        if (!bAnyPoints) return false;

        const TArray<FPCGTaggedData> Biomes = Context.InputData.GetInputsByPin(OverrideBiomePin);
        // An empty Biome pin leaves BiomePath null, which the caller takes as nothing to override.
        if (Biomes.IsEmpty()) return true;
        const UPCGParamData* Set = Biomes.Num() == 1 ? Cast<UPCGParamData>(Biomes[0].Data) : nullptr;
        if (!Set)
        {
            PCGLog::LogMessage(&Context, ELogVerbosity::Error, OverrideInvalidBiomeInputText.ToString());
            return false;
        }
        const URZ_PCGApplyBiomeMaterialOverrides* Settings = Context.GetInputSettings<URZ_PCGApplyBiomeMaterialOverrides>();
        const FName Attribute = Settings ? Settings->BiomeAttributeName : FName(TEXT("MicroBiomeData"));
        const UPCGMetadata* Metadata = Set->ConstMetadata();
        if (!Metadata)
        {
            PCGLog::LogMessage(&Context, ELogVerbosity::Error, OverrideInvalidBiomeMetadataText.ToString());
            return false;
        }
        // A set without rows is treated like an absent biome. Several rows are an error, because
        // nothing says which collection should apply.
        if (Metadata->GetNumEntries() == 0) return true;
        if (Metadata->GetNumEntries() > 1)
        {
            LogOverrideProblem(Context, ELogVerbosity::Error, OverrideInvalidBiomeRowCountText, Attribute.ToString());
            return false;
        }
        const TOptional<FString> Path = RZPCGAttributes::ReadString(*Metadata, Attribute, 0);
        if (!Path)
        {
            LogOverrideProblem(Context, ELogVerbosity::Error, OverrideInvalidBiomeAttributeText, Attribute.ToString());
            return false;
        }
        Context.BiomePath = FSoftObjectPath(*Path);
        return true;
    }

    // The three overrides of a mesh, worked out once per path.
    static const FSlotOverrides& OverridesOf(const FRZ_ApplyBiomeMaterialOverridesContext& Context, TMap<FSoftObjectPath, FSlotOverrides>& Cache,
                                             const FSoftObjectPath& Path)
    {
        if (const FSlotOverrides* Known = Cache.Find(Path)) return *Known;
        // The entry is stored before anything can fail, so a mesh that did not load is warned
        // about once and not for each of its points.
        FSlotOverrides& Overrides = Cache.Add(Path, FSlotOverrides{});
        if (Context.OverrideMap.IsEmpty() || Path.IsNull()) return Overrides;
        const UStaticMesh* Mesh = Cast<UStaticMesh>(Context.MeshLoader.GetLoadedObject(Path));
        if (!Mesh)
        {
            LogOverrideProblem(Context, ELogVerbosity::Warning, OverrideInvalidMeshText, Path.ToString());
            return Overrides;
        }
        // Keeps the index within both the mesh and the array. A mesh with five materials has its
        // first three checked; one with two leaves Overrides[2] empty.
        const int32 NumSlots = std::min(NumOverrideSlots, Mesh->GetStaticMaterials().Num());
        for (int32 Slot = 0; Slot < NumSlots; ++Slot)
        {
            const UMaterialInterface* Material = Mesh->GetMaterial(Slot);
            if (!Material) continue;
            // Materials are matched by path. One without a pair leaves an empty path in its slot,
            // not the path of the original material.
            if (const FSoftObjectPath* Override = Context.OverrideMap.Find(FSoftObjectPath(Material))) Overrides[Slot] = *Override;
        }
        return Overrides;
    }
};
}

// Makes the attribute name editable; ReadBiome takes it from the settings of the node.
IMPLEMENT_CLASS(URZ_PCGApplyBiomeMaterialOverrides)
    .Property("BiomeAttributeName", &ThisClass::BiomeAttributeName, CPF_Edit);

TArray<FPCGPinProperties> URZ_PCGApplyBiomeMaterialOverrides::InputPinProperties() const
{
    FPCGPinProperties Points(OverridePointsPin, EPCGDataType::Point);
    Points.SetRequiredPin();
    // Biome is not marked as required, in keeping with ReadBiome accepting an empty pin. The last
    // argument declares that the pin does not take multiple data sets.
    return {Points, FPCGPinProperties(OverrideBiomePin, EPCGDataType::Param, true, false)};
}

TArray<FPCGPinProperties> URZ_PCGApplyBiomeMaterialOverrides::OutputPinProperties() const
{
    return {FPCGPinProperties(OverrideOutputPin, EPCGDataType::Point)};
}

FPCGElementPtr URZ_PCGApplyBiomeMaterialOverrides::CreateElement() const
{
    return MakeShared<FRZ_PCGApplyBiomeMaterialOverridesElement>();
}
