/*
 * Checks the grid that maps world locations to cells, the budget subsystem that collects and
 * caches spawn budgets per cell, and the rule objects that scale, refuse or carry out spawning.
 * The grid tests call static functions and set the cell size themselves. The budget tests use the
 * common fixture, where a test provider answers inside the request or holds its answer until
 * flushed. Rules are tried as native classes and again as script classes that override their
 * events.
 */
#include "Libraries/RZ_ActorGridBlueprintFunctionLibrary.h"
#include "Logging/LogCapture.h"
#include "ScriptHost.h"
#include "SpawningTestFixture.h"

#include <cmath>
#include <gtest/gtest.h>

// Coordinates round down, not towards zero, so -1 lies in cell -1. A location exactly on an edge
// belongs to the higher cell: 30000 gives 1 and -30000 gives -1. Height plays no part.
TEST(SpawnGridCells, LocationsMapToTheCellsOfTheDefaultSize)
{
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize = 30000;
    struct FCase
    {
        FVector Location;
        FIntPoint Cell;
    };
    const FCase Cases[] = {
        {FVector(0.0, 0.0, 0.0), FIntPoint(0, 0)},
        {FVector(29999.0, -1.0, 500.0), FIntPoint(0, -1)},
        {FVector(-30000.0, 30000.0, 0.0), FIntPoint(-1, 1)},
        {FVector(30000.0, 59999.9, -7.0), FIntPoint(1, 1)},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(URZ_ActorGridBlueprintFunctionLibrary::GetGridCoordinatesForLocation(Case.Location), Case.Cell)
            << Case.Location.X << ", " << Case.Location.Y;
    }
}

TEST(SpawnGridCells, CentresBoundsAndCountsFollowTheCellSize)
{
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize = 30000;
    EXPECT_EQ(URZ_ActorGridBlueprintFunctionLibrary::GetLocationForGridCoordinates(FIntPoint(0, 0)), FVector2D(15000.0, 15000.0));
    EXPECT_EQ(URZ_ActorGridBlueprintFunctionLibrary::GetLocationForGridCoordinates(FIntPoint(-1, 2)), FVector2D(-15000.0, 75000.0));
    const FBox2D Bounds = URZ_ActorGridBlueprintFunctionLibrary::MakeCellBoundsForGridCoordinates(FIntPoint(0, 0));
    EXPECT_TRUE(Bounds.bIsValid);
    EXPECT_EQ(Bounds.Min, FVector2D(0.0, 0.0));
    EXPECT_EQ(Bounds.Max, FVector2D(30000.0, 30000.0));
    // Points on an edge count for no cell.
    const TArray<FVector> Points = {FVector(10.0, 10.0, 0.0), FVector(0.0, 10.0, 0.0), FVector(30000.0, 5.0, 0.0), FVector(15000.0, 29999.5, 0.0)};
    // Counting is stricter than mapping. The point at X = 0 maps to cell (0, 0) but lies on its
    // edge and is left out, as is the one at X = 30000, which leaves two of the four.
    EXPECT_EQ(URZ_ActorGridBlueprintFunctionLibrary::GetLocationCountInCell(FIntPoint(0, 0), Points), 2);

    // A second size shows that it is read at each call and not kept from the first: 2500 now falls
    // in cell 2, where it would be in cell 0 at 30000.
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize = 1000;
    EXPECT_EQ(URZ_ActorGridBlueprintFunctionLibrary::GetGridCoordinatesForLocation(FVector(2500.0, -1.0, 0.0)), FIntPoint(2, -1));
    EXPECT_EQ(URZ_ActorGridBlueprintFunctionLibrary::GetLocationForGridCoordinates(FIntPoint(2, -1)), FVector2D(2500.0, -500.0));
    // The variables are global to the program, so the default is put back for the tests that run
    // later.
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize = 30000;

    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = -2;
    // The radius comes back as it was set; a negative value is neither clamped nor made positive.
    EXPECT_EQ(URZ_ActorGridBlueprintFunctionLibrary::GetCellSampleRadius(), -2);
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 1;
}

