/*
 * Exercises the debug menu, on-screen debug, performance timer and engine information libraries,
 * first from C++ and at the end from a script. Tests that need a screen, a HUD or a world derive
 * from a local player game fixture; the others run without one. Several libraries work on state
 * shared by the whole process, namely the timers and their clock, the build information and the
 * engine's message list. Tests therefore clear or save that state before they change it and put it
 * back afterwards.
 */
#include "Engine/DataAsset.h"
#include "Engine/Engine.h"
#include "Engine/EngineLoop.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "FunctionLibraries/TarnwickDebugFunctionLibrary.h"
#include "DebugMenu/TarnwickDebugMenuFunctionLibrary.h"
#include "FunctionLibraries/TarnwickEngineBlueprintFunctionLibrary.h"
#include "FunctionLibraries/TarnwickPerformanceFunctionLibrary.h"
#include "GameFramework/Actor.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"
#include "LocalPlayerGameFixture.h"
#include "Logging/LogCapture.h"
#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A primary asset whose id names its own type.
class UTwDebugLibraryRecipe : public UPrimaryDataAsset
{
    DECLARE_CLASS(UTwDebugLibraryRecipe, UPrimaryDataAsset)

public:
    UTwDebugLibraryRecipe() = default;
    // The type is the fixed word Recipe and the name is the object's own, so an object called Stew
    // has the id Recipe:Stew. That keeps the type apart from the class name, which lets a test
    // tell which of the two a lookup used.
    FPrimaryAssetId GetPrimaryAssetId() const override { return FPrimaryAssetId(FPrimaryAssetType(TEXT("Recipe")), GetFName()); }
};
IMPLEMENT_CLASS(UTwDebugLibraryRecipe);

TEST(DebugMenuFunctionLibrary, EveryButtonKindTakesTheNextIndexAndItsOwnFlag)
{
    FDebugData Data;
    // An empty tag is enough, since the test looks at the kind of button and not at its tag.
    const FGameplayTag NoTag;
    UTarnwickDebugMenuFunctionLibrary::AddButtonAsVoid(Data, FText::FromString(TEXT("Void")));
    UTarnwickDebugMenuFunctionLibrary::AddButtonAsGameplayTag(Data, FText::FromString(TEXT("Tag")), NoTag);
    UTarnwickDebugMenuFunctionLibrary::AddButtonAsFloat(Data, FText::FromString(TEXT("Float")));
    UTarnwickDebugMenuFunctionLibrary::AddButtonAsInt(Data, FText::FromString(TEXT("Int")));
    // The reference points into the DebugButtons array. Another append could move the array's
    // memory and leave it dangling, so it is used before anything else is added.
    FDebugButtonData& Toggle = UTarnwickDebugMenuFunctionLibrary::AddButtonAsToggle(Data, FText::FromString(TEXT("Toggle")), false);
    // The result is the appended button itself.
    Toggle.IValue = 42;
    ASSERT_EQ(Data.DebugButtons.Num(), 5);
    EXPECT_EQ(Data.DebugButtons[4].IValue, 42);

    struct FKind
    {
        const TCHAR* Text;
        // The first five are the kind flags, of which exactly one is set in each row. bValue is
        // apart from them: it is true for the four plain kinds, while the toggle carries the false
        // it was created with.
        bool bVoid, bTag, bFloat, bInt, bToggle, bValue;
    };
    const FKind Kinds[] = {
        {TEXT("Void"), true, false, false, false, false, true},  {TEXT("Tag"), false, true, false, false, false, true},
        {TEXT("Float"), false, false, true, false, false, true}, {TEXT("Int"), false, false, false, true, false, true},
        {TEXT("Toggle"), false, false, false, false, true, false},
    };
    for (int32 Index = 0; Index < 5; ++Index)
    {
        const FDebugButtonData& Button = Data.DebugButtons[Index];
        const FKind& Kind = Kinds[Index];
        EXPECT_EQ(Button.ButtonText.ToString(), Kind.Text);
        // The id is the button's position in the list, so Void gets 0 and Toggle, added fifth,
        // gets 4.
        EXPECT_EQ(Button.Id, Index) << Kind.Text;
        EXPECT_EQ(Button.bIsVoidButton, Kind.bVoid) << Kind.Text;
        EXPECT_EQ(Button.bIsGameplayTagButton, Kind.bTag) << Kind.Text;
        EXPECT_EQ(Button.bIsFloatButton, Kind.bFloat) << Kind.Text;
        EXPECT_EQ(Button.bIsIntButton, Kind.bInt) << Kind.Text;
        EXPECT_EQ(Button.bIsToggleButton, Kind.bToggle) << Kind.Text;
        EXPECT_FALSE(Button.bIsPerformanceButton) << Kind.Text;
        EXPECT_EQ(Button.bValue, Kind.bValue) << Kind.Text;
        // The float value stays at -1 for each kind, the float button included, because adding a
        // button does not set it.
        EXPECT_EQ(Button.FValue, -1.0f) << Kind.Text;
    }
}

