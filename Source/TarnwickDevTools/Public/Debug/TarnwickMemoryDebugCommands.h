#pragma once

#include "CoreMinimal.h"

class UWorld;

// "TW.ObjListToCollection [Suffix]": writes every loaded asset's path into an asset collection
// file under the profiling folder ("<saved>/Profiling/AssetSnapshots/") and logs where it went.
namespace TarnwickMemoryDebug
{
// The paths of the loaded assets, sorted without regard to case (duplicates kept). Assets give
// their path name; classes generated from blueprints give their blueprint's path (the class path
// without its "_C").
TArray<FString> GatherLoadedAssetPaths();

// "_LoadedAssets_<HHMMSS>_<Map>" followed by "_<Suffix>" when a suffix is given.
FString MakeCollectionBaseName(int32 Hour, int32 Minute, int32 Second, const FString& MapName, const FString* Suffix);

// What of a typed suffix may go into a file name: its letters, digits, '_' and '-' (7-bit ASCII),
// at most MaxSuffixLength of them.
FString FilterSuffix(const FString& Typed);
inline constexpr int32 MaxSuffixLength = 64;

// The text of a static collection of these paths: the header lines, an empty line and one path
// per line, every line ended by CR LF; characters outside 7-bit ASCII are written as '?'.
FString MakeCollectionText(const TArray<FString>& ObjectPaths, const FString& GuidText);

// Writes "<BaseName>.collection" into the asset snapshot folder (created when missing); when a file
// of that name is there (two snapshots within one second), "<BaseName>_2.collection", "_3" ... so
// that no snapshot replaces another. Answers the file's absolute path, or an empty string when it
// cannot be written or would not lie directly in the snapshot folder.
FString WriteCollection(const FString& BaseName, const TArray<FString>& ObjectPaths);
// The asset snapshot folder: the profiling folder's "AssetSnapshots".
FString GetSnapshotDirectory();

// The console handler. The file is named after the world's map (no map name without a world) and
// the first argument, filtered (FilterSuffix; a suffix with nothing left is none). A file that
// cannot be written is logged as an error.
void DumpLoadedAssetsToCollection(const TArray<FString>& Args, UWorld* World);
}
