// What a brain reports when its factories let it down: a context factory that gives nothing or a
// context of someone else, a definition factory that gives nothing or asks for its own definition.

#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtRuntimeSubsystem.h"
#include "BehaviorTree/RZ_BtComponent.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A context factory whose answer the test picks: the owner's context, nothing (with or without a
// reason), or a context of another actor.
class UBtTestChoosyContextFactory : public UBtContextFactory
{
    DECLARE_CLASS(UBtTestChoosyContextFactory, UBtContextFactory)

public:
    enum class EAnswer
    {
        Owner,
        Nothing,
        NothingWithReason,
        Foreign,
    };
    UBtTestChoosyContextFactory() = default;
    UBtContext* CreateContext_Implementation(UObject* Owner, FString& Error) const override
    {
        switch (Answer)
        {
        case EAnswer::Owner: return UBtContextFactory::CreateContext_Implementation(Owner, Error);
        case EAnswer::Nothing: return nullptr;
        case EAnswer::NothingWithReason: Error = TEXT("No context for this owner."); return nullptr;
        case EAnswer::Foreign:
        {
            UBtContext* Made = NewObject<UBtContext>(GetTransientPackage());
            Made->Owner = ForeignOwner;
            return Made;
        }
        }
        return nullptr;
    }
    static inline EAnswer Answer = EAnswer::Owner;
    static inline UObject* ForeignOwner = nullptr;
};
IMPLEMENT_CLASS(UBtTestChoosyContextFactory);

// A definition factory that builds nothing.
class UBtTestEmptyDefinitionFactory : public UBtDefinitionFactory
{
    DECLARE_CLASS(UBtTestEmptyDefinitionFactory, UBtDefinitionFactory)

public:
    UBtTestEmptyDefinitionFactory() = default;
};
IMPLEMENT_CLASS(UBtTestEmptyDefinitionFactory);

// A definition factory whose build asks the subsystem for its own definition.
class UBtTestSelfAskingFactory : public UBtDefinitionFactory
{
    DECLARE_CLASS(UBtTestSelfAskingFactory, UBtDefinitionFactory)

public:
    UBtTestSelfAskingFactory() = default;
    UBtDefinition* Build_Implementation() const override
    {
        InnerError.Empty();
        UBtDefinition* Inner = UBtRuntimeSubsystem::Get()->GetDefinition(UBtTestSelfAskingFactory::StaticClass(), InnerError);
        bInnerGotOne = Inner != nullptr;
        return Inner;
    }
    static inline FString InnerError;
    static inline bool bInnerGotOne = false;
};
IMPLEMENT_CLASS(UBtTestSelfAskingFactory);

namespace
{
class FBtBrainFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        Subsystem = UBtRuntimeSubsystem::Get();
        ASSERT_NE(Subsystem, nullptr);
        UBtTestChoosyContextFactory::Answer = UBtTestChoosyContextFactory::EAnswer::Owner;
        UBtTestChoosyContextFactory::ForeignOwner = nullptr;
    }
    void TearDown() override
    {
        UBtTestChoosyContextFactory::Answer = UBtTestChoosyContextFactory::EAnswer::Owner;
        UBtTestChoosyContextFactory::ForeignOwner = nullptr;
        Subsystem = nullptr;
        Loop.Exit();
    }
    URZ_BtComponent* MakeBrain()
    {
        AActor* Owner = Loop.GetWorld()->SpawnActor<AActor>();
        EXPECT_NE(Owner, nullptr);
        URZ_BtComponent* Brain = NewObject<URZ_BtComponent>(Owner);
        Brain->bAutomaticTick = false;
        Brain->RegisterComponent();
        if (!Brain->HasBegunPlay()) Brain->BeginPlay();
        return Brain;
    }

    FEngineLoop Loop;
    UBtRuntimeSubsystem* Subsystem = nullptr;
};
}

