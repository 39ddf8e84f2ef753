/*
 * Registers the identity types for reflection and saving, builds identity names, and keeps the
 * collection that maps names to identity classes. An asset's name is fixed when it is saved;
 * GatherIdentities later scans the content folder and sorts the classes into one list per type.
 * Lookups then need both type and name, and return the class default object, not a new instance.
 * Players have names built from their net id and no entry in the collection. The settings at the
 * end say which collection asset to use.
 */
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_CharacterDeveloperSettings.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityCollection.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"

#include "Character/RZ_CharacterBase.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "Engine/AssetManager.h"
#include "Engine/ContentAssetLoader.h"
#include "GameFramework/PlayerState.h"
#include "Misc/Paths.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

IMPLEMENT_ENUM(ERZ_TovelkIdentityType)
    .Value("RandomizedTovelk", ERZ_TovelkIdentityType::RandomizedTovelk)
    .Value("AuthoredTovelk", ERZ_TovelkIdentityType::AuthoredTovelk)
    .Value("Gnome", ERZ_TovelkIdentityType::Gnome)
    .Value("Player", ERZ_TovelkIdentityType::Player)
    .Value("Invalid", ERZ_TovelkIdentityType::Invalid);

IMPLEMENT_ENUM(ERZ_TovelkWorldPlacement)
    .Value("CampsiteSystem", ERZ_TovelkWorldPlacement::CampsiteSystem)
    .Value("NoAvatar", ERZ_TovelkWorldPlacement::NoAvatar)
    .Value("Player", ERZ_TovelkWorldPlacement::Player);

// Player is left out here, although the runtime placement has it.
IMPLEMENT_ENUM(ERZ_TovelkInitialWorldPlacement)
    .Value("CampsiteSystem", ERZ_TovelkInitialWorldPlacement::CampsiteSystem)
    .Value("NoAvatar", ERZ_TovelkInitialWorldPlacement::NoAvatar);

IMPLEMENT_ENUM(ECharacterGender).Value("Male", ECharacterGender::Male).Value("Female", ECharacterGender::Female);

// Type and name together identify an entry: the type picks the list and the name is unique only
// within it.
IMPLEMENT_STRUCT(FRZ_TovelkIdentityDescription)
    .Property("IdentityType", &ThisStruct::IdentityType, CPF_SaveGame | CPF_BlueprintVisible)
    .Property("IdentityName", &ThisStruct::IdentityName, CPF_SaveGame | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_TovelkWorldPlacementState).Property("Placement", &ThisStruct::Placement, CPF_SaveGame);

IMPLEMENT_STRUCT(FRZ_IdentityWorldLocation)
    .Property("Transform", &ThisStruct::Transform, CPF_SaveGame)
    .Property("Map", &ThisStruct::Map, CPF_SaveGame);

IMPLEMENT_STRUCT(FRZ_IdentitySavedLocation).Property("Value", &ThisStruct::Value, CPF_SaveGame);

// IdentityName is read-only in the editor because PreSaveAsset overwrites it from the object name.
IMPLEMENT_CLASS(URZ_BaseTovelkIdentityData)
    .Property("IdentityName", &ThisClass::IdentityName, CPF_Edit | CPF_EditConst)
    .Property("IdentityType", &ThisClass::IdentityType, CPF_Edit)
    .Property("AvatarClass", &ThisClass::AvatarClass, CPF_Edit);

