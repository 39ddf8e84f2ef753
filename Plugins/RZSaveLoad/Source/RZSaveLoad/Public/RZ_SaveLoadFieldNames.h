#pragma once

#include "CoreMinimal.h"

// Member names of the world save files. Every unit that includes this header has its own copy
// of each constant, built while the program loads; the copies are interchangeable.
namespace RZ_SaveLoadFieldNames
{
// Object records.
const FString Type = TEXT("Type");
const FString Path = TEXT("Path");
const FString Name = TEXT("Name");
const FString Guid = TEXT("Guid");
const FString Outer = TEXT("Outer");
const FString Singleton = TEXT("Singleton");
const FString ReplicatedObject = TEXT("ReplicatedObject");
const FString ExternalObjectGuid = TEXT("ExternalObjectGuid");
const FString LevelGuid = TEXT("LevelGuid");
const FString Attributes = TEXT("Attributes");
const FString Field = TEXT("Field");
const FString Data = TEXT("Data");
const FString Key = TEXT("Key");
const FString Value = TEXT("Value");
const FString Components = TEXT("Components");
const FString Owner = TEXT("Owner");
const FString Transform = TEXT("Transform");
const FString ServerPlayerData = TEXT("ServerPlayerData");
const FString LocalPlayerData = TEXT("LocalPlayerData");
const FString IsSet = TEXT("IsSet");
const FString Struct = TEXT("Struct");

// Structure layouts.
const FString StructLayouts = TEXT("StructLayouts");
const FString StructLayoutName = TEXT("Name");
const FString StructLayoutType = TEXT("Type");
const FString LocalPropertyIndex = TEXT("LocalPropertyIndex");

// Player data.
const FString PlayerStateData = TEXT("PlayerStateData");
const FString PlayerControllerData = TEXT("PlayerControllerData");
}
