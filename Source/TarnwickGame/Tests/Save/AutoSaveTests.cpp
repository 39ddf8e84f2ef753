/*
 * Runs an engine loop with the game's instance and follows whole world saves onto disk and back.
 * The fixture registers the classes to save, names a world of its own and records which files the
 * save subsystem starts, so the timer tests compare names, while the later ones build save objects
 * and look at the files or the restored actors. Writes finish on pool threads, so the tests let
 * them end before they read a file or a save's result. The save settings are shared defaults,
 * which the fixture puts back.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "EngineUtils.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "RZ_PlayerSaveComponent.h"
#include "RZ_SaveLoadHandler_ASC.h"
#include "RZ_ServerPlayerSaveLoadObject.h"
#include "CharacterTestTypes.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityCollection.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "IdentityTestTypes.h"
#include "TarnwickAbilityTestTypes.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "Save/RZ_AutoSaveComponent.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "System/TarnwickGameInstance.h"
#include "TarnwickGameLog.h"
#include "TempSavedFolder.h"
#include "UObject/ReflectionBuilder.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// An owner of the auto-save component, as the game mode is.
class AAutoSaveTestOwner : public AActor
{
    DECLARE_CLASS(AAutoSaveTestOwner, AActor)

public:
    AAutoSaveTestOwner() { AutoSave = CreateDefaultSubobject<URZ_AutoSaveComponent>(TEXT("AutoSave")); }

    TObjectPtr<URZ_AutoSaveComponent> AutoSave;
    int32 Marker = 0;
};

// The pool comes first, then the game thread, because a finished write can leave work for the game
// thread; the other way round that work would still be waiting.
void FinishAutoSaveWrites()
{
    GThreadPool->WaitForIdle();
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
}
}
// Marker carries CPF_SaveGame, so its name in a file shows that the owner was written; AutoSave is
// a plain property.
IMPLEMENT_CLASS(AAutoSaveTestOwner)
    .Property("AutoSave", &ThisClass::AutoSave)
    .Property("Marker", &ThisClass::Marker, CPF_SaveGame);

// A world whose auto-saves go through the game's world save into a world named for the test; the
// files each save starts are recorded in order.
class FAutoSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({.GameInstanceClass = UTarnwickGameInstance::StaticClass()}));
        // This is the class default object, one for the whole process, so the two values changed
        // here are kept for TearDown.
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        SavedClass = Settings->AutoSaveObjectClass;
        SavedClasses = Settings->ClassesToSave;
        Settings->AutoSaveObjectClass = URZ_GameSaveLoadObject::StaticClass();
        FSaveLoadHandlerInfo Info;
        Info.Class = AAutoSaveTestOwner::StaticClass();
        Settings->ClassesToSave.Add(Info);
        Info.Class = URZ_AutoSaveComponent::StaticClass();
        Settings->ClassesToSave.Add(Info);
        // The handlers are looked up in a table made from ClassesToSave, so a change of the set
        // needs a rebuild.
        Settings->RebuildHandlerTable();

        Lifecycle = URZ_WorldLifecycleSubsystem::Get(Loop.GetGameInstance());
        ASSERT_NE(Lifecycle, nullptr);
        FRZ_WorldInfo Info2;
        Info2.Name = WorldName;
        Lifecycle->SetWorldInfo(Info2);
        // The world's name decides the folder of its saves. What an earlier run may have left
        // there is deleted, so the file checks see this test's saves.
        WorldFolder = FPaths::Combine(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), WorldName);
        IFileManager::Get().DeleteDirectory(*WorldFolder, false, true);

        Subsystem = URZ_SaveSubsystem::Get();
        ASSERT_NE(Subsystem, nullptr);
        // Keeps the bare file name, such as AutoSave_0, in the order in which the saves start. The
        // handler captures the fixture, so TearDown has to remove it.
        StartedHandle = Subsystem->OnSaveStarted.AddLambda([this](const FString& Path) { Started.Add(FPaths::GetBaseFilename(Path)); });
        Owner = Loop.GetWorld()->SpawnActor<AAutoSaveTestOwner>();
        ASSERT_NE(Owner, nullptr);
    }
    void TearDown() override
    {
        // Pending writes end first; otherwise one could still need the settings that are replaced
        // below or write into the folder after its deletion.
        FinishAutoSaveWrites();
        if (Subsystem) Subsystem->OnSaveStarted.Remove(StartedHandle);
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        Settings->AutoSaveObjectClass = SavedClass;
        Settings->ClassesToSave = SavedClasses;
        Settings->RebuildHandlerTable();
        IFileManager::Get().DeleteDirectory(*WorldFolder, false, true);
        Loop.Exit();
    }
    // Ticks the world for Seconds of game time in steps of 0.1 s.
    // Plays Seconds in frames of 0.1 s, each save's write done within its frame (a timed save waits
    // while the others are still being written).
    void Advance(float Seconds)
    {
        // Rounded, because the product may fall just short of a whole number and truncation would
        // then lose a frame. 3.0 s gives 30 frames.
        for (int32 Step = 0; Step < FMath::RoundToInt(Seconds * 10.0f); ++Step)
        {
            Loop.Tick(0.1f);
            FinishAutoSaveWrites();
        }
    }
    FString SlotFile(const FString& Slot) const { return FPaths::Combine(WorldFolder, Slot, Slot + TEXT(".json")); }

    const FString WorldName = TEXT("AutoSaveTestWorld");
    // Stands before Loop so that it is destroyed after it.
    FTempSavedFolder Saved{"tarnwick-autosave"};
    FEngineLoop Loop;
    URZ_WorldLifecycleSubsystem* Lifecycle = nullptr;
    URZ_SaveSubsystem* Subsystem = nullptr;
    AAutoSaveTestOwner* Owner = nullptr;
    FString WorldFolder;
    TArray<FString> Started;
    FDelegateHandle StartedHandle;
    TSoftClassPtr<URZ_SaveLoadObject> SavedClass;
    TSet<FSaveLoadHandlerInfo> SavedClasses;
};

// Zero and a negative interval are turned down alike, and with them a request made by hand. The
// capture is opened anew for each, so each has to log its own warning.
TEST_F(FAutoSaveTest, AnIntervalOfZeroOrLessWarnsAndNeitherTimesNorSaves)
{
    for (const float Interval : {0.0f, -5.0f})
    {
        FLogCapture Capture;
        Owner->AutoSave->InitializeAutoSave(Interval, TEXT("AutoSave"), 3);
        EXPECT_TRUE(Capture.Contains(TEXT("LogTarnwick"), ELogVerbosity::Warning,
                                     TEXT("AutoSaveInterval must be greater than 0. Auto-saving is disabled.")))
            << Interval;
        EXPECT_FALSE(Owner->AutoSave->CanAutoSave()) << Interval;
        EXPECT_FALSE(Owner->AutoSave->IsAutoSaveTimerActive()) << Interval;
        Advance(2.0f);
        EXPECT_TRUE(Started.IsEmpty()) << Interval;
        EXPECT_FALSE(Owner->AutoSave->TryRequestAutoSave()) << Interval;
    }
}

TEST_F(FAutoSaveTest, SavesAtOnceThenEveryIntervalThroughTheRotatingNames)
{
    Owner->Marker = 41;
    Owner->AutoSave->InitializeAutoSave(1.0f, TEXT("AutoSave"), 3);
    // The first save does not wait for the timer.
    EXPECT_EQ(Started, TArray<FString>({TEXT("AutoSave_0")}));
    EXPECT_TRUE(Owner->AutoSave->CanAutoSave());
    Advance(0.5f);
    EXPECT_EQ(Started.Num(), 1);
    // 3.5 s will have passed, so the timer fires at 1, 2 and 3 s. With the save made at once that
    // is four, numbered 0, 1, 2 and 0 again.
    Advance(3.0f);
    EXPECT_EQ(Started, TArray<FString>({TEXT("AutoSave_0"), TEXT("AutoSave_1"), TEXT("AutoSave_2"), TEXT("AutoSave_0")}));
    FinishAutoSaveWrites();

    // Each save is the world's: its file lies in the world's folder under its slot and holds the
    // saved objects, not an empty document.
    for (const TCHAR* Slot : {TEXT("AutoSave_0"), TEXT("AutoSave_1"), TEXT("AutoSave_2")})
    {
        FString Text;
        ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *SlotFile(Slot))) << Slot;
        EXPECT_TRUE(Text.Contains(TEXT("\"Marker\""))) << Slot;
    }
    // The next name comes from the counter, which a loaded world takes up again.
    EXPECT_EQ(Owner->AutoSave->AutoSaveCounter, 1);
    // The counter holds the number of the next save, not of the last one: after 0, 1, 2, 0 it
    // stands at 1.
    EXPECT_EQ(Owner->AutoSave->GetNextAutoSaveName(), TEXT("AutoSave_1"));
}

TEST_F(FAutoSaveTest, AMaximumOfOneOverwritesOneSlotAndACounterBeyondTheMaximumWraps)
{
    // With one slot the number stays at 0, so the immediate save and those at 1 s and 2 s share a
    // file.
    Owner->AutoSave->InitializeAutoSave(1.0f, TEXT("Quick"), 1);
    Advance(2.0f);
    EXPECT_EQ(Started, TArray<FString>({TEXT("Quick_0"), TEXT("Quick_0"), TEXT("Quick_0")}));
    Owner->AutoSave->StopAutoSave();

    Started.Reset();
    // A counter of 5 is outside the range 0 to 2 that a maximum of 3 allows. It is used once as it
    // stands; the next step brings it back into range, to 0.
    Owner->AutoSave->AutoSaveCounter = 5;
    Owner->AutoSave->InitializeAutoSave(1.0f, TEXT("AutoSave"), 3);
    Advance(1.0f);
    EXPECT_EQ(Started, TArray<FString>({TEXT("AutoSave_5"), TEXT("AutoSave_0")}));
}

TEST_F(FAutoSaveTest, AMaximumOfZeroOrLessGivesEverySaveATimeStampedName)
{
    // The prefix is fixed here, followed by eight digits, a hyphen and six digits; the base name
    // handed in below does not appear.
    const std::regex Stamped("AutoSave_[0-9]{8}-[0-9]{6}");
    for (const int32 Maximum : {0, -1})
    {
        Started.Reset();
        // Set to a value that would show if time-stamped saves advanced or reset the counter; it
        // has to be 2 at the end.
        Owner->AutoSave->AutoSaveCounter = 2;
        Owner->AutoSave->InitializeAutoSave(1.0f, TEXT("Ignored"), Maximum);
        Advance(1.0f);
        ASSERT_EQ(Started.Num(), 2) << Maximum;
        for (const FString& Name : Started) EXPECT_TRUE(std::regex_match(Name.ToStdString(), Stamped)) << *Name;
        EXPECT_EQ(Owner->AutoSave->AutoSaveCounter, 2) << Maximum;
        Owner->AutoSave->StopAutoSave();
    }
}

TEST_F(FAutoSaveTest, NothingIsSavedBeforeTheStartAfterTheStopOrWithoutAuthority)
{
    EXPECT_FALSE(Owner->AutoSave->TryRequestAutoSave());
    Owner->AutoSave->InitializeAutoSave(1.0f, TEXT("AutoSave"), 3);
    ASSERT_EQ(Started.Num(), 1);
    // A request by hand saves right away, with no tick and no wait for the timer.
    EXPECT_TRUE(Owner->AutoSave->TryRequestAutoSave());
    EXPECT_EQ(Started.Num(), 2);
    Owner->AutoSave->StopAutoSave();
    EXPECT_FALSE(Owner->AutoSave->IsAutoSaveTimerActive());
    EXPECT_FALSE(Owner->AutoSave->TryRequestAutoSave());
    Advance(2.0f);
    EXPECT_EQ(Started.Num(), 2);

    // A client's copy never starts.
    AAutoSaveTestOwner* Client = Loop.GetWorld()->SpawnActor<AAutoSaveTestOwner>();
    ASSERT_NE(Client, nullptr);
    // The role is changed before the initialization, because that is where authority decides
    // whether auto-saving starts.
    Client->SetRole(ROLE_SimulatedProxy);
    Client->AutoSave->InitializeAutoSave(1.0f, TEXT("AutoSave"), 3);
    EXPECT_FALSE(Client->AutoSave->CanAutoSave());
    Advance(2.0f);
    // The list takes in the saves of both owners, so an unchanged count covers the client's copy
    // as well.
    EXPECT_EQ(Started.Num(), 2);
}

// An empty world name gives the slot alone, without a leading separator. A separator already at
// the end is kept, of either kind, and no second one is added.
TEST(GameSaveLoadObject, TheSaveOfASlotLivesInTheWorldsFolderUnderTheSlot)
{
    struct FRow
    {
        const TCHAR* World;
        const TCHAR* Expected;
    };
    for (const FRow& Row : {FRow{TEXT("Meadow"), TEXT("Meadow/AutoSave_0")}, FRow{TEXT(""), TEXT("AutoSave_0")},
                            FRow{TEXT("Meadow/"), TEXT("Meadow/AutoSave_0")}, FRow{TEXT("Meadow\\"), TEXT("Meadow\\AutoSave_0")}})
    {
        EXPECT_EQ(URZ_GameSaveLoadObject::JoinWorldFolder(Row.World, TEXT("AutoSave_0")), Row.Expected) << Row.World;
    }
}

// A save started while another is the outermost one takes over that one's further files, here a
// player's. In the first half the current save is itself the outermost one, where copying would
// renew the file's time.
TEST_F(FAutoSaveTest, ASaveTakesOverTheCurrentSavesFilesAndTheCurrentSaveCopiesNothing)
{
    FRZ_SaveFileInfo Info;
    Info.Name = TEXT("Current");
    URZ_SaveLoadObject* Current = NewGameSaveLoadObject(Subsystem, Loop.GetGameInstance(), Info, URZ_GameSaveLoadObject::StaticClass(), nullptr);
    ASSERT_NE(Current, nullptr);
    EXPECT_EQ(Current->GetSaveFilePath(), SlotFile(TEXT("Current")));
    const FString PlayerFile = FPaths::Combine(Current->GetSaveFolderPath(), TEXT("ServerPlayerData"), TEXT("Player1.json"));
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("{}"), *PlayerFile));
    Subsystem->SetOutermostSaveObject(Current);

    // The current save writing itself copies nothing onto its own files: its player file keeps the
    // time it was last written.
    const FDateTime LongAgo(2001, 2, 3, 4, 5, 6);
    ASSERT_TRUE(IFileManager::Get().SetTimeStamp(*PlayerFile, LongAgo));
    // Reading the time back proves that the file system keeps it exactly; without that the
    // comparison after the save would say nothing.
    ASSERT_EQ(IFileManager::Get().GetTimeStamp(*PlayerFile), LongAgo);
    Current->Save();
    FinishAutoSaveWrites();
    EXPECT_TRUE(Current->DidSaveSucceed()) << *Current->GetOperationError();
    EXPECT_EQ(IFileManager::Get().GetTimeStamp(*PlayerFile), LongAgo) << "the current save copied its files onto themselves";

    // Starting auto-save makes AutoSave_0 at once; no tick follows, so the timer adds no second
    // save.
    Owner->AutoSave->InitializeAutoSave(10.0f, TEXT("AutoSave"), 3);
    FinishAutoSaveWrites();
    Subsystem->SetOutermostSaveObject(nullptr);
    EXPECT_TRUE(IFileManager::Get().FileExists(*FPaths::Combine(WorldFolder, TEXT("AutoSave_0"), TEXT("ServerPlayerData"), TEXT("Player1.json"))));
    // The current save's own file is not copied.
    EXPECT_FALSE(IFileManager::Get().FileExists(*FPaths::Combine(WorldFolder, TEXT("AutoSave_0"), TEXT("Current.json"))));
    EXPECT_TRUE(IFileManager::Get().FileExists(*SlotFile(TEXT("AutoSave_0"))));
}

// The files of players who came and went with nothing in them follow a save into the next slot
// only as far as the newest MaxDepartedStrangers; a file with something in it always does.
TEST_F(FAutoSaveTest, ASaveTakesOverOnlyTheNewestStrangersFiles)
{
    URZ_GameSaveLoadObject* Defaults = GetMutableDefault<URZ_GameSaveLoadObject>();
    // Two strangers may follow. The limit is set on the class defaults before the save objects are
    // made, which take their values from there, and the guard restores it at the end of the test.
    const TGuardValue<int32> Limit(Defaults->MaxDepartedStrangers, 2);
    FRZ_SaveFileInfo Info;
    Info.Name = TEXT("Current");
    URZ_SaveLoadObject* Current = NewGameSaveLoadObject(Subsystem, Loop.GetGameInstance(), Info, URZ_GameSaveLoadObject::StaticClass(), nullptr);
    ASSERT_NE(Current, nullptr);
    const FString From = FPaths::Combine(Current->GetSaveFolderPath(), TEXT("ServerPlayerData"));
    const TCHAR* const Stranger = TEXT(R"({"A1": {"Type": 8192, "Path": "/Script/TarnwickGame.TarnwickPlayerGnome", "Data": [false]}})");
    // The files are a minute apart: 11:59 for Stranger1, then 11:58, 11:57 and 11:56. With a limit
    // of 2 the first two follow and the others stay behind.
    for (int32 Index = 1; Index <= 4; ++Index)
    {
        const FString Path = FPaths::Combine(From, FString::Printf(TEXT("Stranger%d.json"), Index));
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Stranger, *Path));
        // Stranger1 left last.
        ASSERT_TRUE(IFileManager::Get().SetTimeStamp(*Path, FDateTime(2026, 1, 1, 12, 0, 0) - FTimespan::FromSeconds(Index * 60)));
    }
    // Differs from a stranger's file in its Data alone, and is the oldest by far, so its age would
    // drop it if its content did not count.
    const FString Keeper = FPaths::Combine(From, TEXT("Keeper.json"));
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT(R"({"A1": {"Type": 8192, "Path": "/Script/TarnwickGame.TarnwickPlayerGnome", "Data": [true]}})"),
                                              *Keeper));
    ASSERT_TRUE(IFileManager::Get().SetTimeStamp(*Keeper, FDateTime(2001, 1, 1, 12, 0, 0)));
    Subsystem->SetOutermostSaveObject(Current);

    Info.Name = TEXT("AutoSave_0");
    URZ_SaveLoadObject* Next = NewGameSaveLoadObject(Subsystem, Loop.GetGameInstance(), Info, URZ_GameSaveLoadObject::StaticClass(), nullptr);
    ASSERT_NE(Next, nullptr);
    Next->Save();
    FinishAutoSaveWrites();
    Subsystem->SetOutermostSaveObject(nullptr);
    EXPECT_TRUE(Next->DidSaveSucceed()) << *Next->GetOperationError();
    const FString To = FPaths::Combine(Next->GetSaveFolderPath(), TEXT("ServerPlayerData"));
    for (const TCHAR* Name : {TEXT("Stranger1.json"), TEXT("Stranger2.json"), TEXT("Keeper.json")})
    {
        EXPECT_TRUE(IFileManager::Get().FileExists(*FPaths::Combine(To, Name))) << Name;
    }
    for (const TCHAR* Name : {TEXT("Stranger3.json"), TEXT("Stranger4.json")})
    {
        EXPECT_FALSE(IFileManager::Get().FileExists(*FPaths::Combine(To, Name))) << Name;
    }
}

// Takes one player through a full round: save, change, load. The character and its attributes
// belong to the player's file, which lies inside the save's folder, and the load finds the live
// pawn instead of making another.
TEST_F(FAutoSaveTest, APlayersCharacterAndItsAttributesGoIntoThePlayersFileAndComeBackOntoItsPawn)
{
    URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
    for (UClass* Class : {ACharacterTestGnome::StaticClass(), APlayerState::StaticClass(), APlayerController::StaticClass()})
    {
        FSaveLoadHandlerInfo Info;
        Info.Class = Class;
        Settings->ClassesToSave.Add(Info);
    }
    FSaveLoadHandlerInfo Abilities;
    Abilities.Class = UAbilitySystemComponent::StaticClass();
    Abilities.Handler = URZ_SaveLoadHandler_ASC::StaticClass();
    Settings->ClassesToSave.Add(Abilities);
    // These classes join those from SetUp; the fixture's TearDown removes them with the rest.
    Settings->RebuildHandlerTable();

    FString Error;
    ULocalPlayer* Local = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Local, nullptr) << *Error;
    APlayerController* Controller = Local->PlayerController;
    ASSERT_NE(Controller, nullptr);
    APlayerState* State = Controller->PlayerState;
    ASSERT_NE(State, nullptr);
    State->SetUniqueId(TEXT("GameSavePlayer"));
    URZ_PlayerSaveComponent* PlayerSave = NewObject<URZ_PlayerSaveComponent>(State, TEXT("PlayerSave"));
    PlayerSave->RegisterComponent();
    // Away from the origin, so a location that was not restored cannot pass for the saved one.
    ACharacterTestGnome* Pawn = Loop.GetWorld()->SpawnActor<ACharacterTestGnome>(ACharacterTestGnome::StaticClass(), FVector(300.0, 400.0, 50.0),
                                                                                 FRotator::ZeroRotator);
    ASSERT_NE(Pawn, nullptr);
    // Possession ties the pawn to the player, which is why it goes into the player's file.
    Controller->Possess(Pawn);
    Pawn->GetTarnwickAbilitySystemComponent()->InitStats(UTwTestVitalsSet::StaticClass());
    const FGameplayAttribute Health(UTwTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Health"))));
    Pawn->GetTarnwickAbilitySystemComponent()->SetNumericAttributeBase(Health, 42.0f);
    Owner->Marker = 7;

    FRZ_SaveFileInfo Info;
    Info.Name = TEXT("WithPlayer");
    URZ_SaveLoadObject* Save = NewGameSaveLoadObject(Subsystem, Loop.GetGameInstance(), Info, URZ_GameSaveLoadObject::StaticClass(), nullptr);
    ASSERT_NE(Save, nullptr);
    Save->Save();
    FinishAutoSaveWrites();
    ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
    ASSERT_NE(PlayerSave->ServerPlayerData, nullptr);
    const FString PlayerFile = PlayerSave->ServerPlayerData->GetSaveFilePath();
    EXPECT_TRUE(PlayerFile.StartsWith(Save->GetSaveFolderPath())) << *PlayerFile;
    FString WorldText;
    FString PlayerText;
    ASSERT_TRUE(FFileHelper::LoadFileToString(WorldText, *Save->GetSaveFilePath()));
    ASSERT_TRUE(FFileHelper::LoadFileToString(PlayerText, *PlayerFile));
    // The player's own actors are in its file only; the world's objects in the world's.
    EXPECT_TRUE(PlayerText.Contains(TEXT("CharacterTestGnome")));
    EXPECT_FALSE(WorldText.Contains(TEXT("CharacterTestGnome")));
    EXPECT_FALSE(WorldText.Contains(TEXT("/Script/Engine.PlayerState")));
    EXPECT_TRUE(WorldText.Contains(TEXT("\"Marker\"")));

    // Changed after the save; the load gives the saved state back to the same pawn.
    Pawn->GetTarnwickAbilitySystemComponent()->SetNumericAttributeBase(Health, 5.0f);
    // Health, location and marker all get values other than the saved ones, so the checks after
    // the load cannot pass by chance.
    Pawn->SetActorLocation(FVector(-900.0, 0.0, 50.0));
    Owner->Marker = 0;
    // A fresh object with the same Info reaches the same slot. Its result is read straight after
    // Load, with no wait in between.
    URZ_SaveLoadObject* Load = NewGameSaveLoadObject(Subsystem, Loop.GetGameInstance(), Info, URZ_GameSaveLoadObject::StaticClass(), nullptr);
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    EXPECT_FLOAT_EQ(Pawn->GetTarnwickAbilitySystemComponent()->GetNumericAttributeBase(Health), 42.0f);
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(300.0, 400.0, 50.0), 1e-3)) << *Pawn->GetActorLocation().ToString();
    EXPECT_EQ(Owner->Marker, 7);
    int32 Pawns = 0;
    // A load that spawned a gnome of its own would make this two.
    for (TActorIterator<ACharacterTestGnome> It(Loop.GetWorld()); It; ++It) ++Pawns;
    EXPECT_EQ(Pawns, 1) << "no second character was spawned";
    Controller->UnPossess();
}

// The save itself makes the identities of players note where their avatars stand. No
// URZ_PlayerIdentityComponent is set up here to record it, so the location has to come from the
// save.
TEST_F(FAutoSaveTest, ASaveLetsThePlayersIdentitiesRecordWhereTheirPawnsStand)
{
    URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(Loop.GetWorld());
    ASSERT_NE(Identities, nullptr);
    URZ_TovelkIdentityCollection* Collection = NewObject<URZ_TovelkIdentityCollection>();
    Collection->AddToRoot();
    Identities->SetIdentityCollection(Collection);
    ASSERT_TRUE(Identities->FinalizeIdentityLibrary());

    FString Error;
    ULocalPlayer* Local = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Local, nullptr) << *Error;
    APlayerController* Controller = Local->PlayerController;
    ASSERT_NE(Controller, nullptr);
    Controller->PlayerState->SetUniqueId(TEXT("LocatedPlayer"));
    AIdentityTestAvatar* Pawn =
        Loop.GetWorld()->SpawnActor<AIdentityTestAvatar>(AIdentityTestAvatar::StaticClass(), FVector(300.0, 400.0, 50.0), FRotator::ZeroRotator);
    ASSERT_NE(Pawn, nullptr);
    Controller->Possess(Pawn);
    URZ_TovelkIdentityRuntimeData* Player = Identities->GetOrCreatePlayer(Controller->PlayerState, URZ_TovelkIdentityRuntimeData::StaticClass());
    ASSERT_NE(Player, nullptr);
    // Makes the possessed pawn the identity's avatar directly; this alone records no location, as
    // the next check confirms.
    ASSERT_NE(Player->TryBeginExistingAvatarRepresentation(Controller, ERZ_TovelkWorldPlacement::Player, Pawn), nullptr);
    EXPECT_FALSE(Player->GetSavedWorldLocation().IsSet());

    FRZ_SaveFileInfo Info;
    Info.Name = TEXT("Located");
    URZ_SaveLoadObject* Save = NewGameSaveLoadObject(Subsystem, Loop.GetGameInstance(), Info, URZ_GameSaveLoadObject::StaticClass(), nullptr);
    ASSERT_NE(Save, nullptr);
    Save->Save();
    FinishAutoSaveWrites();
    const TOptional<FRZ_IdentityWorldLocation> Location = Player->GetSavedWorldLocation();
    ASSERT_TRUE(Location.IsSet());
    EXPECT_TRUE(Location->Transform.GetLocation().Equals(Pawn->GetActorLocation()));
    Collection->RemoveFromRoot();
}