TEST(DebugMenuFunctionLibrary, SectionsAreCopiedAndNumbersTextedWithinTheirDigits)
{
    FDebugData Data;
    FTitleWithParagraph Section = UTarnwickDebugMenuFunctionLibrary::GetTitleWithParagraph(FText::FromString(TEXT("Stats")));
    EXPECT_EQ(Section.Title.ToString(), TEXT("Stats"));
    EXPECT_TRUE(Section.Paragraphs.IsEmpty());
    EXPECT_TRUE(Section.CheatButtons.IsEmpty());
    Section.Paragraphs.Add(FText::FromString(TEXT("one")));
    UTarnwickDebugMenuFunctionLibrary::AddTitleWithParagraph(Data, Section);
    // This changes the local section after it was added. The stored one must keep its single
    // paragraph, which shows that the list holds a copy.
    Section.Paragraphs.Add(FText::FromString(TEXT("two")));
    ASSERT_EQ(Data.TitlesWithParagraphs.Num(), 1);
    EXPECT_EQ(Data.TitlesWithParagraphs[0].Paragraphs.Num(), 1);

    struct FCase
    {
        float Value;
        // The least number of digits after the point, not a limit on them. 2.5 with 2 is padded to
        // 2.50, while 0.125 with 1 keeps all three of its digits.
        int32 Digits;
        const TCHAR* Expected;
    };
    // The values have exact binary forms, so their texts carry no rounding tail.
    const FCase Cases[] = {
        {2.5f, 2, TEXT("2.50")}, {3.0f, 0, TEXT("3")},  {3.0f, 1, TEXT("3.0")}, {0.125f, 1, TEXT("0.125")},
        {-1.5f, -4, TEXT("-1.5")}, // negative counts are none
        {1.0f, 1000000000, TEXT("1.0000000000000000")}, // counts above the most are the most
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(UTarnwickDebugMenuFunctionLibrary::SanitizeFloatToText(Case.Value, Case.Digits).ToString(), Case.Expected)
            << Case.Value << " " << Case.Digits;
    }
}

namespace
{
struct FDebugLibraryGame : FLocalPlayerGameFixture
{
    void SetUp() override
    {
        FLocalPlayerGameFixture::SetUp();
        // A failed assertion in the base SetUp returns from that function alone, so without this
        // check the code would go on with a controller that may not exist.
        if (HasFatalFailure()) return;
        ASSERT_NE(Controller->GetHUD(), nullptr);
        // The message list belongs to the engine, and the tests compare it whole, so anything left
        // from startup has to go first.
        GEngine->ClearOnScreenDebugMessages();
    }

    // Texts come in the engine's own order, newest first, and the expected lists below are written
    // that way.
    TArray<FString> Screen() const
    {
        TArray<FString> Texts;
        for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages()) Texts.Add(Message.ScreenMessage);
        return Texts;
    }
};
}

