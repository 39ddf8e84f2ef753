#include "Logging/LogCapture.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "SaveTestSupport.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace SaveTestSupport;

class USaveSubsystemTestListed : public UObject
{
    DECLARE_CLASS(USaveSubsystemTestListed, UObject)
};
IMPLEMENT_CLASS(USaveSubsystemTestListed);

class USaveSubsystemTestListedChild : public USaveSubsystemTestListed
{
    DECLARE_CLASS(USaveSubsystemTestListedChild, USaveSubsystemTestListed)
};
IMPLEMENT_CLASS(USaveSubsystemTestListedChild);

class USaveSubsystemTestUnlisted : public UObject
{
    DECLARE_CLASS(USaveSubsystemTestUnlisted, UObject)
};
IMPLEMENT_CLASS(USaveSubsystemTestUnlisted);

namespace
{
const FGuid GuidA(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u);
const FGuid GuidB(0xAAAAAAAAu, 0xBBBBBBBBu, 0xCCCCCCCCu, 0xDDDDDDDDu);

UObject* MakeUnlisted(UObject* Outer = nullptr)
{
    return NewObject<USaveSubsystemTestUnlisted>(Outer ? Outer : GetTransientPackage());
}
}

using FSaveSubsystemTest = FSaveEngineTest;

TEST_F(FSaveSubsystemTest, IsTheEnginesSubsystemAndListensOnlyWhileInitialized)
{
    EXPECT_EQ(Subsystem, GEngine->GetEngineSubsystem<URZ_SaveSubsystem>());
    FScopedSaveClasses Classes({Entry(USaveSubsystemTestListed::StaticClass())});
    UObject* Created = NewObject<USaveSubsystemTestListed>(GetTransientPackage());
    EXPECT_TRUE(Subsystem->FindGuidByObject(Created).IsValid());

    Subsystem->Deinitialize();
    UObject* AfterDeinit = NewObject<USaveSubsystemTestListed>(GetTransientPackage());
    EXPECT_FALSE(Subsystem->FindGuidByObject(AfterDeinit).IsValid());
}

TEST_F(FSaveSubsystemTest, FindOrAddGuidIsStableAndNullGivesTheZeroGuidWithAnError)
{
    UObject* Object = MakeUnlisted();
    const FGuid First = Subsystem->FindOrAddGuidByObject(Object);
    EXPECT_TRUE(First.IsValid());
    EXPECT_EQ(Subsystem->FindOrAddGuidByObject(Object), First);
    EXPECT_EQ(Subsystem->GetObjectByGuid(First), Object);

    FLogCapture Capture;
    const int32 Before = Subsystem->NumRegisteredObjects();
    EXPECT_FALSE(Subsystem->FindOrAddGuidByObject(nullptr).IsValid());
    EXPECT_TRUE(Capture.Contains(FName("LogRZ_SaveLoad"), ELogVerbosity::Error, TEXT("FindOrAddGuidByObject: Object is not valid! Name: 'None'")));

    UObject* Garbage = MakeUnlisted();
    Garbage->MarkAsGarbage();
    EXPECT_FALSE(Subsystem->FindOrAddGuidByObject(Garbage).IsValid());
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("Name: '%s'"), *Garbage->GetName())));
    EXPECT_EQ(Subsystem->NumRegisteredObjects(), Before);
    EXPECT_EQ(Subsystem->GetObjectByGuid(FGuid()), nullptr);
}

TEST_F(FSaveSubsystemTest, AddObjectToSaveKeepsAnExistingGuid)
{
    UObject* Object = MakeUnlisted();
    const FGuid Existing = Subsystem->FindOrAddGuidByObject(Object);
    EXPECT_EQ(Subsystem->AddObjectToSave(Object, GuidA), Existing);
    EXPECT_EQ(Subsystem->GetObjectByGuid(GuidA), nullptr);
    // The zero GUID is never registered.
    UObject* Fresh = MakeUnlisted();
    EXPECT_FALSE(Subsystem->AddObjectToSave(Fresh, FGuid()).IsValid());
    EXPECT_FALSE(Subsystem->FindGuidByObject(Fresh).IsValid());
}

