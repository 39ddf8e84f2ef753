// The small actors of the world: weapons whose hit shapes are live only during a swing, the actors
// that report gameplay tags (with script classes filling in), the destructible flag and the cave
// hall's brush.

#include "ActorTestLibrary.h"
#include "Actors/RZ_BuildingBase.h"
#include "Actors/RZ_CaveHallActor.h"
#include "Actors/RZ_DestructibleObject.h"
#include "Actors/TarnwickWeapons.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Components/SphereComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "NativeGameplayTags.h"
#include "Player/TarnwickSpectatorPawn.h"
#include "RZ_LocationGenSource.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
// Gameplay tags nest by their dots, so Resource is the parent of Wood and Stone, while Hall and
// Lit are siblings under Building. The tests use this to tell a tag that is held explicitly from
// one that only matches through a child.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_WorldActorsTest_Wood, "Test.WorldActors.Resource.Wood");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_WorldActorsTest_Resource, "Test.WorldActors.Resource");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_WorldActorsTest_Stone, "Test.WorldActors.Resource.Stone");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_WorldActorsTest_Hall, "Test.WorldActors.Building.Hall");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_WorldActorsTest_Lit, "Test.WorldActors.Building.Lit");
}

// A weapon with a third hit shape of its own.
class AWorldActorsTestAxe : public ATarnwickMeleeWeapon
{
    DECLARE_CLASS(AWorldActorsTestAxe, ATarnwickMeleeWeapon)

public:
    // The base constructor has already run, so RootComponent exists and Blade can attach to it.
    // Nothing here adds Blade to HitBoxes, yet the first test expects to find it there.
    AWorldActorsTestAxe()
    {
        Blade = CreateDefaultSubobject<UBoxComponent>(TEXT("Blade"));
        Blade->SetupAttachment(RootComponent);
    }
    TObjectPtr<UBoxComponent> Blade;
};
IMPLEMENT_CLASS(AWorldActorsTestAxe);

namespace
{
struct FWorldActorsTest : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body but still run TearDown, so no test
        // uses a null World.
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
    }
    void TearDown() override { Loop.Exit(); }

    // Class may be a script class derived from T, in which case the caller gets the script object
    // through its native type. The result is null if the spawn fails or the actor is not a T, so
    // callers assert on it before use.
    template <typename T>
    T* Spawn(UClass* Class = T::StaticClass())
    {
        return Cast<T>(World->SpawnActor<AActor>(Class, FVector::ZeroVector, FRotator::ZeroRotator));
    }
};
}

TEST_F(FWorldActorsTest, AWeaponsHitShapesStartInertAndSwitchTogether)
{
    AWorldActorsTestAxe* Axe = Spawn<AWorldActorsTestAxe>();
    ASSERT_NE(Axe, nullptr);
    EXPECT_EQ(Axe->HitBoxes.Num(), 3) << "the sphere, the capsule and the extra box";
    EXPECT_EQ(Axe->GetRootComponent(), Axe->SphereComponent.Get());
    EXPECT_EQ(Axe->CapsuleComponent->GetAttachParent(), Axe->SphereComponent.Get());
    EXPECT_TRUE(Axe->CapsuleComponent->bUseCCD);
    EXPECT_FALSE(Axe->GetHitboxActive()) << "inert after begin play";
    EXPECT_FALSE(Axe->Blade->GetGenerateOverlapEvents());

    Axe->SetHitboxActive(true);
    EXPECT_TRUE(Axe->GetHitboxActive());
    EXPECT_TRUE(Axe->SphereComponent->GetGenerateOverlapEvents());
    EXPECT_TRUE(Axe->CapsuleComponent->GetGenerateOverlapEvents());
    EXPECT_TRUE(Axe->Blade->GetGenerateOverlapEvents());

    // Only "Root" and "HitBox" are asked.
    Axe->Blade->SetGenerateOverlapEvents(false);
    // Blade is switched off while the sphere and the capsule stay on, and the answer does not
    // change.
    EXPECT_TRUE(Axe->GetHitboxActive());
    Axe->CapsuleComponent->SetGenerateOverlapEvents(false);
    // The sphere still generates overlaps here, so one switched-off shape among those asked is
    // enough for false.
    EXPECT_FALSE(Axe->GetHitboxActive());

    ARZ_RangedWeapon* Bow = Spawn<ARZ_RangedWeapon>();
    ASSERT_NE(Bow, nullptr);
    // Without a shape of its own like Blade, a weapon has just the sphere and the capsule.
    EXPECT_EQ(Bow->HitBoxes.Num(), 2);
    EXPECT_FALSE(Bow->GetHitboxActive());
}

