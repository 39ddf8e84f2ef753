#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UStringTable;

// The settings string table ("Settings" among the localization settings' string tables), found on
// first use and kept; while it is not loaded every lookup asks again.
class FRZ_SettingsTextTable
{
public:
    // The text under Key; the key itself while the table is not loaded or has no such entry.
    FText GetText(const FString& Key);
    // None until the table was found.
    FName GetTableId() const { return TableId; }

private:
    FName TableId;
    TWeakObjectPtr<UStringTable> Table;
};
