/*
 * Feeds hand-built attribute sets to the microbiome entry, child and wildcard nodes and checks how
 * a row is split into one pin per column, derived values and matching rows from other inputs. The
 * fixture's builders make the input sets, and RunRows executes a node and stores its context.
 * OnPin and SingleValue read that stored context, so they need a RunRows call first and see only
 * the latest run. Rows are linked by index columns: ParentIndex ties children and wildcards to an
 * entry, and ChildIndex ties wildcards to a child's StoredIndex.
 */
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_GetMicrobiomeRowNodes.h"
#include "PCGGraph.h"
#include "PCGNodeTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class FMicrobiomeRowTest : public FPCGNodeTest
{
protected:
    UPCGParamData* NewSet()
    {
        return Keep(NewObject<UPCGParamData>(GetTransientPackage()));
    }

    // An asset-entry row of one entry.
    UPCGParamData* MakeEntryRow(float MinDistance, float HeightOffsetMin, int32 ParentIndex)
    {
        UPCGParamData* Row = NewSet();
        UPCGMetadata* Metadata = Row->MutableMetadata();
        const int64 Key = Metadata->AddEntry();
        Metadata->CreateAttribute<bool>(FName(TEXT("Enabled")), true)->SetValue(Key, true);
        // Resources is the one path column with a real path; Assemblies and Meshes exist but hold
        // null paths. The entry test relies on this to see HasResources true and HasAssemblies
        // false.
        Metadata->CreateAttribute<FSoftObjectPath>(FName(TEXT("Resources")), FSoftObjectPath())->SetValue(Key, FSoftObjectPath(TEXT("/Game/R.R")));
        Metadata->CreateAttribute<FSoftObjectPath>(FName(TEXT("Assemblies")), FSoftObjectPath())->SetValue(Key, FSoftObjectPath());
        Metadata->CreateAttribute<FSoftObjectPath>(FName(TEXT("Meshes")), FSoftObjectPath())->SetValue(Key, FSoftObjectPath());
        Metadata->CreateAttribute<float>(FName(TEXT("MinDistanceFromSelf")), 0.0f)->SetValue(Key, MinDistance);
        Metadata->CreateAttribute<float>(FName(TEXT("HeightOffsetMin")), 0.0f)->SetValue(Key, HeightOffsetMin);
        Metadata->CreateAttribute<float>(FName(TEXT("HeightOffsetMax")), 0.0f)->SetValue(Key, 40.0f);
        Metadata->CreateAttribute<float>(FName(TEXT("SpatialNoiseScale")), 0.0f)->SetValue(Key, 8.0f);
        Metadata->CreateAttribute<int32>(FName(TEXT("ParentIndex")), -1)->SetValue(Key, ParentIndex);
        return Row;
    }

    // A set of rows with the given int32 columns (one value per row in each).
    UPCGParamData* MakeIndexRows(const TArray<TPair<const TCHAR*, TArray<int32>>>& Columns)
    {
        UPCGParamData* Set = NewSet();
        UPCGMetadata* Metadata = Set->MutableMetadata();
        // The first column sets the row count, so the other columns must have the same length. No
        // columns gives a set without entries.
        const int32 NumRows = Columns.IsEmpty() ? 0 : Columns[0].Value.Num();
        // Entries come first because the loop below uses the row number as the entry key, which
        // holds for a fresh set whose keys count up from 0.
        for (int32 Row = 0; Row < NumRows; ++Row) Metadata->AddEntry();
        for (const auto& [Name, Values] : Columns)
        {
            FPCGMetadataAttribute<int32>* Attribute = Metadata->CreateAttribute<int32>(FName(Name), -1);
            for (int32 Row = 0; Row < Values.Num(); ++Row) Attribute->SetValue(Row, Values[Row]);
        }
        return Set;
    }

    // Replaces Context, so results of an earlier run are gone afterwards. Without a Node the
    // element has no graph to ask about connections, and pins are filled though nothing is linked
    // to them.
    TArray<FPCGTaggedData> RunRows(UPCGSettings* Settings, const TArray<TPair<FName, const UPCGData*>>& Inputs, const UPCGNode* Node = nullptr)
    {
        Context = Settings->GetElement()->CreateContext();
        Context->Settings = Settings;
        Context->Node = Node;
        for (const auto& Input : Inputs) Context->InputData.Add(Input.Value, Input.Key);
        EXPECT_TRUE(Settings->GetElement()->Execute(Context.get()));
        // The collection's accessors speak of inputs, but on OutputData they return what the node
        // produced.
        return Context->OutputData.GetAllInputs();
    }

    TArray<const UPCGMetadata*> OnPin(const TCHAR* Pin) const
    {
        TArray<const UPCGMetadata*> Sets;
        for (const FPCGTaggedData& Item : Context->OutputData.GetInputsByPin(FName(Pin))) Sets.Add(Item.Data->ConstMetadata());
        return Sets;
    }

    // Attribute falls back to the pin's name, which suits pins whose attribute is named after
    // them. ASSERT macros need a void function, so a wrong set count or a missing attribute is
    // recorded with EXPECT and a default T is returned.
    template <typename T>
    T SingleValue(const TCHAR* Pin, const TCHAR* Attribute = nullptr) const
    {
        const TArray<const UPCGMetadata*> Sets = OnPin(Pin);
        EXPECT_EQ(Sets.Num(), 1) << Pin;
        if (Sets.Num() != 1) return T();
        const FPCGMetadataAttribute<T>* Values = Sets[0]->GetConstTypedAttribute<T>(FName(Attribute ? Attribute : Pin));
        EXPECT_NE(Values, nullptr) << Pin;
        return Values ? T(Values->GetValueFromItemKey(0)) : T();
    }
};

