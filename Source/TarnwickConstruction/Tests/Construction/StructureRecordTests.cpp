/*
 * Checks the structure record and the template asset that holds records: defaults, copying, size
 * estimate, transform validity and ValidateRecords. The free functions build root and cladding
 * records, and the fixture registers the two definitions they use, since a record with an
 * unregistered definition is itself an error. Most validation tests fill Asset->Records, call
 * Validate and compare the full list of messages, so both the wording and the order of the
 * messages are fixed here.
 */
#include "Construction/RZ_StructureAsset.h"
#include "Construction/RZ_StructureRecord.h"
#include "Engine/AssetManager.h"
#include "GameplayTagsManager.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Registers the name before requesting it, as an unregistered tag would not be found. Tests ask
// for the same name repeatedly and get equal tags.
FGameplayTag Tag(const char* Name)
{
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}

const FPrimaryAssetId WallId(FPrimaryAssetType(TEXT("StructureDefinition")), FName(TEXT("Wall")));
const FPrimaryAssetId RoofId(FPrimaryAssetType(TEXT("StructureDefinition")), FName(TEXT("Roof")));

FStructureRecord Root(int32 Id, const FPrimaryAssetId& Asset = WallId, const FVector& At = FVector(0.0, 0.0, 0.0))
{
    FStructureRecord Record;
    Record.StructureId = FStructureId(Id);
    Record.AssetId = Asset;
    Record.Transform.SetTranslation(At);
    return Record;
}

// The position depends on the identifier, 500 units per step, so two cladding pieces never
// coincide in space. Any duplicate reported between them must come from their parent and socket.
FStructureRecord Cladding(int32 Id, int32 Parent, FGameplayTag Socket)
{
    FStructureRecord Record = Root(Id, RoofId, FVector(500.0 * Id, 0.0, 0.0));
    Record.ParentStructureId = FStructureId(Parent);
    Record.SocketTag = Socket;
    return Record;
}

// A template whose definitions the asset manager knows.
class FStructureAssetValidation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Noted before installing, so that TearDown leaves alone a manager that was there already.
        bInstalledManager = !UAssetManager::IsInitialized();
        UAssetManager::InstallAssetManager();
        ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(WallId, FSoftObjectPath(TEXT("/Game/Structures/Wall.Wall"))));
        ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(RoofId, FSoftObjectPath(TEXT("/Game/Structures/Roof.Roof"))));
        Asset = NewObject<URZ_StructureAsset>(GetTransientPackage(), URZ_StructureAsset::StaticClass(), FName(TEXT("TestTemplate")));
        Asset->AddToRoot();
        Asset->TemplateVersion = 1;
        Asset->LocalBounds = FBox(FVector(-100.0, -100.0, 0.0), FVector(100.0, 100.0, 300.0));
    }
    void TearDown() override
    {
        Asset->RemoveFromRoot();
        Asset->MarkAsGarbage();
        if (bInstalledManager) UAssetManager::UninstallAssetManager();
        CollectGarbage();
    }

    // Starts from an empty list on every call and also checks that the returned flag agrees with
    // it: valid exactly when no message was added.
    TArray<FString> Validate() const
    {
        TArray<FString> Errors;
        const bool bValid = Asset->ValidateRecords(Errors);
        EXPECT_EQ(bValid, Errors.Num() == 0);
        return Errors;
    }

    URZ_StructureAsset* Asset = nullptr;
    bool bInstalledManager = false;
};

TEST(StructureRecord, DefaultsNameNothingAndCopiesCarryNoReplicationIdentity)
{
    FStructureRecord Record;
    EXPECT_EQ(Record.StructureId.Id, -1);
    EXPECT_EQ(Record.ParentStructureId.Id, -1);
    EXPECT_FALSE(Record.InstanceId.IsValid());
    EXPECT_FALSE(Record.bGroundingClassified);
    EXPECT_TRUE(Record.Transform.Equals(FTransform::Identity));

    FStructureRecordArray List;
    List.Items.Add(Root(4));
    // Marking an item dirty gives it a replication identity. The assertion that follows makes sure
    // there is one to lose before the copy is checked.
    List.MarkItemDirty(List.Items[0]);
    ASSERT_NE(List.Items[0].ReplicationID, -1);
    const FStructureRecord Copy = List.Items[0];
    EXPECT_EQ(Copy.StructureId.Id, 4);
    // A copy starts without the source's replication identity, so it can be put into another array
    // as a new item.
    EXPECT_EQ(Copy.ReplicationID, -1);
    EXPECT_EQ(Copy.ReplicationKey, -1);
    EXPECT_EQ(Copy.MostRecentArrayReplicationKey, -1);
}

