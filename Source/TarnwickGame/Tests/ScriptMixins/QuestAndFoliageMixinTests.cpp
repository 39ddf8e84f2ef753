// The quest-asset mixin and the foliage instance bodies that the component mixin creates, natively
// and from a script.

#include "Components/ActorComponent.h"
#include "Environment/RZ_InteractableFoliageStaticMeshComponent.h"
#include "Quest/RZ_QuestTypes.h"
#include "ScriptHost.h"
#include "ScriptMixins/RZ_ActorComponentScriptMixinLibrary.h"
#include "ScriptMixins/RZ_QuestAssetScriptMixinLibrary.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

// A start action of the test quests (the action base is abstract).
class UQuestMixTestAction : public URZ_QuestAction
{
    DECLARE_CLASS(UQuestMixTestAction, URZ_QuestAction)
};
IMPLEMENT_CLASS(UQuestMixTestAction);

// Hands the script its objects and takes back what it counted.
class UQuestMixTestLibrary : public UObject
{
    DECLARE_CLASS(UQuestMixTestLibrary, UObject)

public:
    static URZ_QuestAsset* GetQuest() { return Quest; }
    static UActorComponent* GetFoliage() { return Foliage; }
    static void TakeCount(int32 Count) { Counts.Add(Count); }

    // The script runs without arguments, so its objects and answers pass through these statics.
    // They are plain pointers that keep nothing alive, and they outlast a single test.
    static inline URZ_QuestAsset* Quest = nullptr;
    static inline UActorComponent* Foliage = nullptr;
    static inline TArray<int32> Counts;
};
// Makes the functions callable from scripts, where the class is written without its leading U, as
// in QuestMixTestLibrary::GetQuest().
IMPLEMENT_CLASS(UQuestMixTestLibrary)
    .Function("GetQuest", &UQuestMixTestLibrary::GetQuest, FUNC_BlueprintCallable)
    .Function("GetFoliage", &UQuestMixTestLibrary::GetFoliage, FUNC_BlueprintCallable)
    .Function("TakeCount", &UQuestMixTestLibrary::TakeCount, FUNC_BlueprintCallable, {"Count"});

namespace
{
class FQuestAndFoliageMixins : public FWorldGenerationFixture
{
protected:
    // The statics are cleared before the base fixture shuts down, so they neither point at objects
    // of a finished test nor pass counts on to the next one.
    void TearDown() override
    {
        UQuestMixTestLibrary::Quest = nullptr;
        UQuestMixTestLibrary::Foliage = nullptr;
        UQuestMixTestLibrary::Counts.Empty();
        FWorldGenerationFixture::TearDown();
    }
    // A quest whose start node runs Count actions.
    URZ_QuestAsset* QuestWithActions(int32 Count)
    {
        URZ_QuestAsset* Quest = Keep(NewObject<URZ_QuestAsset>(GetTransientPackage()));
        Quest->StartNode = NewObject<URZ_QuestStartNode>(Quest);
        for (int32 Index = 0; Index < Count; ++Index) Quest->GetStartNode()->StartActions.Add(NewObject<UQuestMixTestAction>(Quest->StartNode.Get()));
        return Quest;
    }
    // Foliage of three instances that blocks pawns and ignores the camera.
    URZ_InteractableFoliageStaticMeshComponent* ThreeBushes()
    {
        AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        URZ_InteractableFoliageStaticMeshComponent* Foliage = NewObject<URZ_InteractableFoliageStaticMeshComponent>(Owner, TEXT("Bushes"));
        Foliage->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
        Foliage->SetCollisionResponseToChannel(ECC_Camera, ECR_Ignore);
        for (int32 Index = 0; Index < 3; ++Index) Foliage->AddInstance(FTransform(FVector(100.0 * Index, 0, 0)));
        Foliage->RegisterComponent();
        return Foliage;
    }
};
}

TEST_F(FQuestAndFoliageMixins, StartActionsAreACopyOfTheStartNodesAndEmptyWithoutOne)
{
    URZ_QuestAsset* Quest = QuestWithActions(2);
    TArray<URZ_QuestAction*> Actions = URZ_QuestAssetScriptMixinLibrary::GetStartActions(Quest);
    ASSERT_EQ(Actions.Num(), 2);
    EXPECT_EQ(Actions[0], Quest->GetStartNode()->StartActions[0].Get());
    EXPECT_EQ(Actions[1], Quest->GetStartNode()->StartActions[1].Get());
    // Emptying the result leaves the node's own two actions in place. The array is a copy, while
    // its elements are the very same action objects.
    Actions.Empty();
    EXPECT_EQ(Quest->GetStartNode()->StartActions.Num(), 2);

    URZ_QuestAsset* NoNode = Keep(NewObject<URZ_QuestAsset>(GetTransientPackage()));
    URZ_QuestAsset* DyingNode = QuestWithActions(1);
    // This quest and the next one do have an action. An empty answer must therefore come from the
    // node or the quest being garbage, not from a lack of actions.
    DyingNode->StartNode->MarkAsGarbage();
    URZ_QuestAsset* DyingQuest = QuestWithActions(1);
    DyingQuest->MarkAsGarbage();
    // The cast gives null the same type as the other elements, which the braced list needs to
    // deduce its type.
    for (const URZ_QuestAsset* Empty : {static_cast<URZ_QuestAsset*>(nullptr), NoNode, DyingNode, DyingQuest})
    {
        EXPECT_TRUE(URZ_QuestAssetScriptMixinLibrary::GetStartActions(Empty).IsEmpty()) << (Empty ? *Empty->GetName() : TEXT("null"));
    }
}

