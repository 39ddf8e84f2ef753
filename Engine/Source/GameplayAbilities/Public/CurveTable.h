#pragma once

#include "CoreMinimal.h"
#include "Curves/CurveFloat.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ReflectionBuilder.h"

// One named row of a curve table: a float curve by time (for effects, by level), linear between
// its keys and flat beyond the ends.
struct FCurveTableRow
{
    DECLARE_STRUCT(FCurveTableRow)

    FName RowName;
    TObjectPtr<UCurveFloat> Curve;

    // The value at a time; DefaultValue for a row without keys.
    float Eval(float InTime, float DefaultValue = 0.0f) const;
};

// Named curves, typically one per scaling value of a game's definitions (damage by level and the like).
class UCurveTable : public UObject
{
    DECLARE_CLASS(UCurveTable, UObject)

public:
    UCurveTable() = default;

    // The row of that name; null when there is none (with a warning naming ContextString when asked).
    const FCurveTableRow* FindCurve(FName RowName, const FString& ContextString, bool bWarnIfNotFound = true) const;
    // Adds a row, or replaces the keys of the row of that name; keys are kept sorted by time.
    void AddRow(FName RowName, const TArray<FRichCurveKey>& Keys);

    TArray<FCurveTableRow> Rows;
};

// A row of a curve table.
struct FCurveTableRowHandle
{
    DECLARE_STRUCT(FCurveTableRowHandle)

    bool IsNull() const { return CurveTable == nullptr; }
    const FCurveTableRow* GetCurve(const FString& ContextString, bool bWarnIfNotFound = true) const;

    TObjectPtr<UCurveTable> CurveTable;
    FName RowName;
};