TEST_F(FMicrobiomeRowTest, PinsFollowTheColumnLists)
{
    struct FCase
    {
        UPCGSettings* Settings;
        int32 Inputs;
        int32 Outputs;
    };
    // The totals are 39, 38 and 26 output pins. The leading 28 or 19 is the column part, which
    // comes first, so a column added to a node's list changes its sum here.
    const FCase Cases[] = {
        {MakeSettings<URZ_GetMicrobiomeEntry>(), 3, 28 + 6 + 5},
        {MakeSettings<URZ_GetMicrobiomeChild>(), 2, 28 + 6 + 4},
        {MakeSettings<URZ_GetMicrobiomeWildcard>(), 1, 19 + 6 + 1},
    };
    for (const FCase& Case : Cases)
    {
        const TArray<FPCGPinProperties> Inputs = Case.Settings->InputPinProperties();
        EXPECT_EQ(Inputs.Num(), Case.Inputs);
        EXPECT_TRUE(Inputs[0].IsRequiredPin());
        EXPECT_FALSE(Inputs[0].bAllowMultipleConnections);
        EXPECT_EQ(Case.Settings->OutputPinProperties().Num(), Case.Outputs);
    }
    EXPECT_EQ(MakeSettings<URZ_GetMicrobiomeChild>()->InputPinProperties()[0].Label, FName(TEXT("Child")));
    EXPECT_EQ(MakeSettings<URZ_GetMicrobiomeEntry>()->OutputPinProperties()[28].Label, FName(TEXT("HasResources")));
}

TEST_F(FMicrobiomeRowTest, EntryRowSplitsIntoColumnsAndDerivedValues)
{
    UPCGParamData* Row = MakeEntryRow(0.4f, 25.0f, 0);
    RunRows(MakeSettings<URZ_GetMicrobiomeEntry>(), {{FName(TEXT("Entry")), Row}});

    // Each column on its own pin, the row's other columns left out.
    const TArray<const UPCGMetadata*> Enabled = OnPin(TEXT("Enabled"));
    ASSERT_EQ(Enabled.Num(), 1);
    EXPECT_EQ(Enabled[0]->GetAttributeCount(), 1);
    EXPECT_EQ(Enabled[0]->GetNumEntries(), 1);
    // A column missing from the row still gets its pin, without the attribute.
    const TArray<const UPCGMetadata*> Knockout = OnPin(TEXT("KnockoutMin"));
    ASSERT_EQ(Knockout.Num(), 1);
    EXPECT_EQ(Knockout[0]->GetAttributeCount(), 0);

    EXPECT_TRUE(SingleValue<bool>(TEXT("HasResources")));
    EXPECT_FALSE(SingleValue<bool>(TEXT("HasAssemblies")));
    EXPECT_EQ(SingleValue<FVector>(TEXT("OffsetMin")), FVector(0.0, 0.0, 25.0));
    EXPECT_EQ(SingleValue<FVector>(TEXT("OffsetMax")), FVector(0.0, 0.0, 40.0));
    // The float 0.4f widens to about 0.400000006, and this comparison allows only four units in
    // the last place of a double. A result that carried the float error along would miss 0.65.
    EXPECT_DOUBLE_EQ(SingleValue<double>(TEXT("SelfBoundsMin")), -0.65);
    EXPECT_DOUBLE_EQ(SingleValue<double>(TEXT("SelfBoundsMax")), 0.65);
    const FTransform Noise = SingleValue<FTransform>(TEXT("SpatialNoiseTransform"));
    EXPECT_EQ(Noise.GetScale3D(), FVector(8.0, 8.0, 8.0));
    EXPECT_FALSE(Noise.GetRotation().Equals(FQuat::Identity, 1e-6));
}