TEST_F(FBtBrainFactoryTest, AContextFactoryThatGivesNothingIsReportedWithItsReasonOrTheDefault)
{
    struct FCase
    {
        const char* Name;
        UBtTestChoosyContextFactory::EAnswer Answer;
        const TCHAR* Error;
    };
    const FCase Cases[] = {
        {"no reason", UBtTestChoosyContextFactory::EAnswer::Nothing, TEXT("Context factory rejected the owner.")},
        {"its reason", UBtTestChoosyContextFactory::EAnswer::NothingWithReason, TEXT("No context for this owner.")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UBtTestChoosyContextFactory::Answer = Case.Answer;
        URZ_BtComponent* Brain = MakeBrain();
        EXPECT_FALSE(Brain->ConfigureFactories(UBtTestDefinitionFactory::StaticClass(), UBtTestChoosyContextFactory::StaticClass()));
        EXPECT_EQ(Brain->GetLastError(), Case.Error);
        EXPECT_EQ(Brain->GetInstance(), nullptr);
    }
    // A context factory class that is none.
    URZ_BtComponent* Brain = MakeBrain();
    EXPECT_FALSE(Brain->ConfigureFactories(UBtTestDefinitionFactory::StaticClass(), nullptr));
    EXPECT_EQ(Brain->GetLastError(), TEXT("Valid definition/context factories and runtime subsystem are required."));
}

// A definition factory that builds nothing is reported and asked again next time; one that asks for
// its own definition while building is refused inside, and so builds nothing.
TEST_F(FBtBrainFactoryTest, ADefinitionFactoryThatGivesNothingOrAsksForItselfIsReported)
{
    FString Error;
    EXPECT_EQ(Subsystem->GetDefinition(UBtTestEmptyDefinitionFactory::StaticClass(), Error), nullptr);
    EXPECT_EQ(Error, TEXT("Definition factory returned null."));
    URZ_BtComponent* Brain = MakeBrain();
    EXPECT_FALSE(Brain->ConfigureFactories(UBtTestEmptyDefinitionFactory::StaticClass(), UBtContextFactory::StaticClass()));
    EXPECT_EQ(Brain->GetLastError(), TEXT("Definition factory returned null."));

    Error.Empty();
    UBtTestSelfAskingFactory::bInnerGotOne = true;
    EXPECT_EQ(Subsystem->GetDefinition(UBtTestSelfAskingFactory::StaticClass(), Error), nullptr);
    EXPECT_FALSE(UBtTestSelfAskingFactory::bInnerGotOne);
    EXPECT_EQ(UBtTestSelfAskingFactory::InnerError, TEXT("Recursive definition factory invocation."));
    EXPECT_EQ(Error, TEXT("Definition factory returned null."));
    // Nothing was left in progress: the next request builds (and recurses) again.
    UBtTestSelfAskingFactory::InnerError.Empty();
    EXPECT_EQ(Subsystem->GetDefinition(UBtTestSelfAskingFactory::StaticClass(), Error), nullptr);
    EXPECT_EQ(UBtTestSelfAskingFactory::InnerError, TEXT("Recursive definition factory invocation."));
}

// A rebuild from the factories whose context factory now answers with another actor's context
// latches the error and leaves the brain without a tree.
TEST_F(FBtBrainFactoryTest, ARebuildWhoseContextIsForeignLatchesTheError)
{
    URZ_BtComponent* Brain = MakeBrain();
    ASSERT_TRUE(Brain->ConfigureFactories(UBtTestDefinitionFactory::StaticClass(), UBtTestChoosyContextFactory::StaticClass())) << *Brain->GetLastError();
    Brain->StartLogic();
    Brain->Advance(0.05);
    ASSERT_EQ(Brain->GetState(), EBtComponentState::Running);

    UBtTestChoosyContextFactory::ForeignOwner = Loop.GetWorld()->SpawnActor<AActor>();
    UBtTestChoosyContextFactory::Answer = UBtTestChoosyContextFactory::EAnswer::Foreign;
    Subsystem->InvalidateDefinitions();
    Brain->Advance(0.05);
    Brain->Advance(0.05);
    EXPECT_EQ(Brain->GetLastError(), TEXT("Context factory returned null or a foreign owner."));
    EXPECT_EQ(Brain->GetInstance(), nullptr);
    EXPECT_NE(Brain->GetState(), EBtComponentState::Running);
}
