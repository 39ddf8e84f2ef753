/*
 * Samples voxel terrain on a square grid and logs a compact fingerprint of it, and reports stamps
 * whose sort keys tie. Run is the entry point: it makes the tie report first, then builds one
 * request per configured layer and passes each to Probe. Probe hands the sampling to the biome
 * distribution subsystem, whose completion callback leads to CompleteProbe for the log line and
 * the optional text dump. The tie report can feed Probe too, with small probes centred on
 * overlapping tied stamps. Console variables read on the game thread steer all of this.
 */
#include "Voxel/RZ_VoxelTerrainProbe.h"

#include "Camera/PlayerCameraManager.h"
#include "Components/SceneComponent.h"
#include "EngineUtils.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformTime.h"
#include "Misc/Crc.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "System/RZ_FileNames.h"
#include "TarnwickGameLog.h"
#include "World/TarnwickWorldGenerationConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelStampComponent.h"
#include "VoxelWorld.h"
#include "World/RZ_BiomeDistributionWorldSubsystem.h"
#include "RZ_WorldStart.h"

#include <algorithm>
#include <cmath>

namespace
{
// Lower limits in centimetres. Probe and CompleteProbe both apply them, so the logged size and
// spacing match what was sampled.
constexpr float MinHalfExtent = 100.0f;
constexpr float MinSpacing = 10.0f;
constexpr int32 MaxLabelsPerGroup = 6;

// A CRC-32 fed the way an archive writes values: integers as four little-endian bytes, texts as
// their length (with terminator) followed by their bytes and the terminator.
class FProbeCrc
{
public:
    // Shifting the bytes out makes the result independent of the machine's byte order: 258 is fed
    // as 2, 1, 0, 0.
    void Int32(int32 Value)
    {
        uint8 Bytes[4];
        const uint32 Bits = static_cast<uint32>(Value);
        for (int32 Index = 0; Index < 4; ++Index) Bytes[Index] = static_cast<uint8>(Bits >> (8 * Index));
        Crc = FCrc::MemCrc32(Bytes, 4, Crc);
    }
    void Text(const FString& Value)
    {
        // The length prefix keeps neighbouring texts apart, so "ab" then "c" does not feed the
        // same bytes as "a" then "bc". An empty text still feeds five bytes: the length 1 and the
        // terminator.
        Int32(Value.NumBytes() + 1);
        if (Value.NumBytes() > 0) Crc = FCrc::MemCrc32(*Value, Value.NumBytes(), Crc);
        const uint8 Terminator = 0;
        Crc = FCrc::MemCrc32(&Terminator, 1, Crc);
    }
    uint32 Get() const { return Crc; }

private:
    // The running value, passed back into each call so that the pieces chain into one checksum.
    // With nothing fed it stays 0.
    uint32 Crc = 0;
};

// Height x 10, rounded to the nearest integer with halves going up.
int32 QuantizeHeight(double Height)
{
    // Using floor keeps the rounding direction the same below zero: 0.25 becomes 3 and -0.25
    // becomes -2. Differences much smaller than a tenth of a unit usually vanish here, so they do
    // not disturb the checksum.
    return static_cast<int32>(std::floor(Height * 10.0 + 0.5));
}

FString NameOfLayer(const UVoxelLayer* Layer)
{
    // A null layer gets a printable name, so log lines and file names can be built without a check
    // at each call.
    return Layer ? Layer->GetName() : FString(TEXT("None"));
}

// Splits a ';' list, trimming each part and dropping empty ones.
TArray<FString> SplitList(const FString& Text)
{
    TArray<FString> Parts;
    Text.ParseIntoArray(Parts, ";", true);
    TArray<FString> Result;
    for (const FString& Part : Parts)
    {
        const FString Trimmed = Part.TrimStartAndEnd();
        // The parser already drops empty parts, but a part of spaces only becomes empty after
        // trimming. " a ; ;b" gives "a" and "b".
        if (!Trimmed.IsEmpty()) Result.Add(Trimmed);
    }
    return Result;
}

// The height layer the probe samples when no path names one: the first layer of the stack of the
// first voxel world that has a runtime (the population settings that name it are not built).
FVoxelStackHeightLayer DefaultLayer(const UWorld* World)
{
    FVoxelStackHeightLayer Layer;
    for (TActorIterator<AVoxelWorld> It(World); It; ++It)
    {
        const AVoxelWorld* VoxelWorld = *It;
        // Worlds without a runtime are passed over. If none has one, the returned stack and layer
        // stay unset.
        if (!VoxelWorld->IsRuntimeCreated()) continue;
        Layer.Stack = VoxelWorld->LayerStack;
        if (VoxelWorld->LayerStack && VoxelWorld->LayerStack->Layers.Num() > 0) Layer.Layer = VoxelWorld->LayerStack->Layers[0];
        // The search ends at the first world with a runtime, even if its stack is null or has no
        // layers; in that case the layer stays unset.
        break;
    }
    return Layer;
}

// Tries the console variables, then the world start, then the player's camera, and records which
// one supplied the centre so the log can show it. World must not be null. Returns false only after
// all three have failed.
bool FindProbeCentre(const UWorld* World, const FString& Label, FVector& OutCentre, FString& OutSource)
{
    const float CenterX = TarnwickWorldGenCVars::TerrainProbeCenterX.GetValueOnGameThread();
    const float CenterY = TarnwickWorldGenCVars::TerrainProbeCenterY.GetValueOnGameThread();
    // Both values at 0 mean that no centre was set, so the exact origin cannot be chosen this way.
    // One non-zero value is enough: 0 and 500 gives the centre (0, 500).
    if (CenterX != 0.0f || CenterY != 0.0f)
    {
        OutCentre = FVector(CenterX, CenterY, 0.0);
        OutSource = TEXT("cvar");
        return true;
    }
    if (RZ_WorldStart::Find(World, OutCentre, OutSource)) return true;
    const APlayerController* Controller = World->GetFirstPlayerController();
    // The conditional covers a missing controller, and the if covers a controller that has no
    // camera manager yet.
    if (const APlayerCameraManager* Camera = Controller ? Controller->PlayerCameraManager.Get() : nullptr)
    {
        OutCentre = Camera->GetCameraLocation();
        OutSource = TEXT("camera");
        return true;
    }
    UE_LOG(LogTarnwick, Warning, TEXT("Voxel terrain probe '%s': no start location and no camera, skipped."), *Label);
    return false;
}

// Combines the stamp's local transform with that of its component, part by part. With a component
// at X 100 and scale 2, unrotated, a stamp at local X 10 and scale 3 ends up at X 120 with scale
// 6.
FTransform PlaceStamp(const FTransform& Local, const FTransform& Component)
{
    FTransform Placed;
    Placed.SetLocation(Component.TransformPosition(Local.GetLocation()));
    Placed.SetScale3D(Component.GetScale3D() * Local.GetScale3D());
    // The component's rotation stands on the left, so the local rotation is applied first.
    // Swapping the factors changes the result whenever the two turn about different axes.
    Placed.SetRotation(Component.GetRotation() * Local.GetRotation());
    return Placed;
}

void AddStampRecord(TArray<FRZ_VoxelStampRecord>& Records, const FVoxelStamp& Stamp, const FTransform& ComponentTransform, FString Label)
{
    // Works on a clone, so the component's own stamp keeps its local transform.
    const TSharedPtr<FVoxelStamp> Placed = Stamp.Clone();
    Placed->Transform = PlaceStamp(Stamp.Transform, ComponentTransform);
    FRZ_VoxelStampRecord Record;
    // Key and bounds are read after the transform is replaced, so that they describe the stamp
    // where it stands in the world and can be compared between components.
    Record.Key = Placed->GetSortKey();
    Record.Bounds = Placed->GetWorldBounds();
    Record.TypeName = Placed->GetTypeName();
    Record.Label = MoveTemp(Label);
    Records.Add(MoveTemp(Record));
}

// Orders by X, then Y, then Z, each later axis counting only when the earlier ones are equal.
// Exact comparison keeps this a strict ordering, which a tolerance would break.
bool LessByBoxMin(const FBox& A, const FBox& B)
{
    if (A.Min.X != B.Min.X) return A.Min.X < B.Min.X;
    if (A.Min.Y != B.Min.Y) return A.Min.Y < B.Min.Y;
    return A.Min.Z < B.Min.Z;
}

// The same axis order as LessByBoxMin, applied to points; BuildTieReport sorts its overlaps with
// it.
bool LessByLocation(const FVector& A, const FVector& B)
{
    if (A.X != B.X) return A.X < B.X;
    if (A.Y != B.Y) return A.Y < B.Y;
    return A.Z < B.Z;
}

// Two stamps tie when layer, priority, blend mode and location agree exactly, without a distance
// tolerance. The property hash must agree as well unless bIgnoreHash is set, so ignoring it can
// only make groups larger.
bool SameTieKey(const FVoxelStampSortKey& A, const FVoxelStampSortKey& B, bool bIgnoreHash)
{
    return FVoxelStampSortKey::CompareLayers(A.Layer, B.Layer) == 0 && A.Priority == B.Priority && A.BlendMode == B.BlendMode &&
           A.Location == B.Location && (bIgnoreHash || A.PropertyHash == B.PropertyHash);
}

// Case-insensitive substring match against each list entry: the list "start;tie" matches the label
// "After Start". An empty list matches nothing, in contrast to the dump filter in WriteDump, where
// an empty text lets every label through.
bool LabelMatchesAny(const FString& Label, const FString& List)
{
    for (const FString& Entry : SplitList(List))
    {
        if (Label.Contains(Entry, ESearchCase::IgnoreCase)) return true;
    }
    return false;
}
}

