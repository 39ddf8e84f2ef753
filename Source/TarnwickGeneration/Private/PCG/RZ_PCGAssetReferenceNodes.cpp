/*
 * Implements two PCG nodes that work on soft object paths. The first swaps the assets in its
 * parameter data for versioned copies under /Game/Versioning, choosing the version by the grid
 * cell being generated, so that a cell with a recorded version keeps using that version's assets.
 * The second reads a path from an attribute and outputs the bare asset name. The settings classes
 * at the end declare the pins and create the elements; the elements deal with the graph context
 * and leave the path work to the RZSnapshotAssets functions.
 */
#include "PCG/RZ_PCGAssetReferenceNodes.h"

#include "Engine/World.h"
#include "PCG/RZ_PCGSaveComponent.h"
#include "GameFramework/GameStateBase.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "PCGPartitionActor.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_SaveSettings.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPath.h"

namespace
{
// Pin declaration and element share these names, because GetInputsByPin finds data by label: a
// label changed on one side alone would leave the node without input.
const FName SnapshotNameInputPin(TEXT("InputData"));
const FName SnapshotNameOutputPin(TEXT("OutputData"));

// Whether an asset exists at the path: in memory, or loadable from the content.
bool SnapshotAssetExists(const FString& Path)
{
    const FSoftObjectPath Object(Path);
    // An object already in memory answers without a load; otherwise TryLoad loads it
    // synchronously, so a first check can stall the calling thread.
    return Object.ResolveObject() != nullptr || Object.TryLoad() != nullptr;
}

class FRZ_GetSnapshotAssetsElement : public IPCGElement
{
    // The version the cell was first generated under; a cell generated for the first time takes the
    // current one, which the server records for it (clients never add records).
    static int32 CellSaveVersion(const APCGPartitionActor& Partition)
    {
        const UWorld* World = Partition.GetWorld();
        const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
        URZ_PCGSaveComponent* Save = GameState ? GameState->FindComponentByClass<URZ_PCGSaveComponent>() : nullptr;
        const FIntVector Coordinates = Partition.GetGridCoord();
        if (Save)
        {
            // A record wins over the current version: a cell recorded under 1200 still returns
            // 1200 when the current version is 1300.
            if (const FRZ_PCGPartitionSaveVersion* Recorded = Save->FindPartitionSaveVersion(Coordinates)) return Recorded->SaveVersion.Version;
        }
        const FRZ_SaveVersionInfo Current = URZ_SaveSettings::Get()->GetCurrentSaveVersion();
        const AActor* Owner = Save ? Save->GetOwner() : nullptr;
        // Save is null when the world, its game state or the component is absent; the current
        // version is then used and nothing is recorded.
        if (Owner && Owner->HasAuthority()) Save->AddPartitionSaveVersion(Coordinates, Current);
        return Current.Version;
    }

protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("FRZ_GetMicrobiomesSettingsElement::ExecuteInternal");
        const UPCGComponent* Component = Context->SourceComponent.Get();
        const APCGPartitionActor* Partition = Component ? Cast<APCGPartitionActor>(Component->GetOwner()) : nullptr;
        // The version lookup needs the partition actor's grid coordinates, so a component with any
        // other owner ends here, finished and without output.
        if (!Partition)
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Failed to get Partition Actor from Source Component in FRZ_GetSnapshotAssetsElement::ExecuteInternal"));
            return true;
        }
        const int32 Version = CellSaveVersion(*Partition);

        TArray<FPCGTaggedData> Items;
        if (const UPCGSettings* Settings = Context->Settings)
        {
            for (const FPCGPinProperties& Pin : Settings->InputPinProperties()) Items.Append(Context->InputData.GetInputsByPin(Pin.Label));
        }
        for (const FPCGTaggedData& Item : Items)
        {
            const UPCGParamData* Input = Cast<UPCGParamData>(Item.Data);
            // Entry 0 must exist for there to be anything to replace. A rejected item adds no
            // output, so outputs can be fewer than inputs.
            if (!Input || Input->ConstMetadata()->GetNumEntries() < 1)
            {
                UE_LOG(LogTarnwick, Warning, TEXT("Input data is not of type UPCGParamData"));
                continue;
            }
            UPCGParamData* Output = Context->NewData<UPCGParamData>();
            Context->OutputData.Add(Output, PCGPinConstants::DefaultOutputLabel());
            // The existence check is passed in as a function, which keeps asset loading out of
            // ReplaceWithSnapshots.
            RZSnapshotAssets::ReplaceWithSnapshots(*Input->ConstMetadata(), Version, *Output->MutableMetadata(), &SnapshotAssetExists);
        }
        return true;
    }
};

class FRZ_GetNameFromSoftObjectPathElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const URZ_GetNameFromSoftObjectPath* Settings = Context->GetInputSettings<URZ_GetNameFromSoftObjectPath>();
        const FString AttributeName = Settings ? Settings->AttributeName : FString(TEXT("MetadataName"));
        for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(SnapshotNameInputPin))
        {
            const UPCGMetadata* Input = Item.Data ? Item.Data->ConstMetadata() : nullptr;
            if (!Input) continue;
            // Just the first entry is read, so an input with several paths yields one name.
            const TOptional<FString> Path = RZPCGAttributes::ReadString(*Input, FName(*AttributeName), 0);
            if (!Path)
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Error, AttributeName);
                // Stops at the first input without a readable attribute; outputs added for earlier
                // inputs stay in the context.
                return true;
            }
            UPCGParamData* Output = Context->NewData<UPCGParamData>();
            UPCGMetadata* Metadata = Output->MutableMetadata();
            // The default does not stand in for a malformed path: AssetNameOfPath returns an empty
            // string for one, and that is written to the entry.
            Metadata->CreateAttribute<FString>(FName(TEXT("Name")), FString(TEXT("NoNameSupplied")))->SetValue(Metadata->AddEntry(), RZSnapshotAssets::AssetNameOfPath(*Path));
            Context->OutputData.Add(Output, SnapshotNameOutputPin);
        }
        return true;
    }
};
}

