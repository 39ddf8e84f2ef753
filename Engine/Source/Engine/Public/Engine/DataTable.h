#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

#include <any>

// A table of rows of one row structure, keyed by name. Rows are kept by value; a row is read back
// only as the structure it was added as.
class UDataTable : public UObject
{
    DECLARE_CLASS(UDataTable, UObject)

public:
    UDataTable() = default;

    template <typename RowT>
    void AddRow(FName RowName, const RowT& Row)
    {
        if (!Rows.Contains(RowName)) RowNames.Add(RowName);
        Rows.Add(RowName, std::any(Row));
    }
    // The rows that are RowT, in the order they were first added.
    template <typename RowT>
    TArray<const RowT*> GetAllRows() const
    {
        TArray<const RowT*> Out;
        for (const FName& RowName : RowNames)
        {
            if (const RowT* Row = FindRow<RowT>(RowName)) Out.Add(Row);
        }
        return Out;
    }
    const TArray<FName>& GetRowNames() const { return RowNames; }
    // The row under RowName as RowT; null when there is none or it is another structure.
    template <typename RowT>
    const RowT* FindRow(FName RowName) const
    {
        const std::any* Found = Rows.Find(RowName);
        return Found ? std::any_cast<RowT>(Found) : nullptr;
    }
    int32 NumRows() const { return Rows.Num(); }

private:
    TMap<FName, std::any> Rows;
    TArray<FName> RowNames;
};

// Names one row of one table.
struct FDataTableRowHandle
{
    TObjectPtr<UDataTable> DataTable;
    FName RowName;

    bool IsNull() const { return DataTable == nullptr || RowName.IsNone(); }
    template <typename RowT>
    const RowT* GetRow() const
    {
        return DataTable ? DataTable->FindRow<RowT>(RowName) : nullptr;
    }
    friend bool operator==(const FDataTableRowHandle& A, const FDataTableRowHandle& B)
    {
        return A.DataTable == B.DataTable && A.RowName == B.RowName;
    }
};
