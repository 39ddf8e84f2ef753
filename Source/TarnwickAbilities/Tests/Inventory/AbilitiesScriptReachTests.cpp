// What scripts reach of the ability system component, the effect definitions and the inventory:
// every name these give scripts compiles from one generated script, and a script fills an inventory
// in a world.

#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GAS/TarnwickGameplayEffect.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "InventoryTestTypes.h"
#include "TarnwickAbilityTestTypes.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Hands what the tests use to scripts: an inventory and an item type, an ability system component
// with a grant and an input action.
class UAbilitiesReachTestLibrary : public UObject
{
    DECLARE_CLASS(UAbilitiesReachTestLibrary, UObject)

public:
    static URZ_InventoryComponent* GetInventory() { return Inventory; }
    static TSubclassOf<URZ_InventoryItemDefinition> GetStoneClass() { return UInvTestStone::StaticClass(); }
    static UTarnwickAbilitySystemComponent* GetAbilities() { return AbilitySystem; }
    static FGameplayAbilitySpecHandle GetGrant() { return Grant; }
    static URZ_AbilityInputAction* GetAction() { return Action; }
    static inline URZ_InventoryComponent* Inventory = nullptr;
    static inline UTarnwickAbilitySystemComponent* AbilitySystem = nullptr;
    static inline FGameplayAbilitySpecHandle Grant;
    static inline URZ_AbilityInputAction* Action = nullptr;
};
IMPLEMENT_CLASS(UAbilitiesReachTestLibrary)
    .Function("GetInventory", &UAbilitiesReachTestLibrary::GetInventory, FUNC_BlueprintCallable)
    .Function("GetStoneClass", &UAbilitiesReachTestLibrary::GetStoneClass, FUNC_BlueprintCallable)
    .Function("GetAbilities", &UAbilitiesReachTestLibrary::GetAbilities, FUNC_BlueprintCallable)
    .Function("GetGrant", &UAbilitiesReachTestLibrary::GetGrant, FUNC_BlueprintCallable)
    .Function("GetAction", &UAbilitiesReachTestLibrary::GetAction, FUNC_BlueprintCallable);

namespace
{
constexpr const char* Abilities = "UTarnwickAbilitySystemComponent";
constexpr const char* Effect = "UTarnwickGameplayEffect";
constexpr const char* Inventory = "URZ_InventoryComponent";
const FScriptReachEntry AbilitiesReach[] = {
    {Abilities, "FGameplayAbilitySpecHandle H; Self.AddToInput(H, null);"},
    {Abilities, "FGameplayAbilitySpecHandle H; Self.RemoveFromInput(H, null);"},
    {Abilities, "array<UTarnwickInputConfig@> C; Self.RegisterInputConfigs(null, C);"},
    {Abilities, "array<UTarnwickInputConfig@> C; Self.UnregisterInputConfigs(null, C);"},
    {Abilities, "FGameplayTag T; const URZ_AbilityInputAction@ A = Self.FindInputActionFromTag(T);"},
    {Effect, "Self.AddGEComponent(null);"},
    {Effect, "array<FGameplayEffectExecutionDefinition>@ E = Self.GetExecutions();"},
    {Inventory, "bool B = Self.AddItemDefinition(null, 1);"},
    {Inventory, "bool B = Self.AddItemInstance(null, 1);"},
    {Inventory, "bool B = Self.RemoveItemByIndex(0, 1);"},
    {Inventory, "bool B = Self.RemoveItemByInstance(null, 1);"},
    {Inventory, "int N = Self.RemoveItemDefinition(null, 1);"},
    {Inventory, "Self.RemoveAllItemsFromInventory();"},
    {Inventory, "FIntPoint P; bool B = Self.SetInventorySize(P);"},
    {Inventory, "FRZ_InventoryEntry E = Self.GetEntryByIndex(0); FRZ_InventoryEntry F = Self.GetIndex(0);"},
    {Inventory, "array<FRZ_PopulatedInventorySlot> S; Self.GetItems(S);"},
    {Inventory, "int N = Self.GetCellCount();"},
    {Inventory, "FIntPoint P; bool B = Self.IsSlotPositionOutOfBounds(P) || Self.IsOutOfBounds(0, P) || Self.IsAreaEmpty(0, P);"},
    {Inventory, "FIntPoint P = Self.InventorySize;"},
};
}

TEST(AbilitiesScripts, EveryNameTheComponentsGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("AbilitiesReach"), AbilitiesReach));
    // The size is read by scripts and changed only through SetInventorySize.
    const FScriptReachEntry Refused[] = {{Inventory, "FIntPoint P; Self.InventorySize = P;"}};
    EXPECT_FALSE(CompileScriptReach(Host, TEXT("AbilitiesRefused"), Refused));
}

