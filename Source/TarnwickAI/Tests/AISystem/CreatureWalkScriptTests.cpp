// Scripts read where an actor stands and which way it faces; the walking creature's content script
// builds its tree from them: the goal is a few metres along the creature's facing, and the tree walks
// there with the move node, the goal fixed when the walk begins, then rests.

#include "AISystem/Actions/RZ_BtMoveToTask.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtControls.h"
#include "BehaviorTree/BtDeclarations.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtProviders.h"
#include "Components/SceneComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Misc/Paths.h"
#include "ScriptHost.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// One probe per getter, each a vector provider that reads its owner actor.
const TCHAR* const GetterProbes = TEXT(R"(
class UTwLocationProbe : UBtVectorProvider
{
    bool Evaluate(const FBtProviderContext&in Inputs, FVector&out Value) const override
    {
        AActor@ Actor = cast<AActor>(Inputs.Context.Owner);
        if (Actor is null) return false;
        Value = Actor.GetActorLocation();
        return true;
    }
}
class UTwRotationProbe : UBtVectorProvider
{
    bool Evaluate(const FBtProviderContext&in Inputs, FVector&out Value) const override
    {
        FRotator Rotation = cast<AActor>(Inputs.Context.Owner).GetActorRotation();
        Value.X = Rotation.Pitch;
        Value.Y = Rotation.Yaw;
        Value.Z = Rotation.Roll;
        return true;
    }
}
class UTwForwardProbe : UBtVectorProvider
{
    bool Evaluate(const FBtProviderContext&in Inputs, FVector&out Value) const override
    {
        Value = cast<AActor>(Inputs.Context.Owner).GetActorForwardVector();
        return true;
    }
}
class UTwRightProbe : UBtVectorProvider
{
    bool Evaluate(const FBtProviderContext&in Inputs, FVector&out Value) const override
    {
        Value = cast<AActor>(Inputs.Context.Owner).GetActorRightVector();
        return true;
    }
}
class UTwUpProbe : UBtVectorProvider
{
    bool Evaluate(const FBtProviderContext&in Inputs, FVector&out Value) const override
    {
        Value = cast<AActor>(Inputs.Context.Owner).GetActorUpVector();
        return true;
    }
}
)");

class FCreatureWalkScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        ASSERT_TRUE(Host.LoadModuleFile(FPaths::Combine(FScriptHost::GetContentScriptsFolder(), TEXT("CreatureWalk.as"))));
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("GetterProbes"), TEXT("GetterProbes.as"), GetterProbes));
    }
    void TearDown() override { Loop.Exit(); }

    // An actor with a root component at Location, turned by Rotation.
    AActor* SpawnAt(const FVector& Location, const FRotator& Rotation)
    {
        AActor* Actor = Loop.GetWorld()->SpawnActor<AActor>();
        USceneComponent* Root = NewObject<USceneComponent>(Actor, TEXT("Root"));
        Actor->SetRootComponent(Root);
        Root->RegisterComponent();
        Actor->SetActorLocationAndRotation(Location, Rotation);
        return Actor;
    }
    // What the provider of the script class ClassName answers for a context owned by Owner.
    bool Evaluate(const TCHAR* ClassName, UObject* Owner, FVector& Value)
    {
        UClass* Class = Host.FindScriptClass(ClassName);
        EXPECT_NE(Class, nullptr) << ClassName;
        if (!Class) return false;
        const UBtVectorProvider* Provider = NewObject<UBtVectorProvider>(GetTransientPackage(), Class);
        FBtProviderContext Inputs;
        Inputs.Context = NewObject<UBtContext>(GetTransientPackage());
        Inputs.Context->Owner = Owner;
        return Provider->Evaluate(Inputs, Value);
    }

    FEngineLoop Loop;
    FScriptHost Host;
};
}

TEST_F(FCreatureWalkScriptTest, ScriptsReadTheActorsLocationRotationAndFacing)
{
    AActor* Actor = SpawnAt(FVector(100.0, 200.0, 300.0), FRotator(0.0, 90.0, 0.0));
    struct FCase
    {
        const TCHAR* Probe;
        FVector Expected;
    } Cases[] = {
        {TEXT("UTwLocationProbe"), FVector(100.0, 200.0, 300.0)},
        {TEXT("UTwRotationProbe"), FVector(0.0, 90.0, 0.0)},
        {TEXT("UTwForwardProbe"), FVector(0.0, 1.0, 0.0)},
        {TEXT("UTwRightProbe"), FVector(-1.0, 0.0, 0.0)},
        {TEXT("UTwUpProbe"), FVector(0.0, 0.0, 1.0)},
    };
    for (const FCase& Case : Cases)
    {
        FVector Value(-7.0, -7.0, -7.0);
        ASSERT_TRUE(Evaluate(Case.Probe, Actor, Value)) << Case.Probe;
        EXPECT_TRUE(Value.Equals(Case.Expected, 1e-6)) << Case.Probe << ": " << *Value.ToString();
    }
    // The getters follow the actor: moved and turned, they read the new place.
    Actor->SetActorLocationAndRotation(FVector(-5.0, 0.0, 40.0), FRotator(0.0, 180.0, 0.0));
    FVector Value;
    ASSERT_TRUE(Evaluate(TEXT("UTwLocationProbe"), Actor, Value));
    EXPECT_EQ(Value, FVector(-5.0, 0.0, 40.0));
    ASSERT_TRUE(Evaluate(TEXT("UTwForwardProbe"), Actor, Value));
    EXPECT_TRUE(Value.Equals(FVector(-1.0, 0.0, 0.0), 1e-6)) << *Value.ToString();
    // An actor without a root component stands at the origin, unturned.
    ASSERT_TRUE(Evaluate(TEXT("UTwLocationProbe"), Loop.GetWorld()->SpawnActor<AActor>(), Value));
    EXPECT_EQ(Value, FVector::ZeroVector);
}

