// Favourites, command groups and the common commands: the identity of a line, the edits of both
// lists with what they write and announce, the group naming rules and the built-in table.

#include "ConsoleTestSettings.h"
#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleCommands.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsolePersistence.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSubsystem.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "HAL/IConsoleManager.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{
// UTwFavouriteDefinitions below refers to this variable by the same name, so a rename has to be
// made in both places and in the expected identities.
TAutoConsoleVariable<bool> CVarTwFavouriteFly(TEXT("tw.Test.Fav.Fly"), false, TEXT("A switch that aliases turn on and off."));
}

// The switch with an alias for each of its values.
class UTwFavouriteDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwFavouriteDefinitions, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        // An alias stands for a name and a value together: the identity test expects "TwFavFlyOn"
        // to become "tw.Test.Fav.Fly true" and "TwFavFlyOff" the same name with "false".
        Registry->DescribeConsole(TEXT("tw.Test.Fav.Fly"))->AliasBool(TEXT("TwFavFlyOn"), true)->AliasBool(TEXT("TwFavFlyOff"), false);
    }
};
IMPLEMENT_CLASS(UTwFavouriteDefinitions);

class UTwFavouriteSayCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwFavouriteSayCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        // "Run" is looked up by name, so it has to match the Function entry in IMPLEMENT_CLASS
        // below. The one string argument gives the identity tests something to quote.
        Command->Name(TEXT("tw.Test.Fav.Say"))->Arg(TEXT("Text"), URZ_ConsoleArgs::String())->Local()->ExecuteByName(TEXT("Run"));
    }
    // Empty because these tests look at the text of a line and never at the effect of running it.
    void Run(URZ_ConsoleExecution* Context, const FString& Text) {}
};
IMPLEMENT_CLASS(UTwFavouriteSayCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Text"});

namespace
{
// A running engine with one local player's console, the favourite declarations as the registry,
// empty favourites and groups, and the settings file in a folder of the test's own.
class FTwConsoleFavouriteTest : public ::testing::Test
{
protected:
    // The steps depend on their order: the folder comes first so that later writes land in it, the
    // shared lists are copied before they are emptied, and the counters are attached last so that
    // nothing done here is counted.
    void SetUp() override
    {
        Folder.emplace("tw_console_favourites_");
        URZ_ConsoleEditorSettings& Settings = *URZ_ConsoleEditorSettings::Get();
        // The settings object outlives the test, so its lists are kept here and put back in
        // TearDown.
        SavedFavourites = Settings.FavouriteCommands;
        SavedGroups = Settings.CommandGroups;
        Settings.FavouriteCommands.Empty();
        Settings.CommandGroups.Empty();
        URZ_ConsoleRegistry* Registry =
            URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwFavouriteDefinitions::StaticClass(), UTwFavouriteSayCheat::StaticClass()}));
        // Stops on a declaration error and prints the texts, because with a broken registry the
        // later failures would say nothing about the cause.
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        FString Error;
        ULocalPlayer* LocalPlayer = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(LocalPlayer, nullptr) << *Error;
        Console = URZ_ConsoleSubsystem::ForPlayer(LocalPlayer->PlayerController);
        ASSERT_NE(Console, nullptr);
        // The handlers capture this fixture, so TearDown has to remove them before the fixture is
        // destroyed.
        FavouritesHandle = URZ_ConsoleEditorSettings::OnFavouritesChanged().AddLambda([this] { ++FavouriteWrites; });
        GroupsHandle = URZ_ConsoleEditorSettings::OnGroupsChanged().AddLambda([this] { ++GroupWrites; });
    }
    // Undoes SetUp. The handlers go first so that nothing the engine's exit announces is counted,
    // and the saved lists are put back after the exit so that it works on the test's own lists.
    void TearDown() override
    {
        URZ_ConsoleEditorSettings::OnFavouritesChanged().Remove(FavouritesHandle);
        URZ_ConsoleEditorSettings::OnGroupsChanged().Remove(GroupsHandle);
        Loop.Exit();
        // Waits for queued storage tasks before Folder.reset() below, so that none of them still
        // has to write into a folder that is gone.
        FRZ_ConsoleStorageQueue::Get().WaitUntilIdle();
        URZ_ConsoleRegistry::Reset();
        URZ_ConsoleEditorSettings& Settings = *URZ_ConsoleEditorSettings::Get();
        Settings.FavouriteCommands = SavedFavourites;
        Settings.CommandGroups = SavedGroups;
        Folder.reset();
    }
    FString Dir(const char* Sub) const { return Folder->Dir(Sub); }
    // Returns the text of the settings file on disk. The load result is not checked: a file that
    // cannot be read gives an empty text, and the searches in the tests then fail.
    FString SettingsFile() const
    {
        FString Text;
        FFileHelper::LoadFileToString(Text, *(Dir("Saved/Config") + TEXT("EditorPerProjectUserSettings.ini")));
        return Text;
    }
    // Returns a reference, so a test can also assign the list directly. Such an assignment
    // bypasses the console and is not announced, which is why it does not show in FavouriteWrites.
    static TArray<FString>& StoredFavourites() { return URZ_ConsoleEditorSettings::Get()->FavouriteCommands; }
    static TArray<FString> GroupNames()
    {
        TArray<FString> Names;
        for (const FRZ_ConsoleCommandGroup& Group : URZ_ConsoleEditorSettings::Get()->CommandGroups) Names.Add(Group.Name);
        return Names;
    }
    // Replaces the stored groups with empty ones of these names. It writes to the settings object
    // itself, so GroupWrites stays as it was and the console calls that follow start from zero.
    static void StoreGroups(std::initializer_list<const TCHAR*> Names)
    {
        TArray<FRZ_ConsoleCommandGroup> Groups;
        for (const TCHAR* Name : Names) Groups.Add({Name, {}});
        URZ_ConsoleEditorSettings::Get()->CommandGroups = Groups;
    }

    // Optional so that SetUp decides when the folder comes into being and TearDown when it goes,
    // after the storage queue is idle, rather than at the fixture's destruction.
    std::optional<FTwConsoleTestFolder> Folder;
    TArray<FString> SavedFavourites;
    TArray<FRZ_ConsoleCommandGroup> SavedGroups;
    FEngineLoop Loop;
    URZ_ConsoleSubsystem* Console = nullptr;
    FDelegateHandle FavouritesHandle;
    FDelegateHandle GroupsHandle;
    // Counts announcements, not changes in the list: a call that is refused or changes nothing
    // must leave it alone.
    int32 FavouriteWrites = 0;
    int32 GroupWrites = 0;
};

