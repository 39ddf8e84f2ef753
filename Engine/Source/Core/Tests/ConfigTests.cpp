/*
 * Tests the layered ini cache, from parsing and typed reads to writing back overrides, and the way
 * ini sections set console variables and log verbosity. The cache tests write files into a
 * temporary folder first and then query, because a file is parsed at its first use. Tests that go
 * through GConfig redirect the project folders and reset it before and after, as it is shared by
 * the whole process. The last tests feed text straight to FConfigFile and compare a section's
 * entries with its key index and with a simple model of the same lines.
 */
#include "Misc/ConfigCacheIni.h"
#include "Misc/ConfigUtilities.h"

#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Logging/LogCategoryRegistry.h"
#include "Logging/LogMacros.h"
#include "Misc/Paths.h"
#include "PlatformTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <string>
#include <vector>

// The category is found by its name as text: a [Core.Log] section further down sets
// LogConfigTestTarget, whose default verbosity is Log, to VeryVerbose.
DEFINE_LOG_CATEGORY_STATIC(LogConfigTestTarget, Log, All);

namespace
{
// A cache reading its layers from a temporary project: Default/ and Saved/.
class ConfigLayersTest : public ::testing::Test
{
protected:
    // Hands over just the folders. The files do not exist yet, so each test has to write them
    // before its first query for that name.
    void SetUp() override { Cache.SetConfigDirectories(Temp / "Default", Temp / "Saved"); }

    // The default layer has the word Default in both folder and file name: Game is read from
    // Default/DefaultGame.ini and then from Saved/Game.ini. Queries use the bare name Game for the
    // two together.
    void WriteDefault(const char* Name, const std::string& Text) { Temp.WriteBytes(("Default/Default" + std::string(Name) + ".ini").c_str(), Text); }
    void WriteSaved(const char* Name, const std::string& Text) { Temp.WriteBytes(("Saved/" + std::string(Name) + ".ini").c_str(), Text); }
    std::string ReadSaved(const char* Name) { return Temp.ReadBytes(("Saved/" + std::string(Name) + ".ini").c_str()); }

    // Starts from an empty array, so a key that was cleared gives zero values. The count returned
    // by GetArray is not needed here, as callers compare Num() themselves.
    TArray<FString> Array(const TCHAR* Section, const TCHAR* Key, const FString& File)
    {
        TArray<FString> Values;
        Cache.GetArray(Section, Key, Values, File);
        return Values;
    }

