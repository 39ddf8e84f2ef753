/*
 * Drives asset requests through a running engine loop and checks when each one ends, which
 * delegates it raises and what keeps the loaded objects alive. A test writes small objects into
 * its own content folder, asks a manager for them by soft path and then steps frames by hand, so
 * the frame on which a request ends is exact. Results are read from the handle and from the
 * manager's handle counts. ResolveObject and weak pointers show whether an object is in memory
 * without loading it.
 */
#include "AssetManagerTestTypes.h"

#include "Async/Async.h"
#include "Engine/EngineLoop.h"
#include "Engine/StreamableManager.h"
#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
// A running engine over a content folder of the test's own, stepped with a fixed delta.
class FStreamableTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body but still run TearDown, so Exit is also
    // reached after a failed Init.
    void SetUp() override { ASSERT_TRUE(Loop.Init({})); }
    void TearDown() override { Loop.Exit(); }
    void Frame() { Loop.Tick(1.0f / 30.0f); }

    // Members are destroyed in reverse order, after TearDown: the loop has already exited when the
    // manager goes, and the content folder goes last.
    FTempContent Content;
    FEngineLoop Loop;
    FStreamableManager Manager;
};

FSoftObjectPath Path(const TCHAR* Text)
{
    return FSoftObjectPath(FString(Text));
}
}

// The request must not finish inside RequestAsyncLoad: it stays in progress until a frame is run,
// and the delegate count then goes from 0 to 1 and stays there.
TEST_F(FStreamableTest, AsyncLoadCompletesOnALaterFrameAndRaisesItsDelegateOnce)
{
    Content.WriteObject(TEXT("Async/Rope"), UAssetTestItem::StaticClass(), TEXT("\"Weight\": 2"));
    int32 Calls = 0;
    TSharedPtr<FStreamableHandle> Handle =
        Manager.RequestAsyncLoad(Path(TEXT("/Game/Async/Rope.Rope")), FStreamableDelegate::CreateLambda([&Calls]() { ++Calls; }));
    ASSERT_TRUE(Handle);
    EXPECT_TRUE(Handle->IsLoadingInProgress());
    EXPECT_FALSE(Handle->HasLoadCompleted());
    EXPECT_EQ(Handle->GetLoadedAsset(), nullptr);
    // Resolving only looks for an object already in memory, so null here shows that nothing was
    // loaded early.
    EXPECT_EQ(Path(TEXT("/Game/Async/Rope.Rope")).ResolveObject(), nullptr);
    EXPECT_EQ(Manager.GetNumLoadingHandles(), 1);

    Frame();
    EXPECT_TRUE(Handle->HasLoadCompleted());
    EXPECT_FALSE(Handle->HasLoadFailed());
    EXPECT_EQ(Calls, 1);
    UAssetTestItem* Rope = Handle->GetLoadedAsset<UAssetTestItem>();
    ASSERT_NE(Rope, nullptr);
    EXPECT_EQ(Rope->Weight, 2);
    EXPECT_TRUE(Manager.IsAsyncLoadComplete(Path(TEXT("/Game/Async/Rope.Rope"))));
    // A second frame would raise Calls to 2 if the ended request were still being processed.
    Frame();
    EXPECT_EQ(Calls, 1);
}

TEST_F(FStreamableTest, ARequestMadeDuringAFrameCompletesOnTheNextOne)
{
    Content.WriteObject(TEXT("Async/Nail"), UAssetTestPlainData::StaticClass());
    TSharedPtr<FStreamableHandle> Handle;
    // The task is queued and runs inside the next Tick, so the request is made in the middle of a
    // frame. It writes to Handle by reference, which is why Handle is declared outside the lambda.
    AsyncTask(ENamedThreads::GameThread, [this, &Handle]() { Handle = Manager.RequestAsyncLoad(Path(TEXT("/Game/Async/Nail.Nail"))); });
    Frame();
    ASSERT_TRUE(Handle);
    // The frame that made the request does not also finish it; that takes the second Frame.
    EXPECT_TRUE(Handle->IsLoadingInProgress());
    Frame();
    EXPECT_TRUE(Handle->HasLoadCompleted());
    EXPECT_NE(Handle->GetLoadedAsset(), nullptr);
}

