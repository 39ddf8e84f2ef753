// "group.run": a saved group's commands run in order under the one record.

#include "ConsoleTestRuns.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleGroups.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleTransport.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Writes its argument back behind "Echo:", so the texts of a run show which lines of a group were
// carried out and in what order.
class UTwGroupEchoCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwGroupEchoCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Group.Echo"))->Arg(TEXT("Text"), URZ_ConsoleArgs::String())->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Text) { Context->Write(TEXT("Echo:") + Text); }
};
IMPLEMENT_CLASS(UTwGroupEchoCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Text"});

class ATwGroupController : public APlayerController
{
    DECLARE_CLASS(ATwGroupController, APlayerController)

public:
    // The transport is made in the constructor because default subobjects can be created only
    // while their owner is being constructed.
    ATwGroupController() { CreateDefaultSubobject<URZ_ConsoleTransport>(TEXT("DeveloperConsole")); }
};
IMPLEMENT_CLASS(ATwGroupController);

namespace
{
using FTwGroupRun = FTwConsoleRun;

// A player in a world, the group command and an echo as the registry, and saved groups of its own.
class FTwConsoleGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        URZ_ConsoleRegistry* Registry =
            URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({URZ_ConsoleGroupRunCheat::StaticClass(), UTwGroupEchoCheat::StaticClass(),
                                                                        URZ_ConsoleGroupValueProvider::StaticClass()}));
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        // The world is set up and has begun play before the controller is spawned, so the player
        // enters a running world.
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("GroupMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("GroupMap")));
        World->BeginPlay();
        Player = World->SpawnActor<ATwGroupController>(ATwGroupController::StaticClass());
        ASSERT_NE(Player, nullptr);
        // True forces the cheat manager into being without asking a game mode for permission.
        Player->AddCheats(true);
        Saved = URZ_ConsoleEditorSettings::Get()->CommandGroups;
        // The order matters, because the tests select groups by position from 1 to 5. The blank
        // and padded commands test trimming, "Loop" names itself in another letter case, and
        // "Mixed" has two lines that cannot work before one that can.
        URZ_ConsoleEditorSettings::Get()->CommandGroups = {
            {TEXT("Morning"), {TEXT("tw.Test.Group.Echo a"), TEXT("  "), TEXT(" tw.Test.Group.Echo b ")}},
            {TEXT("1234567890"), {TEXT("tw.Test.Group.Echo digits")}},
            {TEXT(" Blank "), {TEXT(""), TEXT("   ")}},
            {TEXT("Loop"), {TEXT("tw.Test.Group.Echo before"), TEXT("group.run loop"), TEXT("tw.Test.Group.Echo after")}},
            {TEXT("Mixed"), {TEXT("tw.No.Such.Group.Command x"), TEXT("group.run 999"), TEXT("tw.Test.Group.Echo still")}},
        };
    }
    void TearDown() override
    {
        URZ_ConsoleEditorSettings::Get()->CommandGroups = Saved;
        URZ_ConsoleRegistry::Reset();
        // SetUp can stop at the registry assertion, before there is a world.
        if (World) World->DestroyWorld(false);
        CollectGarbage();
    }
    // Runs one line and hands back what its sink received. The result lives on the heap, so the
    // address the sink was made from stays the same when ownership passes to the caller.
    TUniquePtr<FTwGroupRun> Run(const TCHAR* Line)
    {
        auto Result = MakeUnique<FTwGroupRun>();
        RZ_Console::Execute(Player, Line, Result->Sink());
        return Result;
    }

    UWorld* World = nullptr;
    APlayerController* Player = nullptr;
    TArray<FRZ_ConsoleCommandGroup> Saved;
};
}

TEST_F(FTwConsoleGroupTest, AGroupIsFoundByPositionOrByName)
{
    struct FCase
    {
        const TCHAR* Text;
        int32 Index;
    };
    // Typed positions count from 1 and the result from 0, so "1" gives 0, and with five groups "0"
    // and "6" find nothing. Leading zeros do not matter: "000000002" is position 2. The ten digits
    // are taken as a name. Names match whatever their case and the spaces around them.
    const FCase Cases[] = {
        {TEXT("1"), 0}, {TEXT(" 5 "), 4},        {TEXT("0"), INDEX_NONE},       {TEXT("6"), INDEX_NONE},  {TEXT("000000002"), 1},
        {TEXT("1234567890"), 1}, {TEXT("morning"), 0}, {TEXT("BLANK"), 2}, {TEXT(""), INDEX_NONE}, {TEXT("Evening"), INDEX_NONE},
    };
    for (const FCase& Case : Cases)
    {
        const TOptional<int32> Found = RZ_Console::FindGroup(Case.Text);
        // No group becomes INDEX_NONE, so a single comparison covers rows with and without a
        // match.
        EXPECT_EQ(Found.IsSet() ? Found.GetValue() : INDEX_NONE, Case.Index) << Case.Text;
    }
}

