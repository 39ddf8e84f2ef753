// Push-based properties: compared for sending only once marked, by the reflection's setters or the
// marking macro; what is sent is the same as with every property compared.
#include "Net/UnrealNetwork.h"

#include "HAL/IConsoleManager.h"
#include "Net/DataReplication.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Mixes four push-based properties with one that is not, so its layout has push-based parents
// without being wholly push-based. An unmarked write to Plain must therefore still be found on an
// object whose other properties wait for a mark.
class URepTestPushed : public UObject
{
    DECLARE_CLASS(URepTestPushed, UObject)

public:
    int32 Count = 0;
    FString Label;
    bool bOpen = false;
    // Not push-based: always compared.
    int32 Plain = 0;
    // Push-based through the list with a condition of its own.
    int32 OwnerCount = 0;

    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
};
// The layout test expects the parents at indices 0 to 4 in this order, with 5 as their number. A
// property added or moved here needs the same change in that test's table, its count and its loop
// bound.
IMPLEMENT_CLASS(URepTestPushed)
    .Property("Count", &ThisClass::Count).Replicated()
    .Property("Label", &ThisClass::Label).Replicated()
    .Property("bOpen", &ThisClass::bOpen).Replicated()
    .Property("Plain", &ThisClass::Plain).Replicated()
    .Property("OwnerCount", &ThisClass::OwnerCount).Replicated();

// Plain is not listed here, yet it stays a parent of the layout: Replicated() in the registration
// is enough for that, and it ends up not push-based, with COND_None.
void URepTestPushed::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
    Super::GetLifetimeReplicatedProps(OutLifetimeProps);
    FDoRepLifetimeParams Params;
    Params.bIsPushBased = true;
    DOREPLIFETIME_WITH_PARAMS_FAST(URepTestPushed, Count, Params);
    DOREPLIFETIME_WITH_PARAMS_FAST(URepTestPushed, Label, Params);
    DOREPLIFETIME_WITH_PARAMS_FAST(URepTestPushed, bOpen, Params);
    // Params is reused, so this condition holds for whatever is listed after it. A property meant
    // for all connections has to be listed above this line.
    Params.Condition = COND_OwnerOnly;
    DOREPLIFETIME_WITH_PARAMS_FAST(URepTestPushed, OwnerCount, Params);
}

// Every property push-based: an unmarked object is not compared at all.
class URepTestAllPushed : public UObject
{
    DECLARE_CLASS(URepTestAllPushed, UObject)

public:
    int32 Value = 0;
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
};
IMPLEMENT_CLASS(URepTestAllPushed).Property("Value", &ThisClass::Value).Replicated();

// Value is the single property and is push-based, which makes AreAllParentsPushBased() true for
// this class. The tests also rely on its being parent 0 when they mark by index or ask for a
// parent's version.
void URepTestAllPushed::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
    FDoRepLifetimeParams Params;
    Params.bIsPushBased = true;
    DOREPLIFETIME_WITH_PARAMS_FAST(URepTestAllPushed, Value, Params);
}

namespace
{
// Sets "net.IsPushModelEnabled" for one scope.
struct FPushModelSwitch
{
    explicit FPushModelSwitch(bool bEnabled)
    {
        Variable()->Set(bEnabled ? TEXT("1") : TEXT("0"));
    }
    // Ends at 1 and does not bring back an earlier value, so code after the scope runs with the
    // push model on.
    ~FPushModelSwitch() { Variable()->Set(TEXT("1")); }
    static IConsoleVariable* Variable() { return IConsoleManager::Get().FindConsoleVariable(TEXT("net.IsPushModelEnabled")); }
};

const FProperty* Prop(const TCHAR* Name)
{
    return URepTestPushed::StaticClass()->FindPropertyByName(FName(Name));
}

// One object sent to some connections through one shared tracker, a frame at a time.
struct FPushedSender
{
    // Declared before Senders because the constructor hands this one object to all the
    // replicators.
    URepTestPushed* Object = NewObject<URepTestPushed>(GetTransientPackage());
    FRepChangedPropertyTracker Tracker;
    std::vector<std::unique_ptr<FObjectReplicator>> Senders;
    uint64 Frame = 1;

