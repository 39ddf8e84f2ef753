/*
 * Turns the profiler's generation records into text files: a CSV with one row per generation, a
 * CSV with totals per graph, and optional dumps of the entries behind a fingerprint. WriteCsv and
 * WriteFingerprintDump both get their target from ResolveCsvDirectory, which gives an empty string
 * when the configured folder is refused, and they then write nothing. The text builders only read
 * the records, so the same records can be written more than once.
 */
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_PCGFingerprint.h"
#include "RZ_PCGProfilerSubsystem.h"

#include <filesystem>
#include <system_error>

namespace
{
// CSV quoting: a quote inside the text is doubled and the whole is wrapped in quotes, so commas in
// a name stay within one column. The name a"b becomes "a""b".
FString Quoted(const FString& Text)
{
    return TEXT("\"") + Text.Replace(TEXT("\""), TEXT("\"\"")) + TEXT("\"");
}

FString Milliseconds(double Seconds)
{
    return FString::Printf(TEXT("%.2f"), Seconds * 1000.0);
}

FString UtcText(const FDateTime& Time)
{
    // The last part is the milliseconds, which the default text form of a date leaves out.
    return Time.ToString(TEXT("%Y.%m.%d-%H.%M.%S:%s"));
}

// The canonical form of a path: absolute, ".", ".." and links resolved as far as the path exists.
FString Canonical(const FString& Path)
{
    std::error_code Error;
    // The weak form accepts a path whose last folders do not exist yet, which is normal before the
    // first write. The error code overload reports failure without throwing.
    const std::filesystem::path Result = std::filesystem::weakly_canonical(std::filesystem::path(*Path), Error);
    // A failed lookup becomes an empty string, which ResolveCsvDirectory treats as not inside.
    FString Text = Error ? FString() : FString(Result.generic_string().c_str());
    while (Text.Len() > 1 && Text.EndsWith(TEXT("/"))) Text.LeftChopInline(1);
    return Text;
}

bool HasParentStep(const FString& Path)
{
    // Compares whole path components, so "a/../b" is caught while a folder called "a..b" is not.
    for (const auto& Part : std::filesystem::path(*Path))
    {
        if (Part == "..") return true;
    }
    return false;
}

FString StripFileNameCharacters(FString Name)
{
    static const TCHAR* const Removed[] = {TEXT("/"), TEXT("?"), TEXT(":"), TEXT("&"), TEXT("\\"), TEXT("*"), TEXT("\""),
                                          TEXT("<"), TEXT(">"), TEXT("|"), TEXT("%"), TEXT("#"), TEXT("@"), TEXT("^")};
    // Characters are dropped, not replaced: "Cell<1>" becomes "Cell1". With both slashes gone the
    // result is a single path component, so this must be applied to a file name and never to a
    // full path.
    for (const TCHAR* Character : Removed) Name = Name.Replace(Character, TEXT(""));
    return Name;
}
}

// Both paths are made absolute and canonical before the comparison, so links are followed first.
// Parent steps are looked for in the configured text itself, because the canonical form no longer
// shows them.
FString URZ_PCGProfilerSubsystem::ResolveCsvDirectory()
{
    const FString Configured = GetCsvDirectory();
    const FString SavedDir = Canonical(FPaths::ConvertRelativePathToFull(FPaths::ProjectSavedDir()));
    const FString Full = Canonical(FPaths::ConvertRelativePathToFull(Configured));
    // Files go only below the saved-data folder: whoever sets the variable steers where files are
    // created and replaced.
    const bool bInside = !SavedDir.IsEmpty() && !Full.IsEmpty() && !HasParentStep(Configured) &&
                         (Full.Equals(SavedDir, ESearchCase::CaseSensitive) || Full.StartsWith(SavedDir + TEXT("/"), ESearchCase::CaseSensitive));
    // The prefix test includes the slash, so with a saved folder /p/Saved the path /p/Saved/PCG
    // passes and /p/SavedOld does not. The folder itself passes through the equality test.
    if (!bInside)
    {
        UE_LOG(LogRZPCGProfiler, Warning, TEXT("tw.PCGProfiler.CsvDirectory '%s' is not inside the saved-data folder %s; nothing is written there."),
               *Configured, *SavedDir);
        return FString();
    }
    return Full;
}

FString URZ_PCGProfilerSubsystem::BuildRowsText() const
{
    // The 19 column names must stay in step with the format string and its arguments below.
    FString Text = TEXT("Graph,Owner,Level,GridSize,GridCoord,Partition,Cancelled,StartApprox,StartUtc,EndUtc,StartFrame,EndFrame,Frames,WallMs,"
                        "ResourceCrc,Instances,Actors,StartMemMB,EndMemMB\r\n");
    for (const FRZ_PCGGenerationRecord& Record : Records)
    {
        // Semicolons keep the three coordinates in one column without quoting, as in 3;-1;0. The
        // column is empty for a generation that has no grid cell.
        const FString GridCoord =
            Record.bHasGridCoord ? FString::Printf(TEXT("%d;%d;%d"), Record.GridCoord.X, Record.GridCoord.Y, Record.GridCoord.Z) : FString();
        // Without a fingerprint these three columns stay empty, so "not measured" cannot be read
        // as a CRC or a count of 0.
        const FString Crc = Record.bHasFingerprint ? FString::Printf(TEXT("%08X"), Record.ResourceCrc) : FString();
        const FString Instances = Record.bHasFingerprint ? FString::Printf(TEXT("%d"), Record.Instances) : FString();
        const FString Actors = Record.bHasFingerprint ? FString::Printf(TEXT("%d"), Record.Actors) : FString();
        Text += FString::Printf(TEXT("%s,%s,%s,%s,%s,%d,%d,%d,%s,%s,%llu,%llu,%llu,%s,%s,%s,%s,%u,%u\r\n"), *Quoted(Record.Graph), *Quoted(Record.Owner),
                                *Quoted(Record.Level), *GridSizeText(Record.GridSize), *GridCoord, Record.bPartition ? 1 : 0, Record.bCancelled ? 1 : 0,
                                Record.bStartApprox ? 1 : 0, *UtcText(Record.StartUtc), *UtcText(Record.EndUtc),
                                static_cast<unsigned long long>(Record.StartFrame), static_cast<unsigned long long>(Record.EndFrame),
                                static_cast<unsigned long long>(Record.EndFrame - Record.StartFrame),
                                *Milliseconds(Record.EndSeconds - Record.StartSeconds), *Crc, *Instances, *Actors, Record.StartMemMB, Record.EndMemMB);
    }
    return Text;
}

