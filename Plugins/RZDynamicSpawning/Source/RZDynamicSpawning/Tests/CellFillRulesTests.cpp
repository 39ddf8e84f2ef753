// The rules of filling a cell that the counts of records alone do not show: which cells are asked
// for a budget, a provider's request in flight, transforms tried once each, and restored records
// charged against their cell.

#include "SpawningTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

using FCellFillRulesTest = FSpawningTest;

// A cell whose budget is on its way is not asked again, by the population or by the records in
// range; a cell left Unresolved is.
TEST_F(FCellFillRulesTest, ACellStillResolvingIsNotAskedForItsBudgetAgain)
{
    AddPlayer(FVector(25000.0, 15000.0, 0.0));
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
    // A record in a cell beyond the sample radius, so only the records in range ask for that cell.
    Manager->CreateActorRecord(EntryOf(FIntPoint(1, 0)), FVector(30500.0, 15000.0, 0.0));
    Provider->bAnswerAtOnce = false;
    // The requests the budget subsystem holds for a cell: one callback per request of the manager.
    const auto Requests = [this](FIntPoint Cell) {
        const FRZ_ArchetypeBudgetCache* Cache = Budgets->ActorTypeBudgetCaches.Find(TypeTag);
        const FRZ_CellBudgetResolutionRequest* Pending = Cache ? Cache->PendingRequests.Find(Cell) : nullptr;
        return Pending ? Pending->Callbacks.Num() : 0;
    };
    Manager->SampleProximityForSpawning();
    EXPECT_EQ(Requests(FIntPoint(0, 0)), 1) << "the player's cell";
    EXPECT_EQ(Requests(FIntPoint(1, 0)), 1) << "the record's cell";
    ASSERT_EQ(Manager->GetCellSpawnStates().FindChecked(FIntPoint(1, 0)).ResolutionState, ERZ_BudgetResolutionState::Resolving);
    Manager->SampleProximityForSpawning();
    Manager->SampleProximityForSpawning();
    EXPECT_EQ(Requests(FIntPoint(0, 0)), 1) << "no second request while the budget is on its way";
    EXPECT_EQ(Requests(FIntPoint(1, 0)), 1) << "no second request while the budget is on its way";

    Manager->CellSpawnStates.FindChecked(FIntPoint(1, 0)).ResolutionState = ERZ_BudgetResolutionState::Unresolved;
    Manager->SampleProximityForSpawning();
    EXPECT_EQ(Requests(FIntPoint(1, 0)), 2) << "an Unresolved cell of a record in range is asked again";
    EXPECT_EQ(Requests(FIntPoint(0, 0)), 1);
}

// A provider whose resolver has not answered for a cell gets no second request for it; its answer
// frees the provider for the next fill.
TEST_F(FCellFillRulesTest, AProviderWaitingForItsResolverIsNotAskedAgain)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
    Resolver->bAnswer = false;
    Manager->SampleProximityForSpawning();
    ASSERT_EQ(Resolver->Calls, 1);
    EXPECT_TRUE(Manager->GetCellSpawnStates().FindChecked(FIntPoint(0, 0)).PendingProviderTags.Contains(SourceTag));
    Manager->SampleProximityForSpawning();
    Manager->SampleProximityForSpawning();
    EXPECT_EQ(Resolver->Calls, 1) << "the provider's request is still in flight";

    // An empty answer: the provider is idle again and the cell, still under budget, asks once more.
    Manager->OnActorSpawnTransformsResolved(FIntPoint(0, 0), SourceTag, {});
    EXPECT_FALSE(Manager->GetCellSpawnStates().FindChecked(FIntPoint(0, 0)).PendingProviderTags.Contains(SourceTag));
    Manager->SampleProximityForSpawning();
    EXPECT_EQ(Resolver->Calls, 2);
}

