/*
 * Follows a format version from registration to archive. An FCustomVersionRegistration enters its
 * key, version and name in one shared registry for as long as the object lives. A saving archive
 * that declares the key copies the registered version, while a loading archive keeps what the data
 * carried. Several tests register GTestKey with different versions, so each registration has to
 * end with its test, or the next one would meet a conflict.
 */
#include "CoreMinimal.h"
#include "Logging/LogCapture.h"
#include "Serialization/Archive.h"
#include "Serialization/CustomVersion.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const FGuid GTestKey(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u);
// No test registers this key, which the unregistered-key case below relies on.
const FGuid GOtherKey(0xAAAAAAAAu, 0xBBBBBBBBu, 0xCCCCCCCCu, 0xDDDDDDDDu);

// Registered while the program loads, as a module's format version is.
const FCustomVersionRegistration GLoadTimeRegistration(FGuid(0x0BADF00Du, 1u, 2u, 3u), 4, TEXT("LoadTimeTestVersion"));

// Serves as a function with a known address: the registry test compares the stored Validator
// pointer with it.
bool AcceptAll(const FCustomVersion&, const FCustomVersionArray&, const TCHAR*) { return true; }
}

TEST(CustomVersionRegistry, ARegistrationMadeAtLoadIsInTheRegistry)
{
    const FCustomVersion* Version = FCustomVersionContainer::GetRegistered().GetVersion(FGuid(0x0BADF00Du, 1u, 2u, 3u));
    ASSERT_NE(Version, nullptr);
    EXPECT_EQ(Version->Version, 4);
    EXPECT_EQ(Version->GetFriendlyName(), FName("LoadTimeTestVersion"));
    EXPECT_EQ(Version->Validator, nullptr);
    EXPECT_TRUE(GLoadTimeRegistration.IsRegistered());
}

TEST(CustomVersionRegistry, ARegistrationLastsAsLongAsItsObject)
{
    // The key has to be absent first, or the lookups below could find an entry left by something
    // else.
    EXPECT_EQ(FCustomVersionContainer::GetRegistered().GetVersion(GTestKey), nullptr);
    {
        const FCustomVersionRegistration Registration(GTestKey, 3, TEXT("TestVersion"), &AcceptAll);
        const FCustomVersion* Version = FCustomVersionContainer::GetRegistered().GetVersion(GTestKey);
        ASSERT_NE(Version, nullptr);
        EXPECT_EQ(Version->Version, 3);
        EXPECT_EQ(Version->Validator, &AcceptAll);
        EXPECT_EQ(FCustomVersionContainer::GetRegistered().GetFriendlyName(GTestKey), FName("TestVersion"));
    }
    // Leaving the scope destroyed the registration, so the key gives null and its name falls back
    // to a default FName.
    EXPECT_EQ(FCustomVersionContainer::GetRegistered().GetVersion(GTestKey), nullptr);
    EXPECT_EQ(FCustomVersionContainer::GetRegistered().GetFriendlyName(GTestKey), FName());
}

TEST(CustomVersionRegistry, TheSameVersionRegisteredTwiceIsSharedUntilBothAreGone)
{
    // Held by pointer so that the test can end this registration at a chosen moment, after the
    // second one has gone.
    auto First = std::make_unique<FCustomVersionRegistration>(GTestKey, 2, TEXT("TestVersion"));
    {
        const FCustomVersionRegistration Second(GTestKey, 2, TEXT("TestVersion"));
        EXPECT_TRUE(Second.IsRegistered());
        // Both registrations share one entry, which counts them. The count falls as each goes, and
        // the entry is removed only with the last.
        EXPECT_EQ(FCustomVersionContainer::GetRegistered().GetVersion(GTestKey)->ReferenceCount, 2);
    }
    ASSERT_NE(FCustomVersionContainer::GetRegistered().GetVersion(GTestKey), nullptr);
    First.reset();
    EXPECT_EQ(FCustomVersionContainer::GetRegistered().GetVersion(GTestKey), nullptr);
}