    // Declared before Cache and therefore destroyed after it, so the folder object outlives the
    // cache that reads from it.
    FTempFolder Temp;
    FConfigCacheIni Cache;
};

// Speed is in both layers, so 3 from Saved hides 1.5. Name is found in the defaults alone and
// section New in the saved file alone, which shows that layers are merged key by key and not
// section by section.
TEST_F(ConfigLayersTest, SavedLayerWinsOverDefaults)
{
    WriteDefault("Game", "[/Script/Tarnwick.Settings]\nSpeed=1.5\nName=Default\nKeep=yes\n\n[Other]\nA=1\n");
    WriteSaved("Game", "[/Script/Tarnwick.Settings]\nSpeed=3\n[New]\nB=2\n");

    FString Name;
    float Speed = 0.0f;
    bool bKeep = false;
    int32 B = 0;
    EXPECT_TRUE(Cache.GetFloat(TEXT("/Script/Tarnwick.Settings"), TEXT("Speed"), Speed, TEXT("Game")));
    EXPECT_FLOAT_EQ(Speed, 3.0f);
    EXPECT_TRUE(Cache.GetString(TEXT("/Script/Tarnwick.Settings"), TEXT("Name"), Name, TEXT("Game")));
    EXPECT_TRUE(Name.Equals("Default"));
    EXPECT_TRUE(Cache.GetBool(TEXT("/script/tarnwick.settings"), TEXT("keep"), bKeep, TEXT("Game"))) << "names ignore case";
    EXPECT_TRUE(bKeep);
    EXPECT_TRUE(Cache.GetInt(TEXT("New"), TEXT("B"), B, TEXT("Game")));
    EXPECT_EQ(B, 2);
    EXPECT_TRUE(Cache.DoesSectionExist(TEXT("Other"), TEXT("Game")));
    EXPECT_FALSE(Cache.DoesSectionExist(TEXT("Missing"), TEXT("Game")));

    // Missing keys answer false and leave the output alone.
    int32 Untouched = 77;
    EXPECT_FALSE(Cache.GetInt(TEXT("Other"), TEXT("Nope"), Untouched, TEXT("Game")));
    EXPECT_FALSE(Cache.GetInt(TEXT("Nope"), TEXT("A"), Untouched, TEXT("Game")));
    EXPECT_EQ(Untouched, 77);
    // A file that exists nowhere is simply empty, under any name.
    EXPECT_FALSE(Cache.GetInt(TEXT("Other"), TEXT("A"), Untouched, TEXT("TimeOfDay")));
}

TEST_F(ConfigLayersTest, ArrayOperatorsAcrossLayers)
{
    // One row is a default file and a saved file that share section [S]. Expected holds the values
    // of K, in order, after the saved lines have been applied on top of the default ones.
    struct FCase
    {
        const char* Name;
        const char* DefaultLines;
        const char* SavedLines;
        TArray<FString> Expected;
    };
    // The first plain line for a key in a layer replaces what lower layers gave, while further
    // plain lines in the same layer add. So K=a, K=b in one file give two values, yet K=z in the
    // saved file leaves z alone. In the last row +K=A is not a duplicate of a, giving a and A, and
    // -K=a then takes just the lower-case one.
    const FCase Cases[] = {
        {"repeated plain lines make an array", "K=a\nK=b\n", "", {"a", "b"}},
        {"a plain line in a higher layer replaces", "K=a\nK=b\n", "K=z\n", {"z"}},
        {"plus adds once", "+K=a\n", "+K=b\n+K=a\n", {"a", "b"}},
        {"dot adds duplicates", "+K=a\n", ".K=a\n.K=a\n", {"a", "a", "a"}},
        {"minus removes the value", "+K=a\n+K=b\n+K=c\n", "-K=b\n", {"a", "c"}},
        {"minus of a missing value does nothing", "+K=a\n", "-K=zz\n", {"a"}},
        {"bang clears", "+K=a\n+K=b\n", "!K\n+K=c\n", {"c"}},
        {"bang with ClearArray clears", "+K=a\n", "!K=ClearArray\n", {}},
        {"values keep their case exactly", "+K=a\n", "+K=A\n-K=a\n", {"A"}},
    };
    int32 Index = 0;
    for (const FCase& Case : Cases)
    {
        // A new file name for each row, Ops0, Ops1 and so on, because the cache keeps a file once
        // loaded and would answer a later row from the first one.
        const std::string File = "Ops" + std::to_string(Index++);
        WriteDefault(File.c_str(), std::string("[S]\n") + Case.DefaultLines);
        WriteSaved(File.c_str(), std::string("[S]\n") + Case.SavedLines);
        const TArray<FString> Values = Array(TEXT("S"), TEXT("K"), FString(File));
        // A wrong count does not end the test, so the loop is bounded by both lengths: the values
        // that exist are still compared and nothing is read past the end of the shorter array.
        EXPECT_EQ(Values.Num(), Case.Expected.Num()) << Case.Name;
        for (int32 I = 0; I < Values.Num() && I < Case.Expected.Num(); ++I)
        {
            EXPECT_TRUE(Values[I].Equals(Case.Expected[I])) << Case.Name << " [" << I << "] " << *Values[I];
        }
    }
}

TEST_F(ConfigLayersTest, QuotedStructAndCommentedLines)
{
    // The text mixes LF and CRLF, and the carriage return must not end up in a value. Quoted keeps
    // its outer blanks and has its escapes resolved, while Struct does not begin with a quote, so
    // its inner quotes stay as written. A line is split at its first equals sign, which gives
    // a=b=c for Equals, and a semicolon inside a value starts no comment.
    WriteDefault("Game",
                 "; a comment\n"
                 "# another comment\n"
                 "[S]\r\n"
                 "Quoted=\"  padded \\\"text\\\" \\\\ end \"\r\n"
                 "Struct=(Name=\"Day\",Length=20.0,Tags=(A,B))\n"
                 "   Spaced   =   value with spaces   \n"
                 "Empty=\n"
                 "Semicolon=a;b\n"
                 "Equals=a=b=c\n");
    const auto Get = [this](const TCHAR* Key)
    {
        // The marker text tells a key that was not found from Empty=, which is found and holds an
        // empty value.
        FString Value("unset");
        Cache.GetString(TEXT("S"), Key, Value, TEXT("Game"));
        return Value.ToStdString();
    };
    EXPECT_EQ(Get(TEXT("Quoted")), "  padded \"text\" \\ end ");
    EXPECT_EQ(Get(TEXT("Struct")), "(Name=\"Day\",Length=20.0,Tags=(A,B))");
    EXPECT_EQ(Get(TEXT("Spaced")), "value with spaces");
    EXPECT_EQ(Get(TEXT("Empty")), "");
    EXPECT_EQ(Get(TEXT("Semicolon")), "a;b");
    EXPECT_EQ(Get(TEXT("Equals")), "a=b=c");
}

TEST_F(ConfigLayersTest, MalformedLinesAreSkippedWithWarnings)
{
    // A broken header ends the section before it: Lost=1 after [Broken must be dropped, not added
    // to Good. The second [Good] header continues the section opened earlier, so C=3 follows A=1
    // and B=2 and only one section name exists.
    WriteDefault("Game",
                 "Orphan=1\n"
                 "[Good]\n"
                 "A=1\n"
                 "NoEquals\n"
                 "=NoKey\n"
                 "Bad=\"unterminated\n"
                 "B=2\n"
                 "[Broken\n"
                 "Lost=1\n"
                 "[]\n"
                 "[Good]\n"
                 "C=3\n"
                 "\x01\xFF garbage \xFE\n");
    // Has to exist before the first query, because the file is parsed inside that call and the
    // warnings are logged there.
    FLogCapture Capture;
    TArray<FString> Lines;
    ASSERT_TRUE(Cache.GetSection(TEXT("Good"), Lines, TEXT("Game")));
    ASSERT_EQ(Lines.Num(), 3);
    EXPECT_TRUE(Lines[0].Equals("A=1"));
    EXPECT_TRUE(Lines[1].Equals("B=2"));
    EXPECT_TRUE(Lines[2].Equals("C=3"));
    TArray<FString> Sections;
    Cache.GetSectionNames(TEXT("Game"), Sections);
    EXPECT_EQ(Sections.Num(), 1);
    // Orphan, NoEquals, =NoKey, the unterminated quote, [Broken, Lost (no section), [] and garbage.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 8);
    EXPECT_TRUE(Capture.Contains(TEXT("malformed line 'NoEquals' skipped")));
}

TEST_F(ConfigLayersTest, TypedValues)
{
    WriteDefault("Game", "[S]\nInt=42\nPadded= 7 \nNeg=-3\nText=abc\nHuge=99999999999\nFloat=2.5\nDouble=0.1\n"
                         "T1=True\nT2=yes\nT3=On\nT4=1\nT5=12\nF1=False\nF2=no\nF3=off\nF4=0\nF5=maybe\n");
    struct FIntCase { const TCHAR* Key; int32 Expected; };
    // GetInt answers true whenever the key exists, even if its text is no number: abc gives 0, 2.5
    // is cut to 2, and 99999999999 is clamped to INT32_MAX instead of wrapping. Value starts at
    // -100, which no row expects, so an output left unwritten would show.
    for (const FIntCase& Case : {FIntCase{TEXT("Int"), 42}, FIntCase{TEXT("Padded"), 7}, FIntCase{TEXT("Neg"), -3},
                                 FIntCase{TEXT("Text"), 0}, FIntCase{TEXT("Huge"), INT32_MAX}, FIntCase{TEXT("Float"), 2}})
    {
        int32 Value = -100;
        EXPECT_TRUE(Cache.GetInt(TEXT("S"), Case.Key, Value, TEXT("Game"))) << Case.Key;
        EXPECT_EQ(Value, Case.Expected) << Case.Key;
    }
    double D = 0.0;
    EXPECT_TRUE(Cache.GetDouble(TEXT("S"), TEXT("Double"), D, TEXT("Game")));
    EXPECT_DOUBLE_EQ(D, 0.1);
    // The fallback passed is the opposite of the expected answer, here and in the loop for the
    // false values, so a key that was not found would fail the check. 12 counts as true, and the
    // unknown word maybe counts as false rather than giving the fallback.
    for (const TCHAR* Key : {TEXT("T1"), TEXT("T2"), TEXT("T3"), TEXT("T4"), TEXT("T5")})
    {
        EXPECT_TRUE(Cache.GetBoolOrDefault(TEXT("S"), Key, false, TEXT("Game"))) << Key;
    }
    for (const TCHAR* Key : {TEXT("F1"), TEXT("F2"), TEXT("F3"), TEXT("F4"), TEXT("F5")})
    {
        EXPECT_FALSE(Cache.GetBoolOrDefault(TEXT("S"), Key, true, TEXT("Game"))) << Key;
    }
    EXPECT_EQ(Cache.GetIntOrDefault(TEXT("S"), TEXT("Missing"), 5, TEXT("Game")), 5);
    EXPECT_TRUE(Cache.GetStringOrDefault(TEXT("S"), TEXT("Missing"), FString("dflt"), TEXT("Game")).Equals("dflt"));

    // Setters store text, so the form matters once it is written to a file: 0.5f becomes 0.5, true
    // becomes True, and the double 1.0 keeps its decimal place.
    Cache.SetInt(TEXT("S"), TEXT("NewInt"), -12, TEXT("Game"));
    Cache.SetFloat(TEXT("S"), TEXT("NewFloat"), 0.5f, TEXT("Game"));
    Cache.SetBool(TEXT("S"), TEXT("NewBool"), true, TEXT("Game"));
    Cache.SetDouble(TEXT("S"), TEXT("NewDouble"), 1.0, TEXT("Game"));
    FString Text;
    Cache.GetString(TEXT("S"), TEXT("NewFloat"), Text, TEXT("Game"));
    EXPECT_TRUE(Text.Equals("0.5"));
    Cache.GetString(TEXT("S"), TEXT("NewBool"), Text, TEXT("Game"));
    EXPECT_TRUE(Text.Equals("True"));
    Cache.GetString(TEXT("S"), TEXT("NewDouble"), Text, TEXT("Game"));
    EXPECT_TRUE(Text.Equals("1.0"));
    EXPECT_EQ(Cache.GetIntOrDefault(TEXT("S"), TEXT("NewInt"), 0, TEXT("Game")), -12);
}

TEST_F(ConfigLayersTest, FlushWritesOnlyDifferencesAndReloadsTheSame)
{
    WriteDefault("GameUserSettings", "[Display]\nWidth=1280\nHeight=720\n+Modes=Windowed\n+Modes=Fullscreen\nGone=1\n"
                                     "[Audio]\nVolume=1.0\n");
    const FString File(TEXT("GameUserSettings"));
    // Flush succeeds when there is nothing to write, so its result does not tell whether a file
    // was made; that is checked on disk.
    EXPECT_TRUE(Cache.Flush(false, File));
    EXPECT_FALSE(FPaths::FileExists(Temp / "Saved/GameUserSettings.ini")) << "nothing changed, nothing written";

    Cache.SetInt(TEXT("Display"), TEXT("Width"), 1920, File);
    Cache.SetInt(TEXT("Display"), TEXT("Height"), 720, File); // the default value: not a change
    // SetArray replaces the whole array and keeps equal values, so two Borderless entries are
    // stored where a unique add would leave one.
    Cache.SetArray(TEXT("Display"), TEXT("Modes"), {"Borderless", "Borderless"}, File);
    // The result tells whether something was removed, so the same call fails the second time.
    EXPECT_TRUE(Cache.RemoveKey(TEXT("Display"), TEXT("Gone"), File));
    EXPECT_FALSE(Cache.RemoveKey(TEXT("Display"), TEXT("Gone"), File));
    Cache.SetString(TEXT("Added"), TEXT("Path"), TEXT(" spaced \"quoted\" "), File);
    // Takes the keys out but keeps the section, which can still be found after a reload with no
    // lines in it.
    EXPECT_TRUE(Cache.EmptySection(TEXT("Audio"), File));
    EXPECT_FALSE(Cache.EmptySection(TEXT("NoSuchSection"), File));
    ASSERT_TRUE(Cache.Flush(false, File));

    // Height is absent because it equals its default. An override of an array first clears the
    // key, or the default modes would return on reload, and then uses dots, since a plus would
    // drop the second Borderless. Gone and Volume are written as clears for the same reason:
    // leaving them out would bring the defaults back. Path is quoted and escaped to keep its outer
    // blanks and inner quotes. Section Added, unknown to the defaults, comes last.
    EXPECT_EQ(ReadSaved("GameUserSettings"),
              "[Display]\n"
              "Width=1920\n"
              "!Modes=ClearArray\n"
              ".Modes=Borderless\n"
              ".Modes=Borderless\n"
              "!Gone=ClearArray\n"
              "\n"
              "[Audio]\n"
              "!Volume=ClearArray\n"
              "\n"
              "[Added]\n"
              "Path=\" spaced \\\"quoted\\\" \"\n");

    // A fresh cache over the same files sees exactly what was set.
    FConfigCacheIni Reloaded;
    Reloaded.SetConfigDirectories(Temp / "Default", Temp / "Saved");
    EXPECT_EQ(Reloaded.GetIntOrDefault(TEXT("Display"), TEXT("Width"), 0, File), 1920);
    EXPECT_EQ(Reloaded.GetIntOrDefault(TEXT("Display"), TEXT("Height"), 0, File), 720);
    TArray<FString> Modes;
    EXPECT_EQ(Reloaded.GetArray(TEXT("Display"), TEXT("Modes"), Modes, File), 2);
    // Passes for the fallback as well as for an empty value. What must not happen is that the
    // default 1 comes back.
    EXPECT_FALSE(Reloaded.GetStringOrDefault(TEXT("Display"), TEXT("Gone"), FString("none"), File).Equals("1"));
    EXPECT_TRUE(Reloaded.GetStringOrDefault(TEXT("Added"), TEXT("Path"), FString(), File).Equals(" spaced \"quoted\" "));
    TArray<FString> Audio;
    EXPECT_TRUE(Reloaded.GetSection(TEXT("Audio"), Audio, File));
    EXPECT_EQ(Audio.Num(), 0);

    // Going back to the defaults leaves nothing to override.
    Reloaded.SetInt(TEXT("Display"), TEXT("Width"), 1280, File);
    Reloaded.SetArray(TEXT("Display"), TEXT("Modes"), {"Windowed", "Fullscreen"}, File);
    Reloaded.SetString(TEXT("Display"), TEXT("Gone"), TEXT("1"), File);
    Reloaded.SetString(TEXT("Audio"), TEXT("Volume"), TEXT("1.0"), File);
    // The old overrides have to disappear from the saved file, so it is rewritten even though
    // Display and Audio now match the defaults. Added has no default to match and stays.
    ASSERT_TRUE(Reloaded.Flush(true, File));
    EXPECT_EQ(ReadSaved("GameUserSettings"), "[Added]\nPath=\" spaced \\\"quoted\\\" \"\n");
    EXPECT_EQ(Reloaded.GetFilenames().Num(), 0) << "flushed with bRemoveFromCache";
}

TEST_F(ConfigLayersTest, FileByPathIsReadAndWrittenInPlace)
{
    // A file named by its path has no default layer beneath it, so Flush writes its full content
    // and not differences. The plus lines come back as plain ones, which mean the same here: the
    // first List= sets the array and the second adds to it.
    Temp.WriteBytes("Custom/Tool.ini", "[T]\n+List=a\n+List=b\n");
    const FString Path = Temp / "Custom/Tool.ini";
    TArray<FString> List;
    EXPECT_EQ(Cache.GetArray(TEXT("T"), TEXT("List"), List, Path), 2);
    Cache.SetString(TEXT("T"), TEXT("Key"), TEXT("v"), Path);
    ASSERT_TRUE(Cache.Flush(false, Path));
    EXPECT_EQ(Temp.ReadBytes("Custom/Tool.ini"), "[T]\nList=a\nList=b\nKey=v\n");
    // Drops the copy in memory, so the next read has to parse the file that was just written and
    // must find the same two values in it.
    Cache.UnloadFile(Path);
    EXPECT_EQ(Cache.GetArray(TEXT("T"), TEXT("List"), List, Path), 2);
}

TEST_F(ConfigLayersTest, GlobalCacheReadsNamedFilesFromTheProjectFolders)
{
    // The project's Config/ and the saved folder, as the program sees them.
    FPaths::SetProjectDir(Temp / "Project");
    FPaths::SetProjectSavedDir(Temp / "UserSaved");
    Temp.WriteBytes("Project/Config/DefaultTimeOfDay.ini",
                    "[/Script/RZTimeOfDay.RZ_TimeOfDayDeveloperSettings]\nSettings=/Game/TimeOfDay/DA_TimeOfDay.DA_TimeOfDay\n");
    Temp.WriteBytes("UserSaved/Config/Game.ini", "[Dev]\nFlag=True\n");
    // GConfig may still hold files read from other folders. Without the reset, the queries below
    // could be answered from those instead of from the files just written.
    GConfig->Reset();

    FString Settings;
    EXPECT_TRUE(GConfig->GetString(TEXT("/Script/RZTimeOfDay.RZ_TimeOfDayDeveloperSettings"), TEXT("Settings"), Settings, TEXT("TimeOfDay")));
    EXPECT_TRUE(Settings.Equals("/Game/TimeOfDay/DA_TimeOfDay.DA_TimeOfDay"));
    bool bFlag = false;
    EXPECT_TRUE(GConfig->GetBool(TEXT("Dev"), TEXT("Flag"), bFlag, GGameIni));
    EXPECT_TRUE(bFlag);

    // There is no DefaultGame.ini in this project folder, so everything counts as a difference:
    // Flag, which came from the saved file, is written again next to the new key.
    GConfig->SetString(TEXT("Dev"), TEXT("Other"), TEXT("1"), GGameIni);
    EXPECT_TRUE(GConfig->Flush(true));
    EXPECT_EQ(Temp.ReadBytes("UserSaved/Config/Game.ini"), "[Dev]\nFlag=True\nOther=1\n");

    // The cache and the folder settings are global and outlive this fixture and its temporary
    // folder, so they are not left pointing into it.
    GConfig->Reset();
    FPaths::SetProjectDir(FString());
    FPaths::SetProjectSavedDir(FString());
}

// Console variables registered for one test under names no other test uses.
class ConfigCVarTest : public ConfigLayersTest
{
protected:
    // The counter is shared by all calls in the process, so even equal stems give different names:
    // three calls with Float could end in 4, 5 and 6. Console variables are global, and a reused
    // name would meet one registered earlier.
    FString MakeName(const char* Stem)
    {
        static std::atomic<int32> Counter{0};
        return FString::Printf("tw.configtest.%s%d", Stem, Counter.fetch_add(1));
    }
    // Records the name so that TearDown can unregister the variable. The returned pointer is meant
    // for use within the test body, before that happens.
    IConsoleVariable* Register(const FString& Name, int32 Default)
    {
        IConsoleVariable* Variable = IConsoleManager::Get().RegisterConsoleVariable(*Name, Default, TEXT("test"), ECVF_Default);
        Registered.Add(Name);
        return Variable;
    }
    // GoogleTest runs this even after a fatal assertion has left the test body, so variables,
    // cache and folder settings are cleaned up here and not at the end of each test.
    void TearDown() override
    {
        for (const FString& Name : Registered) IConsoleManager::Get().UnregisterConsoleObject(*Name, false);
        GConfig->Reset();
        FPaths::SetProjectDir(FString());
        FPaths::SetProjectSavedDir(FString());
    }

