// The kit's values: paths from the local player to a settings object's functions and properties, the
// discrete kinds (string list, on/off, enumeration, integers), the slider with its range, steps,
// limits and formats, store initial / reset / restore, edit dependencies, the primary-player
// condition and actions.

#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameSettingAction.h"
#include "GameSettingDataSource.h"
#include "GameSettingValueDiscreteDynamic.h"
#include "GameSettingValueScalar.h"
#include "TempSavedFolder.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// The enumerators count from 0, so Calm is 0, Brisk 1 and Wild 2. The integer target test relies
// on these numbers, and on Wild being the same 2 that Level starts with.
enum class ETwKitMode : uint8
{
    Calm,
    Brisk,
    Wild,
};
DECLARE_ENUM(ETwKitMode)
IMPLEMENT_ENUM(ETwKitMode).Value("Calm", ETwKitMode::Calm).Value("Brisk", ETwKitMode::Brisk).Value("Wild", ETwKitMode::Wild);

// A settings object as the game's are: getters and setters, and a property written directly.
class UTwKitSettings : public UObject
{
    DECLARE_CLASS(UTwKitSettings, UObject)

public:
    UTwKitSettings() = default;
    bool GetFlag() const { return bFlag; }
    // Each one-value setter counts in Writes, so a test can tell that no setter ran even where the
    // value would look the same. Direct writes to a property, and SetPair, are not counted.
    void SetFlag(bool Value) { bFlag = Value; ++Writes; }
    int32 GetLevel() const { return Level; }
    void SetLevel(int32 Value) { Level = Value; ++Writes; }
    double GetAmount() const { return Amount; }
    void SetAmount(double Value) { Amount = Value; ++Writes; }
    ETwKitMode GetMode() const { return Mode; }
    void SetMode(ETwKitMode Value) { Mode = Value; ++Writes; }
    // This function and SetPair have shapes a path cannot use: a getter that needs an argument,
    // and a setter that takes two.
    int32 GetScaled(int32 Factor) const { return Level * Factor; }
    void SetPair(int32 A, int32 B) { Level = A + B; }

    // The tests expect these starting values literally: "2" for Level, "Brisk" for Mode and "Low"
    // for Suffix, both as first readings and as what a refused write must leave behind.
    bool bFlag = false;
    int32 Level = 2;
    double Amount = 0.5;
    ETwKitMode Mode = ETwKitMode::Brisk;
    FString Suffix = TEXT("Low");
    int32 Writes = 0;
};
// Level can be reached as a property and through its functions, Suffix only as a property, and the
// flag, the amount and the mode only through functions. A path finds its target by the names given
// here, so renaming one breaks the paths that spell it.
IMPLEMENT_CLASS(UTwKitSettings)
    .Property("Suffix", &ThisClass::Suffix)
    .Property("Level", &ThisClass::Level)
    .Function("GetFlag", &ThisClass::GetFlag, FUNC_None)
    .Function("SetFlag", &ThisClass::SetFlag, FUNC_None, {"Value"})
    .Function("GetLevel", &ThisClass::GetLevel, FUNC_None)
    .Function("SetLevel", &ThisClass::SetLevel, FUNC_None, {"Value"})
    .Function("GetAmount", &ThisClass::GetAmount, FUNC_None)
    .Function("SetAmount", &ThisClass::SetAmount, FUNC_None, {"Value"})
    .Function("GetMode", &ThisClass::GetMode, FUNC_None)
    .Function("SetMode", &ThisClass::SetMode, FUNC_None, {"Value"})
    .Function("GetScaled", &ThisClass::GetScaled, FUNC_None, {"Factor"})
    .Function("SetPair", &ThisClass::SetPair, FUNC_None, {"A", "B"});

// A local player that hands out its settings object by a function, and one that has none.
class UTwKitLocalPlayer : public ULocalPlayer
{
    DECLARE_CLASS(UTwKitLocalPlayer, ULocalPlayer)

public:
    UTwKitLocalPlayer() = default;
    // The object is made on the first call and kept, so repeated path lookups reach the same one.
    // A test may put another object into Settings, and paths then lead to that one.
    UTwKitSettings* GetKitSettings() const
    {
        if (!Settings) Settings = NewObject<UTwKitSettings>(const_cast<UTwKitLocalPlayer*>(this));
        return Settings;
    }
    // The function is found and can be called but gives no object, which tests a path that breaks
    // halfway rather than at a missing name.
    UTwKitSettings* GetNoSettings() const { return nullptr; }

    mutable TObjectPtr<UTwKitSettings> Settings;
};
IMPLEMENT_CLASS(UTwKitLocalPlayer)
    .Property("Settings", &ThisClass::Settings, CPF_Transient)
    .Function("GetKitSettings", &ThisClass::GetKitSettings, FUNC_None)
    .Function("GetNoSettings", &ThisClass::GetNoSettings, FUNC_None);

