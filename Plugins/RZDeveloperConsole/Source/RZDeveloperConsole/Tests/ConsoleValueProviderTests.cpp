// Value providers: the group provider's options, the registry's check of refresh times, the player
// a provider sees while it is asked, script overrides, asset options and the value context.

#include "ConsoleTestRuns.h"
#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleGroups.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleResolution.h"
#include "RZ_ConsoleSuggestions.h"
#include "HAL/PlatformProcess.h"
#include "RZ_ConsoleValueProvider.h"
#include "ScriptHost.h"
#include "GameWorldTestFixture.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Remembers the player and world it saw while it was asked.
class UTwWatchingProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(UTwWatchingProvider, URZ_ConsoleValueProvider)

public:
    UTwWatchingProvider() { TypeId = TEXT("TwWatching"); }
    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override
    {
        // The player is read from the provider's own QueryPlayer, not from the Query argument, so
        // what gets recorded is the state that the caller sets up around this call.
        SeenPlayer = QueryPlayer.Get();
        SeenWorld = GetWorld();
        return {{TEXT("seen"), TEXT("Seen")}};
    }
    // Mutable because the override that records them is const. They are plain pointers used for
    // comparison after the call, and they keep nothing alive.
    mutable APlayerController* SeenPlayer = nullptr;
    mutable UWorld* SeenWorld = nullptr;
};
IMPLEMENT_CLASS(UTwWatchingProvider);

// Zero is the edge of the rule: it is finite but not positive, so a check that refused just
// negative or infinite times would let this class through.
class UTwBadRefreshProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(UTwBadRefreshProvider, URZ_ConsoleValueProvider)

public:
    UTwBadRefreshProvider()
    {
        TypeId = TEXT("TwBadRefresh");
        RefreshSeconds = 0.0f;
    }
};
IMPLEMENT_CLASS(UTwBadRefreshProvider);

// The accepted counterpart of the class above. Both go into the same registry build, which shows
// that refusing one provider does not stop another from being registered.
class UTwTimedProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(UTwTimedProvider, URZ_ConsoleValueProvider)

public:
    UTwTimedProvider()
    {
        TypeId = TEXT("TwTimed");
        RefreshSeconds = 2.5f;
    }
};
IMPLEMENT_CLASS(UTwTimedProvider);

// Counts how often it is asked; its answers stay until the line before the word changes.
class UTwCountingProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(UTwCountingProvider, URZ_ConsoleValueProvider)

public:
    UTwCountingProvider() { TypeId = TEXT("TwCounting"); }
    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override
    {
        // Counts real calls to the body, so an answer that the suggestions reuse from an earlier
        // call leaves the number unchanged.
        ++Calls;
        // The label is left empty on purpose of the checks below: the suggestion built from this
        // option is expected to show its value, "alpha", as the label.
        return {{TEXT("alpha"), FString()}};
    }
    // A test switches bPending on the registered instance. Complete still returns its option while
    // the flag is set, so pending and having an answer are independent here.
    bool IsPending(const FRZ_ConsoleValueContext& Query) const override { return bPending; }
    // Belongs to the instance, so the filtering subclass below keeps a count of its own even
    // though it inherits the counting body.
    mutable int32 Calls = 0;
    bool bPending = false;
};
IMPLEMENT_CLASS(UTwCountingProvider);

// Asked again at every change of the typed word.
class UTwFilteringProvider : public UTwCountingProvider
{
    DECLARE_CLASS(UTwFilteringProvider, UTwCountingProvider)

public:
    // The base constructor has already set TypeId to "TwCounting". It is replaced here so that the
    // two classes, which the fixture registers together, keep different ids.
    UTwFilteringProvider()
    {
        TypeId = TEXT("TwFiltering");
        bFilterByInput = true;
    }
};
IMPLEMENT_CLASS(UTwFilteringProvider);

// Offers options of every status.
class UTwStatusProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(UTwStatusProvider, URZ_ConsoleValueProvider)