// Pins the arithmetic and not just the idea. Replacing the multiplication by a division would move
// locations this close to an edge into the neighbouring cell and so change which cell they are
// budgeted in.
TEST(SpawnGridCells, APointWithinRoundingOfAnEdgeTakesTheCellOfTheReciprocal)
{
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize = 30000;
    // Just below 17 cells: divided it lies in cell 16, multiplied by the reciprocal it rounds up to 17.
    const double JustBelow = std::nextafter(510000.0, 0.0);
    EXPECT_EQ(URZ_ActorGridBlueprintFunctionLibrary::GetGridCoordinatesForLocation(FVector(JustBelow, JustBelow, 0.0)), FIntPoint(17, 17));
    // A whole unit below the edge is far beyond rounding, so both ways of computing give 16.
    EXPECT_EQ(URZ_ActorGridBlueprintFunctionLibrary::GetGridCoordinatesForLocation(FVector(509999.0, 0.0, 0.0)), FIntPoint(16, 0));
}

namespace
{
// The answers a budget request delivered.
struct FBudgetAnswers
{
    TArray<FIntPoint> Cells;
    TArray<FRZ_CellBudget> Budgets;
    FOnCellBudgetResolved Callback()
    {
        // The lambda keeps a pointer to this object, so the object must stay in place and outlive
        // the requests made with it.
        return FOnCellBudgetResolved::CreateLambda([this](FIntPoint Cell, const FRZ_CellBudget& Budget) {
            Cells.Add(Cell);
            Budgets.Add(Budget);
        });
    }
};
}

using FSpatialBudgetTest = FSpawningTest;

// With no provider to wait for, no answer would ever arrive to complete the request, so it has to
// complete inside the call. The empty result is cached like any other.
TEST_F(FSpatialBudgetTest, WithoutProvidersABudgetIsEmptyAtOnceAndCached)
{
    Budgets->BudgetProviders.Reset();
    FBudgetAnswers Answers;
    Budgets->RequestCellBudget(FIntPoint(2, 3), Type, Answers.Callback());
    ASSERT_EQ(Answers.Cells.Num(), 1);
    EXPECT_TRUE(Answers.Budgets[0].ProviderLists.IsEmpty());
    EXPECT_TRUE(Budgets->ActorTypeBudgetCaches.FindChecked(TypeTag).ResolvedCellBudgets.Contains(FIntPoint(2, 3)));
}

TEST_F(FSpatialBudgetTest, AnAnsweredBudgetIsCachedAndAPendingOneJoinsLaterRequests)
{
    // Cached: the provider is asked once per cell.
    FBudgetAnswers First;
    Budgets->RequestCellBudget(FIntPoint(0, 0), Type, First.Callback());
    Budgets->RequestCellBudget(FIntPoint(0, 0), Type, First.Callback());
    // Two requests, one call: the second was served from the cache, yet its callback still ran.
    EXPECT_EQ(Provider->Calls, 1);
    ASSERT_EQ(First.Cells.Num(), 2) << "an answer inside the provider's call completes the request before it returns";
    EXPECT_EQ(First.Budgets[1].GetTotalMaxBudget(), 3);

    // Joined: a second request for a pending cell asks no provider and both callbacks run in order.
    Provider->bAnswerAtOnce = false;
    TArray<int32> Order;
    Budgets->RequestCellBudget(FIntPoint(1, 0), Type, FOnCellBudgetResolved::CreateLambda([&Order](FIntPoint, const FRZ_CellBudget&) { Order.Add(1); }));
    Budgets->RequestCellBudget(FIntPoint(1, 0), Type, FOnCellBudgetResolved::CreateLambda([&Order](FIntPoint, const FRZ_CellBudget&) { Order.Add(2); }));
    // The total is 2 because the first half of the test used one call; the two requests for cell
    // (1, 0) added one between them.
    EXPECT_EQ(Provider->Calls, 2);
    EXPECT_TRUE(Order.IsEmpty());
    Provider->Flush();
    EXPECT_EQ(Order, TArray<int32>({1, 2}));
    // A late duplicate answer changes nothing.
    Provider->NextList.Entries.Reset();
    FOnProviderBudgetResolved Late;
    Late.BindUObject(Budgets, &URZ_SpatialBudgetSubsystem::OnProviderBudgetResolved, TypeTag, 0);
    // Calls the subsystem's answer function with an empty list for a cell that is already
    // resolved. The cached total of 3 must survive it.
    Late.Execute(FIntPoint(1, 0), SourceTag, FRZ_CellBudgetList());
    EXPECT_EQ(Budgets->ActorTypeBudgetCaches.FindChecked(TypeTag).ResolvedCellBudgets.FindChecked(FIntPoint(1, 0)).GetTotalMaxBudget(), 3);
}