    TArray<FString> Registered;
};

TEST_F(ConfigCVarTest, SectionsSetVariablesAtTheirPriorityAndNeverOverrideHigherOnes)
{
    const FString Plain = MakeName("Plain"), ByCode = MakeName("ByCode"), Both = MakeName("Both"), Startup = MakeName("Startup");
    IConsoleVariable* PlainVar = Register(Plain, 1);
    IConsoleVariable* ByCodeVar = Register(ByCode, 1);
    IConsoleVariable* BothVar = Register(Both, 1);
    IConsoleVariable* StartupVar = Register(Startup, 1);
    // Happens before the config system starts, so the 11 from the ini arrives later and still has
    // to lose to 50. Priority decides, not the order of the calls.
    ByCodeVar->Set(TEXT("50"), ECVF_SetByCode);

    FPaths::SetProjectDir(Temp / "Project");
    FPaths::SetProjectSavedDir(Temp / "Project/Saved");
    // Both appears in two sections, with 12 and 22, to show which one wins. The name
    // not.a.variable matches nothing registered and must not stop the lines after it from being
    // applied.
    const std::string Engine = "[SystemSettings]\n" + Plain.ToStdString() + "=10\n" + ByCode.ToStdString() + "=11\n" +
                               Both.ToStdString() + "=12\nnot.a.variable=1\n"
                               "[ConsoleVariables]\n" + Both.ToStdString() + "=22\n"
                               "[Core.Log]\nLogConfigTestTarget=VeryVerbose\n";
    Temp.WriteBytes("Project/Config/DefaultEngine.ini", Engine);
    // A second file beside DefaultEngine.ini, with a [Startup] section of its own. Its values get
    // the same priority as those of [ConsoleVariables].
    Temp.WriteBytes("Project/Engine/Config/ConsoleVariables.ini", "[Startup]\n" + Startup.ToStdString() + "=33\n");
    GConfig->Reset();

    // A static call that works on the global configuration and not on the fixture's Cache, so the
    // variables, folders, files and the reset all have to come before it.
    FConfigCacheIni::InitializeConfigSystem();

    EXPECT_EQ(PlainVar->GetInt(), 10);
    EXPECT_EQ(PlainVar->GetSetBy(), ECVF_SetBySystemSettingsIni);
    EXPECT_EQ(ByCodeVar->GetInt(), 50) << "a value set by code outranks the ini";
    EXPECT_EQ(ByCodeVar->GetSetBy(), ECVF_SetByCode);
    EXPECT_EQ(BothVar->GetInt(), 22) << "[ConsoleVariables] outranks [SystemSettings]";
    EXPECT_EQ(BothVar->GetSetBy(), ECVF_SetByConsoleVariablesIni);
    EXPECT_EQ(StartupVar->GetInt(), 33);
    EXPECT_EQ(StartupVar->GetSetBy(), ECVF_SetByConsoleVariablesIni);
    EXPECT_EQ(LogConfigTestTarget.GetVerbosity(), ELogVerbosity::VeryVerbose);

    // Applying the lower section again changes nothing above it.
    EXPECT_EQ(ApplyCVarSettingsFromIni(TEXT("SystemSettings"), GEngineIni, ECVF_SetBySystemSettingsIni), 1);
    // The count of 1 is Plain alone. ByCode and Both are held by higher priorities and the fourth
    // name is unknown, whereas setting Plain again at its own priority is allowed and counts.
    EXPECT_EQ(BothVar->GetInt(), 22);
    EXPECT_EQ(PlainVar->GetInt(), 10);
    // TearDown does not cover the log category, so the raised verbosity would otherwise last into
    // later tests.
    LogConfigTestTarget.ResetToDefaultVerbosity();
}
}