namespace
{
std::string SavedPrefix()
{
    // The process id gives test processes that run side by side different prefixes.
    return "tw-game-setting-values-" + std::to_string(getpid());
}

TSharedRef<FGameSettingDataSource> KitPath(const TCHAR* Name)
{
    // Two steps: GetKitSettings is called on the local player, then Name is looked up on the
    // object it returns. The same helper serves getters, setters and plain properties.
    return MakeSettingPath({TEXT("GetKitSettings"), Name});
}

struct FHeardChange
{
    FName DevName;
    EGameSettingChangeReason Reason;
    bool operator==(const FHeardChange&) const = default;
};

// The changes heard, readable in a failure: "Mode:Change Flag:DependencyChanged".
std::string Describe(const TArray<FHeardChange>& Changes)
{
    // Indexed by the number of the reason, so the texts must stand in the order of the
    // enumerators, and a new reason needs its text here.
    static const char* const Reasons[] = {"Change", "DependencyChanged", "ResetToDefault", "RestoreToInitial"};
    std::string Out;
    // Each entry ends in a space, the last one too. That does no harm because the tests build the
    // expected text with the same function.
    for (const FHeardChange& Change : Changes) Out += std::string(TCHAR_TO_UTF8(*Change.DevName.ToString())) + ":" + Reasons[static_cast<int32>(Change.Reason)] + " ";
    return Out;
}

// The same, in name order: listeners of one event hear it in no promised order.
std::string DescribeUnordered(TArray<FHeardChange> Changes)
{
    // The array was passed by value, so sorting leaves the test's own record in the order heard.
    // LexicalLess compares the letters of the names, so an expected list has to be written
    // alphabetically, Flag before Mode.
    Changes.Sort([](const FHeardChange& A, const FHeardChange& B) { return A.DevName.LexicalLess(B.DevName); });
    return Describe(Changes);
}

// A running engine with two local players of the kit's class, each with its own settings object.
struct FGameSettingValuesTest : ::testing::Test
{
    void SetUp() override
    {
        // The engine has to run first, since the players below are created in its game instance.
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        for (int32 Id = 0; Id < 2; ++Id)
        {
            FString Error;
            // Passing the kit's class is what makes the static_cast below valid. Player 0 is
            // created first and is the one the primary-player test expects to be primary.
            ULocalPlayer* Made = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), Id, Error, true, UTwKitLocalPlayer::StaticClass());
            ASSERT_NE(Made, nullptr) << *Error;
            Players.Add(static_cast<UTwKitLocalPlayer*>(Made));
        }
        // A shortcut to the first player's object as it is now. It does not follow when a test
        // assigns Players[0]->Settings, so such a test has to use its own pointer.
        Settings = Players[0]->GetKitSettings();
    }
    void TearDown() override { Loop.Exit(); }

    template <typename T>
    T* Make(const TCHAR* DevName, int32 PlayerIndex = 0)
    {
        T* Setting = NewObject<T>(Loop.GetGameInstance());
        Setting->SetDevName(FName(DevName));
        // Listening starts before the setting is initialised, so an event raised during
        // initialising would land in Heard as well. The exact lists the tests compare therefore
        // also show that initialising tells no change.
        Setting->OnSettingChangedEvent.AddLambda([this](UGameSetting* Changed, EGameSettingChangeReason Reason) { Heard.Add({Changed->GetDevName(), Reason}); });
        // Initialising waits until InitializeAll, because it reads the initial value through a
        // getter that the test sets only after this call returns.
        Pending.Add({Setting, PlayerIndex});
        return Setting;
    }
    // Initialises every setting made so far (after its paths and options are set).
    void InitializeAll()
    {
        for (const auto& [Setting, PlayerIndex] : Pending) Setting->Initialize(Players[PlayerIndex]);
        // Emptied so that a later call initialises only the settings made since.
        Pending.Reset();
    }

    // Declared before the loop, so it is constructed first and destroyed last; the engine's whole
    // life falls within that of the folder.
    FTempSavedFolder Saved{SavedPrefix().c_str()};
    FEngineLoop Loop;
    TArray<UTwKitLocalPlayer*> Players;
    UTwKitSettings* Settings = nullptr;
    TArray<FHeardChange> Heard;
    TArray<std::pair<UGameSetting*, int32>> Pending;
};

