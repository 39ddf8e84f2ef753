/*
 * Flattens nested microbiome assets into PCG attribute sets, so that a graph can read biomes,
 * assets, children and wildcards as plain entries. Four elements share a base that declares the
 * columns and then lets the subclass resolve the collections named in the input and append one
 * entry per record. Two smaller elements load the collection named by an input's first entry and
 * emit one property of it. ParentIndex and ChildIndex tie the outputs together by position, so the
 * asset, child and wildcard elements have to walk the assets in the same order.
 */
#include "PCG/RZ_MicroBiomeExtractionNodes.h"

#include "Metadata/PCGMetadata.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPath.h"
#include "VoxelAssets.h"

namespace
{
const FName ExtractInputPin(TEXT("InputData"));
const FName ExtractOutputPin(TEXT("OutputData"));
const FName ExtractIsWaterPin(TEXT("IsWaterBiome"));
// Default of the path columns. A null object is written explicitly as an unset path, so it does
// not read back as NoPathSupplied.
const FSoftObjectPath NoPathSupplied(TEXT("NoPathSupplied"));

FSoftObjectPath PathOf(const UObject* Object)
{
    return Object ? FSoftObjectPath(Object) : FSoftObjectPath();
}

// Writes the columns of one output entry; in declaring mode it only creates each column with its default.
class FEntryColumns
{
public:
    // Holds a reference, so the metadata has to outlive this writer.
    explicit FEntryColumns(UPCGMetadata& InMetadata) : Metadata(InMetadata) {}

    // Without a key, Column ignores the values it is given, so a default-constructed record can
    // run through the same Write function that fills real entries. Names, types and defaults are
    // thus listed once for both passes, and an input that yields no entries still gets its
    // columns.
    void Declare() { Key = INDEX_NONE; }
    // Later Column calls write to this entry until the next NewEntry, so finish one entry before
    // starting another.
    void NewEntry() { Key = Metadata.AddEntry(); }