// A float variable an ini section sets takes only finite values a float holds, as on every other path:
// the others keep their defaults, set by whom they were before.
TEST_F(ConfigCVarTest, AnIniSectionCannotGiveAFloatVariableANonFiniteValue)
{
    // Text goes into the ini line as it stands. Name and Variable are filled in by the loop that
    // registers the variables.
    struct FCase
    {
        const char* Text;
        bool bTaken;
        FString Name;
        IConsoleVariable* Variable = nullptr;
    };
    // 1e39 is an ordinary double but lies above the largest float, about 3.4e38, so it would
    // become infinite when narrowed. The row with 2.5 shows that the section is really applied and
    // that the others were refused one by one.
    FCase Cases[] = {{"nan", false}, {"inf", false}, {"-inf", false}, {"1e39", false}, {"2.5", true}};
    std::string Engine = "[SystemSettings]\n";
    for (FCase& Case : Cases)
    {
        Case.Name = MakeName("Float");
        // Register takes an int32 default and would make an integer variable, so this registers
        // directly and has to add the name to Registered itself.
        Case.Variable = IConsoleManager::Get().RegisterConsoleVariable(*Case.Name, 1.5f, TEXT("test"), ECVF_Default);
        Registered.Add(Case.Name);
        Engine += Case.Name.ToStdString() + "=" + Case.Text + "\n";
    }
    FPaths::SetProjectDir(Temp / "Project");
    FPaths::SetProjectSavedDir(Temp / "Project/Saved");
    Temp.WriteBytes("Project/Config/DefaultEngine.ini", Engine);
    GConfig->Reset();
    // Starts before the config system does, because refused values are reported while the sections
    // are being applied.
    FLogCapture Capture;
    FConfigCacheIni::InitializeConfigSystem();
    for (const FCase& Case : Cases)
    {
        EXPECT_FLOAT_EQ(Case.Variable->GetFloat(), Case.bTaken ? 2.5f : 1.5f) << Case.Text;
        // A refusal must leave the priority alone as well as the value. If it were raised to that
        // of the ini, later sets of a lower priority would be blocked by a value that was never
        // taken.
        EXPECT_EQ(Case.Variable->GetSetBy(), Case.bTaken ? ECVF_SetBySystemSettingsIni : ECVF_SetByConstructor) << Case.Text;
        EXPECT_EQ(Capture.Contains(FString::Printf(TEXT("'%s' is not a valid value for the console variable '%s'"), Case.Text, *Case.Name)),
                  !Case.bTaken)
            << Case.Text;
    }
}

