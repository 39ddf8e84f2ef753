/*
 * Brings level documents into a world and takes them out again, one state step per update. The
 * setters only record wishes; UWorld::UpdateLevelStreaming then calls UpdateStreamingState on each
 * valid entry, which compares those wishes with CurrentState and loads, shows, hides or unloads.
 * LoadLevelInstance starts the path: it checks the document, picks an instance name, creates the
 * streaming object with the world as its outer and queues it. DiscardLoadedLevel is the common way
 * out for unloading, failed loads and discarded objects.
 */
#include "Engine/LevelStreaming.h"

#include "Components/ActorComponent.h"
#include "Engine/Level.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "MapLoader.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "UObject/ReflectionBuilder.h"

DEFINE_LOG_CATEGORY_STATIC(LogLevelStreaming, Log, All);

IMPLEMENT_ENUM(ELevelStreamingState)
    .Value("Removed", ELevelStreamingState::Removed)
    .Value("Unloaded", ELevelStreamingState::Unloaded)
    .Value("FailedToLoad", ELevelStreamingState::FailedToLoad)
    .Value("Loading", ELevelStreamingState::Loading)
    .Value("LoadedNotVisible", ELevelStreamingState::LoadedNotVisible)
    .Value("LoadedVisible", ELevelStreamingState::LoadedVisible);

IMPLEMENT_CLASS(ULevelStreaming)
    .Property("PackageNameToLoad", &ThisClass::PackageNameToLoad, CPF_None)
    .Property("LevelTransform", &ThisClass::LevelTransform, CPF_None)
    .Property("bShouldBlockOnLoad", &ThisClass::bShouldBlockOnLoad, CPF_None)
    .Property("bShouldBlockOnUnload", &ThisClass::bShouldBlockOnUnload, CPF_None)
    .Property("bInitiallyLoaded", &ThisClass::bInitiallyLoaded, CPF_None)
    .Property("bInitiallyVisible", &ThisClass::bInitiallyVisible, CPF_None)
    .Property("OnLevelLoaded", &ThisClass::OnLevelLoaded, CPF_BlueprintAssignable)
    .Property("OnLevelUnloaded", &ThisClass::OnLevelUnloaded, CPF_BlueprintAssignable)
    .Property("OnLevelShown", &ThisClass::OnLevelShown, CPF_BlueprintAssignable)
    .Property("OnLevelHidden", &ThisClass::OnLevelHidden, CPF_BlueprintAssignable)
    .Property("LoadedLevel", &ThisClass::LoadedLevel, CPF_Transient)
    .Function("SetShouldBeLoaded", &ThisClass::SetShouldBeLoaded, FUNC_BlueprintCallable, {"bInShouldBeLoaded"})
    .Function("SetShouldBeVisible", &ThisClass::SetShouldBeVisible, FUNC_BlueprintCallable, {"bInShouldBeVisible"})
    .Function("SetIsRequestingUnloadAndRemoval", &ThisClass::SetIsRequestingUnloadAndRemoval, FUNC_BlueprintCallable,
              {"bInIsRequestingUnloadAndRemoval"})
    .Function("GetLoadedLevel", &ThisClass::GetLoadedLevel, FUNC_BlueprintCallable)
    .Function("IsLevelLoaded", &ThisClass::IsLevelLoaded, FUNC_BlueprintCallable)
    .Function("IsLevelVisible", &ThisClass::IsLevelVisible, FUNC_BlueprintCallable);

IMPLEMENT_CLASS(ULevelStreamingDynamic);

// ---------------------------------------------------------------------------------------------
// Requests and state.

void ULevelStreaming::SetShouldBeLoaded(bool bInShouldBeLoaded)
{
    // Records the wish only; nothing is loaded or unloaded until the next UpdateStreamingState
    // acts on it.
    bShouldBeLoaded = bInShouldBeLoaded;
}

void ULevelStreaming::SetShouldBeVisible(bool bInShouldBeVisible)
{
    bShouldBeVisible = bInShouldBeVisible;
}