TEST_F(FSpatialBudgetTest, TwoProvidersSharingATagCompleteAndMergeIntoOneList)
{
    UTwTestBudgetProvider* Second = NewObject<UTwTestBudgetProvider>(Budgets);
    Second->ProviderTag = SourceTag;
    // A handle of its own keeps the second entry apart from the first provider's entry, so the
    // merged list has two entries with 3 + 4 = 7 slots.
    const FRZ_ArchetypeHandle OtherHandle = FRZ_ArchetypeHandle::MakeNew();
    Second->NextList.Entries.Add(OtherHandle, FRZ_CellBudgetListEntry(Archetype, FInstancedStruct(), 4));
    Budgets->BudgetProviders.Add(Second);
    FBudgetAnswers Answers;
    Budgets->RequestCellBudget(FIntPoint(5, 5), Type, Answers.Callback());
    // Completion has to go by the number of answers. Going by the set of tags that have answered
    // would see one where two are awaited, and the request would stay pending.
    ASSERT_EQ(Answers.Cells.Num(), 1) << "each provider's answer counts, also when two share a tag";
    const FRZ_CellBudgetList& List = Answers.Budgets[0].ProviderLists.FindChecked(SourceTag);
    EXPECT_EQ(List.Entries.Num(), 2);
    EXPECT_EQ(List.GetTotalMaxBudget(), 7);
}

TEST_F(FSpatialBudgetTest, AStalledRequestIsReportedAndFinalizedOnlyWhenConfigured)
{
    UTwTestBudgetProvider* Silent = NewObject<UTwTestBudgetProvider>(Budgets);
    Silent->ProviderTag = MakeTag(TEXT("ActorBudgetSource.PopulationSilent"));
    Silent->bAnswerAtOnce = false;
    Budgets->BudgetProviders.Add(Silent);
    // With a threshold of 0 the request counts as stuck straight away, so the check can be called
    // directly without moving the clock.
    RZ_DynamicSpawningCVars::BudgetStuckRequestThreshold = 0.0f;
    FBudgetAnswers Answers;
    Budgets->RequestCellBudget(FIntPoint(-1, 4), Type, Answers.Callback());
    EXPECT_TRUE(Answers.Cells.IsEmpty());
    {
        FLogCapture Capture;
        Budgets->CheckStalledRequests();
        // The ordinary provider has answered and the silent one has not, hence 1/2 in the message.
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogRZ_SpatialBudgetSubsystem")), ELogVerbosity::Warning,
                                     TEXT("Cell budget request for cell X=-1 Y=4 and actor type ActorType.PopulationTest stalled (1/2 providers responded).")));
        EXPECT_TRUE(Answers.Cells.IsEmpty()) << "only reported by default";
    }
    RZ_DynamicSpawningCVars::bBudgetDropStuckRequests = true;
    Budgets->CheckStalledRequests();
    ASSERT_EQ(Answers.Cells.Num(), 1);
    // Finalizing keeps what has arrived: the 3 slots of the first provider are delivered, and the
    // silent one adds nothing.
    EXPECT_EQ(Answers.Budgets[0].GetTotalMaxBudget(), 3) << "the answers received so far";
    EXPECT_TRUE(Budgets->ActorTypeBudgetCaches.FindChecked(TypeTag).PendingRequests.IsEmpty());
}

// An entry is found by provider tag and archetype handle. The count goes from 0 to 2, and taking
// off 5 stops at 0 while still reporting success. A handle with no entry gives false and a null
// pointer.
TEST_F(FSpatialBudgetTest, BudgetEntriesAdjustWithoutGoingBelowZero)
{
    FRZ_CellBudget Budget;
    Budget.ProviderLists.Add(SourceTag, Provider->NextList);
    EXPECT_TRUE(Budget.AdjustRemainingBudget(EntryOf(FIntPoint(9, 9)), 2)) << "the cell of the handle is not consulted";
    EXPECT_TRUE(Budget.AdjustRemainingBudget(EntryOf(FIntPoint(0, 0)), -5));
    EXPECT_EQ(Budget.GetTotalRemainingBudget(), 0);
    FRZ_BudgetEntryHandle Missing = EntryOf(FIntPoint(0, 0));
    Missing.ArchetypeHandle = FRZ_ArchetypeHandle::MakeNew();
    EXPECT_FALSE(Budget.AdjustRemainingBudget(Missing, 1));
    EXPECT_EQ(Budget.FindEntry(Missing), nullptr);
}