namespace
{
// Gives the entries in stored order, each with its own spelling of the key, so a comparison checks
// order and case along with the values.
std::vector<std::string> SectionLines(const FConfigSection& Section)
{
    std::vector<std::string> Lines;
    for (const FConfigSection::FEntry& Entry : Section) Lines.push_back(Entry.Key.ToString().ToStdString() + "=" + Entry.Value.Value.ToStdString());
    return Lines;
}
}

// The section's key index follows every edit: adds, unique adds, removals in the middle (which shift
// later entries), sets of single and repeated keys, and keys that differ only in case.
TEST(ConfigSection, KeyIndexFollowsEveryEdit)
{
    FConfigFile File;
    // The second +A=1 is a duplicate and does nothing, but .A=1 adds the value regardless. -A=2
    // takes an entry out of the middle, which moves those behind it. +a=3 belongs to the same key
    // as A yet keeps its own spelling in the entry.
    File.ProcessInputFileContents(FString("[S]\n"
                                          "+A=1\n+B=x\n+A=2\n+A=1\n.A=1\n"
                                          "C=first\nC=second\n"
                                          "-A=2\n"
                                          "+a=3\n"
                                          "D=only\n"));
    // The pointer is used again after the second text has been processed, so a later layer has to
    // edit this section in place and not build a new one.
    const FConfigSection* Section = File.FindSection("S");
    ASSERT_NE(Section, nullptr);
    EXPECT_EQ(SectionLines(*Section), (std::vector<std::string>{"A=1", "B=x", "A=1", "C=first", "C=second", "a=3", "D=only"}));
    EXPECT_EQ(Section->GetValues(FName("A")), (TArray<FString>{"1", "1", "3"}));
    // Each key is listed once, in order of first appearance, and a is counted with A.
    EXPECT_EQ(Section->GetKeys(), (TArray<FName>{FName("A"), FName("B"), FName("C"), FName("D")}));

    // A later layer: a plain line replaces the array in the place of its first value.
    File.ProcessInputFileContents(FString("[S]\nA=new\n+B=x\n+B=y\n!C\nD=again\n"));
    // A=new takes the place of the first A, and the other 1 and the 3 go. +B=x is already there,
    // !C removes both C values, and D=again stays in D's place, so B=y ends up behind it.
    EXPECT_EQ(SectionLines(*Section), (std::vector<std::string>{"A=new", "B=x", "D=again", "B=y"}));
    EXPECT_EQ(Section->Find(FName("D"))->GetValue(), "again");
    EXPECT_EQ(Section->Find(FName("C")), nullptr);

    // The copy needs entries and an index of its own: none of the edits below may reach Section,
    // whose size is checked to be 4 still.
    FConfigSection Copy = *Section;
    EXPECT_EQ(Copy.RemoveValue(FName("B"), "x"), 1);
    Copy.AddUnique(FName("B"), "x"); // removed above, so added again at the end
    Copy.AddUnique(FName("b"), "y"); // already there
    EXPECT_EQ(Copy.Remove(FName("A")), 1);
    // Copy now holds D=again, B=y and B=x. Set writes z into the first B and drops the second,
    // leaving a single value for the key.
    Copy.Set(FName("B"), "z");
    EXPECT_EQ(SectionLines(Copy), (std::vector<std::string>{"D=again", "B=z"}));
    EXPECT_EQ(Copy.Find(FName("B"))->GetValue(), "z");
    Copy.AddUnique(FName("B"), "z");
    Copy.AddUnique(FName("B"), "Z"); // values compare exactly
    EXPECT_EQ(Copy.GetValues(FName("B")), (TArray<FString>{"z", "Z"}));
    EXPECT_EQ(SectionLines(*Section).size(), 4u);
    // The index must be emptied along with the entries, or Find would follow a position that no
    // longer exists. The Add afterwards checks that both start again together.
    Copy.Empty();
    EXPECT_EQ(Copy.Find(FName("D")), nullptr);
    Copy.Add(FName("D"), "back");
    EXPECT_EQ(Copy.Find(FName("D"))->GetValue(), "back");
}