public:
    UTwStatusProvider() { TypeId = TEXT("TwStatus"); }
    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override
    {
        // The first status says whether the value itself resolves, the second whether the place it
        // leads to does. The two are set separately because ranking treats them as separate keys.
        const auto Make = [](const TCHAR* Value, ERZ_ConsoleValueStatus Resolution, ERZ_ConsoleValueStatus Destination) {
            FRZ_ConsoleOption Option;
            Option.Value = Value;
            Option.Resolution = Resolution;
            Option.Destination = Destination;
            return Option;
        };
        using S = ERZ_ConsoleValueStatus;
        // The values are offered in alphabetical order, which differs from the ranked order that
        // the test expects. "c-resolved" and "resolved-late" carry equal statuses, and typing
        // "res" matches one in the middle and the other at its start, so the match alone can
        // decide between them.
        return {Make(TEXT("a-unknown"), S::Unknown, S::Unknown), Make(TEXT("b-missing"), S::Missing, S::Unknown),
                Make(TEXT("c-resolved"), S::Resolved, S::Unknown), Make(TEXT("d-nowhere"), S::Resolved, S::Missing),
                Make(TEXT("e-there"), S::Missing, S::Resolved), Make(TEXT("resolved-late"), S::Resolved, S::Unknown)};
    }
};
IMPLEMENT_CLASS(UTwStatusProvider);

class UTwProvidedCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwProvidedCheat, URZ_ConsoleCheat)