TEST_F(FSpatialBudgetTest, RulesScaleConditionAndShareHandlers)
{
    // Scalers multiply.
    FRZ_BudgetScaleContext Context;
    // With no scalers the product is 1, so budgets are left as they are.
    EXPECT_FLOAT_EQ(Archetype->GetBudgetScale(Context), 1.0f);
    UTwTestScaler* A = NewObject<UTwTestScaler>(Archetype);
    A->Scale = 1.5f;
    UTwTestScaler* B = NewObject<UTwTestScaler>(Archetype);
    B->Scale = 2.0f;
    Archetype->BudgetScalers = {A, B};
    EXPECT_FLOAT_EQ(Archetype->GetBudgetScale(Context), 3.0f);
    // The archetype is a class default object that outlives the test, so the scalers are taken off
    // again.
    Archetype->BudgetScalers.Reset();

    // A collection fails when one fails, and evaluates all.
    UTwTestConditionCollection* Collection = NewObject<UTwTestConditionCollection>();
    UTwTestCondition* Fails = NewObject<UTwTestCondition>(Collection);
    Fails->bPass = false;
    UTwTestCondition* Passes = NewObject<UTwTestCondition>(Collection);
    Collection->SpawnConditions = {Fails, Passes};
    EXPECT_FALSE(Collection->EvaluateCondition(FRZ_SpawnConditionEvaluationContext()));
    // The failing condition comes first on purpose. If evaluation stopped there, the second would
    // show 0 evaluations.
    EXPECT_EQ(Fails->Evaluations, 1);
    EXPECT_EQ(Passes->Evaluations, 1);
}

// Handlers are shared by handler class and not by archetype: two archetypes naming the same class
// get the same object, another class gets another object, and an archetype without a class gets
// null.
TEST_F(FSpatialBudgetTest, OneHandlerPerHandlerClassAndTypesMatchExactly)
{
    URZ_SpawnActorHandlerWorldSubsystem* Handlers = World->GetSubsystem<URZ_SpawnActorHandlerWorldSubsystem>();
    ASSERT_NE(Handlers, nullptr);
    UTwTestOtherArchetype* Other = GetMutableDefault<UTwTestOtherArchetype>();
    Other->SpawnHandler = UTwTestSpawnHandler::StaticClass();
    URZ_ActorSpawnHandler* First = Handlers->GetOrCreateSpawnHandler(Archetype);
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(Handlers->GetOrCreateSpawnHandler(Other), First);
    Other->SpawnHandler = UTwTestOtherSpawnHandler::StaticClass();
    URZ_ActorSpawnHandler* Second = Handlers->GetOrCreateSpawnHandler(Other);
    EXPECT_NE(Second, First);
    EXPECT_TRUE(Second->IsA<UTwTestOtherSpawnHandler>());
    Other->SpawnHandler = nullptr;
    EXPECT_EQ(Handlers->GetOrCreateSpawnHandler(Other), nullptr);

    // The question is put to a class, not an object. SetUp gave the default object of this class
    // the type with TypeTag.
    EXPECT_TRUE(URZ_ActorArchetypeSettings::IsOfActorType(UTwTestArchetype::StaticClass(), TypeTag));
    EXPECT_FALSE(URZ_ActorArchetypeSettings::IsOfActorType(UTwTestArchetype::StaticClass(), MakeTag(TEXT("ActorType"))))
        << "a parent tag is not the type";
    EXPECT_FALSE(URZ_ActorArchetypeSettings::IsOfActorType(nullptr, TypeTag));
}

namespace
{
// Each script class returns something its native parent would not, so the tests can tell who
// answered. The condition passes above X = 100, the scaler gives 2.5, and the handler tags the
// actor only for a request at X = 42.
const char* const ScriptRulesSource = R"(
class UScriptRefusingCondition : UTwTestCondition
{
    bool ReceiveOnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext&in EvaluationContext) const override
    {
        return EvaluationContext.SpawnLocation.X > 100.0;
    }
}

class UScriptScaler : UTwTestScaler
{
    float ReceiveOnGetScale(const FRZ_BudgetScaleContext&in Context) const override { return 2.5; }
}

class UScriptHandler : UTwTestSpawnHandler
{
    void ReceiveActorSpawned(const FRZ_ActorSpawnRequest&in OriginalRequest, AActor@ SpawnedActor) const override
    {
        if (SpawnedActor !is null && OriginalRequest.SpawnLocation.X == 42.0) SpawnedActor.Tags.insertLast(FName("HeardByScript"));
    }
}
)";
}

