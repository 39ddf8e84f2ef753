/*
 * Keeps a table that maps primary asset ids to content paths, and loads or releases those assets
 * by id through the streamable manager. Installing a manager roots it and runs the first scan,
 * which reads the content headers, derives ids from them and may add a second id that an asset
 * reports for itself. Lookups and loads go through that table, so an id has to be recorded before
 * it can be loaded. A map from id to streaming handle keeps requested assets loaded until they are
 * unloaded, requested anew, or the manager is uninstalled.
 */
#include "Engine/AssetManager.h"

#include "Engine/ContentAssetLoader.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UAssetManager);

namespace
{
// The installed manager; rooted while installed.
UAssetManager* GInstalledAssetManager = nullptr;

UClass* FindClassByName(const FString& Name)
{
    // The name is tried as a full object path first and as a bare class name second, so the
    // configuration may use either form.
    if (Name.IsEmpty()) return nullptr;
    if (UClass* Found = FindObject<UClass>(nullptr, *Name)) return Found;
    return FindFirstObject<UClass>(*Name);
}
}

bool UAssetManager::IsInitialized()
{
    return GInstalledAssetManager != nullptr;
}

UAssetManager& UAssetManager::Get()
{
    // Code that may run before installation or after uninstalling should call GetIfInitialized,
    // which returns null instead of stopping here.
    checkf(GInstalledAssetManager, "UAssetManager::Get called while no asset manager is installed");
    return *GInstalledAssetManager;
}

UAssetManager* UAssetManager::GetIfInitialized()
{
    return GInstalledAssetManager;
}

