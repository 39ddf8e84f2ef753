// Quest bundles and conditions written as script classes, and the bundle and provider functions
// called from a script.

#include "GameFramework/Actor.h"
#include "Quest/RZ_CharacterQuestBundle.h"
#include "Dialogue/RZ_Dialogue.h"
#include "Quest/RZ_QuestTypes.h"
#include "ScriptHost.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

// Hands the script its objects and takes back what it saw.
class UQuestScriptTestLibrary : public UObject
{
    DECLARE_CLASS(UQuestScriptTestLibrary, UObject)

public:
    static URZ_Dialogue* GetAnswer() { return Answer; }
    static URZ_CharacterQuestBundle* GetBundle() { return Bundle; }
    static URZ_QuestProviderComponent* GetProvider() { return Provider; }
    static AActor* GetContext() { return Context; }
    static bool Holds() { return bHolds; }
    // Flags are appended in call order, so the test can compare the whole array and a wrong answer
    // shows by its position.
    static void TakeFlag(bool bFlag) { Flags.Add(bFlag); }

    // The slots are static because the registered functions take no object: the test fills them
    // before it runs the script, and the script reads them through the getters. They outlive a
    // single test, so the fixture's TearDown has to put each one back to its default.
    static inline URZ_Dialogue* Answer = nullptr;
    static inline URZ_CharacterQuestBundle* Bundle = nullptr;
    static inline URZ_QuestProviderComponent* Provider = nullptr;
    static inline AActor* Context = nullptr;
    static inline bool bHolds = true;
    static inline TArray<bool> Flags;
};
IMPLEMENT_CLASS(UQuestScriptTestLibrary)
    .Function("GetAnswer", &UQuestScriptTestLibrary::GetAnswer, FUNC_BlueprintCallable)
    .Function("GetBundle", &UQuestScriptTestLibrary::GetBundle, FUNC_BlueprintCallable)
    .Function("GetProvider", &UQuestScriptTestLibrary::GetProvider, FUNC_BlueprintCallable)
    .Function("GetContext", &UQuestScriptTestLibrary::GetContext, FUNC_BlueprintCallable)
    .Function("Holds", &UQuestScriptTestLibrary::Holds, FUNC_BlueprintCallable)
    .Function("TakeFlag", &UQuestScriptTestLibrary::TakeFlag, FUNC_BlueprintCallable, {"bFlag"});

namespace
{
// The script names the library without its U prefix. Ask() reports four flags in a fixed order:
// the bundle's conditions hold, its quests of an empty type tag are completed, the provider gives
// the scripted answer once the bundle is added, and it gives null once the bundle is removed.
const char* const QuestScript = R"(
class UQuestScriptBundle : URZ_CharacterQuestBundle
{
    URZ_Dialogue@ GetCurrentDialogue(UObject@ WorldContextObject) override
    {
        return QuestScriptTestLibrary::GetAnswer();
    }
}

class UQuestScriptCondition : URZ_QuestStartConditionAngelscriptBase
{
    bool K2_IsConditionMet(UObject@ WorldContext) const override
    {
        return WorldContext !is null && QuestScriptTestLibrary::Holds();
    }
}

void Ask()
{
    URZ_CharacterQuestBundle@ Bundle = QuestScriptTestLibrary::GetBundle();
    AActor@ Context = QuestScriptTestLibrary::GetContext();
    QuestScriptTestLibrary::TakeFlag(Bundle.AreConditionsMet(Context));
    QuestScriptTestLibrary::TakeFlag(Bundle.AllQuestsOfTypeCompleted(Context, FGameplayTag()));
    URZ_QuestProviderComponent@ Provider = QuestScriptTestLibrary::GetProvider();
    Provider.AddQuestBundle(Bundle);
    QuestScriptTestLibrary::TakeFlag(Provider.GetCurrentQuestDialogue(Context) is QuestScriptTestLibrary::GetAnswer());
    Provider.RemoveQuestBundle(Bundle);
    QuestScriptTestLibrary::TakeFlag(Provider.GetCurrentQuestDialogue(Context) is null);
}
)";

class FQuestBundleScripts : public FWorldGenerationFixture
{
protected:
    void TearDown() override
    {
        // The slots are cleared before the base class tears down, so no static pointer still names
        // an object of this test by then.
        UQuestScriptTestLibrary::Answer = nullptr;
        UQuestScriptTestLibrary::Bundle = nullptr;
        UQuestScriptTestLibrary::Provider = nullptr;
        UQuestScriptTestLibrary::Context = nullptr;
        UQuestScriptTestLibrary::bHolds = true;
        UQuestScriptTestLibrary::Flags.Empty();
        FWorldGenerationFixture::TearDown();
    }

    FScriptHost Host;
};
}

TEST_F(FQuestBundleScripts, ScriptClassesAnswerForBundlesAndConditions)
{
    // An assertion, because a script that does not compile leaves no classes for the rest of the
    // test to use.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Quests"), TEXT("Quests.as"), QuestScript));
    UClass* BundleClass = Host.FindScriptClass(TEXT("UQuestScriptBundle"));
    UClass* ConditionClass = Host.FindScriptClass(TEXT("UQuestScriptCondition"));
    ASSERT_NE(BundleClass, nullptr);
    ASSERT_NE(ConditionClass, nullptr);

    AActor* Context = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    URZ_QuestProviderComponent* Provider = NewObject<URZ_QuestProviderComponent>(Context);
    // The script class has no C++ type, so the object is made from the UClass found at run time
    // and then cast to its native base. A null after the cast would mean that the script class
    // does not derive from the bundle.
    URZ_CharacterQuestBundle* Bundle = Keep(Cast<URZ_CharacterQuestBundle>(NewObject<UObject>(GetTransientPackage(), BundleClass)));
    ASSERT_NE(Bundle, nullptr);
    URZ_QuestStartCondition* Condition = Cast<URZ_QuestStartCondition>(NewObject<UObject>(Bundle, ConditionClass));
    ASSERT_NE(Condition, nullptr);
    Bundle->Conditions.Add(Condition);
    UQuestScriptTestLibrary::Answer = Keep(NewObject<URZ_Dialogue>());
    UQuestScriptTestLibrary::Bundle = Bundle;
    UQuestScriptTestLibrary::Provider = Provider;
    UQuestScriptTestLibrary::Context = Context;

    // The script answer reaches native callers.
    EXPECT_EQ(Bundle->GetCurrentDialogue(Context), UQuestScriptTestLibrary::Answer);
    // The script condition also demands a non-null context, so a true answer shows that one
    // reached the script. Flipping bHolds between two calls shows that the script is asked anew
    // each time.
    EXPECT_TRUE(Bundle->AreConditionsMet(Context));
    UQuestScriptTestLibrary::bHolds = false;
    EXPECT_FALSE(Bundle->AreConditionsMet(Context));
    UQuestScriptTestLibrary::bHolds = true;

    ASSERT_TRUE(Host.CallFunction(TEXT("Quests"), TEXT("void Ask()")));
    // The second flag is true because the bundle has no entries, so no quest is left to be
    // completed.
    EXPECT_EQ(UQuestScriptTestLibrary::Flags, (TArray<bool>{true, true, true, true}));
}