FString URZ_PCGProfilerSubsystem::BuildSummaryText() const
{
    FString Text = TEXT("Graph,Partitions,PartitionWallMs,PartitionMeanMs,PartitionMaxMs,PartitionFrames,Originals,OriginalWallMs,OriginalMaxMs,"
                        "Cancelled,ApproximateStarts\r\n");
    for (const FRZ_PCGGraphGenerationStats& Totals : BuildGraphStats())
    {
        // Guards the division for a graph that ran only as originals or was only cancelled. Two
        // partitions with 0.5 seconds in total give 250.00.
        const FString Mean = Totals.Partitions < 1 ? FString(TEXT("0.00")) : Milliseconds(Totals.PartitionWall / Totals.Partitions);
        Text += FString::Printf(TEXT("%s,%d,%s,%s,%s,%llu,%d,%s,%s,%d,%d\r\n"), *Quoted(Totals.Graph), Totals.Partitions, *Milliseconds(Totals.PartitionWall),
                                *Mean, *Milliseconds(Totals.PartitionMax), static_cast<unsigned long long>(Totals.PartitionFrames), Totals.Originals,
                                *Milliseconds(Totals.OriginalWall), *Milliseconds(Totals.OriginalMax), Totals.Cancelled, Totals.ApproximateStarts);
    }
    return Text;
}

// Writes both files under one base name, so the rows and the summary of a write can be paired by
// world and local time. The output paths are set only once there are records and an accepted
// folder; they can already be set when saving then fails, so callers must go by the return value.
bool URZ_PCGProfilerSubsystem::WriteCsv(FString& OutRowsPath, FString& OutSummaryPath) const
{
    if (Records.IsEmpty()) return false;
    const UWorld* World = GetWorld();
    const FString BaseName =
        FString::Printf(TEXT("PCGGeneration_%s_%s"), World ? *World->GetName() : TEXT("None"), *NowLocal().ToString(TEXT("%Y%m%d-%H%M%S")));
    const FString Directory = ResolveCsvDirectory();
    if (Directory.IsEmpty()) return false;
    // The second argument creates missing parent folders too.
    IFileManager::Get().MakeDirectory(*Directory, true);
    OutRowsPath = FPaths::Combine(Directory, BaseName + TEXT("_Rows.csv"));
    OutSummaryPath = FPaths::Combine(Directory, BaseName + TEXT("_Summary.csv"));
    if (!FFileHelper::SaveStringToFile(BuildRowsText(), *OutRowsPath)) return false;
    return FFileHelper::SaveStringToFile(BuildSummaryText(), *OutSummaryPath);
}

// A grid cell is named by graph, grid size and coordinates, which stay the same between runs, so
// the files of two runs can be matched. Other generations use the owner's name. EndUtc must be
// filled in before this is called.
FString URZ_PCGProfilerSubsystem::FingerprintDumpFileName(const FRZ_PCGGenerationRecord& Record)
{
    const FString NamePart = Record.bHasGridCoord ? FString::Printf(TEXT("%s_%u_%d_%d_%d"), *Record.Graph, Record.GridSize, Record.GridCoord.X,
                                                                    Record.GridCoord.Y, Record.GridCoord.Z)
                                                  : Record.Owner;
    return StripFileNameCharacters(FString::Printf(TEXT("%s_%s_%s.txt"), *Record.Level, *NamePart, *Record.EndUtc.ToString(TEXT("%Y%m%d-%H%M%S"))));
}

void URZ_PCGProfilerSubsystem::WriteFingerprintDump(const FRZ_PCGGenerationRecord& Record, const FRZ_PCGResourceFingerprint& Fingerprint,
                                                    const TArray<FString>& Lines) const
{
    const FString Root = ResolveCsvDirectory();
    if (Root.IsEmpty()) return;
    const FString Directory = FPaths::Combine(Root, TEXT("Fingerprints"));
    IFileManager::Get().MakeDirectory(*Directory, true);
    const FString FileName = FingerprintDumpFileName(Record);
    // The header line starts with '#' and carries the totals. The entries follow one per line, so
    // two dumps can be compared with an ordinary text diff.
    FString Text = FString::Printf(TEXT("# graph %s owner %s level %s crc %08X instances %d actors %d resources %d spline points %d\r\n"), *Record.Graph,
                                   *Record.Owner, *Record.Level, static_cast<uint32>(Fingerprint.Crc), Fingerprint.NumInstances, Fingerprint.NumActors,
                                   Fingerprint.NumResources, Fingerprint.NumSplinePoints);
    Text += FString::Join(Lines, TEXT("\r\n"));
    Text += TEXT("\r\n");
    const FString Path = FPaths::Combine(Directory, FileName);
    if (FFileHelper::SaveStringToFile(Text, *Path)) UE_LOG(LogRZPCGProfiler, Display, TEXT("Fingerprint entries written: %s"), *Path);
}