    explicit FPushedSender(int32 NumConnections)
    {
        for (int32 Index = 0; Index < NumConnections; ++Index)
        {
            Senders.push_back(std::make_unique<FObjectReplicator>());
            Senders.back()->InitWithObject(Object, true);
        }
    }
    // The bytes each connection is sent this frame (connection 0 owns the object).
    std::vector<std::vector<uint8>> SendFrame()
    {
        // The shared comparison has to run once, before the loop: it uses up the object's marks
        // and records what changed in the tracker, and the senders then read that record. Run per
        // connection, the first would take the marks and the later ones would find none. The frame
        // number goes up with each call, so the tracker sees a new frame every time.
        Tracker.UpdateSharedChanges(Object, *FRepLayout::Get(URepTestPushed::StaticClass()), Frame++);
        std::vector<std::vector<uint8>> Out;
        for (size_t Index = 0; Index < Senders.size(); ++Index)
        {
            FReplicationFlags Flags;
            Flags.bNetSimulated = 1;
            Flags.bNetOwner = Index == 0 ? 1 : 0;
            FBitWriter Writer;
            Senders[Index]->ReplicateProperties(Writer, Flags, nullptr, &Tracker);
            // Rounds the bits up to whole bytes: 13 bits give (13 + 7) / 8 = 2 bytes, and 0 bits
            // give an empty vector, which the byte comparison test counts as nothing sent.
            Out.emplace_back(Writer.GetData(), Writer.GetData() + (Writer.GetNumBits() + 7) / 8);
        }
        return Out;
    }
    // The number of properties the last frame wrote to a connection.
    int32 Written(int32 Connection) const { return Senders[static_cast<size_t>(Connection)]->GetLastWrittenPropertyCount(); }
};
}

TEST(ReplicationPushModel, TheLifetimeListMarksPushBasedPropertiesAndTheirConditions)
{
    const TSharedPtr<const FRepLayout> Layout = FRepLayout::Get(URepTestPushed::StaticClass());
    // Must stop the test on failure, as the loop below asks for parents 0 to 4 by index.
    ASSERT_EQ(Layout->GetNumParents(), 5);
    struct FCase
    {
        const TCHAR* Name;
        bool bPushBased;
        ELifetimeCondition Condition;
    };
    const FCase Cases[] = {
        {TEXT("Count"), true, COND_None}, {TEXT("Label"), true, COND_None},       {TEXT("bOpen"), true, COND_None},
        {TEXT("Plain"), false, COND_None}, {TEXT("OwnerCount"), true, COND_OwnerOnly},
    };
    for (int32 Index = 0; Index < 5; ++Index)
    {
        const FRepLayout::FRepParent& Parent = Layout->GetParent(Index);
        EXPECT_STREQ(*Parent.Property->GetName(), Cases[Index].Name);
        EXPECT_EQ(Parent.bIsPushBased, Cases[Index].bPushBased) << Cases[Index].Name;
        // The flag is kept in two places, on the layout's parent and on the property itself, and
        // both have to agree with the list.
        EXPECT_EQ(Parent.Property->bRepPushBased, Cases[Index].bPushBased) << Cases[Index].Name;
        EXPECT_EQ(Parent.Condition, Cases[Index].Condition) << Cases[Index].Name;
    }
    EXPECT_TRUE(Layout->HasPushBasedParents());
    EXPECT_FALSE(Layout->AreAllParentsPushBased());
    EXPECT_TRUE(FRepLayout::Get(URepTestAllPushed::StaticClass())->AreAllParentsPushBased());
}

TEST(ReplicationPushModel, EveryWritePathThatMarksIsSentAndAnUnmarkedWriteIsNot)
{
    struct FCase
    {
        const char* What;
        std::function<void(URepTestPushed*)> Write;
        bool bSent;
    };
    // The written values differ from the defaults (0, false, empty), so a marked write is also a
    // real change. The last case marks Count while it is still 0: a mark only lets a property be
    // compared, and an equal value is not sent.
    const FCase Cases[] = {
        {"member written and marked by name", [](URepTestPushed* O) { O->Count = 7; MARK_PROPERTY_DIRTY_FROM_NAME(URepTestPushed, Count, O); }, true},
        {"member written and marked by property", [](URepTestPushed* O) { O->Count = 7; MARK_PROPERTY_DIRTY(O, Prop(TEXT("Count"))); }, true},
        {"reflection setter", [](URepTestPushed* O) { CastField<FIntProperty>(Prop(TEXT("Count")))->SetPropertyValue_InContainer(O, 7); }, true},
        {"reflection bool setter", [](URepTestPushed* O) { CastField<FBoolProperty>(Prop(TEXT("bOpen")))->SetPropertyValue_InContainer(O, true); }, true},
        {"reflection text import", [](URepTestPushed* O) { Prop(TEXT("Label"))->ImportText_InContainer(TEXT("Seven"), O, O, PPF_None); }, true},
        {"reflection copy from another object",
         [](URepTestPushed* O)
         {
             URepTestPushed* Source = NewObject<URepTestPushed>(GetTransientPackage());
             Source->Count = 7;
             Prop(TEXT("Count"))->CopyCompleteValue_InContainer(O, Source);
         },
         true},
        {"member written without a mark", [](URepTestPushed* O) { O->Count = 7; }, false},
        {"marked without a change", [](URepTestPushed* O) { MARK_PROPERTY_DIRTY_FROM_NAME(URepTestPushed, Count, O); }, false},
    };
    for (const FCase& Case : Cases)
    {
        // A new object, tracker and connection for each case, so no mark or sent value carries
        // over from the case before.
        FPushedSender Sender(1);
        Sender.SendFrame(); // the first frame compares everything
        // Nothing is written although everything was compared, because the object still holds its
        // defaults.
        EXPECT_EQ(Sender.Written(0), 0) << Case.What;
        Case.Write(Sender.Object);
        Sender.SendFrame();
        EXPECT_EQ(Sender.Written(0), Case.bSent ? 1 : 0) << Case.What;
        // A mark is used up by the frame that looked at it.
        Sender.SendFrame();
        // For the write without a mark this also shows that the change stays unsent: Count is
        // still 7 on the object and no later frame picks it up by itself.
        EXPECT_EQ(Sender.Written(0), 0) << Case.What;
    }
}