// Joins the console arguments into one label: the arguments after and load give "after load", and
// no arguments give "console".
FString URZ_VoxelTerrainProbe::MakeCommandLabel(const TArray<FString>& Args)
{
    return Args.Num() > 0 ? FString::Join(Args, " ") : FString(TEXT("console"));
}

void URZ_VoxelTerrainProbe::Run(UWorld* World, const FString& Label)
{
    // Runs ahead of the enabled check because the tie report has its own mode variable and works
    // while the terrain probe is off. It does its own null check on World.
    RunStampTieReport(World, Label);
    if (!World || TarnwickWorldGenCVars::TerrainProbeEnabled.GetValueOnGameThread() == 0) return;

    FRZ_VoxelProbeRequest Base;
    Base.Label = Label;
    // FindProbeCentre has already logged the reason, so the probe simply ends here.
    if (!FindProbeCentre(World, Label, Base.Center, Base.CenterSource)) return;
    Base.HalfExtent = TarnwickWorldGenCVars::TerrainProbeHalfExtentCm.GetValueOnGameThread();
    Base.Spacing = TarnwickWorldGenCVars::TerrainProbeSpacingCm.GetValueOnGameThread();

    for (const FString& Path : SplitList(TarnwickWorldGenCVars::TerrainProbeMetadataPaths.GetValueOnGameThread()))
    {
        // Loads the asset if it is not in memory yet. A path that fails is left out with a
        // warning, and the probe goes on with the rest.
        if (UVoxelMetadata* Metadata = LoadObject<UVoxelMetadata>(nullptr, *Path))
        {
            Base.Metadata.Add(Metadata);
        }
        else
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Voxel terrain probe '%s': metadata '%s' not found, left out."), *Label, *Path);
        }
    }

    const FVoxelStackHeightLayer SettingsLayer = DefaultLayer(World);
    TArray<FString> LayerPaths = SplitList(TarnwickWorldGenCVars::TerrainProbeLayerPath.GetValueOnGameThread());
    // An empty path stands for the default layer, so the loop runs once when none is configured.
    // With two paths it runs twice, giving two independent probes with the same centre and
    // metadata.
    if (LayerPaths.Num() == 0) LayerPaths.Add(FString());
    for (const FString& Path : LayerPaths)
    {
        FRZ_VoxelProbeRequest Request = Base;
        Request.Layer = SettingsLayer;
        if (!Path.IsEmpty())
        {
            if (UVoxelLayer* Layer = LoadObject<UVoxelLayer>(nullptr, *Path))
            {
                // Only the layer is replaced; the stack still comes from the default. If loading
                // fails, the default layer stays in place and the probe still runs.
                Request.Layer.Layer = Layer;
            }
            else
            {
                UE_LOG(LogTarnwick, Warning, TEXT("Voxel terrain probe '%s': layer '%s' not found, using the settings layer."), *Label, *Path);
            }
        }
        // Taken from the layer finally chosen, after any fallback, so the log and the dump file
        // name the one that was sampled.
        Request.LayerName = NameOfLayer(Request.Layer.Layer.Get());
        Probe(World, MoveTemp(Request));
    }
}

