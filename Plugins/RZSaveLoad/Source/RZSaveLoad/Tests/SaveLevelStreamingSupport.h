#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/Level.h"
#include "Engine/LevelStreaming.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace SaveLevelStreamingSupport
{
// A project folder of its own while it lives, whose content holds the level documents a test writes;
// the earlier project folder comes back afterwards. The saved-data folder is set apart and stays.
class FScopedLevelContent
{
public:
    FScopedLevelContent()
    {
        static int32 Counter = 0;
        Root = std::filesystem::temp_directory_path() /
               ("tw_savelevels_" + std::to_string(static_cast<long long>(::getpid())) + "_" + std::to_string(++Counter));
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "Content");
        PreviousProjectDir = FPaths::ProjectDir();
        FPaths::SetProjectDir(FString(Root.string().c_str()) + TEXT("/"));
    }
    ~FScopedLevelContent()
    {
        FPaths::SetProjectDir(PreviousProjectDir);
        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);
    }
    FScopedLevelContent(const FScopedLevelContent&) = delete;
    FScopedLevelContent& operator=(const FScopedLevelContent&) = delete;

    // Writes Content/<RelativeName>.json ("Maps/Camp" is the level /Game/Maps/Camp).
    bool WriteLevel(const FString& RelativeName, const FString& Text) const
    {
        return FFileHelper::SaveStringToFile(Text, *FPaths::Combine(FPaths::ProjectContentDir(), RelativeName + TEXT(".json")));
    }

private:
    std::filesystem::path Root;
    FString PreviousProjectDir;
};

// Runs frames of the loop until Done holds; false when it still does not after MaxFrames.
template <typename FPredicate>
bool TickUntil(FEngineLoop& Loop, FPredicate&& Done, int32 MaxFrames = 16)
{
    for (int32 Frame = 0; Frame < MaxFrames && !Done(); ++Frame)
    {
        Loop.Tick(1.0f / 30.0f);
    }
    return Done();
}

// Asks for a level instance of Level named Name (a location placed at run time), without waiting.
inline ULevelStreamingDynamic* RequestLevelInstance(UWorld* World, const FString& Level, const FString& Name, bool bVisible = true)
{
    FLoadLevelInstanceParams Params(World, Level, FTransform::Identity);
    Params.OptionalLevelNameOverride = &Name;
    Params.bInitiallyVisible = bVisible;
    bool bSuccess = false;
    ULevelStreamingDynamic* Streaming = ULevelStreamingDynamic::LoadLevelInstance(Params, bSuccess);
    EXPECT_TRUE(bSuccess && Streaming) << "level instance " << *Name << " of " << *Level;
    return Streaming;
}

// A level instance streamed in through the engine until it is loaded (and shown when bVisible).
inline ULevelStreamingDynamic* StreamLevelInstance(FEngineLoop& Loop, const FString& Level, const FString& Name, bool bVisible = true)
{
    ULevelStreamingDynamic* Streaming = RequestLevelInstance(Loop.GetWorld(), Level, Name, bVisible);
    if (!Streaming) return nullptr;
    const ELevelStreamingState Wanted = bVisible ? ELevelStreamingState::LoadedVisible : ELevelStreamingState::LoadedNotVisible;
    EXPECT_TRUE(TickUntil(Loop, [&] { return Streaming->GetLevelStreamingState() == Wanted; })) << "level instance " << *Name;
    return Streaming->GetLoadedLevel() ? Streaming : nullptr;
}

// A sub-level that belongs to the map (not a level instance), loaded and shown through the engine.
inline ULevelStreaming* StreamStaticSubLevel(FEngineLoop& Loop, const FString& PackageName)
{
    UWorld* World = Loop.GetWorld();
    ULevelStreaming* Streaming = NewObject<ULevelStreaming>(World);
    Streaming->PackageNameToLoad = FName(*PackageName);
    Streaming->WorldAssetPackageName = FName(*PackageName);
    Streaming->bInitiallyLoaded = true;
    Streaming->bInitiallyVisible = true;
    Streaming->SetShouldBeLoaded(true);
    Streaming->SetShouldBeVisible(true);
    World->AddStreamingLevel(Streaming);
    EXPECT_TRUE(TickUntil(Loop, [&] { return Streaming->IsLevelVisible(); })) << "sub-level " << *PackageName;
    return Streaming->GetLoadedLevel() ? Streaming : nullptr;
}

// The actor named Name in Level, or null.
template <typename T>
T* FindActorIn(const ULevel* Level, const TCHAR* Name)
{
    if (!Level) return nullptr;
    for (AActor* Actor : Level->Actors)
    {
        if (Actor && Actor->GetName() == Name) return Cast<T>(Actor);
    }
    return nullptr;
}
}