TEST_F(FCreatureWalkScriptTest, TheWalkGoalLiesAheadOfTheCreature)
{
    struct FCase
    {
        FVector Location;
        double Yaw;
        FVector Goal;
    } Cases[] = {
        {FVector(100.0, 200.0, 50.0), 0.0, FVector(1300.0, 200.0, 50.0)},
        {FVector(100.0, 200.0, 50.0), 90.0, FVector(100.0, 1400.0, 50.0)},
        {FVector(0.0, 0.0, 0.0), 180.0, FVector(-1200.0, 0.0, 0.0)},
        {FVector(-300.0, 0.0, 10.0), -90.0, FVector(-300.0, -1200.0, 10.0)},
    };
    for (const FCase& Case : Cases)
    {
        FVector Goal;
        ASSERT_TRUE(Evaluate(TEXT("UCreatureWalkGoal"), SpawnAt(Case.Location, FRotator(0.0, Case.Yaw, 0.0)), Goal)) << Case.Yaw;
        EXPECT_TRUE(Goal.Equals(Case.Goal, 1e-6)) << Case.Yaw << ": " << *Goal.ToString();
    }
    // No goal without a creature: no owner, an owner that is no actor.
    FVector Goal;
    EXPECT_FALSE(Evaluate(TEXT("UCreatureWalkGoal"), nullptr, Goal));
    EXPECT_FALSE(Evaluate(TEXT("UCreatureWalkGoal"), NewObject<UBtContext>(GetTransientPackage()), Goal));
}

TEST_F(FCreatureWalkScriptTest, TheTreeIsAWalkToAGoalFixedAtItsStartThenARest)
{
    UClass* FactoryClass = Host.FindScriptClass(TEXT("UCreatureWalkTree"));
    ASSERT_NE(FactoryClass, nullptr);
    const UBtDefinitionFactory* Factory = NewObject<UBtDefinitionFactory>(GetTransientPackage(), FactoryClass);
    const UBtDefinition* Definition = Factory->Build();
    ASSERT_NE(Definition, nullptr);
    ASSERT_TRUE(Definition->IsCompiled()) << *Definition->GetLastError();
    // A sequence of the move and the rest.
    ASSERT_EQ(Definition->GetOccurrenceCount(), 3);
    const FBtNodeOccurrence& Root = Definition->Occurrences[0];
    EXPECT_EQ(Root.NodeClass.Get(), UBtControl_Sequence::StaticClass());
    ASSERT_EQ(Root.Children.Num(), 2);
    const FBtNodeOccurrence& Walk = Definition->Occurrences[Root.Children[0]];
    const FBtNodeOccurrence& Rest = Definition->Occurrences[Root.Children[1]];
    EXPECT_EQ(Walk.NodeClass.Get(), URZ_BtMoveToTask::StaticClass());
    EXPECT_EQ(Rest.NodeClass.Get(), UBtControl_Wait::StaticClass());

    // The move's goal is the script's provider, read once: the goal does not follow the creature.
    const UBtProvider* Destination = Walk.Definition->Inputs.FindRef(FName(TEXT("Destination")));
    ASSERT_NE(Destination, nullptr);
    EXPECT_EQ(Destination->GetClass(), Host.FindScriptClass(TEXT("UCreatureWalkGoal")));
    const UBtBoolProvider* Track = Cast<UBtBoolProvider>(Walk.Definition->Inputs.FindRef(FName(TEXT("TrackMovingGoal"))));
    ASSERT_NE(Track, nullptr);
    EXPECT_TRUE(Track->HasConstant());
    EXPECT_FALSE(Track->ConstantValue);
    const UBtDurationProvider* RestFor = Cast<UBtDurationProvider>(Rest.Definition->Inputs.FindRef(FName(TEXT("Duration"))));
    ASSERT_NE(RestFor, nullptr);
    EXPECT_GE(RestFor->ConstantValue.Seconds, 3600.0) << "it rests for good once there";
}
