/*
 * Checks how the inventory of console variables orders and classifies its rows, how a name and
 * flags lead to a state category, and how a JSON document supplies help and defaults to native
 * functions. The inventory tests share a fixture that sets one variable, builds a registry from a
 * definitions class and then takes the inventory, in that order, because the rows reflect what was
 * set beforehand. A row gets its origin and category when ClassifyRow is called on it, which the
 * fixture's lookup does before handing the row out. The document tests either write files into a
 * temporary folder or pass a document held in memory.
 */
#include "Dom/JsonObject.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleCVarInventory.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// A project name written in capitals, an engine name, a declared one, two that were set before the
// inventory was taken, and one that two CVar states describe.
TAutoConsoleVariable<float> CVarTwInventoryTimeScale(TEXT("TW.TIME.TIMESPEEDSCALE"), 1.0f, TEXT("A project name in capitals."));
TAutoConsoleVariable<int32> CVarTwInventoryEngine(TEXT("tw.Test.Inventory.Engine"), 0, TEXT("Not a project name."));
TAutoConsoleVariable<int32> CVarTwInventoryDeclared(TEXT("tw.Test.Inventory.Declared"), 0, TEXT("Declared as the project's."));
// The fixture sets this to 2.5 before it takes the inventory, so the row must not report a
// constructor value.
TAutoConsoleVariable<float> CVarTwInventoryFromIni(TEXT("tw.Test.Inventory.FromIni"), 2.0f, TEXT("Set as a configuration file would."));
// Nothing here sets this one, so 3.0 is still the value from its constructor and the row must
// carry it.
TAutoConsoleVariable<float> CVarTwInventoryNeverSet(TEXT("tw.Test.Inventory.NeverSet"), 3.0f, TEXT("Never set."));
TAutoConsoleVariable<int32> CVarTwInventoryTwice(TEXT("r.Test.Inventory.Twice"), 0, TEXT("Described by two CVar states."));
} // namespace

// Feeds the registry the two descriptions the inventory tests depend on: an explicit origin for
// one variable, and two competing states for another.
class UTwInventoryDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwInventoryDefinitions, URZ_ConsoleDefinitions)

public:
    UTwInventoryDefinitions() = default;
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        // Without this declaration the variable would count as the engine's, as its sibling
        // tw.Test.Inventory.Engine does under the same prefix.
        Registry->DescribeConsole(TEXT("tw.Test.Inventory.Declared"))->Origin(ERZ_ConsoleOrigin::Project);
        URZ_ConsoleCommandBuilder* Twice = Registry->DescribeConsole(TEXT("r.Test.Inventory.Twice"));
        // The order of the two calls matters: the test expects the state added last to win, so
        // swapping them would make "First" and Audio the result.
        Twice->State(CVarState(TEXT("First"), ERZ_ConsoleStateCategory::Audio));
        Twice->State(CVarState(TEXT("Second"), ERZ_ConsoleStateCategory::Networking));
    }
    static URZ_ConsoleStateBuilder* CVarState(const TCHAR* Label, ERZ_ConsoleStateCategory Category)
    {
        URZ_ConsoleStateBuilder* State = URZ_ConsoleState::Boolean(TEXT("r.Test.Inventory.Twice"));
        // The builder comes from the Boolean factory, so its kind is set by hand to make it a CVar
        // state, the kind the inventory test is about.
        State->Kind = ERZ_ConsoleStateKind::CVar;
        return State->Label(Label)->Category(Category);
    }
};
IMPLEMENT_CLASS(UTwInventoryDefinitions);

// A native exec function whose help and parameter defaults only the native-defaults document knows.
class UTwNativeDefaultsExec : public UObject
{
    DECLARE_CLASS(UTwNativeDefaultsExec, UObject)

public:
    UTwNativeDefaultsExec() = default;
    void Spawn(int32 Count, const FString& Kind) {}
};
// The parameter names given here matter to the catalogue test, which uses them both as argument
// names and as the last part of the document's keys.
IMPLEMENT_CLASS(UTwNativeDefaultsExec).Function("Spawn", &ThisClass::Spawn, FUNC_Exec, {"Count", "Kind"});

