// Script subclasses of the spawn rules: a class that overrides the script event answers through
// it, one that does not keeps its native answer, and collections and archetypes combine both.

#include "ActorPopulation/RZ_GameSpawnRules.h"
#include "RZ_ActorArchetypeSettings.h"
#include "ScriptHost.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// Each test compiles the script module afresh in its own host, then makes objects from the script
// classes and calls them through their native base types.
class FScriptedSpawnRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A script that does not compile is a fatal failure in SetUp, which keeps the test body
        // from running. UScriptDoublingScaler and UScriptEastCondition override the script event;
        // the other three classes are empty, so their answers come from native code.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("ScriptedRules"), TEXT("ScriptedRules.as"), R"(
            class UScriptDoublingScaler : URZ_BudgetScaler
            {
                float ReceiveOnGetScale(const FRZ_BudgetScaleContext&in Context) const override
                {
                    return 2.0 + Context.PlayersInCell;
                }
            }
            class UScriptPlainPlayersScaler : URZ_PlayersInCell_BudgetScaler
            {
            }
            class UScriptEastCondition : URZ_SpawnCondition
            {
                bool ReceiveOnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext&in EvaluationContext) const override
                {
                    return EvaluationContext.SpawnLocation.X > 0.0;
                }
            }
            class UScriptPlainFarCondition : URZ_SpawnCondition_MinDistanceFromPlayers
            {
            }
            class UScriptAllConditions : URZ_SpawnConditionCollection
            {
            }
        )"));
    }

    // Makes an object of a script class as its native base T, which the script class must derive
    // from. A missing class is reported without stopping, because a fatal assertion cannot be used
    // in a function that returns a value; callers have to check for null.
    template <typename T>
    T* Make(const TCHAR* ScriptClass)
    {
        UClass* Class = Host.FindScriptClass(ScriptClass);
        EXPECT_NE(Class, nullptr) << ScriptClass;
        return Class ? NewObject<T>(GetTransientPackage(), Class) : nullptr;
    }

    FScriptHost Host;
};
}

TEST_F(FScriptedSpawnRules, ScalersAnswerThroughTheScriptEventOnlyWhereTheClassOverridesIt)
{
    URZ_BudgetScaler* Doubling = Make<URZ_BudgetScaler>(TEXT("UScriptDoublingScaler"));
    URZ_BudgetScaler* Plain = Make<URZ_BudgetScaler>(TEXT("UScriptPlainPlayersScaler"));
    ASSERT_NE(Doubling, nullptr);
    ASSERT_NE(Plain, nullptr);
    // The flag records whether the class overrides the event, and the native call relies on it to
    // choose between the script and its own answer.
    EXPECT_TRUE(Doubling->bImplementsReceiveOnGetScale);
    EXPECT_FALSE(Plain->bImplementsReceiveOnGetScale);
    FRZ_BudgetScaleContext Context;
    Context.PlayersInCell = 2;
    EXPECT_FLOAT_EQ(Doubling->GetScale(Context), 4.0f) << "the script's answer";
    EXPECT_FLOAT_EQ(Plain->GetScale(Context), 2.0f) << "the native players-in-cell answer, 1 + 2 × 0.5";

    // An archetype multiplies its scalers' answers, script and native alike.
    URZ_ActorArchetypeSettings* Archetype = NewObject<URZ_ActorArchetypeSettings>();
    // With two players the script scaler gives 2 + 2 = 4 and the native one 2, so the product is
    // 8; a sum would give 6.
    Archetype->BudgetScalers = {Doubling, Plain};
    EXPECT_FLOAT_EQ(Archetype->GetBudgetScale(Context), 8.0f);
}

TEST_F(FScriptedSpawnRules, ConditionsAnswerThroughTheScriptEventAndCollectionsAndThem)
{
    URZ_SpawnCondition* East = Make<URZ_SpawnCondition>(TEXT("UScriptEastCondition"));
    URZ_SpawnCondition* Far = Make<URZ_SpawnCondition>(TEXT("UScriptPlainFarCondition"));
    ASSERT_NE(East, nullptr);
    ASSERT_NE(Far, nullptr);
    EXPECT_TRUE(East->bImplementsReceiveOnEvaluateCondition);
    EXPECT_FALSE(Far->bImplementsReceiveOnEvaluateCondition);
    URZ_SpawnConditionCollection* Both = Make<URZ_SpawnConditionCollection>(TEXT("UScriptAllConditions"));
    ASSERT_NE(Both, nullptr);
    // The collection passes only when all its members do. Far passes in every case below, so the
    // collection's answer must equal East's.
    Both->SpawnConditions = {East, Far};
    struct FCase
    {
        double X;
        bool bEast;
    };
    // Without a manager there are no players, so the native distance condition passes everywhere.
    const FCase Cases[] = {{100.0, true}, {-100.0, false}, {0.0, false}};
    for (const FCase& Case : Cases)
    {
        FRZ_SpawnConditionEvaluationContext Context;
        Context.SpawnLocation = FVector(Case.X, 0.0, 0.0);
        EXPECT_EQ(East->EvaluateCondition(Context), Case.bEast) << Case.X;
        EXPECT_TRUE(Far->EvaluateCondition(Context)) << Case.X;
        EXPECT_EQ(Both->EvaluateCondition(Context), Case.bEast) << Case.X;
    }
}
