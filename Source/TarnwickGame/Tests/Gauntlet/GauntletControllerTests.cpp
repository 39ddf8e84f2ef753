// The automated-test controller begins its test the first time the loading screen goes away.

#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Gauntlet/TarnwickGauntletControllerBase.h"
#include "LoadingProcessInterface.h"
#include "LoadingScreenManager.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Holds the loading screen up while it wants to.
class UTwGauntletTestLoader : public UObject, public ILoadingProcessInterface
{
    DECLARE_CLASS(UTwGauntletTestLoader, UObject)

public:
    UTwGauntletTestLoader() = default;
    bool ShouldShowLoadingScreen(FString& OutReason) const override
    {
        OutReason = TEXT("Gauntlet test");
        return bWants;
    }
    bool bWants = false;
};
IMPLEMENT_CLASS(UTwGauntletTestLoader)
    .Implements<ULoadingProcessInterface, ILoadingProcessInterface>();

// Counts the script test's begins.
class UTwGauntletTestSink : public UObject
{
    DECLARE_CLASS(UTwGauntletTestSink, UObject)

public:
    static void Began() { ++Begins; }
    static inline int32 Begins = 0;
};
IMPLEMENT_CLASS(UTwGauntletTestSink).Function("Began", &UTwGauntletTestSink::Began, FUNC_BlueprintCallable);

namespace
{
class FGauntletControllerTest : public ::testing::Test
{
protected:
    FEngineLoop Loop;
    FScriptHost Host;
    ULoadingScreenManager* Manager = nullptr;
    UTwGauntletTestLoader* Loader = nullptr;

    void SetUp() override
    {
        UTwGauntletTestSink::Begins = 0;
        ASSERT_TRUE(Loop.Init({}));
        Manager = Loop.GetGameInstance()->GetSubsystem<ULoadingScreenManager>();
        ASSERT_NE(Manager, nullptr);
        Loader = NewObject<UTwGauntletTestLoader>();
        Loader->AddToRoot();
        Manager->RegisterLoadingProcessor(Loader);
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Boot"), TEXT("Boot.as"), R"(
            class UBootTest : UTarnwickGauntletStateTest
            {
                void ReceiveBeginTest() override { TwGauntletTestSink::Began(); }
            }
        )"));
    }
    void TearDown() override
    {
        Manager->UnregisterLoadingProcessor(Loader);
        Loader->RemoveFromRoot();
        Loop.Exit();
    }
    void ShowLoadingScreen(bool bShow)
    {
        Loader->bWants = bShow;
        Manager->UpdateLoadingScreen();
        ASSERT_EQ(Manager->GetLoadingScreenDisplayStatus(), bShow);
    }
    UTarnwickGauntletControllerBase* MakeController(bool bWithTest)
    {
        UTarnwickGauntletControllerBase* Controller = NewObject<UTarnwickGauntletControllerBase>(Loop.GetGameInstance());
        if (bWithTest)
        {
            UClass* TestClass = Host.FindScriptClass(TEXT("UBootTest"));
            EXPECT_NE(TestClass, nullptr);
            if (TestClass) Controller->Test = NewObject<UTarnwickGauntletStateTest>(Controller, TestClass);
        }
        Controller->OnInit(Loop.GetGameInstance());
        return Controller;
    }
};

TEST_F(FGauntletControllerTest, TheTestBeginsOnceWhenTheLoadingScreenFirstGoesAway)
{
    UTarnwickGauntletControllerBase* Controller = MakeController(true);
    ASSERT_NE(Controller->Test, nullptr);
    ASSERT_TRUE(Manager->OnLoadingScreenVisibilityChangedDelegate().IsBoundToObject(Controller));

    ShowLoadingScreen(true);
    EXPECT_EQ(UTwGauntletTestSink::Begins, 0) << "a loading screen coming up begins nothing";
    EXPECT_FALSE(Controller->Test->HasStarted());

    ShowLoadingScreen(false);
    EXPECT_EQ(UTwGauntletTestSink::Begins, 1);
    EXPECT_TRUE(Controller->Test->HasStarted());
    EXPECT_FALSE(Manager->OnLoadingScreenVisibilityChangedDelegate().IsBoundToObject(Controller));

    ShowLoadingScreen(true);
    ShowLoadingScreen(false);
    EXPECT_EQ(UTwGauntletTestSink::Begins, 1) << "a later loading screen begins the test again";
}

// Without a test the first hide only lets the binding go; without a game instance nothing binds.
TEST_F(FGauntletControllerTest, AControllerWithoutATestOrAGameInstanceBeginsNothing)
{
    UTarnwickGauntletControllerBase* Empty = MakeController(false);
    UTarnwickGauntletControllerBase* Unbound = NewObject<UTarnwickGauntletControllerBase>(Loop.GetGameInstance());
    Unbound->Test = NewObject<UTarnwickGauntletStateTest>(Unbound, Host.FindScriptClass(TEXT("UBootTest")));
    Unbound->OnInit(nullptr);
    EXPECT_FALSE(Manager->OnLoadingScreenVisibilityChangedDelegate().IsBoundToObject(Unbound));

    ShowLoadingScreen(true);
    ShowLoadingScreen(false);
    EXPECT_FALSE(Manager->OnLoadingScreenVisibilityChangedDelegate().IsBoundToObject(Empty));
    Unbound->OnLoadingScreenVisibilityChanged(false);
    EXPECT_EQ(UTwGauntletTestSink::Begins, 0);
    EXPECT_FALSE(Unbound->Test->HasStarted()) << "no game instance, no loading screen manager";
}
}