// Turns the request into a sampling job and returns; the results are handled in the completion
// callback. Without a world or the subsystem it does nothing and logs nothing.
void URZ_VoxelTerrainProbe::Probe(UWorld* World, FRZ_VoxelProbeRequest Request)
{
    if (!World) return;
    URZ_BiomeDistributionWorldSubsystem* Sampler = World->GetSubsystem<URZ_BiomeDistributionWorldSubsystem>();
    if (!Sampler) return;
    FRZ_VoxelSampleRequest Sample;
    // Raises small values to the limit: a half extent of 50 becomes 100, and a spacing of 5
    // becomes 10 below. This also keeps a zero or negative spacing from reaching the sampler.
    const float HalfExtent = std::max(Request.HalfExtent, MinHalfExtent);
    Sample.Settings.Center = FVector2D(Request.Center.X, Request.Center.Y);
    Sample.Settings.HalfExtent = FVector2D(HalfExtent, HalfExtent);
    Sample.Settings.Step = std::max(Request.Spacing, MinSpacing);
    FRZ_VoxelQueryData QueryData;
    QueryData.StackLayer = Request.Layer;
    for (const TWeakObjectPtr<UVoxelMetadata>& Metadata : Request.Metadata)
    {
        // The request holds metadata weakly, so an object that has been destroyed since is left
        // out of the query.
        if (UVoxelMetadata* Live = Metadata.Get()) QueryData.MetadataToQuery.Add(Live);
    }
    Sample.Settings.VoxelQueryData = QueryData;
    // Has to be set before the lambda below copies the request, or the copy would carry the wrong
    // start time and the logged duration would be off.
    Request.StartTime = FPlatformTime::Seconds();
    // Captures the request by value, so the callback does not depend on this call's stack frame.
    Sample.OnCompleted = [Request](FVoxelQueryResults&& Results) { CompleteProbe(Request, Results); };
    Sampler->RequestSamples(MoveTemp(Sample));
}

