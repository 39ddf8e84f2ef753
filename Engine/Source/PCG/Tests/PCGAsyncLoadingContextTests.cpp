/*
 * Checks when a load state counts as complete: an asynchronous request finishes on the second
 * RequestLoad call, a synchronous or empty one within the first. Object lifetime is tied to the
 * state as well: the test assets are not rooted, so a garbage collection shows whether a state
 * still holds them.
 */
#include "PCGAsyncLoadingContext.h"
#include "PCGData.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/WeakObjectPtr.h"

#include <gtest/gtest.h>

namespace
{
// An asset in memory under a /Game path, not rooted: only the load state may keep it.
UObject* MakeLoadTestAsset(const TCHAR* Package, const TCHAR* Name)
{
    return NewObject<UPCGParamData>(CreatePackage(Package), FName(Name));
}

TEST(PCGAsyncLoadState, AsynchronousRequestCompletesOnTheNextStepAndKeepsItsObjects)
{
    UObject* Asset = MakeLoadTestAsset(TEXT("/Game/LoadStateTest/A"), TEXT("A"));
    const FSoftObjectPath Path(Asset);
    const FSoftObjectPath Missing(TEXT("/Game/LoadStateTest/Missing.Missing"));
    TWeakObjectPtr<UObject> Weak(Asset);
    {
        FPCGAsyncLoadState State;
        // The null path and the repeated Path are dropped, so four entries leave two, Path and
        // Missing, in the order they first appeared.
        EXPECT_FALSE(State.RequestLoad({Path, FSoftObjectPath(), Missing, Path}));
        EXPECT_TRUE(State.WasLoadRequested());
        EXPECT_FALSE(State.IsLoadComplete());
        EXPECT_EQ(State.GetLoadedObject(Path), nullptr);
        EXPECT_EQ(State.GetRequestedPaths(), (TArray<FSoftObjectPath>{Path, Missing}));

        // The second step completes it, whatever it asks for.
        EXPECT_TRUE(State.RequestLoad({Missing}));
        EXPECT_TRUE(State.IsLoadComplete());
        EXPECT_EQ(State.GetLoadedObject(Path), Asset);
        // A path that resolves to nothing still counts as finished and yields null, so it cannot
        // hold up the others.
        EXPECT_EQ(State.GetLoadedObject(Missing), nullptr);
        EXPECT_EQ(State.GetRequestedPaths().Num(), 2);

        CollectGarbage();
        EXPECT_TRUE(Weak.IsValid()) << "the load state keeps what it loaded";
    }
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
}

TEST(PCGAsyncLoadState, SynchronousOrEmptyRequestsCompleteAtOnce)
{
    UObject* Asset = MakeLoadTestAsset(TEXT("/Game/LoadStateTest/B"), TEXT("B"));
    FPCGAsyncLoadState Sync;
    EXPECT_TRUE(Sync.RequestLoad({FSoftObjectPath(Asset)}, false));
    EXPECT_EQ(Sync.GetLoadedObject(FSoftObjectPath(Asset)), Asset);

    // With only a null path there is nothing to wait for, so even the asynchronous default
    // completes in the first call.
    FPCGAsyncLoadState Empty;
    EXPECT_TRUE(Empty.RequestLoad({FSoftObjectPath()}));
    EXPECT_TRUE(Empty.IsLoadComplete());
}
}
