// The mouse-and-keyboard collection of the settings registry: the player's rebindable keyboard rows,
// grouped by display category in the order of the key-binding order asset.

#include "Engine/LocalPlayer.h"
#include "EnhancedInputSubsystems.h"
#include "GameSettingCollection.h"
#include "Settings/RZ_GameSettingSettings.h"
#include "Settings/RZ_KeyBindingOrderDataAsset.h"
#include "Settings/RZ_SettingKeyboardInput.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/UObjectGlobals.h"

#include <limits>

namespace
{
constexpr int32 NotListed = std::numeric_limits<int32>::max();

FText DefaultCategoryText()
{
    return NSLOCTEXT("RZ_InputSettings", "RZ_InputDefaults", "Default Experiences");
}

// One rebindable row with the keys it sorts by.
struct FKeyBindingRecord
{
    const UEnhancedPlayerMappableKeyProfile* Profile = nullptr;
    const FKeyMappingRow* Row = nullptr;
    FString Category;
    int32 CategoryIndex = NotListed;
    int32 NameIndex = NotListed;
    FText FirstDisplayName;
    FName MappingName;
};

FKeyBindingRecord MakeRecord(const UEnhancedPlayerMappableKeyProfile& Profile, const FKeyMappingRow& Row, const URZ_KeyBindingOrderDataAsset* Order)
{
    const FPlayerKeyMapping& First = Row.Mappings[0];
    FKeyBindingRecord Record{&Profile, &Row};
    Record.Category = First.GetDisplayCategory().IsEmpty() ? DefaultCategoryText().ToString() : First.GetDisplayCategory().ToString();
    Record.FirstDisplayName = First.GetDisplayName();
    Record.MappingName = First.GetMappingName();
    if (!Order) return Record;
    for (int32 Index = 0; Index < Order->Categories.Num(); ++Index)
    {
        const FRZ_KeyBindingCategoryOrder& Category = Order->Categories[Index];
        if (!Category.DisplayCategory.ToString().Equals(Record.Category, ESearchCase::IgnoreCase)) continue;
        Record.CategoryIndex = Index;
        const int32 NameIndex = Category.MappingNames.IndexOfByKey(Record.MappingName);
        Record.NameIndex = NameIndex == INDEX_NONE ? NotListed : NameIndex;
        break;
    }
    return Record;
}

bool SortsBefore(const FKeyBindingRecord& A, const FKeyBindingRecord& B)
{
    if (A.CategoryIndex != B.CategoryIndex) return A.CategoryIndex < B.CategoryIndex;
    if (const int32 Order = A.Category.Compare(B.Category, ESearchCase::CaseSensitive); Order != 0) return Order < 0;
    if (A.NameIndex != B.NameIndex) return A.NameIndex < B.NameIndex;
    if (const int32 Order = A.FirstDisplayName.CompareTo(B.FirstDisplayName); Order != 0) return Order < 0;
    return A.MappingName.LexicalLess(B.MappingName);
}

const URZ_KeyBindingOrderDataAsset* LoadKeyBindingOrder(TObjectPtr<URZ_KeyBindingOrderDataAsset>& Kept)
{
    const TSoftObjectPtr<URZ_KeyBindingOrderDataAsset>& Reference = GetDefault<URZ_GameSettingSettings>()->KeyBindingOrderAsset;
    if (Reference.IsNull()) return nullptr;
    URZ_KeyBindingOrderDataAsset* Asset = Reference.Get();
    if (!Asset) Asset = Reference.LoadSynchronous();
    if (Asset) Kept = Asset;
    return Asset;
}
}

UGameSettingCollection* URZ_GameSettingRegistry::InitializeMouseAndKeyboardSettings(ULocalPlayer* InLocalPlayer)
{
    UGameSettingCollection* Screen = NewObject<UGameSettingCollection>(this);
    Screen->SetDevName(FName(TEXT("MouseAndKeyboardCollection")));
    Screen->SetDisplayName(GetSettingsText(TEXT("MENU_Settings_Section_MouseAndKeyboard")));
    Screen->Initialize(InLocalPlayer);

    const TSharedRef<FGameSettingEditCondition> WhenPlatformSupportsMouseAndKeyboard = MakeWhenPlatformSupportsMouseAndKeyboard();

    UGameSettingCollection* KeyBinding = NewObject<UGameSettingCollection>(this);
    KeyBinding->SetDevName(FName(TEXT("KeyBindingCollection")));
    KeyBinding->SetDisplayName(GetSettingsText(TEXT("MENU_Settings_Section_Keybinding")));
    KeyBinding->Initialize(InLocalPlayer);
    Screen->AddSetting(KeyBinding);

    const UEnhancedInputLocalPlayerSubsystem* Input = InLocalPlayer ? InLocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
    const UEnhancedInputUserSettings* UserSettings = Input ? Input->GetUserSettings() : nullptr;
    if (!UserSettings) return Screen;

    const URZ_KeyBindingOrderDataAsset* Order = LoadKeyBindingOrder(KeyBindingOrder);
    TArray<FKeyBindingRecord> Records;
    for (const TObjectPtr<UEnhancedPlayerMappableKeyProfile>& Profile : UserSettings->GetAllAvailableKeyProfiles())
    {
        if (!Profile) continue;
        for (const auto& [Name, Row] : Profile->GetPlayerMappingRows())
        {
            if (Row.HasAnyMappings()) Records.Add(MakeRecord(*Profile, Row, Order));
        }
    }
    Records.StableSort(SortsBefore);

    TMap<FString, UGameSettingCollection*> Categories;
    auto CategoryCollection = [&](const FText& DisplayCategory) {
        const FText Text = DisplayCategory.IsEmpty() ? DefaultCategoryText() : DisplayCategory;
        const FString Key = Text.ToString().ToLower();
        if (UGameSettingCollection** Found = Categories.Find(Key)) return *Found;
        UGameSettingCollection* Made = NewObject<UGameSettingCollection>(this);
        Made->SetDevName(FName(Text.ToString()));
        Made->SetDisplayName(Text);
        Made->Initialize(InLocalPlayer);
        Screen->AddSetting(Made);
        Categories.Add(Key, Made);
        return Made;
    };

    FPlayerMappableKeyQueryOptions Options;
    Options.KeyToMatch = EKeys::W;
    Options.bMatchBasicKeyTypes = true;
    for (const FKeyBindingRecord& Record : Records)
    {
        if (!Record.Row->HasAnyMappings()) continue;
        UGameSettingCollection* Category = CategoryCollection(Record.Row->Mappings[0].GetDisplayCategory());
        URZ_SettingKeyboardInput* Setting = NewObject<URZ_SettingKeyboardInput>(this);
        Setting->InitializeInputData(Record.Profile, *Record.Row, Options);
        Setting->AddEditCondition(WhenPlatformSupportsMouseAndKeyboard);
        Setting->Initialize(InLocalPlayer);
        Category->AddSetting(Setting);
    }
    return Screen;
}