// Feeds the quantized heights in result order, so the same heights in another order generally give
// another checksum. No results give 0.
uint32 URZ_VoxelTerrainProbe::HeightCrc(TArrayView<const FVoxelQueryResult> Results)
{
    FProbeCrc Crc;
    for (const FVoxelQueryResult& Result : Results) Crc.Int32(QuantizeHeight(Result.Value));
    return Crc.Get();
}

// Condenses the results into counts, checksums and height statistics, so that two runs can be
// compared by their log lines. Metadata entries may be null.
FRZ_VoxelProbeFingerprint URZ_VoxelTerrainProbe::Fingerprint(const FVoxelQueryResults& Results,
                                                             TArrayView<const UVoxelMetadata* const> Metadata)
{
    FRZ_VoxelProbeFingerprint Print;
    Print.NumSamples = Results.Num();
    Print.HeightCrc = HeightCrc(Results);
    // Guards both the access to the first element and the division for the mean. With no samples
    // the statistics keep their initial values.
    if (Results.Num() > 0)
    {
        double Sum = 0.0;
        // Both limits start from the first sample, not from 0; otherwise terrain lying wholly
        // above or below zero would report a wrong limit.
        Print.MinHeight = Results[0].Value;
        Print.MaxHeight = Results[0].Value;
        for (const FVoxelQueryResult& Result : Results)
        {
            Print.MinHeight = std::min<double>(Print.MinHeight, Result.Value);
            Print.MaxHeight = std::max<double>(Print.MaxHeight, Result.Value);
            Sum += Result.Value;
        }
        Print.MeanHeight = Sum / Results.Num();
    }
    // Without metadata the suffix stays as it is, so the surface checksum is left out too, not
    // just the metadata ones.
    if (Metadata.Num() == 0) return Print;

    FProbeCrc Surface;
    for (const FVoxelQueryResult& Result : Results)
    {
        Surface.Text(Result.SurfaceType.IsNone() ? FString(TEXT("None")) : Result.SurfaceType.ToString());
    }
    Print.MetadataSuffix = FString::Printf(TEXT(", surface CRC %08X"), Surface.Get());
    for (const UVoxelMetadata* Entry : Metadata)
    {
        FProbeCrc Crc;
        int32 Missing = 0;
        for (int32 Index = 0; Index < Results.Num(); ++Index)
        {
            // A null entry finds no value in any sample, so with 100 samples it is reported as
            // None with 100 missing.
            const FVoxelMetadataValue* Value = Entry ? Results.MetadataToValue(Index).Find(Entry) : nullptr;
            if (!Value) ++Missing;
            // A missing value is fed as an empty text instead of being skipped, so each sample
            // keeps its place in the checksum and a gap moving to another sample shows up.
            Crc.Text(Value ? Value->ToString() : FString());
        }
        Print.MetadataSuffix += FString::Printf(TEXT(", %s CRC %08X"), *(Entry ? Entry->GetName() : FString(TEXT("None"))), Crc.Get());
        if (Missing > 0) Print.MetadataSuffix += FString::Printf(TEXT(" (%d missing)"), Missing);
    }
    return Print;
}