TEST(ReplicationPushModel, PropertiesThatAreNotPushBasedAndThePushModelSwitchedOffAreCompared)
{
    {
        FPushedSender Sender(1);
        Sender.SendFrame();
        Sender.Object->Plain = 3;
        Sender.SendFrame();
        EXPECT_EQ(Sender.Written(0), 1);
    }
    {
        // Declared before Sender, so the sender's first frame already runs with the model off, and
        // the variable goes back to 1 only after the sender is destroyed.
        FPushModelSwitch Off(false);
        FPushedSender Sender(1);
        Sender.SendFrame();
        Sender.Object->Count = 3; // not marked
        Sender.SendFrame();
        EXPECT_EQ(Sender.Written(0), 1);
    }
}

TEST(ReplicationPushModel, AMarkedChangeReachesEveryConnectionOnce)
{
    FPushedSender Sender(3);
    Sender.SendFrame();
    Sender.Object->Count = 4;
    MARK_PROPERTY_DIRTY_FROM_NAME(URepTestPushed, Count, Sender.Object);
    Sender.Object->OwnerCount = 9;
    MARK_PROPERTY_DIRTY_FROM_NAME(URepTestPushed, OwnerCount, Sender.Object);
    // One shared update uses up both marks, yet all three connections must still get Count,
    // because they read the change from the tracker and not from the marks.
    Sender.SendFrame();
    EXPECT_EQ(Sender.Written(0), 2); // the owner gets its own property as well
    EXPECT_EQ(Sender.Written(1), 1);
    EXPECT_EQ(Sender.Written(2), 1);
    // Nothing was marked since, and each connection has already sent what it was due, so none
    // repeats it.
    Sender.SendFrame();
    for (int32 Connection = 0; Connection < 3; ++Connection) EXPECT_EQ(Sender.Written(Connection), 0);
}

TEST(ReplicationPushModel, TheSameScenarioSendsTheSameBytesWithAndWithoutPushModel)
{
    // A scripted run of writes, each marked as the push model asks.
    auto Run = [](bool bPush)
    {
        // Set before the sender is made, so the whole run, first frame included, uses one mode.
        FPushModelSwitch Switch(bPush);
        FPushedSender Sender(3);
        std::vector<std::vector<std::vector<uint8>>> Frames;
        const FIntProperty* CountProp = CastField<FIntProperty>(Prop(TEXT("Count")));
        for (int32 Frame = 0; Frame < 40; ++Frame)
        {
            URepTestPushed* O = Sender.Object;
            // The setter marks the property itself, so no macro follows. Frames 0, 3, 6 and 9
            // write 0, 1, 3 and 4; the write in frame 0 is marked but changes nothing.
            if (Frame % 3 == 0) CountProp->SetPropertyValue_InContainer(O, Frame / 2);
            // The periods differ so that changes fall both alone and together. Frame 11 changes
            // Label, Plain and OwnerCount at once (11 % 5 = 1, 11 % 4 = 3, 11 % 6 = 5), which
            // gives the owner three properties and the others two.
            if (Frame % 5 == 1)
            {
                O->Label = FString::Printf(TEXT("L%d"), Frame % 4);
                MARK_PROPERTY_DIRTY_FROM_NAME(URepTestPushed, Label, O);
            }
            if (Frame % 7 == 2)
            {
                O->bOpen = !O->bOpen;
                MARK_PROPERTY_DIRTY_FROM_NAME(URepTestPushed, bOpen, O);
            }
            // Needs no mark, as Plain is compared in both modes.
            if (Frame % 4 == 3) O->Plain += 1;
            if (Frame % 6 == 5)
            {
                O->OwnerCount = Frame;
                MARK_PROPERTY_DIRTY_FROM_NAME(URepTestPushed, OwnerCount, O);
            }
            Frames.push_back(Sender.SendFrame());
        }
        return Frames;
    };
    const auto Pushed = Run(true);
    const auto Compared = Run(false);
    // The loop indexes Compared by the size of Pushed, so unequal sizes must end the test here.
    ASSERT_EQ(Pushed.size(), Compared.size());
    size_t NonEmpty = 0;
    for (size_t Frame = 0; Frame < Pushed.size(); ++Frame)
    {
        for (size_t Connection = 0; Connection < 3; ++Connection)
        {
            EXPECT_EQ(Pushed[Frame][Connection], Compared[Frame][Connection]) << "frame " << Frame << ", connection " << Connection;
            NonEmpty += Pushed[Frame][Connection].empty() ? 0 : 1;
        }
    }
    // Two runs that sent nothing would also be equal. Of the 40 * 3 = 120 outputs, more than 40
    // must hold bytes for the comparison to mean something.
    EXPECT_GT(NonEmpty, 40u);
}