// Candidates are drawn without repetition: with as many slots as transforms every transform is
// taken once, whatever the draws; with an attempt limit the attempts are as many distinct transforms.
TEST_F(FCellFillRulesTest, TransformsAreDrawnWithoutRepetition)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
    constexpr int32 Count = 12;
    TArray<FVector> Candidates;
    for (int32 Index = 0; Index < Count; ++Index) Candidates.Add(FVector(1000.0 + 100.0 * Index, 2000.0, 0.0));
    Resolver->Candidates.Add(FIntPoint(0, 0), Candidates);
    Archetype->SpawnConditions = {UTwTestCondition::StaticClass()};
    struct FCase
    {
        const char* What;
        int32 MaxBudget;
        int32 AttemptLimit;
        int32 Records;
        int32 Evaluations;
    };
    const FCase Cases[] = {
        {"as many slots as transforms", Count, -1, Count, Count},
        {"attempt limit 5 with room for all", Count, 5, 5, 5},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        for (int32 Round = 0; Round < 20; ++Round)
        {
            Manager->ActorRecords.Reset();
            Manager->InitializeForActorType(Type);
            Manager->CellSpawnStates.Reset();
            Budgets->ActorTypeBudgetCaches.Reset();
            SetBudget(Case.MaxBudget);
            RZ_DynamicSpawningCVars::ProximitySpawnManagerMaxSpawnAttemptsPerCell = Case.AttemptLimit;
            UTwTestCondition* Condition = GetMutableDefault<UTwTestCondition>();
            Condition->bPass = true;
            Condition->Evaluations = 0;
            Manager->PopulateCellsNearPlayers({FVector(15000.0, 15000.0, 0.0)});
            TArray<FVector> Homes;
            for (const auto& Pair : Manager->GetAllActorRecords()) Homes.AddUnique(Pair.Value.HomeLocation);
            ASSERT_EQ(Manager->GetAllActorRecords().Num(), Case.Records);
            ASSERT_EQ(Homes.Num(), Case.Records) << "a transform was tried twice in round " << Round;
            ASSERT_EQ(Condition->Evaluations, Case.Evaluations);
        }
    }
}

// Restored records are charged +1 against their entry when their cell's budget arrives, before the
// cell is filled, so they take their slots instead of new records.
TEST_F(FCellFillRulesTest, RestoredRecordsAreChargedBeforeTheCellFills)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
    Resolver->Candidates.Add(FIntPoint(0, 0), {FVector(1000.0, 1000.0, 0.0), FVector(2000.0, 1000.0, 0.0), FVector(3000.0, 1000.0, 0.0)});
    SetBudget(3);
    for (const uint32 Value : {501u, 502u})
    {
        FRZ_ActorRecord Record;
        Record.BudgetEntryHandle = EntryOf(FIntPoint(0, 0));
        Record.ActorName = FRZ_ActorRecord::MakeActorName(Type->Tag, Value);
        Record.HomeLocation = FVector(29000.0, 29000.0, 0.0);
        Record.LastKnownBounds = FBox(Record.HomeLocation - FVector(100.0), Record.HomeLocation + FVector(100.0));
        Manager->ActorRecords.Add(FRZ_ActorRecordHandle{Value}, Record);
    }
    Manager->OnLoaded();
    Manager->PopulateCellsNearPlayers({FVector(15000.0, 15000.0, 0.0)});
    const FRZ_CellSpawnState& State = Manager->GetCellSpawnStates().FindChecked(FIntPoint(0, 0));
    ASSERT_EQ(State.ResolutionState, ERZ_BudgetResolutionState::Resolved);
    EXPECT_EQ(Manager->GetAllActorRecords().Num(), 3) << "two restored and one new record fill the budget of three";
    EXPECT_EQ(State.CellBudget->GetTotalRemainingBudget(), 3);

    // Charged once only: another fill finds the cell full.
    Manager->PopulateCellsNearPlayers({FVector(15000.0, 15000.0, 0.0)});
    EXPECT_EQ(Manager->GetAllActorRecords().Num(), 3);
    EXPECT_EQ(State.CellBudget->GetTotalRemainingBudget(), 3);
}

