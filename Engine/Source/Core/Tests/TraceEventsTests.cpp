// The trace event stream: events go to the connected sinks only while their channel is enabled,
// with their fields in order and a serial number.

#include "ProfilingDebugging/TraceEvents.h"

#include <gtest/gtest.h>

#include <vector>

UE_TRACE_CHANNEL_DEFINE(CoreTestEventChannel);

namespace
{
struct FRecordingSink final : UE::Trace::IEventSink
{
    void OnTraceEvent(const UE::Trace::FEventRecord& Event) override { Events.push_back(Event); }
    std::vector<UE::Trace::FEventRecord> Events;
};

// Connects the sink for the test and leaves the channel as it found it (disabled).
class FTraceEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CoreTestEventChannel.Toggle(true);
        UE::Trace::AddEventSink(&Sink);
    }
    void TearDown() override
    {
        UE::Trace::RemoveEventSink(&Sink);
        CoreTestEventChannel.Toggle(false);
    }
    FRecordingSink Sink;
};

bool WriteSample(uint64 Cycle)
{
    const uint8 Data[] = {1, 2, 3};
    return UE::Trace::FEventWriter(CoreTestEventChannel, "CoreTest", "Sample")
        .UInt64("Cycle", Cycle)
        .UInt32("Offset", 48000)
        .Bytes("Data", Data, 3)
        .String("Name", TEXT("Gnome"))
        .Send();
}
}

TEST_F(FTraceEventsTest, AnEventCarriesItsNamesAndFieldsInOrder)
{
    ASSERT_TRUE(WriteSample(7));
    ASSERT_EQ(Sink.Events.size(), 1u);
    const UE::Trace::FEventRecord& Event = Sink.Events[0];
    EXPECT_EQ(Event.Logger, "CoreTest");
    EXPECT_EQ(Event.Event, "Sample");
    EXPECT_GT(Event.Serial, 0u);
    ASSERT_EQ(Event.Fields.Num(), 4);
    EXPECT_EQ(Event.Fields[0].Name, "Cycle");
    EXPECT_EQ(Event.Fields[0].Type, UE::Trace::EFieldType::UInt64);
    EXPECT_EQ(Event.Fields[0].Value, 7u);
    EXPECT_EQ(Event.Fields[1].Type, UE::Trace::EFieldType::UInt32);
    EXPECT_EQ(Event.FindField("Offset")->Value, 48000u);
    EXPECT_EQ(Event.FindField("Data")->Bytes, (TArray<uint8>{1, 2, 3}));
    EXPECT_EQ(Event.FindField("Name")->Text, TEXT("Gnome"));
    EXPECT_EQ(Event.FindField("Missing"), nullptr);

    // The next event may move the recorded ones: the first serial is kept before it is written.
    const uint64 FirstSerial = Event.Serial;
    ASSERT_TRUE(WriteSample(8));
    ASSERT_EQ(Sink.Events.size(), 2u);
    EXPECT_EQ(Sink.Events[1].Serial, FirstSerial + 1);
}

// A disabled channel writes nothing: not at the start of the event, not when it is switched off
// before the event is sent; a removed sink hears nothing more.
TEST_F(FTraceEventsTest, OnlyAnEnabledChannelWritesAndOnlyToConnectedSinks)
{
    CoreTestEventChannel.Toggle(false);
    EXPECT_FALSE(WriteSample(1));

    CoreTestEventChannel.Toggle(true);
    UE::Trace::FEventWriter Writer(CoreTestEventChannel, "CoreTest", "Sample");
    Writer.UInt64("Cycle", 2);
    CoreTestEventChannel.Toggle(false);
    EXPECT_FALSE(Writer.Send());
    EXPECT_TRUE(Sink.Events.empty());

    CoreTestEventChannel.Toggle(true);
    FRecordingSink Second;
    UE::Trace::AddEventSink(&Second);
    UE::Trace::AddEventSink(&Second);
    EXPECT_TRUE(WriteSample(3));
    UE::Trace::RemoveEventSink(&Second);
    EXPECT_FALSE(UE::Trace::IsEventSinkConnected(&Second));
    EXPECT_TRUE(WriteSample(4));
    EXPECT_EQ(Second.Events.size(), 1u);
    EXPECT_EQ(Sink.Events.size(), 2u);

    // Sent once only.
    UE::Trace::FEventWriter Once(CoreTestEventChannel, "CoreTest", "Once");
    EXPECT_TRUE(Once.Send());
    EXPECT_FALSE(Once.Send());
    EXPECT_EQ(Sink.Events.size(), 3u);
}
