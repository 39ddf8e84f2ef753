#pragma once

#include "CoreMinimal.h"

class ULevel;
class UWorld;

// Reads Content/Maps/<MapName>.json (see Content/Maps/README.md) into a new world's persistent level.
struct FMapLoader
{
    // True when the file is absent (an empty map) or was read; placed actors that cannot be made are
    // skipped with a warning. False, with Error set, for a file that is not a valid map document.
    static bool LoadPlacedActors(UWorld* World, const FString& MapName, FString& Error);
    // The same from a document's text.
    static bool LoadPlacedActorsFromText(UWorld* World, const FString& Text, const FString& SourceName, FString& Error);
    // Places the actors of a level document's text into Level (not the world's persistent level), each
    // at its transform relative to LevelTransform; the document's world settings are not used. False,
    // with Error set, for a text that is not a valid level document.
    static bool LoadLevelActorsFromText(UWorld* World, ULevel* Level, const FString& Text, const FString& SourceName,
                                        const FTransform& LevelTransform, FString& Error);
    // Where the map of that name is read from.
    static FString GetMapFilePath(const FString& MapName);
};
