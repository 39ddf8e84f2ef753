// Objects in the trace stream: their ids and their records.

#include "ProfilingDebugging/ObjectTrace.h"
#include "ProfilingDebugging/TraceEvents.h"
#include "ReflectionTestTypes.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// Checks that object ids are unique and stable, and that object records reach a registered sink
// only while the object channel is on. The sink copies each event it is handed into a vector, so
// the records can still be read after the sink is removed. Sink registration and the channel
// outlive a test body, so the second test undoes both before its first fatal assertion can return
// early.
struct FRecordingSink final : UE::Trace::IEventSink
{
    void OnTraceEvent(const UE::Trace::FEventRecord& Event) override { Events.push_back(Event); }
    std::vector<UE::Trace::FEventRecord> Events;
};
}

// Ids are stable per object and never shared: not by live objects, not by an object that takes the
// slot of a collected one.
TEST(ObjectTrace, AnObjectKeepsItsIdAndNoOtherObjectGetsIt)
{
    EXPECT_EQ(UE::Trace::GetObjectId(nullptr), 0u);
    std::set<uint64> Seen;
    std::vector<UTestDerived*> Objects;
    for (int32 Index = 0; Index < 8; ++Index) Objects.push_back(NewObject<UTestDerived>());
    for (UTestDerived* Object : Objects)
    {
        const uint64 Id = UE::Trace::GetObjectId(Object);
        EXPECT_NE(Id, 0u);
        EXPECT_EQ(UE::Trace::GetObjectId(Object), Id);
        EXPECT_TRUE(Seen.insert(Id).second);
    }
    for (UTestDerived* Object : Objects) Object->MarkAsGarbage();
    CollectGarbage();
    // The new objects may land in the slots just freed. Seen still holds the eight old ids, so an
    // id derived from the slot alone would fail to insert here.
    for (int32 Index = 0; Index < 8; ++Index)
    {
        EXPECT_TRUE(Seen.insert(UE::Trace::GetObjectId(NewObject<UTestDerived>())).second);
    }
    CollectGarbage();
}

TEST(ObjectTrace, AnObjectRecordIsWrittenOnlyWhileTheObjectChannelIsEnabled)
{
    FRecordingSink Sink;
    UE::Trace::AddEventSink(&Sink);
    UTestDerived* Object = NewObject<UTestDerived>(GetTransientPackage(), TEXT("TracedObject"));
    EXPECT_FALSE(UE::Trace::OutputObject(Object));
    ObjectChannel.Toggle(true);
    EXPECT_TRUE(UE::Trace::OutputObject(Object));
    EXPECT_FALSE(UE::Trace::OutputObject(nullptr));
    ObjectChannel.Toggle(false);
    UE::Trace::RemoveEventSink(&Sink);

    // Of the three OutputObject calls only the middle one may leave a record: the first ran with
    // the channel off and the last had no object. The check is fatal because Events[0] is read
    // next.
    ASSERT_EQ(Sink.Events.size(), 1u);
    const UE::Trace::FEventRecord& Record = Sink.Events[0];
    EXPECT_EQ(Record.Logger, "Object");
    EXPECT_EQ(Record.Event, "Object");
    EXPECT_EQ(Record.FindField("Id")->Value, UE::Trace::GetObjectId(Object));
    EXPECT_EQ(Record.FindField("OuterId")->Value, UE::Trace::GetObjectId(GetTransientPackage()));
    EXPECT_EQ(Record.FindField("ClassId")->Value, UE::Trace::GetObjectId(UTestDerived::StaticClass()));
    EXPECT_EQ(Record.FindField("Name")->Text, TEXT("TracedObject"));
    EXPECT_EQ(Record.FindField("Path")->Text, Object->GetPathName());
}