TEST(ReplicationPushModel, AWatchedObjectLeavesTheStoreWithItsTracker)
{
    // Counts are checked relative to this number, so objects already watched do not disturb the
    // test.
    const int32 Before = UE::Net::PushModel::GetNumWatchedObjects();
    URepTestAllPushed* Object = NewObject<URepTestAllPushed>(GetTransientPackage());
    // Despite its name, this handle is the current one from AddObject until RemoveObject; until
    // then it is the tracker's own handle that is stale.
    UE::Net::PushModel::FHandle Stale;
    {
        FRepChangedPropertyTracker Tracker;
        Tracker.UpdateSharedChanges(Object, *FRepLayout::Get(URepTestAllPushed::StaticClass()), 1);
        EXPECT_EQ(UE::Net::PushModel::GetNumWatchedObjects(), Before + 1);
        Stale = UE::Net::PushModel::AddObject(Object, 1); // takes the slot over: the tracker's handle goes stale
        // The object was already watched, so adding it again replaces its entry and does not raise
        // the count.
        EXPECT_EQ(UE::Net::PushModel::GetNumWatchedObjects(), Before + 1);
        // A stale handle leaves everything to the comparison: the unmarked write is still found.
        Object->Value = 5;
        const uint32 Version = Tracker.GetChangeVersion();
        Tracker.UpdateSharedChanges(Object, *FRepLayout::Get(URepTestAllPushed::StaticClass()), 2);
        EXPECT_GT(Tracker.GetChangeVersion(), Version);
    }
    // The tracker let go of nothing it no longer held.
    EXPECT_EQ(UE::Net::PushModel::GetNumWatchedObjects(), Before + 1);
    UE::Net::PushModel::MarkPropertyDirty(Object, 0);
    // The mark reaches the entry that took the slot over, which shows that the tracker's end did
    // not remove it.
    EXPECT_TRUE(UE::Net::PushModel::HasDirtyProperties(Stale));
    UE::Net::PushModel::RemoveObject(Stale);
    EXPECT_EQ(UE::Net::PushModel::GetNumWatchedObjects(), Before);
    // The handle now names a removed entry, and asking it reports no marks.
    EXPECT_FALSE(UE::Net::PushModel::HasDirtyProperties(Stale));
    // Marks of an object nobody watches change nothing.
    UE::Net::PushModel::MarkPropertyDirty(Object, 0);
    EXPECT_EQ(UE::Net::PushModel::GetNumWatchedObjects(), Before);
}

TEST(ReplicationPushModel, AnUnmarkedObjectWithOnlyPushBasedPropertiesIsNotCompared)
{
    URepTestAllPushed* Object = NewObject<URepTestAllPushed>(GetTransientPackage());
    const FRepLayout& Layout = *FRepLayout::Get(URepTestAllPushed::StaticClass());
    FRepChangedPropertyTracker Tracker;
    // Takes the starting state, so the version read next is the base for the checks below.
    Tracker.UpdateSharedChanges(Object, Layout, 1);
    const uint32 Version = Tracker.GetChangeVersion();
    Object->Value = 1;
    Tracker.UpdateSharedChanges(Object, Layout, 2);
    EXPECT_EQ(Tracker.GetChangeVersion(), Version);
    // Value is not written again: the write made before frame 2 is still waiting, and the mark is
    // what lets frame 3 find it.
    MARK_PROPERTY_DIRTY_FROM_NAME(URepTestAllPushed, Value, Object);
    Tracker.UpdateSharedChanges(Object, Layout, 3);
    // One changed property raises the tracker's version by exactly one, and the property's parent
    // is stamped with that new version.
    EXPECT_EQ(Tracker.GetChangeVersion(), Version + 1);
    EXPECT_EQ(Tracker.GetParentVersion(0), Version + 1);
}
