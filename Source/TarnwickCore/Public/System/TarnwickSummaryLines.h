#pragma once

// The summary lines of a run of the program: each area of the game registers the lines it tells
// about a world, and where they go in each report the run prints; the headless session prints, at
// each report, the lines registered for it in their order, without knowing any of them.

#include "CoreMinimal.h"
#include "Templates/Function.h"

#include <type_traits>
#include <utility>

class UWorld;

// The reports a run prints about its world.
enum class ETarnwickReport : uint8
{
    // What the default run's world holds, printed as the world is made: once the commands of -exec
    // have run in it, before it plays on (a quiet run leaves it out).
    NewWorld,
    // The default run's summary, its last lines, printed once its engine has ended (also by a quiet run).
    RunEnd,
    // What a host tells once its time is up, before it saves for the last time.
    HostEnd,
    // What a client tells once its time is up, while it is still joined.
    ClientEnd,
};

// Where a line goes in one report: lines of a lower order come first, lines of the same order by
// their names.
struct FTarnwickReportPlace
{
    ETarnwickReport Report;
    int32 Order;
};

// The lines registered for the reports. Lines are registered from static objects (FTarnwickSummaryLine)
// as the program loads, or for a while by the code that knows them; the reports are read on the game thread.
class FTarnwickSummaryLines
{
public:
    // What a line tells of a world (null when the run has none): no line, one or several.
    using FDescribe = TFunction<TArray<FString>(UWorld* World)>;

    FTarnwickSummaryLines() = default;
    FTarnwickSummaryLines(const FTarnwickSummaryLines&) = delete;
    FTarnwickSummaryLines& operator=(const FTarnwickSummaryLines&) = delete;

    // The program's lines, which FTarnwickSummaryLine registers with unless told otherwise.
    static FTarnwickSummaryLines& Get();

    // Registers the line Name in each of its places (one place per report); answers the handle that
    // unregisters it.
    uint64 Register(const FString& Name, FDescribe Describe, const TArray<FTarnwickReportPlace>& Places);
    void Unregister(uint64 Handle);

    // What the lines registered for the report tell of World, in their order.
    TArray<FString> Describe(ETarnwickReport Report, UWorld* World) const;
    // The names of the lines registered for the report, in their order.
    TArray<FString> NamesOf(ETarnwickReport Report) const;

private:
    struct FLine
    {
        uint64 Handle = 0;
        FString Name;
        FDescribe Describe;
        TArray<FTarnwickReportPlace> Places;
    };
    // The lines of the report with their orders, in the order they are printed.
    TArray<const FLine*> LinesOf(ETarnwickReport Report) const;

    TArray<FLine> Lines;
    uint64 NextHandle = 1;
};

// One summary line, registered while the object lives: a static one registers an area's line for
// the program's life, one made by a run for that run. Describe is called with the world and answers
// the line (an FString) or the lines (a TArray<FString>, empty for none).
//
//   const FTarnwickSummaryLine GStructuresLine(TEXT("Construction.Structures"),
//       {{ETarnwickReport::NewWorld, 600}, {ETarnwickReport::HostEnd, 200}},
//       [](UWorld* World) { return RZStructureReport::DescribeStructures(World); });
class FTarnwickSummaryLine
{
public:
    template <typename FuncT>
    FTarnwickSummaryLine(const TCHAR* Name, const TArray<FTarnwickReportPlace>& Places, FuncT&& Describe,
                         FTarnwickSummaryLines& InRegistry = FTarnwickSummaryLines::Get())
        : Registry(InRegistry), Handle(InRegistry.Register(FString(Name), ToDescribe(std::forward<FuncT>(Describe)), Places))
    {
    }
    ~FTarnwickSummaryLine() { Registry.Unregister(Handle); }
    FTarnwickSummaryLine(const FTarnwickSummaryLine&) = delete;
    FTarnwickSummaryLine& operator=(const FTarnwickSummaryLine&) = delete;

private:
    template <typename FuncT>
    static FTarnwickSummaryLines::FDescribe ToDescribe(FuncT&& Describe)
    {
        using FResult = std::invoke_result_t<std::decay_t<FuncT>&, UWorld*>;
        if constexpr (std::is_convertible_v<FResult, FString>)
        {
            return [Function = std::forward<FuncT>(Describe)](UWorld* World) { return TArray<FString>{FString(Function(World))}; };
        }
        else
        {
            static_assert(std::is_convertible_v<FResult, TArray<FString>>, "a summary line answers an FString or a TArray<FString>");
            return FTarnwickSummaryLines::FDescribe(std::forward<FuncT>(Describe));
        }
    }

    FTarnwickSummaryLines& Registry;
    uint64 Handle;
};