TEST_F(FDebugLibraryGame, PrintKeyReplacesItsKeysMessageAndContextMessagesStack)
{
    UTarnwickDebugFunctionLibrary::PrintKey(TEXT("hp 10"), TEXT("Health"), 5.0f, FColor::Red);
    UTarnwickDebugFunctionLibrary::PrintKey(TEXT("hp 9"), TEXT("Health"), 5.0f, FColor::Red);
    UTarnwickDebugFunctionLibrary::PrintKey(TEXT("12 fps"), TEXT("Frames"), 5.0f, FColor::Red);
    // Health was printed twice but shows once, with its later text. Frames has another key and
    // came last, so it stands on top.
    EXPECT_EQ(Screen(), (TArray<FString>{TEXT("12 fps"), TEXT("hp 9")}));
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages()[1].DisplayColor, FColor::Red);

    GEngine->ClearOnScreenDebugMessages();
    // The capture has to exist before the messages are printed, since it is asked for them
    // afterwards.
    FLogCapture Capture;
    UTarnwickDebugFunctionLibrary::PrintMessage(TEXT("hello"), TEXT("Source"));
    UTarnwickDebugFunctionLibrary::PrintMessage(TEXT("hello"), TEXT("Source"));
    // Unlike PrintKey, two equal messages from one source both stay, on the screen as well as in
    // the log.
    EXPECT_EQ(Screen(), (TArray<FString>{TEXT("[Source] hello"), TEXT("[Source] hello")}));
    EXPECT_EQ(Capture.Count(TEXT("[Source] hello")), 2);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Log, TEXT("[Source] hello")));
    // Time is up: the messages leave.
    Loop.Tick(5.0f);
    EXPECT_TRUE(Screen().IsEmpty());
}

TEST_F(FDebugLibraryGame, TextInTheWorldReachesEveryPlayersHudExceptOnADedicatedServer)
{
    AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass());
    const FVector At(10.0, 20.0, 30.0);
    AActor* Gone = World->SpawnActor<AActor>(AActor::StaticClass());
    // A destroyed actor is still a readable object until garbage is collected, so this pointer is
    // not null but no longer valid.
    Gone->Destroy();
    // Made with NewObject and no outer instead of being spawned, this actor is valid but belongs
    // to no world, so there are no players to find through it.
    AActor* Worldless = NewObject<AActor>();
    for (AActor* NoHolder : {static_cast<AActor*>(nullptr), Gone, Worldless})
    {
        UTarnwickDebugFunctionLibrary::DrawTextInWorld(NoHolder, At, TEXT("none"), FColor::Green, 3.0f, 1.0f);
    }
    // None of the three holders may add a text: null, destroyed and worldless are each refused
    // without a crash.
    EXPECT_TRUE(Controller->GetHUD()->DebugTextList.IsEmpty());
    UTarnwickDebugFunctionLibrary::DrawTextInWorld(Holder, At, TEXT("here"), FColor::Green, 3.0f, 2.0f);
    // A reference to the HUD's live list, so it has to be read before further calls add to it.
    const TArray<FDebugTextInfo>& Texts = Controller->GetHUD()->DebugTextList;
    ASSERT_EQ(Texts.Num(), 1);
    EXPECT_EQ(Texts[0].DebugText, TEXT("here"));
    EXPECT_EQ(Texts[0].SrcActor.Get(), Holder);
    EXPECT_EQ(Texts[0].SrcActorOffset, At);
    // The start and the desired offset are equal, so the text has no way to drift during its three
    // seconds. With bAbsoluteLocation set, the offset is read as a place in the world.
    EXPECT_EQ(Texts[0].SrcActorDesiredOffset, At);
    EXPECT_EQ(Texts[0].Duration, 3.0f);
    EXPECT_EQ(Texts[0].FontScale, 2.0f);
    EXPECT_EQ(Texts[0].TextColor, FColor::Green);
    EXPECT_TRUE(Texts[0].bAbsoluteLocation);
    EXPECT_TRUE(Texts[0].bKeepAttachedToActor);
    EXPECT_TRUE(Texts[0].bDrawShadow);
    // The overwrite check is skipped: a second text of the holder is added.
    UTarnwickDebugFunctionLibrary::DrawTextInWorld(Holder, At, TEXT("again"), FColor::Green, 3.0f, 2.0f);
    EXPECT_EQ(Controller->GetHUD()->DebugTextList.Num(), 2);

    World->SetNetMode(NM_DedicatedServer);
    UTarnwickDebugFunctionLibrary::DrawTextInWorld(Holder, At, TEXT("server"), FColor::Green, 3.0f, 2.0f);
    // The HUD still exists in this test, so the unchanged count comes from the net mode alone.
    EXPECT_EQ(Controller->GetHUD()->DebugTextList.Num(), 2);
}

