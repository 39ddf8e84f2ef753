// Struct layouts: what a save records per struct, and how a file reads after structs changed.

#include "JsonUtilitiesTestTypes.h"

#include "Logging/LogCapture.h"
#include "RZSaveLoadLog.h"
#include "RZ_JsonUtilities.h"
#include "RZ_StructLayoutManager.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using namespace RZJsonTest;

// The same record in two builds of the game: as a file wrote it, and as the classes are now.
struct FRZEvoOld
{
    DECLARE_STRUCT(FRZEvoOld)
    int32 Kept = 0;
    // Has no counterpart in FRZEvoNew, so its saved value has nowhere to go.
    int32 Gone = 0;
    float Retyped = 0.f;
    TArray<float> Elements;
    TSoftClassPtr<UObject> Widened;
    FString OldName;
    // Saved here, but registered without the save flag in FRZEvoNew.
    int32 Unflagged = 0;
};
// Shares names with FRZEvoOld but in another order, so reading by position would put values into
// the wrong fields. Matching has to go by name, with the saved index used only to find the value.
struct FRZEvoNew
{
    DECLARE_STRUCT(FRZEvoNew)
    FString NewName;
    TSoftObjectPtr<UObject> Widened;
    TArray<int32> Elements;
    double Retyped = 0.0;
    int32 Added = 0;
    int32 Kept = 0;
    int32 Unflagged = 0;
};

// Three levels when written, four when read: a parent was inserted in the middle.
struct FRZEvoBase
{
    DECLARE_STRUCT(FRZEvoBase)
    int32 BaseValue = 0;
};
// Each level adds its own fields, and the layouts are kept per level, not as one flat list for the
// leaf.
struct FRZEvoMiddle : FRZEvoBase
{
    DECLARE_STRUCT(FRZEvoMiddle)
    int32 MiddleValue = 0;
    int32 MiddleOther = 0;
};
struct FRZEvoLeaf : FRZEvoMiddle
{
    DECLARE_STRUCT(FRZEvoLeaf)
    int32 LeafValue = 0;
};
struct FRZEvoNewBase
{
    DECLARE_STRUCT(FRZEvoNewBase)
    int32 BaseValue = 0;
};
// The level with no partner in the old hierarchy. FRZEvoNewBase, FRZEvoNewMiddle and FRZEvoNewLeaf
// each match an old struct field by field.
struct FRZEvoInserted : FRZEvoNewBase
{
    DECLARE_STRUCT(FRZEvoInserted)
    int32 InsertedValue = 0;
};
struct FRZEvoNewMiddle : FRZEvoInserted
{
    DECLARE_STRUCT(FRZEvoNewMiddle)
    int32 MiddleValue = 0;
    int32 MiddleOther = 0;
};
struct FRZEvoNewLeaf : FRZEvoNewMiddle
{
    DECLARE_STRUCT(FRZEvoNewLeaf)
    int32 LeafValue = 0;
};

// Serves as the parent of URZLayoutTestContainers, so one recording has to cover a class, its
// parent and UObject.
class URZLayoutTestArrayOnly : public UObject
{
    DECLARE_CLASS(URZLayoutTestArrayOnly, UObject)
public:
    TArray<int32> Values;
};
class URZLayoutTestContainers : public URZLayoutTestArrayOnly
{
    DECLARE_CLASS(URZLayoutTestContainers, URZLayoutTestArrayOnly)
public:
    TMap<FName, FString> Lookup;
    ERZJsonTestColor Color = ERZJsonTestColor::Red;
    // Registered without CPF_SaveGame, so it must not show up in the recorded layout.
    int32 Unsaved = 0;
};

