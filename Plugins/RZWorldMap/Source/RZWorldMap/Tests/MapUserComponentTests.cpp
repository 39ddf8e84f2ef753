/*
 * Drives a map user component through pushes and removals on its map stack and checks which top
 * maps it announces, both natively and to script bindings. The fixture gives each test a fresh
 * component and two managers, and its lambda appends every announced top to Events. Tests compare
 * that log with the size and order of the stack, and a null entry in it means the stack became
 * empty. Tests that care only about later announcements reset Events first.
 */
#include "RZ_MapManager.h"
#include "RZ_MapUserComponent.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <vector>

// Hears top-map changes through a script binding.
class URZTestTopMapListener : public UObject
{
    DECLARE_CLASS(URZTestTopMapListener, UObject)

public:
    URZTestTopMapListener() = default;
    void OnTopMapChanged(URZ_MapManager* NewTopMap) { Heard.Add(NewTopMap); }
    TArray<URZ_MapManager*> Heard;
};
// BindUFunction finds its target by name, so the name registered here must match the one the test
// binds.
IMPLEMENT_CLASS(URZTestTopMapListener).Function("OnTopMapChanged", &ThisClass::OnTopMapChanged, FUNC_None, {"NewTopMap"});

namespace
{
class FMapUserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        User = NewObject<URZ_MapUserComponent>();
        A = NewObject<URZ_MapManager>(GetTransientPackage(), FName(TEXT("MapA")));
        B = NewObject<URZ_MapManager>(GetTransientPackage(), FName(TEXT("MapB")));
        // Bound before any push, so Events holds the announcements from the first one on.
        User->OnTopMapChanged.AddLambda([this](URZ_MapManager* Top) { Events.Add(Top); });
    }
    void TearDown() override { CollectGarbage(); }

    URZ_MapUserComponent* User = nullptr;
    URZ_MapManager* A = nullptr;
    URZ_MapManager* B = nullptr;
    TArray<URZ_MapManager*> Events;
};
}

TEST_F(FMapUserTest, TheTopMapIsAnnouncedOnlyWhenItChanges)
{
    // Maps by index: 0 is A, 1 is B; an expected event of -1 is an empty stack.
    struct FStep
    {
        bool bPush;
        int32 Map;
    };
    struct FRow
    {
        const char* Name;
        std::vector<FStep> Steps;
        std::vector<int32> ExpectedEvents;
        int32 ExpectedSize;
    };
    // In the rows that push A twice, the second push grows the stack to 2 but leaves A on top, so
    // it adds no event. One removal then takes both entries out, which gives size 0 and a null
    // event.
    const FRow Rows[] = {
        {"push A, push B, remove B", {{true, 0}, {true, 1}, {false, 1}}, {0, 1, 0}, 1},
        {"push A twice, remove A", {{true, 0}, {true, 0}, {false, 0}}, {0, -1}, 0},
        {"push A twice", {{true, 0}, {true, 0}}, {0}, 2},
        {"remove a map not on the stack", {{true, 0}, {false, 1}}, {0}, 1},
        {"remove a map below the top", {{true, 0}, {true, 1}, {false, 0}}, {0, 1}, 1},
    };
    URZ_MapManager* const Maps[] = {A, B};
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        // All rows share one component. Emptying MapStack directly, instead of removing maps, lets
        // each row start from an empty stack without relying on the calls under test.
        User->MapStack.Reset();
        Events.Reset();
        for (const FStep& Step : Row.Steps)
        {
            if (Step.bPush) User->AddMapToStack(Maps[Step.Map]);
            else User->RemoveMapFromStack(Maps[Step.Map]);
        }
        // Must stop the test on a mismatch: the loop below indexes ExpectedEvents by the length of
        // Events and could read past its end.
        ASSERT_EQ(Events.Num(), static_cast<int32>(Row.ExpectedEvents.size()));
        for (int32 Index = 0; Index < Events.Num(); ++Index)
        {
            const int32 Expected = Row.ExpectedEvents[Index];
            EXPECT_EQ(Events[Index], Expected < 0 ? nullptr : Maps[Expected]) << "event " << Index;
        }
        EXPECT_EQ(User->GetStackSize(), Row.ExpectedSize);
    }
}

TEST_F(FMapUserTest, RemovingAMapKeepsTheOthersInTheirOrder)
{
    URZ_MapManager* C = NewObject<URZ_MapManager>(GetTransientPackage(), FName(TEXT("MapC")));
    for (URZ_MapManager* Map : {A, B, C}) User->AddMapToStack(Map);
    // The three pushes were announced too; dropping them leaves only what the removals cause.
    Events.Reset();
    User->RemoveMapFromStack(A);
    EXPECT_TRUE(Events.IsEmpty()) << "the top did not change";
    ASSERT_EQ(User->GetStackSize(), 2);
    EXPECT_EQ(User->MapStack[0], B);
    EXPECT_EQ(User->GetTopMap(), C);
    // With A gone the stack is B, C, so removing C uncovers B, the single event expected.
    User->RemoveMapFromStack(C);
    EXPECT_EQ(Events, TArray<URZ_MapManager*>{B});
}

TEST_F(FMapUserTest, NullMapsAreIgnoredAndScriptBindingsHearTheTop)
{
    User->AddMapToStack(nullptr);
    User->RemoveMapFromStack(nullptr);
    EXPECT_EQ(User->GetStackSize(), 0);
    EXPECT_EQ(User->GetTopMap(), nullptr);
    EXPECT_FALSE(User->IsMapOnStack(nullptr));
    EXPECT_TRUE(Events.IsEmpty());

    URZTestTopMapListener* Listener = NewObject<URZTestTopMapListener>();
    RZ_OnTopMapChangedDynamic Bound;
    Bound.BindUFunction(Listener, FName(TEXT("OnTopMapChanged")));
    User->AddOnTopMapChangedDynamic(Bound);
    // The listener's class has no function of this name. Adding such a delegate must not keep the
    // valid one from being called.
    RZ_OnTopMapChangedDynamic Unresolvable;
    Unresolvable.BindUFunction(Listener, FName(TEXT("Missing")));
    User->AddOnTopMapChangedDynamic(Unresolvable);

    User->AddMapToStack(A);
    User->AddMapToStack(B);
    EXPECT_EQ(User->GetTopMap(), B);
    EXPECT_TRUE(User->IsMapOnStack(A));
    User->RemoveMapFromStack(B);
    // Push A, push B and remove B give the tops A, B, A.
    ASSERT_EQ(Listener->Heard.Num(), 3);
    EXPECT_EQ(Listener->Heard[0], A);
    EXPECT_EQ(Listener->Heard[1], B);
    EXPECT_EQ(Listener->Heard[2], A);
    EXPECT_FALSE(User->GetIsReplicated());
}