TEST_F(FGameSettingValuesTest, PathsReadAndWriteFunctionsAndPropertiesAndRefuseWhatTheyCannotReach)
{
    // One row per path. Write is null when no write is tried, and Read is null when the read has
    // to fail; the two directions are judged separately, since a setter cannot be read and a
    // getter cannot be written.
    struct FCase
    {
        TArray<FString> Path;
        const TCHAR* Write;
        bool bReads;
        const TCHAR* Read;
        bool bWrites;
    };
    // The rows give path, text to write, whether it reads, the text read and whether it writes.
    // The Level property with "x" shows both halves: it reads "2", yet refuses a text that is no
    // number.
    const FCase Cases[] = {
        {{TEXT("GetKitSettings"), TEXT("GetLevel")}, nullptr, true, TEXT("2"), false},
        {{TEXT("GetKitSettings"), TEXT("SetLevel")}, TEXT("7"), false, nullptr, true},
        {{TEXT("GetKitSettings"), TEXT("Suffix")}, TEXT("High"), true, TEXT("Low"), true},
        {{TEXT("GetKitSettings"), TEXT("GetMode")}, nullptr, true, TEXT("Brisk"), false},
        {{TEXT("GetKitSettings"), TEXT("SetMode")}, TEXT("Wild"), false, nullptr, true},
        {{TEXT("GetKitSettings"), TEXT("SetFlag")}, TEXT("true"), false, nullptr, true},
        // Texts that are no value of the parameter.
        {{TEXT("GetKitSettings"), TEXT("SetLevel")}, TEXT("7 apples"), false, nullptr, false},
        {{TEXT("GetKitSettings"), TEXT("SetMode")}, TEXT("Sleepy"), false, nullptr, false},
        {{TEXT("GetKitSettings"), TEXT("SetFlag")}, TEXT("maybe"), false, nullptr, false},
        {{TEXT("GetKitSettings"), TEXT("Level")}, TEXT("x"), true, TEXT("2"), false},
        // Functions of the wrong shape, names that are not there, an object that is null, no path.
        {{TEXT("GetKitSettings"), TEXT("GetScaled")}, TEXT("3"), false, nullptr, false},
        {{TEXT("GetKitSettings"), TEXT("SetPair")}, TEXT("3"), false, nullptr, false},
        {{TEXT("GetKitSettings"), TEXT("GetMissing")}, TEXT("3"), false, nullptr, false},
        {{TEXT("GetNoSettings"), TEXT("GetLevel")}, TEXT("3"), false, nullptr, false},
        {{TEXT("GetMissingSettings"), TEXT("GetLevel")}, TEXT("3"), false, nullptr, false},
        {{}, TEXT("3"), false, nullptr, false},
    };
    for (const FCase& Case : Cases)
    {
        const FString Name = FString::Join(Case.Path, TEXT("."));
        FGameSettingDataSourceDynamic Source(Case.Path);
        // A new object for each row, swapped in under the player, so that a write in one row
        // cannot change what the next one reads.
        UTwKitSettings* Fresh = NewObject<UTwKitSettings>(Players[0]);
        Players[0]->Settings = Fresh;
        // A marker that no path yields: if it is still there after a failed read, the source left
        // the output alone.
        FString Read = TEXT("untouched");
        EXPECT_EQ(Source.GetValueAsString(Players[0], Read), Case.bReads) << *Name;
        EXPECT_EQ(Read, Case.bReads ? FString(Case.Read) : FString(TEXT("untouched"))) << *Name;
        if (Case.Write)
        {
            EXPECT_EQ(Source.SetValue(Players[0], Case.Write), Case.bWrites) << *Name;
        }
        // A refused write must not happen in part. If SetPair were called with 3 and an empty
        // second argument, for example, Level would become 3 instead of staying 2. Rows without a
        // write pass through here too.
        if (!Case.bWrites)
        {
            EXPECT_EQ(Fresh->Level, 2) << *Name;
            EXPECT_EQ(Fresh->Mode, ETwKitMode::Brisk) << *Name;
            EXPECT_FALSE(Fresh->bFlag) << *Name;
            EXPECT_EQ(Fresh->Suffix, TEXT("Low")) << *Name;
        }
    }
    // The written values landed where their paths lead.
    UTwKitSettings* Target = NewObject<UTwKitSettings>(Players[0]);
    // The loop checked only the answer of a successful write. These four go to one object, which
    // is then inspected field by field.
    Players[0]->Settings = Target;
    EXPECT_TRUE(FGameSettingDataSourceDynamic({TEXT("GetKitSettings"), TEXT("SetLevel")}).SetValue(Players[0], TEXT("7")));
    EXPECT_TRUE(FGameSettingDataSourceDynamic({TEXT("GetKitSettings"), TEXT("Suffix")}).SetValue(Players[0], TEXT("High")));
    EXPECT_TRUE(FGameSettingDataSourceDynamic({TEXT("GetKitSettings"), TEXT("SetMode")}).SetValue(Players[0], TEXT("Wild")));
    EXPECT_TRUE(FGameSettingDataSourceDynamic({TEXT("GetKitSettings"), TEXT("SetFlag")}).SetValue(Players[0], TEXT("true")));
    EXPECT_EQ(Target->Level, 7);
    EXPECT_EQ(Target->Suffix, TEXT("High"));
    EXPECT_EQ(Target->Mode, ETwKitMode::Wild);
    EXPECT_TRUE(Target->bFlag);
    // Resolve asks only whether the last name is there.
    EXPECT_TRUE(FGameSettingDataSourceDynamic({TEXT("GetKitSettings"), TEXT("SetLevel")}).Resolve(Players[0]));
    EXPECT_FALSE(FGameSettingDataSourceDynamic({TEXT("GetKitSettings"), TEXT("GetMissing")}).Resolve(Players[0]));
    // Resolve still has to walk the path to reach the last name, so it fails when an object on the
    // way is null, just as it does below without a player.
    EXPECT_FALSE(FGameSettingDataSourceDynamic({TEXT("GetNoSettings"), TEXT("GetLevel")}).Resolve(Players[0]));
    EXPECT_FALSE(FGameSettingDataSourceDynamic({TEXT("GetKitSettings"), TEXT("GetLevel")}).Resolve(nullptr));
}