// Completed and failed are not opposites: with one target found and one missing, the delegate
// still runs and both flags are true.
TEST_F(FStreamableTest, AMissingAssetEndsTheRequestWithoutAnObject)
{
    Content.WriteObject(TEXT("Async/Found"), UAssetTestPlainData::StaticClass());
    FLogCapture Capture;
    bool bCalled = false;
    TArray<FSoftObjectPath> Targets;
    Targets.Add(Path(TEXT("/Game/Async/Found.Found")));
    Targets.Add(Path(TEXT("/Game/Async/Missing.Missing")));
    TSharedPtr<FStreamableHandle> Handle = Manager.RequestAsyncLoad(Targets, FStreamableDelegate::CreateLambda([&bCalled]() { bCalled = true; }));
    Frame();
    EXPECT_TRUE(bCalled);
    EXPECT_TRUE(Handle->HasLoadCompleted());
    EXPECT_TRUE(Handle->HasLoadFailed());
    EXPECT_EQ(Handle->GetNumFailedLoads(), 1);
    TArray<UObject*> Loaded;
    Handle->GetLoadedAssets(Loaded);
    // Two paths were asked for and one failed, so one object is left; the fatal check guards the
    // index below.
    ASSERT_EQ(Loaded.Num(), 1);
    EXPECT_EQ(Loaded[0]->GetName(), FString(TEXT("Found")));
    TArray<FSoftObjectPath> Requested;
    Handle->GetRequestedAssets(Requested);
    // The requested list keeps the failed path too, in the order given, unlike the loaded list.
    EXPECT_EQ(Requested, Targets);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogStreamableManager")), ELogVerbosity::Warning,
                                 TEXT("Failed attempt to load /Game/Async/Missing.Missing")));

    // A request of a single missing asset completes with no object.
    TSharedPtr<FStreamableHandle> Single = Manager.RequestAsyncLoad(Path(TEXT("/Game/Async/Missing.Missing")));
    Frame();
    EXPECT_TRUE(Single->HasLoadCompleted());
    EXPECT_EQ(Single->GetLoadedAsset(), nullptr);
}

TEST_F(FStreamableTest, CancelStopsTheRequestAndRaisesOnlyTheCancelDelegate)
{
    Content.WriteObject(TEXT("Async/Cancelled"), UAssetTestPlainData::StaticClass());
    int32 Completed = 0;
    int32 Cancelled = 0;
    // The last argument makes the request managed, so the manager counts it until the cancel takes
    // the count from 1 back to 0.
    TSharedPtr<FStreamableHandle> Handle = Manager.RequestAsyncLoad(Path(TEXT("/Game/Async/Cancelled.Cancelled")),
                                                                    FStreamableDelegate::CreateLambda([&Completed]() { ++Completed; }),
                                                                    FStreamableManager::DefaultAsyncLoadPriority, true);
    EXPECT_EQ(Manager.GetNumManagedHandles(), 1);
    EXPECT_TRUE(Handle->BindCancelDelegate(FStreamableDelegate::CreateLambda([&Cancelled]() { ++Cancelled; })));
    Handle->CancelHandle();
    EXPECT_TRUE(Handle->WasCanceled());
    EXPECT_FALSE(Handle->IsActive());
    // No frame has run since the cancel, so the delegate was raised inside CancelHandle itself.
    EXPECT_EQ(Cancelled, 1);
    EXPECT_EQ(Manager.GetNumManagedHandles(), 0);
    // These frames give the load time to finish if the cancel had not stopped it.
    Frame();
    Frame();
    EXPECT_EQ(Completed, 0);
    EXPECT_FALSE(Handle->HasLoadCompleted());
    EXPECT_EQ(Handle->GetLoadedAsset(), nullptr);
    EXPECT_EQ(Path(TEXT("/Game/Async/Cancelled.Cancelled")).ResolveObject(), nullptr);
    // An ended request cannot be cancelled or rebound.
    Handle->CancelHandle();
    EXPECT_EQ(Cancelled, 1);
    // Binding reports false once a request has ended, so a caller can tell that its delegate was
    // not taken.
    EXPECT_FALSE(Handle->BindCompleteDelegate(FStreamableDelegate()));
    // For a cancelled request, Complete means only that nothing is left to wait for;
    // HasLoadCompleted is still false.
    EXPECT_EQ(Handle->WaitUntilComplete(), EAsyncPackageState::Complete);
}