// A cell's records do not depend on when its budget arrives: the budgets of the cells around a
// player come back in request order, in reverse, with other users of the C library's generator
// drawing between them, or with the resolver listing the candidates in another order, and every
// cell takes the same candidates each time.
TEST_F(FCellFillRulesTest, ACellTakesTheSameCandidatesWhateverOrderTheBudgetsArriveIn)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 1;
    SetBudget(3);
    Provider->bAnswerAtOnce = false;
    constexpr int32 CandidatesPerCell = 10;
    const auto SetCandidates = [this](bool bReversed) {
        Resolver->Candidates.Reset();
        for (int32 X = -1; X <= 1; ++X)
        {
            for (int32 Y = -1; Y <= 1; ++Y)
            {
                TArray<FVector> Locations;
                for (int32 Index = 0; Index < CandidatesPerCell; ++Index)
                {
                    Locations.Add(FVector(X * 30000.0 + 1000.0 * (Index + 1), Y * 30000.0 + 500.0 * (Index % 3), 0.0));
                }
                // A point without a usable location among them still has its one place in the order.
                if (X == 1 && Y == 1) Locations.Add(FVector(std::numeric_limits<double>::quiet_NaN(), 1000.0, 0.0));
                if (bReversed) std::reverse(Locations.begin(), Locations.end());
                Resolver->Candidates.Add(FIntPoint(X, Y), Locations);
            }
        }
    };
    enum class EOrder { Requested, Reversed, Interleaved, CandidatesReversed };
    // The records of one fill, by cell and home location, one per line in order.
    const auto Fill = [&](EOrder Order) {
        Manager->ActorRecords.Reset();
        Manager->CellSpawnStates.Reset();
        Manager->InitializeForActorType(Type);
        Budgets->ActorTypeBudgetCaches.Reset();
        Provider->Held.Reset();
        SetCandidates(Order == EOrder::CandidatesReversed);
        Manager->PopulateCellsNearPlayers({FVector(15000.0, 15000.0, 0.0)});
        TArray<TPair<FIntPoint, FOnProviderBudgetResolved>> Answers = std::move(Provider->Held);
        Provider->Held.Reset();
        EXPECT_EQ(Answers.Num(), 9) << "the cells within the sample radius are asked for their budgets";
        if (Order == EOrder::Reversed) std::reverse(Answers.begin(), Answers.end());
        for (const auto& Answer : Answers)
        {
            if (Order == EOrder::Interleaved) (void)std::rand();
            Answer.Value.ExecuteIfBound(Answer.Key, SourceTag, Provider->NextList);
        }
        TArray<FString> Records;
        for (const auto& Pair : Manager->GetAllActorRecords())
        {
            const FRZ_ActorRecord& Record = Pair.Value;
            Records.Add(FString::Printf(TEXT("%d,%d %s"), Record.BudgetEntryHandle.CellCoordinates.X, Record.BudgetEntryHandle.CellCoordinates.Y,
                                        *Record.HomeLocation.ToString()));
        }
        Records.Sort();
        return std::string(*FString::Join(Records, TEXT("\n")));
    };
    const std::string Expected = Fill(EOrder::Requested);
    ASSERT_EQ(std::count(Expected.begin(), Expected.end(), '\n') + 1, 9 * 3) << "three records in each of the nine cells";
    const struct
    {
        const char* What;
        EOrder Order;
    } Cases[] = {
        {"the same order again", EOrder::Requested},
        {"the budgets in reverse order", EOrder::Reversed},
        {"the generator drawn from between the budgets", EOrder::Interleaved},
        {"the candidates listed in reverse", EOrder::CandidatesReversed},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Fill(Case.Order), Expected);
    }
}
