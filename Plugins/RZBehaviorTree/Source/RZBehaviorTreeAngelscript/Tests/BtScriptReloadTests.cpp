// After an accepted script reload every brain built by a script factory runs the new build, unless
// "bt.RebuildOnScriptReload" is 0; then "bt.RebuildTrees" rebuilds them.

#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtRuntimeSubsystem.h"
#include "BehaviorTree/RZ_BtComponent.h"
#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Misc/OutputDevice.h"
#include "Modules/ModuleManager.h"
#include "RZBehaviorTreeAngelscriptModule.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// A script factory whose tree is a sequence labelled Label over one scripted task.
std::string FactoryScript(const char* Label)
{
    // The first literal ends just after the opening quote of FName and the second starts with its
    // closing quote, so "First" yields FName("First"). The label goes in unescaped and must hold
    // no quote or backslash. Wrapping the first literal in std::string is what makes + join text,
    // since two character pointers cannot be added.
    return std::string(R"(
class UScriptTreeFactory : UBtDefinitionFactory
{
    UBtDefinition@ Build() const override
    {
        UBtDefinition@ Definition = cast<UBtDefinition>(NewObject(null, BtDefinition::StaticClass()));
        UBtNodeDefinition@ Root = bt::MakeCollection(EBtNodeKind::Sequence, FName(")") +
           Label + R"("));
        Definition.Compile(Root.Add(BtTestScriptedTask::StaticClass()));
        return Definition;
    }
}
)";
}

// Runs a real engine loop and world with the module loaded, and a script host on a folder of its
// own, so a test can rewrite the factory file and reload it as an edit on disk would.
class FBtScriptReloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name together keep parallel runs and neighbouring tests
        // out of each other's files.
        Folder = std::filesystem::temp_directory_path() / ("tw_bt_reload_" + std::to_string(::getpid())) /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Process ids are reused, so a folder left by an earlier run could otherwise add its
        // scripts to this one.
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        Module = static_cast<FRZBehaviorTreeAngelscriptModule*>(FModuleManager::Get().LoadModule(FName(TEXT("RZBehaviorTreeAngelscript"))));
        ASSERT_NE(Module, nullptr);
        ASSERT_TRUE(Module->IsReloadHandlerBound());
        RebuildOnReload = IConsoleManager::Get().FindConsoleVariable(TEXT("bt.RebuildOnScriptReload"));
        ASSERT_NE(RebuildOnReload, nullptr);
        ASSERT_TRUE(Loop.Init({}));
        WriteFactory("First");
        // The file has to exist before the folder is loaded; the result 1 matches the one script
        // written.
        ASSERT_EQ(Host.LoadFolder(FString(Folder.string())), 1);
        FactoryClass = Host.FindScriptClass(TEXT("UScriptTreeFactory"));
        ASSERT_NE(FactoryClass, nullptr);
    }
    void TearDown() override
    {
        // The console variable belongs to the process and not to the fixture, so a test that
        // switched it off must not affect the next one.
        RebuildOnReload->Set(true);
        Loop.Exit();
        // With an error code these calls do not throw. The second removes a folder only when it is
        // empty, so the shared parent stays while another test's folder is in it.
        std::error_code Error;
        std::filesystem::remove_all(Folder, Error);
        // The process's own folder goes with its last test's.
        std::filesystem::remove(Folder.parent_path(), Error);
    }

    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before a reload reads it. Opening it replaces the former script.
    void WriteFactory(const char* Label) { std::ofstream(Folder / "TreeFactory.as") << FactoryScript(Label); }
    URZ_BtComponent* RunningBrain()
    {
        URZ_BtComponent* Brain = NewObject<URZ_BtComponent>(Loop.GetWorld()->SpawnActor<AActor>());
        // With automatic ticking off, only Advance moves the brain, so tests decide exactly when a
        // rebuild can show.
        Brain->bAutomaticTick = false;
        Brain->RegisterComponent();
        // Registering may already have begun play, depending on the world's state; it must not
        // begin twice.
        if (!Brain->HasBegunPlay()) Brain->BeginPlay();
        EXPECT_TRUE(Brain->ConfigureFactories(TSubclassOf<UBtDefinitionFactory>(FactoryClass), UBtContextFactory::StaticClass()))
            << *Brain->GetLastError();
        Brain->StartLogic();
        Brain->Advance(0.05);
        return Brain;
    }
    // The root label of the tree the brain runs after two brain ticks ("" without a tree).
    static FString RunningLabel(URZ_BtComponent* Brain)
    {
        // Callers ask for the label right after a reload, so the brain gets two ticks to move to a
        // new tree before it is read.
        Brain->Advance(0.05);
        Brain->Advance(0.05);
        const UBtInstance* Instance = Brain->GetInstance();
        const UBtDefinition* Definition = Instance ? Instance->GetDefinition() : nullptr;
        const UBtNodeDefinition* Root = Definition ? Definition->GetOccurrenceDefinition(0) : nullptr;
        return Root ? Root->GetLabel().ToString() : FString();
    }

    std::filesystem::path Folder;
    FRZBehaviorTreeAngelscriptModule* Module = nullptr;
    IConsoleVariable* RebuildOnReload = nullptr;
    FEngineLoop Loop;
    FScriptHost Host;
    UClass* FactoryClass = nullptr;
};
}

