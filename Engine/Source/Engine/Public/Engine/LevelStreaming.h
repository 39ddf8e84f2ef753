#pragma once

#include "CoreMinimal.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class ULevel;
class UWorld;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FLevelStreamingLoadedStatus);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FLevelStreamingVisibilityStatus);

// Where a streaming level is on its way between unloaded and shown.
enum class ELevelStreamingState : uint8
{
    // Taken out of its world (after an unload-and-removal request).
    Removed,
    Unloaded,
    // The level document could not be read; stays so until the level is requested unloaded.
    FailedToLoad,
    Loading,
    LoadedNotVisible,
    LoadedVisible,
};
DECLARE_ENUM(ELevelStreamingState)

// A level that its world loads, shows, hides and unloads at run time. Its outer is the world. The
// requests (should be loaded, should be visible) are taken up by the world's streaming update, one
// step per frame: unloaded -> loading -> loaded (OnLevelLoaded) -> shown (OnLevelShown), and back
// through hidden (OnLevelHidden) and unloaded (OnLevelUnloaded).
//
// Levels are the same JSON documents as maps (Content/Maps/README.md). The actors of a loaded level
// live in its own ULevel; they are placed when the level loads, joined to the world (ticking, queries)
// when it is shown, and begin play then when the world plays. A hidden level's actors stay in their
// level without ticking; unloading ends their play and destroys them.
//
// Streaming is local to each machine: a level streamed on a server is not sent to clients, which
// stream their own instances (the actors carry stable names, so a client that streams the same
// instance finds the server's replicated actors of it).
class ULevelStreaming : public UObject
{
    DECLARE_CLASS(ULevelStreaming, UObject)

public:
    ULevelStreaming() = default;

    // Requests.
    virtual void SetShouldBeLoaded(bool bInShouldBeLoaded);
    void SetShouldBeVisible(bool bInShouldBeVisible);
    bool ShouldBeLoaded() const { return bShouldBeLoaded; }
    // True when the level is requested loaded and visible.
    bool ShouldBeVisible() const { return bShouldBeLoaded && bShouldBeVisible; }
    bool GetShouldBeVisibleFlag() const { return bShouldBeVisible; }
    // Asks for the level to be unloaded and the streaming level taken out of its world once it is.
    void SetIsRequestingUnloadAndRemoval(bool bInIsRequestingUnloadAndRemoval);
    bool GetIsRequestingUnloadAndRemoval() const { return bIsRequestingUnloadAndRemoval; }

    // State.
    ELevelStreamingState GetLevelStreamingState() const { return CurrentState; }
    ULevel* GetLoadedLevel() const { return LoadedLevel.Get(); }
    bool IsLevelLoaded() const { return LoadedLevel != nullptr; }
    bool IsLevelVisible() const { return CurrentState == ELevelStreamingState::LoadedVisible; }
    bool HasLoadRequestPending() const;

    // The package name of the level instance (the override name when one was given) and of the level
    // document it is read from.
    FName GetWorldAssetPackageFName() const { return WorldAssetPackageName; }
    FString GetWorldAssetPackageName() const { return WorldAssetPackageName.ToString(); }
    FName PackageNameToLoad;
    FName WorldAssetPackageName;

    // Where the level's actors are placed: each actor's transform is taken relative to this one.
    FTransform LevelTransform = FTransform::Identity;

    // Loading is always spread over frames here; the flags are kept for callers that set them.
    bool bShouldBlockOnLoad = false;
    bool bShouldBlockOnUnload = false;
    bool bInitiallyLoaded = false;
    bool bInitiallyVisible = false;

    FLevelStreamingLoadedStatus OnLevelLoaded;
    FLevelStreamingLoadedStatus OnLevelUnloaded;
    FLevelStreamingVisibilityStatus OnLevelShown;
    FLevelStreamingVisibilityStatus OnLevelHidden;

    UWorld* GetWorld() const override;
    void BeginDestroy() override;

    // One step towards the requested state; called by the world's streaming update. False once the
    // streaming level has been taken out of its world.
    bool UpdateStreamingState();
    // Ends the play of the loaded level's actors and lets the level go (world tear-down).
    void DiscardLoadedLevel(bool bEndPlay);

protected:
    bool bShouldBeLoaded = false;
    bool bShouldBeVisible = false;
    bool bIsRequestingUnloadAndRemoval = false;
    ELevelStreamingState CurrentState = ELevelStreamingState::Unloaded;
    TObjectPtr<ULevel> LoadedLevel;

private:
    bool LoadLevel();
    void ShowLevel();
    void HideLevel();
    void UnloadLevel();
};