// Removals within one text mixed with every other kind of line: what a removal took is gone for the
// lines after it (a unique add puts it back at the end, a key removal and later lines see only what
// is left), and many removals leave exactly the values not removed, in order.
TEST(ConfigSection, RemovalsAmongOtherLinesOfOneText)
{
    FConfigFile File;
    // For A: 1, 2, 3 lose the 2, get it back at the end and then lose the 1, leaving 3 and 2.
    // C=three adds although C=one is gone by then, because the key has already had its plain line
    // in this text and only the first one replaces.
    File.ProcessInputFileContents(FString("[S]\n"
                                          "+A=1\n+A=2\n+A=3\n+B=x\n"
                                          "-A=2\n"
                                          "+A=2\n"      // back, at the end
                                          "-A=1\n"
                                          "-B=x\n+B=y\n"
                                          "C=one\n.C=two\n-C=one\nC=three\n" // a second plain line adds
                                          "+D=1\n-D=1\n!D\n+D=2\n"
                                          "-Missing=1\n"));
    const FConfigSection* Section = File.FindSection("S");
    ASSERT_NE(Section, nullptr);
    EXPECT_EQ(SectionLines(*Section), (std::vector<std::string>{"A=3", "A=2", "B=y", "C=two", "C=three", "D=2"}));
    EXPECT_EQ(Section->GetValues(FName("A")), (TArray<FString>{"3", "2"}));
    EXPECT_EQ(Section->Num(), 6);
    EXPECT_EQ(Section->GetKeys(), (TArray<FName>{FName("A"), FName("B"), FName("C"), FName("D")}));

    std::string Text = "[Many]\n";
    // Each value contains its own I, so a removal line matches exactly one entry. All but every
    // thousandth are removed, which leaves 20 of 20000: V0, V1000 and so on up to V19000.
    for (int32 I = 0; I < 20000; ++I) Text += "+K" + std::to_string(I % 7) + "=V" + std::to_string(I) + "\n";
    for (int32 I = 0; I < 20000; ++I)
    {
        if (I % 1000 != 0) Text += "-K" + std::to_string(I % 7) + "=V" + std::to_string(I) + "\n";
    }
    File.ProcessInputFileContents(FString(Text));
    const FConfigSection* Many = File.FindSection("Many");
    ASSERT_NE(Many, nullptr);
    std::vector<std::string> Expected;
    // Builds the survivors in their original order. For I = 1000 the key is K6, as 1000 % 7 is 6.
    for (int32 I = 0; I < 20000; I += 1000) Expected.push_back("K" + std::to_string(I % 7) + "=V" + std::to_string(I));
    EXPECT_EQ(SectionLines(*Many), Expected);
    // K0 keeps the values whose number is a multiple of both 7 and 1000, namely V0, V7000 and
    // V14000, so the count is 3.
    EXPECT_EQ(Many->GetValues(FName("K0")).Num(), static_cast<int32>(std::count_if(Expected.begin(), Expected.end(), [](const std::string& L) { return L.rfind("K0=", 0) == 0; })));
}