TEST_F(FDebugLibraryGame, ReportedTimersReachTheEnginesScreenWithTheirOwnKeys)
{
    // Timers are static and may be left over from an earlier test, which would shift the keys
    // checked below.
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    double Now = 10.0;
    // The clock reads the local Now by reference, so the test decides how much time passes. It
    // must be taken out again before Now goes out of scope.
    UTarnwickPerformanceDebugMenu::Clock = [&Now] { return Now; };
    // The same timer name is used in two categories to show that these are two separate timers.
    for (const TCHAR* Category : {TEXT("Nav"), TEXT("Population")})
    {
        UTarnwickPerformanceFunctionLibrary::StartTimer(TEXT("First"), Category);
        // The clock counts in seconds and the timers answer in milliseconds, so 0.002 is shown as
        // 2.00 ms.
        Now += 0.002;
        UTarnwickPerformanceFunctionLibrary::StopTimer(TEXT("First"), Category);
    }
    UTarnwickPerformanceFunctionLibrary::StartTimer(TEXT("Second"), TEXT("Population"));
    Now += 0.004;
    // Adding 0.004 to a double near 10 is not exact, hence the tolerance.
    EXPECT_NEAR(UTarnwickPerformanceFunctionLibrary::StopTimer(TEXT("Second"), TEXT("Population")), 4.0, 1e-6);
    // The call takes a name without a category, although two timers are called First.
    UTarnwickPerformanceDebugMenu::SetTimerReported(TEXT("First"), true);
    UTarnwickPerformanceDebugMenu::SetTimerReported(TEXT("Second"), true);
    UTarnwickPerformanceDebugMenu::ReportTimers(true, false, false);
    // The messages are already on the engine's screen, so the clock and the timers can be dropped
    // before the checks.
    UTarnwickPerformanceDebugMenu::Clock = nullptr;
    UTarnwickPerformanceDebugMenu::ClearAllTimers();

    TArray<uint64> Keys;
    for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages()) Keys.Add(Message.Key);
    // Newest on top; every timer of every category has a key of its own (the second category's
    // "First" is not reported: its flag stays with the first category's timer of that name).
    EXPECT_EQ(Keys, (TArray<uint64>{5003, 5001}));
    EXPECT_EQ(Screen(), (TArray<FString>{TEXT("Second 4.00 ms"), TEXT("First 2.00 ms")}));
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages()[0].TimeToDisplay, 10.0f);
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages()[0].DisplayColor, FColor::Yellow);
}

TEST(PerformanceFunctionLibrary, StoppingWhatNeverStartedGivesZero)
{
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    // Each name is tried with and without a category, so an empty name and an unknown one both
    // take each path.
    const FName Names[] = {NAME_None, TEXT("Unknown")};
    for (const FName Name : Names)
    {
        // The result must be exactly zero, not the time since some default start.
        EXPECT_EQ(UTarnwickPerformanceFunctionLibrary::StopTimer(Name, NAME_None), 0.0) << *Name.ToString();
        EXPECT_EQ(UTarnwickPerformanceFunctionLibrary::StopTimer(Name, TEXT("Nav")), 0.0) << *Name.ToString();
    }
}

