// The summary lines of the run's reports: each report lists the lines registered for it by their
// order there, lines of one order by name, whatever order they were registered in; a line registered
// for some reports only is in those alone, a line may tell several lines or none, and a line
// registered for a while is gone once its object is.

#include "System/TarnwickSummaryLines.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct FRegistration
{
    const TCHAR* Name;
    TArray<FTarnwickReportPlace> Places;
    // What the line tells of the world it is given.
    TArray<FString> Lines;
};

constexpr ETarnwickReport AllReports[] = {ETarnwickReport::NewWorld, ETarnwickReport::RunEnd, ETarnwickReport::HostEnd, ETarnwickReport::ClientEnd};

const char* NameOf(ETarnwickReport Report)
{
    switch (Report)
    {
    case ETarnwickReport::NewWorld: return "NewWorld";
    case ETarnwickReport::RunEnd: return "RunEnd";
    case ETarnwickReport::HostEnd: return "HostEnd";
    case ETarnwickReport::ClientEnd: return "ClientEnd";
    }
    return "?";
}

// Registers each line with Registry for the object's life; a line answers its lines only for the
// world it is meant to describe, and "<name> saw another world" for any other.
class FRegisteredLines
{
public:
    FRegisteredLines(FTarnwickSummaryLines& Registry, const std::vector<const FRegistration*>& Registrations, UWorld* Expected)
    {
        for (const FRegistration* Registration : Registrations)
        {
            Lines.push_back(std::make_unique<FTarnwickSummaryLine>(
                Registration->Name, Registration->Places,
                [Told = Registration->Lines, Name = FString(Registration->Name), Expected](UWorld* World) {
                    return World == Expected ? Told : TArray<FString>{Name + TEXT(" saw another world")};
                },
                Registry));
        }
    }

private:
    std::vector<std::unique_ptr<FTarnwickSummaryLine>> Lines;
};

using FSummaryLinesTest = FGameWorldTest;
}

TEST_F(FSummaryLinesTest, EachReportListsItsLinesByOrderThenNameWhateverTheRegistrationOrder)
{
    const FRegistration Registrations[] = {
        {TEXT("Beta"), {{ETarnwickReport::NewWorld, 200}, {ETarnwickReport::HostEnd, 100}}, {TEXT("beta")}},
        // A tie with Beta in the new-world report: the name decides.
        {TEXT("Alpha"), {{ETarnwickReport::NewWorld, 200}}, {TEXT("alpha")}},
        {TEXT("Gamma"), {{ETarnwickReport::NewWorld, 100}, {ETarnwickReport::ClientEnd, 50}}, {TEXT("gamma")}},
        // A tie with Beta at a host's end; nothing else at a run's end.
        {TEXT("Delta"), {{ETarnwickReport::HostEnd, 100}, {ETarnwickReport::RunEnd, -5}}, {TEXT("delta")}},
        // Several lines, and none: each in its place.
        {TEXT("Many"), {{ETarnwickReport::ClientEnd, 60}}, {TEXT("many 1"), TEXT("many 2")}},
        {TEXT("Silent"), {{ETarnwickReport::ClientEnd, 55}}, {}},
        // Orders are not places in a list: far apart and negative ones sort as numbers.
        {TEXT("Early"), {{ETarnwickReport::ClientEnd, -1000}, {ETarnwickReport::NewWorld, 100000}}, {TEXT("early")}},
    };
    struct FExpected
    {
        ETarnwickReport Report;
        TArray<FString> Lines;
        TArray<FString> Names;
    };
    const FExpected Expected[] = {
        {ETarnwickReport::NewWorld, {TEXT("gamma"), TEXT("alpha"), TEXT("beta"), TEXT("early")}, {TEXT("Gamma"), TEXT("Alpha"), TEXT("Beta"), TEXT("Early")}},
        {ETarnwickReport::RunEnd, {TEXT("delta")}, {TEXT("Delta")}},
        {ETarnwickReport::HostEnd, {TEXT("beta"), TEXT("delta")}, {TEXT("Beta"), TEXT("Delta")}},
        {ETarnwickReport::ClientEnd,
         {TEXT("early"), TEXT("gamma"), TEXT("many 1"), TEXT("many 2")},
         {TEXT("Early"), TEXT("Gamma"), TEXT("Silent"), TEXT("Many")}},
    };
    std::vector<const FRegistration*> InOrder;
    for (const FRegistration& Registration : Registrations) InOrder.push_back(&Registration);
    const std::vector<const FRegistration*> Reversed(InOrder.rbegin(), InOrder.rend());
    const std::vector<const FRegistration*>* Orders[] = {&InOrder, &Reversed};
    for (const std::vector<const FRegistration*>* Order : Orders)
    {
        SCOPED_TRACE(Order == &InOrder ? "registered in the table's order" : "registered the other way round");
        FTarnwickSummaryLines Registry;
        const FRegisteredLines Lines(Registry, *Order, World);
        for (const FExpected& Report : Expected)
        {
            SCOPED_TRACE(NameOf(Report.Report));
            EXPECT_EQ(Registry.Describe(Report.Report, World), Report.Lines);
            EXPECT_EQ(Registry.NamesOf(Report.Report), Report.Names);
        }
    }
}

TEST_F(FSummaryLinesTest, ALineIsThereWhileItsObjectLivesAndTellsOfTheWorldItIsGiven)
{
    FTarnwickSummaryLines Registry;
    TArray<UWorld*> Asked;
    const FTarnwickSummaryLine Kept(TEXT("Kept"), {{ETarnwickReport::RunEnd, 20}}, [&Asked](UWorld* Given) {
        Asked.Add(Given);
        return FString(TEXT("kept"));
    }, Registry);
    {
        // One of the same name and order, made and gone while the other stays.
        const FTarnwickSummaryLine ForAWhile(TEXT("Kept"), {{ETarnwickReport::RunEnd, 20}, {ETarnwickReport::HostEnd, 1}},
                                             [](UWorld*) { return TArray<FString>{TEXT("for a while")}; }, Registry);
        EXPECT_EQ(Registry.Describe(ETarnwickReport::RunEnd, World), (TArray<FString>{TEXT("kept"), TEXT("for a while")}));
        EXPECT_EQ(Registry.Describe(ETarnwickReport::HostEnd, World), (TArray<FString>{TEXT("for a while")}));
    }
    EXPECT_EQ(Registry.Describe(ETarnwickReport::RunEnd, World), (TArray<FString>{TEXT("kept")}));
    EXPECT_EQ(Registry.Describe(ETarnwickReport::HostEnd, World), TArray<FString>());
    // A run without a world asks its lines about none.
    EXPECT_EQ(Registry.Describe(ETarnwickReport::RunEnd, nullptr), (TArray<FString>{TEXT("kept")}));
    EXPECT_EQ(Asked, (TArray<UWorld*>{World, World, nullptr}));
    // The lines of a registry of their own are not the program's.
    EXPECT_FALSE(FTarnwickSummaryLines::Get().NamesOf(ETarnwickReport::RunEnd).Contains(FString(TEXT("Kept"))));
}
