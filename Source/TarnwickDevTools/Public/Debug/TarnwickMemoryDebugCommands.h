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

// The text of a static collection of these paths: the header lines, an empty line and one path
// per line, every line ended by CR LF; characters outside 7-bit ASCII are written as '?'.
FString MakeCollectionText(const TArray<FString>& ObjectPaths, const FString& GuidText);

// Writes "<BaseName>.collection" into the asset snapshot folder (created when missing), replacing
// a file of that name. Answers the file's absolute path, or an empty string when it cannot be written.
FString WriteCollection(const FString& BaseName, const TArray<FString>& ObjectPaths);

// The console handler. The file is named after the world's map (no map name without a world). A
// suffix that would make the file name more than one plain name (a separator, "..") is refused
// with an error and nothing is written.
void DumpLoadedAssetsToCollection(const TArray<FString>& Args, UWorld* World);
}