void URZ_VoxelTerrainProbe::CompleteProbe(const FRZ_VoxelProbeRequest& Request, const FVoxelQueryResults& Results)
{
    TArray<const UVoxelMetadata*> Metadata;
    // Metadata that has been destroyed stays in the list as null, so it still appears in the log
    // line, unlike in Probe, where it is dropped from the query.
    for (const TWeakObjectPtr<UVoxelMetadata>& Entry : Request.Metadata) Metadata.Add(Entry.Get());
    const FRZ_VoxelProbeFingerprint Print = Fingerprint(Results, Metadata);
    const double HalfExtent = std::max(Request.HalfExtent, MinHalfExtent);
    const double Spacing = std::max(Request.Spacing, MinSpacing);
    // The factors convert centimetres to metres, and 0.02 also doubles the half extent to a full
    // side: a half extent of 5000 is logged as a 100 m square, and a spacing of 200 as 2 m.
    UE_LOG(LogTarnwick, Display,
           TEXT("Voxel terrain probe '%s': %d samples, %.0f m square at %.0f m spacing around %s (%s), layer %s: height CRC %08X, min %.1f, "
                "max %.1f, mean %.1f (query %.2f s)%s"),
           *Request.Label, Print.NumSamples, HalfExtent * 0.02, Spacing * 0.01, *Request.Center.ToString(), *Request.CenterSource,
           *Request.LayerName, Print.HeightCrc, Print.MinHeight, Print.MaxHeight, Print.MeanHeight,
           FPlatformTime::Seconds() - Request.StartTime, *Print.MetadataSuffix);
    WriteDump(Request, Results);
}