// Both returned handles are thrown away, so the managed flag is the only difference between the
// two requests.
TEST_F(FStreamableTest, OnlyManagedRequestsOutliveTheirCallersHandle)
{
    Content.WriteObject(TEXT("Async/Kept"), UAssetTestPlainData::StaticClass());
    Content.WriteObject(TEXT("Async/Dropped"), UAssetTestPlainData::StaticClass());
    bool bKept = false;
    bool bDropped = false;
    Manager.RequestAsyncLoad(Path(TEXT("/Game/Async/Kept.Kept")), FStreamableDelegate::CreateLambda([&bKept]() { bKept = true; }),
                             FStreamableManager::DefaultAsyncLoadPriority, true);
    // The returned pointer is a temporary that dies with this statement. With no other owner the
    // request ends there: its delegate is not raised and its object is not loaded.
    Manager.RequestAsyncLoad(Path(TEXT("/Game/Async/Dropped.Dropped")), FStreamableDelegate::CreateLambda([&bDropped]() { bDropped = true; }));
    Frame();
    EXPECT_TRUE(bKept);
    EXPECT_FALSE(bDropped);
    EXPECT_EQ(Path(TEXT("/Game/Async/Dropped.Dropped")).ResolveObject(), nullptr);
    // A managed request stays held after it ends, until released.
    EXPECT_EQ(Manager.GetNumManagedHandles(), 1);
}

TEST_F(FStreamableTest, WaitingLoadsNowAndRaisesTheDelegateBeforeReturning)
{
    Content.WriteObject(TEXT("Async/Waited"), UAssetTestPlainData::StaticClass());
    bool bCalled = false;
    TSharedPtr<FStreamableHandle> Handle =
        Manager.RequestAsyncLoad(Path(TEXT("/Game/Async/Waited.Waited")), FStreamableDelegate::CreateLambda([&bCalled]() { bCalled = true; }));
    // No Frame has been called, so both the load and the delegate must happen within this wait.
    EXPECT_EQ(Handle->WaitUntilComplete(), EAsyncPackageState::Complete);
    EXPECT_TRUE(bCalled);
    EXPECT_NE(Handle->GetLoadedAsset(), nullptr);
    // The flag is cleared so that a second call of the delegate on the next frame would show.
    bCalled = false;
    Frame();
    EXPECT_FALSE(bCalled);
}

TEST_F(FStreamableTest, StalledRequestsWaitToBeStarted)
{
    Content.WriteObject(TEXT("Async/Stalled"), UAssetTestPlainData::StaticClass());
    // The last argument creates the request stalled: frames pass without finishing it until
    // StartStalledHandle is called.
    TSharedPtr<FStreamableHandle> Handle = Manager.RequestAsyncLoad(Path(TEXT("/Game/Async/Stalled.Stalled")), FStreamableDelegate(),
                                                                    FStreamableManager::DefaultAsyncLoadPriority, false, true);
    EXPECT_TRUE(Handle->IsStalled());
    Frame();
    Frame();
    // A stalled request still counts as loading, so IsStalled is needed to tell the two states
    // apart.
    EXPECT_TRUE(Handle->IsLoadingInProgress());
    // A wait with a zero timeout returns without blocking, and TimeOut says that the request has
    // not ended.
    EXPECT_EQ(Handle->WaitUntilComplete(0.0f, false), EAsyncPackageState::TimeOut);
    Handle->StartStalledHandle();
    EXPECT_FALSE(Handle->IsStalled());
    // Starting does not load on the spot; the request ends on the next frame like any other.
    EXPECT_TRUE(Handle->IsLoadingInProgress());
    Frame();
    EXPECT_TRUE(Handle->HasLoadCompleted());
}

