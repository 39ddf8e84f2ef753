/*
 * Checks the aggression page from its helpers up to collection from a live actor. The drawing
 * tests fill Data by hand, draw into a recording canvas and look items up by kind, position or
 * exact text, so they depend on the chart's pixel layout and on the order of drawing. The wire
 * test saves into a byte archive and loads from a copy of those bytes, damaged on purpose in its
 * second half. The last test needs a world, because the aggregate's snapshot appears only after a
 * tick.
 */
#include "AttributeContributionTestWorld.h"
#include "Engine/World.h"
#include "GAS/Aggression/AggressionDebugger.h"
#include "GAS/Contribution/AttributeContributionAggregateComponent.h"
#include "GAS/Contribution/AttributeContributionSource.h"
#include "GameFramework/Actor.h"
#include "Serialization/Archive.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Bytes in memory, written and then read back.
class FTwByteArchive : public FArchive
{
public:
    void Serialize(void* Data, int64 Num) override
    {
        if (IsLoading())
        {
            // A read past the end takes nothing: it sets the error, and zeroes the target so the
            // caller does not go on with uninitialised memory.
            if (Offset + Num > Bytes.Num())
            {
                SetError();
                std::memset(Data, 0, static_cast<size_t>(Num));
                return;
            }
            std::memcpy(Data, Bytes.GetData() + Offset, static_cast<size_t>(Num));
            Offset += static_cast<int32>(Num);
            return;
        }
        // Taken before the array grows, as the new bytes begin at the old end. The data pointer is
        // fetched after growing because the array may have moved.
        const int32 Start = Bytes.Num();
        Bytes.AddUninitialized(static_cast<int32>(Num));
        std::memcpy(Bytes.GetData() + Start, Data, static_cast<size_t>(Num));
    }
    TArray<uint8> Bytes;
    int32 Offset = 0;
};

// The defaults of -1 mean no decay and no time limit, which makes a static row. Type follows the
// same rule as in CollectData, so hand-made rows look like collected ones.
FAggressionContributionRow MakeRow(const TCHAR* Id, float Amount, float Decay = -1.0f, float Initial = -1.0f, float Remaining = -1.0f)
{
    FAggressionContributionRow Row;
    Row.Id = Id;
    Row.Amount = Amount;
    Row.DecayPerSecond = Decay;
    Row.DurationInitial = Initial;
    Row.Remaining = Remaining;
    Row.Type = Initial < 0.0f ? 0 : (Initial > 0.0f ? 1 : 2);
    return Row;
}

// Keeps the order of drawing, which the tests rely on when they index the result.
TArray<FRZ_RecordedDebugItem> ItemsOf(const FRZ_RecordedDebugCanvas& Canvas, FRZ_RecordedDebugItem::EKind Kind)
{
    TArray<FRZ_RecordedDebugItem> Found;
    for (const FRZ_RecordedDebugItem& Item : Canvas.Items)
    {
        if (Item.Kind == Kind) Found.Add(Item);
    }
    return Found;
}

bool HasText(const FRZ_RecordedDebugCanvas& Canvas, const FString& Text)
{
    return Canvas.Items.ContainsByPredicate([&Text](const FRZ_RecordedDebugItem& Item) {
        // Compared with case because FString's == ignores it, and a wrongly cased label would
        // pass.
        return Item.Kind == FRZ_RecordedDebugItem::EKind::Text && Item.Text.Equals(Text, ESearchCase::CaseSensitive);
    });
}
}

TEST(AggressionDebugger, DurationsAreWrittenInMinutesAndSeconds)
{
    struct FCase
    {
        float Seconds;
        const TCHAR* Want;
    };
    // 119.5 and 60.4 show rounding to whole seconds, 59.5 that nothing below a minute is rounded,
    // and 3725 that there are no hours: 62 minutes are 3720 seconds, with 5 left.
    const FCase Cases[] = {{90.0f, TEXT("1m 30s")}, {120.0f, TEXT("2m")},    {4.5f, TEXT("4.5s")},    {5.0f, TEXT("5.0s")},
                           {119.5f, TEXT("2m")},    {60.4f, TEXT("1m")},     {59.5f, TEXT("59.5s")}, {3725.0f, TEXT("62m 5s")}};
    for (const FCase& Case : Cases)
    {
        EXPECT_TRUE(FGameplayDebuggerCategory_Aggression::FormatDuration(Case.Seconds).Equals(Case.Want, ESearchCase::CaseSensitive))
            << Case.Seconds << " -> " << *FGameplayDebuggerCategory_Aggression::FormatDuration(Case.Seconds);
    }
}