namespace
{
class FTwInventoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to run before BuildInventory below; set later, the variable would still look never
        // set when the inventory is taken.
        CVarTwInventoryFromIni->Set(TEXT("2.5"), ECVF_SetBySystemSettingsIni);
        Registry = URZ_ConsoleRegistry::BuildFrom({UTwInventoryDefinitions::StaticClass()});
        // The fixture holds the registry by a plain pointer, which does not keep a UObject alive,
        // so it is rooted here and released in TearDown.
        Registry->AddToRoot();
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        Inventory = RZ_Console::BuildInventory(Registry).ToSharedPtr();
    }
    void TearDown() override { Registry->RemoveFromRoot(); }
    // Returns null for an unknown name, so callers assert on the result first. The pointer leads
    // into the inventory's own array and holds only while that array is not resized.
    FRZ_ConsoleCVarRow* Row(const TCHAR* Name)
    {
        FRZ_ConsoleCVarRow* Found = Inventory->Rows.FindByPredicate([Name](const FRZ_ConsoleCVarRow& Row) { return Row.Name == Name; });
        // Origin, Category and StateBuilder are read by the tests after this call; a row taken
        // straight from the array may not be classified yet.
        if (Found) RZ_Console::ClassifyRow(*Found, *Inventory);
        return Found;
    }

    URZ_ConsoleRegistry* Registry = nullptr;
    TSharedPtr<FRZ_ConsoleCVarInventory> Inventory;
};

TEST_F(FTwInventoryTest, TheProjectListDecidesOriginsUnlessADeclarationSaysOtherwise)
{
    // Pins the size of the project's name list, so adding or removing a name there means changing
    // this number too.
    EXPECT_EQ(RZ_Console::NumProjectConsoleNames(), 297);
    struct FCase
    {
        const TCHAR* Name;
        ERZ_ConsoleOrigin Origin;
    };
    // The last row shows that being described by a definitions class does not make a variable the
    // project's: Twice has two states but no declared origin, and stays Unreal.
    const FCase Cases[] = {
        {TEXT("TW.TIME.TIMESPEEDSCALE"), ERZ_ConsoleOrigin::Project},
        {TEXT("tw.Debug.Console.ProfileValidation"), ERZ_ConsoleOrigin::Project},
        {TEXT("tw.Test.Inventory.Declared"), ERZ_ConsoleOrigin::Project},
        {TEXT("tw.Test.Inventory.Engine"), ERZ_ConsoleOrigin::Unreal},
        {TEXT("r.Test.Inventory.Twice"), ERZ_ConsoleOrigin::Unreal},
    };
    for (const FCase& Case : Cases)
    {
        const FRZ_ConsoleCVarRow* Found = Row(Case.Name);
        ASSERT_NE(Found, nullptr) << TCHAR_TO_UTF8(Case.Name);
        EXPECT_EQ(Found->Origin, Case.Origin) << TCHAR_TO_UTF8(Case.Name);
        EXPECT_TRUE(Found->bClassified);
    }
    // Project rows come before every engine row.
    bool bEngineSeen = false;
    // One pass is enough to check the order: once an engine row has been seen, a later project row
    // fails. Project, project, engine passes; project, engine, project fails on the third row.
    for (FRZ_ConsoleCVarRow& Each : Inventory->Rows)
    {
        const bool bProject = RZ_Console::ClassifyRow(Each, *Inventory).Origin == ERZ_ConsoleOrigin::Project;
        EXPECT_FALSE(bProject && bEngineSeen) << TCHAR_TO_UTF8(*Each.Name);
        bEngineSeen |= !bProject;
    }
    // Without at least one engine row the order check above could never fail, so it would prove
    // nothing.
    EXPECT_TRUE(bEngineSeen);
}

TEST_F(FTwInventoryTest, OnlyNeverSetFloatsKeepAConstructorValue)
{
    ASSERT_NE(Row(TEXT("tw.Test.Inventory.NeverSet")), nullptr);
    ASSERT_TRUE(Row(TEXT("tw.Test.Inventory.NeverSet"))->ConstructorFloat.IsSet());
    EXPECT_EQ(Row(TEXT("tw.Test.Inventory.NeverSet"))->ConstructorFloat.GetValue(), 3.0f);
    ASSERT_NE(Row(TEXT("tw.Test.Inventory.FromIni")), nullptr);
    EXPECT_FALSE(Row(TEXT("tw.Test.Inventory.FromIni"))->ConstructorFloat.IsSet());
    // This variable was never set either, but it is an int32, and a constructor value is kept for
    // floats alone.
    EXPECT_FALSE(Row(TEXT("tw.Test.Inventory.Engine"))->ConstructorFloat.IsSet());
}