TEST_F(FGameSettingValuesTest, AStringListChoosesByIndexAndStoresResetsAndRestores)
{
    UGameSettingValueDiscreteDynamic* Suffix = Make<UGameSettingValueDiscreteDynamic>(TEXT("Suffix"));
    Suffix->SetDynamicGetter(KitPath(TEXT("Suffix")));
    Suffix->SetDynamicSetter(KitPath(TEXT("Suffix")));
    Suffix->AddDynamicOption(TEXT("Low"), FText::FromString(TEXT("Low quality")));
    Suffix->AddDynamicOption(TEXT("High"), FText::FromString(TEXT("High quality")));
    // The value is already offered, so this adds neither an entry nor a text: three options
    // remain, and index 1 still shows "High quality".
    Suffix->AddDynamicOption(TEXT("High"), FText::FromString(TEXT("twice")));
    Suffix->AddDynamicOption(TEXT("Max"), FText::FromString(TEXT("Most")));
    Suffix->SetDefaultValueFromString(TEXT("Max"));
    // From here on the initial value is "Low", read through the getter; RestoreToInitial below
    // brings it back.
    InitializeAll();

    ASSERT_EQ(Suffix->GetDiscreteOptions().Num(), 3);
    EXPECT_EQ(Suffix->GetDiscreteOptions()[1].ToString(), TEXT("High quality"));
    EXPECT_EQ(Suffix->GetDiscreteOptionIndex(), 0);
    EXPECT_EQ(Suffix->GetDiscreteOptionDefaultIndex(), 2);

    Suffix->SetDiscreteOptionByIndex(1);
    EXPECT_EQ(Settings->Suffix, TEXT("High"));
    EXPECT_EQ(Suffix->GetDiscreteOptionIndex(), 1);
    // The valid indexes are 0 to 2, so these are the nearest ones outside on both sides. They
    // write nothing and, as the list of heard changes shows, tell nothing.
    for (const int32 Outside : {-1, 3}) Suffix->SetDiscreteOptionByIndex(Outside);
    EXPECT_EQ(Settings->Suffix, TEXT("High"));

    Suffix->ResetToDefault();
    EXPECT_EQ(Settings->Suffix, TEXT("Max"));
    Suffix->RestoreToInitial();
    EXPECT_EQ(Settings->Suffix, TEXT("Low"));
    // Written behind the setting's back. The index is worked out from a fresh reading, so it
    // becomes INDEX_NONE at once, although no event was raised.
    Settings->Suffix = TEXT("Unknown");
    EXPECT_EQ(Suffix->GetDiscreteOptionIndex(), INDEX_NONE);

    const FName Dev("Suffix");
    // Just the three successful writes are told, each with its own reason; the indexes outside and
    // the direct write leave no entry.
    EXPECT_EQ(Describe(Heard), Describe(TArray<FHeardChange>{{Dev, EGameSettingChangeReason::Change},
                                           {Dev, EGameSettingChangeReason::ResetToDefault},
                                           {Dev, EGameSettingChangeReason::RestoreToInitial}}));

    // The later options move up: "High" goes from index 1 to 0 and takes its text along, so an
    // index kept from before a removal no longer fits.
    Suffix->RemoveDynamicOption(TEXT("Low"));
    EXPECT_FALSE(Suffix->HasDynamicOption(TEXT("Low")));
    EXPECT_EQ(Suffix->GetDiscreteOptions()[0].ToString(), TEXT("High quality"));
}

