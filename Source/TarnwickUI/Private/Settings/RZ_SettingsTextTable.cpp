#include "Settings/RZ_SettingsTextTable.h"

#include "DeveloperSettings/RZ_LocalizationDeveloperSettings.h"
#include "Internationalization/StringTable.h"

FText FRZ_SettingsTextTable::GetText(const FString& Key)
{
    if (TableId.IsNone() || !Table.IsValid())
    {
        const URZ_LocalizationDeveloperSettings* Localization = URZ_LocalizationDeveloperSettings::Get();
        UStringTable* Found = Localization ? Localization->GetReferencedStringTable(FName(TEXT("Settings"))) : nullptr;
        TableId = Found ? Found->GetStringTableId() : NAME_None;
        Table = Found;
    }
    const UStringTable* Loaded = Table.Get();
    const FString* Text = Loaded ? Loaded->Entries.Find(Key) : nullptr;
    return FText::FromString(Text ? *Text : Key);
}