void ULevelStreaming::SetIsRequestingUnloadAndRemoval(bool bInIsRequestingUnloadAndRemoval)
{
    bIsRequestingUnloadAndRemoval = bInIsRequestingUnloadAndRemoval;
    // Clearing both wishes makes the level walk the normal way down, one step per update:
    // LoadedVisible is hidden, LoadedNotVisible is unloaded, Unloaded becomes Removed. Passing
    // false later cancels the removal but does not bring the cleared wishes back.
    if (bIsRequestingUnloadAndRemoval)
    {
        bShouldBeLoaded = false;
        bShouldBeVisible = false;
    }
}

// FailedToLoad does not count as pending, so code that waits for this to turn false is not held up
// by a level that cannot be loaded.
bool ULevelStreaming::HasLoadRequestPending() const
{
    return bShouldBeLoaded && (CurrentState == ELevelStreamingState::Unloaded || CurrentState == ELevelStreamingState::Loading);
}

// Passing false skips EndPlay and DestroyActor, so the actors and their components are only marked
// as garbage. If the level was already discarded, LoadedLevel is null and the call does nothing.
void ULevelStreaming::BeginDestroy()
{
    // Collected before the world's streaming update saw it discarded: take its level out of the world.
    DiscardLoadedLevel(false);
    Super::BeginDestroy();
}

UWorld* ULevelStreaming::GetWorld() const
{
    // The world is found through the outer chain, so a streaming object must be created inside a
    // world, as LoadLevelInstance does. Otherwise the result is null and UpdateStreamingState
    // reports the object as finished.
    return GetTypedOuter<UWorld>();
}

// Makes at most one transition per call. A new instance that should be visible needs three:
// Unloaded to Loading, Loading to LoadedNotVisible, then LoadedNotVisible to LoadedVisible. A
// false result tells UpdateLevelStreaming to drop the entry from its list.
bool ULevelStreaming::UpdateStreamingState()
{
    UWorld* World = GetWorld();
    if (!World || CurrentState == ELevelStreamingState::Removed) return false;
    // A removal request overrides the load wish, and visibility counts only for a level that is
    // also wanted loaded. Setting just the visible wish therefore loads nothing.
    const bool bWantLoaded = bShouldBeLoaded && !bIsRequestingUnloadAndRemoval;
    const bool bWantVisible = bWantLoaded && bShouldBeVisible;
    switch (CurrentState)
    {
    case ELevelStreamingState::Unloaded:
        if (bWantLoaded)
        {
            CurrentState = ELevelStreamingState::Loading;
        }
        else if (bIsRequestingUnloadAndRemoval)
        {
            CurrentState = ELevelStreamingState::Removed;
            return false;
        }
        break;
    case ELevelStreamingState::FailedToLoad:
        // A failed level stays failed while it is wanted; asking for it again after letting it go retries.
        if (!bWantLoaded) CurrentState = ELevelStreamingState::Unloaded;
        break;
    case ELevelStreamingState::Loading:
        if (!bWantLoaded)
        {
            // LoadLevel has not run yet in this state, so withdrawing the wish leaves nothing to
            // clean up.
            CurrentState = ELevelStreamingState::Unloaded;
        }
        else if (LoadLevel())
        {
            // The state changes before the broadcast, so a handler that asks this object for its
            // state sees the loaded one.
            CurrentState = ELevelStreamingState::LoadedNotVisible;
            OnLevelLoaded.Broadcast();
        }
        else
        {
            CurrentState = ELevelStreamingState::FailedToLoad;
        }
        break;
    case ELevelStreamingState::LoadedNotVisible:
        // Showing is tested first and unloading only when the level is not wanted at all; a level
        // wanted loaded but not visible rests here.
        if (bWantVisible)
        {
            ShowLevel();
        }
        else if (!bWantLoaded)
        {
            UnloadLevel();
        }
        break;
    case ELevelStreamingState::LoadedVisible:
        // A visible level that is no longer wanted loaded is only hidden in this step. The next
        // update finds it in LoadedNotVisible and unloads it there.
        if (!bWantVisible) HideLevel();
        break;
    case ELevelStreamingState::Removed:
        break;
    }
    return true;
}

