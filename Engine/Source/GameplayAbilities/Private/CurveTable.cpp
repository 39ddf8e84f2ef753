/*
 * Stores named float curves as rows and looks them up by name. A row handle passes its lookup on
 * to its table, and the row found then evaluates its curve or falls back to the caller's default.
 */
#include "CurveTable.h"

#include "AbilitySystemLog.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_STRUCT(FCurveTableRow)
    .Property("RowName", &ThisStruct::RowName, CPF_Edit)
    .Property("Curve", &ThisStruct::Curve, CPF_Edit | CPF_InstancedReference);

IMPLEMENT_CLASS(UCurveTable).Property("Rows", &ThisClass::Rows, CPF_Edit);

IMPLEMENT_STRUCT(FCurveTableRowHandle)
    .Property("CurveTable", &ThisStruct::CurveTable, CPF_Edit)
    .Property("RowName", &ThisStruct::RowName, CPF_Edit);

float FCurveTableRow::Eval(float InTime, float DefaultValue) const
{
    // A row without a curve and a curve without keys are treated alike, so callers get their
    // default instead of a made-up value.
    if (!Curve || Curve->Keys.IsEmpty()) return DefaultValue;
    return Curve->GetFloatValue(InTime);
}

const FCurveTableRow* UCurveTable::FindCurve(FName RowName, const FString& ContextString, bool bWarnIfNotFound) const
{
    for (const FCurveTableRow& Row : Rows)
    {
        if (Row.RowName == RowName) return &Row;
    }
    if (bWarnIfNotFound)
    {
        UE_LOG(LogAbilitySystemComponent, Warning, TEXT("UCurveTable::FindCurve : Row '%s' not found in CurveTable '%s'. %s"), *RowName.ToString(),
               *GetPathName(), *ContextString);
    }
    return nullptr;
}

// Replaces the keys if the row exists. Adding a row can move the array's elements, so row pointers
// from FindCurve must not be kept across this call.
void UCurveTable::AddRow(FName RowName, const TArray<FRichCurveKey>& Keys)
{
    FCurveTableRow* Row = Rows.FindByPredicate([RowName](const FCurveTableRow& Existing) { return Existing.RowName == RowName; });
    if (!Row)
    {
        Row = &Rows.AddDefaulted_GetRef();
        Row->RowName = RowName;
    }
    // The table is the outer of the new curve, and an existing curve object is reused.
    if (!Row->Curve) Row->Curve = NewObject<UCurveFloat>(this);
    Row->Curve->Keys.Reset();
    for (const FRichCurveKey& Key : Keys) Row->Curve->AddKey(Key.Time, Key.Value);
}

const FCurveTableRow* FCurveTableRowHandle::GetCurve(const FString& ContextString, bool bWarnIfNotFound) const
{
    return CurveTable ? CurveTable->FindCurve(RowName, ContextString, bWarnIfNotFound) : nullptr;
}