// FString's own == ignores letter case, so comparing the arrays directly would accept "God" for
// "god". The length check comes first and keeps B[Index] in range.
bool SameText(const TArray<FString>& A, const TArray<FString>& B)
{
    if (A.Num() != B.Num()) return false;
    for (int32 Index = 0; Index < A.Num(); ++Index)
    {
        if (!A[Index].Equals(B[Index], ESearchCase::CaseSensitive)) return false;
    }
    return true;
}
} // namespace

TEST_F(FTwConsoleFavouriteTest, ALinesIdentityIsItsCanonicalCommandAndQuotedWords)
{
    struct FCase
    {
        const TCHAR* Line;
        const TCHAR* Identity;
    };
    // The command takes its declared spelling, and quotes stay only where the word needs them:
    // "one" loses them, while two words, an escaped quote and an empty word keep them. A blank
    // line has no command and comes back unchanged.
    const FCase Cases[] = {
        {TEXT("TwFavFlyOn"), TEXT("tw.Test.Fav.Fly true")},
        {TEXT("twfavflyoff"), TEXT("tw.Test.Fav.Fly false")},
        {TEXT("TW.TEST.FAV.SAY \"two words\""), TEXT("tw.Test.Fav.Say \"two words\"")},
        {TEXT("tw.Test.Fav.Say \"one\""), TEXT("tw.Test.Fav.Say one")},
        {TEXT("tw.Test.Fav.Say \"a\\\"b\""), TEXT("tw.Test.Fav.Say \"a\\\"b\"")},
        {TEXT("tw.Test.Fav.Say \"\""), TEXT("tw.Test.Fav.Say \"\"")},
        {TEXT("   "), TEXT("   ")},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(Console->GetCommandIdentity(Case.Line), FString(Case.Identity)) << *FString(Case.Line);
    // The table above compares with FString's ==, which ignores letter case; this line checks one
    // identity character for character.
    EXPECT_TRUE(Console->GetCommandIdentity(TEXT("tw.Test.Fav.Say \"two words\"")).Equals(TEXT("tw.Test.Fav.Say \"two words\""), ESearchCase::CaseSensitive));

    Console->ToggleFavourite(TEXT("tw.Test.Fav.Say one"));
    Console->ToggleFavourite(TEXT("tw.Test.Fav.Fly true"));
    // Favourites are compared by identity without regard to letter case, in the argument as well
    // as in the command, so "ONE" finds the stored "one".
    EXPECT_TRUE(Console->IsFavourite(TEXT("TW.test.fav.say ONE")));
    EXPECT_TRUE(Console->IsFavourite(TEXT("tw.Test.Fav.Say \"one\"")));
    EXPECT_TRUE(Console->IsFavourite(TEXT("TwFavFlyOn")));
    // The other alias of the same variable gives "tw.Test.Fav.Fly false", and a different value is
    // a different favourite.
    EXPECT_FALSE(Console->IsFavourite(TEXT("TwFavFlyOff")));
    EXPECT_FALSE(Console->IsFavourite(TEXT("tw.Test.Fav.Say two")));
}

TEST_F(FTwConsoleFavouriteTest, TogglingAddsAtTheEndRemovesTheSameLineAndWritesEachTime)
{
    Console->ToggleFavourite(TEXT("god"));
    Console->ToggleFavourite(TEXT("tw.Test.Fav.Say one"));
    EXPECT_TRUE(SameText(StoredFavourites(), {TEXT("god"), TEXT("tw.Test.Fav.Say one")}));
    EXPECT_TRUE(SameText(Console->Favourites, StoredFavourites())) << "the console's copy follows";
    EXPECT_EQ(FavouriteWrites, 2);
    // The file is read straight after the call, with no wait on the storage queue, so
    // ToggleFavourite has to finish its write before it returns.
    EXPECT_NE(SettingsFile().Find(TEXT("tw.Test.Fav.Say one")), INDEX_NONE) << *SettingsFile();

    // The same favourite typed otherwise removes the stored line.
    Console->ToggleFavourite(TEXT("TW.TEST.FAV.SAY \"one\""));
    EXPECT_TRUE(SameText(StoredFavourites(), {TEXT("god")}));
    EXPECT_EQ(FavouriteWrites, 3);
    // "god" is stored at this point, so the first call removes it and the second adds it again:
    // two more writes, from 3 to 5.
    Console->ToggleFavourite(TEXT("god"));
    Console->ToggleFavourite(TEXT("god"));
    EXPECT_TRUE(SameText(StoredFavourites(), {TEXT("god")}));
    EXPECT_EQ(FavouriteWrites, 5);

    // Lines of nothing but white space, or of nothing at all, are ignored: no entry and no write.
    Console->ToggleFavourite(TEXT("  \t"));
    Console->ToggleFavourite(TEXT(""));
    EXPECT_EQ(FavouriteWrites, 5);
    EXPECT_TRUE(SameText(StoredFavourites(), {TEXT("god")}));
}

TEST_F(FTwConsoleFavouriteTest, MovingPutsTheEntryAtItsNewPosition)
{
    StoredFavourites() = {TEXT("a"), TEXT("b"), TEXT("c")};
    // The second number is the position the entry has afterwards. Taking "a" out leaves b, c, and
    // putting it in at 2 gives b, c, a; counted before the removal it would give b, a, c.
    Console->MoveFavourite(0, 2);
    EXPECT_TRUE(SameText(StoredFavourites(), {TEXT("b"), TEXT("c"), TEXT("a")}));
    Console->MoveFavourite(2, 0);
    EXPECT_TRUE(SameText(StoredFavourites(), {TEXT("a"), TEXT("b"), TEXT("c")}));
    // With three entries, 3 is one past the last position and -1 lies before the first; the third
    // call moves an entry onto itself. None of them writes, so the count stays at 2.
    Console->MoveFavourite(0, 3);
    Console->MoveFavourite(-1, 0);
    Console->MoveFavourite(1, 1);
    EXPECT_TRUE(SameText(StoredFavourites(), {TEXT("a"), TEXT("b"), TEXT("c")}));
    EXPECT_EQ(FavouriteWrites, 2);

    StoreGroups({TEXT("One"), TEXT("Two"), TEXT("Three")});
    Console->MoveGroup(2, 0);
    EXPECT_TRUE(SameText(GroupNames(), {TEXT("Three"), TEXT("One"), TEXT("Two")}));
    // Checks that the console's copy of the groups follows the settings. The name is wrapped in an
    // array to use the case-sensitive comparison of SameText.
    EXPECT_TRUE(SameText(TArray<FString>{Console->Groups[0].Name}, {TEXT("Three")}));
    EXPECT_EQ(GroupWrites, 1);
}

TEST_F(FTwConsoleFavouriteTest, ANewGroupTakesTheFirstFreeNumberFromTheCountOn)
{
    StoreGroups({TEXT("Group1"), TEXT("Group3")});
    // Two groups exist, so the search starts at Group3, finds it taken and settles on Group4. The
    // unused Group2 is not filled in. The result is the new group's index, 2, not its number.
    EXPECT_EQ(Console->AddGroup(), 2);
    EXPECT_TRUE(SameText(GroupNames(), {TEXT("Group1"), TEXT("Group3"), TEXT("Group4")}));
    EXPECT_TRUE(URZ_ConsoleEditorSettings::Get()->CommandGroups[2].Commands.IsEmpty());
    EXPECT_EQ(GroupWrites, 1);

    // Both spellings stay, in their order: the commands of a group are stored as given and are not
    // merged the way favourites are.
    Console->SetGroupCommands(2, {TEXT("god"), TEXT("God")});
    EXPECT_TRUE(SameText(URZ_ConsoleEditorSettings::Get()->CommandGroups[2].Commands, {TEXT("god"), TEXT("God")}));
    // Letter case counts for groups: the same lines in other case are a change.
    Console->SetGroupCommands(2, {TEXT("god"), TEXT("god")});
    // One write for AddGroup and one for each of the two SetGroupCommands calls, the second of
    // which changes nothing but a letter's case.
    EXPECT_EQ(GroupWrites, 3);
    // Three calls without a write: the lines already stored, an index beyond the three groups, and
    // a removal one past the last index.
    Console->SetGroupCommands(2, {TEXT("god"), TEXT("god")});
    Console->SetGroupCommands(7, {TEXT("god")});
    Console->RemoveGroup(3);
    EXPECT_EQ(GroupWrites, 3);
    // The groups behind the removed one move up, so an index held from before now means another
    // group.
    Console->RemoveGroup(0);
    EXPECT_TRUE(SameText(GroupNames(), {TEXT("Group3"), TEXT("Group4")}));
    EXPECT_EQ(Console->Groups.Num(), 2);
    EXPECT_NE(SettingsFile().Find(TEXT("Group4")), INDEX_NONE) << *SettingsFile();
}

// RenameGroup answers with the reason for a refusal, or with an empty text once the name is
// stored. A refused name leaves the old one in place.
TEST_F(FTwConsoleFavouriteTest, GroupNamesFollowTheNamingRules)
{
    StoreGroups({TEXT("Group1"), TEXT("Tools")});
    struct FCase
    {
        const TCHAR* Name;
        const TCHAR* Refusal;
        const TCHAR* Stored;
    };
    // The order of the rows matters, since they all rename group 1 and Stored is its name after
    // that row. "KIT" is accepted over "Kit" because a group does not clash with itself, while
    // "group1" clashes with the other group whatever its case. "12" would read as a position; the
    // ten digits are accepted as a name.
    const FCase Cases[] = {
        {TEXT("   "), TEXT("Enter a group name."), TEXT("Tools")},
        {TEXT("my tools"), TEXT("Group names cannot contain spaces or quotes."), TEXT("Tools")},
        {TEXT("my\"tools"), TEXT("Group names cannot contain spaces or quotes."), TEXT("Tools")},
        {TEXT("12"), TEXT("Group names cannot be only digits: a number selects a group by its position."), TEXT("Tools")},
        {TEXT("group1"), TEXT("Another group is already named Group1."), TEXT("Tools")},
        {TEXT("  Kit  "), TEXT(""), TEXT("Kit")},
        {TEXT("KIT"), TEXT(""), TEXT("KIT")},
        {TEXT("1234567890"), TEXT(""), TEXT("1234567890")},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Console->RenameGroup(1, Case.Name).ToString(), Case.Refusal) << *FString(Case.Name);
        EXPECT_TRUE(URZ_ConsoleEditorSettings::Get()->CommandGroups[1].Name.Equals(Case.Stored, ESearchCase::CaseSensitive)) << *FString(Case.Name);
    }
    // An index with no group gives an empty text, the same answer as a success, so the text alone
    // does not tell that a rename took place.
    EXPECT_TRUE(Console->RenameGroup(5, TEXT("Other")).IsEmpty());
    EXPECT_TRUE(SameText(GroupNames(), {TEXT("Group1"), TEXT("1234567890")}));
}