// Reads and places the whole document within this one call. On failure it returns false with
// LoadedLevel null, and the caller moves to FailedToLoad.
bool ULevelStreaming::LoadLevel()
{
    UWorld* World = GetWorld();
    const FString PackageName = PackageNameToLoad.ToString();
    const FString Path = ULevelStreamingDynamic::GetLevelFilePath(PackageName);
    FString Text;
    // LoadLevelInstance checked the file when the request was made, but the load happens in a
    // later update and the file may have gone since.
    if (Path.IsEmpty() || !IFileManager::Get().FileExists(*Path) || !FFileHelper::LoadFileToString(Text, *Path))
    {
        UE_LOG(LogLevelStreaming, Warning, TEXT("Failed to load level %s for %s: no level document"), *PackageName,
               *GetWorldAssetPackageName());
        return false;
    }
    // The level object is named after the instance, not the source document, so several instances
    // of one document get different names: "/Game/Maps/Camp_LevelInstance_2" gives
    // "Camp_LevelInstance_2".
    const FString LevelName = FPaths::GetBaseFilename(GetWorldAssetPackageName());
    ULevel* Level = NewObject<ULevel>(World, FName(*LevelName), RF_Transactional | RF_Transient);
    if (!Level)
    {
        UE_LOG(LogLevelStreaming, Warning, TEXT("Failed to load level %s for %s: the level could not be made"), *PackageName,
               *GetWorldAssetPackageName());
        return false;
    }
    Level->OwningWorld = World;
    // The level starts hidden and is not put in World->Levels here; ShowLevel does both.
    Level->bIsVisible = false;
    // Stored before the actors are placed, because DiscardLoadedLevel works on LoadedLevel and
    // must find it if placing fails.
    LoadedLevel = Level;
    FString Error;
    if (!FMapLoader::LoadLevelActorsFromText(World, Level, Text, Path, LevelTransform, Error))
    {
        UE_LOG(LogLevelStreaming, Warning, TEXT("Failed to load level %s for %s: %s"), *PackageName, *GetWorldAssetPackageName(), *Error);
        DiscardLoadedLevel(true);
        return false;
    }
    return true;
}

// Relies on LoadedLevel being set, which LoadLevel has done by the time the state is
// LoadedNotVisible.
void ULevelStreaming::ShowLevel()
{
    UWorld* World = GetWorld();
    ULevel* Level = LoadedLevel;
    Level->bIsVisible = true;
    World->Levels.AddUnique(Level);
    CurrentState = ELevelStreamingState::LoadedVisible;
    // A copy, because an actor's begin play may spawn or destroy actors and so change
    // Level->Actors during the loop.
    const TArray<TObjectPtr<AActor>> Actors = Level->Actors;
    if (World->HasBegunPlay())
    {
        for (AActor* Actor : Actors)
        {
            // An actor handled earlier in the loop may have destroyed this one, so it is checked
            // at its own turn.
            if (IsValid(Actor) && !Actor->IsActorBeingDestroyed()) Actor->DispatchBeginPlay(true);
        }
    }
    // Sent after begin play has been dispatched, with the level already in World->Levels and the
    // state already LoadedVisible.
    FWorldDelegates::LevelAddedToWorld.Broadcast(Level, World);
    OnLevelShown.Broadcast();
}

// Takes the level out of the world's list but keeps LoadedLevel and its actors, so showing it
// again needs no new load. No actor gets EndPlay here.
void ULevelStreaming::HideLevel()
{
    UWorld* World = GetWorld();
    if (ULevel* Level = LoadedLevel)
    {
        const bool bWasVisible = Level->bIsVisible;
        // The two world delegates frame the removal: during the first the level is still visible
        // and listed, during the second it is neither. Both depend on the earlier visibility, so
        // they are sent as a pair or not at all.
        if (bWasVisible) FWorldDelegates::PreLevelRemovedFromWorld.Broadcast(Level, World);
        Level->bIsVisible = false;
        World->Levels.Remove(Level);
        if (bWasVisible) FWorldDelegates::LevelRemovedFromWorld.Broadcast(Level, World);
    }
    CurrentState = ELevelStreamingState::LoadedNotVisible;
    OnLevelHidden.Broadcast();
}

void ULevelStreaming::UnloadLevel()
{
    // UpdateStreamingState comes here from LoadedNotVisible, after HideLevel has cleared
    // bIsVisible, so the world's removal delegates are not sent a second time.
    DiscardLoadedLevel(true);
    CurrentState = ELevelStreamingState::Unloaded;
    OnLevelUnloaded.Broadcast();
}

