#pragma once

#include "CoreMinimal.h"

// Keys and file names of the world metadata files. Each world folder holds "World_Metadata.json";
// worlds are found by the files whose names end in the suffix.
namespace RZ_WorldMetadataNames
{
const FString WorldNameKey = TEXT("WorldName");
const FString WorldSeedKey = TEXT("WorldSeed");
const FString CreationTimeKey = TEXT("CreationTime");

// The suffix text is a compile-time constant, so the file name below is always built from the
// whole suffix, whatever order the program's static objects are built in.
inline constexpr TCHAR MetadataFileSuffixText[] = TEXT("_Metadata.json");
const FString MetadataFileSuffix = MetadataFileSuffixText;
const FString MetadataFileName = FString(TEXT("World")) + MetadataFileSuffixText;
}