TEST_F(FTwConsoleGroupTest, TheGroupsCommandsRunInOrderUnderOneRun)
{
    const TUniquePtr<FTwGroupRun> First = Run(TEXT("group.run 1"));
    EXPECT_EQ(First->StateWords(), (TArray<FString>{TEXT("Dispatched")}));
    // Three commands are stored but two run: the blank one leaves no trace, and "
    // tw.Test.Group.Echo b " is trimmed before it is announced behind "> ".
    EXPECT_EQ(First->Texts(), (TArray<FString>{TEXT("> tw.Test.Group.Echo a"), TEXT("Echo:a"), TEXT("> tw.Test.Group.Echo b"), TEXT("Echo:b")}));

    const TUniquePtr<FTwGroupRun> Digits = Run(TEXT("group.run 1234567890"));
    EXPECT_EQ(Digits->Texts(), (TArray<FString>{TEXT("> tw.Test.Group.Echo digits"), TEXT("Echo:digits")}));

    const TUniquePtr<FTwGroupRun> Blank = Run(TEXT("group.run blank"));
    EXPECT_EQ(Blank->StateWords(), (TArray<FString>{TEXT("Dispatched")}));
    // A group of blank lines counts as run, not as refused. Its name is printed as stored, with
    // its own spaces, hence the two spaces on either side.
    EXPECT_EQ(Blank->Texts(), (TArray<FString>{TEXT("Group  Blank  has no commands.")}));
}

TEST_F(FTwConsoleGroupTest, AMissingGroupIsRefusedBeforeItRuns)
{
    for (const TCHAR* Line : {TEXT("group.run 0"), TEXT("group.run 6"), TEXT("group.run Evening")})
    {
        SCOPED_TRACE(Line);
        const TUniquePtr<FTwGroupRun> Refused = Run(Line);
        // The argument check refuses the line, so no "Dispatched" appears among the states.
        EXPECT_EQ(Refused->StateWords(), (TArray<FString>{TEXT("Validation failed")}));
        // "group.run " is ten characters long, so the rest of the line is the argument as typed.
        const FString Typed = FString(Line).Mid(10);
        EXPECT_EQ(Refused->Texts(), (TArray<FString>{FString::Printf(TEXT("Group: No console group is named or numbered %s."), *Typed)}));
    }
}

TEST_F(FTwConsoleGroupTest, AGroupCannotRunItselfAndRefusedLinesDoNotStopIt)
{
    const TUniquePtr<FTwGroupRun> Loop = Run(TEXT("group.run Loop"));
    // The refused inner run makes the outer one end as "Failed", although the lines before and
    // after it were carried out.
    EXPECT_EQ(Loop->StateWords(), (TArray<FString>{TEXT("Failed")}));
    EXPECT_EQ(Loop->Texts(), (TArray<FString>{TEXT("> tw.Test.Group.Echo before"), TEXT("Echo:before"), TEXT("> group.run loop"),
                                           TEXT("Group Loop is already running. A group cannot run itself."), TEXT("> tw.Test.Group.Echo after"),
                                           TEXT("Echo:after")}));
    // The group is free again afterwards.
    EXPECT_EQ(Run(TEXT("group.run 1"))->StateWords(), (TArray<FString>{TEXT("Dispatched")}));

    const TUniquePtr<FTwGroupRun> Mixed = Run(TEXT("group.run mixed"));
    // What the lines log while the group runs is the group's output: the engine's answer to an unknown
    // name too.
    EXPECT_EQ(Mixed->Texts(), (TArray<FString>{TEXT("> tw.No.Such.Group.Command x"), TEXT("Command not recognized: tw.No.Such.Group.Command x"), TEXT("> group.run 999"),
                                            TEXT("Group: No console group is named or numbered 999."), TEXT("> tw.Test.Group.Echo still"),
                                            TEXT("Echo:still")}));
    // An unknown command and a group that does not exist leave their texts but do not fail the
    // run, unlike a group that tries to run itself.
    EXPECT_EQ(Mixed->StateWords(), (TArray<FString>{TEXT("Dispatched")}));
}
