// The suggestions' refresh costs what changed: over a table of edits (typing on, deleting, moving to
// another argument, a provider's list changing), a console that reuses its last ranking and value
// list shows exactly the rows of one that copies, sorts and ranks everything afresh every time.

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameWorldTestFixture.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSuggestions.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Offers the list the test gives it; answers a new array each time, like a script provider.
class UTwRefreshListProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(UTwRefreshListProvider, URZ_ConsoleValueProvider)

public:
    UTwRefreshListProvider() { TypeId = TEXT("TwRefreshList"); }
    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override
    {
        ++Calls;
        return Offered;
    }
    bool IsPending(const FRZ_ConsoleValueContext& Query) const override { return bPending; }
    TArray<FRZ_ConsoleOption> Offered;
    mutable int32 Calls = 0;
    bool bPending = false;
};
IMPLEMENT_CLASS(UTwRefreshListProvider);

// Hands out one shared list until the test replaces it, like a provider that keeps its own.
class UTwRefreshSharedProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(UTwRefreshSharedProvider, URZ_ConsoleValueProvider)

public:
    UTwRefreshSharedProvider() { TypeId = TEXT("TwRefreshShared"); }
    TSharedRef<const TArray<FRZ_ConsoleOption>> CompleteShared_Implementation(const FRZ_ConsoleValueContext& Query) const override { return Shared; }
    TSharedRef<const TArray<FRZ_ConsoleOption>> Shared = MakeShared<const TArray<FRZ_ConsoleOption>>();
};
IMPLEMENT_CLASS(UTwRefreshSharedProvider);

class UTwRefreshCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwRefreshCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Refresh"))
            ->Arg(TEXT("Listed"), URZ_ConsoleArgs::Custom(UTwRefreshListProvider::StaticClass()))
            ->Arg(TEXT("Shared"), URZ_ConsoleArgs::Custom(UTwRefreshSharedProvider::StaticClass()))
            ->Arg(TEXT("Again"), URZ_ConsoleArgs::Custom(UTwRefreshListProvider::StaticClass()))
            ->Local()
            ->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Listed, const FString& Shared, const FString& Again) {}
};
IMPLEMENT_CLASS(UTwRefreshCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Listed", "Shared", "Again"});

namespace
{
FRZ_ConsoleOption RefreshOption(const FString& Value, int32 Seed)
{
    FRZ_ConsoleOption Option;
    Option.Value = Value;
    // Labels repeat ignoring case, so the stable order of equal labels counts.
    Option.Label = (Seed % 7 == 0) ? Value.ToUpper() : Value;
    Option.Detail = FString::Printf(TEXT("detail %d"), Seed);
    Option.Resolution = static_cast<ERZ_ConsoleValueStatus>(Seed % 3);
    Option.Destination = static_cast<ERZ_ConsoleValueStatus>((Seed / 3) % 3);
    return Option;
}

TArray<FRZ_ConsoleOption> RefreshOptions(int32 Count, const TCHAR* Prefix)
{
    static const TCHAR* const Words[] = {TEXT("alpha"), TEXT("beta"), TEXT("gamma"), TEXT("delta"), TEXT("alphabet"), TEXT("Beton"), TEXT("zeta")};
    TArray<FRZ_ConsoleOption> Options;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Options.Add(RefreshOption(FString::Printf(TEXT("%s%s%d"), Prefix, Words[Index % UE_ARRAY_COUNT(Words)], Index % 23), Index));
    }
    return Options;
}

class FTwSuggestionRefreshTest : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        Registry = URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom(
            {UTwRefreshListProvider::StaticClass(), UTwRefreshSharedProvider::StaticClass(), UTwRefreshCheat::StaticClass()}));
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        Listed = Cast<UTwRefreshListProvider>(Registry->FindProvider(UTwRefreshListProvider::StaticClass()));
        Shared = Cast<UTwRefreshSharedProvider>(Registry->FindProvider(UTwRefreshSharedProvider::StaticClass()));
        ASSERT_NE(Listed, nullptr);
        ASSERT_NE(Shared, nullptr);
        Listed->Offered = RefreshOptions(300, TEXT(""));
        Shared->Shared = MakeShared<const TArray<FRZ_ConsoleOption>>(RefreshOptions(200, TEXT("s-")));
        Player = World->SpawnActor<APlayerController>();
        ASSERT_NE(Player, nullptr);
        Full.SetIncrementalRefresh(false);
    }
    void TearDown() override
    {
        URZ_ConsoleRegistry::Reset();
        FGameWorldTest::TearDown();
    }

    struct FShown
    {
        TArray<FString> Rows;
        TOptional<int32> Selected;
        FString Help;
    };
    static FShown Show(const FRZ_ConsoleSuggestions& Suggestions)
    {
        FShown Shown;
        for (int32 Row = 0; Row < Suggestions.GetSuggestionCount(); ++Row)
        {
            const FRZ_ConsoleOption Option = Suggestions.GetSuggestion(Row);
            Shown.Rows.Add(Option.Value + TEXT("|") + Option.Label + TEXT("|") + Option.Detail + TEXT("|") + Option.Status);
        }
        Shown.Selected = Suggestions.Selected;
        Shown.Help = Suggestions.HelpCommand + Suggestions.HelpArguments;
        return Shown;
    }

    URZ_ConsoleRegistry* Registry = nullptr;
    UTwRefreshListProvider* Listed = nullptr;
    UTwRefreshSharedProvider* Shared = nullptr;
    APlayerController* Player = nullptr;
    FRZ_ConsoleSuggestions Fast;
    FRZ_ConsoleSuggestions Full;
};