// Empties and discards the loaded level. With bEndPlay, in a world that is not tearing down, the
// actors get EndPlay and are destroyed first; otherwise they are only marked as garbage.
void ULevelStreaming::DiscardLoadedLevel(bool bEndPlay)
{
    ULevel* Level = LoadedLevel;
    // Cleared before any handler or actor code runs, so a nested or later call finds null and
    // returns. That is what happens when UpdateLevelStreaming discards an object and its
    // BeginDestroy follows.
    LoadedLevel = nullptr;
    if (!Level) return;
    UWorld* World = GetWorld();
    // The delegates pass the world along, so without one the level counts as not visible and they
    // stay silent.
    const bool bWasVisible = World && Level->bIsVisible;
    if (bWasVisible) FWorldDelegates::PreLevelRemovedFromWorld.Broadcast(Level, World);
    // A copy, since ending play and destroying actors can change Level->Actors.
    const TArray<TObjectPtr<AActor>> Actors = Level->Actors;
    for (AActor* Actor : Actors)
    {
        if (!IsValid(Actor)) continue;
        if (bEndPlay && World && !World->IsTearingDown())
        {
            Actor->RouteEndPlay(EEndPlayReason::RemovedFromWorld);
            World->DestroyActor(Actor, true);
        }
        // Runs for both kinds of discard, so components are marked even when DestroyActor was not
        // called.
        for (UActorComponent* Component : Actor->GetComponents())
        {
            if (Component) Component->MarkAsGarbage();
        }
        Actor->MarkAsGarbage();
    }
    Level->Actors.Empty();
    Level->bIsVisible = false;
    // Does nothing for a level that was never shown or is already hidden, since it is not in the
    // list.
    if (World) World->Levels.Remove(Level);
    if (bWasVisible) FWorldDelegates::LevelRemovedFromWorld.Broadcast(Level, World);
    Level->MarkAsGarbage();
}

// ---------------------------------------------------------------------------------------------
// The world's part.

void UWorld::AddStreamingLevel(ULevelStreaming* StreamingLevel)
{
    // Null is ignored and an entry already listed is not added twice, so each object gets one step
    // per pass.
    if (StreamingLevel) StreamingLevels.AddUnique(StreamingLevel);
}

void UWorld::RemoveStreamingLevel(ULevelStreaming* StreamingLevel)
{
    // Only drops the list entry. To have the level hidden and unloaded by the updates, request it
    // with SetIsRequestingUnloadAndRemoval, which ends in the entry being dropped as well.
    StreamingLevels.Remove(StreamingLevel);
}

void UWorld::UpdateLevelStreaming()
{
    // Levels added by a handler during the pass take their first step next frame.
    const TArray<TObjectPtr<ULevelStreaming>> Pass = StreamingLevels;
    // Walking the copy also allows entries to be removed from StreamingLevels inside the loop.
    for (ULevelStreaming* StreamingLevel : Pass)
    {
        // An object marked as garbage is not valid but can still be non-null, and then its level
        // is discarded with EndPlay for the actors.
        if (!IsValid(StreamingLevel))
        {
            // Discarded by its user: what it had loaded goes with it.
            if (StreamingLevel) StreamingLevel->DiscardLoadedLevel(true);
            StreamingLevels.Remove(StreamingLevel);
            continue;
        }
        if (!StreamingLevel->UpdateStreamingState()) StreamingLevels.Remove(StreamingLevel);
    }
}

// ---------------------------------------------------------------------------------------------
// Level instances.