TEST_F(FGameSettingValuesTest, OnOffEnumerationAndNumberKindsMatchTheValueTheGetterReads)
{
    UGameSettingValueDiscreteDynamic_Bool* Flag = Make<UGameSettingValueDiscreteDynamic_Bool>(TEXT("Flag"));
    Flag->SetDynamicGetter(KitPath(TEXT("GetFlag")));
    Flag->SetDynamicSetter(KitPath(TEXT("SetFlag")));
    // The order of these two calls does not decide the order of the options: "false" stays at
    // index 0 and "true" at 1, as checked below.
    Flag->SetTrueText(FText::FromString(TEXT("On")));
    Flag->SetFalseText(FText::FromString(TEXT("Off")));
    Flag->SetDefaultValue(true);
    UGameSettingValueDiscreteDynamic_Enum* Mode = Make<UGameSettingValueDiscreteDynamic_Enum>(TEXT("Mode"));
    Mode->SetDynamicGetter(KitPath(TEXT("GetMode")));
    Mode->SetDynamicSetter(KitPath(TEXT("SetMode")));
    // Brisk is left out on purpose. It is the mode the settings object starts with, so the value
    // begins as one the list does not offer.
    Mode->AddEnumOption(ETwKitMode::Calm, FText::FromString(TEXT("Calm")));
    Mode->AddEnumOption(ETwKitMode::Wild, FText::FromString(TEXT("Wild")));
    Mode->SetDefaultValue(ETwKitMode::Calm);
    UGameSettingValueDiscreteDynamic_Number* Level = Make<UGameSettingValueDiscreteDynamic_Number>(TEXT("Level"));
    Level->SetDynamicGetter(KitPath(TEXT("GetLevel")));
    Level->SetDynamicSetter(KitPath(TEXT("SetLevel")));
    for (const int32 Option : {1, 2, 3}) Level->AddOption(Option, FText::AsNumber(Option));
    InitializeAll();

    ASSERT_EQ(Flag->GetDiscreteOptions().Num(), 2);
    EXPECT_EQ(Flag->GetDiscreteOptions()[0].ToString(), TEXT("Off"));
    EXPECT_EQ(Flag->GetDiscreteOptions()[1].ToString(), TEXT("On"));
    EXPECT_EQ(Flag->GetDiscreteOptionIndex(), 0);
    EXPECT_EQ(Flag->GetDiscreteOptionDefaultIndex(), 1);
    Flag->SetDiscreteOptionByIndex(1);
    EXPECT_TRUE(Settings->bFlag);
    EXPECT_TRUE(Flag->GetValue());
    Flag->SetValue(false);
    EXPECT_FALSE(Settings->bFlag);

    EXPECT_EQ(Mode->GetDynamicOptions(), (TArray<FString>{TEXT("Calm"), TEXT("Wild")}));
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), INDEX_NONE) << "Brisk is not offered";
    // GetValue turns the text into an enumerator without looking at the options, so it finds Brisk
    // where the index finds nothing.
    EXPECT_EQ(Mode->GetValue<ETwKitMode>(), ETwKitMode::Brisk);
    // An index counts the offered options, not the enumerators: Wild is option 1 here although its
    // number is 2.
    Mode->SetDiscreteOptionByIndex(1);
    EXPECT_EQ(Settings->Mode, ETwKitMode::Wild);
    Mode->ResetToDefault();
    EXPECT_EQ(Settings->Mode, ETwKitMode::Calm);
    // The initial value is kept as a text and not as an index, so Brisk can be restored even
    // though it is no option.
    Mode->RestoreToInitial();
    EXPECT_EQ(Settings->Mode, ETwKitMode::Brisk);

    // Level holds 2 and the options start at 1, so the index is one less than the value.
    EXPECT_EQ(Level->GetDiscreteOptionIndex(), 1);
    Level->SetDiscreteOptionByIndex(2);
    EXPECT_EQ(Settings->Level, 3);
    EXPECT_EQ(Level->GetValue(), 3);
    EXPECT_EQ(Level->GetDiscreteOptionDefaultIndex(), INDEX_NONE);
    Level->ResetToDefault();
    EXPECT_EQ(Settings->Level, 3) << "a list without a default is not reset";
}

// A setting object may take an enumeration as its number (an integer setter, an integer getter):
// the enumeration's options then write and read the enumerators' values.
TEST_F(FGameSettingValuesTest, AnEnumerationOnAnIntegerTargetWritesAndReadsTheEnumeratorsValues)
{
    UGameSettingValueDiscreteDynamic_Enum* Mode = Make<UGameSettingValueDiscreteDynamic_Enum>(TEXT("Mode"));
    Mode->SetDynamicGetter(KitPath(TEXT("GetLevel")));
    Mode->SetDynamicSetter(KitPath(TEXT("SetLevel")));
    Mode->AddEnumOption(ETwKitMode::Calm, FText::FromString(TEXT("Calm")));
    Mode->AddEnumOption(ETwKitMode::Wild, FText::FromString(TEXT("Wild")));
    Mode->SetDefaultValue(ETwKitMode::Wild);
    InitializeAll();

    ASSERT_EQ(Settings->Level, 2);
    // The getter reads "2" while the option is stored as "Wild". They match because the
    // enumeration kind treats a name and its number as equal; comparing the texts alone would find
    // nothing.
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), 1) << "2 is Wild";
    // "2" is no enumerator's name, so GetValue falls back to parsing it as a number and casts the
    // result.
    EXPECT_EQ(Mode->GetValue<ETwKitMode>(), ETwKitMode::Wild);
    EXPECT_EQ(Mode->GetDiscreteOptionDefaultIndex(), 1);
    Settings->Level = 1;
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), INDEX_NONE) << "1 is Brisk, which is not offered";

    // The integer setter refuses "Calm", so its number is written instead and Level becomes 0.
    // Resetting to Wild takes the same way and writes 2.
    Mode->SetDiscreteOptionByIndex(0);
    EXPECT_EQ(Settings->Level, 0);
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), 0);
    EXPECT_EQ(Mode->GetValue<ETwKitMode>(), ETwKitMode::Calm);
    Mode->ResetToDefault();
    EXPECT_EQ(Settings->Level, 2);
    // A name of no enumerator is written nowhere and tells no change.
    Mode->SetValueFromString(TEXT("Sleepy"));
    // Here the fallback has nothing to offer, since "Sleepy" has no number, and Level keeps the 2
    // from the reset.
    EXPECT_EQ(Settings->Level, 2);
    const FName Dev("Mode");
    // A write that needs the second try still counts as one change, so the index and the reset
    // give one entry each and "Sleepy" gives none.
    EXPECT_EQ(Describe(Heard), Describe(TArray<FHeardChange>{{Dev, EGameSettingChangeReason::Change}, {Dev, EGameSettingChangeReason::ResetToDefault}}));
}

