#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UStringTable;

// The settings string table ("Settings" among the localization settings' string tables): its id is
// resolved on first use (which loads the table) and kept; while it does not resolve every lookup
// asks again, and a table no longer in memory is loaded again.
class FRZ_SettingsTextTable
{
public:
    // The text under Key; the key itself while the table cannot be found or has no such entry.
    FText GetText(const FString& Key);
    // None until the table was found.
    FName GetTableId() const { return TableId; }

private:
    FName TableId;
    TWeakObjectPtr<UStringTable> Table;
};