// Writes one line per sample and returns the path, or an empty string when dumping is off, the
// label is filtered out, or the directory or file cannot be written.
FString URZ_VoxelTerrainProbe::WriteDump(const FRZ_VoxelProbeRequest& Request, TArrayView<const FVoxelQueryResult> Results)
{
    const FString Directory = TarnwickWorldGenCVars::TerrainProbeDumpDirectory.GetValueOnGameThread();
    if (Directory.IsEmpty()) return FString();
    const FString Filter = TarnwickWorldGenCVars::TerrainProbeDumpLabel.GetValueOnGameThread();
    // An empty filter lets every label through; otherwise the label must contain it, ignoring
    // case.
    if (!Filter.IsEmpty() && !Request.Label.Contains(Filter, ESearchCase::IgnoreCase)) return FString();

    // The label and the layer name come from the console and from assets: the file name is made a
    // single valid component, so the file always lands in the directory.
    const FString FileName = RZ_FileNames::MakeValidFileName(FString::Printf(TEXT("%s_%s.txt"), *Request.Label, *Request.LayerName));
    const FString Path = FPaths::Combine(Directory, FileName);
    // Creates parent directories as needed. A failed call is accepted when the directory exists
    // anyway.
    if (!IFileManager::Get().MakeDirectory(*Directory, true) && !FPaths::DirectoryExists(Directory)) return FString();

    FString Text;
    // An estimate of 24 characters per line to avoid repeated growth; longer lines still fit,
    // because the string grows on demand.
    Text.Reserve(Results.Num() * 24);
    for (const FVoxelQueryResult& Result : Results)
    {
        // Position in whole units and height with one decimal, the same step that QuantizeHeight
        // uses. A sample reads "1200 -350 87.5".
        Text += FString::Printf(TEXT("%.0f %.0f %.1f\n"), Result.Position.X, Result.Position.Y, static_cast<double>(Result.Value));
    }
    if (!FFileHelper::SaveStringToFile(Text, *Path)) return FString();
    UE_LOG(LogTarnwick, Display, TEXT("Voxel terrain probe '%s': %d samples written to %s"), *Request.Label, Results.Num(), *Path);
    return Path;
}

// Gathers a world-space record for each stamp on the components of all actors. The order follows
// actor iteration and carries no meaning; BuildTieReport does the sorting.
TArray<FRZ_VoxelStampRecord> URZ_VoxelTerrainProbe::CollectStamps(const UWorld* World)
{
    TArray<FRZ_VoxelStampRecord> Records;
    if (!World) return Records;
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        const AActor* Owner = *It;
        for (const TObjectPtr<UActorComponent>& Component : Owner->GetComponents())
        {
            // Skips null entries and components already marked for destruction.
            if (!IsValid(Component.Get())) continue;
            const FString Prefix = Owner->GetName() + TEXT("/") + Component->GetName();
            if (const UVoxelStampComponent* Single = Cast<UVoxelStampComponent>(Component.Get()))
            {
                if (const TSharedPtr<FVoxelStamp> Stamp = Single->GetStamp())
                {
                    AddStampRecord(Records, *Stamp, Single->GetComponentTransform(), Prefix);
                }
            }
            else if (const UVoxelInstancedStampComponent* Instanced = Cast<UVoxelInstancedStampComponent>(Component.Get()))
            {
                for (int32 Index = 0; Index < Instanced->GetNumStamps(); ++Index)
                {
                    // Empty slots are skipped, but the label uses the slot's own index, so "#3"
                    // still points at slot 3 when slot 2 is empty.
                    if (const TSharedPtr<FVoxelStamp> Stamp = Instanced->GetStamp(Index))
                    {
                        AddStampRecord(Records, *Stamp, Instanced->GetComponentTransform(), FString::Printf(TEXT("%s#%d"), *Prefix, Index));
                    }
                }
            }
        }
    }
    return Records;
}