    template <typename T>
    void Column(const TCHAR* Name, const T& Default, const T& Value)
    {
        // The same name comes through here while declaring and again for each entry, so its type
        // and default have to agree between calls. A null attribute is skipped without a message.
        FPCGMetadataAttribute<T>* Attribute = Metadata.CreateAttribute<T>(FName(Name), Default);
        if (Attribute && Key != INDEX_NONE) Attribute->SetValue(Key, Value);
    }
    void Float(const TCHAR* Name, float Default, float Value) { Column<float>(Name, Default, Value); }
    void Int(const TCHAR* Name, int32 Default, int32 Value) { Column<int32>(Name, Default, Value); }
    void Bool(const TCHAR* Name, bool Default, bool Value) { Column<bool>(Name, Default, Value); }
    void Path(const TCHAR* Name, const FSoftObjectPath& Value) { Column<FSoftObjectPath>(Name, NoPathSupplied, Value); }

private:
    UPCGMetadata& Metadata;
    // INDEX_NONE stands for declaring mode; otherwise this is the metadata key of the entry being
    // filled.
    int64 Key = INDEX_NONE;
};

// All three paths are written whatever AssetType.AssetType holds, and a null collection becomes an
// unset path, so the columns are the same for every entry.
void WriteCollectionPaths(FEntryColumns& Columns, const FWildcardAssetType& AssetType)
{
    Columns.Path(TEXT("Resources"), PathOf(AssetType.Resources.Get()));
    Columns.Path(TEXT("Assemblies"), PathOf(AssetType.Assemblies.Get()));
    Columns.Path(TEXT("Meshes"), PathOf(AssetType.Meshes.Get()));
}

// The rotation defaults come from the caller because they differ: roll for asset entries, yaw for
// child and wildcard entries. They set only the column default and do not replace a value held in
// Rotation.
void WriteRotation(FEntryColumns& Columns, const FRotation& Rotation, const FRotator& DefaultMin, const FRotator& DefaultMax)
{
    Columns.Bool(TEXT("AlignToTerrain"), false, Rotation.bAlignToTerrain);
    Columns.Column<FRotator>(TEXT("RandomRotationMin"), DefaultMin, Rotation.RandomRotationMin);
    Columns.Column<FRotator>(TEXT("RandomRotationMax"), DefaultMax, Rotation.RandomRotationMax);
}

// Asset, child and wildcard entries share these columns and differ only in the default noise
// scale: 8 for assets, 1 for the other two.
void WriteFiltering(FEntryColumns& Columns, const FFiltering& Filtering, float DefaultNoiseScale)
{
    Columns.Float(TEXT("SlopeFilterMin"), 0.0f, Filtering.SlopeFilterMin);
    Columns.Float(TEXT("SlopeFilterMax"), 1.0f, Filtering.SlopeFilterMax);
    Columns.Float(TEXT("KnockoutMin"), 0.0f, Filtering.KnockoutMin);
    Columns.Float(TEXT("KnockoutMax"), 1.0f, Filtering.KnockoutMax);
    Columns.Float(TEXT("SpatialNoiseMin"), 0.0f, Filtering.SpatialNoiseMin);
    Columns.Float(TEXT("SpatialNoiseMax"), 1.0f, Filtering.SpatialNoiseMax);
    Columns.Float(TEXT("SpatialNoiseScale"), DefaultNoiseScale, Filtering.SpatialNoiseScale);
}

// FRotator takes pitch, yaw, roll, so the pair spans yaw from -180 to 180 degrees, a full turn,
// and leaves pitch and roll at 0.
const FRotator YawRangeMin(0.0, -180.0, 0.0);
const FRotator YawRangeMax(0.0, 180.0, 0.0);

// VoxelMetadata is a separate argument because it comes from the data asset the biome points to,
// not from the biome record; Flatten has to load that asset first.
void WriteBiomeEntry(FEntryColumns& Columns, const FMicroBiomeData& Biome, const FSoftObjectPath& VoxelMetadata)
{
    Columns.Path(TEXT("VoxelMetadata"), VoxelMetadata);
    Columns.Int(TEXT("Amount"), 0, Biome.Amount);
    Columns.Bool(TEXT("UseTargetWorldHeight"), false, Biome.UseTargetWorldHeight);
    Columns.Float(TEXT("TargetWorldHeight"), 0.5f, Biome.TargetWorldHeight);
    Columns.Bool(TEXT("UseTargetDistanceFromStart"), false, Biome.UseTargetDistanceFromStart);
    Columns.Float(TEXT("TargetDistanceFromStart"), 1.0f, Biome.TargetDistanceFromStart);
    Columns.Float(TEXT("Spread"), 0.0f, Biome.Spread);
    Columns.Float(TEXT("SizeXMin"), 5000.0f, Biome.StampValues.SizeXMin);
    Columns.Float(TEXT("SizeXMax"), 10000.0f, Biome.StampValues.SizeXMax);
    Columns.Float(TEXT("SizeYMin"), 5000.0f, Biome.StampValues.SizeYMin);
    Columns.Float(TEXT("SizeYMax"), 10000.0f, Biome.StampValues.SizeYMax);
    Columns.Float(TEXT("NoiseAmplitude"), 1000.0f, Biome.StampValues.NoiseAmplitude);
    Columns.Float(TEXT("NoiseFeatureScale"), 2000.0f, Biome.StampValues.NoiseFeatureScale);
}

// Enabled is exported as a column and does not filter, so a disabled asset still takes an entry
// and keeps its place in the ParentIndex numbering.
void WriteAssetEntry(FEntryColumns& Columns, const FPCGMicroBiomeAssetCollectionData& Entry)
{
    Columns.Bool(TEXT("Enabled"), true, Entry.Enabled);
    Columns.Bool(TEXT("HasBounds"), true, Entry.HasBounds);
    // Enums leave as plain integers, so changing an enumerator's value changes the number a graph
    // receives.
    Columns.Int(TEXT("AssetType"), 0, static_cast<int32>(Entry.AssetType.AssetType));
    WriteCollectionPaths(Columns, Entry.AssetType);
    Columns.Int(TEXT("SizeCategory"), 2, static_cast<int32>(Entry.AssetType.SizeCategory));
    Columns.Float(TEXT("MinDistanceFromSelf"), 100.0f, Entry.Placement.MinDistanceFromSelf);
    Columns.Float(TEXT("HeightOffsetMin"), 0.0f, Entry.Placement.HeightOffsetMin);
    Columns.Float(TEXT("HeightOffsetMax"), 0.0f, Entry.Placement.HeightOffsetMax);
    Columns.Float(TEXT("CloseToCenterMin"), 0.0f, Entry.Placement.CloseToCenterMin);
    Columns.Float(TEXT("CloseToCenterMax"), 1.0f, Entry.Placement.CloseToCenterMax);
    // The defaults of these two columns are rolls, as stored graphs expect.
    WriteRotation(Columns, Entry.Rotation, FRotator(0.0, 0.0, -180.0), FRotator(0.0, 0.0, 180.0));
    WriteFiltering(Columns, Entry.Filtering, 8.0f);
    Columns.Bool(TEXT("UseMeshBounds"), true, Entry.UseMeshBounds);
    Columns.Bool(TEXT("OnWaterSurface"), false, Entry.OnWaterSurface);
    Columns.Column<FVector>(TEXT("CustomBoundsMin"), FVector(-1000.0, -1000.0, -1000.0), Entry.CustomBoundsMin);
    Columns.Column<FVector>(TEXT("CustomBoundsMax"), FVector(1000.0, 1000.0, 1000.0), Entry.CustomBoundsMax);
    Columns.Bool(TEXT("AffectedByOtherBounds"), true, Entry.AffectedByOtherBounds);
}

// Some columns share a name with the asset entries but not the default: HasBounds falls back to
// false here and to true there. Custom bounds are a single size here, not a minimum and maximum
// vector.
void WriteChildEntry(FEntryColumns& Columns, const FPCGChildEntry& Child, int32 ParentIndex)
{
    Columns.Int(TEXT("ChildAssetType"), 0, static_cast<int32>(Child.AssetType.AssetType));
    WriteCollectionPaths(Columns, Child.AssetType);
    Columns.Int(TEXT("SizeCategory"), 2, static_cast<int32>(Child.AssetType.SizeCategory));
    Columns.Float(TEXT("AssetRatio"), 0.5f, Child.Placement.AssetRatio);
    Columns.Float(TEXT("AssetSpawnRadius"), 500.0f, Child.Placement.AssetSpawnRadius);
    Columns.Float(TEXT("HeightOffsetMin"), 0.0f, Child.Placement.HeightOffsetMin);
    Columns.Float(TEXT("HeightOffsetMax"), 0.0f, Child.Placement.HeightOffsetMax);
    WriteRotation(Columns, Child.Rotation, YawRangeMin, YawRangeMax);
    WriteFiltering(Columns, Child.Filtering, 1.0f);
    Columns.Float(TEXT("DistanceFadeNoise"), 0.0f, Child.Filtering.DistanceFadeNoise);
    Columns.Int(TEXT("MaxChildAmount"), 0, Child.Filtering.MaxChildAmount);
    Columns.Bool(TEXT("HasBounds"), false, Child.HasBounds);
    Columns.Bool(TEXT("UseMeshBounds"), true, Child.UseMeshBounds);
    Columns.Bool(TEXT("OnWaterSurface"), false, Child.OnWaterSurface);
    Columns.Float(TEXT("CustomBoundsSize"), 30.0f, Child.CustomBoundsSize);
    Columns.Bool(TEXT("AffectedByOtherBounds"), true, Child.AffectedByOtherBounds);
    // Position of the owning asset in the flattened asset list, counted from 0; -1 is only the
    // column default.
    Columns.Int(TEXT("ParentIndex"), -1, ParentIndex);
}

// ParentIndex is set for each wildcard, while a ChildIndex of -1 marks one that belongs directly
// to the asset and not to one of its children.
void WriteWildcardEntry(FEntryColumns& Columns, const FPCGWildcardEntry& Wildcard, int32 ParentIndex, int32 ChildIndex)
{
    Columns.Int(TEXT("WildcardAssetType"), 0, static_cast<int32>(Wildcard.AssetType.AssetType));
    WriteCollectionPaths(Columns, Wildcard.AssetType);
    WriteRotation(Columns, Wildcard.Rotation, YawRangeMin, YawRangeMax);
    Columns.Float(TEXT("HeightOffsetMin"), 0.0f, Wildcard.Placement.HeightOffsetMin);
    Columns.Float(TEXT("HeightOffsetMax"), 0.0f, Wildcard.Placement.HeightOffsetMax);
    Columns.Int(TEXT("MaxWildcardAmount"), 0, Wildcard.Placement.MaxWildcardAmount);
    WriteFiltering(Columns, Wildcard.Filtering, 1.0f);
    Columns.Int(TEXT("ParentIndex"), -1, ParentIndex);
    Columns.Int(TEXT("ChildIndex"), -1, ChildIndex);
}

// The collections an input's column names, in entry order; entries that name no loaded collection
// of the class are reported and give nothing.
template <typename CollectionT>
TArray<const CollectionT*> ResolveCollections(const FPCGContext* Context, const UPCGMetadata& Metadata, FName Column)
{
    TArray<const CollectionT*> Collections;
    // A missing column is not treated as a failure: the caller loops over nothing, Flatten
    // succeeds, and the output set carries its columns without entries.
    if (!Metadata.HasAttribute(Column))
    {
        PCGLog::LogMessage(Context, ELogVerbosity::Warning, FString::Printf(TEXT("InputData has no '%s' column; it gives no entries."), *Column.ToString()));
        return Collections;
    }
    for (int64 Entry = 0; Entry < Metadata.GetNumEntries(); ++Entry)
    {
        const FString Path = RZPCGAttributes::ReadString(Metadata, Column, Entry).Get(FString());
        // ResolveObject finds only objects already in memory and does not load, so the collection
        // has to be loaded before this node runs. An empty path, an unloaded object and an object
        // of another class all end as null.
        const CollectionT* Collection = Path.IsEmpty() ? nullptr : Cast<CollectionT>(FSoftObjectPath(Path).ResolveObject());
        if (Collection)
        {
            // Skipped names leave no gap: if the second of three entries fails, the third lands at
            // index 1. A collection named twice is added twice, and its records are then flattened
            // twice.
            Collections.Add(Collection);
        }
        else
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Warning,
                               FString::Printf(TEXT("'%s' is not a loaded %s; it gives no entries."), *Path, CollectionT::StaticClassCppName()));
        }
    }
    return Collections;
}

