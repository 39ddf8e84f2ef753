/*
 * Checks that a trace channel can be found and switched by its name, what state it starts in, and
 * that a read-only one refuses the switch. Channels are shared by the whole process, so the toggle
 * test ends by switching its channel off; the first test expects it off whichever runs first.
 */
#include "CoreMinimal.h"
#include "RZBehaviorTreeTrace.h"

#include <gtest/gtest.h>

TEST(BehaviorTreeTraceChannel, IsRegisteredByNameWithDefaultArguments)
{
    UE::Trace::FChannel* Channel = UE::Trace::FChannel::FindChannel("RZBehaviorTreeChannel");
    ASSERT_EQ(Channel, &RZBehaviorTreeChannel);
    EXPECT_STREQ(Channel->GetName(), "RZBehaviorTreeChannel");
    EXPECT_STREQ(Channel->GetDescription(), "");
    EXPECT_FALSE(Channel->IsReadOnly());
    EXPECT_FALSE(Channel->IsEnabled());
}

TEST(BehaviorTreeTraceChannel, CanBeToggledByName)
{
    EXPECT_TRUE(UE::Trace::FChannel::ToggleChannel("RZBehaviorTreeChannel", true));
    EXPECT_TRUE(UE_TRACE_CHANNELEXPR_IS_ENABLED(RZBehaviorTreeChannel));
    // The lower-case spelling must reach the same channel, so the lookup ignores case.
    EXPECT_TRUE(UE::Trace::FChannel::ToggleChannel("rzbehaviortreechannel", false));
    EXPECT_FALSE(UE_TRACE_CHANNELEXPR_IS_ENABLED(RZBehaviorTreeChannel));
}

namespace
{
UE_TRACE_CHANNEL_DEFINE(RZBehaviorTreeTestReadOnlyChannel, {"A channel for this test", true});
}

TEST(BehaviorTreeTraceChannel, AReadOnlyChannelRefusesToBeToggledAndAnUnknownNameIsNotFound)
{
    EXPECT_TRUE(RZBehaviorTreeTestReadOnlyChannel.IsReadOnly());
    EXPECT_STREQ(RZBehaviorTreeTestReadOnlyChannel.GetDescription(), "A channel for this test");
    EXPECT_FALSE(UE::Trace::FChannel::ToggleChannel("RZBehaviorTreeTestReadOnlyChannel", true));
    EXPECT_FALSE(RZBehaviorTreeTestReadOnlyChannel.IsEnabled());
    // ToggleChannel answers false for a refusal as well as for an unknown name; FindChannel shows
    // which one this is.
    EXPECT_EQ(UE::Trace::FChannel::FindChannel("NoSuchChannel"), nullptr);
    EXPECT_FALSE(UE::Trace::FChannel::ToggleChannel("NoSuchChannel", true));
}