// A script's answer wins over the native class it extends, and a handler's script hears of its actor
// before the one who asked for it.
TEST_F(FSpatialBudgetTest, ScriptRulesAnswerThroughTheirEventsAndAreToldFirst)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("SpawnRules"), TEXT("SpawnRules.as"), ScriptRulesSource));
    UClass* ConditionClass = Host.FindScriptClass(TEXT("UScriptRefusingCondition"));
    UClass* ScalerClass = Host.FindScriptClass(TEXT("UScriptScaler"));
    UClass* HandlerClass = Host.FindScriptClass(TEXT("UScriptHandler"));
    ASSERT_NE(ConditionClass, nullptr);
    ASSERT_NE(ScalerClass, nullptr);
    ASSERT_NE(HandlerClass, nullptr);

    UTwTestCondition* Condition = Cast<UTwTestCondition>(NewObject<UObject>(GetTransientPackage(), ConditionClass));
    ASSERT_NE(Condition, nullptr);
    // The flag tells the native code whether a script implements the event. It is set for the
    // script class, and further down it is false for a plain native object.
    EXPECT_TRUE(Condition->bImplementsReceiveOnEvaluateCondition);
    Condition->bPass = true;
    FRZ_SpawnConditionEvaluationContext Context;
    Context.SpawnLocation = FVector(50.0, 0.0, 0.0);
    EXPECT_FALSE(Condition->EvaluateCondition(Context)) << "the script refuses though the native class passes";
    Context.SpawnLocation = FVector(150.0, 0.0, 0.0);
    EXPECT_TRUE(Condition->EvaluateCondition(Context));
    EXPECT_EQ(Condition->Evaluations, 0) << "the native answer is not asked";
    UTwTestCondition* Native = NewObject<UTwTestCondition>();
    EXPECT_FALSE(Native->bImplementsReceiveOnEvaluateCondition);

    UTwTestScaler* Scaler = Cast<UTwTestScaler>(NewObject<UObject>(Archetype, ScalerClass));
    ASSERT_NE(Scaler, nullptr);
    Scaler->Scale = 4.0f;
    UTwTestScaler* NativeScaler = NewObject<UTwTestScaler>(Archetype);
    NativeScaler->Scale = 2.0f;
    Archetype->BudgetScalers = {Scaler, NativeScaler};
    // The script's 2.5 times the native 2 gives 5. Had the script scaler's own Scale of 4 been
    // used, the result would be 8.
    EXPECT_FLOAT_EQ(Archetype->GetBudgetScale(FRZ_BudgetScaleContext()), 5.0f);
    Archetype->BudgetScalers.Reset();

    URZ_ActorSpawnHandler* Handler = Cast<URZ_ActorSpawnHandler>(NewObject<UObject>(GetTransientPackage(), HandlerClass));
    ASSERT_NE(Handler, nullptr);
    AActor* Actor = World->SpawnActor<ATwSpawnedTestActor>();
    FRZ_ActorSpawnRequest Request;
    Request.SpawnLocation = FVector(42.0, 0.0, 0.0);
    // Starts at -1, so a callback that did not run differs from one that ran before the script had
    // added its tag, which would give 0.
    int32 TagsAtCompletion = -1;
    Request.OnSpawned = FOnActorSpawned::CreateLambda([&TagsAtCompletion](AActor* Spawned) { TagsAtCompletion = Spawned->Tags.Num(); });
    Handler->NotifyActorSpawned(Request, Actor);
    EXPECT_EQ(TagsAtCompletion, 1);
    EXPECT_TRUE(Actor->Tags.Contains(FName(TEXT("HeardByScript"))));
}

// The squared distances are taken once, when the settings are loaded.
TEST_F(FSpatialBudgetTest, StreamingDistancesAreSquaredOnlyWhenLoaded)
{
    URZ_ActorStreamingSettings* Settings = NewObject<URZ_ActorStreamingSettings>();
    EXPECT_EQ(Settings->SpawnDistanceSquared, 0.0f);
    EXPECT_EQ(Settings->CullDistanceSquared, 0.0f);
    Settings->SpawnDistance = 300.0f;
    Settings->CullDistance = 500.0f;
    // Called by hand because an object made with NewObject is not loaded, and its squares stay 0
    // until then. Here 300 becomes 90000 and 500 becomes 250000.
    Settings->PostLoad();
    EXPECT_EQ(Settings->SpawnDistanceSquared, 90000.0f);
    EXPECT_EQ(Settings->CullDistanceSquared, 250000.0f);
    Settings->SpawnDistance = 10.0f;
    EXPECT_EQ(Settings->SpawnDistanceSquared, 90000.0f) << "a later change is not squared again";
}