// Runs Flatten for every input set into a new attribute set on "OutputData"; Flatten answers false to
// end the execution, and the set it was building is then left out.
class FFlattenMicroBiomeElement : public IPCGElement
{
protected:
    // Each subclass passes a default record to the same Write function that its Flatten uses,
    // which keeps the declared columns equal to the filled ones.
    virtual void DeclareColumns(FEntryColumns& Columns) const = 0;
    virtual bool Flatten(const FPCGContext* Context, const UPCGMetadata& Input, FEntryColumns& Columns) const = 0;

    // Returning true tells PCG that the element has finished, and this happens even when Flatten
    // gives up, so that failure shows only in the log and in the absent output. Sets from earlier
    // inputs stay in OutputData; later inputs are not processed.
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(ExtractInputPin))
        {
            const UPCGMetadata* Input = Item.Data ? Item.Data->ConstMetadata() : nullptr;
            // Data without metadata gives no output set at all, unlike an input with no usable
            // entries, which gives one with columns only.
            if (!Input) continue;
            UPCGParamData* Output = Context->NewData<UPCGParamData>();
            FEntryColumns Columns(*Output->MutableMetadata());
            Columns.Declare();
            DeclareColumns(Columns);
            if (!Flatten(Context, *Input, Columns)) return true;
            Context->OutputData.Add(Output, ExtractOutputPin);
        }
        return true;
    }
};

