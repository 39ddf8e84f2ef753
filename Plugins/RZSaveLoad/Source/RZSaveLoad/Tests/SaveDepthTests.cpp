/*
 * Two chains of 100,000 objects are saved and loaded again, one linked through a saved reference
 * and one through outers, to show that depth alone breaks neither direction. The fixture registers
 * the link class and hangs both chains below a rooted anchor. Each test notes one GUID, saves
 * through USaveDepthSave, makes the subsystem forget the links, and loads the same slot with a
 * second save object. It then walks the loaded chain from the object found under the noted GUID.
 * The forgetting has to come between save and load, or the old links would still be known.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Engine/Level.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveLoadObject.h"
#include "SaveTestSupport.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;

// One link of a long chain: a value and the next link.
class USaveDepthLink : public UObject
{
    DECLARE_CLASS(USaveDepthLink, UObject)

public:
    int32 Value = 0;
    TObjectPtr<USaveDepthLink> Next;
};
IMPLEMENT_CLASS(USaveDepthLink).Property("Value", &ThisClass::Value, CPF_SaveGame).Property("Next", &ThisClass::Next, CPF_SaveGame);

// Writes the objects it is given, in that order; restores every record in document order.
class USaveDepthSave : public URZ_SaveLoadObject
{
    DECLARE_CLASS(USaveDepthSave, URZ_SaveLoadObject)

public:
    void SaveData() override
    {
        for (UObject* Object : Roots) SaveObjectToJson(Object, SerializedData);
    }
    void LoadData() override
    {
        for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries()) StartLoadingObject(Entry);
    }
    TArray<UObject*> Roots;
};
IMPLEMENT_CLASS(USaveDepthSave);

class FSaveDepthTest : public FSaveEngineTest
{
protected:
    // Far deeper than an ordinary call stack allows: a walk that called itself once per link would
    // need 100,000 nested frames.
    static constexpr int32 ChainLength = 100000;

    void SetUp() override
    {
        FSaveEngineTest::SetUp();
        if (HasFatalFailure()) return;
        // Only the link class is listed. The anchor is a plain UObject, so it gets no record, and
        // the loaded chain must attach to the live anchor.
        Classes = MakeUnique<FScopedSaveClasses>(std::initializer_list<FSaveLoadHandlerInfo>{Entry(USaveDepthLink::StaticClass())});
        // The chains hang below an anchor that is not saved itself.
        Anchor = NewObject<UObject>(GetWorld()->PersistentLevel.Get(), UObject::StaticClass(), FName(TEXT("DepthAnchor")));
        // Rooting keeps garbage collection from taking the anchor while a test runs; TearDown
        // undoes it.
        Anchor->AddToRoot();
    }
    void TearDown() override
    {
        Anchor->RemoveFromRoot();
        Classes = nullptr;
        FSaveEngineTest::TearDown();
    }

    USaveDepthSave* MakeSave(const TCHAR* Slot)
    {
        USaveDepthSave* Save = NewObject<USaveDepthSave>(Subsystem);
        Save->Initialize(GetWorld(), Slot, nullptr, TEXT(""));
        return Save;
    }
    void SaveAndWait(USaveDepthSave* Save)
    {
        Save->Save();
        // The order matters: the pool has to finish first, because its work may queue game-thread
        // tasks, which the next line then runs. The result is read only after both.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
        // A fatal assertion leaves only this helper, so callers check HasFatalFailure() before
        // they go on.
        ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
    }
    // As in a new run: the links are no longer known by their GUIDs, so loading makes new ones.
    void Forget(const TArray<USaveDepthLink*>& Links)
    {
        for (USaveDepthLink* Link : Links) Subsystem->RemoveObjectFromSave(Link, Subsystem->FindOrAddGuidByObject(Link));
    }

    TUniquePtr<FScopedSaveClasses> Classes;
    UObject* Anchor = nullptr;
};

TEST_F(FSaveDepthTest, AChainOfAHundredThousandReferencesSavesAndLoads)
{
    TArray<USaveDepthLink*> Links;
    for (int32 Index = 0; Index < ChainLength; ++Index)
    {
        USaveDepthLink* Link = NewObject<USaveDepthLink>(Anchor);
        Link->Value = Index;
        // The new link is added to the array after this line, so Last() is still the previous one.
        if (Index > 0) Links.Last()->Next = Link;
        Links.Add(Link);
    }
    const FGuid HeadGuid = Subsystem->FindOrAddGuidByObject(Links[0]);
    USaveDepthSave* Save = MakeSave(TEXT("DepthReferences"));
    // Only the head is handed over. The other 99,999 records must come from following Next.
    Save->Roots = {Links[0]};
    SaveAndWait(Save);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Save->GetSavedObjectEntries().Num(), ChainLength);
    // The first links keep the depth-first order of the document.
    EXPECT_EQ(Save->GetSavedObjectEntries()[1].Guid, Subsystem->FindOrAddGuidByObject(Links[1]));

    Forget(Links);
    USaveDepthSave* Load = MakeSave(TEXT("DepthReferences"));
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    USaveDepthLink* Link = Cast<USaveDepthLink>(Subsystem->GetObjectByGuid(HeadGuid));
    ASSERT_NE(Link, nullptr);
    // A different object proves that loading made a new link and did not find the old one.
    EXPECT_NE(Link, Links[0]);
    int32 Count = 0;
    bool bInOrder = true;
    // Count is both the position and the expected value: the head must hold 0 and the last link
    // 99,999.
    for (; Link; Link = Link->Next, ++Count)
    {
        bInOrder = bInOrder && Link->Value == Count && Link->GetOuter() == Anchor;
    }
    EXPECT_EQ(Count, ChainLength);
    EXPECT_TRUE(bInOrder);
}

TEST_F(FSaveDepthTest, AnOuterChainOfAHundredThousandLoads)
{
    TArray<USaveDepthLink*> Links;
    UObject* Outer = Anchor;
    for (int32 Index = 0; Index < ChainLength; ++Index)
    {
        // Each link is the outer of the one after it, so Links[0] sits directly below the anchor
        // and the last link 100,000 levels down. Next stays empty here.
        USaveDepthLink* Link = NewObject<USaveDepthLink>(Outer);
        Link->Value = Index;
        Links.Add(Link);
        Outer = Link;
    }
    const FGuid InnermostGuid = Subsystem->FindOrAddGuidByObject(Links.Last());
    USaveDepthSave* Save = MakeSave(TEXT("DepthOuters"));
    // Innermost first: the first record loaded needs every outer above it.
    for (int32 Index = ChainLength - 1; Index >= 0; --Index) Save->Roots.Add(Links[Index]);
    SaveAndWait(Save);
    ASSERT_FALSE(HasFatalFailure());

    Forget(Links);
    USaveDepthSave* Load = MakeSave(TEXT("DepthOuters"));
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    UObject* Innermost = Subsystem->GetObjectByGuid(InnermostGuid);
    ASSERT_NE(Innermost, nullptr);
    EXPECT_NE(Innermost, Links.Last());
    int32 Depth = 0;
    bool bValues = true;
    // The walk goes upwards, so values fall: depth 0 must hold 99,999 and depth 99,999 must hold
    // 0. It stops at the anchor, which is not counted.
    for (UObject* Current = Innermost; Current && Current != Anchor; Current = Current->GetOuter(), ++Depth)
    {
        const USaveDepthLink* Link = Cast<USaveDepthLink>(Current);
        bValues = bValues && Link && Link->Value == ChainLength - 1 - Depth;
    }
    EXPECT_EQ(Depth, ChainLength);
    EXPECT_TRUE(bValues);
}
