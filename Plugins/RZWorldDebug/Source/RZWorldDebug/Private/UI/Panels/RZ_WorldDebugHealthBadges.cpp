#include "UI/RZ_WorldDebugHealthBadges.h"

#include "Math/Color.h"

#include <algorithm>

FLinearColor RZWorldDebugHealth::LevelColor(uint8 Level)
{
    switch (static_cast<ERZ_WorldDebugHealth>(Level))
    {
    case ERZ_WorldDebugHealth::Error: return FLinearColor(1.0f, 0.25f, 0.3f, 1.0f);
    case ERZ_WorldDebugHealth::Warning: return FLinearColor(1.0f, 0.7f, 0.16f, 1.0f);
    case ERZ_WorldDebugHealth::Notice: return FLinearColor(0.25f, 0.72f, 1.0f, 1.0f);
    case ERZ_WorldDebugHealth::Healthy: return FLinearColor(0.28f, 0.9f, 0.53f, 1.0f);
    default: return FLinearColor(0.48f, 0.48f, 0.48f, 1.0f);
    }
}

FRZ_WorldDebugHealthCounts FRZ_WorldDebugHealthCounts::Count(const FRZ_WorldDebugStatGroup& Table)
{
    FRZ_WorldDebugHealthCounts Counts;
    Counts.Errors = Table.CountRowsWithSeverity(static_cast<uint8>(ERZ_WorldDebugHealth::Error));
    Counts.Warnings = Table.CountRowsWithSeverity(static_cast<uint8>(ERZ_WorldDebugHealth::Warning));
    Counts.Notices = Table.CountRowsWithSeverity(static_cast<uint8>(ERZ_WorldDebugHealth::Notice));
    Counts.Unchecked = Table.CountRowsWithSeverity(static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked));
    Counts.bComplete = Table.bComplete;
    Counts.Healthy = Table.CountRowsWithSeverity(static_cast<uint8>(ERZ_WorldDebugHealth::Healthy));
    return Counts;
}

void FRZ_WorldDebugHealthCounts::Add(const FRZ_WorldDebugHealthCounts& Other)
{
    Errors += Other.Errors;
    Warnings += Other.Warnings;
    Notices += Other.Notices;
    Unchecked += Other.Unchecked;
    Healthy += Other.Healthy;
    bComplete = bComplete && Other.bComplete;
}

FRZ_WorldDebugHealthCounts FRZ_WorldDebugHealthCounts::Sum(const TArray<FRZ_WorldDebugStatGroup>& Tables)
{
    FRZ_WorldDebugHealthCounts Total;
    Total.bComplete = true;
    for (const FRZ_WorldDebugStatGroup& Table : Tables) Total.Add(Count(Table));
    return Total;
}

int32 FRZ_WorldDebugHealthCounts::GetCount(uint8 Level) const
{
    switch (static_cast<ERZ_WorldDebugHealth>(Level))
    {
    case ERZ_WorldDebugHealth::Error: return Errors;
    case ERZ_WorldDebugHealth::Warning: return Warnings;
    case ERZ_WorldDebugHealth::Notice: return Notices;
    case ERZ_WorldDebugHealth::Unchecked: return Unchecked;
    case ERZ_WorldDebugHealth::Healthy: return Healthy;
    default: return 0;
    }
}

TArray<uint8> GetWorldDebugHealthBadgeLevels(const FRZ_WorldDebugHealthCounts& Counts, bool bShowHealthy)
{
    TArray<uint8> Levels;
    for (const ERZ_WorldDebugHealth Level : {ERZ_WorldDebugHealth::Error, ERZ_WorldDebugHealth::Warning, ERZ_WorldDebugHealth::Notice})
    {
        if (Counts.GetCount(static_cast<uint8>(Level)) > 0) Levels.Add(static_cast<uint8>(Level));
    }
    if (!bShowHealthy) return Levels;
    // A complete table with nothing to report says so with a Healthy badge of 0.
    const bool bNothingElse = Counts.Errors == 0 && Counts.Warnings == 0 && Counts.Notices == 0 && Counts.Unchecked == 0;
    if (Counts.Healthy > 0 || (Counts.bComplete && bNothingElse)) Levels.Add(static_cast<uint8>(ERZ_WorldDebugHealth::Healthy));
    return Levels;
}

double GetWorldDebugHealthShortfall(const FRZ_WorldDebugStatRow& Row, uint8 Level)
{
    double Shortfall = 0.0;
    bool bFound = false;
    for (const FRZ_WorldDebugStatFinding& Finding : Row.Findings)
    {
        if (Finding.Severity != Level || !Finding.bHasRatio) continue;
        // A recorded ratio without a denominator has no defined shortfall: the whole of it is missing.
        const double Missing = Finding.Denominator != 0 ? 1.0 - static_cast<double>(Finding.Numerator) / Finding.Denominator : 1.0;
        Shortfall = bFound ? std::max(Shortfall, Missing) : Missing;
        bFound = true;
    }
    return bFound ? Shortfall : 0.0;
}

bool CompareHealthEvidence(uint8 Level, const FRZ_WorldDebugStatRow& A, const FRZ_WorldDebugStatRow& B)
{
    const double ShortfallA = GetWorldDebugHealthShortfall(A, Level);
    const double ShortfallB = GetWorldDebugHealthShortfall(B, Level);
    if (ShortfallA != ShortfallB) return ShortfallA > ShortfallB;
    if (A.Findings.Num() != B.Findings.Num()) return A.Findings.Num() > B.Findings.Num();
    const int32 ByLabel = A.Label.Compare(B.Label, ESearchCase::IgnoreCase);
    if (ByLabel != 0) return ByLabel < 0;
    return A.Key.Compare(B.Key, ESearchCase::IgnoreCase) < 0;
}

TArray<FRZ_WorldDebugStatRow> SelectWorldDebugHealthEvidence(const FRZ_WorldDebugStatGroup& Table, uint8 Level, int32 Limit, int32& OutMore)
{
    TArray<FRZ_WorldDebugStatRow> Rows;
    for (const FRZ_WorldDebugStatRow& Row : Table.Rows)
    {
        if (Row.Severity == Level) Rows.Add(Row);
    }
    Rows.StableSort([Level](const FRZ_WorldDebugStatRow& A, const FRZ_WorldDebugStatRow& B) { return CompareHealthEvidence(Level, A, B); });
    const int32 Kept = std::clamp(Limit, 0, Rows.Num());
    OutMore = Rows.Num() - Kept;
    Rows.SetNum(Kept);
    return Rows;
}

TArray<FRZ_WorldDebugHealthTableLine> ListWorldDebugTablesAtLevel(const TArray<FRZ_WorldDebugStatGroup>& Tables, uint8 Level)
{
    const bool bEveryTable = Level == static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
    TArray<FRZ_WorldDebugHealthTableLine> Lines;
    for (int32 Index = 0; Index < Tables.Num(); ++Index)
    {
        const int32 Count = Tables[Index].CountRowsWithSeverity(Level);
        if (Count > 0 || bEveryTable) Lines.Add({Index, Count});
    }
    Lines.StableSort([&Tables](const FRZ_WorldDebugHealthTableLine& A, const FRZ_WorldDebugHealthTableLine& B) {
        if (A.Count != B.Count) return A.Count > B.Count;
        return Tables[A.Index].Label.Compare(Tables[B.Index].Label, ESearchCase::IgnoreCase) < 0;
    });
    return Lines;
}