TEST_F(FTwInventoryTest, TheLastCVarStateOfTheDescribingCommandWins)
{
    // Both states name the same variable, so one of them has to be chosen; label and category must
    // come from the same one.
    const FRZ_ConsoleCVarRow* Twice = Row(TEXT("r.Test.Inventory.Twice"));
    ASSERT_NE(Twice, nullptr);
    ASSERT_TRUE(Twice->StateBuilder.IsValid());
    EXPECT_EQ(Twice->StateBuilder->DisplayLabel, TEXT("Second"));
    EXPECT_EQ(Twice->Category, ERZ_ConsoleStateCategory::Networking);
}

TEST(FTwStateCategoryTest, FlagsThenTheFirstMatchingPrefixDecide)
{
    struct FCase
    {
        const TCHAR* Name;
        uint32 Flags;
        ERZ_ConsoleStateCategory Category;
    };
    // Flags are looked at before the name: r.Shadow.Quality is Rendering with no flags but
    // Scalability with either scalability flag. Among names the narrower match has to come first,
    // or p.NetShowCorrections would fall to Gameplay as p.GravityScale does. The start of the name
    // counts, so tw.AudioRoom.Debug is Audio, and a name that matches nothing is Other.
    const FCase Cases[] = {
        {TEXT("r.Shadow.Quality"), 0, ERZ_ConsoleStateCategory::Rendering},
        {TEXT("r.Shadow.Quality"), ECVF_Scalability, ERZ_ConsoleStateCategory::Scalability},
        {TEXT("r.Shadow.Quality"), ECVF_ScalabilityGroup, ERZ_ConsoleStateCategory::Scalability},
        {TEXT("p.NetShowCorrections"), 0, ERZ_ConsoleStateCategory::Networking},
        {TEXT("p.GravityScale"), 0, ERZ_ConsoleStateCategory::Gameplay},
        {TEXT("tw.Debug.Console.Toggle"), 0, ERZ_ConsoleStateCategory::DebugTools},
        {TEXT("TW.MATERIAL.Quality"), 0, ERZ_ConsoleStateCategory::Rendering},
        {TEXT("tw.AudioRoom.Debug"), 0, ERZ_ConsoleStateCategory::Audio},
        {TEXT("tw.time.hour"), 0, ERZ_ConsoleStateCategory::Gameplay},
        {TEXT("rz.fogofwar.revealfogofwar"), 0, ERZ_ConsoleStateCategory::Gameplay},
        {TEXT("sg.ShadowQuality"), 0, ERZ_ConsoleStateCategory::Scalability},
        {TEXT("Slate.Debug"), 0, ERZ_ConsoleStateCategory::DebugTools},
        {TEXT("bt.rebuildtrees"), 0, ERZ_ConsoleStateCategory::Other},
        {TEXT("rz.saveload.overridecurrentversion"), 0, ERZ_ConsoleStateCategory::Other},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(RZ_Console::StateCategoryOf(Case.Name, Case.Flags), Case.Category) << TCHAR_TO_UTF8(Case.Name) << " flags " << Case.Flags;
    }
}

// A content folder of the test's own with the document where the game reads it, and a copy beside it
// where it does not.
class FTwNativeDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        const std::filesystem::path Folder =
            std::filesystem::temp_directory_path() / ("tw_native_defaults_" + std::to_string(::getpid()) + "_" + Info->name());
        Root = UTF8_TO_TCHAR(Folder.string().c_str());
        // Clears what an earlier run with the same process id may have left, since a stale
        // document would change what Load finds.
        IFileManager::Get().DeleteDirectory(*Root, false, true);
        Content = FPaths::Combine(Root, TEXT("Content"));
    }
    void TearDown() override { IFileManager::Get().DeleteDirectory(*Root, false, true); }
    void Write(const FString& Path, const FString& Text) { ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *Path)); }

    FString Root;
    FString Content;
};