TEST(ConsoleCommonCommands, TheTableNamesTheEverydayCheatsInOrder)
{
    const TArray<FRZ_ConsoleCommonCommand> Commands = RZ_Console::GetCommonCommands();
    // An assertion rather than an expectation, because the loop below indexes the expected arrays
    // by the length of this list.
    ASSERT_EQ(Commands.Num(), 11);
    // The four arrays run in parallel: index 8 is "FastTime", key "K", label "Time: 10x" and line
    // "ConsoleMenuTimeScale 10". A new command needs an entry at the same index in all of them.
    const TCHAR* const Ids[] = {TEXT("Tools"), TEXT("Stamina"), TEXT("Unstuck"), TEXT("FreeBuilding"), TEXT("God"), TEXT("Revive"),
                                TEXT("Respawn"), TEXT("Teleport"), TEXT("FastTime"), TEXT("NormalTime"), TEXT("HUD")};
    const TCHAR* const Keys[] = {TEXT("T"), TEXT("I"), TEXT("U"), TEXT("B"), TEXT("G"), TEXT("R"), TEXT("P"), TEXT("J"), TEXT("K"), TEXT("N"), TEXT("W")};
    const TCHAR* const Labels[] = {TEXT("Get and equip tools"), TEXT("Infinite stamina for all players"), TEXT("Help, I'm stuck"),
                                   TEXT("Free building and crafting"), TEXT("Toggle God mode"), TEXT("Restore life / revive"),
                                   TEXT("Respawn at base"), TEXT("Teleport to where I'm looking"), TEXT("Time: 10x"), TEXT("Time: normal"),
                                   TEXT("HUD visibility overlay")};
    const TCHAR* const Lines[] = {TEXT("equiploot dev"), TEXT("EnableInfiniteStaminaForAllPlayers"), TEXT("ConsoleMenuUnstuck"),
                                  TEXT("tw.Construction.Free true"), TEXT("god"), TEXT("revive"), TEXT("respawntobase"), TEXT("teleport"),
                                  TEXT("ConsoleMenuTimeScale 10"), TEXT("ConsoleMenuTimeScale 1"), TEXT("ConsoleMenuHUD")};
    for (int32 Index = 0; Index < Commands.Num(); ++Index)
    {
        EXPECT_TRUE(Commands[Index].Id.Equals(Ids[Index], ESearchCase::CaseSensitive)) << Index;
        // The key is read from the table and the other fields from the list, so this also requires
        // both to have the same order.
        EXPECT_EQ(RZ_Console::GetCommonCommandTable()[Index].Key, FKey(Keys[Index])) << Index;
        EXPECT_TRUE(Commands[Index].Label.Equals(Labels[Index], ESearchCase::CaseSensitive)) << Index;
        EXPECT_TRUE(Commands[Index].Command.Equals(Lines[Index], ESearchCase::CaseSensitive)) << Index;
    }
    EXPECT_TRUE(Commands[3].Label.Equals(TEXT("Free building and crafting"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(Commands[3].Command.Equals(TEXT("tw.Construction.Free true"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(Commands[2].Label.Equals(TEXT("Help, I'm stuck"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(Commands[8].Command.Equals(TEXT("ConsoleMenuTimeScale 10"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(Commands[10].Label.Equals(TEXT("HUD visibility overlay"), ESearchCase::CaseSensitive));
}

namespace
{
// Pairs a class with script text in which Self is an object of that class. Results go into typed
// locals, so the rows state the types scripts rely on as well as the names; a change to a member
// used here has to be made in the text too.
const FScriptReachEntry FavouriteReach[] = {
    {"URZ_ConsoleSubsystem", "FString I = Self.GetCommandIdentity(\"god\"); bool bF = Self.IsFavourite(\"god\"); Self.ToggleFavourite(\"god\");"},
    {"URZ_ConsoleSubsystem", "Self.MoveFavourite(0, 1); int G = Self.AddGroup(); Self.RemoveGroup(G); Self.MoveGroup(0, 1);"},
    {"URZ_ConsoleSubsystem", "FText R = Self.RenameGroup(0, \"Kit\"); array<FString> L; Self.SetGroupCommands(0, L);"},
    {"URZ_ConsoleSubsystem", "array<FString> F = Self.Favourites; array<FRZ_ConsoleCommandGroup> G = Self.Groups; Self.UpdateStateSummary(); Self.SetStateSummary(true);"},
    {"URZ_ConsoleSubsystem", "int Rev = Self.StateRevision; FString S = Self.StateStatus; bool bOn = Self.bStateSummary; array<FRZ_ConsoleStateEntry> E = Self.StateEntries;"},
};
}

TEST(ConsoleFavouriteScripts, ScriptsReachTheFavouriteGroupAndSummaryCalls)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("FavouriteReach"), FavouriteReach));
}