TEST(PerformancePage, EntriesShowTheReportFlagsAndTheirPressesSetThem)
{
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    UTarnwickPerformanceFunctionLibrary::StartTimer(TEXT("Tile"), TEXT("Nav"));
    UTarnwickPerformanceFunctionLibrary::StopTimer(TEXT("Tile"), TEXT("Nav"));
    // A timer without a category is still listed; the page files it under the heading No Category,
    // where it is looked up below.
    UTarnwickPerformanceFunctionLibrary::StartTimer(TEXT("Spawn"), NAME_None);
    UTarnwickPerformanceFunctionLibrary::StopTimer(TEXT("Spawn"), NAME_None);
    // The flag is set before the page builds its data, so Spawn must show as on while Tile shows
    // as off.
    UTarnwickPerformanceDebugMenu::SetTimerReported(TEXT("Spawn"), true);

    UTarnwickPerformanceDebugMenu* Page = NewObject<UTarnwickPerformanceDebugMenu>();
    // The data is a snapshot held in a local variable, because the two button references below
    // point into it.
    FDebugData Data = Page->GetDebugData();
    EXPECT_EQ(Data.Headline.ToString(), TEXT("Performance"));
    // This counts categories, not buttons: Nav and No Category, with one timer in each.
    ASSERT_EQ(Data.ListedButtonData.Num(), 2);
    const FDebugButtonData& Tile = Data.ListedButtonData.FindChecked(TEXT("Nav"))[0].Button;
    const FDebugButtonData& Spawn = Data.ListedButtonData.FindChecked(TEXT("No Category"))[0].Button;
    EXPECT_EQ(Tile.ButtonText.ToString(), TEXT("Tile"));
    EXPECT_FALSE(Tile.bValue);
    EXPECT_EQ(Spawn.ButtonText.ToString(), TEXT("Spawn"));
    EXPECT_TRUE(Spawn.bValue);

    // A press is simulated with a copy of the button whose bValue holds the wanted state. The page
    // takes the new state from there instead of flipping the old one, so both directions are
    // tried.
    FDebugButtonData Pressed = Tile;
    Pressed.bValue = true;
    Page->OnDebugButtonPressed(Pressed);
    // The data is fetched again, since the earlier snapshot does not change with a press.
    EXPECT_TRUE(Page->GetDebugData().ListedButtonData.FindChecked(TEXT("Nav"))[0].Button.bValue);
    Pressed.bValue = false;
    Page->OnDebugButtonPressed(Pressed);
    EXPECT_FALSE(Page->GetDebugData().ListedButtonData.FindChecked(TEXT("Nav"))[0].Button.bValue);
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
}

TEST(EngineFunctionLibrary, BuildConfigurationsNameThemselvesAndOnlyTestCountsAsShippingOrTest)
{
    FTarnwickBuildInfo& Info = FTarnwickBuildInfo::Current();
    // Current gives a reference to the one shared record, so a copy is kept and written back. The
    // checks in the loop are EXPECT and not ASSERT, so a failure does not skip that step.
    const FTarnwickBuildInfo Saved = Info;
    struct FCase
    {
        ETarnwickBuildConfiguration Configuration;
        const TCHAR* Name;
        bool bShippingOrTest;
    };
    const FCase Cases[] = {
        {ETarnwickBuildConfiguration::Unknown, TEXT("Unknown"), false},    {ETarnwickBuildConfiguration::Debug, TEXT("Debug"), false},
        {ETarnwickBuildConfiguration::DebugGame, TEXT("DebugGame"), false}, {ETarnwickBuildConfiguration::Development, TEXT("Development"), false},
        {ETarnwickBuildConfiguration::Shipping, TEXT("Shipping"), false},  {ETarnwickBuildConfiguration::Test, TEXT("Test"), true},
    };
    for (const FCase& Case : Cases)
    {
        Info.Configuration = Case.Configuration;
        EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::GetBuildConfiguration(), Case.Configuration);
        EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::ToString(Case.Configuration), Case.Name);
        EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::IsShippingOrTest(), Case.bShippingOrTest) << Case.Name;
    }
    // 99 is no named configuration, and the answer is an empty text instead of a crash or a wrong
    // name.
    EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::ToString(static_cast<ETarnwickBuildConfiguration>(99)), TEXT(""));
    Info = Saved;
    // This build is no shipping build.
    EXPECT_FALSE(UTarnwickEngineBlueprintFunctionLibrary::IsShippingOrTest());
}