IMPLEMENT_STRUCT(FRZEvoOld)
    .Property("Kept", &ThisStruct::Kept, CPF_SaveGame)
    .Property("Gone", &ThisStruct::Gone, CPF_SaveGame)
    .Property("Retyped", &ThisStruct::Retyped, CPF_SaveGame)
    .Property("Elements", &ThisStruct::Elements, CPF_SaveGame)
    .Property("Widened", &ThisStruct::Widened, CPF_SaveGame)
    .Property("OldName", &ThisStruct::OldName, CPF_SaveGame)
    .Property("Unflagged", &ThisStruct::Unflagged, CPF_SaveGame);
// Unflagged is registered without CPF_SaveGame, which keeps it out of both loading and newly
// written layouts.
IMPLEMENT_STRUCT(FRZEvoNew)
    .Property("NewName", &ThisStruct::NewName, CPF_SaveGame)
    .Property("Widened", &ThisStruct::Widened, CPF_SaveGame)
    .Property("Elements", &ThisStruct::Elements, CPF_SaveGame)
    .Property("Retyped", &ThisStruct::Retyped, CPF_SaveGame)
    .Property("Added", &ThisStruct::Added, CPF_SaveGame)
    .Property("Kept", &ThisStruct::Kept, CPF_SaveGame)
    .Property("Unflagged", &ThisStruct::Unflagged);
IMPLEMENT_STRUCT(FRZEvoBase).Property("BaseValue", &ThisStruct::BaseValue, CPF_SaveGame);
// Super links the struct to its parent level. Only the struct's own fields are registered here,
// the inherited BaseValue belongs to FRZEvoBase.
IMPLEMENT_STRUCT(FRZEvoMiddle)
    .Super<FRZEvoBase>()
    .Property("MiddleValue", &ThisStruct::MiddleValue, CPF_SaveGame)
    .Property("MiddleOther", &ThisStruct::MiddleOther, CPF_SaveGame);
IMPLEMENT_STRUCT(FRZEvoLeaf).Super<FRZEvoMiddle>().Property("LeafValue", &ThisStruct::LeafValue, CPF_SaveGame);
IMPLEMENT_STRUCT(FRZEvoNewBase).Property("BaseValue", &ThisStruct::BaseValue, CPF_SaveGame);
IMPLEMENT_STRUCT(FRZEvoInserted).Super<FRZEvoNewBase>().Property("InsertedValue", &ThisStruct::InsertedValue, CPF_SaveGame);
IMPLEMENT_STRUCT(FRZEvoNewMiddle)
    .Super<FRZEvoInserted>()
    .Property("MiddleValue", &ThisStruct::MiddleValue, CPF_SaveGame)
    .Property("MiddleOther", &ThisStruct::MiddleOther, CPF_SaveGame);
IMPLEMENT_STRUCT(FRZEvoNewLeaf).Super<FRZEvoNewMiddle>().Property("LeafValue", &ThisStruct::LeafValue, CPF_SaveGame);

IMPLEMENT_CLASS(URZLayoutTestArrayOnly).Property("Values", &ThisClass::Values, CPF_SaveGame);
IMPLEMENT_CLASS(URZLayoutTestContainers)
    .Property("Lookup", &ThisClass::Lookup, CPF_SaveGame)
    .Property("Color", &ThisClass::Color, CPF_SaveGame)
    .Property("Unsaved", &ThisClass::Unsaved);

namespace
{
// Turns a layout into one line of name:type:index; groups, such as
// "Values:ArrayProperty:0;Values.Values:IntProperty:0;". Entries come out in the order of
// iteration, so comparing the text checks their order too.
FString Describe(const FRZ_StructLayout& Layout)
{
    FString Out;
    for (const auto& Pair : Layout)
    {
        Out += FString::Printf(TEXT("%s:%s:%d;"), *Pair.Key.ToString(), *Pair.Value.Type.ToString(), Pair.Value.LocalPropertyIndex);
    }
    return Out;
}
}