TEST_F(FMicrobiomeRowTest, UnconnectedPinsGetNothing)
{
    UPCGGraph* Graph = Keep(NewObject<UPCGGraph>(GetTransientPackage()));
    URZ_GetMicrobiomeEntry* Settings = Graph->AddNode<URZ_GetMicrobiomeEntry>(FName(TEXT("Entry")));
    // The second node only gives the edges somewhere to end; it is never executed.
    ASSERT_NE(Graph->AddNode<URZ_GetMicrobiomeEntry>(FName(TEXT("Next"))), nullptr);
    ASSERT_TRUE(Graph->AddEdge(FName(TEXT("Entry")), FName(TEXT("OffsetMin")), FName(TEXT("Next")), FName(TEXT("Children"))));
    ASSERT_TRUE(Graph->AddEdge(FName(TEXT("Entry")), FName(TEXT("Enabled")), FName(TEXT("Next")), FName(TEXT("Wildcards"))));
    // Passing the graph's node lets the element see which pins have edges. Just OffsetMin and
    // Enabled do, so two outputs are expected where a run without a node fills others too.
    const TArray<FPCGTaggedData> Outputs =
        RunRows(Settings, {{FName(TEXT("Entry")), MakeEntryRow(100.0f, 5.0f, 0)}}, Graph->GetNodes()[Graph->FindNodeIndex(FName(TEXT("Entry")))]);
    ASSERT_EQ(Outputs.Num(), 2);
    EXPECT_EQ(SingleValue<FVector>(TEXT("OffsetMin")), FVector(0.0, 0.0, 5.0));
    EXPECT_EQ(OnPin(TEXT("Enabled")).Num(), 1);
}

TEST_F(FMicrobiomeRowTest, EntryPicksOutItsChildrenAndWildcards)
{
    // For ParentIndex 3, child rows 0, 2 and 3 match, with markers 10, 12 and 13. Each goes out as
    // its own set, and StoredIndex numbers the matches 0, 1, 2, not the source rows.
    UPCGParamData* Children = MakeIndexRows({{TEXT("ParentIndex"), {3, 1, 3, 3, 2}}, {TEXT("Marker"), {10, 11, 12, 13, 14}}});
    // Wildcard row 2 has parent 1 and drops out. Of the rest, ChildIndex -1 marks the entry's own
    // (20 and 23), and an index of 0 or more marks a child's (21 and 24).
    UPCGParamData* Wildcards = MakeIndexRows({{TEXT("ParentIndex"), {3, 3, 1, 3, 3}}, {TEXT("ChildIndex"), {-1, 0, -1, -1, 2}}, {TEXT("Marker"), {20, 21, 22, 23, 24}}});
    RunRows(MakeSettings<URZ_GetMicrobiomeEntry>(),
            {{FName(TEXT("Entry")), MakeEntryRow(100.0f, 0.0f, 3)}, {FName(TEXT("Children")), Children}, {FName(TEXT("Wildcards")), Wildcards}});

    const TArray<const UPCGMetadata*> ChildSets = OnPin(TEXT("ChildEntries"));
    ASSERT_EQ(ChildSets.Num(), 3);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        ASSERT_EQ(ChildSets[Index]->GetNumEntries(), 1);
        EXPECT_EQ(ChildSets[Index]->GetConstTypedAttribute<int32>(FName(TEXT("StoredIndex")))->GetValueFromItemKey(0), Index);
        EXPECT_EQ(ChildSets[Index]->GetConstTypedAttribute<int32>(FName(TEXT("Marker")))->GetValueFromItemKey(0), (std::vector<int32>{10, 12, 13}[Index]));
    }

    const TArray<const UPCGMetadata*> Own = OnPin(TEXT("EntryWildcards"));
    ASSERT_EQ(Own.Num(), 2);
    EXPECT_EQ(Own[0]->GetConstTypedAttribute<int32>(FName(TEXT("Marker")))->GetValueFromItemKey(0), 20);
    EXPECT_EQ(Own[1]->GetConstTypedAttribute<int32>(FName(TEXT("Marker")))->GetValueFromItemKey(0), 23);
    const TArray<const UPCGMetadata*> OfChildren = OnPin(TEXT("ChildWildcards"));
    // Unlike the entry's own wildcards, which come one per set, the children's stay together in a
    // single set of two entries.
    ASSERT_EQ(OfChildren.Num(), 1);
    ASSERT_EQ(OfChildren[0]->GetNumEntries(), 2);
    const FPCGMetadataAttribute<int32>* Marker = OfChildren[0]->GetConstTypedAttribute<int32>(FName(TEXT("Marker")));
    EXPECT_EQ(Marker->GetValueFromItemKey(0), 21);
    EXPECT_EQ(Marker->GetValueFromItemKey(1), 24);
}