namespace
{
// The lines of one text applied the plain way, one whole pass over the entries per line: the model the
// section's edits (which touch only the key they edit) are checked against.
std::vector<std::string> PlainModel(const std::vector<std::string>& Lines)
{
    std::vector<std::pair<std::string, std::string>> Entries;
    // Lower-cased keys that have had a plain line in this text. The first such line replaces the
    // key's values and later ones add. Clearing or removing values does not take a key out of this
    // list, so a plain line after !K still counts as a second one.
    std::vector<std::string> PlainSeen;
    const auto Lower = [](std::string Text) {
        for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        return Text;
    };
    for (const std::string& Line : Lines)
    {
        // 0 stands for a plain line. A clear such as !K has no equals sign: find gives npos,
        // substr(0, npos) takes the whole rest as the key, and Value stays empty.
        const char Op = Line[0] == '+' || Line[0] == '-' || Line[0] == '.' || Line[0] == '!' ? Line[0] : 0;
        const std::string Rest = Op ? Line.substr(1) : Line;
        const size_t Equals = Rest.find('=');
        const std::string Key = Rest.substr(0, Equals);
        const std::string Value = Equals == std::string::npos ? std::string() : Rest.substr(Equals + 1);
        // Keys match in any case while values must be equal to the letter: after A=x, +a=x is a
        // duplicate but +A=X is not.
        const auto SameKey = [&](const std::pair<std::string, std::string>& Entry) { return Lower(Entry.first) == Lower(Key); };
        const auto SameEntry = [&](const std::pair<std::string, std::string>& Entry) { return SameKey(Entry) && Entry.second == Value; };
        switch (Op)
        {
        case '!': std::erase_if(Entries, SameKey); break;
        case '-': std::erase_if(Entries, SameEntry); break;
        case '.': Entries.emplace_back(Key, Value); break;
        case '+':
            if (std::none_of(Entries.begin(), Entries.end(), SameEntry)) Entries.emplace_back(Key, Value);
            break;
        default:
        {
            const bool bFirstPlain = std::find(PlainSeen.begin(), PlainSeen.end(), Lower(Key)) == PlainSeen.end();
            if (bFirstPlain) PlainSeen.push_back(Lower(Key));
            const auto First = std::find_if(Entries.begin(), Entries.end(), SameKey);
            // With nothing to replace, the value goes to the end. This covers a repeated plain
            // line as well as a key whose values were all removed or never existed.
            if (!bFirstPlain || First == Entries.end())
            {
                Entries.emplace_back(Key, Value);
                break;
            }
            // Changes the value but not the spelling of the key: with A=1 present, a first plain
            // line a=2 leaves A=2 in the old place.
            First->second = Value;
            const size_t Kept = static_cast<size_t>(First - Entries.begin());
            // Runs backwards, so an erase shifts only entries already looked at, and stops behind
            // Kept, which holds the new value. With five entries and Kept at 1 it visits 4, 3 and
            // 2.
            for (size_t Index = Entries.size(); Index-- > Kept + 1;)
            {
                if (SameKey(Entries[Index])) Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(Index));
            }
            break;
        }
        }
    }
    std::vector<std::string> Out;
    for (const auto& [Key, Value] : Entries) Out.push_back(Key + "=" + Value);
    return Out;
}

// Puts all lines under a single header in one text, so they form one layer. PlainModel relies on
// that, as it keeps one PlainSeen for the whole run.
std::string AsText(const std::vector<std::string>& Lines)
{
    std::string Text = "[S]\n";
    for (const std::string& Line : Lines) Text += Line + "\n";
    return Text;
}
}