TEST(RZStructLayout, RecordedLayoutsListOwnPropertiesAndTheirInnerProperties)
{
    FRZ_StructLayoutManager Manager;
    // Only the derived class is passed in; the layouts of its parents looked up below come from
    // this same call.
    Manager.RecordLayout(URZLayoutTestContainers::StaticClass(), CPF_SaveGame);

    const FRZ_StructLayout* Own = Manager.FindLayout(URZLayoutTestContainers::StaticClass());
    ASSERT_NE(Own, nullptr);
    // Indexes restart inside each container: Lookup is 0 and Color is 1 in the class, while the
    // key and value of the map are 0 and 1 within Lookup. Inner entries carry the name of their
    // owner before a dot.
    EXPECT_EQ(Describe(*Own), FString(TEXT("Lookup:MapProperty:0;Lookup.Lookup_Key:NameProperty:0;Lookup.Lookup:StrProperty:1;"
                                          "Color:EnumProperty:1;Color.UnderlyingType:ByteProperty:0;")));
    // Of the five entries only Lookup and Color are the class's own properties; the three dotted
    // ones describe inner types.
    EXPECT_EQ(FRZ_StructLayoutManager::CountTopLevelEntries(*Own), 2);

    const FRZ_StructLayout* Parent = Manager.FindLayout(URZLayoutTestArrayOnly::StaticClass());
    ASSERT_NE(Parent, nullptr);
    EXPECT_EQ(Describe(*Parent), FString(TEXT("Values:ArrayProperty:0;Values.Values:IntProperty:0;")));

    // Every level up to the root gets a layout, empty when none of its properties is saved.
    const FRZ_StructLayout* Root = Manager.FindLayout(UObject::StaticClass());
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(Root->Num(), 0);

    // Written once per struct, in the order met, as "StructLayouts".
    TSharedPtr<FJsonObject> Document = MakeShared<FJsonObject>();
    // This parent was already recorded through its child. Recording it again must neither add a
    // second entry nor move it ahead of the child in the text below.
    Manager.RecordLayout(URZLayoutTestArrayOnly::StaticClass(), CPF_SaveGame);
    Manager.WriteToJson(Document);
    const FString Text = ToText(Document);
    const FString Expected = FString(TEXT("{\"StructLayouts\":{\"")) + URZLayoutTestContainers::StaticClass()->GetPathName() +
                             TEXT("\":[{\"Name\":\"Lookup\",\"Type\":\"MapProperty\",\"LocalPropertyIndex\":0},"
                                  "{\"Name\":\"Lookup.Lookup_Key\",\"Type\":\"NameProperty\",\"LocalPropertyIndex\":0},"
                                  "{\"Name\":\"Lookup.Lookup\",\"Type\":\"StrProperty\",\"LocalPropertyIndex\":1},"
                                  "{\"Name\":\"Color\",\"Type\":\"EnumProperty\",\"LocalPropertyIndex\":1},"
                                  "{\"Name\":\"Color.UnderlyingType\",\"Type\":\"ByteProperty\",\"LocalPropertyIndex\":0}],\"") +
                             URZLayoutTestArrayOnly::StaticClass()->GetPathName() +
                             TEXT("\":[{\"Name\":\"Values\",\"Type\":\"ArrayProperty\",\"LocalPropertyIndex\":0},"
                                  "{\"Name\":\"Values.Values\",\"Type\":\"IntProperty\",\"LocalPropertyIndex\":0}],\"") +
                             UObject::StaticClass()->GetPathName() + TEXT("\":[]}}");
    EXPECT_EQ(Text, Expected);
}