// Each edit: the line typed (caret at its end unless given), and what changes before it.
enum class ETwRefreshChange : uint8
{
    None,
    // The listed provider offers another list (asked again: the values are forgotten).
    ListChanged,
    // The listed provider offers an equal list in a new array (asked again).
    ListAskedAgain,
    // The shared provider hands out a new list.
    SharedReplaced,
    // The listed provider says it is still gathering, then that it is done.
    ListPending,
    ListDone,
};

struct FTwRefreshEdit
{
    const TCHAR* Line;
    ETwRefreshChange Change = ETwRefreshChange::None;
    int32 Caret = -1;
};

TEST_F(FTwSuggestionRefreshTest, TheFastRefreshShowsTheRowsOfAFullRankingOverATableOfEdits)
{
    const FTwRefreshEdit Edits[] = {
        {TEXT("t")},
        {TEXT("tw")},
        {TEXT("tw.Te")},
        {TEXT("tw.Test.R")},
        {TEXT("tw.Test.")},
        {TEXT("TW.TEST.REF")},
        {TEXT("tw.Test.Refresh ")},
        {TEXT("tw.Test.Refresh a")},
        {TEXT("tw.Test.Refresh al")},
        {TEXT("tw.Test.Refresh alp")},
        {TEXT("tw.Test.Refresh ALPHA")},
        {TEXT("tw.Test.Refresh alphab")},
        {TEXT("tw.Test.Refresh alpha")},
        {TEXT("tw.Test.Refresh alphaX")},
        {TEXT("tw.Test.Refresh be")},
        {TEXT("tw.Test.Refresh bet"), ETwRefreshChange::ListChanged},
        {TEXT("tw.Test.Refresh beto")},
        {TEXT("tw.Test.Refresh beton1"), ETwRefreshChange::ListAskedAgain},
        {TEXT("tw.Test.Refresh beton12")},
        {TEXT("tw.Test.Refresh 1")},
        {TEXT("tw.Test.Refresh 12")},
        {TEXT("tw.Test.Refresh 12 ")},
        {TEXT("tw.Test.Refresh 12 s-")},
        {TEXT("tw.Test.Refresh 12 s-g"), ETwRefreshChange::SharedReplaced},
        {TEXT("tw.Test.Refresh 12 s-ga")},
        {TEXT("tw.Test.Refresh 12 s-gam 2")},
        {TEXT("tw.Test.Refresh 12 s-gam 2"), ETwRefreshChange::None, 19},
        {TEXT("tw.Test.Refresh 12 s-gam de"), ETwRefreshChange::ListPending},
        {TEXT("tw.Test.Refresh 12 s-gam del"), ETwRefreshChange::ListPending},
        {TEXT("tw.Test.Refresh 12 s-gam delt"), ETwRefreshChange::ListDone},
        {TEXT("tw.Test.Refresh 12 s-gam delta")},
        {TEXT("tw.Test.Refresh 12 s-gam delta"), ETwRefreshChange::None, 17},
        {TEXT("tw")},
    };
    int32 FastVisits = 0;
    int32 FullVisits = 0;
    int32 Step = 0;
    for (const FTwRefreshEdit& Edit : Edits)
    {
        SCOPED_TRACE(testing::Message() << "edit " << Step++ << ": " << TCHAR_TO_UTF8(Edit.Line));
        switch (Edit.Change)
        {
        case ETwRefreshChange::ListChanged:
        {
            TArray<FRZ_ConsoleOption> Changed = RefreshOptions(280, TEXT(""));
            Changed[5].Label = TEXT("betamax");
            Changed.Add(RefreshOption(TEXT("bet-late"), 4));
            Listed->Offered = Changed;
            Fast.ForgetValues();
            Full.ForgetValues();
            break;
        }
        case ETwRefreshChange::ListAskedAgain:
            Fast.ForgetValues();
            Full.ForgetValues();
            break;
        case ETwRefreshChange::SharedReplaced:
            Shared->Shared = MakeShared<const TArray<FRZ_ConsoleOption>>(RefreshOptions(150, TEXT("s-g")));
            Fast.ForgetValues();
            Full.ForgetValues();
            break;
        case ETwRefreshChange::ListPending:
            Listed->bPending = true;
            Listed->Offered.Add(RefreshOption(FString::Printf(TEXT("delta-grown%d"), Listed->Offered.Num()), Listed->Offered.Num()));
            Fast.ForgetValues();
            Full.ForgetValues();
            break;
        case ETwRefreshChange::ListDone:
            Listed->bPending = false;
            Fast.ForgetValues();
            Full.ForgetValues();
            break;
        case ETwRefreshChange::None: break;
        }
        const int32 Caret = Edit.Caret >= 0 ? Edit.Caret : FCString::Strlen(Edit.Line);
        Fast.Update(Player, World, Edit.Line, Caret, false);
        Full.Update(Player, World, Edit.Line, Caret, false);
        const FShown FastShown = Show(Fast);
        const FShown FullShown = Show(Full);
        EXPECT_EQ(FastShown.Rows, FullShown.Rows);
        EXPECT_EQ(FastShown.Selected, FullShown.Selected);
        EXPECT_EQ(FastShown.Help, FullShown.Help);
        EXPECT_LE(Fast.GetLastRankVisits(), Full.GetLastRankVisits());
        FastVisits += Fast.GetLastRankVisits();
        FullVisits += Full.GetLastRankVisits();
    }
    // The table reaches rows at all, and the fast path skipped some of the walking.
    EXPECT_GT(FullVisits, 0);
    EXPECT_LT(FastVisits, FullVisits);
}