class FRZ_ExtractBiomeEntriesElement : public FFlattenMicroBiomeElement
{
protected:
    void DeclareColumns(FEntryColumns& Columns) const override { WriteBiomeEntry(Columns, FMicroBiomeData(), FSoftObjectPath()); }
    bool Flatten(const FPCGContext* Context, const UPCGMetadata& Input, FEntryColumns& Columns) const override
    {
        for (const URZ_MicroBiomeCollection* Collection : ResolveCollections<URZ_MicroBiomeCollection>(Context, Input, FName(TEXT("MicroBiomes"))))
        {
            for (const FMicroBiomeData& Biome : Collection->MicroBiomes)
            {
                // Loads the data asset on the spot if it is not in memory. A failed load stops the
                // whole node, while an asset of another class is only skipped with a warning and
                // the loop goes on.
                UObject* Loaded = Biome.MicroBiomeDataAsset.TryLoad();
                if (!Loaded)
                {
                    UE_LOG(LogPCG, Error, TEXT("Failed to resolve MicroBiomeDataAsset for MicroBiome %s"), *Biome.MicroBiomeDataAsset.GetAssetName());
                    return false;
                }
                const UPCGMicroBiomeDataCollection* Data = Cast<UPCGMicroBiomeDataCollection>(Loaded);
                if (!Data)
                {
                    PCGLog::LogMessage(Context, ELogVerbosity::Warning,
                                       FString::Printf(TEXT("'%s' is not a microbiome data collection; it gives no entry."), *Biome.MicroBiomeDataAsset.ToString()));
                    continue;
                }
                // Begun only after both checks, so a skipped biome leaves no entry filled with
                // defaults.
                Columns.NewEntry();
                WriteBiomeEntry(Columns, Biome, PathOf(Data->MicroBiomeMetaData.Get()));
            }
        }
        return true;
    }
};