TEST(RZStructLayout, AFileReadsIntoTheStructsAsTheyChangedSince)
{
    // Each field gets a value that differs from its default and from what FRZEvoNew is preset to,
    // so the result shows whether a field was read, skipped or reset.
    FRZEvoOld Old;
    Old.Kept = 1;
    Old.Gone = 2;
    Old.Retyped = 3.5f;
    Old.Elements = {1.5f, 2.5f};
    Old.Widened = FSoftObjectPath(TEXT("/Game/Blueprints/BP_Hut.BP_Hut_C"));
    Old.OldName = TEXT("Renamed");
    Old.Unflagged = 7;
    FRoundTrip Trip;
    Trip.Save(FRZEvoOld::StaticStruct(), &Old);
    // Files the saved layout under the path of FRZEvoNew, so two separate structs can play one
    // struct that changed between builds.
    RenameLayout(Trip.Read, FRZEvoOld::StaticStruct(), FRZEvoNew::StaticStruct());

    FRZEvoNew New;
    New.NewName = TEXT("current");
    New.Retyped = 9.0;
    New.Added = 11;
    New.Elements = {4, 5, 6};
    New.Unflagged = 12;
    // Detail messages are checked below, so the level is raised before the load. It is a global
    // setting and is put back right after.
    LogRZ_SaveLoad.SetVerbosity(ELogVerbosity::Verbose);
    FLogCapture Capture;
    Trip.Load(FRZEvoNew::StaticStruct(), &New);
    LogRZ_SaveLoad.ResetToDefaultVerbosity();

    EXPECT_EQ(New.Kept, 1) << "reordered: found by name";
    EXPECT_EQ(New.Added, 11) << "added: not in the layout";
    EXPECT_EQ(New.NewName, FString(TEXT("current"))) << "renamed: a removal plus an addition";
    EXPECT_EQ(New.Retyped, 9.0) << "retyped float to double: skipped";
    EXPECT_EQ(New.Widened.ToString(), FString(TEXT("/Game/Blueprints/BP_Hut.BP_Hut_C"))) << "retyped to a base of the saved type: read";
    // The array takes the saved length of two, so the preset 4, 5, 6 are gone, but the saved
    // floats do not fit int32 elements and each stays 0.
    EXPECT_EQ(New.Elements, (TArray<int32>{0, 0})) << "elements of another type keep their new default value";
    EXPECT_EQ(New.Unflagged, 12) << "a property that lost its flag is not read";
    // Index -1 is what a name absent from the layout gives, here Added.
    EXPECT_TRUE(Capture.ContainsExact(TEXT("SerializeTypeFromJson: No JSON data found for property Added at index -1 in struct RZEvoNew. "
                                           "Skipping this property.")));
    // Changed structs are an expected case, so none of these skips may be reported as a warning.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
}

TEST(RZStructLayout, AParentInsertedIntoTheHierarchyCostsOnlyItsOwnProperties)
{
    FRZEvoLeaf Old;
    Old.BaseValue = 1;
    Old.MiddleValue = 2;
    Old.MiddleOther = 3;
    Old.LeafValue = 4;
    FRoundTrip Trip;
    Trip.Save(FRZEvoLeaf::StaticStruct(), &Old);
    // Three levels are renamed and FRZEvoInserted is left without a layout, as in a file written
    // before that parent existed.
    RenameLayout(Trip.Read, FRZEvoLeaf::StaticStruct(), FRZEvoNewLeaf::StaticStruct());
    RenameLayout(Trip.Read, FRZEvoMiddle::StaticStruct(), FRZEvoNewMiddle::StaticStruct());
    RenameLayout(Trip.Read, FRZEvoBase::StaticStruct(), FRZEvoNewBase::StaticStruct());

    FRZEvoNewLeaf New;
    // Not zero, so that a skipped property can be told from one that was reset.
    New.InsertedValue = 9;
    LogRZ_SaveLoad.SetVerbosity(ELogVerbosity::Verbose);
    FLogCapture Capture;
    Trip.Load(FRZEvoNewLeaf::StaticStruct(), &New);
    LogRZ_SaveLoad.ResetToDefaultVerbosity();
    EXPECT_EQ(New.LeafValue, 4);
    EXPECT_EQ(New.MiddleValue, 2);
    EXPECT_EQ(New.MiddleOther, 3);
    EXPECT_EQ(New.BaseValue, 1);
    EXPECT_EQ(New.InsertedValue, 9);
    // The missing layout ends the work for this one struct only; the levels above and below it
    // were still read, as BaseValue and MiddleValue show.
    EXPECT_TRUE(Capture.ContainsExact(TEXT("SerializeTypeFromJson: No struct layout found for struct 'RZEvoInserted'. Skipping properties of this struct.")));

    // A struct moved to another path has no layout there: nothing of it is read.
    FRoundTrip Moved;
    // The same data is saved, this time without renaming any layout, so lookups under the new
    // paths find nothing.
    Moved.Save(FRZEvoLeaf::StaticStruct(), &Old);
    FRZEvoNewLeaf Untouched;
    Moved.Load(FRZEvoNewLeaf::StaticStruct(), &Untouched);
    // The file holds 4 for LeafValue and 1 for BaseValue, so the zeros are the untouched defaults.
    EXPECT_EQ(Untouched.LeafValue, 0);
    EXPECT_EQ(Untouched.BaseValue, 0);
}

