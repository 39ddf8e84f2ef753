// Scripts name an item by instance or by definition through FInventoryItemParam.

#include "Engine/World.h"
#include "InventoryTestTypes.h"
#include "Inventory/RZ_InventoryFunctionLibrary.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// What the script reaches: the items of the test, and a reflected function that takes the param.
class UInvScriptTestLibrary : public UObject
{
    // Each accessor is static and reflected under the name a script calls, so the test body and
    // the script share the same objects without passing a library object around.
    DECLARE_CLASS(UInvScriptTestLibrary, UObject)

public:
    static URZ_InventoryItemInstance* GetSword() { return Sword; }
    static URZ_InventoryItemInstance* GetDying() { return Dying; }
    static TSubclassOf<URZ_InventoryItemDefinition> GetStoneClass() { return UInvTestStone::StaticClass(); }
    // Stores a copy of each param in call order, so the test can check after the script has
    // finished what C++ received.
    static void Take(const FInventoryItemParam& Item) { Taken.Add(Item); }

    // Static because the reflected functions have no object to read from. The fixture fills these
    // before each test and clears them afterwards, so no test sees another's items.
    static inline URZ_InventoryItemInstance* Sword = nullptr;
    static inline URZ_InventoryItemInstance* Dying = nullptr;
    static inline TArray<FInventoryItemParam> Taken;
};

IMPLEMENT_CLASS(UInvScriptTestLibrary)
    .Function("GetSword", &UInvScriptTestLibrary::GetSword, FUNC_BlueprintCallable)
    .Function("GetDying", &UInvScriptTestLibrary::GetDying, FUNC_BlueprintCallable)
    .Function("GetStoneClass", &UInvScriptTestLibrary::GetStoneClass, FUNC_BlueprintCallable)
    .Function("Take", &UInvScriptTestLibrary::Take, FUNC_BlueprintCallable, {"Item"});

namespace
{
class FInventoryScriptBindingTest : public FInventoryFixture
{
protected:
    void SetUp() override
    {
        FInventoryFixture::SetUp();
        // A failed assertion in the base SetUp only returns from that function. Without this check
        // the lines below would ask an engine that did not start for its world.
        if (HasFatalFailure()) return;
        AInvTestHolder* Holder = Loop.GetWorld()->SpawnActor<AInvTestHolder>();
        ASSERT_NE(Holder, nullptr);
        UInvScriptTestLibrary::Sword = URZ_InventoryItemInstance::CreateForDefinition(Holder, UInvTestSword::StaticClass());
        UInvScriptTestLibrary::Dying = URZ_InventoryItemInstance::CreateForDefinition(Holder, UInvTestSword::StaticClass());
        ASSERT_NE(UInvScriptTestLibrary::Sword, nullptr);
        ASSERT_NE(UInvScriptTestLibrary::Dying, nullptr);
        // Comes after the null checks, since the object must exist before it can be marked. The
        // pointer stays set, so the script is handed an instance that is non-null but already
        // dying.
        UInvScriptTestLibrary::Dying->MarkAsGarbage();
        UInvScriptTestLibrary::Taken.Empty();
    }
    void TearDown() override
    {
        // Cleared before the base TearDown, which exits the engine these objects were made in.
        UInvScriptTestLibrary::Sword = nullptr;
        UInvScriptTestLibrary::Dying = nullptr;
        UInvScriptTestLibrary::Taken.Empty();
        FInventoryFixture::TearDown();
    }

    // One host for each test, because the test framework builds a new fixture object every time; a
    // module loaded by one test is not there in the next.
    FScriptHost Host;
};
}

// The script calls Take in a fixed order that the indices below rely on: 0 the sword, 1 the stone
// class, 2 a null handle, 3 the dying instance, 4 an empty param.
TEST_F(FInventoryScriptBindingTest, ScriptsBuildTheParamFromAnInstanceOrADefinition)
{
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Items"), TEXT("Items.as"), R"(
        void main()
        {
            URZ_InventoryItemInstance@ Sword = InvScriptTestLibrary::GetSword();
            FInventoryItemParam FromInstance(Sword);
            InvScriptTestLibrary::Take(FromInstance);
            UClass@ Stone = InvScriptTestLibrary::GetStoneClass();
            FInventoryItemParam FromDefinition(Stone);
            InvScriptTestLibrary::Take(FromDefinition);
            URZ_InventoryItemInstance@ Nobody;
            InvScriptTestLibrary::Take(FInventoryItemParam(Nobody));
            InvScriptTestLibrary::Take(FInventoryItemParam(InvScriptTestLibrary::GetDying()));
            // The accessors give back what the param was made from.
            FInventoryItemParam Copy = FromInstance;
            if (Copy.GetInstance() is Sword && FromDefinition.GetInstance() is null && FromDefinition.GetDefinition() is Stone &&
                FromInstance.GetDefinition() !is null)
            {
                InvScriptTestLibrary::Take(FInventoryItemParam());
            }
        }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("Items"), TEXT("void main()")));

    const TArray<FInventoryItemParam>& Taken = UInvScriptTestLibrary::Taken;
    // The fifth call sits inside the script's if, so the count also checks the accessors as the
    // script sees them: one wrong answer there leaves 4 entries instead of 5.
    ASSERT_EQ(Taken.Num(), 5);
    EXPECT_EQ(Taken[0].GetInstance(), UInvScriptTestLibrary::Sword);
    EXPECT_EQ(Taken[0].GetDefinition().Get(), UInvTestSword::StaticClass());
    // A param made from a definition has no instance to offer, while one made from an instance
    // also answers with that instance's definition.
    EXPECT_EQ(Taken[1].GetInstance(), nullptr);
    EXPECT_EQ(Taken[1].GetDefinition().Get(), UInvTestStone::StaticClass());
    // A null or dying instance names no definition.
    for (const int32 Index : {2, 3})
    {
        EXPECT_EQ(Taken[Index].GetDefinition().Get(), nullptr) << Index;
    }
    EXPECT_EQ(Taken[2].GetInstance(), nullptr);
}
