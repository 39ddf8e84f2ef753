/*
 * Checks a container that keeps a float value for a gameplay tag beside a replicated list of whole
 * stack counts. Three tests edit containers directly and compare value, presence and list order.
 * The last pairs a server with a client: Send carries the delta through a bit buffer, and the
 * State passed along remembers the previous send, so one State must stay with one pair.
 */
#include "Logging/LogCapture.h"
#include "NativeGameplayTags.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Inventory/RZ_GameplayTagValueContainer.h"

#include <gtest/gtest.h>

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TagValueTest_A, "Test.TagValue.A");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TagValueTest_B, "Test.TagValue.B");

// The stack counts of the list, in list order.
TArray<TPair<FGameplayTag, int32>> Items(const FRZ_GameplayTagValueContainer& C)
{
    TArray<TPair<FGameplayTag, int32>> Out;
    for (const FRZ_GameplayTagStack& S : C.Stacks) Out.Add({S.Tag, S.StackCount});
    return Out;
}

// Sends the server container's changes since State to the client container.
void Send(FRZ_GameplayTagValueContainer& Server, FRZ_GameplayTagValueContainer& Client, TSharedPtr<INetDeltaBaseState>& State)
{
    FBitWriter Writer;
    FNetDeltaSerializeInfo Write;
    Write.Writer = &Writer;
    // Null on the first call, so everything is written; later calls pass the previous send's state
    // and write only what differs from it.
    Write.OldState = State.get();
    TSharedPtr<INetDeltaBaseState> NewState;
    Write.NewState = &NewState;
    const bool bWrote = Server.NetDeltaSerialize(Write);
    // Stored before the early return, so the next send compares with this one even if nothing was
    // written.
    if (NewState) State = NewState;
    if (!bWrote) return;
    FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
    FNetDeltaSerializeInfo Read;
    Read.Reader = &Reader;
    // A fatal assertion needs a function returning void, and a failure leaves only Send: the
    // calling test goes on.
    ASSERT_TRUE(Client.NetDeltaSerialize(Read));
}
}

TEST(GameplayTagValueContainer, SetAddAndRemoveKeepTheListAndTheMapInStep)
{
    const FGameplayTag A = TagValueTest_A;
    struct FStep
    {
        const char* What;
        std::function<void(FRZ_GameplayTagValueContainer&)> Do;
        int32 ExpectedCount; // -1: the tag is absent
        float ExpectedValue;
    };
    // The steps share one container, so each builds on the one before: 2.5 is counted as 2, adding
    // 0.5 gives 3.0 and a count of 3, and setting 0 then changes neither.
    const FStep Steps[] = {
        {"set 2.5", [&](auto& C) { C.SetStack(A, 2.5f); }, 2, 2.5f},
        {"add 0.5", [&](auto& C) { C.AddStack(A, 0.5f); }, 3, 3.0f},
        {"set 0 keeps", [&](auto& C) { C.SetStack(A, 0.0f); }, 3, 3.0f},
        {"remove 0.5", [&](auto& C) { C.RemoveStack(A, 0.5f); }, 2, 2.0f},
        {"remove negative raises", [&](auto& C) { C.RemoveStack(A, -1.0f); }, 3, 3.0f},
        {"remove all", [&](auto& C) { C.RemoveStack(A, 3.0f); }, -1, 0.0f},
        {"set -1 stores", [&](auto& C) { C.SetStack(A, -1.0f); }, -1, -1.0f},
    };
    FRZ_GameplayTagValueContainer C;
    for (const FStep& Step : Steps)
    {
        Step.Do(C);
        SCOPED_TRACE(Step.What);
        EXPECT_FLOAT_EQ(C.GetValue(A), Step.ExpectedValue);
        // A count of -1 means absent only together with a value of 0; the last step expects a
        // stored -1 and takes the other branch.
        if (Step.ExpectedCount == -1 && Step.ExpectedValue == 0.0f)
        {
            EXPECT_TRUE(C.Stacks.IsEmpty());
            EXPECT_FALSE(C.Contains(A));
        }
        else
        {
            ASSERT_EQ(C.Stacks.Num(), 1);
            EXPECT_EQ(C.Stacks[0].StackCount, Step.ExpectedCount == -1 ? -1 : Step.ExpectedCount);
        }
    }
}