TEST_F(FMicrobiomeRowTest, ChildRowsFindTheirWildcardsAndFlagZeroAmounts)
{
    // StoredIndex 1 is matched against ChildIndex, so wildcard rows 0 and 2 (markers 30 and 32)
    // are found and row 1 is not.
    UPCGParamData* Row = MakeIndexRows({{TEXT("StoredIndex"), {1}}, {TEXT("MaxChildAmount"), {0}}});
    Row->MutableMetadata()->CreateAttribute<float>(FName(TEXT("CustomBoundsSize")), 0.0f)->SetValue(0, 30.0f);
    Row->MutableMetadata()->CreateAttribute<float>(FName(TEXT("DistanceFadeNoise")), 0.0f)->SetValue(0, 0.5f);
    UPCGParamData* Wildcards = MakeIndexRows({{TEXT("ChildIndex"), {1, 0, 1}}, {TEXT("Marker"), {30, 31, 32}}});
    RunRows(MakeSettings<URZ_GetMicrobiomeChild>(), {{FName(TEXT("Child")), Row}, {FName(TEXT("ChildWildcards")), Wildcards}});
    EXPECT_TRUE(SingleValue<bool>(TEXT("MaxChildAmountIsZero")));
    EXPECT_FLOAT_EQ(SingleValue<float>(TEXT("CustomBoundsMin")), -30.0f);
    EXPECT_DOUBLE_EQ(SingleValue<double>(TEXT("DistanceFadeNoiseMax")), 1.5);
    const TArray<const UPCGMetadata*> Found = OnPin(TEXT("Wildcards"));
    ASSERT_EQ(Found.Num(), 2);
    EXPECT_EQ(Found[0]->GetConstTypedAttribute<int32>(FName(TEXT("Marker")))->GetValueFromItemKey(0), 30);
    EXPECT_EQ(Found[1]->GetConstTypedAttribute<int32>(FName(TEXT("Marker")))->GetValueFromItemKey(0), 32);
}

TEST_F(FMicrobiomeRowTest, StrictReadsAndBadRows)
{
    struct FCase
    {
        const char* Name;
        UPCGParamData* Row;
        const TCHAR* Pin;
        const TCHAR* Message;
    };
    // "MaxWildcardAmount" stored as a float is not an int32: the strict read refuses it.
    UPCGParamData* FloatAmount = NewSet();
    // The value is 0, so a read that converted float to int32 would report a zero amount instead
    // of an error.
    FloatAmount->MutableMetadata()->CreateAttribute<float>(FName(TEXT("MaxWildcardAmount")), 0.0f)->SetValue(FloatAmount->MutableMetadata()->AddEntry(), 0.0f);
    const FCase Cases[] = {
        {"missing column", MakeIndexRows({{TEXT("ChildIndex"), {0}}}), TEXT("MaxWildcardAmountIsZero"), TEXT("Input has no attribute 'MaxWildcardAmount' of the expected type")},
        {"column of another type", FloatAmount, TEXT("MaxWildcardAmountIsZero"), TEXT("Input has no attribute 'MaxWildcardAmount' of the expected type")},
        {"row without entries", NewSet(), TEXT("WildcardAssetType"), TEXT("Wildcard is not an attribute set with at least one entry")},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        RunRows(MakeSettings<URZ_GetMicrobiomeWildcard>(), {{FName(TEXT("Wildcard")), Case.Row}});
        // No set at all is expected here, unlike a plain column missing from an entry row, which
        // still yields a set without the attribute.
        EXPECT_TRUE(OnPin(Case.Pin).IsEmpty()) << Case.Name;
        EXPECT_TRUE(Capture.Contains(Case.Message, ELogVerbosity::Error)) << Case.Name;
    }
    // Two rows: a warning, and the first is used.
    FLogCapture Capture;
    // The amounts 3 and 0 tell the sets apart: reading the second would make
    // MaxWildcardAmountIsZero true.
    RunRows(MakeSettings<URZ_GetMicrobiomeWildcard>(),
            {{FName(TEXT("Wildcard")), MakeIndexRows({{TEXT("MaxWildcardAmount"), {3}}})}, {FName(TEXT("Wildcard")), MakeIndexRows({{TEXT("MaxWildcardAmount"), {0}}})}});
    EXPECT_TRUE(Capture.Contains(TEXT("More than one set on the Wildcard pin, only the first one is used"), ELogVerbosity::Warning));
    EXPECT_FALSE(SingleValue<bool>(TEXT("MaxWildcardAmountIsZero")));
}
}
