#pragma once

#include "CoreMinimal.h"
#include "Engine/LevelStreaming.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"

class ULevelStreamingDynamic;

// What to load a level instance from and how.
struct FLoadLevelInstanceParams
{
    FLoadLevelInstanceParams(UWorld* InWorld, const FString& InLongPackageName, const FTransform& InLevelTransform)
        : World(InWorld), LongPackageName(InLongPackageName), LevelTransform(InLevelTransform)
    {
    }

    UWorld* World = nullptr;
    // The level document: "/Game/Maps/Camp" or "Camp" (Content/Maps/Camp.json), "/Game/Sub/Dir/Camp"
    // (Content/Sub/Dir/Camp.json).
    FString LongPackageName;
    FTransform LevelTransform;
    // The instance's name (a long package name, or a short name put beside the level document); when
    // null, a unique name is made from the level's. A name another streaming level of the world
    // already uses is refused.
    const FString* OptionalLevelNameOverride = nullptr;
    TSubclassOf<ULevelStreamingDynamic> OptionalLevelStreamingClass;
    bool bLoadAsTempPackage = false;
    bool bInitiallyVisible = true;
    // Kept for callers: an existing streaming level of the same name is never reused here.
    bool bAllowReuseExitingLevelStreaming = false;
};

// A level instance created at run time, loaded from a level document at a transform under a name of
// its own, so that one level can be loaded several times side by side.
class ULevelStreamingDynamic : public ULevelStreaming
{
    DECLARE_CLASS(ULevelStreamingDynamic, ULevelStreaming)

public:
    ULevelStreamingDynamic() = default;

    // Makes the instance, adds it to the world requested loaded (and visible unless asked otherwise)
    // and returns it; loading happens over the next frames. Null with bOutSuccess false when there is
    // no world, the name is unusable or taken, or the level document does not exist.
    static ULevelStreamingDynamic* LoadLevelInstance(UObject* WorldContextObject, const FString& LevelName, const FVector& Location,
                                                     const FRotator& Rotation, bool& bOutSuccess,
                                                     const FString& OptionalLevelNameOverride = FString(),
                                                     TSubclassOf<ULevelStreamingDynamic> OptionalLevelStreamingClass = nullptr,
                                                     bool bLoadAsTempPackage = false);
    static ULevelStreamingDynamic* LoadLevelInstanceBySoftObjectPtr(UObject* WorldContextObject, const TSoftObjectPtr<UWorld>& Level,
                                                                    const FVector& Location, const FRotator& Rotation, bool& bOutSuccess,
                                                                    const FString& OptionalLevelNameOverride = FString(),
                                                                    TSubclassOf<ULevelStreamingDynamic> OptionalLevelStreamingClass = nullptr,
                                                                    bool bLoadAsTempPackage = false);
    static ULevelStreamingDynamic* LoadLevelInstance(const FLoadLevelInstanceParams& Params, bool& bOutSuccess);

    // Where a level document of that package name is read from; empty for a name that is not a
    // plain path under the content directory (no "..", no other roots).
    static FString GetLevelFilePath(const FString& LongPackageName);
};