TEST_F(FQuestAndFoliageMixins, AnInstanceGetsOneBodyWithTheComponentsCollisionAndOnlyWithinItsInstances)
{
    URZ_InteractableFoliageStaticMeshComponent* Foliage = ThreeBushes();
    // Only the slot asked for is filled. Index 1 has a neighbour on each side, and both are
    // checked below to be still without a body.
    URZ_ActorComponentScriptMixinLibrary::InitInstanceBody(Foliage, 1);
    const FBodyInstance* Body = Foliage->GetInstanceBody(1);
    ASSERT_NE(Body, nullptr);
    EXPECT_EQ(Body->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
    EXPECT_EQ(Body->GetResponseToChannel(ECC_Camera), ECR_Ignore);
    EXPECT_EQ(Body->GetResponseToChannel(ECC_Pawn), ECR_Block);
    EXPECT_EQ(Foliage->GetInstanceBody(0), nullptr);
    EXPECT_EQ(Foliage->GetInstanceBody(2), nullptr);

    // A filled slot keeps its body, even after the component's setup changed.
    Foliage->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    // The second call must neither replace nor refresh the body. The pointer stays the same, and
    // the body still says QueryOnly although the component now says NoCollision.
    URZ_ActorComponentScriptMixinLibrary::InitInstanceBody(Foliage, 1);
    EXPECT_EQ(Foliage->GetInstanceBody(1), Body);
    EXPECT_EQ(Body->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);

    // With three instances, -1 lies just below the range, 3 just past its end and 100 far outside.
    for (const int32 Outside : {-1, 3, 100})
    {
        URZ_ActorComponentScriptMixinLibrary::InitInstanceBody(Foliage, Outside);
        EXPECT_EQ(Foliage->GetInstanceBody(Outside), nullptr) << Outside;
    }
    // An instance added later has a slot of its own.
    Foliage->AddInstance(FTransform(FVector(0, 300, 0)));
    // Index 3 was refused above. The fourth instance makes it valid, so the range follows the
    // current number of instances.
    URZ_ActorComponentScriptMixinLibrary::InitInstanceBody(Foliage, 3);
    EXPECT_NE(Foliage->GetInstanceBody(3), nullptr);
}

TEST_F(FQuestAndFoliageMixins, OtherComponentsAndMissingOnesAreLeftAlone)
{
    // This component has three instances, so index 0 would be in range. Being garbage is what
    // keeps the body from being created.
    URZ_InteractableFoliageStaticMeshComponent* Dying = ThreeBushes();
    Dying->MarkAsGarbage();
    UActorComponent* Plain = NewObject<UActorComponent>(GetTransientPackage());
    // The list covers no component, a component that is not foliage, and foliage that is garbage.
    // For the first two the test only asks that the call returns.
    for (UActorComponent* Component : {static_cast<UActorComponent*>(nullptr), Plain, static_cast<UActorComponent*>(Dying)})
    {
        URZ_ActorComponentScriptMixinLibrary::InitInstanceBody(Component, 0);
    }
    EXPECT_EQ(Dying->GetInstanceBody(0), nullptr);
}

TEST_F(FQuestAndFoliageMixins, ScriptsCallBothAsMethodsOfTheirFirstArgument)
{
    UQuestMixTestLibrary::Quest = QuestWithActions(3);
    URZ_InteractableFoliageStaticMeshComponent* Foliage = ThreeBushes();
    // The script receives the foliage as a UActorComponent, the class on which the mixin offers
    // InitInstanceBody.
    UQuestMixTestLibrary::Foliage = Foliage;
    FScriptHost Host;
    // Loading only compiles the module. The script's main runs at CallFunction below, after the
    // statics have been filled.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("QuestMixins"), TEXT("QuestMixins.as"), R"(
        void main()
        {
            URZ_QuestAsset@ Quest = QuestMixTestLibrary::GetQuest();
            array<URZ_QuestAction@> Actions = Quest.GetStartActions();
            QuestMixTestLibrary::TakeCount(Actions.length());
            UActorComponent@ Foliage = QuestMixTestLibrary::GetFoliage();
            Foliage.InitInstanceBody(2);
        }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("QuestMixins"), TEXT("void main()")));
    // One entry of 3 shows that the script got all three actions and reported once. The body in
    // slot 2 shows that it also ran through to its last line.
    EXPECT_EQ(UQuestMixTestLibrary::Counts, TArray<int32>({3}));
    EXPECT_NE(Foliage->GetInstanceBody(2), nullptr);
}