TEST(AggressionDebugger, TheStateFollowsTheTotal)
{
    struct FCase
    {
        float Total;
        const TCHAR* WantLine;
    };
    // Values at and just below both thresholds. The word in braces comes from ColorName, so these
    // lines also tie each state's colour to its name.
    const FCase Cases[] = {
        {0.0f, TEXT("Aggression State: {white} Neutral")},
        {99.9f, TEXT("Aggression State: {white} Neutral")},
        {100.0f, TEXT("Aggression State: {yellow} Threatening")},
        {199.9f, TEXT("Aggression State: {yellow} Threatening")},
        {200.0f, TEXT("Aggression State: {orange} Dangerous")},
    };
    for (const FCase& Case : Cases)
    {
        FGameplayDebuggerCategory_Aggression Category;
        // Set by hand because DrawData takes the total as given and does not sum the rows.
        Category.Data.TotalAmount = Case.Total;
        Category.Data.Rows.Add(MakeRow(TEXT("All"), Case.Total));
        FRZ_RecordedDebugCanvas Canvas;
        Category.DrawData(Canvas);
        EXPECT_TRUE(HasText(Canvas, Case.WantLine)) << Case.Total;
        EXPECT_TRUE(HasText(Canvas, FString::Printf(TEXT("Raw amount:: %.1f"), Case.Total)));
    }
    EXPECT_EQ(FGameplayDebuggerCategory_Aggression::StateColor(EAggressionState::Dangerous), FColor(243, 156, 18));
}

TEST(AggressionDebugger, TenContributionsShowEightRowsLargestLast)
{
    FGameplayDebuggerCategory_Aggression Category;
    for (int32 Index = 0; Index < 10; ++Index)
    {
        // Amounts run from 1 to 10, so the eight largest are Source2 with 3 up to Source9 with 10;
        // Source0 and Source1 are the two not shown.
        Category.Data.Rows.Add(MakeRow(*FString::Printf(TEXT("Source%d"), Index), 1.0f + Index));
        Category.Data.TotalAmount += 1.0f + Index;
    }
    // An origin away from zero, so a coordinate that forgot the cursor's start would be noticed.
    FRZ_RecordedDebugCanvas Canvas(FVector2D(10.0, 50.0));
    Category.DrawData(Canvas);
    // The Id column of the table, top to bottom.
    TArray<FRZ_RecordedDebugItem> Ids;
    for (const FRZ_RecordedDebugItem& Item : ItemsOf(Canvas, FRZ_RecordedDebugItem::EKind::Text))
    {
        // The table starts 200 pixels right of the origin. The prefix leaves out the heading and
        // the other lines in the same column.
        if (Item.A.X == 10.0 + 200.0 && Item.Text.StartsWith(TEXT("Source"))) Ids.Add(Item);
    }
    ASSERT_EQ(Ids.Num(), 8);
    // The trailing space belongs to the padding that fills the Id to 40 characters.
    EXPECT_TRUE(Ids[0].Text.StartsWith(TEXT("Source2 "))) << "the eighth-largest on the first line";
    EXPECT_TRUE(Ids[7].Text.StartsWith(TEXT("Source9 "))) << "the largest on the last";
    EXPECT_EQ(Ids[0].Text.Len(), 40);
    EXPECT_LT(Ids[0].A.Y, Ids[7].A.Y);
    EXPECT_TRUE(HasText(Canvas, TEXT("   (... 2 not shown)")));
    EXPECT_EQ(Ids[7].Color, FGameplayDebuggerCategory_Aggression::RowColor(TEXT("Source9")));
    EXPECT_EQ(FGameplayDebuggerCategory_Aggression::RowColor(TEXT("source9")), FGameplayDebuggerCategory_Aggression::RowColor(TEXT("SOURCE9")));
    EXPECT_EQ(Canvas.CursorY, 50.0 + 260.0) << "the cursor ends below the chart";
    EXPECT_EQ(Canvas.CursorX, 10.0);

    FGameplayDebuggerCategory_Aggression Empty;
    FRZ_RecordedDebugCanvas EmptyCanvas;
    Empty.DrawData(EmptyCanvas);
    EXPECT_TRUE(HasText(EmptyCanvas, TEXT("{grey}No active contributions")));
    EXPECT_TRUE(HasText(EmptyCanvas, TEXT("Aggression State: {white} Neutral")));
}