TEST(RZStructLayout, MalformedLayoutsDegradeEntryByEntry)
{
    FRZEvoOld Old;
    Old.Kept = 5;
    Old.Gone = 6;
    FRoundTrip Trip;
    Trip.Save(FRZEvoOld::StaticStruct(), &Old);
    const FString Path = FRZEvoOld::StaticStruct()->GetPathName();
    // The array is a copy, but its elements are shared pointers, so edits to an entry's object
    // reach the document directly. The inserted number lives only in the copy until SetArrayField
    // puts it back.
    TArray<TSharedPtr<FJsonValue>> Entries = Trip.Read->GetObjectField(TEXT("StructLayouts"))->GetArrayField(Path);
    // A number among the entries, a type the engine no longer knows, and an index past "Data".
    Entries.Insert(MakeShared<FJsonValueNumber>(3), 0);
    for (const TSharedPtr<FJsonValue>& Entry : Entries)
    {
        const TSharedPtr<FJsonObject>* Object = nullptr;
        // Passes over the inserted number, which is not an object.
        if (!Entry->TryGetObject(Object)) continue;
        const FString Name = (*Object)->GetStringField(TEXT("Name"));
        if (Name == TEXT("Gone")) (*Object)->SetStringField(TEXT("Type"), TEXT("RetiredProperty"));
        if (Name == TEXT("Retyped")) (*Object)->SetNumberField(TEXT("LocalPropertyIndex"), 99);
    }
    Trip.Read->GetObjectField(TEXT("StructLayouts"))->SetArrayField(Path, Entries);

    FRZEvoOld Loaded;
    // Preset to 8 because the saved value is 0; a wrong read would otherwise look the same as a
    // skip.
    Loaded.Retyped = 8.f;
    LogRZ_SaveLoad.SetVerbosity(ELogVerbosity::Verbose);
    FLogCapture Capture;
    Trip.Load(FRZEvoOld::StaticStruct(), &Loaded);
    LogRZ_SaveLoad.ResetToDefaultVerbosity();
    // Exactly one message, for the number. The other two altered entries are still well formed and
    // are turned down later, when their properties are read.
    EXPECT_EQ(Capture.Count(TEXT("FRZ_StructLayoutManager: Invalid property entry for struct '") + Path + TEXT("'.")), 1);
    EXPECT_TRUE(Capture.ContainsExact(TEXT("IsCompatibleProperty: No field class found for name 'RetiredProperty'.")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("SerializeTypeFromJson: No JSON data found for property Retyped at index 99 in struct RZEvoOld. "
                                           "Skipping this property.")));
    EXPECT_EQ(Loaded.Kept, 5);
    // The file holds 6, but with an unknown type nothing can be judged compatible, so the default
    // stays.
    EXPECT_EQ(Loaded.Gone, 0);
    EXPECT_EQ(Loaded.Retyped, 8.f);
}