// Sorts the stamps, collects runs of tied keys into groups, then lists the pairs within each group
// whose bounds intersect. Takes the array by value because it reorders it and moves it into the
// report.
FRZ_VoxelStampTieReport URZ_VoxelTerrainProbe::BuildTieReport(TArray<FRZ_VoxelStampRecord> Stamps, bool bIgnoreHash)
{
    FRZ_VoxelStampTieReport Report;
    Stamps.StableSort(
        [](const FRZ_VoxelStampRecord& A, const FRZ_VoxelStampRecord& B)
        {
            // The key decides first, and the label separates equal keys, so the report does not
            // depend on the order in which actors were visited. Grouping below compares neighbours
            // only, so the key order has to place tying stamps side by side.
            if (A.Key < B.Key) return true;
            if (B.Key < A.Key) return false;
            return A.Label.Compare(B.Label, ESearchCase::CaseSensitive) < 0;
        });
    // Groups and Overlaps store indices into this array, so it must not be reordered or trimmed
    // once they are filled.
    Report.Stamps = MoveTemp(Stamps);
    const TArray<FRZ_VoxelStampRecord>& Sorted = Report.Stamps;
    for (int32 First = 0; First < Sorted.Num();)
    {
        // End stops one past the run and becomes the next First. For keys A, A, B, C, C, C the
        // groups are (0, 2) and (3, 3) as start and count, with 5 tied stamps; the single B forms
        // no group.
        int32 End = First + 1;
        while (End < Sorted.Num() && SameTieKey(Sorted[First].Key, Sorted[End].Key, bIgnoreHash)) ++End;
        const int32 Count = End - First;
        if (Count > 1)
        {
            Report.Groups.Add(TPair<int32, int32>(First, Count));
            Report.NumTiedStamps += Count;
            for (int32 A = First; A < End; ++A)
            {
                // Starting at A + 1 visits each pair once and never pairs a stamp with itself. A
                // group of 4 has 6 pairs, so the work grows with the square of the group size.
                for (int32 B = A + 1; B < End; ++B)
                {
                    if (!Sorted[A].Bounds.Intersect(Sorted[B].Bounds)) continue;
                    FRZ_VoxelStampOverlap Overlap;
                    // Puts the stamp with the lower box corner first. With identical corners A
                    // stays first, so the pair keeps the sorted order.
                    const bool bAFirst = !LessByBoxMin(Sorted[B].Bounds, Sorted[A].Bounds);
                    Overlap.First = bAFirst ? A : B;
                    Overlap.Second = bAFirst ? B : A;
                    // The middle of the shared region: X ranges 0 to 100 and 60 to 200 share 60 to
                    // 100, which gives X 80. The follow-up probes are centred here.
                    Overlap.Location = Sorted[A].Bounds.Overlap(Sorted[B].Bounds).GetCenter();
                    Report.Overlaps.Add(Overlap);
                }
            }
        }
        First = End;
    }
    // Sorts the pairs by place, since they were found group by group. The log and probe limits
    // therefore keep the pairs lowest in X first.
    Report.Overlaps.StableSort(
        [](const FRZ_VoxelStampOverlap& A, const FRZ_VoxelStampOverlap& B) { return LessByLocation(A.Location, B.Location); });
    return Report;
}