TEST(GameplayTagValueContainer, ARemovedTagComesBackAtTheEndAndAbsentTagsMarkNothing)
{
    const FGameplayTag A = TagValueTest_A, B = TagValueTest_B;
    FRZ_GameplayTagValueContainer C;
    C.SetStack(A, 1.0f);
    C.SetStack(B, 2.0f);
    C.RemoveStack(A, 1.0f);
    C.AddStack(A, 1.0f);
    EXPECT_EQ(Items(C), (TArray<TPair<FGameplayTag, int32>>{{B, 2}, {A, 1}}));

    FRZ_GameplayTagValueContainer Other;
    // Marking an item dirty changes this key, so an equal key shows that removing an absent tag
    // gives replication nothing to send.
    const int32 KeyBefore = Other.GetArrayReplicationKey();
    Other.RemoveStack(A, 1.0f);
    EXPECT_EQ(Other.GetArrayReplicationKey(), KeyBefore);
}

TEST(GameplayTagValueContainer, SetStacksSkipsZerosAndInvalidTagsWithTheirWarnings)
{
    const FGameplayTag A = TagValueTest_A, B = TagValueTest_B;
    FRZ_GameplayTagValueContainer C;
    // B starts at 4 so that a skipped zero can be told from a stored one.
    C.SetStack(B, 4.0f);
    FLogCapture Log;
    C.SetStacks({{A, 2.0f}, {B, 0.0f}, {FGameplayTag(), 1.0f}});
    C.SetStack(FGameplayTag(), 1.0f);
    C.RemoveStack(FGameplayTag(), 1.0f);
    EXPECT_FLOAT_EQ(C.GetValue(A), 2.0f);
    EXPECT_FLOAT_EQ(C.GetValue(B), 4.0f);
    EXPECT_EQ(C.Stacks.Num(), 2);
    EXPECT_TRUE(Log.Contains(TEXT("An invalid tag was passed to SetStacks and will be skipped"), ELogVerbosity::Warning));
    EXPECT_TRUE(Log.Contains(TEXT("An invalid tag was passed to SetStack"), ELogVerbosity::Warning));
    EXPECT_TRUE(Log.Contains(TEXT("An invalid tag was passed to RemoveStack"), ELogVerbosity::Warning));
}

TEST(GameplayTagValueContainer, AClientGetsWholeNumbersOneNotificationPerChangeAndNoneForARemoval)
{
    const FGameplayTag A = TagValueTest_A, B = TagValueTest_B;
    FRZ_GameplayTagValueContainer Server, Client;
    TArray<TPair<FGameplayTag, int32>> Notified;
    Client.OnTagStackChanged.AddLambda([&](const FRZ_GameplayTagStack& S) {
        EXPECT_EQ(S.ReplicationID, INDEX_NONE);
        Notified.Add({S.Tag, S.StackCount});
    });
    TSharedPtr<INetDeltaBaseState> State;

    Server.SetStack(A, 3.0f);
    Server.SetStack(B, 2.5f);
    Send(Server, Client, State);
    EXPECT_FLOAT_EQ(Client.GetValue(A), 3.0f);
    // Only the whole count is sent, so the server's 2.5 arrives as 2.
    EXPECT_FLOAT_EQ(Client.GetValue(B), 2.0f);
    EXPECT_EQ(Notified, (TArray<TPair<FGameplayTag, int32>>{{A, 3}, {B, 2}}));

    Notified.Reset();
    Server.AddStack(A, 1.0f);
    // Taking 5 from 2.5 passes zero and drops the tag; the client loses it too, without a
    // notification.
    Server.RemoveStack(B, 5.0f);
    Send(Server, Client, State);
    EXPECT_FLOAT_EQ(Client.GetValue(A), 4.0f);
    EXPECT_FALSE(Client.Contains(B));
    EXPECT_EQ(Notified, (TArray<TPair<FGameplayTag, int32>>{{A, 4}}));
}