class FRZ_ExtractAssetEntriesElement : public FFlattenMicroBiomeElement
{
protected:
    void DeclareColumns(FEntryColumns& Columns) const override { WriteAssetEntry(Columns, FPCGMicroBiomeAssetCollectionData()); }
    // Entry n written here is the asset that ParentIndex n means in the child and wildcard
    // outputs, as long as those nodes get the same input. A filter added to this loop would have
    // to be added to theirs as well, or the indices would point at the wrong assets.
    bool Flatten(const FPCGContext* Context, const UPCGMetadata& Input, FEntryColumns& Columns) const override
    {
        for (const UPCGMicroBiomeDataCollection* Collection : ResolveCollections<UPCGMicroBiomeDataCollection>(Context, Input, FName(TEXT("MicroBiomeData"))))
        {
            for (const FPCGMicroBiomeAssetCollectionData& Entry : Collection->MicroBiomeAssets)
            {
                Columns.NewEntry();
                WriteAssetEntry(Columns, Entry);
            }
        }
        return true;
    }
};

class FRZ_ExtractChildEntriesElement : public FFlattenMicroBiomeElement
{
protected:
    void DeclareColumns(FEntryColumns& Columns) const override { WriteChildEntry(Columns, FPCGChildEntry(), -1); }
    bool Flatten(const FPCGContext* Context, const UPCGMetadata& Input, FEntryColumns& Columns) const override
    {
        // Runs on across the collections of one input and restarts for the next input. With
        // collections of 2 and 3 assets, the first asset of the second collection gets 2, which is
        // its position in the asset output.
        int32 ParentIndex = 0;
        for (const UPCGMicroBiomeDataCollection* Collection : ResolveCollections<UPCGMicroBiomeDataCollection>(Context, Input, FName(TEXT("MicroBiomeData"))))
        {
            for (const FPCGMicroBiomeAssetCollectionData& Entry : Collection->MicroBiomeAssets)
            {
                for (const FPCGChildEntry& Child : Entry.ChildEntries)
                {
                    Columns.NewEntry();
                    WriteChildEntry(Columns, Child, ParentIndex);
                }
                // Counts each asset, including one without children, since that asset also takes
                // an entry in the asset output.
                ++ParentIndex;
            }
        }
        return true;
    }
};