FString ULevelStreamingDynamic::GetLevelFilePath(const FString& LongPackageName)
{
    // Turns a package name into a file below the content directory, or an empty string if the name
    // does not fit. "/Game/Maps/Camp.Camp" loses six characters, then everything from the dot, and
    // ends as Maps/Camp.json. A bare "Camp" gives the same file, while a rooted name outside
    // /Game/ gives an empty string.
    FString Name = LongPackageName.TrimStartAndEnd();
    // Parent steps, drive or scheme colons and backslashes are refused because the rest is
    // appended to the content directory as it stands.
    if (Name.IsEmpty() || Name.Contains(TEXT("\\")) || Name.Contains(TEXT("..")) || Name.Contains(TEXT(":"))) return FString();
    FString Relative;
    if (Name.StartsWith(TEXT("/Game/")))
    {
        Relative = Name.RightChop(6);
    }
    else if (!Name.Contains(TEXT("/")))
    {
        Relative = FString(TEXT("Maps/")) + Name;
    }
    else
    {
        return FString();
    }
    // "/Game/Maps/Camp.Camp" names the world object inside the package.
    int32 Dot = INDEX_NONE;
    if (Relative.FindChar(TEXT('.'), Dot)) Relative.LeftInline(Dot);
    // Catches names with an empty part, such as "/Game/", "/Game//Camp" or "/Game/Maps/".
    if (Relative.IsEmpty() || Relative.StartsWith(TEXT("/")) || Relative.EndsWith(TEXT("/")) || Relative.Contains(TEXT("//"))) return FString();
    return FPaths::Combine(FPaths::ProjectContentDir(), Relative + TEXT(".json"));
}

ULevelStreamingDynamic* ULevelStreamingDynamic::LoadLevelInstance(UObject* WorldContextObject, const FString& LevelName,
                                                                  const FVector& Location, const FRotator& Rotation, bool& bOutSuccess,
                                                                  const FString& OptionalLevelNameOverride,
                                                                  TSubclassOf<ULevelStreamingDynamic> OptionalLevelStreamingClass,
                                                                  bool bLoadAsTempPackage)
{
    // A null context object gives a null world, which the overload taking Params reports and
    // refuses.
    FLoadLevelInstanceParams Params(WorldContextObject ? WorldContextObject->GetWorld() : nullptr, LevelName,
                                    FTransform(Rotation, Location));
    // Params borrows a pointer to the caller's string, which outlives the call below. Null, here
    // for an empty override, means a name is to be generated.
    Params.OptionalLevelNameOverride = OptionalLevelNameOverride.IsEmpty() ? nullptr : &OptionalLevelNameOverride;
    Params.OptionalLevelStreamingClass = OptionalLevelStreamingClass;
    Params.bLoadAsTempPackage = bLoadAsTempPackage;
    return LoadLevelInstance(Params, bOutSuccess);
}

ULevelStreamingDynamic* ULevelStreamingDynamic::LoadLevelInstanceBySoftObjectPtr(UObject* WorldContextObject, const TSoftObjectPtr<UWorld>& Level,
                                                                                 const FVector& Location, const FRotator& Rotation,
                                                                                 bool& bOutSuccess, const FString& OptionalLevelNameOverride,
                                                                                 TSubclassOf<ULevelStreamingDynamic> OptionalLevelStreamingClass,
                                                                                 bool bLoadAsTempPackage)
{
    bOutSuccess = false;
    // An unset reference fails quietly, without the warning that a missing level document
    // produces.
    if (Level.IsNull()) return nullptr;
    return LoadLevelInstance(WorldContextObject, Level.GetLongPackageName(), Location, Rotation, bOutSuccess, OptionalLevelNameOverride,
                             OptionalLevelStreamingClass, bLoadAsTempPackage);
}

