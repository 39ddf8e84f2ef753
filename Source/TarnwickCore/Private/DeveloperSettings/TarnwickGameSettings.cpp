#include "DeveloperSettings/RZ_LocalizationDeveloperSettings.h"
#include "DeveloperSettings/RZ_RevelDeveloperSettings.h"
#include "DeveloperSettings/TarnwickAudioSettings.h"
#include "DeveloperSettings/TarnwickDeveloperSettings.h"
#include "DeveloperSettings/TarnwickPlatformEmulationSettings.h"
#include "DeveloperSettings/TarnwickTags.h"

#include "Internationalization/StringTable.h"
#include "Templates/Casts.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
const FName GameCategoryName(TEXT("QuarnholmRivivo"));

// The class's default object, made now when nobody asked for it yet; null when what the class holds
// as its default object is not of the class.
template <typename T>
const T* GetCheckedDefault()
{
    return Cast<T>(T::StaticClass()->GetDefaultObject(true));
}
}

UTarnwickDeveloperSettings::UTarnwickDeveloperSettings()
{
    CategoryName = GameCategoryName;
}

UTarnwickPlatformEmulationSettings::UTarnwickPlatformEmulationSettings()
{
    CategoryName = GameCategoryName;
}

URZ_LocalizationDeveloperSettings::URZ_LocalizationDeveloperSettings()
{
    SectionName = FName(TEXT("Tarnwick Localization Settings"));
}

const URZ_LocalizationDeveloperSettings* URZ_LocalizationDeveloperSettings::Get()
{
    return GetCheckedDefault<URZ_LocalizationDeveloperSettings>();
}

UStringTable* URZ_LocalizationDeveloperSettings::GetReferencedStringTable(FName Key) const
{
    const FReferencedStringTableData* Found = StringTableReferences.Find(Key);
    return Found ? Cast<UStringTable>(Found->StringTable.ToSoftObjectPath().ResolveObject()) : nullptr;
}

UStringTable* URZ_LocalizationDeveloperSettings::LoadReferencedStringTable(FName Key) const
{
    const FReferencedStringTableData* Found = StringTableReferences.Find(Key);
    if (!Found) return nullptr;
    const FSoftObjectPath& Path = Found->StringTable.ToSoftObjectPath();
    UObject* Object = Path.ResolveObject();
    if (!Object && Path.IsValid()) Object = Path.TryLoad();
    return Cast<UStringTable>(Object);
}

FName URZ_LocalizationDeveloperSettings::GetStringTableIdFromReferencedData(FName Key) const
{
    const UStringTable* Table = LoadReferencedStringTable(Key);
    return Table ? Table->GetStringTableId() : NAME_None;
}

URZ_RevelDeveloperSettings::URZ_RevelDeveloperSettings()
{
    SectionName = FName(TEXT("Tarnwick Revel Settings"));
}

const URZ_RevelDeveloperSettings* URZ_RevelDeveloperSettings::Get()
{
    return GetCheckedDefault<URZ_RevelDeveloperSettings>();
}

const UTarnwickTags* UTarnwickTags::Get()
{
    return GetCheckedDefault<UTarnwickTags>();
}

IMPLEMENT_STRUCT(FTarnwickSubmixEffectChainMap)
    .Property("Submix", &FTarnwickSubmixEffectChainMap::Submix, CPF_Edit)
    .Property("SubmixEffectChain", &FTarnwickSubmixEffectChainMap::SubmixEffectChain, CPF_Edit);