TEST(EngineFunctionLibrary, BranchNamesAndBuildTimesReadAsWritten)
{
    FTarnwickBuildInfo& Info = FTarnwickBuildInfo::Current();
    const FTarnwickBuildInfo Saved = Info;
    struct FCase
    {
        const TCHAR* Branch;
        const TCHAR* Short;
        const TCHAR* Full;
    };
    // The full name turns each plus into a slash, so ++Game+Main becomes //Game/Main, and the
    // short name is what follows the last slash. In ++Game+ nothing follows it, so the short form
    // falls back to the full one. A name without separators is the same in both forms.
    const FCase Cases[] = {
        {TEXT("++Game+Main"), TEXT("Main"), TEXT("//Game/Main")},
        {TEXT("Main"), TEXT("Main"), TEXT("Main")},
        {TEXT("++Game+"), TEXT("//Game/"), TEXT("//Game/")},
        {TEXT(""), TEXT(""), TEXT("")},
    };
    for (const FCase& Case : Cases)
    {
        Info.BranchName = Case.Branch;
        EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::GetBranchName(false), Case.Short) << Case.Branch;
        EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::GetBranchName(true), Case.Full) << Case.Branch;
    }
    Info.BuildDate = TEXT("Nov 11 2026");
    Info.BuildTime = TEXT("13:11:07");
    EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::GetBuildDate(), TEXT("Nov 11 2026"));
    EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::GetBuildDateAndTime(), TEXT("13:11:07 - Nov 11 2026"));
    Info.Changelist = 40213;
    EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::GetCurrentChangelist(), TEXT("40213"));
    // The saved record goes back first, because the last two checks are about the values this
    // build really carries.
    Info = Saved;
    EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::GetCurrentChangelist(), TEXT("0")) << "a build from a work tree";
    EXPECT_FALSE(UTarnwickEngineBlueprintFunctionLibrary::GetBuildDate().IsEmpty());
}

TEST(EngineFunctionLibrary, ClassAndAssetTypeLookupsAnswerNoneForNothing)
{
    EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::FindFirstClass(TEXT("")), nullptr);
    EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::FindFirstClass(TEXT("NoSuchClassAnywhere")), nullptr);
    // GetName gives the class name without the U prefix, and the lookup expects it in that form.
    UClass* Found = UTarnwickEngineBlueprintFunctionLibrary::FindFirstClass(UTwDebugLibraryRecipe::StaticClass()->GetName());
    EXPECT_EQ(Found, UTwDebugLibraryRecipe::StaticClass());

    EXPECT_FALSE(UTarnwickEngineBlueprintFunctionLibrary::GetPrimaryAssetType(nullptr).IsValid());
    UTwDebugLibraryRecipe* Recipe = NewObject<UTwDebugLibraryRecipe>(nullptr, TEXT("Stew"));
    // The type comes from the asset's own id, so it is Recipe and not the name of the class.
    EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::GetPrimaryAssetType(Recipe), FPrimaryAssetType(TEXT("Recipe")));
    // A plain object has no primary asset id: its class names the type.
    UTwDebugLibraryRecipe* Plain = Recipe;
    UObject* NotAnAsset = NewObject<UTarnwickDebugMenuFunctionLibrary>();
    EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::GetPrimaryAssetType(NotAnAsset), FPrimaryAssetType(NotAnAsset->GetClass()->GetFName()));
    // Plain and Recipe are the same object. Marking it leaves its memory readable but makes it
    // invalid, so the lookup must answer none although the same object had a type just before.
    Plain->MarkAsGarbage();
    EXPECT_FALSE(UTarnwickEngineBlueprintFunctionLibrary::GetPrimaryAssetType(Plain).IsValid());
}

TEST(EngineFunctionLibrary, ThePrimaryAssetIdHashIsTheSameOnEveryPeerAndIgnoresAsciiCase)
{
    const FPrimaryAssetId Recipe(FPrimaryAssetType(TEXT("CraftingRecipe")), FName(TEXT("abc")));
    // Both parts of the id differ from the first in letter case alone.
    const FPrimaryAssetId Shouted(FPrimaryAssetType(TEXT("craftingrecipe")), FName(TEXT("ABC")));
    // The literal pins the hash to the text. A hash built from name table indices could differ
    // between two processes, and peers could then not compare their values.
    EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::GetPrimaryAssetTypeHash(Recipe), 0xFACA2C6Cu);
    EXPECT_EQ(UTarnwickEngineBlueprintFunctionLibrary::GetPrimaryAssetTypeHash(Shouted), 0xFACA2C6Cu);
    // One changed letter in the name must change the hash, so the name counts as well as the type.
    EXPECT_NE(UTarnwickEngineBlueprintFunctionLibrary::GetPrimaryAssetTypeHash(FPrimaryAssetId(FPrimaryAssetType(TEXT("CraftingRecipe")), FName(TEXT("abd")))),
              0xFACA2C6Cu);
}

#include "ScriptHost.h"