// Every kind of line in every order gives what the plain model gives: the three patterns that cost a
// pass over the whole section per line before (an array overridden key by key with "!K" and ".K=",
// "+K" twice then "K=", "-L=" then a key with two values set plainly), and shuffled lines over a few
// keys and values, keys differing in case included.
TEST(ConfigSection, EditsMatchAPlainModelOfTheLines)
{
    std::vector<std::pair<const char*, std::vector<std::string>>> Cases;
    std::vector<std::string> Override, AddTwice, RemoveThenSet;
    // 300 rounds over 40 keys bring each key up seven or eight times, so replacing and repeated
    // plain lines both occur for the same key.
    for (int32 I = 0; I < 300; ++I)
    {
        const std::string Key = "K" + std::to_string(I % 40);
        Override.insert(Override.end(), {"!" + Key, "." + Key + "=a" + std::to_string(I), "." + Key + "=b", "+Other=" + std::to_string(I % 9)});
        AddTwice.insert(AddTwice.end(), {"+" + Key + "=a", "+" + Key + "=b" + std::to_string(I), Key + "=c" + std::to_string(I)});
        RemoveThenSet.insert(RemoveThenSet.end(), {"+" + Key + "=a", "+" + Key + "=b"});
    }
    // A separate loop, so that all 40 keys hold a and b before the first plain line. K0=c then
    // replaces both, and each later K0=c adds another c. Key L never has a value, so the removals
    // in between match nothing.
    for (int32 I = 0; I < 300; ++I) RemoveThenSet.insert(RemoveThenSet.end(), {"-L=" + std::to_string(I), "K" + std::to_string(I % 40) + "=c"});
    Cases.emplace_back("an array overridden key by key", Override);
    Cases.emplace_back("two unique adds then a plain line", AddTwice);
    Cases.emplace_back("a removal then a plain line on two values", RemoveThenSet);
    for (uint32 Seed : {1u, 7u, 42u, 1234u})
    {
        const char* const Ops[] = {"+", "-", ".", "!", ""};
        const char* const Keys[] = {"A", "a", "B", "C"};
        std::vector<std::string> Shuffled;
        uint32 State = Seed;
        // A linear congruential step. Unsigned arithmetic wraps by definition, so a seed gives the
        // same lines on each run and a failure can be repeated. The low eight bits are shifted out
        // because they repeat after short cycles in such a generator.
        const auto Next = [&State](uint32 Range) {
            State = State * 1664525u + 1013904223u;
            return (State >> 8) % Range;
        };
        for (int32 I = 0; I < 400; ++I)
        {
            // Operator and key are drawn in statements of their own, which fixes the order of the
            // calls to Next. Two draws within one expression could be evaluated in either order
            // and give other lines on another compiler.
            const std::string Op = Ops[Next(5)];
            const std::string Key = Keys[Next(4)];
            Shuffled.push_back(Op == "!" ? Op + Key : Op + Key + "=" + std::to_string(Next(3)));
        }
        Cases.emplace_back("shuffled lines", Shuffled);
    }
    for (const auto& [Name, Lines] : Cases)
    {
        // Each case needs a new file. Entries left by an earlier one would act as a lower layer
        // that PlainModel, which starts empty, knows nothing about.
        FConfigFile File;
        File.ProcessInputFileContents(FString(AsText(Lines)));
        const FConfigSection* Section = File.FindSection("S");
        ASSERT_NE(Section, nullptr) << Name;
        EXPECT_EQ(SectionLines(*Section), PlainModel(Lines)) << Name;
        // The section's own index answers as its entries do.
        for (const FName& Key : Section->GetKeys())
        {
            // Collects the values by walking the entries, without the index. Key comparison
            // ignores case, so values stored under a and A both belong here, in entry order.
            TArray<FString> FromEntries;
            for (const FConfigSection::FEntry& Entry : *Section)
            {
                if (Entry.Key == Key) FromEntries.Add(Entry.Value.Value);
            }
            EXPECT_EQ(Section->GetValues(Key), FromEntries) << Name << " " << Key.ToString().ToStdString();
        }
    }
}

// Sections are found by name without regard to case, among many, and a removed one is gone while
// the others stay where they were.
TEST(ConfigFile, ManySectionsAreFoundByNameInAnyCase)
{
    std::string Text;
    for (int32 I = 0; I < 2000; ++I) Text += "[Section" + std::to_string(I) + "]\nKey=" + std::to_string(I) + "\n";
    FConfigFile File;
    File.ProcessInputFileContents(FString(Text));
    // Must join the existing Section7 in spite of the different case: the count stays at 2000 and
    // the plain line replaces 7 with seven.
    File.ProcessInputFileContents(FString("[SECTION7]\nKey=seven\n"));
    EXPECT_EQ(File.Num(), 2000);
    FString Value;
    ASSERT_TRUE(File.GetString(TEXT("section7"), TEXT("Key"), Value));
    EXPECT_EQ(Value, FString("seven"));
    EXPECT_TRUE(File.RemoveSection(TEXT("Section3")));
    EXPECT_FALSE(File.RemoveSection(TEXT("Section3")));
    EXPECT_EQ(File.FindSection(TEXT("Section3")), nullptr);
    // This section stood behind the removed one, so its position has moved by one. A lookup that
    // still held the old position would miss it or find the wrong section.
    ASSERT_TRUE(File.GetString(TEXT("Section1999"), TEXT("Key"), Value));
    EXPECT_EQ(Value, FString("1999"));
    // Index 3 belonged to Section3. Its successor has moved up, so the removal closes the gap and
    // keeps the order.
    EXPECT_EQ(File.GetSectionNames()[3], FString("Section4"));
    // A removed name that is added again is a new section: it goes to the end and takes the
    // spelling given now, not the earlier one.
    File.FindOrAddSection(TEXT("section3")).Add(FName("Key"), TEXT("back"));
    EXPECT_EQ(File.GetSectionNames().Last(), FString("section3"));
    // Lookup by name has to forget its sections too, not just the list of them.
    File.Empty();
    EXPECT_EQ(File.FindSection(TEXT("Section1")), nullptr);
}
