#pragma once

#include "CoreMinimal.h"

class UWorld;

// The console commands "RZ.UI.VisibilitySubsystem.Add <Tag>" and "RZ.UI.VisibilitySubsystem.Remove
// <Tag>" (cheats): they add or remove the tag on the UI visibility component of the world's first
// player controller's player state. A client's change goes to the server, which takes it only where
// that player may cheat.
struct FRZ_UIVisibilityCommands
{
    static void AddVisibilityTag(const TArray<FString>& Args, UWorld* World);
    static void RemoveVisibilityTag(const TArray<FString>& Args, UWorld* World);
};
