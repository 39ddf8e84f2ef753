#include "System/TarnwickSummaryLines.h"

namespace
{
const FTarnwickReportPlace* PlaceIn(const TArray<FTarnwickReportPlace>& Places, ETarnwickReport Report)
{
    return Places.FindByPredicate([Report](const FTarnwickReportPlace& Place) { return Place.Report == Report; });
}
}

FTarnwickSummaryLines& FTarnwickSummaryLines::Get()
{
    // Made by the first static registration that asks for it, so it outlives every one of them.
    static FTarnwickSummaryLines Registry;
    return Registry;
}

uint64 FTarnwickSummaryLines::Register(const FString& Name, FDescribe Describe, const TArray<FTarnwickReportPlace>& Places)
{
    FLine& Line = Lines.AddDefaulted_GetRef();
    Line.Handle = NextHandle++;
    Line.Name = Name;
    Line.Describe = MoveTemp(Describe);
    Line.Places = Places;
    return Line.Handle;
}

void FTarnwickSummaryLines::Unregister(uint64 Handle)
{
    Lines.RemoveAll([Handle](const FLine& Line) { return Line.Handle == Handle; });
}

TArray<const FTarnwickSummaryLines::FLine*> FTarnwickSummaryLines::LinesOf(ETarnwickReport Report) const
{
    TArray<const FLine*> Placed;
    for (const FLine& Line : Lines)
    {
        if (PlaceIn(Line.Places, Report)) Placed.Add(&Line);
    }
    // Registrations come in the order the program's objects are made, which no module chooses: the
    // order and then the name decide, and only lines of one name keep the order they came in.
    Placed.StableSort([Report](const FLine& A, const FLine& B) {
        const int32 OrderA = PlaceIn(A.Places, Report)->Order;
        const int32 OrderB = PlaceIn(B.Places, Report)->Order;
        return OrderA != OrderB ? OrderA < OrderB : A.Name < B.Name;
    });
    return Placed;
}

TArray<FString> FTarnwickSummaryLines::Describe(ETarnwickReport Report, UWorld* World) const
{
    TArray<FString> Text;
    for (const FLine* Line : LinesOf(Report))
    {
        if (Line->Describe) Text.Append(Line->Describe(World));
    }
    return Text;
}

TArray<FString> FTarnwickSummaryLines::NamesOf(ETarnwickReport Report) const
{
    TArray<FString> Names;
    for (const FLine* Line : LinesOf(Report)) Names.Add(Line->Name);
    return Names;
}