TEST_F(FTwNativeDefaultsTest, TheDocumentIsReadFromTheContentFolderOnly)
{
    Write(FPaths::Combine(Content, TEXT("DeveloperConsole/NativeDefaults.json")), TEXT("{\"/Script/Engine.CheatManager:Fly.Help\": \"Fly.\"}"));
    // Same relative path, but under the parent of the content folder; its key must not turn up in
    // the loaded document.
    Write(FPaths::Combine(Root, TEXT("DeveloperConsole/NativeDefaults.json")), TEXT("{\"Elsewhere.Help\": \"No.\"}"));
    FRZ_ConsoleNativeDefaults Defaults(Content);
    const TSharedPtr<FJsonObject> Document = Defaults.Load();
    ASSERT_TRUE(Document);
    EXPECT_EQ(Document->GetStringField(TEXT("/Script/Engine.CheatManager:Fly.Help")), TEXT("Fly."));
    EXPECT_FALSE(Document->HasField(TEXT("Elsewhere.Help")));
    // Compares pointers, so a second Load has to return the document already held and not parse
    // the file again.
    EXPECT_EQ(Defaults.Load(), Document);

    // Nothing was written under this folder, so the load has no file to read and gives null.
    FRZ_ConsoleNativeDefaults Beside(Root + TEXT("/Elsewhere"));
    EXPECT_FALSE(Beside.Load());
}

TEST(FTwNativeDefaultsCatalogueTest, HelpAndParameterDefaultsFillOnlyWhatIsMissing)
{
    const UFunction* Spawn = UTwNativeDefaultsExec::StaticClass()->FindFunctionByName(TEXT("Spawn"));
    ASSERT_NE(Spawn, nullptr);
    // Keys are the function's path plus ".Help" or a parameter name, so taking the path from the
    // function keeps them matched wherever the class lives.
    const FString Path = Spawn->GetPathName();
    FJsonObject Document;
    Document.SetStringField(Path + TEXT(".Help"), TEXT("Spawns things."));
    Document.SetStringField(Path + TEXT(".Count"), TEXT("3"));
    Document.SetStringField(Path + TEXT(".Kind"), TEXT("Gnome"));
    struct FCase
    {
        const TCHAR* Help;
        const TCHAR* KindDefault;
        const TCHAR* WantHelp;
        const TCHAR* WantKind;
    };
    // The first case leaves help and the Kind default empty and gets both from the document; the
    // second declares both and keeps them. Count never has a default of its own, so it becomes 3
    // in both.
    const FCase Cases[] = {
        {TEXT(""), nullptr, TEXT("Spawns things."), TEXT("Gnome")},
        {TEXT("Declared help."), TEXT("Troll"), TEXT("Declared help."), TEXT("Troll")},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_ConsoleCommandLookup Record;
        Record.HelpText = Case.Help;
        Record.Arguments.AddDefaulted(2);
        Record.Arguments[0].Name = TEXT("Count");
        Record.Arguments[1].Name = TEXT("Kind");
        if (Case.KindDefault) Record.Arguments[1].DefaultValue = FString(Case.KindDefault);
        RZ_Console::ApplyNativeDefaults(Record, *Spawn, &Document);
        EXPECT_EQ(Record.HelpText, Case.WantHelp);
        EXPECT_EQ(Record.Arguments[0].DefaultValue.Get(FString()), TEXT("3"));
        EXPECT_EQ(Record.Arguments[1].DefaultValue.Get(FString()), Case.WantKind);
    }
    // A null document is allowed and leaves the record as it was.
    FRZ_ConsoleCommandLookup Untouched;
    RZ_Console::ApplyNativeDefaults(Untouched, *Spawn, nullptr);
    EXPECT_TRUE(Untouched.HelpText.IsEmpty());
}

TEST_F(FTwNativeDefaultsTest, AFailedLoadIsNotTriedAgain)
{
    struct FCase
    {
        const TCHAR* Text;
    };
    // No file, then a document that is not an object.
    const FCase Cases[] = {{nullptr}, {TEXT("[\"not\", \"an object\"]")}, {TEXT("{ broken")}};
    for (const FCase& Case : Cases)
    {
        const FString Path = FPaths::Combine(Content, TEXT("DeveloperConsole/NativeDefaults.json"));
        // Each round ends by writing a valid document to this path, so it must go before the next
        // case starts.
        IFileManager::Get().Delete(*Path);
        if (Case.Text) Write(Path, Case.Text);
        // A new object for each case, because an attempt is remembered by the object that made it.
        FRZ_ConsoleNativeDefaults Defaults(Content);
        EXPECT_FALSE(Defaults.Load());
        EXPECT_TRUE(Defaults.HasAttempted());
        // A readable document now exists, yet the second Load must still give null: the failure is
        // kept, not just the success.
        Write(Path, TEXT("{\"Late.Help\": \"Too late.\"}"));
        EXPECT_FALSE(Defaults.Load());
    }
    // The process-wide document is the same object on every call.
    EXPECT_EQ(RZ_Console::LoadNativeDefaults(), RZ_Console::LoadNativeDefaults());
}
} // namespace