public:
    // Each argument has a different provider, so the position of the word being typed decides
    // which one is asked: the first word goes to the counting provider, the second to the
    // filtering one and the third to the status one.
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Provided"))
            ->Arg(TEXT("Thing"), URZ_ConsoleArgs::Custom(UTwCountingProvider::StaticClass()))
            ->Arg(TEXT("Other"), URZ_ConsoleArgs::Custom(UTwFilteringProvider::StaticClass()))
            ->Arg(TEXT("Status"), URZ_ConsoleArgs::Custom(UTwStatusProvider::StaticClass()))
            ->Local()
            ->ExecuteByName(TEXT("Run"));
    }
    // The body is empty because the tests type this command's line and read its suggestions; they
    // do not execute it. Its parameters still follow the three arguments in order, after the
    // context.
    void Run(URZ_ConsoleExecution* Context, const FString& Thing, const FString& Other, const FString& Status) {}
};
// The string "Run" is the one Define passes to ExecuteByName, so a rename has to change both
// places together with the method.
IMPLEMENT_CLASS(UTwProvidedCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Thing", "Other", "Status"});

namespace
{
TEST(TwConsoleGroupProvider, GroupsAreOfferedByTypeableNameOrByPosition)
{
    // The settings object is shared by the whole process, so its groups are copied here and put
    // back straight after the call. That happens before the first assertion, because a failing
    // ASSERT returns from the test at once and would leave these groups behind.
    const TArray<FRZ_ConsoleCommandGroup> Saved = URZ_ConsoleEditorSettings::Get()->CommandGroups;
    // Each entry is a different reason for a name to be usable or not: a duplicate that differs in
    // letter case, digits that would read as a position, an empty name, a space, a quote, and a
    // number too long for a position. "12" stands second, so it has to be offered as "2".
    URZ_ConsoleEditorSettings::Get()->CommandGroups = {
        {TEXT("Morning"), {TEXT("God")}},
        {TEXT("12"), {TEXT("a"), TEXT("b"), TEXT("c")}},
        {TEXT(""), {}},
        {TEXT("two words"), {TEXT("x")}},
        {TEXT("Quoted\"name"), {TEXT("x")}},
        {TEXT("morning"), {TEXT("y")}},
        {TEXT("1234567890"), {TEXT("z")}},
    };
    // An empty context is enough, since the options come from the settings and not from a player
    // or a typed word.
    const TArray<FRZ_ConsoleOption> Options = GetDefault<URZ_ConsoleGroupValueProvider>()->Complete(FRZ_ConsoleValueContext());
    URZ_ConsoleEditorSettings::Get()->CommandGroups = Saved;
    struct FWant
    {
        const TCHAR* Value;
        const TCHAR* Label;
        const TCHAR* Detail;
    } Wants[] = {
        // Another group shares the name (ignoring case): both go by their positions.
        {TEXT("1"), TEXT("Morning"), TEXT("Group 1 - 1 command")},
        {TEXT("2"), TEXT("12"), TEXT("Group 2 - 3 commands")},
        {TEXT("3"), TEXT("3"), TEXT("Group 3 - 0 commands")},
        {TEXT("4"), TEXT("two words"), TEXT("Group 4 - 1 command")},
        {TEXT("5"), TEXT("Quoted\"name"), TEXT("Group 5 - 1 command")},
        {TEXT("6"), TEXT("morning"), TEXT("Group 6 - 1 command")},
        // Ten digits are too many for a position: the name can be typed.
        {TEXT("1234567890"), TEXT("1234567890"), TEXT("Group 7 - 1 command")},
    };
    // This has to be an ASSERT: the loop below runs to Options.Num() and indexes Wants with the
    // same number, so a longer answer would read past the table.
    ASSERT_EQ(Options.Num(), static_cast<int32>(std::size(Wants)));
    for (int32 Index = 0; Index < Options.Num(); ++Index)
    {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Options[Index].Value, Wants[Index].Value);
        // The label keeps the group's readable name even where the value is a position. The
        // unnamed third group has nothing to show, so its label falls back to "3".
        EXPECT_EQ(Options[Index].Label, Wants[Index].Label);
        EXPECT_EQ(Options[Index].Detail, Wants[Index].Detail);
        EXPECT_EQ(Options[Index].Resolution, ERZ_ConsoleValueStatus::Unknown);
    }
    EXPECT_EQ(GetDefault<URZ_ConsoleGroupValueProvider>()->TypeId, FName(TEXT("CommandGroup")));
    // Compared as an optional, so an unset refresh time fails as well as a different number.
    EXPECT_EQ(GetDefault<URZ_ConsoleGroupValueProvider>()->RefreshSeconds, TOptional<float>(1.0f));
}

// A provider whose refresh time is not a positive finite number is refused with its reason; one with a
// good refresh time is registered.
TEST(TwConsoleValueProviders, TheRegistryRefusesAProviderWithABadRefreshTime)
{
    // This registry is built but not installed, so the test leaves no current registry to reset.
    const URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({UTwBadRefreshProvider::StaticClass(), UTwTimedProvider::StaticClass()});
    ASSERT_NE(Registry, nullptr);
    // A refused provider does not make the build fail as a whole: the registry exists, the lookup
    // for that class gives null, and the reason is left in Errors.
    EXPECT_EQ(Registry->FindProvider(UTwBadRefreshProvider::StaticClass()), nullptr);
    EXPECT_NE(Registry->FindProvider(UTwTimedProvider::StaticClass()), nullptr);
    // The class path ties the message to the provider that caused it. Matching just the end of the
    // error leaves room for a prefix in front of it.
    const FString Want = UTwBadRefreshProvider::StaticClass()->GetPathName() + TEXT(": RefreshSeconds must be positive and finite, or unset");
    EXPECT_TRUE(Registry->Errors.ContainsByPredicate([&](const FString& Error) { return Error.EndsWith(Want); })) << *FString::Join(Registry->Errors, TEXT("\n"));
}

// Adds nothing to its base; it gives the test below a suite name of its own and the base's World
// to spawn a player in.
class FTwProviderWorldTest : public FGameWorldTest
{
};

// While it is asked the provider sees the context's player and its world; before and after, nobody.
TEST_F(FTwProviderWorldTest, AProviderSeesTheAskingPlayerOnlyWhileItIsAsked)
{
    APlayerController* Player = World->SpawnActor<APlayerController>();
    ASSERT_NE(Player, nullptr);
    // A fresh instance rather than the class default object, because the call writes to its
    // mutable fields.
    UTwWatchingProvider* Provider = NewObject<UTwWatchingProvider>(GetTransientPackage());
    FRZ_ConsoleValueContext Query;
    Query.Player = Player;
    const TArray<FRZ_ConsoleOption> Options = Provider->Complete(Query);
    ASSERT_EQ(Options.Num(), 1);
    EXPECT_EQ(Options[0].Value, TEXT("seen"));
    // This asks the provider a second time and overwrites SeenPlayer and SeenWorld, so the next
    // two checks describe the shared path. The single option checked above came from the plain
    // one.
    EXPECT_EQ(Provider->CompleteShared(Query)->Num(), 1) << "the native body, shared";
    EXPECT_EQ(Provider->SeenPlayer, Player);
    EXPECT_EQ(Provider->SeenWorld, World);
    // The player has to be cleared once the call ends; otherwise a later GetWorld() on the
    // provider would still answer with the world of whoever asked last.
    EXPECT_EQ(Provider->QueryPlayer.Get(), nullptr);
    EXPECT_EQ(Provider->GetWorld(), nullptr);
}

// A script class overrides what a provider offers and how it checks a value.
// Scripts, the JSON converter and the transport see an option's fields in this order.
TEST(TwConsoleOption, TheOptionsFieldsAreReflectedInOrderWithTheirDefaults)
{
    TArray<FString> Names;
    for (TFieldIterator<FProperty> It(FRZ_ConsoleOption::StaticStruct()); It; ++It) Names.Add(It->GetName());
    // The whole list is compared, so a field that is added, removed, renamed or moved in the
    // struct fails here and this list has to be changed with it.
    const TArray<FString> Expected = {TEXT("Value"),      TEXT("Label"),       TEXT("Detail"),     TEXT("Icon"),
                                      TEXT("Provider"),   TEXT("Identity"),    TEXT("AssetPath"),  TEXT("Resolution"),
                                      TEXT("Destination"), TEXT("Status"),     TEXT("Origin"),     TEXT("ContextRevision")};
    EXPECT_EQ(Names, Expected);
    // A default option claims nothing: both statuses are Unknown, not Missing, so a provider that
    // leaves them alone does not mark its values as absent.
    const FRZ_ConsoleOption Option;
    EXPECT_EQ(Option.Resolution, ERZ_ConsoleValueStatus::Unknown);
    EXPECT_EQ(Option.Destination, ERZ_ConsoleValueStatus::Unknown);
    EXPECT_EQ(Option.Origin, ERZ_ConsoleOrigin::Unreal);
    EXPECT_EQ(Option.ContextRevision, 0);
}

TEST(TwConsoleValueProviders, AScriptProviderOffersAndChecksItsOwnValues)
{
    // Declared before the class and provider that come from it, so it is destroyed after the last
    // call into the script.
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Provider"), TEXT("Provider.as"), R"(
class UScriptColourProvider : URZ_ConsoleValueProvider
{
    array<FRZ_ConsoleOption>@ Complete(const FRZ_ConsoleValueContext&in Query) const override
    {
        array<FRZ_ConsoleOption> Options;
        FRZ_ConsoleOption Red;
        Red.Value = "red";
        Red.Detail = "for " + Query.Input;
        Red.ContextRevision = 7;
        Options.insertLast(Red);
        return Options;
    }
    FRZ_ConsoleValueResult ResolveValue(const FRZ_ConsoleValueContext&in Query, const FString&in Value) const override
    {
        FRZ_ConsoleValueResult Result;
        Result.bValid = Value == "red";
        Result.Value = Value;
        Result.Error = Result.bValid ? "" : "Only red is known.";
        return Result;
    }
}
)"));
    UClass* Class = Host.FindScriptClass(TEXT("UScriptColourProvider"));
    ASSERT_NE(Class, nullptr);
    // Held through the native base class, so the calls below take the same route as for a native
    // provider and have to reach the script's overrides from there.
    const URZ_ConsoleValueProvider* Provider = NewObject<URZ_ConsoleValueProvider>(GetTransientPackage(), Class);
    FRZ_ConsoleValueContext Query;
    // The script puts this word into the option's detail. Reading "for r" back shows that the
    // context went into the script and the option came out again.
    Query.Input = TEXT("r");
    const TArray<FRZ_ConsoleOption> Options = Provider->Complete(Query);
    ASSERT_EQ(Options.Num(), 1);
    EXPECT_EQ(Options[0].Value, TEXT("red"));
    EXPECT_EQ(Options[0].Detail, TEXT("for r"));
    // Seven differs from the field's default of 0, so it can only have been set by the script.
    EXPECT_EQ(Options[0].ContextRevision, 7);
    // The shared answer the console reads is the script's too.
    const TSharedRef<const TArray<FRZ_ConsoleOption>> Shared = Provider->CompleteShared(Query);
    ASSERT_EQ(Shared->Num(), 1);
    EXPECT_EQ((*Shared)[0].Detail, TEXT("for r"));
    EXPECT_TRUE(Provider->ResolveValue(Query, TEXT("red")).bValid);
    // The refused half of the script's rule: "blue" is not "red", so bValid is false and the
    // script's own message has to arrive unchanged.
    const FRZ_ConsoleValueResult Refused = Provider->ResolveValue(Query, TEXT("blue"));
    EXPECT_FALSE(Refused.bValid);
    EXPECT_EQ(Refused.Error, TEXT("Only red is known."));
}

// Asset options: one per primary asset in the asset manager's order, named by the asset, identified
// by the id; the loaded object is found and one not in memory is not loaded.
TEST(TwConsoleAssetValues, AssetsBecomeOptionsAndOnlyLoadedOnesAreFound)
{
    // Must be read before the install on the next line, after which a manager exists either way.
    // It decides at the end whether this test may uninstall the manager or has to leave one that
    // was there before.
    const bool bInstalled = !UAssetManager::IsInitialized();
    UAssetManager* Manager = UAssetManager::InstallAssetManager();
    ASSERT_NE(Manager, nullptr);
    // Package and object name together give the path "/Temp/TwConsoleAssets.Loaded", which the
    // first primary asset below points to.
    UObject* Loaded = NewObject<UObject>(CreatePackage(TEXT("/Temp/TwConsoleAssets")), TEXT("Loaded"));
    // Nothing else is set up to reference the object, so rooting keeps garbage collection from
    // taking it while the soft path has to find it. RemoveFromRoot at the end is the counterpart.
    Loaded->AddToRoot();
    const FPrimaryAssetType Type(TEXT("TwConsoleTestAsset"));
    ASSERT_TRUE(Manager->AddPrimaryAsset(FPrimaryAssetId(Type, TEXT("First")), FSoftObjectPath(TEXT("/Temp/TwConsoleAssets.Loaded"))));
    ASSERT_TRUE(Manager->AddPrimaryAsset(FPrimaryAssetId(Type, TEXT("Second")), FSoftObjectPath(TEXT("/Game/TwNowhere/Absent.Absent"))));

    const TArray<FRZ_ConsoleOption> Options = URZ_ConsoleAssetValues::Enumerate(Type);
    ASSERT_EQ(Options.Num(), 2);
    // The value is the object name at the end of the asset's path, not the primary asset name: the
    // id says "First", the option says "Loaded". The id goes into Detail and Identity instead.
    EXPECT_EQ(Options[0].Value, TEXT("Loaded"));
    EXPECT_EQ(Options[0].Label, TEXT("Loaded"));
    EXPECT_EQ(Options[0].Detail, TEXT("TwConsoleTestAsset:First"));
    EXPECT_EQ(Options[0].Identity, FName(TEXT("TwConsoleTestAsset:First")));
    EXPECT_EQ(Options[0].Resolution, ERZ_ConsoleValueStatus::Resolved);
    EXPECT_EQ(Options[0].Destination, ERZ_ConsoleValueStatus::Unknown);
    EXPECT_EQ(Options[1].Value, TEXT("Absent"));
    EXPECT_EQ(URZ_ConsoleAssetValues::LoadedObject(Options[0]), Loaded);
    EXPECT_EQ(URZ_ConsoleAssetValues::LoadedObject(Options[1]), nullptr);
    // Asked after LoadedObject, so it also shows that the lookup did not bring the object into
    // memory.
    EXPECT_EQ(FSoftObjectPath(TEXT("/Game/TwNowhere/Absent.Absent")).ResolveObject(), nullptr);
    // A default option names no asset and gives null, just as an unknown asset type gives an empty
    // list.
    EXPECT_EQ(URZ_ConsoleAssetValues::LoadedObject(FRZ_ConsoleOption()), nullptr);
    EXPECT_TRUE(URZ_ConsoleAssetValues::Enumerate(FPrimaryAssetType(TEXT("TwNoSuchType"))).IsEmpty());

    Loaded->RemoveFromRoot();
    if (bInstalled) UAssetManager::UninstallAssetManager();
}

// The context of an argument: its typed word, and the value of the argument it depends on (typed,
// else that argument's default; unset when the dependency names no earlier argument).
TEST(TwConsoleValueContext, TheContextCarriesTheTypedWordAndTheDependencysValue)
{
    URZ_ConsoleArgumentBuilder* Kind = NewObject<URZ_ConsoleArgumentBuilder>(GetTransientPackage());
    URZ_ConsoleArgumentBuilder* Name = NewObject<URZ_ConsoleArgumentBuilder>(GetTransientPackage());
    Name->DependsOn(TEXT("Kind"));
    // "Later" is the name given to this builder's own argument, at index 2. It does exist in the
    // command, but it does not come before the argument, so it cannot supply a value.
    URZ_ConsoleArgumentBuilder* Orphan = NewObject<URZ_ConsoleArgumentBuilder>(GetTransientPackage());
    Orphan->DependsOn(TEXT("Later"));
    FRZ_ConsoleCommandLookup Lookup;
    Lookup.DisplayName = TEXT("tw.Test.Pick");
    Lookup.Arguments.SetNum(3);
    Lookup.Arguments[0].Name = TEXT("Kind");
    // Used when the line has no word for Kind; a typed word takes precedence over it.
    Lookup.Arguments[0].DefaultValue = FString(TEXT("tree"));
    Lookup.Arguments[0].Builder = Kind;
    Lookup.Arguments[1].Name = TEXT("Name");
    Lookup.Arguments[1].Builder = Name;
    Lookup.Arguments[2].Name = TEXT("Later");
    Lookup.Arguments[2].Builder = Orphan;

    // The last number is the argument's index, without the command name. For "tw.Test.Pick rock
    // gra", index 1 is "gra", and Kind at index 0 supplies "rock".
    const FRZ_ConsoleValueContext Typed = RZ_Console::BuildValueContext(nullptr, Lookup, RZ_Console::Tokenize(TEXT("tw.Test.Pick rock gra")), 1);
    EXPECT_EQ(Typed.Input, TEXT("gra"));
    EXPECT_EQ(Typed.DependencyValue, TOptional<FString>(FString(TEXT("rock"))));
    // With no words after the command the input is empty, not an error, and the dependency falls
    // back to Kind's default, "tree".
    const FRZ_ConsoleValueContext Defaulted = RZ_Console::BuildValueContext(nullptr, Lookup, RZ_Console::Tokenize(TEXT("tw.Test.Pick")), 1);
    EXPECT_EQ(Defaulted.Input, TEXT(""));
    EXPECT_EQ(Defaulted.DependencyValue, TOptional<FString>(FString(TEXT("tree"))));
    // All three words are typed, so the value is unset because of the order of the arguments and
    // not because a word is absent.
    const FRZ_ConsoleValueContext Orphaned = RZ_Console::BuildValueContext(nullptr, Lookup, RZ_Console::Tokenize(TEXT("tw.Test.Pick a b c")), 2);
    EXPECT_EQ(Orphaned.Input, TEXT("c"));
    EXPECT_FALSE(Orphaned.DependencyValue.IsSet());
    // Kind declares no dependency, which also leaves the value unset rather than set to an empty
    // string.
    EXPECT_FALSE(RZ_Console::BuildValueContext(nullptr, Lookup, RZ_Console::Tokenize(TEXT("tw.Test.Pick")), 0).DependencyValue.IsSet());
}
}

