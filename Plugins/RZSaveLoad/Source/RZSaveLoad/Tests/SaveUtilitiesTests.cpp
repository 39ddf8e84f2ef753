#include "Components/SceneComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/Character.h"
#include "GameFramework/Controller.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Logging/LogCapture.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveUtilities.h"
#include "SaveTestSupport.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SaveTestSupport;

// Subsystem classes made by hand only: no owner creates them.
class USaveUtilTestWorldSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(USaveUtilTestWorldSubsystem, UWorldSubsystem)

public:
    bool ShouldCreateSubsystem(UObject* Outer) const override { return false; }
};
IMPLEMENT_CLASS(USaveUtilTestWorldSubsystem);

class USaveUtilTestInstanceSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(USaveUtilTestInstanceSubsystem, UGameInstanceSubsystem)

public:
    bool ShouldCreateSubsystem(UObject* Outer) const override { return false; }
};
IMPLEMENT_CLASS(USaveUtilTestInstanceSubsystem);

class USaveUtilTestLocalPlayerSubsystem : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(USaveUtilTestLocalPlayerSubsystem, ULocalPlayerSubsystem)

public:
    bool ShouldCreateSubsystem(UObject* Outer) const override { return false; }
};
IMPLEMENT_CLASS(USaveUtilTestLocalPlayerSubsystem);

class USaveUtilTestListed : public UObject
{
    DECLARE_CLASS(USaveUtilTestListed, UObject)
};
IMPLEMENT_CLASS(USaveUtilTestListed);

class USaveUtilTestListedChild : public USaveUtilTestListed
{
    DECLARE_CLASS(USaveUtilTestListedChild, USaveUtilTestListed)
};
IMPLEMENT_CLASS(USaveUtilTestListedChild);

namespace
{
TSharedPtr<FJsonObject> RecordWithPath(const FString& Path)
{
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    Record->SetStringField(RZ_SaveLoadFieldNames::Path, Path);
    return Record;
}
}

using FSaveUtilitiesTest = FSaveEngineTest;

TEST_F(FSaveUtilitiesTest, EveryObjectGetsTheKindOfTheFirstMatchingTest)
{
    UWorld* World = GetWorld();
    ACharacter* Alone = World->SpawnActor<ACharacter>();
    ACharacter* Played = World->SpawnActor<ACharacter>();
    ACharacter* Driven = World->SpawnActor<ACharacter>();
    APawn* Pawn = World->SpawnActor<APawn>();
    APlayerController* PlayerController = World->SpawnActor<APlayerController>();
    AController* AIController = World->SpawnActor<AController>();
    APlayerState* PlayerState = World->SpawnActor<APlayerState>();
    PlayerController->Possess(Played);
    AIController->Possess(Driven);
    ASSERT_EQ(Played->GetController(), PlayerController);

    struct FRow
    {
        const UObject* Object;
        ERZ_ObjectFlag Expected;
        const char* What;
    };
    const FRow Rows[] = {
        {Subsystem, ERZ_ObjectFlag::EngineSubsystem, "engine subsystem"},
        {NewObject<USaveUtilTestWorldSubsystem>(World), ERZ_ObjectFlag::WorldSubsystem, "world subsystem"},
        {NewObject<USaveUtilTestInstanceSubsystem>(Loop.GetGameInstance()), ERZ_ObjectFlag::GameInstanceSubsystem, "game-instance subsystem"},
        {NewObject<USaveUtilTestLocalPlayerSubsystem>(GetTransientPackage()), ERZ_ObjectFlag::Object, "local-player subsystem"},
        {Loop.GetGameInstance(), ERZ_ObjectFlag::GameInstance, "game instance"},
        {NewObject<ULocalPlayer>(GetTransientPackage()), ERZ_ObjectFlag::LocalPlayer, "local player"},
        {World->GetAuthGameMode(), ERZ_ObjectFlag::GameMode, "game mode"},
        {World->GetGameState(), ERZ_ObjectFlag::GameState, "game state"},
        {PlayerState, ERZ_ObjectFlag::PlayerState, "player state"},
        {PlayerController, ERZ_ObjectFlag::PlayerController, "player controller"},
        {Played, ERZ_ObjectFlag::PlayerCharacter, "character of a player"},
        {Alone, ERZ_ObjectFlag::AIPawn, "character without controller"},
        {Driven, ERZ_ObjectFlag::AIPawn, "character of another controller"},
        {Pawn, ERZ_ObjectFlag::SpawnedActor, "pawn that is no character"},
        {AIController, ERZ_ObjectFlag::SpawnedActor, "controller that is no player controller"},
        {NewObject<USceneComponent>(Played), ERZ_ObjectFlag::Component, "component"},
        {NewObject<URZ_SaveLoadObject>(Subsystem), ERZ_ObjectFlag::SaveLoadObject, "save-load object"},
        {NewObject<UObject>(GetTransientPackage()), ERZ_ObjectFlag::Object, "plain object"},
        {nullptr, ERZ_ObjectFlag::None, "null"},
    };
    for (const FRow& Row : Rows)
    {
        if (Row.Expected != ERZ_ObjectFlag::None)
        {
            ASSERT_NE(Row.Object, nullptr) << Row.What;
        }
        EXPECT_EQ(RZ_SaveUtilities::GetObjectType(Row.Object), Row.Expected) << Row.What;
    }
}