TEST(AggressionDebugger, BarsStackUpToTheChartsLimit)
{
    FGameplayDebuggerCategory_Aggression Category;
    Category.Data.Rows.Add(MakeRow(TEXT("Huge"), 400.0f));
    // More small rows than fit: after the 240 pixels of Huge, eight bars of 2 pixels reach 256 and
    // the last four are not drawn.
    for (int32 Index = 0; Index < 12; ++Index) Category.Data.Rows.Add(MakeRow(*FString::Printf(TEXT("Small%d"), Index), 5.0f));
    FRZ_RecordedDebugCanvas Canvas;
    Category.DrawData(Canvas);
    TArray<FRZ_RecordedDebugItem> Bars;
    for (const FRZ_RecordedDebugItem& Item : ItemsOf(Canvas, FRZ_RecordedDebugItem::EKind::Rect))
    {
        // Bars begin at x 32 and the guides at x 12, so the column alone tells them apart.
        if (Item.A.X == 32.0) Bars.Add(Item);
    }
    ASSERT_GE(Bars.Num(), 2);
    EXPECT_EQ(Bars[0].A.Y, 20.0) << "the chart's top";
    EXPECT_EQ(Bars[0].B.Y, 240.0);
    // 2 pixels each from 240 until 256 above the bottom.
    EXPECT_EQ(Bars.Num(), 1 + 8);
    for (int32 Index = 1; Index < Bars.Num(); ++Index) EXPECT_EQ(Bars[Index].B.Y, 2.0);
    EXPECT_EQ(Bars.Last().A.Y, 260.0 - 256.0);

    // A decaying bar: halved underneath, the part that stays a second in full colour, a triangle on it.
    FGameplayDebuggerCategory_Aggression Decaying;
    // Amount 50, decay 10 per second, 15 of 30 seconds left: 40 stays after a second and half of
    // the strip remains.
    Decaying.Data.Rows.Add(MakeRow(TEXT("Fading"), 50.0f, 10.0f, 30.0f, 15.0f));
    FRZ_RecordedDebugCanvas DecayCanvas;
    Decaying.DrawData(DecayCanvas);
    const TArray<FRZ_RecordedDebugItem> Rects = ItemsOf(DecayCanvas, FRZ_RecordedDebugItem::EKind::Rect);
    const FLinearColor Color = FGameplayDebuggerCategory_Aggression::RowColor(TEXT("Fading"));
    // The three guides are drawn first, so the row's own rectangles start at index 3.
    ASSERT_EQ(Rects.Num(), 3 + 3) << "guides, the halved bar, the staying part, the duration strip";
    EXPECT_EQ(Rects[3].Color, FLinearColor(Color.R * 0.5f, Color.G * 0.5f, Color.B * 0.5f, Color.A * 0.5f));
    EXPECT_EQ(Rects[4].B.Y, 40.0);
    EXPECT_EQ(Rects[4].Color, Color);
    EXPECT_EQ(Rects[5].B.X, 40.0) << "80 x remaining / initial";
    const TArray<FRZ_RecordedDebugItem> Triangles = ItemsOf(DecayCanvas, FRZ_RecordedDebugItem::EKind::Triangle);
    ASSERT_EQ(Triangles.Num(), 1);
    // The tip is at 210, which is also the top of the 50-pixel bar.
    EXPECT_EQ(Triangles[0].C.Y, 260.0 - 40.0 - 10.0);
    EXPECT_TRUE(HasText(DecayCanvas, TEXT("(-10.0/s)")));
    // The number is padded to three places, hence the leading space.
    EXPECT_TRUE(HasText(DecayCanvas, TEXT(" 15")));
    EXPECT_TRUE(HasText(DecayCanvas, TEXT("// 30.0s")));
    EXPECT_TRUE(HasText(DecayCanvas, TEXT("dur")));
}