TEST_F(FBtScriptReloadTest, AnAcceptedReloadRebuildsEveryScriptBuiltTree)
{
    URZ_BtComponent* First = RunningBrain();
    URZ_BtComponent* Second = RunningBrain();
    ASSERT_EQ(RunningLabel(First), TEXT("First"));
    ASSERT_EQ(RunningLabel(Second), TEXT("First"));
    // Kept only to compare addresses; the old definition may be gone after the rebuild, so it must
    // not be dereferenced.
    const UBtDefinition* Before = First->GetInstance()->GetDefinition();

    WriteFactory("Second");
    FLogCapture Capture;
    ASSERT_EQ(Host.ReloadFolder(), 1);
    EXPECT_EQ(RunningLabel(First), TEXT("Second"));
    EXPECT_EQ(RunningLabel(Second), TEXT("Second"));
    EXPECT_NE(First->GetInstance()->GetDefinition(), Before);
    // Both brains use the same factory class and share one rebuilt definition instead of compiling
    // one each.
    EXPECT_EQ(First->GetInstance()->GetDefinition(), Second->GetInstance()->GetDefinition());
    EXPECT_EQ(First->GetState(), EBtComponentState::Running);
    // The message about kept trees belongs to the switched-off case and must not appear when the
    // trees were rebuilt.
    EXPECT_FALSE(Capture.Contains(FName(TEXT("LogRZBehaviorTree")), ELogVerbosity::Display, TEXT("Script reload")));
}

TEST_F(FBtScriptReloadTest, WithRebuildOnReloadOffTheTreesRunOnUntilRebuildTrees)
{
    URZ_BtComponent* Brain = RunningBrain();
    ASSERT_EQ(RunningLabel(Brain), TEXT("First"));
    RebuildOnReload->Set(false);

    WriteFactory("Second");
    {
        FLogCapture Capture;
        ASSERT_EQ(Host.ReloadFolder(), 1);
        // Exactly one message, so a user learns once per reload that the trees are behind and how
        // to rebuild them.
        EXPECT_EQ(Capture.Count(TEXT("Script reload: behavior trees kept (bt.RebuildOnScriptReload 0); run bt.RebuildTrees.")), 1);
    }
    EXPECT_EQ(RunningLabel(Brain), TEXT("First"));
    EXPECT_EQ(Brain->GetState(), EBtComponentState::Running);

    FOutputDeviceNull Output;
    // True means the console knew the command; the label below shows what it did.
    EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("bt.RebuildTrees"), Output, nullptr));
    EXPECT_EQ(RunningLabel(Brain), TEXT("Second"));
    EXPECT_EQ(Brain->GetState(), EBtComponentState::Running);
}

// A reload that leaves a file out is not accepted: the trees keep their build.
TEST_F(FBtScriptReloadTest, ARefusedReloadRebuildsNothing)
{
    URZ_BtComponent* Brain = RunningBrain();
    ASSERT_EQ(RunningLabel(Brain), TEXT("First"));
    WriteFactory("Second");
    std::ofstream(Folder / "Broken.as") << "void f() { int X = ; }\n";
    FLogCapture Capture;
    // The result is 1 here as for an accepted reload, so the count does not tell them apart; the
    // unchanged label does.
    EXPECT_EQ(Host.ReloadFolder(), 1);
    EXPECT_EQ(RunningLabel(Brain), TEXT("First"));
}

// Without a runtime (no engine) the command does nothing.
TEST(BtScriptRebuild, RebuildTreesWithoutARuntimeDoesNothing)
{
    // This test uses no fixture and so starts no engine loop; the assertion makes sure no runtime
    // was left by an earlier test.
    ASSERT_EQ(UBtRuntimeSubsystem::Get(), nullptr);
    FOutputDeviceNull Output;
    EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("bt.RebuildTrees"), Output, nullptr));
}
