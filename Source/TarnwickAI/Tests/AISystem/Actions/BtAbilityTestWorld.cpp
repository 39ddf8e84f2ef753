/*
 * Builds and tears down the playing world, ability holder and one-task tree that the ability
 * action tests run on.
 */
#include "BtAbilityTestWorld.h"

#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATwAbilityHolder).Property("AbilitySystem", &ThisClass::AbilitySystem);

void FBtAbilityWorldTest::SetUpWorld(const TCHAR* MapName)
{
    World = UWorld::CreateWorld(EWorldType::Game, false, FName(MapName));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(MapName));
    World->BeginPlay();
    Holder = World->SpawnActor<ATwAbilityHolder>(ATwAbilityHolder::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Holder, nullptr);
    ASC = Holder->AbilitySystem;
    Tree = BtTest::StartTree(BtTest::ScriptedTask());
    Node = Tree.Node(0);
    ASSERT_NE(Node, nullptr);
    // The first tick makes the tree enter its task; actions need a node that is already running.
    Tree.Instance->Tick(0.05);
    ASSERT_EQ(Node->Enters, 1) << "the node runs";
}

void FBtAbilityWorldTest::TearDown()
{
    // The world goes first, so that the collection can reclaim its actors and components.
    if (World && IsValid(World)) World->DestroyWorld(false);
    CollectGarbage();
}