TEST(AggressionDebugger, TheDataPackTravelsAndRefusesBadCounts)
{
    FAggressionDebuggerData Sent;
    Sent.TotalAmount = 42.5f;
    Sent.Rows.Add(MakeRow(TEXT("Bite"), 30.0f, 2.0f, 10.0f, 4.0f));
    // An empty Id travels as a length of zero with no characters after it.
    Sent.Rows.Add(MakeRow(TEXT(""), 12.5f));
    FTwByteArchive Writer;
    Writer.SetIsSaving(true);
    Sent.Serialize(Writer);

    FTwByteArchive Reader;
    Reader.Bytes = Writer.Bytes;
    Reader.SetIsLoading(true);
    FAggressionDebuggerData Received;
    // A row already present shows that loading replaces the old content and does not add to it.
    Received.Rows.Add(MakeRow(TEXT("Stale"), 1.0f));
    Received.Serialize(Reader);
    EXPECT_FALSE(Reader.IsError());
    EXPECT_EQ(Received.TotalAmount, 42.5f);
    ASSERT_EQ(Received.Rows.Num(), 2);
    EXPECT_EQ(Received.Rows[0].Id, TEXT("Bite"));
    EXPECT_EQ(Received.Rows[0].Remaining, 4.0f);
    EXPECT_EQ(Received.Rows[0].Type, 1);
    EXPECT_TRUE(Received.Rows[1].Id.IsEmpty());

    // A peer's count beyond the limit, or data that ends early: nothing is taken.
    const int32 Counts[] = {-1, FAggressionDebuggerData::MaxRows + 1, 3};
    // -1 and 4097 are refused before a row is read. 3 is within the limit, but the bytes hold two
    // rows, so the third read runs out and the two good rows must go as well.
    for (int32 Count : Counts)
    {
        FTwByteArchive Bad;
        Bad.Bytes = Writer.Bytes;
        // The count lies directly after the total, at byte 4. It is copied as bytes because the
        // array promises no alignment for an int32.
        std::memcpy(Bad.Bytes.GetData() + sizeof(float), &Count, sizeof(int32));
        Bad.SetIsLoading(true);
        FAggressionDebuggerData Refused;
        Refused.Serialize(Bad);
        EXPECT_TRUE(Bad.IsError()) << Count;
        EXPECT_TRUE(Refused.Rows.IsEmpty()) << Count;
    }
}

class FAggressionCollectTest : public FAttributeContributionWorldTest
{
};

// An actor with an aggregate of its own.
class ATwAggressiveActor : public AActor
{
    DECLARE_CLASS(ATwAggressiveActor, AActor)

public:
    ATwAggressiveActor() { Aggregate = CreateDefaultSubobject<UAttributeContributionAggregateComponent>(TEXT("Aggregate")); }
    TObjectPtr<UAttributeContributionAggregateComponent> Aggregate;
};
IMPLEMENT_CLASS(ATwAggressiveActor).Property("Aggregate", &ThisClass::Aggregate, CPF_None);

TEST_F(FAggressionCollectTest, CollectsTheSnapshotOfTheDebugActor)
{
    ATwAggressiveActor* Actor = World->SpawnActor<ATwAggressiveActor>();
    ASSERT_NE(Actor, nullptr);
    Actor->Aggregate->AddContribution(UAttributeContributionLibrary::Make(nullptr, TEXT("Static"), 60.0, -1.0, -1.0));
    // Amount 50, losing 5 per second, for 10 seconds.
    Actor->Aggregate->AddContribution(UAttributeContributionLibrary::Make(nullptr, TEXT("Timed"), 50.0, 5.0, 10.0));
    FGameplayDebuggerCategory_Aggression Category;
    Category.CollectData(Actor);
    EXPECT_TRUE(Category.Data.Rows.IsEmpty()) << "the snapshot is taken by the tick";
    World->Tick(LEVELTICK_All, 1.0f);
    Category.CollectData(Actor);
    ASSERT_EQ(Category.Data.Rows.Num(), 2);
    EXPECT_EQ(Category.Data.Rows[0].Type, 0);
    EXPECT_EQ(Category.Data.Rows[1].Type, 1);
    // One second took 5 from the amount and 1 from the time. The static contribution keeps its 60,
    // so the total is 105, just past the threshold of 100.
    EXPECT_EQ(Category.Data.Rows[1].Amount, 45.0f);
    EXPECT_EQ(Category.Data.Rows[1].Remaining, 9.0f);
    EXPECT_EQ(Category.Data.TotalAmount, 105.0f);
    EXPECT_EQ(FGameplayDebuggerCategory_Aggression::StateOf(Category.Data.TotalAmount), EAggressionState::Threatening);

    // Cleared before each collection.
    Category.CollectData(nullptr);
    EXPECT_TRUE(Category.Data.Rows.IsEmpty());
    EXPECT_EQ(Category.Data.TotalAmount, 0.0f);
    Category.Data.Rows.Add(MakeRow(TEXT("Left"), 1.0f));
    // An actor without an aggregate leaves CollectData by a different return than null does; the
    // row added above must be gone here too.
    Category.CollectData(World->SpawnActor<AActor>());
    EXPECT_TRUE(Category.Data.Rows.IsEmpty());
}