// Records what a script hands back.
class UTwDebugLibraryScriptSink : public UObject
{
    DECLARE_CLASS(UTwDebugLibraryScriptSink, UObject)

public:
    UTwDebugLibraryScriptSink() = default;
    // The script turns each result into a string and hands it over here, so one ordered list can
    // be compared at the end.
    static void Take(const FString& Seen) { Taken.Add(Seen); }
    // The list is static and lasts beyond a single test, which is why the test empties it before
    // the script runs.
    static inline TArray<FString> Taken;
};
// The registration makes Take callable from scripts and gives its parameter a name.
IMPLEMENT_CLASS(UTwDebugLibraryScriptSink).Function("Take", &UTwDebugLibraryScriptSink::Take, FUNC_BlueprintCallable, {"Seen"});

TEST_F(FDebugLibraryGame, ScriptsCallTheDebugPerformanceAndEngineLibraries)
{
    UTwDebugLibraryScriptSink::Taken.Reset();
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    // Every reading of the clock is a millisecond later, so the script's timer has a duration.
    double Now = 0.0;
    // Start reads 0.001 and stop reads 0.002, so the timer holds 0.001 seconds, which is 1.00 ms.
    UTarnwickPerformanceDebugMenu::Clock = [&Now] { return Now += 0.001; };
    FScriptHost Host;
    // Skip takes index 0 and Fog index 1, which gives 1 of 2, and the one added section gives Page
    // 1. The script reads both back from its own Data, so the library must have changed that very
    // struct and not a copy.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("DebugLibraries"), TEXT("DebugLibraries.as"), R"(
        void main()
        {
            TarnwickPerformanceFunctionLibrary::StartTimer(FName("Plan"), FName("Script"));
            double Ms = TarnwickPerformanceFunctionLibrary::StopTimer(FName("Plan"), FName("Script"));
            TwDebugLibraryScriptSink::Take(Ms >= 0 ? "timed" : "untimed");
            TarnwickDebugFunctionLibrary::PrintKey("from a script", FName("ScriptKey"), 5.0, FColor());
            TwDebugLibraryScriptSink::Take(TarnwickEngineBlueprintFunctionLibrary::ToString(ETarnwickBuildConfiguration::Shipping));
            TwDebugLibraryScriptSink::Take(TarnwickDebugMenuFunctionLibrary::SanitizeFloatToText(2.5, 2).ToString());
            FTitleWithParagraph Section = TarnwickDebugMenuFunctionLibrary::GetTitleWithParagraph(FText("Title"));
            TwDebugLibraryScriptSink::Take(Section.Title.ToString());
            FDebugData Data;
            Data.Headline = FText("Page");
            TarnwickDebugMenuFunctionLibrary::AddButtonAsVoid(Data, FText("Skip"));
            FDebugButtonData Button = TarnwickDebugMenuFunctionLibrary::AddButtonAsToggle(Data, FText("Fog"), false);
            TarnwickDebugMenuFunctionLibrary::AddTitleWithParagraph(Data, Section);
            TwDebugLibraryScriptSink::Take(Button.bValue ? "on" : "off");
            TwDebugLibraryScriptSink::Take("" + Button.Id + " of " + Data.DebugButtons.length());
            TwDebugLibraryScriptSink::Take(Data.Headline.ToString() + " " + Data.TitlesWithParagraphs.length());
        }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("DebugLibraries"), TEXT("void main()")));
    EXPECT_EQ(UTwDebugLibraryScriptSink::Taken,
              (TArray<FString>{TEXT("timed"), TEXT("Shipping"), TEXT("2.50"), TEXT("Title"), TEXT("off"), TEXT("1 of 2"), TEXT("Page 1")}));
    // PrintKey was the script's one call that writes to the screen, so the list holds nothing
    // else.
    EXPECT_EQ(Screen(), TArray<FString>{TEXT("from a script")});
    // The script's start and stop reached one timer: it holds the millisecond between them.
    EXPECT_EQ(UTarnwickPerformanceDebugMenu::GetTimerText(TEXT("Plan"), TEXT("Script")), TOptional<FString>(FString(TEXT("1.00"))));
    // The clock is static and refers to the local Now, so it must not stay installed when the test
    // ends.
    UTarnwickPerformanceDebugMenu::Clock = nullptr;
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
}