TEST(SaveUtilities, MasksHoldTheKindsTheyName)
{
    using E = ERZ_ObjectFlag;
    auto Bits = [](std::initializer_list<E> Kinds)
    {
        int32 Sum = 0;
        for (E Kind : Kinds) Sum |= static_cast<int32>(Kind);
        return Sum;
    };
    EXPECT_EQ(static_cast<int32>(E::Actors), Bits({E::PlacedActor, E::SpawnedActor}));
    EXPECT_EQ(static_cast<int32>(E::Subsystem), Bits({E::EngineSubsystem, E::GameInstanceSubsystem, E::WorldSubsystem}));
    EXPECT_EQ(static_cast<int32>(E::Singleton),
              Bits({E::EngineSubsystem, E::GameInstanceSubsystem, E::WorldSubsystem, E::GameMode, E::GameState, E::GameSession, E::GameInstance}));
    EXPECT_EQ(static_cast<int32>(E::GameObjects), (static_cast<int32>(E::GameInstance) << 1) - 1);
    EXPECT_EQ(static_cast<int32>(E::PlayerObjects), Bits({E::Object, E::Component, E::PlayerState, E::PlayerController, E::PlayerCharacter}));
    EXPECT_EQ(static_cast<int32>(E::SaveAll), 255);
}

TEST(SaveUtilities, LoadClassReadsThePathAndWarnsWithoutOne)
{
    FLogCapture Capture;
    EXPECT_EQ(RZ_SaveUtilities::LoadClass(MakeShared<FJsonObject>()), nullptr);
    EXPECT_TRUE(Capture.Contains(FName("LogRZ_SaveLoad"), ELogVerbosity::Warning, TEXT("LoadClass: JsonObject does not have object path field.")));
    EXPECT_EQ(RZ_SaveUtilities::LoadClass(RecordWithPath(USaveUtilTestListed::StaticClass()->GetPathName())), USaveUtilTestListed::StaticClass());
    EXPECT_EQ(RZ_SaveUtilities::LoadClass(RecordWithPath(TEXT("/Script/Nowhere.NoSuchClass"))), nullptr);
}

TEST(SaveUtilities, OnlyAdmittedClassesOfTheRequiredBaseAreLoadedForASaveFile)
{
    FScopedSaveClasses Classes({Entry(USaveUtilTestListed::StaticClass())});
    const FString Child = USaveUtilTestListedChild::StaticClass()->GetPathName();
    EXPECT_EQ(RZ_SaveUtilities::LoadAdmittedClass(RecordWithPath(Child), USaveUtilTestListed::StaticClass()), USaveUtilTestListedChild::StaticClass());
    EXPECT_EQ(RZ_SaveUtilities::LoadAdmittedClass(RecordWithPath(Child), nullptr), USaveUtilTestListedChild::StaticClass());

    FLogCapture Capture;
    // A listed class that is not the property's class, and a class the settings do not list.
    EXPECT_EQ(RZ_SaveUtilities::LoadAdmittedClass(RecordWithPath(Child), USceneComponent::StaticClass()), nullptr);
    EXPECT_EQ(RZ_SaveUtilities::LoadAdmittedClass(RecordWithPath(UPackage::StaticClass()->GetPathName()), nullptr), nullptr);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 2);
    EXPECT_FALSE(RZ_SaveUtilities::IsClassAdmitted(nullptr, nullptr));
    EXPECT_TRUE(RZ_SaveUtilities::IsClassAdmitted(USaveUtilTestListedChild::StaticClass(), USaveUtilTestListed::StaticClass()));
}