IMPLEMENT_CLASS(UTarnwickAudioSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("DefaultControlBusMix", &ThisClass::DefaultControlBusMix, CPF_Config | CPF_Edit)
    .Property("LoadingScreenControlBusMix", &ThisClass::LoadingScreenControlBusMix, CPF_Config | CPF_Edit)
    .Property("VideoControlBusMix", &ThisClass::VideoControlBusMix, CPF_Config | CPF_Edit)
    .Property("UserSettingsControlBusMix", &ThisClass::UserSettingsControlBusMix, CPF_Config | CPF_Edit)
    .Property("OverallVolumeControlBus", &ThisClass::OverallVolumeControlBus, CPF_Config | CPF_Edit)
    .Property("MusicVolumeControlBus", &ThisClass::MusicVolumeControlBus, CPF_Config | CPF_Edit)
    .Property("SoundFXVolumeControlBus", &ThisClass::SoundFXVolumeControlBus, CPF_Config | CPF_Edit)
    .Property("AmbientVolumeControlBus", &ThisClass::AmbientVolumeControlBus, CPF_Config | CPF_Edit)
    .Property("HDRAudioSubmixEffectChain", &ThisClass::HDRAudioSubmixEffectChain, CPF_Config | CPF_Edit)
    .Property("LDRAudioSubmixEffectChain", &ThisClass::LDRAudioSubmixEffectChain, CPF_Config | CPF_Edit);

IMPLEMENT_ENUM(ECheatExecutionTime)
    .Value("OnCheatManagerCreated", ECheatExecutionTime::OnCheatManagerCreated)
    .Value("OnPlayerPawnPossession", ECheatExecutionTime::OnPlayerPawnPossession);

IMPLEMENT_STRUCT(FTarnwickCheatToRun)
    .Property("Enabled", &FTarnwickCheatToRun::Enabled, CPF_Edit)
    .Property("Phase", &FTarnwickCheatToRun::Phase, CPF_Edit)
    .Property("Cheat", &FTarnwickCheatToRun::Cheat, CPF_Edit);

IMPLEMENT_CLASS(UTarnwickDeveloperSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("TestFullGameFlowInPIE", &ThisClass::TestFullGameFlowInPIE, CPF_Config | CPF_Edit)
    .Property("SkipLoadingCosmeticBackgroundsInPIE", &ThisClass::SkipLoadingCosmeticBackgroundsInPIE, CPF_Config | CPF_Edit)
    .Property("DeveloperCulture", &ThisClass::DeveloperCulture, CPF_Config | CPF_Edit)
    .Property("EnableCheatsToRun", &ThisClass::EnableCheatsToRun, CPF_Config | CPF_Edit)
    .Property("CheatsToRun", &ThisClass::CheatsToRun, CPF_Config | CPF_Edit);

IMPLEMENT_CLASS(UTarnwickPlatformEmulationSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("AdditionalPlatformTraitsToEnable", &ThisClass::AdditionalPlatformTraitsToEnable, CPF_Config | CPF_Edit)
    .Property("AdditionalPlatformTraitsToSuppress", &ThisClass::AdditionalPlatformTraitsToSuppress, CPF_Config | CPF_Edit)
    .Property("PretendPlatform", &ThisClass::PretendPlatform, CPF_Config | CPF_Edit)
    .Property("PretendBaseDeviceProfile", &ThisClass::PretendBaseDeviceProfile, CPF_Config | CPF_Edit)
    .Property("ApplyFrameRateSettingsInPIE", &ThisClass::ApplyFrameRateSettingsInPIE, CPF_Config | CPF_Edit)
    .Property("ApplyFrontEndPerformanceOptionsInPIE", &ThisClass::ApplyFrontEndPerformanceOptionsInPIE, CPF_Config | CPF_Edit)
    .Property("ApplyDeviceProfilesInPIE", &ThisClass::ApplyDeviceProfilesInPIE, CPF_Config | CPF_Edit);

IMPLEMENT_CLASS(URZ_LocalizationDataAsset);

IMPLEMENT_STRUCT(FReferencedStringTableData)
    .Property("StringTable", &ThisStruct::StringTable, CPF_Edit)
    .Property("bPreload", &ThisStruct::bPreload, CPF_Edit);

IMPLEMENT_CLASS(URZ_LocalizationDeveloperSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("LocalizationDataAssets", &ThisClass::LocalizationDataAssets, CPF_Config | CPF_Edit)
    .Property("StringTableReferences", &ThisClass::StringTableReferences, CPF_Config | CPF_Edit)
    .Function("GetStringTableIdFromReferencedData", &ThisClass::GetStringTableIdFromReferencedData,
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Key"});

IMPLEMENT_CLASS(URZ_RevelDeveloperSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("RevelActor", &ThisClass::RevelActor, CPF_Config | CPF_Edit)
    .Property("BehaviorTagToName", &ThisClass::BehaviorTagToName, CPF_Config | CPF_Edit);

IMPLEMENT_STRUCT(FGameplayTags_Character);
IMPLEMENT_STRUCT(FGameplayTags_Assets);
IMPLEMENT_STRUCT(FGameplayTags_CombatStatus);
IMPLEMENT_STRUCT(FGameplayTags_Attack);

IMPLEMENT_STRUCT(FGameplayTags_Abilities)
    .Property("Interactable", &FGameplayTags_Abilities::Interactable, CPF_Edit)
    .Property("Stamina", &FGameplayTags_Abilities::Stamina, CPF_Edit)
    .Property("Movement", &FGameplayTags_Abilities::Movement, CPF_Edit)
    .Property("StartExternalMovement", &FGameplayTags_Abilities::StartExternalMovement, CPF_Edit);

IMPLEMENT_STRUCT(FGameplayTags_GridQuery)
    .Property("GridQuery_Pawn", &FGameplayTags_GridQuery::GridQuery_Pawn, CPF_Edit)
    .Property("GridQuery_InstancedFoliage", &FGameplayTags_GridQuery::GridQuery_InstancedFoliage, CPF_Edit)
    .Property("GridQuery_Interactable", &FGameplayTags_GridQuery::GridQuery_Interactable, CPF_Edit);

IMPLEMENT_CLASS(UTarnwickTags)
    .Config("Game")
    .DefaultConfig()
    .Property("TagCharacter", &ThisClass::TagCharacter, CPF_Config | CPF_Edit)
    .Property("TagAssets", &ThisClass::TagAssets, CPF_Config | CPF_Edit)
    .Property("TagAbilities", &ThisClass::TagAbilities, CPF_Config | CPF_Edit)
    .Property("TagCombatStatus", &ThisClass::TagCombatStatus, CPF_Config | CPF_Edit)
    .Property("TagAttack", &ThisClass::TagAttack, CPF_Config | CPF_Edit)
    .Property("TagGridQuery", &ThisClass::TagGridQuery, CPF_Config | CPF_Edit);