UClass* UAssetManager::GetConfiguredAssetManagerClass()
{
    FString ClassName;
    // A missing key and an empty value both mean the default class and are not logged; only a name
    // that is given but unusable is an error.
    if (!GConfig->GetString(TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"), ClassName, GEngineIni) || ClassName.IsEmpty())
    {
        return StaticClass();
    }
    UClass* Class = FindClassByName(ClassName);
    // Abstract classes are refused because InstallAssetManager passes the result straight to
    // NewObject.
    if (!Class || !Class->IsChildOf(StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
    {
        UE_LOG(LogAssetManager, Error, TEXT("AssetManagerClassName %s is not an asset manager class; using %s"), *ClassName,
               *StaticClass()->GetName());
        return StaticClass();
    }
    return Class;
}

UAssetManager* UAssetManager::InstallAssetManager(UClass* Class)
{
    // The first installation wins: a later call returns the existing manager and ignores Class,
    // even if it names a different one.
    if (GInstalledAssetManager) return GInstalledAssetManager;
    if (!Class || !Class->IsChildOf(StaticClass())) Class = GetConfiguredAssetManagerClass();
    UAssetManager* Manager = NewObject<UAssetManager>(GetTransientPackage(), Class, FName(TEXT("AssetManager")));
    if (!Manager) return nullptr;
    // The global is a plain pointer that the garbage collector does not see, so the root is what
    // keeps the manager alive.
    Manager->AddToRoot();
    // Set before the initial scan, so code reached from the scan can already find the manager and
    // a nested install returns this one.
    GInstalledAssetManager = Manager;
    UE_LOG(LogAssetManager, Verbose, TEXT("Installed asset manager %s"), *Class->GetName());
    Manager->StartInitialLoading();
    return Manager;
}

void UAssetManager::UninstallAssetManager()
{
    UAssetManager* Manager = GInstalledAssetManager;
    if (!Manager) return;
    // Cleared before the handles are released, so whatever runs during the release sees no
    // installed manager.
    GInstalledAssetManager = nullptr;
    // The primary assets it keeps loaded are let go now, so the collection that follows (the engine's
    // exit) takes them with the manager instead of leaving them in memory for the next one.
    for (TPair<FPrimaryAssetId, TSharedPtr<FStreamableHandle>>& Kept : Manager->PrimaryAssetHandles)
    {
        if (Kept.Value) Kept.Value->ReleaseHandle();
    }
    Manager->PrimaryAssetHandles.Reset();
    Manager->LoadsInProgress.Reset();
    // The root goes first, since a rooted object must not be marked as garbage.
    Manager->RemoveFromRoot();
    Manager->MarkAsGarbage();
}

void UAssetManager::StartInitialLoading()
{
    ScanPrimaryAssetsFromContent();
}

void UAssetManager::ScanPrimaryAssetsFromContent()
{
    // The table is rebuilt from nothing: ids added through AddPrimaryAsset or
    // ScanPathsForPrimaryAssets are dropped and have to be added again after a rescan. Handles
    // already kept are not touched.
    PrimaryAssets.Reset();
    for (const FContentAssetLoader::FAssetHeader& Header : FContentAssetLoader::ScanContent())
    {
        // For a class asset Header.Class is the parent class, for a plain asset its own class, so
        // one test serves both. It is null when the class was not found.
        if (!Header.Class || !Header.Class->IsChildOf(UPrimaryDataAsset::StaticClass())) continue;
        FPrimaryAssetId Id;
        if (Header.bIsClassAsset)
        {
            // A content class is known by its nearest native class and its asset's name.
            UClass* Native = Header.Class;
            while (Native && !Native->HasAnyClassFlags(CLASS_Native | CLASS_Intrinsic)) Native = Native->GetSuperClass();
            // "/Game/Items/Sword.Sword_C" gives the package "/Game/Items/Sword" and the short name
            // "Sword", so the id does not carry the "_C" that Header.AssetName has.
            FString Package = Header.ObjectPath;
            Package = Package.Left(Package.Find(TEXT("."), ESearchCase::CaseSensitive, ESearchDir::FromEnd));
            const FString Short = Package.Mid(Package.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd) + 1);
            if (Native) Id = FPrimaryAssetId(FPrimaryAssetType(Native->GetFName()), FName(*Short));
        }
        else
        {
            // A class may name its assets' type itself (its default object answers it); otherwise the type is
            // the class's name.
            FPrimaryAssetType Type(Header.Class->GetFName());
            if (const UPrimaryDataAsset* Defaults = Cast<UPrimaryDataAsset>(Header.Class->GetDefaultObject()))
            {
                // Only the type is taken from this answer; the name comes from the header, as the
                // default object stands for no particular asset.
                const FPrimaryAssetType Named = Defaults->GetPrimaryAssetId().PrimaryAssetType;
                if (Named.IsValid()) Type = Named;
            }
            Id = FPrimaryAssetId(Type, Header.AssetName);
        }
        // AddPrimaryAsset would overwrite the path of a known id, so a duplicate must be caught
        // here. ScanContent returns sorted files, which makes the kept one the same on every run.
        if (FindEntry(Id))
        {
            UE_LOG(LogAssetManager, Warning, TEXT("Primary asset %s is found twice; %s is ignored"), *Id.ToString(), *Header.ObjectPath);
            continue;
        }
        AddPrimaryAsset(Id, FSoftObjectPath(Header.ObjectPath));
        RecordOwnPrimaryAssetId(Header, Id);
    }
    bInitialScanCompleted = true;
}

void UAssetManager::RecordOwnPrimaryAssetId(const FContentAssetLoader::FAssetHeader& Header, const FPrimaryAssetId& ScannedId)
{
    const FPrimaryAssetId Own = FContentAssetLoader::ReadOwnPrimaryAssetId(Header);
    // A second entry for the same path is needed only when the asset's own id is valid and differs
    // from the scanned one.
    if (!Own.IsValid() || Own == ScannedId) return;
    // Own and scanned ids share one table, so an id recorded here also turns away a later asset
    // whose scanned id is the same.
    if (const FPrimaryAssetEntry* Known = FindEntry(Own))
    {
        UE_LOG(LogAssetManager, Warning, TEXT("Primary asset %s of %s is already %s; the id stays with the first"), *Own.ToString(),
               *Header.ObjectPath, *Known->Path.ToString());
        return;
    }
    AddPrimaryAsset(Own, FSoftObjectPath(Header.ObjectPath));
}

int32 UAssetManager::ScanPathsForPrimaryAssets(FPrimaryAssetType PrimaryAssetType, UClass* BaseClass)
{
    if (!PrimaryAssetType.IsValid() || !BaseClass) return 0;
    int32 Recorded = 0;
    for (const FContentAssetLoader::FAssetHeader& Header : FContentAssetLoader::ScanContent())
    {
        // Unlike the initial scan, this accepts any base class and files the assets under the
        // caller's type. Class assets are left out.
        if (Header.bIsClassAsset || !Header.Class || !Header.Class->IsChildOf(BaseClass)) continue;
        const FPrimaryAssetId Id(PrimaryAssetType, Header.AssetName);
        const FPrimaryAssetEntry* Known = FindEntry(Id);
        // The same id at the same path is no conflict: it goes on to AddPrimaryAsset, which
        // returns true, so repeating a scan returns the same count instead of 0.
        if (Known && Known->Path != FSoftObjectPath(Header.ObjectPath))
        {
            UE_LOG(LogAssetManager, Warning, TEXT("Primary asset %s is found twice; %s is ignored"), *Id.ToString(), *Header.ObjectPath);
            continue;
        }
        if (AddPrimaryAsset(Id, FSoftObjectPath(Header.ObjectPath))) ++Recorded;
    }
    return Recorded;
}

bool UAssetManager::AddPrimaryAsset(const FPrimaryAssetId& PrimaryAssetId, const FSoftObjectPath& AssetPath)
{
    if (!PrimaryAssetId.IsValid() || AssetPath.IsNull()) return false;
    for (FPrimaryAssetEntry& Entry : PrimaryAssets)
    {
        if (Entry.Id == PrimaryAssetId)
        {
            // Replacing the path in place keeps the entry's position and leaves each id in the
            // table at most once.
            Entry.Path = AssetPath;
            return true;
        }
    }
    PrimaryAssets.Add(FPrimaryAssetEntry{PrimaryAssetId, AssetPath});
    return true;
}

const UAssetManager::FPrimaryAssetEntry* UAssetManager::FindEntry(const FPrimaryAssetId& PrimaryAssetId) const
{
    // The result points into the PrimaryAssets array, so it must not be kept across a call that
    // adds an entry or resets the table.
    return PrimaryAssets.FindByPredicate([&PrimaryAssetId](const FPrimaryAssetEntry& Entry) { return Entry.Id == PrimaryAssetId; });
}

bool UAssetManager::GetPrimaryAssetIdList(FPrimaryAssetType PrimaryAssetType, TArray<FPrimaryAssetId>& PrimaryAssetIdList) const
{
    bool bFound = false;
    TArray<const FSoftObjectPath*> Listed;
    for (const FPrimaryAssetEntry& Entry : PrimaryAssets)
    {
        // Ids are appended to the caller's list, which is not cleared. If one path has Item:Sword
        // and Item:Blade, in that order, only Item:Sword is listed; had the second been
        // Weapon:Blade, it would be listed under Weapon.
        if (Entry.Id.PrimaryAssetType != PrimaryAssetType) continue;
        // An asset whose own id shares the type of its scanned one is listed once, by the first.
        if (Listed.ContainsByPredicate([&Entry](const FSoftObjectPath* Path) { return *Path == Entry.Path; })) continue;
        Listed.Add(&Entry.Path);
        PrimaryAssetIdList.Add(Entry.Id);
        bFound = true;
    }
    return bFound;
}

FSoftObjectPath UAssetManager::GetPrimaryAssetPath(const FPrimaryAssetId& PrimaryAssetId) const
{
    const FPrimaryAssetEntry* Entry = FindEntry(PrimaryAssetId);
    return Entry ? Entry->Path : FSoftObjectPath();
}

FPrimaryAssetId UAssetManager::GetPrimaryAssetIdForPath(const FSoftObjectPath& ObjectPath) const
{
    // An asset with two ids answers with the one recorded first, which after a content scan is the
    // scanned id.
    const FPrimaryAssetEntry* Entry =
        PrimaryAssets.FindByPredicate([&ObjectPath](const FPrimaryAssetEntry& Candidate) { return Candidate.Path == ObjectPath; });
    return Entry ? Entry->Id : FPrimaryAssetId();
}

UObject* UAssetManager::GetPrimaryAssetObject(const FPrimaryAssetId& PrimaryAssetId) const
{
    const FPrimaryAssetEntry* Entry = FindEntry(PrimaryAssetId);
    // This resolves an object already in memory and loads nothing, so null means either an unknown
    // id or an asset not loaded yet.
    return Entry ? Entry->Path.ResolveObject() : nullptr;
}

TSharedPtr<FStreamableHandle> UAssetManager::LoadPrimaryAssets(const TArray<FPrimaryAssetId>& AssetsToLoad, const TArray<FName>& LoadBundles,
                                                               FStreamableDelegate DelegateToCall, int32 Priority)
{
    TArray<FSoftObjectPath> Paths;
    TArray<FPrimaryAssetId> Known;
    for (const FPrimaryAssetId& Id : AssetsToLoad)
    {
        const FPrimaryAssetEntry* Entry = FindEntry(Id);
        if (!Entry)
        {
            UE_LOG(LogAssetManager, Warning, TEXT("LoadPrimaryAssets: %s is not a known primary asset"), *Id.ToString());
            continue;
        }
        if (Known.Contains(Id)) continue;
        Known.Add(Id);
        Paths.Add(Entry->Path);
    }
    // With no known id there is no request: the caller gets null and DelegateToCall is not run.
    if (Paths.IsEmpty()) return nullptr;
    FString DebugName = TEXT("LoadPrimaryAssets(");
    for (int32 Index = 0; Index < Known.Num(); ++Index)
    {
        DebugName += (Index > 0 ? TEXT(", ") : TEXT("")) + Known[Index].ToString();
    }
    DebugName += TEXT(")");
    TSharedPtr<FStreamableHandle> Handle =
        StreamableManager.RequestAsyncLoad(std::move(Paths), std::move(DelegateToCall), Priority, false, false, std::move(DebugName));
    // Requests run to their end even when a later one takes their ids over.
    LoadsInProgress.RemoveAll([](const TSharedPtr<FStreamableHandle>& Load) { return !Load->IsLoadingInProgress(); });
    // The request may already be finished when it returns. A running one gets a second reference
    // here, which outlasts its entries in PrimaryAssetHandles; finished ones are cleared out by
    // the next call.
    if (Handle->IsLoadingInProgress()) LoadsInProgress.Add(Handle);
    for (const FPrimaryAssetId& Id : Known)
    {
        // A newer request takes over keeping the asset; the older one stops when nobody else holds it.
        PrimaryAssetHandles.Add(Id, Handle);
    }
    return Handle;
}

TSharedPtr<FStreamableHandle> UAssetManager::LoadPrimaryAsset(const FPrimaryAssetId& AssetToLoad, const TArray<FName>& LoadBundles,
                                                              FStreamableDelegate DelegateToCall, int32 Priority)
{
    TArray<FPrimaryAssetId> Ids;
    Ids.Add(AssetToLoad);
    return LoadPrimaryAssets(Ids, LoadBundles, std::move(DelegateToCall), Priority);
}

TSharedPtr<FStreamableHandle> UAssetManager::LoadPrimaryAssetsWithType(FPrimaryAssetType PrimaryAssetType, const TArray<FName>& LoadBundles,
                                                                       FStreamableDelegate DelegateToCall, int32 Priority)
{
    TArray<FPrimaryAssetId> Ids;
    // An unknown type leaves Ids empty and so gives null. An asset with two ids of this type is
    // requested once, and its handle is filed under the listed id.
    GetPrimaryAssetIdList(PrimaryAssetType, Ids);
    return LoadPrimaryAssets(Ids, LoadBundles, std::move(DelegateToCall), Priority);
}

int32 UAssetManager::UnloadPrimaryAssets(const TArray<FPrimaryAssetId>& AssetsToUnload)
{
    int32 Count = 0;
    for (const FPrimaryAssetId& Id : AssetsToUnload)
    {
        TSharedPtr<FStreamableHandle> Handle;
        // Ids that hold no handle are not counted, nor is the second mention of an id in the list,
        // because the first has already removed it.
        if (!PrimaryAssetHandles.RemoveAndCopyValue(Id, Handle)) continue;
        ++Count;
        // One handle serves all ids of a request. After loading A and B together, unloading A
        // returns 1 but keeps the handle because B still maps to it; unloading B then releases it.
        bool bStillUsed = false;
        for (const auto& Pair : PrimaryAssetHandles)
        {
            if (Pair.Value == Handle) bStillUsed = true;
        }
        if (!bStillUsed && Handle) Handle->ReleaseHandle();
    }
    return Count;
}

TSharedPtr<FStreamableHandle> UAssetManager::GetPrimaryAssetHandle(const FPrimaryAssetId& PrimaryAssetId) const
{
    const TSharedPtr<FStreamableHandle>* Handle = PrimaryAssetHandles.Find(PrimaryAssetId);
    return Handle ? *Handle : nullptr;
}