// Mode 0 turns the report off, 2 adds terrain probes at the overlaps, and any other value only
// logs.
void URZ_VoxelTerrainProbe::RunStampTieReport(UWorld* World, const FString& Label)
{
    const int32 Mode = TarnwickWorldGenCVars::StampTiesMode.GetValueOnGameThread();
    if (Mode == 0 || !World) return;
    const bool bIgnoreHash = TarnwickWorldGenCVars::StampTiesIgnoreHash.GetValueOnGameThread() != 0;
    const int32 MaxLogged = TarnwickWorldGenCVars::StampTiesMaxLogged.GetValueOnGameThread();

    TArray<FRZ_VoxelStampRecord> Stamps = CollectStamps(World);
    // Has to come before BuildTieReport, which takes the array over by move. The keys are logged
    // here in collection order, not sorted.
    if (LabelMatchesAny(Label, TarnwickWorldGenCVars::StampTiesDumpLabels.GetValueOnGameThread()))
    {
        for (const FRZ_VoxelStampRecord& Stamp : Stamps)
        {
            UE_LOG(LogTarnwick, Display, TEXT("Voxel stamp key '%s': layer %s, priority %d, blend %d, at %s, hash %016llX, %s: %s"), *Label,
                   *NameOfLayer(Stamp.Key.Layer), Stamp.Key.Priority, static_cast<int32>(Stamp.Key.BlendMode),
                   *Stamp.Key.Location.ToString(), static_cast<unsigned long long>(Stamp.Key.PropertyHash), *Stamp.TypeName, *Stamp.Label);
        }
    }

    const FRZ_VoxelStampTieReport Report = BuildTieReport(MoveTemp(Stamps), bIgnoreHash);
    // The limit applies separately to groups and to pairs, and 0 logs none of either. The summary
    // line between them still gives the full counts.
    for (int32 GroupIndex = 0; GroupIndex < Report.Groups.Num() && GroupIndex < MaxLogged; ++GroupIndex)
    {
        const int32 First = Report.Groups[GroupIndex].Key;
        const int32 Count = Report.Groups[GroupIndex].Value;
        const FRZ_VoxelStampRecord& Head = Report.Stamps[First];
        TArray<FString> Labels;
        // A group of 9 shows six labels followed by ", ...", while a group of exactly 6 is shown
        // whole without the dots.
        for (int32 Index = 0; Index < Count && Index < MaxLabelsPerGroup; ++Index) Labels.Add(Report.Stamps[First + Index].Label);
        UE_LOG(LogTarnwick, Display, TEXT("Voxel stamp ties '%s': group %d, %d stamps, layer %s, priority %d, blend %d, at %s, hash %016llX, %s: %s%s"),
               *Label, GroupIndex + 1, Count, *NameOfLayer(Head.Key.Layer), Head.Key.Priority, static_cast<int32>(Head.Key.BlendMode),
               *Head.Key.Location.ToString(), static_cast<unsigned long long>(Head.Key.PropertyHash), *Head.TypeName,
               *FString::Join(Labels, ", "), Count > MaxLabelsPerGroup ? TEXT(", ...") : TEXT(""));
    }
    UE_LOG(LogTarnwick, Display, TEXT("Voxel stamp ties '%s': %d stamps, %d tie groups holding %d stamps, %d overlapping tied pairs%s."), *Label,
           Report.Stamps.Num(), Report.Groups.Num(), Report.NumTiedStamps, Report.Overlaps.Num(), bIgnoreHash ? TEXT(" (hash ignored)") : TEXT(""));
    for (int32 PairIndex = 0; PairIndex < Report.Overlaps.Num() && PairIndex < MaxLogged; ++PairIndex)
    {
        const FRZ_VoxelStampOverlap& Pair = Report.Overlaps[PairIndex];
        UE_LOG(LogTarnwick, Display, TEXT("Voxel stamp ties '%s': overlapping pair %d at %s, layer %s: %s + %s"), *Label, PairIndex + 1,
               *Pair.Location.ToString(), *NameOfLayer(Report.Stamps[Pair.First].Key.Layer), *Report.Stamps[Pair.First].Label,
               *Report.Stamps[Pair.Second].Label);
    }

    // From here on, probes are started whether or not the terrain probe itself is enabled, since
    // Probe does not check that variable.
    if (Mode != 2) return;
    const int32 MaxProbes = TarnwickWorldGenCVars::StampTiesMaxProbes.GetValueOnGameThread();
    const FVoxelStackHeightLayer SettingsLayer = DefaultLayer(World);
    // Has its own limit, because each pair costs a terrain query and not just a log line.
    for (int32 PairIndex = 0; PairIndex < Report.Overlaps.Num() && PairIndex < MaxProbes; ++PairIndex)
    {
        const FRZ_VoxelStampOverlap& Pair = Report.Overlaps[PairIndex];
        FRZ_VoxelProbeRequest Request;
        // The pair number and position give each probe its own label, such as "start tie 1 at
        // 1200,-350", which also keeps the dump file names apart.
        Request.Label = FString::Printf(TEXT("%s tie %d at %.0f,%.0f"), *Label, PairIndex + 1, Pair.Location.X, Pair.Location.Y);
        Request.Center = Pair.Location;
        Request.CenterSource = TEXT("explicit");
        Request.Layer.Stack = SettingsLayer.Stack;
        // The sort key holds its layer as const while the request needs a mutable pointer. Both
        // stamps of a pair tie on layer, so either would do; the stack comes from the default
        // layer.
        Request.Layer.Layer = const_cast<UVoxelLayer*>(Report.Stamps[Pair.First].Key.Layer);
        Request.LayerName = NameOfLayer(Request.Layer.Layer.Get());
        Request.HalfExtent = TarnwickWorldGenCVars::StampTiesProbeHalfExtentCm.GetValueOnGameThread();
        Request.Spacing = TarnwickWorldGenCVars::StampTiesProbeSpacingCm.GetValueOnGameThread();
        Probe(World, MoveTemp(Request));
    }
}

// No properties or functions are registered, so the probe's methods are reached from C++ and not
// by name through reflection.
IMPLEMENT_CLASS(URZ_VoxelTerrainProbe);