// A script sizes an inventory, adds items to it and takes some out again.
TEST_F(FInventoryFixture, AScriptFillsAnInventory)
{
    URZ_InventoryComponent* Chest = MakeInventory(FIntPoint(2, 2));
    ASSERT_NE(Chest, nullptr);
    UAbilitiesReachTestLibrary::Inventory = Chest;
    {
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Fill"), TEXT("Fill.as"), R"(
            void main()
            {
                URZ_InventoryComponent@ Chest = AbilitiesReachTestLibrary::GetInventory();
                FIntPoint Size;
                Size.X = 3;
                Size.Y = 2;
                if (!Chest.SetInventorySize(Size) || Chest.GetCellCount() != 6 || Chest.InventorySize.X != 3) return;
                UClass@ Stone = AbilitiesReachTestLibrary::GetStoneClass();
                if (!Chest.AddItemDefinition(Stone, 5)) return;
                Chest.RemoveItemDefinition(Stone, 2);
                array<FRZ_PopulatedInventorySlot> Items;
                Chest.GetItems(Items);
                if (Items.length() == 1 && Items[0].Entry.StackCount == 3) Chest.AddItemDefinition(Stone, 1);
            }
        )"));
        EXPECT_TRUE(Host.CallFunction(TEXT("Fill"), TEXT("void main()")));
    }
    EXPECT_EQ(Chest->InventorySize, FIntPoint(3, 2));
    TArray<FRZ_PopulatedInventorySlot> Items;
    Chest->GetItems(Items);
    int32 Stones = 0;
    for (const FRZ_PopulatedInventorySlot& Item : Items) Stones += Item.Entry.StackCount;
    EXPECT_EQ(Stones, 4);
    ExpectConsistent(Chest);
    UAbilitiesReachTestLibrary::Inventory = nullptr;
}

namespace
{
class FAbilityInputScriptTest : public FTwAbilityTest
{
protected:
    void TearDown() override
    {
        UAbilitiesReachTestLibrary::AbilitySystem = nullptr;
        UAbilitiesReachTestLibrary::Action = nullptr;
        UAbilitiesReachTestLibrary::Grant = FGameplayAbilitySpecHandle();
        FTwAbilityTest::TearDown();
    }
};
}

// A script binds a granted ability to an input action and unbinds it again: the input activates the
// ability only while the script's binding holds.
TEST_F(FAbilityInputScriptTest, AScriptBindsAnAbilityToAnInput)
{
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    UTarnwickAbilitySystemComponent* Component = Pawn->AbilitySystem;
    UTwTestInputBinder* Binder = NewObject<UTwTestInputBinder>(World);
    Component->AbilitySystemComponentDataAsset = NewObject<UAbilitySystemComponentDataAsset>(World);
    Component->SetupInput(Binder);
    URZ_AbilityInputAction* Action = NewObject<URZ_AbilityInputAction>(World);
    Action->InputTag = TwAbilityTest::Other();
    const FGameplayAbilitySpecHandle Grant = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass()));
    UAbilitiesReachTestLibrary::AbilitySystem = Component;
    UAbilitiesReachTestLibrary::Grant = Grant;
    UAbilitiesReachTestLibrary::Action = Action;

    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Input"), TEXT("Input.as"), R"(
        void Bind() { AbilitiesReachTestLibrary::GetAbilities().AddToInput(AbilitiesReachTestLibrary::GetGrant(), AbilitiesReachTestLibrary::GetAction()); }
        void Unbind() { AbilitiesReachTestLibrary::GetAbilities().RemoveFromInput(AbilitiesReachTestLibrary::GetGrant(), AbilitiesReachTestLibrary::GetAction()); }
    )"));
    const int32 Before = Binder->NumBindings();
    ASSERT_TRUE(Host.CallFunction(TEXT("Input"), TEXT("void Bind()")));
    EXPECT_EQ(Binder->NumBindings(), Before + 2);
    ASSERT_NE(TwAbilityTest::InstanceOf(Component, Grant), nullptr);
    EXPECT_TRUE(TwAbilityTest::InstanceOf(Component, Grant)->IsInputBound(Action));
    Binder->Fire(Action, ETarnwickInputTriggerEvent::Started);
    Component->ProcessAbilityInput(1.0f / 30.0f, false);
    EXPECT_EQ(TwAbilityTest::InstanceOf(Component, Grant)->Activations, 1);

    ASSERT_TRUE(Host.CallFunction(TEXT("Input"), TEXT("void Unbind()")));
    EXPECT_EQ(Binder->NumBindings(), Before);
    EXPECT_FALSE(TwAbilityTest::InstanceOf(Component, Grant)->IsInputBound(Action));
}