// Typing on within one argument ranks only what still matches, and asking a provider again for an
// equal answer neither copies nor sorts it; a changed answer, or one whose provider is still
// gathering, builds the list again.
TEST_F(FTwSuggestionRefreshTest, AnUnchangedAnswerIsKeptAndALongerWordRanksOnlyTheLastMatches)
{
    Fast.Update(Player, World, TEXT("tw.Test.Refresh al"), 18, false);
    EXPECT_TRUE(Fast.WasValueListRebuilt());
    EXPECT_EQ(Fast.GetLastRankVisits(), 300);
    const int32 Matches = Fast.GetSuggestionCount();
    ASSERT_GT(Matches, 0);
    ASSERT_LT(Matches, 300);

    Fast.Update(Player, World, TEXT("tw.Test.Refresh alp"), 19, false);
    EXPECT_EQ(Fast.GetLastRankVisits(), Matches);

    Fast.ForgetValues();
    Fast.Update(Player, World, TEXT("tw.Test.Refresh alph"), 20, false);
    EXPECT_FALSE(Fast.WasValueListRebuilt()) << "an equal answer in a new array";
    EXPECT_EQ(Listed->Calls, 2);

    // The same list under another argument is still the same list.
    Fast.Update(Player, World, TEXT("tw.Test.Refresh x y alph"), 24, false);
    EXPECT_FALSE(Fast.WasValueListRebuilt());

    Listed->Offered[0].Detail = TEXT("changed");
    Fast.ForgetValues();
    Fast.Update(Player, World, TEXT("tw.Test.Refresh alph"), 20, false);
    EXPECT_TRUE(Fast.WasValueListRebuilt());
    EXPECT_EQ(Fast.GetLastRankVisits(), 300) << "a new list is walked whole";

    Listed->bPending = true;
    for (int32 Round = 0; Round < 2; ++Round)
    {
        Fast.ForgetValues();
        Fast.Update(Player, World, TEXT("tw.Test.Refresh alph"), 20, false);
        EXPECT_TRUE(Fast.WasValueListRebuilt()) << "a gathering provider's list is never taken as unchanged";
    }

    // Deleting a character walks the whole list again.
    Listed->bPending = false;
    Fast.Update(Player, World, TEXT("tw.Test.Refresh alp"), 19, false);
    Fast.Update(Player, World, TEXT("tw.Test.Refresh al"), 18, false);
    EXPECT_EQ(Fast.GetLastRankVisits(), 300);
}
}