TEST_F(FWorldActorsTest, AScriptSwingsAWeapon)
{
    ATarnwickMeleeWeapon* Sword = Spawn<ATarnwickMeleeWeapon>();
    ASSERT_NE(Sword, nullptr);
    // The script's main takes no arguments, so the sword reaches it through this static, which
    // GetWeapon hands out.
    UActorTestLibrary::Weapon = Sword;
    // Seen is static and outlives a test, so it is emptied before the script appends to it.
    UActorTestLibrary::Seen.Reset();
    {
        // The inner scope destroys the host before the results are checked. Seen and the sword
        // live outside it and stay readable.
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Swing"), TEXT("Swing.as"), R"(
            void main()
            {
                ATarnwickMeleeWeapon@ Sword = ActorTestLibrary::GetWeapon();
                ActorTestLibrary::See(Sword.GetHitboxActive());
                Sword.SetHitboxActive(true);
                ActorTestLibrary::See(Sword.GetHitboxActive());
            }
        )"));
        EXPECT_TRUE(Host.CallFunction(TEXT("Swing"), TEXT("void main()")));
    }
    UActorTestLibrary::Weapon = nullptr;
    // The order follows the two See calls: false for the freshly spawned sword, then true after
    // the script's SetHitboxActive(true).
    EXPECT_EQ(UActorTestLibrary::Seen, TArray<bool>({false, true}));
    EXPECT_TRUE(Sword->GetHitboxActive());
}

TEST_F(FWorldActorsTest, AResourceSpawnerAddsItsAssetTagsTheScriptDidNotReport)
{
    // The host stays in scope for the whole test, because the calls on Tree below run the script
    // override.
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Spawner"), TEXT("Spawner.as"), R"(
        class AScriptTree : ATarnwickResourceSpawnerActor
        {
            void OnGetOwnedGameplayTags(FGameplayTagContainer&out TagContainer) const override
            {
                TagContainer = ActorTestLibrary::WithTag(TagContainer, FName("Test.WorldActors.Resource.Wood"));
            }
        }
    )"));
    UClass* TreeClass = Host.FindScriptClass(TEXT("AScriptTree"));
    ASSERT_NE(TreeClass, nullptr);
    ATarnwickResourceSpawnerActor* Tree = Spawn<ATarnwickResourceSpawnerActor>(TreeClass);
    ASSERT_NE(Tree, nullptr);
    // The script reports wood; "Resource" is its parent, so only the stone is added.
    Tree->OwnedAssetTags = FGameplayTagContainer({TAG_WorldActorsTest_Resource, TAG_WorldActorsTest_Stone, TAG_WorldActorsTest_Wood});
    FGameplayTagContainer Tags;
    Tree->GetOwnedGameplayTags(Tags);
    // Starting from the script's Wood, Resource is skipped because Wood already matches it, Stone
    // is added and Wood is a duplicate. Two explicit tags remain.
    EXPECT_EQ(Tags, FGameplayTagContainer({TAG_WorldActorsTest_Wood, TAG_WorldActorsTest_Stone}));
    // Resource is not stored explicitly; it matches as the parent of Wood and Stone.
    EXPECT_TRUE(Tree->HasMatchingGameplayTag(TAG_WorldActorsTest_Resource));

    // A parent of a tag already held is not added either; a native spawner has no script tags.
    ATarnwickResourceSpawnerActor* Quarry = Spawn<ATarnwickResourceSpawnerActor>();
    ASSERT_NE(Quarry, nullptr);
    Quarry->OwnedAssetTags = FGameplayTagContainer({TAG_WorldActorsTest_Resource, TAG_WorldActorsTest_Stone});
    FGameplayTagContainer Held(TAG_WorldActorsTest_Stone);
    Quarry->GetOwnedGameplayTags(Held);
    // Held came in with Stone, which covers both Resource and Stone itself, so the count stays at
    // one.
    EXPECT_EQ(Held.Num(), 1);
    FGameplayTagContainer Fresh;
    Quarry->GetOwnedGameplayTags(Fresh);
    // From an empty container both tags go in, since holding the parent Resource does not count as
    // holding its child Stone.
    EXPECT_EQ(Fresh.Num(), 2);
}