namespace
{
class FTwSuggestionCacheTest : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        // Typing a line hands the suggestions no registry, so the one holding the test's command
        // and providers has to be installed before the first line is typed.
        Registry = URZ_ConsoleRegistry::Install(
            URZ_ConsoleRegistry::BuildFrom({UTwCountingProvider::StaticClass(), UTwFilteringProvider::StaticClass(), UTwStatusProvider::StaticClass(),
                                            UTwProvidedCheat::StaticClass()}));
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        // These are the registry's own instances, the ones that are asked while typing. Counters
        // and flags on a separately created provider would not show or change anything.
        Counting = Cast<UTwCountingProvider>(Registry->FindProvider(UTwCountingProvider::StaticClass()));
        Filtering = Cast<UTwFilteringProvider>(Registry->FindProvider(UTwFilteringProvider::StaticClass()));
        ASSERT_NE(Counting, nullptr);
        ASSERT_NE(Filtering, nullptr);
        Player = World->SpawnActor<APlayerController>();
        ASSERT_NE(Player, nullptr);
    }
    void TearDown() override
    {
        // Undoes the install before the base takes its world down, in the reverse order of SetUp.
        // Counting and Filtering came from this registry and are not used afterwards.
        URZ_ConsoleRegistry::Reset();
        FGameWorldTest::TearDown();
    }
    // The caret is put at the end of the line, so the last word is the one being completed; a
    // trailing space starts a new, empty word.
    void Type(const TCHAR* Line) { Suggestions.Update(Player, World, Line, FCString::Strlen(Line), false); }

    URZ_ConsoleRegistry* Registry = nullptr;
    UTwCountingProvider* Counting = nullptr;
    UTwFilteringProvider* Filtering = nullptr;
    APlayerController* Player = nullptr;
    FRZ_ConsoleSuggestions Suggestions;
};