IMPLEMENT_CLASS(URZ_TovelkIdentityCollection)
    .Property("IdentityDataPath", &ThisClass::IdentityDataPath, CPF_Edit)
    .Property("AuthoredTovelkIdentityList", &ThisClass::AuthoredTovelkIdentityList, CPF_Edit)
    .Property("RandomizedTovelkIdentityList", &ThisClass::RandomizedTovelkIdentityList, CPF_Edit)
    .Property("GnomeIdentityList", &ThisClass::GnomeIdentityList, CPF_Edit)
    .Function("GatherIdentities", &ThisClass::GatherIdentities, FUNC_BlueprintCallable)
    .Function("GetAllIdentityNames", &ThisClass::GetAllIdentityNames, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetIdentityObject", &ThisClass::GetIdentityObject, FUNC_BlueprintCallable | FUNC_Const, {"InDescription"})
    .Function("GetRandomGnomeIdentity", &ThisClass::GetRandomGnomeIdentity, FUNC_BlueprintCallable | FUNC_Const);

// --- Names ---------------------------------------------------------------------------------

namespace RZ_IdentityNames
{
// Part of each player identity name, so changing it would give every player a new name that no
// longer matches saved descriptions.
FString PlayerNetIdTypeName() { return TEXT("NULL"); }

FName MakePlayerIdentityName(const FString& NetIdTypeName, const FString& NetIdString)
{
    // Both parts are required, as a name with a missing part could be shared by several players.
    // With "NULL" and "42" the result is "player:NULL:42".
    if (NetIdTypeName.IsEmpty() || NetIdString.IsEmpty()) return NAME_None;
    return FName(*FString::Printf(TEXT("player:%s:%s"), *NetIdTypeName, *NetIdString));
}

FRZ_TovelkIdentityDescription GetPlayerIdentityDescription(const APlayerState* PlayerState)
{
    // A player state may exist before its net id does; until then the description is invalid, so
    // callers have to ask again later.
    if (!IsValid(PlayerState) || PlayerState->GetUniqueId().IsEmpty()) return FRZ_TovelkIdentityDescription::MakeInvalid();
    const FName Name = MakePlayerIdentityName(PlayerNetIdTypeName(), PlayerState->GetUniqueId());
    if (Name.IsNone()) return FRZ_TovelkIdentityDescription::MakeInvalid();
    return {ERZ_TovelkIdentityType::Player, Name};
}

FName MakeIdentityNameFromObjectName(const FString& ObjectName)
{
    FString Name = ObjectName;
    // The order matters, with the outermost prefix first: "Default__Identity_Bram_C" becomes
    // "Identity_Bram_C", then "Bram_C", then "Bram". Taking the suffix last also makes
    // "Identity_C" give "C", where taking it first would leave "Identity". Nothing left over, as
    // with "Identity_", gives no name.
    Name.RemoveFromStart(TEXT("Default__"), ESearchCase::IgnoreCase);
    Name.RemoveFromStart(TEXT("Identity_"), ESearchCase::IgnoreCase);
    Name.RemoveFromEnd(TEXT("_C"), ESearchCase::IgnoreCase);
    return Name.IsEmpty() ? FName(NAME_None) : FName(*Name);
}
}

// --- Identity data -------------------------------------------------------------------------

UClass* URZ_BaseTovelkIdentityData::GetAvatarClass() const { return AvatarClass.Get(); }

// The base choice of runtime class for an identity.
UClass* URZ_BaseTovelkIdentityData::GetIdentityRuntimeDataClass() const { return URZ_TovelkIdentityRuntimeData::StaticClass(); }

void URZ_BaseTovelkIdentityData::PreSaveAsset()
{
    // Renaming an asset therefore changes its identity name at the next save, and anything that
    // stored the old name no longer finds it.
    IdentityName = RZ_IdentityNames::MakeIdentityNameFromObjectName(GetName());
    OnPreSave();
}

// --- Collection ----------------------------------------------------------------------------

void URZ_TovelkIdentityCollection::GatherIdentities()
{
    // Emptied before the path is checked, so a bad path leaves the collection empty and not filled
    // with old entries.
    AuthoredTovelkIdentityList.Empty();
    RandomizedTovelkIdentityList.Empty();
    GnomeIdentityList.Empty();

    FString Folder = IdentityDataPath;
    while (Folder.EndsWith(TEXT("/"))) Folder.LeftChopInline(1);
    bool bFolderOk = Folder.StartsWith(TEXT("/Game"), ESearchCase::CaseSensitive);
    if (bFolderOk)
    {
        // Skips the five characters of "/Game". For "/Game/Characters/Identities" the rest is
        // "/Characters/Identities", which splits into an empty step, "Characters" and
        // "Identities".
        const FString Rest = Folder.Mid(5);
        TArray<FString> Steps;
        Rest.ParseIntoArray(Steps, TEXT("/"), false);
        // Rest starts with '/' (or is empty), so its first step is empty.
        for (int32 Index = 1; Index < Steps.Num(); ++Index)
        {
            // Refusing dots keeps out ".." steps, which would lead out of the folder, and object
            // paths such as "Asset.Asset".
            if (!FPaths::IsValidPathComponent(Steps[Index]) || Steps[Index].Contains(TEXT("."))) bFolderOk = false;
        }
        // Catches names that merely begin alike: "/GameOld" leaves "Old", which has no leading
        // slash. Plain "/Game" leaves nothing and is accepted.
        if (!Rest.IsEmpty() && !Rest.StartsWith(TEXT("/"))) bFolderOk = false;
    }
    if (!bFolderOk)
    {
        UE_LOG(LogTarnwick, Error, TEXT("Identity data path '%s' is no content folder; no identities gathered."), *IdentityDataPath);
        return;
    }

    // The closing slash keeps "/Game/Ids" from also matching assets under "/Game/IdsOld".
    const FString Prefix = Folder + TEXT("/");
    for (const FContentAssetLoader::FAssetHeader& Header : FContentAssetLoader::ScanContent())
    {
        if (!Header.bIsClassAsset || Header.AssetName.IsNone() || !Header.ObjectPath.StartsWith(Prefix, ESearchCase::CaseSensitive)) continue;
        // Both ways load the class before going on, so gathering blocks until every matching asset
        // is in memory. The direct load serves when the asset manager is not yet set up.
        UClass* Class = Cast<UClass>(UAssetManager::IsInitialized() ? UAssetManager::GetStreamableManager().LoadSynchronous(FSoftObjectPath(Header.ObjectPath))
                                                                    : FSoftObjectPath(Header.ObjectPath).TryLoad());
        if (!Class || !Class->IsChildOf(URZ_BaseTovelkIdentityData::StaticClass())) continue;
        const URZ_BaseTovelkIdentityData* Data = Class->GetDefaultObject<URZ_BaseTovelkIdentityData>();
        // Without a name the entry could not be looked up, so it is skipped without a log line.
        if (!Data || Data->IdentityName.IsNone()) continue;
        FString Reason;
        if (!RZ_CustomizationNames::IsAcceptableContentName(Data->IdentityName, &Reason))
        {
            UE_LOG(LogTarnwick, Error, TEXT("Identity %s is not gathered: %s"), *Header.ObjectPath, *Reason);
            continue;
        }
        TMap<FName, TSubclassOf<URZ_BaseTovelkIdentityData>>* Target = nullptr;
        const TCHAR* Duplicate = nullptr;
        switch (Data->IdentityType)
        {
        case ERZ_TovelkIdentityType::RandomizedTovelk:
            Target = &RandomizedTovelkIdentityList;
            Duplicate = TEXT("Duplicate Randomized Tovelk identity name '%s'.");
            break;
        case ERZ_TovelkIdentityType::AuthoredTovelk:
            Target = &AuthoredTovelkIdentityList;
            Duplicate = TEXT("Duplicate authored Tovelk identity name '%s'.");
            break;
        case ERZ_TovelkIdentityType::Gnome:
            Target = &GnomeIdentityList;
            Duplicate = TEXT("Duplicate Gnome identity name '%s'.");
            break;
        // Player and Invalid have no list, so a class set to either is skipped.
        default:
            break;
        }
        if (!Target) continue;
        // The first class found keeps the name and later ones are logged and dropped, so the scan
        // order decides which wins. The same name in two different lists is no duplicate.
        if (Target->Contains(Data->IdentityName))
        {
            UE_LOG(LogTarnwick, Error, Duplicate, *Data->IdentityName.ToString());
            continue;
        }
        Target->Add(Data->IdentityName, Class);
    }
}

TArray<FName> URZ_TovelkIdentityCollection::GetAllIdentityNames() const
{
    TArray<FName> Names;
    for (const auto* List : {&GnomeIdentityList, &AuthoredTovelkIdentityList, &RandomizedTovelkIdentityList})
    {
        for (const auto& Pair : *List)
        {
            // The name comes from the class defaults, not from the map key. Entries whose class is
            // not set are left out.
            const URZ_BaseTovelkIdentityData* Data = Pair.Value.Get() ? Pair.Value->GetDefaultObject<URZ_BaseTovelkIdentityData>() : nullptr;
            if (Data) Names.Add(Data->IdentityName);
        }
    }
    // Map order is not alphabetical, and the plain comparison of FName need not be either, so the
    // names are sorted by their text.
    std::sort(Names.begin(), Names.end(), [](FName A, FName B) { return A.LexicalLess(B); });
    return Names;
}

URZ_BaseTovelkIdentityData* URZ_TovelkIdentityCollection::GetIdentityObject(const FRZ_TovelkIdentityDescription& InDescription) const
{
    const TMap<FName, TSubclassOf<URZ_BaseTovelkIdentityData>>* List = nullptr;
    switch (InDescription.IdentityType)
    {
    case ERZ_TovelkIdentityType::RandomizedTovelk: List = &RandomizedTovelkIdentityList; break;
    case ERZ_TovelkIdentityType::AuthoredTovelk: List = &AuthoredTovelkIdentityList; break;
    case ERZ_TovelkIdentityType::Gnome: List = &GnomeIdentityList; break;
    // A player description ends here with null, as players have no data class in this collection.
    default: return nullptr;
    }
    const TSubclassOf<URZ_BaseTovelkIdentityData>* Class = List->Find(InDescription.IdentityName);
    // The lists can be edited by hand, so an entry may hold no usable class.
    if (!Class || !Class->Get() || !Class->Get()->IsChildOf(URZ_BaseTovelkIdentityData::StaticClass())) return nullptr;
    // This is the shared default object: every caller gets the same one, and a change made through
    // it would be seen by all.
    return Class->Get()->GetDefaultObject<URZ_BaseTovelkIdentityData>();
}

FName URZ_TovelkIdentityCollection::GetRandomGnomeIdentity() const
{
    if (GnomeIdentityList.Num() == 0) return NAME_None;
    // RandRange includes both ends, hence the minus one: three entries give a pick of 0, 1 or 2.
    const int32 Pick = FMath::RandRange(0, GnomeIdentityList.Num() - 1);
    int32 Index = 0;
    for (const auto& Pair : GnomeIdentityList)
    {
        // The map offers no access by position, so it is walked until the count meets the pick.
        // With a pick of 1 the first entry compares 0 and is passed, and the second compares 1 and
        // is returned.
        if (Index++ == Pick) return Pair.Key;
    }
    return NAME_None;
}

// --- Settings ------------------------------------------------------------------------------

IMPLEMENT_CLASS(URZ_CharacterDeveloperSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("TovelkIdentityDataCollection", &ThisClass::TovelkIdentityDataCollection, CPF_Config | CPF_Edit)
    .Property("GnomeNames", &ThisClass::GnomeNames, CPF_Config | CPF_Edit)
    .Property("TovelkNames", &ThisClass::TovelkNames, CPF_Config | CPF_Edit);

URZ_CharacterDeveloperSettings::URZ_CharacterDeveloperSettings()
{
    SectionName = FName(TEXT("Tarnwick Character Settings"));
    // Only a default, which the config value can replace. The soft pointer stores the path and
    // does not load the collection.
    TovelkIdentityDataCollection = TSoftObjectPtr<URZ_TovelkIdentityCollection>(FSoftObjectPath(TEXT("/Game/Characters/Identities/IC_Identities.IC_Identities")));
}

const URZ_CharacterDeveloperSettings* URZ_CharacterDeveloperSettings::Get()
{
    // The settings live in the class default object, which is created on demand, so there is one
    // shared, read-only copy.
    return Cast<URZ_CharacterDeveloperSettings>(StaticClass()->GetDefaultObject(true));
}