TEST(StructureRecord, SizeEstimateCountsFourBytesPerCharacterOfNamesAndTags)
{
    FStructureRecord Empty;
    // The estimate is a fixed 592 plus 4 bytes for each character of two names and two tags. Empty
    // ones count as the four letters of None, so 592 + 4 * 16 = 656.
    EXPECT_EQ(EstimateRecordBytes(Empty), 656); // four times "None"

    FStructureRecord Named;
    Named.AssetId = FPrimaryAssetId(FPrimaryAssetType(TEXT("StructureAsset")), FName(TEXT("Wall"))); // 14 + 4
    EXPECT_EQ(EstimateRecordBytes(Named), 592 + 4 * (14 + 4 + 4 + 4));
    // One character fewer in the type name than above lowers the estimate by 4, from 696 to 692.
    Named.AssetId = FPrimaryAssetId(FPrimaryAssetType(TEXT("StructureDefn")), FName(TEXT("Wall"))); // 13 + 4
    EXPECT_EQ(EstimateRecordBytes(Named), 692);

    Named.SocketTag = Tag("Rec.Socket.Top"); // 14 characters
    Named.ArtMeshOverrideType = Tag("Rec.Art.Moss"); // 12 characters
    EXPECT_EQ(EstimateRecordBytes(Named), 592 + 4 * (13 + 4 + 12 + 14));
}