TEST_F(FWorldActorsTest, TheBuildingAndTheSpectatorReportTheirTags)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Building"), TEXT("Building.as"), R"(
        class AScriptHall : ARZ_BuildingBase
        {
            FGameplayTagContainer ReceiveGetOwnedGameplayTags() const override { return ActorTestLibrary::WithTag(FGameplayTagContainer(), FName("Test.WorldActors.Building.Lit")); }
        }
    )"));
    UClass* HallClass = Host.FindScriptClass(TEXT("AScriptHall"));
    ASSERT_NE(HallClass, nullptr);
    ARZ_BuildingBase* Hall = Spawn<ARZ_BuildingBase>(HallClass);
    ASSERT_NE(Hall, nullptr);
    EXPECT_FALSE(Hall->PrimaryActorTick.bStartWithTickEnabled);
    Hall->TagContainer.AddTag(TAG_WorldActorsTest_Hall);
    FGameplayTagContainer Tags;
    Hall->GetOwnedGameplayTags(Tags);
    // Lit comes from the script's return value and Hall from the actor's own TagContainer; the
    // result is their union.
    EXPECT_EQ(Tags, FGameplayTagContainer({TAG_WorldActorsTest_Lit, TAG_WorldActorsTest_Hall}));

    ATarnwickSpectatorPawn* Spectator = Spawn<ATarnwickSpectatorPawn>();
    ASSERT_NE(Spectator, nullptr);
    ASSERT_NE(Spectator->LocationGenSource, nullptr);
    EXPECT_EQ(Spectator->LocationGenSource->GetFName(), FName(TEXT("LocationGenSource")));
    Spectator->OwnedTags.AddTag(TAG_WorldActorsTest_Hall);
    FGameplayTagContainer Watched(TAG_WorldActorsTest_Lit);
    Spectator->GetOwnedGameplayTags(Watched);
    EXPECT_EQ(Watched, FGameplayTagContainer({TAG_WorldActorsTest_Lit, TAG_WorldActorsTest_Hall})) << "added to what the container held";
}

TEST_F(FWorldActorsTest, TheDestroyedFlagReplicatesWithItsNotificationAndTheHallHasItsBrush)
{
    // The property is looked up by its reflected name, so renaming the member would make this null
    // and end the test here.
    const FProperty* Flag = ARZ_DestructibleObject::StaticClass()->FindPropertyByName(TEXT("IsDestroyed"));
    ASSERT_NE(Flag, nullptr);
    EXPECT_TRUE(Flag->HasAnyPropertyFlags(CPF_Net));
    EXPECT_EQ(Flag->RepNotifyFunc, FName(TEXT("OnRep_IsDestroyed")));
    ARZ_DestructibleObject* Crate = Spawn<ARZ_DestructibleObject>();
    ASSERT_NE(Crate, nullptr);
    // A replicated property is sent only if its actor replicates too, so the flag needs both
    // settings.
    EXPECT_TRUE(Crate->GetIsReplicated());
    EXPECT_FALSE(Crate->IsDestroyed);

    AARZ_CaveHallActor* Hall = Spawn<AARZ_CaveHallActor>();
    ASSERT_NE(Hall, nullptr);
    ASSERT_NE(Hall->BoxComponent, nullptr);
    // The subobject's name differs from the member's. Saved data finds default subobjects by name,
    // so the string has to stay even if the member is renamed.
    EXPECT_EQ(Hall->BoxComponent->GetFName(), FName(TEXT("BrushComponent")));
    // A box extent is half a side, so 5000 on each axis is a cube 10000 units wide, before any
    // component scale.
    EXPECT_EQ(Hall->BoxComponent->GetUnscaledBoxExtent(), FVector(5000.0, 5000.0, 5000.0));
    EXPECT_EQ(Hall->BoxComponent->GetAttachParent(), Hall->GetRootComponent());

    // The stamp-only hall: content names it by its class path; it has a stamp component and no brush.
    UClass* StampHall = FindObject<UClass>(nullptr, TEXT("/Script/TarnwickGame.RZ_CaveHallActor"));
    // Reflected names drop the leading A of an actor class, so ARZ_CaveHallActor is found as
    // RZ_CaveHallActor. By the same rule AARZ_CaveHallActor above becomes ARZ_CaveHallActor, which
    // keeps the two classes apart.
    ASSERT_EQ(StampHall, ARZ_CaveHallActor::StaticClass());
    EXPECT_TRUE(StampHall->IsChildOf(AVoxelStampActor::StaticClass()));
    ARZ_CaveHallActor* Stamped = Spawn<ARZ_CaveHallActor>();
    ASSERT_NE(Stamped, nullptr);
    EXPECT_NE(Stamped->GetStampComponent(), nullptr);
    EXPECT_EQ(Stamped->FindComponentByClass<UBoxComponent>(), nullptr);
}