namespace RZSnapshotAssets
{
// The asset name serves as folder, package and object name: SM_Rock with version 1234 gives
// /Game/Versioning/SM_Rock/SM_Rock_CL-1234.SM_Rock_CL-1234. The asset's own folder is dropped, so
// two assets of the same name in different folders map to one snapshot.
FString VersionedPath(const FString& AssetName, int32 Version)
{
    const FString Suffix = FString::Printf(TEXT("_%s"), *FString::Printf(TEXT("CL-%d"), Version));
    const FString Versioned = AssetName + Suffix;
    return FString::Printf(TEXT("/Game/Versioning/%s/%s.%s"), *AssetName, *Versioned, *Versioned);
}

// Returns the object name of a full path, or an empty string when the path is not of the form
// /Package.Object. /Game/Rocks/SM_Rock.SM_Rock:Part loses everything from the colon on and gives
// SM_Rock; /Game/Rocks/SM_Rock has no dot and gives an empty string.
FString AssetNameOfPath(const FString& Path)
{
    FString TopLevel = Path;
    int32 Colon = INDEX_NONE;
    if (TopLevel.FindChar(TEXT(':'), Colon)) TopLevel.LeftInline(Colon);
    int32 Slash = INDEX_NONE;
    int32 Dot = INDEX_NONE;
    if (!TopLevel.StartsWith(TEXT("/")) || !TopLevel.FindLastChar(TEXT('/'), Slash) || !TopLevel.FindLastChar(TEXT('.'), Dot) || Dot < Slash) return FString();
    const FString Package = TopLevel.Left(Dot);
    const FString Name = TopLevel.Mid(Dot + 1);
    // Refuses an empty object name and an empty package name: in /Game/Rocks/.SM_Rock the last
    // slash is at 11 and the package is 12 long, so nothing stands between slash and dot.
    if (Name.IsEmpty() || Package.Len() <= Slash + 1 || Name.Contains(TEXT("/"))) return FString();
    return Name;
}

void ReplaceWithSnapshots(const UPCGMetadata& Input, int32 Version, UPCGMetadata& Output, bool (*Exists)(const FString&))
{
    const int64 NumEntries = Input.GetNumEntries();
    // All entries are added before any attribute, so that the loops below can use the same key for
    // reading the input and writing the output.
    for (int64 Entry = 0; Entry < NumEntries; ++Entry) Output.AddEntry();
    for (const FName& Name : Input.GetAttributeNames())
    {
        const FPCGMetadataAttribute<FSoftObjectPath>* Paths = Input.GetConstTypedAttribute<FSoftObjectPath>(Name);
        // Attributes of another type are left out of the output, not copied.
        if (!Paths)
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Failed to find or create attribute %s"), *Name.ToString());
            continue;
        }
        // Created at the first entry, because its value is needed as the default; with no entries
        // the attribute is never created.
        FPCGMetadataAttribute<FSoftObjectPath>* Replaced = nullptr;
        for (int64 Entry = 0; Entry < NumEntries; ++Entry)
        {
            FSoftObjectPath Value = Paths->GetValueFromItemKey(Entry);
            // Null paths are carried over as they are, and so is a path whose snapshot does not
            // exist.
            if (!Value.IsNull())
            {
                const FString Versioned = VersionedPath(Value.GetAssetName(), Version);
                if (Exists(Versioned)) Value = FSoftObjectPath(Versioned);
            }
            // Each entry keeps its own value; the first one is also the default.
            if (!Replaced) Replaced = Output.CreateAttribute<FSoftObjectPath>(Name, Value);
            if (Replaced) Replaced->SetValue(Entry, Value);
        }
    }
}
}

TArray<FPCGPinProperties> URZ_GetSnapshotAssets::InputPinProperties() const
{
    return {FPCGPinProperties(PCGPinConstants::DefaultInputLabel(), EPCGDataType::Param)};
}

TArray<FPCGPinProperties> URZ_GetSnapshotAssets::OutputPinProperties() const
{
    return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel(), EPCGDataType::Param)};
}

FPCGElementPtr URZ_GetSnapshotAssets::CreateElement() const
{
    return MakeShared<FRZ_GetSnapshotAssetsElement>();
}

TArray<FPCGPinProperties> URZ_GetNameFromSoftObjectPath::InputPinProperties() const
{
    FPCGPinProperties Pin(SnapshotNameInputPin, EPCGDataType::Param);
    // Tells PCG that the node depends on this input.
    Pin.SetRequiredPin();
    return {Pin};
}

TArray<FPCGPinProperties> URZ_GetNameFromSoftObjectPath::OutputPinProperties() const
{
    return {FPCGPinProperties(SnapshotNameOutputPin, EPCGDataType::Param)};
}

FPCGElementPtr URZ_GetNameFromSoftObjectPath::CreateElement() const
{
    return MakeShared<FRZ_GetNameFromSoftObjectPathElement>();
}

IMPLEMENT_CLASS(URZ_GetSnapshotAssets);
IMPLEMENT_CLASS(URZ_GetNameFromSoftObjectPath).Property("AttributeName", &ThisClass::AttributeName, CPF_Edit);