TEST(StructureRecord, TransformValidityToleratesOneHundredthOfUnitLength)
{
    struct FCase
    {
        const char* Name;
        FTransform Transform;
        bool bValid;
    };
    const double Inf = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    auto WithQuat = [](double X, double Y, double Z, double W) { FTransform T; T.SetRotation(FQuat(X, Y, Z, W)); return T; };
    auto WithTranslation = [](const FVector& V) { FTransform T; T.SetTranslation(V); return T; };
    auto WithScale = [](const FVector& V) { FTransform T; T.SetScale3D(V); return T; };
    // The squared length of the rotation may be off from 1 by about 0.01: 0.991 and 1.009 are
    // 0.009 away and pass, 0.985 is 0.015 away and fails. A negated quaternion is the same
    // rotation and stays valid. NaN or infinity in any part makes the transform invalid.
    const FCase Cases[] = {
        {"identity", FTransform::Identity, true},
        {"negated identity", WithQuat(0, 0, 0, -1), true},
        {"size squared 0.991", WithQuat(0, 0, 0, std::sqrt(0.991)), true},
        {"size squared 1.009", WithQuat(0, 0, 0, std::sqrt(1.009)), true},
        {"size squared 0.985", WithQuat(0, 0, 0, std::sqrt(0.985)), false},
        {"size squared 1.02", WithQuat(0.2, 0, 0, 1), false},
        {"zero quaternion", WithQuat(0, 0, 0, 0), false},
        {"NaN translation", WithTranslation(FVector(NaN, 0, 0)), false},
        {"infinite translation", WithTranslation(FVector(0, Inf, 0)), false},
        {"infinite scale", WithScale(FVector(1, 1, -Inf)), false},
        {"NaN rotation", WithQuat(NaN, 0, 0, 1), false},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(IsValidStructureTransform(Case.Transform), Case.bValid) << Case.Name;
}

TEST_F(FStructureAssetValidation, AnEmptyTemplateNeedsNoBounds)
{
    // A default box is not valid. That is accepted only because there are no records; with one
    // record the same box is reported as missing bounds.
    Asset->LocalBounds = FBox();
    EXPECT_TRUE(Validate().IsEmpty());
    EXPECT_EQ(Asset->GetPrimaryAssetId().ToString(), FString(TEXT("StructureAsset:TestTemplate")));

    // The list is added to and not cleared, and the result tells whether it is empty at the end. A
    // message from an earlier check therefore makes a faultless template return false.
    TArray<FString> Earlier{FString(TEXT("from before"))};
    EXPECT_FALSE(Asset->ValidateRecords(Earlier));
    EXPECT_EQ(Earlier.Num(), 1);
}

TEST_F(FStructureAssetValidation, EachFaultOfOneRecordGivesItsText)
{
    struct FCase
    {
        const char* Name;
        void (*Break)(URZ_StructureAsset&);
        TArray<FString> Expected;
    };
    // One message covers a bad transform and each kind of runtime state, so several rows below
    // share it.
    const FString BadState(TEXT("Template contains invalid transform or runtime instance/grounding state."));
    // Each row starts from a valid template and lists every message expected, so an extra one
    // fails as well. The last row sets its faults in one order and expects them in another: the
    // ground height of the template first, then the state of the record, then its flags.
    const FCase Cases[] = {
        {"a good record (control)", [](URZ_StructureAsset&) {}, {}},
        {"flag 1 is known", [](URZ_StructureAsset& A) { A.Records[0].Flags = 1; }, {}},
        {"no identifier", [](URZ_StructureAsset& A) { A.Records[0].StructureId = FStructureId(); }, {FString(TEXT("Invalid or duplicate structure id."))}},
        {"infinite ground", [](URZ_StructureAsset& A) { A.GroundReferenceZ = std::numeric_limits<double>::infinity(); },
         {FString(TEXT("Ground Reference Z must be finite."))}},
        {"unknown definition", [](URZ_StructureAsset& A) { A.Records[0].AssetId.PrimaryAssetName = FName(TEXT("Shed")); },
         {FString(TEXT("Unresolved definition: StructureDefinition:Shed"))}},
        {"no definition", [](URZ_StructureAsset& A) { A.Records[0].AssetId = FPrimaryAssetId(); }, {FString(TEXT("Unresolved definition: "))}},
        {"bad rotation", [](URZ_StructureAsset& A) { A.Records[0].Transform.SetRotation(FQuat(0, 0, 0, 2)); }, {BadState}},
        {"an instance", [](URZ_StructureAsset& A) { A.Records[0].InstanceId = FGuid(1, 2, 3, 4); }, {BadState}},
        {"grounded", [](URZ_StructureAsset& A) { A.Records[0].bGrounded = true; }, {BadState}},
        {"grounded on an actor", [](URZ_StructureAsset& A) { A.Records[0].bGroundedOnActor = true; }, {BadState}},
        {"classified", [](URZ_StructureAsset& A) { A.Records[0].bGroundingClassified = true; }, {BadState}},
        {"flag 2", [](URZ_StructureAsset& A) { A.Records[0].Flags = 2; }, {FString(TEXT("Unknown record flags."))}},
        {"no version", [](URZ_StructureAsset& A) { A.TemplateVersion = 0; }, {FString(TEXT("Missing template version or cached bounds."))}},
        {"no bounds", [](URZ_StructureAsset& A) { A.LocalBounds = FBox(); }, {FString(TEXT("Missing template version or cached bounds."))}},
        {"faults in check order", [](URZ_StructureAsset& A) { A.Records[0].Flags = 7; A.Records[0].bGrounded = true; A.GroundReferenceZ = std::nan(""); },
         {FString(TEXT("Ground Reference Z must be finite.")), BadState, FString(TEXT("Unknown record flags."))}},
    };
    for (const FCase& Case : Cases)
    {
        // Everything a row may have altered is set again, or a broken version or box would carry
        // over into the rows after it.
        Asset->Records = {Root(1)};
        Asset->GroundReferenceZ = 0.0;
        Asset->TemplateVersion = 1;
        Asset->LocalBounds = FBox(FVector(-1.0, -1.0, -1.0), FVector(1.0, 1.0, 1.0));
        Case.Break(*Asset);
        EXPECT_EQ(Validate(), Case.Expected) << Case.Name;
    }
}

TEST_F(FStructureAssetValidation, ARepeatedIdentifierIsReportedForTheLaterRecord)
{
    // The two pieces stand 400 apart, so they are no duplicates by position and the repeated
    // identifier is the only message.
    Asset->Records = {Root(3, WallId, FVector(0.0, 0.0, 0.0)), Root(3, WallId, FVector(400.0, 0.0, 0.0))};
    EXPECT_EQ(Validate(), TArray<FString>{FString(TEXT("Invalid or duplicate structure id."))});
}

TEST_F(FStructureAssetValidation, CladdingMustHangOnARootPieceAtASocket)
{
    const FGameplayTag Top = Tag("Rec.Socket.Top");
    const FString Text(TEXT("Cladding must reference a root piece and a socket."));
    struct FCase
    {
        const char* Name;
        TArray<FStructureRecord> Records;
        int32 Expected;
    };
    // A parent may come later in the list, so the order of records must not matter. Being present
    // is not enough, though: in the third row parent 2 exists but is cladding itself, and only
    // piece 3 is at fault.
    const FCase Cases[] = {
        {"on a root piece (control)", {Root(1), Cladding(2, 1, Top)}, 0},
        {"on a root piece listed later", {Cladding(2, 1, Top), Root(1)}, 0},
        {"on another cladding piece", {Root(1), Cladding(2, 1, Top), Cladding(3, 2, Top)}, 1},
        {"without a socket", {Root(1), Cladding(2, 1, FGameplayTag())}, 1},
        {"on an absent parent", {Root(1), Cladding(2, 9, Top)}, 1},
    };
    for (const FCase& Case : Cases)
    {
        Asset->Records = Case.Records;
        // Counts this one message and ignores any other, since the row is only about the parent
        // rule.
        EXPECT_EQ(Validate().FilterByPredicate([&](const FString& E) { return E == Text; }).Num(), Case.Expected) << Case.Name;
    }
}

TEST_F(FStructureAssetValidation, DuplicatesMatchWithinTheToleranceAndANegatedQuaternion)
{
    FStructureRecord First = Root(1, WallId, FVector(10.0, 20.0, 30.0));
    // Off by 0.009 on both X and Y, which is about 0.0127 in a straight line. That still matches,
    // while 0.012 along a single axis does not in a later test, so the tolerance applies to each
    // axis by itself.
    FStructureRecord Second = Root(2, WallId, FVector(10.009, 19.991, 30.0));
    Second.Transform.SetRotation(FQuat(0.0, 0.0, 0.0, -1.0));
    Asset->Records = {First, Second};
    EXPECT_EQ(Validate(), TArray<FString>{FString(TEXT("Records 1 and 2 duplicate definition StructureDefinition:Wall art None at X=10.009 Y=19.991 Z=30.000."))});

    struct FCase
    {
        const char* Name;
        void (*Change)(FStructureRecord&);
    };
    // Each row changes one property of a record that would otherwise match the first, so every one
    // of these properties is shown to keep two pieces apart. The turn is 0.2 radians about Z.
    const FCase Apart[] = {
        {"moved beyond the tolerance", [](FStructureRecord& R) { R.Transform.SetTranslation(FVector(10.02, 20.0, 30.0)); }},
        {"another definition", [](FStructureRecord& R) { R.AssetId = RoofId; }},
        {"another art", [](FStructureRecord& R) { R.ArtMeshOverrideType = Tag("Rec.Art.Moss"); }},
        {"turned", [](FStructureRecord& R) { R.Transform.SetRotation(FQuat(0.0, 0.0, std::sin(0.1), std::cos(0.1))); }},
        {"scaled", [](FStructureRecord& R) { R.Transform.SetScale3D(FVector(1.0, 1.0, 1.5)); }},
    };
    for (const FCase& Case : Apart)
    {
        FStructureRecord Other = Root(2, WallId, FVector(10.0, 20.0, 30.0));
        Case.Change(Other);
        Asset->Records = {First, Other};
        EXPECT_TRUE(Validate().IsEmpty()) << Case.Name;
    }
}

TEST_F(FStructureAssetValidation, TheEarliestMatchIsNamedAndCladdingDuplicatesShareParentAndSocket)
{
    const FGameplayTag Top = Tag("Rec.Socket.Top");
    FStructureRecord Shelf = Root(7, WallId, FVector(0.005, 0.0, 0.0));
    FStructureRecord Again = Cladding(9, 5, Top);
    // Pieces 6 and 9 stand 1500 apart but share parent 5 and its top socket, which is enough to
    // clash. Piece 10 hangs on the same parent at another socket and is accepted.
    Asset->Records = {Root(5, WallId, FVector(0.0, 0.0, 0.0)), Cladding(6, 5, Top), Shelf, Root(8, WallId, FVector(0.012, 0.0, 0.0)), Again,
                      Cladding(10, 5, Tag("Rec.Socket.Side"))};
    // Record 8 is within the tolerance of 7 (0.007 apart), not of 5 (0.012 apart).
    const TArray<FString> Expected{FString(TEXT("Records 5 and 7 duplicate definition StructureDefinition:Wall art None at X=0.005 Y=0.000 Z=0.000.")),
                                   FString(TEXT("Records 7 and 8 duplicate definition StructureDefinition:Wall art None at X=0.012 Y=0.000 Z=0.000.")),
                                   FString(TEXT("Records 6 and 9 occupy parent 5 socket Rec.Socket.Top."))};
    EXPECT_EQ(Validate(), Expected);
}

TEST_F(FStructureAssetValidation, TenDuplicatesAreNamedAndTheRestCounted)
{
    for (int32 Id = 1; Id <= 12; ++Id) Asset->Records.Add(Root(Id, WallId, FVector(1000.0 * Id, 0.0, 0.0)));
    // Pieces 13 to 24 repeat the places of 1 to 12, so 13 lies on 1 and 22 on 10. The places are
    // 1000 apart, which gives exactly twelve pairs.
    for (int32 Id = 13; Id <= 24; ++Id) Asset->Records.Add(Root(Id, WallId, FVector(1000.0 * (Id - 12), 0.0, 0.0)));
    const TArray<FString> Errors = Validate();
    // Ten pairs are spelled out and the other two share one closing line, hence 11 messages for 12
    // duplicates.
    ASSERT_EQ(Errors.Num(), 11);
    EXPECT_EQ(Errors[0], FString(TEXT("Records 1 and 13 duplicate definition StructureDefinition:Wall art None at X=1000.000 Y=0.000 Z=0.000.")));
    EXPECT_EQ(Errors[9], FString(TEXT("Records 10 and 22 duplicate definition StructureDefinition:Wall art None at X=10000.000 Y=0.000 Z=0.000.")));
    EXPECT_EQ(Errors[10], FString(TEXT("2 additional duplicate records omitted.")));
}
}