TEST_F(FSaveSubsystemTest, RepointingAGuidDropsTheEarlierObjectsEntry)
{
    UObject* A = MakeUnlisted();
    UObject* B = MakeUnlisted();
    ASSERT_EQ(Subsystem->AddObjectToSave(A, GuidA), GuidA);
    ASSERT_EQ(Subsystem->AddObjectToSave(B, GuidA), GuidA);

    EXPECT_EQ(Subsystem->GetObjectByGuid(GuidA), B);
    // One GUID names one object: A no longer answers GuidA, and asking gives it a GUID of its own.
    EXPECT_FALSE(Subsystem->FindGuidByObject(A).IsValid());
    const FGuid ANew = Subsystem->FindOrAddGuidByObject(A);
    EXPECT_TRUE(ANew.IsValid());
    EXPECT_NE(ANew, GuidA);
    EXPECT_EQ(Subsystem->GetObjectByGuid(ANew), A);
    EXPECT_EQ(Subsystem->GetObjectByGuid(GuidA), B);

    // Removing A under GuidA afterwards leaves B's registration alone.
    Subsystem->RemoveObjectFromSave(A, GuidA);
    EXPECT_EQ(Subsystem->GetObjectByGuid(GuidA), B);
    EXPECT_EQ(Subsystem->FindGuidByObject(B), GuidA);
}

TEST_F(FSaveSubsystemTest, UpdateObjectGuidLeavesOnlyTheNewGuid)
{
    UObject* A = MakeUnlisted();
    const int32 GuidsBefore = Subsystem->NumRegisteredGuids();
    Subsystem->UpdateObjectGuid(A, GuidB);
    EXPECT_EQ(Subsystem->FindGuidByObject(A), GuidB);
    EXPECT_EQ(Subsystem->GetObjectByGuid(GuidB), A);
    EXPECT_EQ(Subsystem->NumRegisteredGuids(), GuidsBefore + 1);

    // Re-keying again drops GuidB.
    Subsystem->UpdateObjectGuid(A, GuidA);
    EXPECT_EQ(Subsystem->GetObjectByGuid(GuidB), nullptr);
    EXPECT_EQ(Subsystem->GetObjectByGuid(GuidA), A);
    EXPECT_EQ(Subsystem->NumRegisteredGuids(), GuidsBefore + 1);

    // Taking over a GUID another object holds re-points it.
    UObject* C = MakeUnlisted();
    Subsystem->UpdateObjectGuid(C, GuidA);
    EXPECT_EQ(Subsystem->GetObjectByGuid(GuidA), C);
    EXPECT_FALSE(Subsystem->FindGuidByObject(A).IsValid());
}

TEST_F(FSaveSubsystemTest, CreationListenerRegistersListedClassesOnTheGameThreadOnly)
{
    FScopedSaveClasses Classes({Entry(USaveSubsystemTestListed::StaticClass())});
    UObject* Listed = NewObject<USaveSubsystemTestListed>(GetTransientPackage());
    UObject* Child = NewObject<USaveSubsystemTestListedChild>(GetTransientPackage());
    UObject* Unlisted = MakeUnlisted();
    EXPECT_TRUE(Subsystem->FindGuidByObject(Listed).IsValid());
    EXPECT_TRUE(Subsystem->FindGuidByObject(Child).IsValid());
    EXPECT_FALSE(Subsystem->FindGuidByObject(Unlisted).IsValid());
    EXPECT_EQ(Subsystem->GetObjectByGuid(Subsystem->FindGuidByObject(Child)), Child);

    UObject* FromWorker = nullptr;
    std::thread Worker([&FromWorker] { FromWorker = NewObject<USaveSubsystemTestListed>(GetTransientPackage()); });
    Worker.join();
    ASSERT_NE(FromWorker, nullptr);
    EXPECT_FALSE(Subsystem->FindGuidByObject(FromWorker).IsValid());
    EXPECT_TRUE(Subsystem->FindOrAddGuidByObject(FromWorker).IsValid());
}

