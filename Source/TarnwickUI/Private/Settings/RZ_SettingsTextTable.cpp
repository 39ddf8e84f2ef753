#include "Settings/RZ_SettingsTextTable.h"

#include "DeveloperSettings/RZ_LocalizationDeveloperSettings.h"
#include "Internationalization/StringTable.h"

FText FRZ_SettingsTextTable::GetText(const FString& Key)
{
    static const FName SettingsTable(TEXT("Settings"));
    const URZ_LocalizationDeveloperSettings* Localization = URZ_LocalizationDeveloperSettings::Get();
    if (Localization && TableId.IsNone()) TableId = Localization->GetStringTableIdFromReferencedData(SettingsTable);
    // Read with the table fully loaded: it is loaded again when it is no longer in memory.
    if (Localization && !TableId.IsNone() && !Table.IsValid()) Table = Localization->LoadReferencedStringTable(SettingsTable);
    const UStringTable* Loaded = Table.Get();
    const FString* Text = Loaded ? Loaded->Entries.Find(Key) : nullptr;
    return FText::FromString(Text ? *Text : Key);
}