// A provider is asked once for the line before the word and again when that changes; one that
// filters by the typed word is asked at every change of it; forgetting the values asks again.
TEST_F(FTwSuggestionCacheTest, ProvidersAreAskedWhenTheirAnswerCanHaveChanged)
{
    // The text before the word is "tw.Test.Provided " in all three lines. The first line asks the
    // provider and the other two reuse that answer, which leaves one call.
    Type(TEXT("tw.Test.Provided a"));
    Type(TEXT("tw.Test.Provided al"));
    Type(TEXT("tw.Test.Provided alp"));
    EXPECT_EQ(Counting->Calls, 1);
    ASSERT_GE(Suggestions.GetSuggestionCount(), 1);
    EXPECT_EQ(Suggestions.GetSuggestion(0).Value, TEXT("alpha"));
    EXPECT_EQ(Suggestions.GetSuggestion(0).Label, TEXT("alpha"));
    EXPECT_EQ(Suggestions.GetSuggestion(0).Provider.Get(), UTwCountingProvider::StaticClass());

    // Now the second word is typed. "b" and "be" each ask the filtering provider, and the repeated
    // "be" does not, so it counts 2. The first word's provider is not asked again.
    Type(TEXT("tw.Test.Provided alpha b"));
    Type(TEXT("tw.Test.Provided alpha be"));
    Type(TEXT("tw.Test.Provided alpha be"));
    EXPECT_EQ(Filtering->Calls, 2);
    EXPECT_EQ(Counting->Calls, 1);

    Suggestions.ForgetValues();
    Type(TEXT("tw.Test.Provided al"));
    EXPECT_EQ(Counting->Calls, 2);
    EXPECT_FALSE(Suggestions.WasProviderPending());
    Counting->bPending = true;
    // Setting the flag is not enough, because the remembered answer would be reused and the
    // provider not asked. Forgetting first makes the next line reach it.
    Suggestions.ForgetValues();
    Type(TEXT("tw.Test.Provided al"));
    EXPECT_TRUE(Suggestions.WasProviderPending());
}