// Success means the instance was queued, not loaded. The document's text is first read in a later
// update, so a malformed one still gives true here and ends in FailedToLoad.
ULevelStreamingDynamic* ULevelStreamingDynamic::LoadLevelInstance(const FLoadLevelInstanceParams& Params, bool& bOutSuccess)
{
    bOutSuccess = false;
    UWorld* World = Params.World;
    if (!World || World->IsTearingDown())
    {
        UE_LOG(LogLevelStreaming, Warning, TEXT("LoadLevelInstance of %s: no world to load into"), *Params.LongPackageName);
        return nullptr;
    }
    const FString Path = GetLevelFilePath(Params.LongPackageName);
    if (Path.IsEmpty() || !IFileManager::Get().FileExists(*Path))
    {
        UE_LOG(LogLevelStreaming, Warning, TEXT("LoadLevelInstance: level %s does not exist"), *Params.LongPackageName);
        return nullptr;
    }
    // Brings both accepted spellings to one form: "Camp" and "/Game/Maps/Camp.Camp" both become
    // "/Game/Maps/Camp", with the folder "/Game/Maps" and the short name "Camp".
    FString PackageName = Params.LongPackageName;
    int32 Dot = INDEX_NONE;
    if (PackageName.FindChar(TEXT('.'), Dot)) PackageName.LeftInline(Dot);
    if (!PackageName.StartsWith(TEXT("/"))) PackageName = FString(TEXT("/Game/Maps/")) + PackageName;
    const FString Folder = FPaths::GetPath(PackageName);
    const FString ShortLevelName = FPaths::GetBaseFilename(PackageName);

    FString InstanceName;
    if (Params.OptionalLevelNameOverride)
    {
        const FString& Override = *Params.OptionalLevelNameOverride;
        // A bare override lands in the source level's folder, so "North" becomes
        // "/Game/Maps/North"; one that starts with a slash is taken as a full package name.
        InstanceName = Override.StartsWith(TEXT("/")) ? Override : Folder + TEXT("/") + Override;
        const FString Short = FPaths::GetBaseFilename(InstanceName);
        // The short name is empty when the override ends in a slash. A dot is refused because
        // LoadLevel names the level with GetBaseFilename, which would cut the name there.
        if (Short.IsEmpty() || InstanceName.Contains(TEXT("..")) || InstanceName.Contains(TEXT(".")) || InstanceName.Contains(TEXT(":")) ||
            InstanceName.Contains(TEXT("\\")) || InstanceName.Contains(TEXT(" ")))
        {
            UE_LOG(LogLevelStreaming, Warning, TEXT("LoadLevelInstance of %s: the name %s cannot be used"), *PackageName, *Override);
            return nullptr;
        }
    }
    auto IsTaken = [World](const FString& Candidate)
    {
        const FName CandidateName(*Candidate);
        for (ULevelStreaming* Existing : World->GetStreamingLevels())
        {
            // Entries that are invalid or already asked to go do not hold their name. FName
            // comparison ignores case, so "North" and "north" clash.
            if (IsValid(Existing) && !Existing->GetIsRequestingUnloadAndRemoval() && Existing->GetWorldAssetPackageFName() == CandidateName)
            {
                return true;
            }
        }
        return false;
    };
    if (InstanceName.IsEmpty())
    {
        // Finds the lowest free number, counting from 1: with instances 1 and 3 in use, the new
        // one gets 2. The loop ends because the world holds a finite number of entries.
        int32 Counter = 0;
        do
        {
            InstanceName = FString::Printf(TEXT("%s/%s_LevelInstance_%d"), *Folder, *ShortLevelName, ++Counter);
        } while (IsTaken(InstanceName));
    }
    else if (IsTaken(InstanceName))
    {
        // A name the caller chose is never altered to make it fit; the request fails instead.
        UE_LOG(LogLevelStreaming, Warning, TEXT("LoadLevelInstance of %s: a level instance named %s already exists"), *PackageName,
               *InstanceName);
        return nullptr;
    }

    UClass* Class = Params.OptionalLevelStreamingClass ? Params.OptionalLevelStreamingClass.Get() : ULevelStreamingDynamic::StaticClass();
    // The world must be the outer, because the object's GetWorld looks for it there.
    ULevelStreamingDynamic* StreamingLevel = NewObject<ULevelStreamingDynamic>(World, Class, NAME_None, RF_Transient);
    if (!StreamingLevel) return nullptr;
    // The first name says which document to read and may be shared by many instances; the second
    // identifies this instance and is what IsTaken compares.
    StreamingLevel->PackageNameToLoad = FName(*PackageName);
    StreamingLevel->WorldAssetPackageName = FName(*InstanceName);
    StreamingLevel->LevelTransform = Params.LevelTransform;
    StreamingLevel->bInitiallyLoaded = true;
    StreamingLevel->bInitiallyVisible = Params.bInitiallyVisible;
    StreamingLevel->SetShouldBeLoaded(true);
    StreamingLevel->SetShouldBeVisible(Params.bInitiallyVisible);
    // Queued last, when the fields and wishes are complete. If bInitiallyVisible is false, the
    // instance stops at LoadedNotVisible until SetShouldBeVisible is called.
    World->AddStreamingLevel(StreamingLevel);
    bOutSuccess = true;
    return StreamingLevel;
}