TEST(SaveUtilities, SavedTransformsMustBeFiniteWithAUnitRotation)
{
    auto WithQuatLength = [](double Length)
    {
        FTransform T;
        T.Rotation = FQuat(0.0, 0.0, 0.0, Length);
        return T;
    };
    EXPECT_TRUE(RZ_SaveUtilities::IsAcceptableSavedTransform(FTransform()));
    EXPECT_TRUE(RZ_SaveUtilities::IsAcceptableSavedTransform(WithQuatLength(1.004)));
    EXPECT_FALSE(RZ_SaveUtilities::IsAcceptableSavedTransform(WithQuatLength(1.2)));
    FTransform Infinite;
    Infinite.Translation.X = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(RZ_SaveUtilities::IsAcceptableSavedTransform(Infinite));
    FTransform NaNScale;
    NaNScale.Scale3D.Z = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(RZ_SaveUtilities::IsAcceptableSavedTransform(NaNScale));
}

TEST(SaveUtilities, LoadTransformAppliesTheSavedRelativeTransform)
{
    USceneComponent* Component = NewObject<USceneComponent>(GetTransientPackage());
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    const FString Text = RZ_SaveUtilities::TransformToSaveText(FVector(1.0, 2.0, 3.0), FRotator(10.0, 20.0, 30.0), FVector(2.0, 2.0, 2.0));
    EXPECT_EQ(Text, TEXT("1.000000,2.000000,3.000000|10.000000,20.000000,30.000000|2.000000,2.000000,2.000000"));
    Record->SetStringField(RZ_SaveLoadFieldNames::Transform, Text);
    RZ_SaveUtilities::LoadTransform(Component, Record);
    EXPECT_TRUE(Component->GetRelativeLocation().Equals(FVector(1.0, 2.0, 3.0)));
    EXPECT_TRUE(Component->GetRelativeRotation().Equals(FRotator(10.0, 20.0, 30.0), 1e-6));
    EXPECT_TRUE(Component->GetRelativeScale3D().Equals(FVector(2.0, 2.0, 2.0)));

    FLogCapture Capture;
    const FTransform Identity = RZ_SaveUtilities::LoadTransform(MakeShared<FJsonObject>());
    EXPECT_TRUE(Identity.Equals(FTransform()));
    EXPECT_TRUE(Capture.Contains(TEXT("RZ_SaveUtilities::LoadTransform: JsonObject does not have transform field"), ELogVerbosity::Warning));
    RZ_SaveUtilities::LoadTransform(nullptr, Record);
    EXPECT_TRUE(Capture.Contains(TEXT("RZ_SaveUtilities::LoadTransform: Component is not valid"), ELogVerbosity::Warning));

    // A text that does not parse leaves the identity, which is applied.
    Record->SetStringField(RZ_SaveLoadFieldNames::Transform, TEXT("garbage"));
    RZ_SaveUtilities::LoadTransform(Component, Record);
    EXPECT_TRUE(Component->GetRelativeLocation().Equals(FVector::ZeroVector));
}

TEST(SaveUtilities, GuidTextsAreThirtyTwoUpperCaseDigitsAndBadTextIsTheZeroGuid)
{
    const FGuid Guid(0x0000ABCDu, 0x1u, 0xFFFFFFFFu, 0x10u);
    EXPECT_EQ(RZ_SaveUtilities::GuidToSaveText(Guid), TEXT("0000ABCD00000001FFFFFFFF00000010"));
    EXPECT_EQ(RZ_SaveUtilities::GuidToSaveText(FGuid()), TEXT("00000000000000000000000000000000"));
    EXPECT_EQ(RZ_SaveUtilities::ParseSaveGuid(TEXT("0000abcd00000001ffffffff00000010")), Guid);
    EXPECT_EQ(RZ_SaveUtilities::ParseSaveGuid(Guid.ToString(EGuidFormats::DigitsWithHyphensInBraces)), Guid);
    EXPECT_FALSE(RZ_SaveUtilities::ParseSaveGuid(TEXT("not a guid")).IsValid());
    EXPECT_FALSE(RZ_SaveUtilities::ParseSaveGuid(TEXT("")).IsValid());
}