TEST_F(FStreamableTest, SynchronousLoadsEndBeforeTheyReturn)
{
    Content.WriteObject(TEXT("Sync/Anvil"), UAssetTestItem::StaticClass(), TEXT("\"Weight\": 90"));
    UAssetTestItem* Anvil = Manager.LoadSynchronous<UAssetTestItem>(TSoftObjectPtr<UAssetTestItem>(Path(TEXT("/Game/Sync/Anvil.Anvil"))));
    ASSERT_NE(Anvil, nullptr);
    EXPECT_EQ(Anvil->Weight, 90);
    // A null path and a path with no asset behind it both give a null result, so callers must
    // check it.
    EXPECT_EQ(Manager.LoadSynchronous(FSoftObjectPath()), nullptr);
    EXPECT_EQ(Manager.LoadSynchronous(Path(TEXT("/Game/Sync/Missing.Missing"))), nullptr);

    TSharedPtr<FStreamableHandle> Handle = Manager.RequestSyncLoad(Path(TEXT("/Game/Sync/Anvil.Anvil")), true);
    EXPECT_TRUE(Handle->HasLoadCompleted());
    // The object is already in memory, so the request gives back the same pointer and not a second
    // copy.
    EXPECT_EQ(Handle->GetLoadedAsset(), Anvil);

    // A class through its soft class pointer, checked against the base.
    EXPECT_EQ(Manager.LoadSynchronous(TSoftClassPtr<UAssetTestItem>(UAssetTestItem::StaticClass())), UAssetTestItem::StaticClass());
    // The class exists but does not derive from UAssetTestItem, so the typed load gives null.
    EXPECT_EQ(Manager.LoadSynchronous(TSoftClassPtr<UAssetTestItem>(UAssetTestPlainData::StaticClass())), nullptr);
}

// Dropping the only target leaves nothing to load, yet the delegate still waits for a frame, so
// callers see the same timing as for a real load.
TEST_F(FStreamableTest, NullPathsAreSkippedAndAnEmptyRequestStillEndsOnTheNextFrame)
{
    // The capture has to exist before the request, because the warning is logged during that call.
    FLogCapture Capture;
    bool bCalled = false;
    TArray<FSoftObjectPath> Targets;
    Targets.Add(FSoftObjectPath());
    TSharedPtr<FStreamableHandle> Handle = Manager.RequestAsyncLoad(Targets, FStreamableDelegate::CreateLambda([&bCalled]() { bCalled = true; }));
    EXPECT_TRUE(Capture.Contains(TEXT("a null path was asked for and is skipped"), ELogVerbosity::Warning));
    EXPECT_FALSE(bCalled);
    Frame();
    EXPECT_TRUE(bCalled);
    EXPECT_TRUE(Handle->HasLoadCompleted());
    // A skipped null path is not a failed load, unlike a path whose asset is missing.
    EXPECT_FALSE(Handle->HasLoadFailed());
}

TEST_F(FStreamableTest, ActiveHandlesKeepTheirObjectsUntilReleased)
{
    Content.WriteObject(TEXT("Gc/Held"), UAssetTestPlainData::StaticClass());
    TSharedPtr<FStreamableHandle> Handle = Manager.RequestSyncLoad(Path(TEXT("/Game/Gc/Held.Held")));
    // A weak pointer watches the object without keeping it alive, so the handle is what holds it
    // through the first collection.
    TWeakObjectPtr<UObject> Weak(Handle->GetLoadedAsset());
    ASSERT_TRUE(Weak.IsValid());
    CollectGarbage();
    EXPECT_TRUE(Weak.IsValid());
    Handle->ReleaseHandle();
    EXPECT_FALSE(Handle->IsActive());
    // The same collection as before now frees the object, since the release took away its last
    // holder.
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
}

// The manager is destroyed at the end of the inner scope while its request is still loading. The
// outer handle keeps the request alive, and the next frame ends it and raises its delegate.
TEST_F(FStreamableTest, AHandleThatOutlivesItsManagerStillEnds)
{
    Content.WriteObject(TEXT("Async/Orphan"), UAssetTestPlainData::StaticClass());
    TSharedPtr<FStreamableHandle> Handle;
    bool bCalled = false;
    {
        FStreamableManager ShortLived;
        Handle = ShortLived.RequestAsyncLoad(Path(TEXT("/Game/Async/Orphan.Orphan")), FStreamableDelegate::CreateLambda([&bCalled]() { bCalled = true; }),
                                             FStreamableManager::DefaultAsyncLoadPriority, true);
    }
    Frame();
    EXPECT_TRUE(bCalled);
    EXPECT_TRUE(Handle->HasLoadCompleted());
    // Releasing and then cancelling must both work with the manager gone, and leave the handle
    // inactive.
    Handle->ReleaseHandle();
    Handle->CancelHandle();
    EXPECT_FALSE(Handle->IsActive());
}