TEST(CustomVersionRegistry, AnotherVersionOfARegisteredKeyIsRefusedWithAnError)
{
    const FCustomVersionRegistration First(GTestKey, 2, TEXT("TestVersion"));
    // The capture has to exist before the conflicting registration is made, since the error is
    // logged during construction.
    FLogCapture Capture;
    {
        const FCustomVersionRegistration Conflicting(GTestKey, 5, TEXT("Impostor"));
        EXPECT_FALSE(Conflicting.IsRegistered());
        EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 1);
        EXPECT_EQ(FCustomVersionContainer::GetRegistered().GetVersion(GTestKey)->Version, 2);
    }
    // The refused registration takes nothing away when it goes.
    const FCustomVersion* Version = FCustomVersionContainer::GetRegistered().GetVersion(GTestKey);
    ASSERT_NE(Version, nullptr);
    // Still 1: the refused object added no reference, so its destruction must not release the one
    // First holds.
    EXPECT_EQ(Version->ReferenceCount, 1);
    EXPECT_EQ(Version->GetFriendlyName(), FName("TestVersion"));
}

TEST(CustomVersionArchive, SavingRecordsTheRegisteredVersionOfADeclaredKey)
{
    const FCustomVersionRegistration Registration(GTestKey, 7, TEXT("TestVersion"));
    FArchive Ar;
    Ar.SetIsSaving(true);
    // -1 means the archive has no record of the key. Registering version 7 is not enough; the
    // archive takes it over only when the key is declared.
    EXPECT_EQ(Ar.CustomVer(GTestKey), -1);
    Ar.UsingCustomVersion(GTestKey);
    EXPECT_EQ(Ar.CustomVer(GTestKey), 7);
    EXPECT_EQ(Ar.GetCustomVersions().GetFriendlyName(GTestKey), FName("TestVersion"));
    EXPECT_EQ(Ar.GetCustomVersions().Num(), 1);
}

TEST(CustomVersionArchive, LoadingKeepsTheVersionTheDataWasWrittenWith)
{
    const FCustomVersionRegistration Registration(GTestKey, 7, TEXT("TestVersion"));
    FArchive Old;
    Old.SetIsLoading(true);
    // When loading, declaring the key does not bring in the registered 7, because that would claim
    // the data is newer than it is.
    Old.UsingCustomVersion(GTestKey);
    EXPECT_EQ(Old.CustomVer(GTestKey), -1) << "data written before the version existed carries none";

    FArchive Written;
    Written.SetIsLoading(true);
    // Plays the part of a version stored with the data. The declaration that follows must leave 3
    // alone and not raise it to 7.
    Written.SetCustomVersion(GTestKey, 3, FName("TestVersion"));
    Written.UsingCustomVersion(GTestKey);
    EXPECT_EQ(Written.CustomVer(GTestKey), 3);
    EXPECT_EQ(Written.CustomVer(GOtherKey), -1);
}

TEST(CustomVersionArchive, DeclaringAnUnregisteredKeyIsAnErrorAndRecordsNothing)
{
    FArchive Ar;
    Ar.SetIsSaving(true);
    FLogCapture Capture;
    Ar.UsingCustomVersion(GOtherKey);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 1);
    EXPECT_EQ(Ar.CustomVer(GOtherKey), -1);
    EXPECT_EQ(Ar.GetCustomVersions().Num(), 0);
}

TEST(CustomVersionContainer, SetVersionAddsOrReplaces)
{
    FCustomVersionContainer Versions;
    Versions.SetVersion(GTestKey, 1, FName("A"));
    Versions.SetVersion(GOtherKey, 2, FName("B"));
    Versions.SetVersion(GTestKey, 3, FName("C"));
    ASSERT_EQ(Versions.Num(), 2);
    EXPECT_EQ(Versions.GetVersion(GTestKey)->Version, 3);
    EXPECT_EQ(Versions.GetFriendlyName(GTestKey), FName("C"));
    // Replacing rewrites the entry where it stands: GTestKey stays at index 0 with version 3, so
    // GOtherKey is still at index 1.
    EXPECT_EQ(Versions.GetAllVersions()[1].Key, GOtherKey);
}
