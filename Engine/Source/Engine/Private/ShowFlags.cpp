/*
 * Keeps the list of show flags: a fixed built-in table plus custom flags registered at run time.
 * Lookups go through IterateAllFlags, built-in flags first, and names are compared without regard
 * to case.
 */
#include "ShowFlags.h"

namespace
{
const FEngineShowFlags::FFlag BuiltInFlags[] = {
    {TEXT("Bounds"), TEXT("Bounds")},
    {TEXT("Collision"), TEXT("Collision")},
    {TEXT("Fog"), TEXT("Fog")},
    {TEXT("Grid"), TEXT("Grid")},
    {TEXT("Lighting"), TEXT("Lighting")},
    {TEXT("Navigation"), TEXT("Navigation")},
    {TEXT("Particles"), TEXT("Particle Sprites")},
    {TEXT("PostProcessing"), TEXT("Post Processing")},
    {TEXT("Wireframe"), TEXT("Wireframe")},
};

TArray<FEngineShowFlags::FFlag>& CustomFlags()
{
    static TArray<FEngineShowFlags::FFlag> Flags;
    return Flags;
}

bool IsKnown(const FString& Name)
{
    bool bKnown = false;
    FEngineShowFlags::IterateAllFlags([&](const FEngineShowFlags::FFlag& Flag) {
        bKnown = Flag.Name.Equals(Name, ESearchCase::IgnoreCase);
        // Returning false ends the iteration, so bKnown keeps the result of the match and is not
        // overwritten by a later flag.
        return !bKnown;
    });
    return bKnown;
}
}

void FEngineShowFlags::IterateAllFlags(TFunctionRef<bool(const FFlag&)> Visitor)
{
    for (const FFlag& Flag : BuiltInFlags)
    {
        if (!Visitor(Flag)) return;
    }
    // Iterating over a copy lets a visitor register or unregister custom flags without
    // invalidating the loop.
    for (const FFlag& Flag : TArray<FFlag>(CustomFlags()))
    {
        if (!Visitor(Flag)) return;
    }
}

bool FEngineShowFlags::RegisterCustomShowFlag(const FString& Name, const FString& DisplayName)
{
    if (Name.IsEmpty() || IsKnown(Name)) return false;
    CustomFlags().Add({Name, DisplayName});
    return true;
}

void FEngineShowFlags::UnregisterCustomShowFlag(const FString& Name)
{
    // Only the custom list is searched, so built-in flags cannot be removed, and an unknown name
    // has no effect.
    CustomFlags().RemoveAll([&](const FFlag& Flag) { return Flag.Name.Equals(Name, ESearchCase::IgnoreCase); });
}
