/*
 * Checks command registration, action lists and input chords with GoogleTest. The fixture
 * registers a command set and looks up its binding context, and the tests then create their own
 * commands in that context. Registration goes through the global binding manager, so TearDown has
 * to undo it before the next test starts. The chord test stands apart and builds its values
 * directly.
 */
#include "CoreMinimal.h"
#include "Framework/Commands/UICommandList.h"

#include <gtest/gtest.h>

namespace
{
// RegisterCommands is empty, so registering the set yields a context without commands and each
// test controls exactly which ones exist.
class FListTestCommands : public TCommands<FListTestCommands>
{
public:
    FListTestCommands() : TCommands(FName(TEXT("ListTestCommands")), FText::FromString(TEXT("List Test")), NAME_None, NAME_None) {}
    void RegisterCommands() override {}
};

class UICommandListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The listener is added before Register, or the notification for the new context would be
        // missed. The lambda holds this, so TearDown must remove it before the fixture is
        // destroyed.
        ChangedHandle = FBindingContext::CommandsChanged().AddLambda([this](const FBindingContext& Context) { Changed.Add(Context.GetContextName()); });
        FListTestCommands::Register();
        Context = FInputBindingManager::Get().GetContextByName(FName(TEXT("ListTestCommands")));
    }
    void TearDown() override
    {
        // One test has already unregistered the set when it gets here, so a second Unregister has
        // to be harmless.
        FListTestCommands::Unregister();
        FBindingContext::CommandsChanged().Remove(ChangedHandle);
    }
    // The new command comes back through the Command out parameter. Name serves as both identifier
    // and label, and the default chord leaves the command without a key.
    std::shared_ptr<FUICommandInfo> Make(const TCHAR* Name, const FInputChord& Chord = FInputChord())
    {
        std::shared_ptr<FUICommandInfo> Command;
        FUICommandInfo::MakeCommandInfo(Context, Command, FName(Name), FText::FromString(Name), FText::FromString(TEXT("Help")),
                                        EUserInterfaceActionType::Button, Chord);
        return Command;
    }

    std::shared_ptr<FBindingContext> Context;
    FDelegateHandle ChangedHandle;
    TArray<FName> Changed;
};

TEST_F(UICommandListTest, RegisteringACommandSetMakesItsContextKnownAndTellsTheListeners)
{
    ASSERT_NE(Context, nullptr);
    EXPECT_EQ(Context->GetContextDesc().ToString(), FString(TEXT("List Test")));
    EXPECT_EQ(Changed, (TArray<FName>{FName(TEXT("ListTestCommands"))}));
    const auto Command = Make(TEXT("Open_A"));
    TArray<std::shared_ptr<FUICommandInfo>> Infos;
    FInputBindingManager::Get().GetCommandInfosFromContext(FName(TEXT("ListTestCommands")), Infos);
    ASSERT_EQ(Infos.Num(), 1);
    EXPECT_EQ(Infos[0], Command);
    FUICommandInfo::UnregisterCommandInfo(Context, Command);
    // Emptied so that the count below can only come from the second query.
    Infos.Empty();
    FInputBindingManager::Get().GetCommandInfosFromContext(FName(TEXT("ListTestCommands")), Infos);
    EXPECT_EQ(Infos.Num(), 0);
    FListTestCommands::Unregister();
    EXPECT_EQ(FInputBindingManager::Get().GetContextByName(FName(TEXT("ListTestCommands"))), nullptr);
}

TEST_F(UICommandListTest, MappedActionsRunWhenTheyCanAndUnmappedCommandsAreCollapsed)
{
    const auto Runs = Make(TEXT("Runs"));
    const auto Refuses = Make(TEXT("Refuses"));
    const auto Unmapped = Make(TEXT("Unmapped"));
    int32 Count = 0;
    auto Parent = std::make_shared<FUICommandList>();
    auto Child = std::make_shared<FUICommandList>();
    Parent->Append(Child);
    Parent->MapAction(Runs, FUIAction(FExecuteAction::CreateLambda([&Count] { ++Count; })));
    // Refuses is mapped only in Child, so what Parent answers about it must come through the
    // appended list.
    Child->MapAction(Refuses, FUIAction(FExecuteAction::CreateLambda([&Count] { Count += 100; }), FCanExecuteAction::CreateLambda([] { return false; })));

    EXPECT_TRUE(Parent->ExecuteAction(Runs));
    EXPECT_FALSE(Parent->ExecuteAction(Refuses));
    EXPECT_FALSE(Parent->ExecuteAction(Unmapped));
    // Runs adds 1 and Refuses would add 100, so a total of 101 would show that the refused action
    // ran anyway.
    EXPECT_EQ(Count, 1);
    EXPECT_FALSE(Parent->CanExecuteAction(Refuses));
    // A mapped command that can't execute stays visible; only the unmapped one collapses.
    EXPECT_EQ(Parent->GetVisibility(Refuses), EVisibility::Visible);
    EXPECT_EQ(Parent->GetVisibility(Unmapped), EVisibility::Collapsed);
    // Both mapped commands share one context, and its name is expected once.
    EXPECT_EQ(Parent->GetContextNames(), (TArray<FName>{FName(TEXT("ListTestCommands"))}));
    Parent->UnmapAction(Runs);
    EXPECT_FALSE(Parent->IsActionMapped(Runs));
    EXPECT_TRUE(Parent->IsActionMapped(Refuses));
}

TEST(InputChord, TextFirstValidChordAndModifierKeys)
{
    EXPECT_EQ(FInputChord(FKey(TEXT("O")), true, true).GetInputText().ToString(), FString(TEXT("Ctrl+Shift+O")));
    EXPECT_TRUE(FInputChord().GetInputText().IsEmpty());
    EXPECT_FALSE(FInputChord().IsValidChord());
    const FUICommandInfo NoChord(NAME_None, FName(TEXT("X")), FText(), FText(), EUserInterfaceActionType::Button, FInputChord(), FInputChord());
    EXPECT_EQ(NoChord.GetFirstValidChord(), nullptr);
    // The first chord is empty and the second is K, so the search has to move on to the second.
    const FUICommandInfo Alternate(NAME_None, FName(TEXT("X")), FText(), FText(), EUserInterfaceActionType::Button, FInputChord(),
                                   FInputChord(FKey(TEXT("K"))));
    ASSERT_NE(Alternate.GetFirstValidChord(), nullptr);
    EXPECT_EQ(Alternate.GetFirstValidChord()->Key, FKey(TEXT("K")));
    for (const TCHAR* Name : {TEXT("LeftShift"), TEXT("RightControl"), TEXT("LeftAlt"), TEXT("RightCommand")}) EXPECT_TRUE(IsModifierKey(FKey(Name))) << Name;
    EXPECT_FALSE(IsModifierKey(FKey(TEXT("O"))));
}
}