TEST_F(FSaveSubsystemTest, DeletedObjectsLeaveTheRegistryAndAReusedIndexStartsWithoutAGuid)
{
    UObject* Object = MakeUnlisted();
    const FGuid Guid = Subsystem->FindOrAddGuidByObject(Object);
    const int32 Index = Object->GetInternalIndex();
    const int32 Before = Subsystem->NumRegisteredObjects();
    Object->MarkAsGarbage();
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);

    EXPECT_EQ(Subsystem->GetObjectByGuid(Guid), nullptr);
    EXPECT_EQ(Subsystem->NumRegisteredObjects(), Before - 1);
    // Freed indices are reused most recent first; other objects freed by the same collection may
    // come before this one.
    UObject* Reused = nullptr;
    for (int32 Attempt = 0; Attempt < 100000 && !Reused; ++Attempt)
    {
        UObject* Made = MakeUnlisted();
        if (Made->GetInternalIndex() == Index) Reused = Made;
    }
    ASSERT_NE(Reused, nullptr);
    EXPECT_FALSE(Subsystem->FindGuidByObject(Reused).IsValid());
    EXPECT_NE(Subsystem->FindOrAddGuidByObject(Reused), Guid);
}

TEST_F(FSaveSubsystemTest, AnObjectWhoseOuterIsGarbageDoesNotResolveAndIsDropped)
{
    UObject* Outer = MakeUnlisted();
    UObject* Inner = MakeUnlisted(Outer);
    const FGuid Guid = Subsystem->FindOrAddGuidByObject(Inner);
    ASSERT_EQ(Subsystem->GetObjectByGuid(Guid), Inner);
    Outer->MarkAsGarbage();
    EXPECT_EQ(Subsystem->GetObjectByGuid(Guid), nullptr);
    EXPECT_FALSE(Subsystem->FindGuidByObject(Inner).IsValid());
}

TEST_F(FSaveSubsystemTest, OutermostSaveObjectDecidesWhetherASaveGameIsActive)
{
    EXPECT_FALSE(Subsystem->IsASaveGameActive());
    URZ_SaveLoadObject* Save = Subsystem->K2_CreateSaveLoadObject(GetWorld(), TEXT("Slot"), URZ_SaveLoadObject::StaticClass(), TEXT(""));
    ASSERT_NE(Save, nullptr);
    EXPECT_EQ(Save->GetOuter(), Subsystem);
    EXPECT_EQ(Save->GetSaveFileName(), TEXT("Slot"));
    EXPECT_EQ(Save->GetFolderName(), TEXT("Slot"));
    EXPECT_EQ(Save->GetParentSaveLoadObject(), nullptr);
    EXPECT_EQ(Save->GetWorld(), GetWorld());
    EXPECT_FALSE(Save->HasSerializedData());

    Subsystem->SetOutermostSaveObject(Save);
    EXPECT_EQ(Subsystem->GetOutermostSaveObject(), Save);
    EXPECT_TRUE(Subsystem->IsASaveGameActive());
    Save->MarkAsGarbage();
    EXPECT_FALSE(Subsystem->IsASaveGameActive());

    EXPECT_EQ(Subsystem->K2_CreateSaveLoadObject(GetWorld(), TEXT("Slot"), nullptr, TEXT("")), nullptr);
}

TEST_F(FSaveSubsystemTest, RegistryOperationsRunInsideNamedTraceScopes)
{
    UObject* Object = MakeUnlisted();
    UE::Trace::CpuChannel.Toggle(true);
    // The scope is observed from inside the operation: the error log of an invalid object.
    struct FScopeWatcher : public FOutputDevice
    {
        TArray<FString> Seen;
        void Serialize(const TCHAR* Text, ELogVerbosity::Type, const FName&) override
        {
            for (const ANSICHAR* Name : FCpuProfilerTrace::GetScopeStack()) Seen.Add(FString(Name));
        }
    } Watcher;
    GLog->AddOutputDevice(&Watcher);
    Subsystem->FindOrAddGuidByObject(nullptr);
    GLog->RemoveOutputDevice(&Watcher);
    UE::Trace::CpuChannel.Toggle(false);
    EXPECT_TRUE(Watcher.Seen.Contains(FString(TEXT("URZ_SaveSubsystem::FindOrAddGuidByObject"))));
    EXPECT_TRUE(FCpuProfilerTrace::GetScopeStack().empty());
    EXPECT_TRUE(Subsystem->FindOrAddGuidByObject(Object).IsValid());
}