TEST_F(FGameSettingValuesTest, ASliderSnapsToItsStepsKeepsItsLimitsAndFormatsItsValue)
{
    UGameSettingValueScalarDynamic* Amount = Make<UGameSettingValueScalarDynamic>(TEXT("Amount"));
    Amount->SetDynamicGetter(KitPath(TEXT("GetAmount")));
    Amount->SetDynamicSetter(KitPath(TEXT("SetAmount")));
    InitializeAll();

    struct FCase
    {
        double Minimum, Maximum, Step;
        TOptional<double> MinimumLimit;
        double Written;
        double Stored;
    };
    // Steps are counted from the minimum. In 1.8 to 2.6 by 0.05, 2.12 lies 6.4 steps up, which
    // rounds to 6 and gives 2.1. In 30 to 240 by 5, 33 is 0.6 of a step up and becomes 35. The
    // optional minimum lifts 0.0 to 0.01 where the range alone would allow 0.
    const FCase Cases[] = {
        {0.0, 1.0, 0.01, {}, 0.004, 0.0},
        {0.0, 1.0, 0.01, {}, 0.456, 0.46},
        {0.0, 1.0, 0.01, {}, 1.7, 1.0},
        {0.0, 10.0, 0.01, 0.01, 0.0, 0.01},
        {0.0, 10.0, 0.01, 0.01, -3.0, 0.01},
        {0.0, 10.0, 1.0, {}, 3.4, 3.0},
        {1.8, 2.6, 0.05, {}, 2.0, 2.0},
        {1.8, 2.6, 0.05, {}, 2.12, 2.1},
        {1.8, 2.6, 0.05, {}, 1.0, 1.8},
        {30.0, 240.0, 5.0, 30.0, 242.0, 240.0},
        {30.0, 240.0, 5.0, 30.0, 33.0, 35.0},
    };
    for (const FCase& Case : Cases)
    {
        // The same initialised slider is set up anew for each row, so range and limit may change
        // after initialising and apply from the next write.
        Amount->SetSourceRangeAndStep(Case.Minimum, Case.Maximum, Case.Step);
        Amount->SetMinimumLimit(Case.MinimumLimit);
        Amount->SetValue(Case.Written);
        EXPECT_DOUBLE_EQ(Settings->Amount, Case.Stored) << Case.Minimum << ".." << Case.Maximum << " step " << Case.Step << " wrote " << Case.Written;
    }

    // An empty range and a zero step are each refused as a whole. What stays is the last row's 30
    // to 240 by 5, which the checks below read back; one step is then 5 of 210.
    Amount->SetSourceRangeAndStep(1.0, 1.0, 0.1);
    Amount->SetSourceRangeAndStep(0.0, 1.0, 0.0);
    EXPECT_EQ(Amount->GetSourceMinimum(), 30.0) << "a range or step that cannot be is refused";
    EXPECT_EQ(Amount->GetSourceStep(), 5.0);
    EXPECT_DOUBLE_EQ(Amount->GetNormalizedStepSize(), 5.0 / 210.0);

    struct FFormatCase
    {
        FSettingScalarFormatFunction Format;
        double Minimum, Maximum, Value;
        const TCHAR* Shown;
    };
    // Percent works on the normalised value: 0.004 is 0.4 percent and shows as "0%". Large whole
    // numbers show no grouping, as in "1200". The null row leaves the format unset, which gives
    // two decimals.
    const FFormatCase Formats[] = {
        {&UGameSettingValueScalarDynamic::PercentFormat, 0.0, 1.0, 0.5, TEXT("50%")},
        {&UGameSettingValueScalarDynamic::PercentFormat, 0.0, 1.0, 0.004, TEXT("0%")},
        {&UGameSettingValueScalarDynamic::TwoDecimalsFormat, 0.0, 10.0, 1.0, TEXT("1.00")},
        {&UGameSettingValueScalarDynamic::TwoDecimalsFormat, 1.8, 2.6, 2.25, TEXT("2.25")},
        {&UGameSettingValueScalarDynamic::WholeNumberFormat, 0.0, 10.0, 3.0, TEXT("3")},
        {&UGameSettingValueScalarDynamic::WholeNumberFormat, 30.0, 2400.0, 1200.0, TEXT("1200")},
        {nullptr, 0.0, 1.0, 0.25, TEXT("0.25")},
    };
    for (const FFormatCase& Case : Formats)
    {
        Amount->SetSourceRangeAndStep(Case.Minimum, Case.Maximum, 0.0001);
        // Drops the limit of 30 that the last slider row left behind.
        Amount->SetMinimumLimit({});
        Amount->SetDisplayFormat(Case.Format);
        // Set directly on the object, so the shown text comes from this exact number without
        // snapping.
        Settings->Amount = Case.Value;
        EXPECT_EQ(Amount->GetFormattedText().ToString(), FString(Case.Shown)) << Case.Value;
    }

    Amount->SetSourceRangeAndStep(0.0, 10.0, 1.0);
    Settings->Amount = 2.5;
    // Reading does not snap: 2.5 gives 0.25 although the step is 1. Writing turns the share back
    // into a source value, 0.7 of 10, before it snaps.
    EXPECT_DOUBLE_EQ(Amount->GetValueNormalized(), 0.25);
    Amount->SetValueNormalized(0.7);
    EXPECT_DOUBLE_EQ(Settings->Amount, 7.0);
}