TEST(RZStructLayout, ADocumentWithoutLayoutsAppliesNothing)
{
    FRZEvoOld Old;
    Old.Kept = 5;
    FRoundTrip Trip;
    Trip.Save(FRZEvoOld::StaticStruct(), &Old);
    Trip.Read->RemoveField(TEXT("StructLayouts"));

    // The reader saved this struct itself before; those layouts must not stand in for the file's.
    FRZEvoOld Scratch;
    TSharedPtr<FJsonObject> Unused = MakeShared<FJsonObject>();
    // Saving through Trip.Reader leaves a recorded layout of FRZEvoOld in its manager. It would
    // fit the file perfectly, so a load that fell back to it would read Kept as 5.
    FRZ_JsonUtilities::SaveStructToJson(FRZEvoOld::StaticStruct(), &Scratch, Unused, Trip.Reader, CPF_SaveGame);

    FLogCapture Capture;
    // Called directly here so the return value can be checked: a document without the field counts
    // as a failed load of the layouts.
    EXPECT_FALSE(Trip.Reader->StructLayoutManager.LoadFromJson(Trip.Read));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("FRZ_StructLayoutManager: 'StructLayouts' field missing from save data.")));
    FRZEvoOld Loaded;
    FRZ_JsonUtilities::LoadStructFromJson(FRZEvoOld::StaticStruct(), &Loaded, Trip.Record(), Trip.Reader, CPF_SaveGame);
    // The record still holds 5, but without a layout from the file there is nothing to locate it
    // by.
    EXPECT_EQ(Loaded.Kept, 0);
}

TEST(RZStructLayout, ASaveAfterALoadWritesTheLayoutsOfTheCurrentStructs)
{
    // A file whose layout of FRZEvoNew was written by an older build.
    FRZEvoOld Old;
    FRoundTrip Trip;
    Trip.Save(FRZEvoOld::StaticStruct(), &Old);
    RenameLayout(Trip.Read, FRZEvoOld::StaticStruct(), FRZEvoNew::StaticStruct());
    // A reference to the reader's own manager, so the load, the new save and the checks all work
    // on the same state.
    FRZ_StructLayoutManager& Manager = Trip.Reader->StructLayoutManager;
    ASSERT_TRUE(Manager.LoadFromJson(Trip.Read));
    // Gone exists only in the old struct, so finding it shows that the file's layout is in use
    // before the new save begins.
    ASSERT_NE(Manager.FindLayout(FRZEvoNew::StaticStruct())->Find(TEXT("Gone")), nullptr);

    // The same save-load object saves again.
    Manager.BeginSave();
    FRZEvoNew Current;
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    FRZ_JsonUtilities::SaveStructToJson(FRZEvoNew::StaticStruct(), &Current, Record, Trip.Reader, CPF_SaveGame);
    TSharedPtr<FJsonObject> Document = MakeShared<FJsonObject>();
    Manager.WriteToJson(Document);
    const TArray<TSharedPtr<FJsonValue>>& Written =
        Document->GetObjectField(TEXT("StructLayouts"))->GetArrayField(FRZEvoNew::StaticStruct()->GetPathName());
    TArray<FString> Names;
    for (const TSharedPtr<FJsonValue>& Entry : Written) Names.Add(Entry->AsObject()->GetStringField(TEXT("Name")));
    // Gone and OldName have disappeared with the old layout, and Unflagged is missing because
    // FRZEvoNew no longer saves it. Elements also lists its inner type.
    EXPECT_EQ(Names, (TArray<FString>{TEXT("NewName"), TEXT("Widened"), TEXT("Elements"), TEXT("Elements.Elements"), TEXT("Retyped"),
                                      TEXT("Added"), TEXT("Kept")}));
    // Each top-level entry needs its own value in "Data", or the stored indexes would point at the
    // wrong ones. Here seven names less the nested Elements.Elements make six.
    EXPECT_EQ(Record->GetArrayField(TEXT("Data")).Num(), FRZ_StructLayoutManager::CountTopLevelEntries(*Manager.FindRecordedLayout(FRZEvoNew::StaticStruct())));
}
