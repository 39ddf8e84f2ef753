#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// A string table asset: localized strings under their keys, found by the table's id. Loaded as
// content like any other asset.
class UStringTable : public UObject
{
    DECLARE_CLASS(UStringTable, UObject)

public:
    UStringTable() = default;

    // The table's id: its own when set, else the asset's path name.
    FName GetStringTableId() const;

    FName StringTableId;
    TMap<FString, FString> Entries;
};