TEST_F(FGameSettingValuesTest, ASliderResetsToItsDefaultRestoresItsInitialValueAndWritesIntegersAsIntegers)
{
    // Both are changed before InitializeAll, so 0.3 and 4 become the initial values instead of the
    // object's own 0.5 and 2.
    Settings->Amount = 0.3;
    Settings->Level = 4;
    UGameSettingValueScalarDynamic* Amount = Make<UGameSettingValueScalarDynamic>(TEXT("Amount"));
    Amount->SetDynamicGetter(KitPath(TEXT("GetAmount")));
    Amount->SetDynamicSetter(KitPath(TEXT("SetAmount")));
    Amount->SetDefaultValue(0.8);
    UGameSettingValueScalarDynamic* Strength = Make<UGameSettingValueScalarDynamic>(TEXT("Strength"));
    Strength->SetDynamicGetter(KitPath(TEXT("GetLevel")));
    Strength->SetDynamicSetter(KitPath(TEXT("SetLevel")));
    Strength->SetSourceRangeAndStep(0.0, 10.0, 1.0);
    InitializeAll();

    Amount->SetValue(0.1);
    Amount->ResetToDefault();
    EXPECT_DOUBLE_EQ(Settings->Amount, 0.8);
    ASSERT_TRUE(Amount->GetDefaultValueNormalized().IsSet());
    EXPECT_DOUBLE_EQ(*Amount->GetDefaultValueNormalized(), 0.8);
    Amount->RestoreToInitial();
    EXPECT_DOUBLE_EQ(Settings->Amount, 0.3);

    // Snapping comes before the write: 6.6 goes to 7 on a step of 1, and the integer property then
    // receives a whole number.
    Strength->SetValue(6.6);
    EXPECT_EQ(Settings->Level, 7) << "an integer setter takes the snapped value";
    Strength->RestoreToInitial();
    EXPECT_EQ(Settings->Level, 4);
    Strength->ResetToDefault();
    EXPECT_EQ(Settings->Level, 4) << "no default, no reset";

    const FName A("Amount"), S("Strength");
    // Each call finishes its event before the next one starts, so the order is fixed and the plain
    // Describe will do. The reset of Strength is missing because it has no default to write.
    EXPECT_EQ(Describe(Heard), Describe(TArray<FHeardChange>{{A, EGameSettingChangeReason::Change},
                                           {A, EGameSettingChangeReason::ResetToDefault},
                                           {A, EGameSettingChangeReason::RestoreToInitial},
                                           {S, EGameSettingChangeReason::Change},
                                           {S, EGameSettingChangeReason::RestoreToInitial}}));
}

TEST_F(FGameSettingValuesTest, ValuesWhosePathsDoNotResolveReadNothingAndTellNoChange)
{
    UGameSettingValueDiscreteDynamic_Bool* Flag = Make<UGameSettingValueDiscreteDynamic_Bool>(TEXT("Flag"));
    Flag->SetDynamicGetter(MakeSettingPath({TEXT("GetNoSettings"), TEXT("GetFlag")}));
    Flag->SetDynamicSetter(MakeSettingPath({TEXT("GetNoSettings"), TEXT("SetFlag")}));
    UGameSettingValueScalarDynamic* Amount = Make<UGameSettingValueScalarDynamic>(TEXT("Amount"));
    // This slider gets a getter that names nothing and no setter at all, so both reading and
    // writing have to cope without a target.
    Amount->SetDynamicGetter(KitPath(TEXT("GetMissing")));
    InitializeAll();

    // The unreadable value is an empty text. The on/off kind rejects empty texts before comparing;
    // otherwise an empty one would count as false and choose option 0.
    EXPECT_EQ(Flag->GetDiscreteOptionIndex(), INDEX_NONE);
    Flag->SetValue(true);
    // Nothing could be read at initialising, so there is no earlier value to put back, and this
    // must stay as quiet as the refused write before it.
    Flag->RestoreToInitial();
    EXPECT_EQ(Amount->GetValue(), 0.0);
    Amount->SetValue(0.5);
    EXPECT_TRUE(Heard.IsEmpty());
    // The event list alone would miss a write that was made but not told; the counter shows that
    // no setter ran.
    EXPECT_EQ(Settings->Writes, 0);
}