// A refresh time lets the answer go once it has passed.
TEST_F(FTwSuggestionCacheTest, AnAnswerIsAskedForAgainOnceItsRefreshTimeHasPassed)
{
    // Changed on the registered instance for this test; the fixture builds a new registry for the
    // next one.
    Counting->RefreshSeconds = 0.02f;
    Type(TEXT("tw.Test.Provided a"));
    Type(TEXT("tw.Test.Provided al"));
    // A slow machine may let 20 milliseconds pass between the two lines above, giving 2 calls
    // instead of 1. The count is therefore noted here and compared as Early + 1, not as a fixed
    // number.
    const int32 Early = Counting->Calls;
    FPlatformProcess::Sleep(0.05f);
    Type(TEXT("tw.Test.Provided alp"));
    EXPECT_EQ(Counting->Calls, Early + 1);
    EXPECT_GE(Early, 1);
}
}

namespace
{
// Values rank by where they lead (found, unknown, missing), then by whether they resolve, then by
// how they match the typed word.
TEST_F(FTwSuggestionCacheTest, ValuesRankByTheirStatusesBeforeTheirMatch)
{
    const auto Rows = [this] {
        TArray<FString> Values;
        for (int32 Row = 0; Row < Suggestions.GetSuggestionCount(); ++Row) Values.Add(Suggestions.GetSuggestion(Row).Value);
        return Values;
    };
    // The trailing space asks for the third argument with nothing typed, so all six values stay
    // and the statuses alone rank them. "e-there" leads because its destination is found, although
    // it does not resolve itself, and "d-nowhere" comes last although it does. The four with an
    // unknown destination are ordered by their own resolution: resolved, unknown, missing.
    Type(TEXT("tw.Test.Provided a b "));
    EXPECT_EQ(Rows(), (TArray<FString>{TEXT("e-there"), TEXT("c-resolved"), TEXT("resolved-late"), TEXT("a-unknown"), TEXT("b-missing"), TEXT("d-nowhere")}));
    // Among equal statuses the prefix match comes before the substring match.
    Type(TEXT("tw.Test.Provided a b res"));
    EXPECT_EQ(Rows(), (TArray<FString>{TEXT("resolved-late"), TEXT("c-resolved")}));
}
}