class FRZ_ExtractWildcardEntriesElement : public FFlattenMicroBiomeElement
{
protected:
    void DeclareColumns(FEntryColumns& Columns) const override { WriteWildcardEntry(Columns, FPCGWildcardEntry(), -1, -1); }
    bool Flatten(const FPCGContext* Context, const UPCGMetadata& Input, FEntryColumns& Columns) const override
    {
        // Has to be counted exactly as in the child element, so that one number means the same
        // asset in both outputs.
        int32 ParentIndex = 0;
        for (const UPCGMicroBiomeDataCollection* Collection : ResolveCollections<UPCGMicroBiomeDataCollection>(Context, Input, FName(TEXT("MicroBiomeData"))))
        {
            for (const FPCGMicroBiomeAssetCollectionData& Entry : Collection->MicroBiomeAssets)
            {
                for (const FPCGWildcardEntry& Wildcard : Entry.WildcardEntries)
                {
                    Columns.NewEntry();
                    WriteWildcardEntry(Columns, Wildcard, ParentIndex, -1);
                }
                // ChildIndex restarts for each asset, so it is a position within the parent's
                // ChildEntries and not an entry number of the child output. If asset 0 has two
                // children and asset 1 has one, a wildcard of that last child gets ParentIndex 1
                // and ChildIndex 0, although the child itself is entry 2 of the child output.
                for (int32 ChildIndex = 0; ChildIndex < Entry.ChildEntries.Num(); ++ChildIndex)
                {
                    for (const FPCGWildcardEntry& Wildcard : Entry.ChildEntries[ChildIndex].WildcardEntries)
                    {
                        Columns.NewEntry();
                        WriteWildcardEntry(Columns, Wildcard, ParentIndex, ChildIndex);
                    }
                }
                // Advances once per asset, after both its own wildcards and those of its children
                // have been written with the same number.
                ++ParentIndex;
            }
        }
        return true;
    }
};

// The microbiome data collection named by the first entry of a column; an error and none otherwise.
const UPCGMicroBiomeDataCollection* LoadNamedCollection(const FPCGContext* Context, const UPCGMetadata& Input, const FString& AttributeName)
{
    const FName Column(*AttributeName);
    if (!Input.HasAttribute(Column))
    {
        PCGLog::LogMessage(Context, ELogVerbosity::Error, AttributeName);
        return nullptr;
    }
    // Further entries of the column are ignored. Unlike ResolveCollections, the TryLoad below
    // brings the asset into memory when it is not there yet.
    const FString Path = RZPCGAttributes::ReadString(Input, Column, 0).Get(FString());
    const UPCGMicroBiomeDataCollection* Collection = Path.IsEmpty() ? nullptr : Cast<UPCGMicroBiomeDataCollection>(FSoftObjectPath(Path).TryLoad());
    // An empty path, a failed load and an asset of another class all arrive here, and the message
    // is the bare path.
    if (!Collection) PCGLog::LogMessage(Context, ELogVerbosity::Error, Path);
    return Collection;
}

// Common body of the two single-property nodes. Write receives the metadata of a new output set
// and has to create both the attribute and the entry. SettingsT needs an AttributeName member, and
// the pin is a parameter because the two nodes name theirs differently.
template <typename SettingsT, typename WriteT>
bool ExtractCollectionProperty(FPCGContext* Context, FName OutputPin, WriteT&& Write)
{
    const SettingsT* Settings = Context->GetInputSettings<SettingsT>();
    // Microbiome_List applies only when there is no settings object; otherwise the settings' own
    // AttributeName is used, whatever it holds.
    const FString AttributeName = Settings ? Settings->AttributeName : FString(TEXT("Microbiome_List"));
    for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(ExtractInputPin))
    {
        const UPCGMetadata* Input = Item.Data ? Item.Data->ConstMetadata() : nullptr;
        if (!Input) continue;
        const UPCGMicroBiomeDataCollection* Collection = LoadNamedCollection(Context, *Input, AttributeName);
        // The first input whose collection cannot be found ends the node, while sets already added
        // for earlier inputs are kept.
        if (!Collection) return true;
        UPCGParamData* Output = Context->NewData<UPCGParamData>();
        Write(*Output->MutableMetadata(), *Collection);
        Context->OutputData.Add(Output, OutputPin);
    }
    return true;
}

class FRZ_ExtractBiomeMetadataNameElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        return ExtractCollectionProperty<URZ_ExtractBiomeMetadataName>(Context, ExtractOutputPin, [](UPCGMetadata& Metadata, const UPCGMicroBiomeDataCollection& Collection) {
            // Takes only the asset name from the object path, so /Game/Biomes/Swamp.Swamp gives
            // Swamp. Without metadata an empty name is written as a real value, so NoNameSupplied
            // does not take its place.
            const FString Name = Collection.MicroBiomeMetaData ? FSoftObjectPath(Collection.MicroBiomeMetaData.Get()).GetAssetName() : FString();
            Metadata.CreateAttribute<FString>(FName(TEXT("MicrobiomeMetadataName")), FString(TEXT("NoNameSupplied")))->SetValue(Metadata.AddEntry(), Name);
        });
    }
};

class FRZ_ExtractIsWaterBiomeElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        return ExtractCollectionProperty<URZ_ExtractIsWaterBiome>(Context, ExtractIsWaterPin, [](UPCGMetadata& Metadata, const UPCGMicroBiomeDataCollection& Collection) {
            // The entry is added for false as well as true, so each resolved input gives a set
            // with exactly one entry.
            Metadata.CreateAttribute<bool>(FName(TEXT("IsWaterBiome")), false)->SetValue(Metadata.AddEntry(), Collection.IsWaterBiome);
        });
    }
};

// One connection can still carry several data items, which is why the elements loop over the pin's
// inputs.
TArray<FPCGPinProperties> ExtractInputPins()
{
    return {RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Param, ExtractInputPin)};
}

TArray<FPCGPinProperties> ExtractOutputPins()
{
    return {FPCGPinProperties(ExtractOutputPin, EPCGDataType::Param)};
}
}

// Defines the three overrides each settings class needs. It is used outside the unnamed namespace
// because these are members of classes declared in the header, while the element types stay local
// to this file. OutputPins is an expression pasted into the function body, so it is evaluated on
// each call.
#define TW_MICROBIOME_EXTRACTION_NODE(Settings, Element, OutputPins)                        \
    TArray<FPCGPinProperties> Settings::InputPinProperties() const { return ExtractInputPins(); } \
    TArray<FPCGPinProperties> Settings::OutputPinProperties() const { return OutputPins; }     \
    FPCGElementPtr Settings::CreateElement() const { return MakeShared<Element>(); }

TW_MICROBIOME_EXTRACTION_NODE(URZ_ExtractBiomeEntries, FRZ_ExtractBiomeEntriesElement, ExtractOutputPins())
TW_MICROBIOME_EXTRACTION_NODE(URZ_ExtractAssetEntries, FRZ_ExtractAssetEntriesElement, ExtractOutputPins())
TW_MICROBIOME_EXTRACTION_NODE(URZ_ExtractChildEntries, FRZ_ExtractChildEntriesElement, ExtractOutputPins())
TW_MICROBIOME_EXTRACTION_NODE(URZ_ExtractWildcardEntries, FRZ_ExtractWildcardEntriesElement, ExtractOutputPins())
TW_MICROBIOME_EXTRACTION_NODE(URZ_ExtractBiomeMetadataName, FRZ_ExtractBiomeMetadataNameElement, ExtractOutputPins())
TW_MICROBIOME_EXTRACTION_NODE(URZ_ExtractIsWaterBiome, FRZ_ExtractIsWaterBiomeElement,
                              (TArray<FPCGPinProperties>{FPCGPinProperties(ExtractIsWaterPin, EPCGDataType::Param)}))
#undef TW_MICROBIOME_EXTRACTION_NODE

IMPLEMENT_CLASS(URZ_ExtractBiomeEntries);
IMPLEMENT_CLASS(URZ_ExtractAssetEntries);
IMPLEMENT_CLASS(URZ_ExtractChildEntries);
IMPLEMENT_CLASS(URZ_ExtractWildcardEntries);
// AttributeName is registered as editable on this node and the next, the two that let the user
// choose the input column. The other four read a fixed one: MicroBiomes for biome entries,
// MicroBiomeData for the rest.
IMPLEMENT_CLASS(URZ_ExtractBiomeMetadataName).Property("AttributeName", &ThisClass::AttributeName, CPF_Edit);
IMPLEMENT_CLASS(URZ_ExtractIsWaterBiome).Property("AttributeName", &ThisClass::AttributeName, CPF_Edit);