TEST_F(FGameSettingValuesTest, DependentsFollowChangesBothWaysWithoutEndlessEchoes)
{
    UGameSettingValueDiscreteDynamic_Enum* Mode = Make<UGameSettingValueDiscreteDynamic_Enum>(TEXT("Mode"));
    Mode->SetDynamicGetter(KitPath(TEXT("GetMode")));
    Mode->SetDynamicSetter(KitPath(TEXT("SetMode")));
    Mode->AddEnumOption(ETwKitMode::Calm, FText::GetEmpty());
    Mode->AddEnumOption(ETwKitMode::Wild, FText::GetEmpty());
    UGameSettingValueDiscreteDynamic_Bool* Flag = Make<UGameSettingValueDiscreteDynamic_Bool>(TEXT("Flag"));
    Flag->SetDynamicGetter(KitPath(TEXT("GetFlag")));
    Flag->SetDynamicSetter(KitPath(TEXT("SetFlag")));
    // The flag is editable only while the mode setting shows Wild, also before anything is applied.
    Flag->AddEditCondition(MakeShared<FWhenCondition>([Mode](const ULocalPlayer*, FGameSettingEditableState& State) {
        // The condition asks the setting and so reads the live value through its getter. The mode
        // starts as Brisk, which leaves the flag disabled at first.
        if (Mode->GetValue<ETwKitMode>() != ETwKitMode::Wild) State.Disable(FText::FromString(TEXT("Only when wild.")));
    }));
    // The two settings depend on each other, and the flag also on itself. Without a stop, one
    // change would go round this circle for ever.
    Flag->AddEditDependency(Mode);
    Mode->AddEditDependency(Flag);
    Flag->AddEditDependency(Flag);
    InitializeAll();
    TArray<FName> ConditionsChanged;
    for (UGameSetting* Setting : TArray<UGameSetting*>{Mode, Flag})
    {
        // Added after initialising, so the record holds only what the change below causes.
        Setting->OnSettingEditConditionChangedEvent.AddLambda([&](UGameSetting* Changed) { ConditionsChanged.Add(Changed->GetDevName()); });
    }

    EXPECT_FALSE(Flag->GetEditState().IsEnabled());
    Mode->SetValue(ETwKitMode::Wild);
    EXPECT_TRUE(Flag->GetEditState().IsEnabled());
    const FName M("Mode"), F("Flag");
    EXPECT_EQ(DescribeUnordered(Heard), Describe(TArray<FHeardChange>{{F, EGameSettingChangeReason::DependencyChanged}, {M, EGameSettingChangeReason::Change}}))
        << "the flag hears the mode and tells its own listeners; the mode hears that echo and passes it on no further";
    ConditionsChanged.Sort([](const FName& A, const FName& B) { return A.LexicalLess(B); });
    // Each setting tells its edit condition once, even though the mode is both the origin of the
    // change and a dependent of the flag.
    EXPECT_EQ(ConditionsChanged, (TArray<FName>{F, M}));

    Heard.Reset();
    // The other way round: the flag reports its own change and the mode follows. There is no
    // second entry for the flag, so neither its dependency on itself nor the mode's answer comes
    // back as a change.
    Flag->SetValue(true);
    EXPECT_EQ(DescribeUnordered(Heard), Describe(TArray<FHeardChange>{{F, EGameSettingChangeReason::Change}, {M, EGameSettingChangeReason::DependencyChanged}}));
}

TEST_F(FGameSettingValuesTest, OnlyThePrimaryPlayerMayEditAPrimaryPlayerSetting)
{
    const TSharedRef<FWhenPlayingAsPrimaryPlayer> Condition = FWhenPlayingAsPrimaryPlayer::Get();
    // Compares addresses, since equal contents would not prove that the instance is shared.
    EXPECT_EQ(&Condition.Get(), &FWhenPlayingAsPrimaryPlayer::Get().Get()) << "one instance serves every setting";
    // No player at all is treated like a secondary one: editing is disabled, with the same reason
    // given.
    const ULocalPlayer* const Cases[] = {Players[0], Players[1], nullptr};
    const bool Enabled[] = {true, false, false};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        FGameSettingEditableState State;
        Condition->GatherEditState(Cases[Index], State);
        EXPECT_EQ(State.IsEnabled(), Enabled[Index]) << Index;
        // The condition takes away editing only; the setting stays on show so that its reason can
        // be read.
        EXPECT_TRUE(State.IsVisible()) << Index;
        if (!Enabled[Index])
        {
            // An ASSERT, because the next line reads the first reason and there has to be one.
            ASSERT_EQ(State.DisabledReasons.Num(), 1);
            EXPECT_EQ(State.DisabledReasons[0].ToString(), TEXT("Can only be changed by the primary player."));
        }
    }
}

TEST_F(FGameSettingValuesTest, AnActionRunsForItsPlayerAndTellsAChangeOnlyWhenItDirtiesTheSettings)
{
    TArray<const ULocalPlayer*> RanFor;
    UGameSettingAction* Quiet = Make<UGameSettingAction>(TEXT("Quiet"));
    // Initialised for the second player, so the players recorded below show that an action gets
    // its own setting's player and not simply the first.
    UGameSettingAction* Dirtying = Make<UGameSettingAction>(TEXT("Dirtying"), 1);
    for (UGameSettingAction* Action : {Quiet, Dirtying}) Action->SetCustomAction([&](ULocalPlayer* Player) { RanFor.Add(Player); });
    Dirtying->SetDoesActionDirtySettings(true);
    Dirtying->SetShowAsButton(true);
    Dirtying->SetActionText(FText::FromString(TEXT("Go")));
    // Has no custom action; executing it must do nothing and tell nothing.
    UGameSettingAction* Empty = Make<UGameSettingAction>(TEXT("Empty"));
    InitializeAll();

    Quiet->ExecuteAction();
    Dirtying->ExecuteAction();
    Empty->ExecuteAction();
    EXPECT_EQ(RanFor, (TArray<const ULocalPlayer*>{Players[0], Players[1]}));
    // Quiet ran as well, as the list of players shows, but did not declare that it dirties the
    // settings, so its listeners hear nothing.
    EXPECT_EQ(Describe(Heard), Describe(TArray<FHeardChange>{{FName("Dirtying"), EGameSettingChangeReason::Change}}));
    EXPECT_TRUE(Dirtying->ShowsAsButton());
    EXPECT_FALSE(Quiet->ShowsAsButton());
    EXPECT_EQ(Dirtying->GetActionText().ToString(), TEXT("Go"));
}
}
