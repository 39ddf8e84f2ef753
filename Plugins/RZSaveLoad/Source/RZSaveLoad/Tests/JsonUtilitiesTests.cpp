// Conversion of every property kind to the save document's JSON values and back.

#include "JsonUtilitiesTestTypes.h"

#include "Logging/LogCapture.h"
#include "RZSaveLoadLog.h"
#include "RZ_JsonUtilities.h"
#include "RZ_SaveSubsystem.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <limits>

using namespace RZJsonTest;

namespace
{
// Gives the saved members values that differ from a fresh object's, so a member that is skipped
// shows up after loading. MaybeUnset, EmptyInstanced, NullRef and List are left untouched on
// purpose of the cases that need them empty. Several tests match the exact JSON text of these
// values, so a change here must be repeated in their expected strings.
void Fill(URZJsonTestKinds& K, URZJsonTestTarget* Target)
{
    K.bFlag = true;
    // The byte becomes 0x06. The saved bits are 0x01 and 0x04, so the document gets false and true
    // for them and nothing for 0x02. Loading into 0x01 therefore clears the low bit, sets the high
    // one and ends at 0x04.
    K.Bits = 0x04 | 0x02; // the high saved bit and an unsaved bit
    K.I8 = -8;
    // 200, 60000 and 4000000000 do not fit the signed types of the same width (limits 127, 32767
    // and 2147483647), so reading them through a signed type would change them.
    K.U8 = 200;
    K.I16 = -1600;
    K.U16 = 60000;
    K.I32 = -320000;
    K.U32 = 4000000000u;
    // Both 64-bit values stay below 2^53 in magnitude, so they are written as plain JSON numbers;
    // larger ones become quoted text and have their own test.
    K.I64 = -(1ll << 40);
    K.U64 = 1ull << 50;
    // 0.1f and 0.1 are different numbers once the float is widened to double, so each needs its
    // own digits in the text to come back exactly.
    K.F32 = 0.1f;
    K.F64 = 0.1;
    K.Color = ERZJsonTestColor::Blue;
    K.Plain = RZJTP_Second;
    K.Str = TEXT("Gnome \"Pip\"");
    K.Text = FText::FromString(TEXT("Hello"));
    K.Name = TEXT("Mushroom");
    K.IntArray = {3, 1, 2};
    K.NameSet = {FName(TEXT("A")), FName(TEXT("B"))};
    K.NameToInt.Add(TEXT("X"), 1);
    K.NameToInt.Add(TEXT("Y"), 2);
    K.Nested.Add(TEXT("Deep"), TArray<int32>{7, 8});
    K.MaybeInt = 42;
    // The last value, 99, goes to Scratch, which is not saved. It must be non-zero here so that a
    // loaded 0 proves it was left out.
    K.Inner = FRZJsonTestInner{5, TEXT("Label"), 99};
    K.InnerArray = {FRZJsonTestInner{1, TEXT("One"), 0}, FRZJsonTestInner{2, TEXT("Two"), 0}};
    FRZJsonTestPayload Payload;
    Payload.Weight = 2.5f;
    Payload.Tags = {TEXT("Heavy")};
    K.Instanced.InitializeAs(Payload);
    K.Soft = FSoftObjectPath(TEXT("/Game/Items/Acorn.Acorn"));
    K.SoftClass = FSoftObjectPath(TEXT("/Game/Items/BP_Acorn.BP_Acorn_C"));
    K.SubClass = URZJsonTestTarget::StaticClass();
    K.Ref = Target;
    // A class default object takes the path form of a reference, unlike Target, which is written
    // by GUID.
    K.DefaultRef = URZJsonTestTarget::StaticClass()->GetDefaultObject();
    // Ref and Weak name the same object, which lets a test look at how one object behind two
    // references is recorded.
    K.Weak = Target;
    K.Unsaved = 77;
}
}

// Saves one filled object and loads the document into a second one. The second object starts with
// some values of its own, so the test sees both what the load overwrites and what it must leave
// alone.
TEST(RZJsonUtilities, EveryPropertyKindSurvivesTheDocumentText)
{
    FRoundTrip Trip;
    URZJsonTestTarget* Target = NewObject<URZJsonTestTarget>();
    Target->Value = 9;
    URZJsonTestKinds* Source = NewObject<URZJsonTestKinds>();
    Fill(*Source, Target);
    Trip.Save(URZJsonTestKinds::StaticClass(), Source);

    URZJsonTestKinds* Loaded = NewObject<URZJsonTestKinds>();
    // The source holds 77 here. A 5 after the load shows that the member was neither copied nor
    // reset to its default.
    Loaded->Unsaved = 5;
    Loaded->Bits = 0x01; // the low saved bit, cleared by the load
    // MaybeUnset is unset in the source, so this value has to disappear, whereas the instanced
    // struct below is empty in the source and has to survive. The two kinds treat "nothing saved"
    // in opposite ways.
    Loaded->MaybeUnset = FString(TEXT("set before"));
    Loaded->EmptyInstanced.InitializeAs(FRZJsonTestPayload{});
    Trip.Load(URZJsonTestKinds::StaticClass(), Loaded);

    EXPECT_TRUE(Loaded->bFlag);
    EXPECT_EQ(Loaded->Bits, 0x04) << "only the saved bits change";
    EXPECT_EQ(Loaded->I8, Source->I8);
    EXPECT_EQ(Loaded->U8, Source->U8);
    EXPECT_EQ(Loaded->I16, Source->I16);
    EXPECT_EQ(Loaded->U16, Source->U16);
    EXPECT_EQ(Loaded->I32, Source->I32);
    EXPECT_EQ(Loaded->U32, Source->U32);
    EXPECT_EQ(Loaded->I64, Source->I64);
    EXPECT_EQ(Loaded->U64, Source->U64);
    // Exact equality is intended: the document carries enough digits for a float or double to come
    // back bit for bit, so no tolerance is needed.
    EXPECT_EQ(Loaded->F32, Source->F32);
    EXPECT_EQ(Loaded->F64, Source->F64);
    EXPECT_EQ(Loaded->Color, ERZJsonTestColor::Blue);
    EXPECT_EQ(Loaded->Plain, RZJTP_Second);
    // The == operator of FString ignores case, so the comparison asks for case sensitivity
    // explicitly.
    EXPECT_TRUE(Loaded->Str.Equals(Source->Str, ESearchCase::CaseSensitive));
    EXPECT_EQ(Loaded->Text.ToString(), FString(TEXT("Hello")));
    EXPECT_EQ(Loaded->Name, FName(TEXT("Mushroom")));
    EXPECT_EQ(Loaded->IntArray, Source->IntArray);
    EXPECT_EQ(Loaded->NameSet.Num(), 2);
    EXPECT_TRUE(Loaded->NameSet.Contains(FName(TEXT("A"))) && Loaded->NameSet.Contains(FName(TEXT("B"))));
    // The count is asserted rather than expected because the lookup below needs the key to be
    // present.
    ASSERT_EQ(Loaded->NameToInt.Num(), 2);
    EXPECT_EQ(Loaded->NameToInt[TEXT("Y")], 2);
    ASSERT_TRUE(Loaded->Nested.Contains(TEXT("Deep")));
    EXPECT_EQ(Loaded->Nested[TEXT("Deep")], (TArray<int32>{7, 8})) << "elements of nested containers are read";
    ASSERT_TRUE(Loaded->MaybeInt.IsSet());
    EXPECT_EQ(*Loaded->MaybeInt, 42);
    EXPECT_FALSE(Loaded->MaybeUnset.IsSet()) << "an unset optional resets the value";
    EXPECT_EQ(Loaded->Inner.Number, 5);
    EXPECT_EQ(Loaded->Inner.Label, FString(TEXT("Label")));
    EXPECT_EQ(Loaded->Inner.Scratch, 0) << "struct members without the flag are not saved";
    ASSERT_EQ(Loaded->InnerArray.Num(), 2);
    EXPECT_EQ(Loaded->InnerArray[1].Label, FString(TEXT("Two")));
    const FRZJsonTestPayload* Payload = Loaded->Instanced.GetPtr<FRZJsonTestPayload>();
    ASSERT_NE(Payload, nullptr);
    EXPECT_EQ(Payload->Weight, 2.5f);
    EXPECT_EQ(Payload->Tags, TArray<FName>{FName(TEXT("Heavy"))});
    EXPECT_NE(Loaded->EmptyInstanced.GetPtr<FRZJsonTestPayload>(), nullptr) << "an instanced struct saved empty leaves the value";
    EXPECT_EQ(Loaded->Soft.ToString(), Source->Soft.ToString());
    EXPECT_EQ(Loaded->SoftClass.ToString(), Source->SoftClass.ToString());
    EXPECT_EQ(Loaded->SubClass.Get(), URZJsonTestTarget::StaticClass());
    // The comparison is by pointer: the saved GUID resolves to the object that is still alive, not
    // to a copy of it.
    EXPECT_EQ(Loaded->Ref.Get(), Target);
    EXPECT_EQ(Loaded->NullRef.Get(), nullptr);
    EXPECT_EQ(Loaded->DefaultRef.Get(), URZJsonTestTarget::StaticClass()->GetDefaultObject());
    EXPECT_EQ(Loaded->Weak.Get(), Target);
    EXPECT_EQ(Loaded->Unsaved, 5) << "properties without the flag keep their value";
}

// Pins the exact text of each form. Files already on disk depend on these forms and on the
// position of each value, so a failure here means a change of format and not just of spelling.
TEST(RZJsonUtilities, ValuesTakeTheDocumentForms)
{
    FRoundTrip Trip;
    URZJsonTestTarget* Target = NewObject<URZJsonTestTarget>();
    URZJsonTestKinds* Source = NewObject<URZJsonTestKinds>();
    Fill(*Source, Target);
    // Without an enumerator there is no name to write, so the value appears as the bare number 3
    // in the expected text, while Plain next to it appears as a name.
    Source->Color = static_cast<ERZJsonTestColor>(3); // no enumerator
    Trip.Save(URZJsonTestKinds::StaticClass(), Source);

    // One element per saved property, in iteration order; the unsaved property is left out.
    const auto& Data = Trip.Data();
    int32 NumSaved = 0;
    // The flag test yields a bool, which adds 0 or 1 to the count.
    for (FProperty* Property : URZJsonTestKinds::StaticClass()->GetPropertyLink()) NumSaved += Property->HasAnyPropertyFlags(CPF_SaveGame);
    EXPECT_EQ(Data.Num(), NumSaved);

    const FString Text = Trip.Text;
    // The values follow the property order: bFlag, the two saved bits, then the integers from I8
    // to U64, the two floating-point members, Color and Plain. The integers are -(2^40) and 2^50
    // written out, and the floating-point values carry 17 significant digits.
    EXPECT_TRUE(Text.Contains(TEXT("\"Data\":[true,false,true,-8,200,-1600,60000,-320000,4000000000,-1099511627776,1125899906842624,"
                                   "0.10000000149011612,0.10000000000000001,3,\"RZJTP_Second\"")))
        << *Text;
    // A map is an array of key and value pairs in slot order, not a JSON object, so its keys can
    // be of kinds other than text.
    EXPECT_TRUE(Text.Contains(TEXT("[{\"Key\":\"X\",\"Value\":1},{\"Key\":\"Y\",\"Value\":2}]"))) << *Text;
    // MaybeInt and MaybeUnset are neighbours. An unset optional writes only its flag, without a
    // "Data" field.
    EXPECT_TRUE(Text.Contains(TEXT("{\"IsSet\":true,\"Data\":42},{\"IsSet\":false}"))) << *Text;
    // A nested struct has the same positional list as a record. Scratch, which holds 99, takes no
    // slot in it.
    EXPECT_TRUE(Text.Contains(TEXT("{\"Data\":[5,\"Label\"]}"))) << *Text;
    // The instanced struct names its type by path because the property alone does not tell which
    // struct it holds. The {} that follows is EmptyInstanced.
    EXPECT_TRUE(Text.Contains(TEXT("{\"Struct\":\"") + FRZJsonTestPayload::StaticStruct()->GetPathName() + TEXT("\",\"Data\":[2.5,[\"Heavy\"]]},{}")))
        << *Text;
    EXPECT_TRUE(Text.Contains(TEXT("\"00000000000000000000000000000000\",{\"Path\":\"") +
                              URZJsonTestTarget::StaticClass()->GetDefaultObject()->GetPathName() + TEXT("\"}")))
        << *Text;
    // The referenced object gets its own record under its GUID, once, although two properties name it.
    const FString TargetGuid = Trip.Subsystem->FindOrAddGuidByObject(Target).ToString(EGuidFormats::Digits);
    EXPECT_TRUE(Trip.Written->HasTypedField<EJson::Object>(TargetGuid));
    // The GUID also occurs as a plain value wherever a property refers to the object. Searching
    // with the colon limits both searches to its use as a key, and equal positions mean that the
    // first such key opens an object.
    EXPECT_EQ(Trip.Text.Find(TEXT("\"") + TargetGuid + TEXT("\":{")), Trip.Text.Find(TEXT("\"") + TargetGuid + TEXT("\":")));
    // "Data" has no names, only positions, so the index of Ref is the number of saved properties
    // that come before it. Unsaved ones take no slot and add 0.
    int32 RefIndex = 0;
    for (FProperty* Property : URZJsonTestKinds::StaticClass()->GetPropertyLink())
    {
        if (Property->GetFName() == FName(TEXT("Ref"))) break;
        RefIndex += Property->HasAnyPropertyFlags(CPF_SaveGame);
    }
    EXPECT_EQ(Data[RefIndex]->AsString(), TargetGuid);
}

// A double holds each integer exactly only up to 2^53, so the writer switches to quoted decimal
// text above that. Each row checks the written form and then the value read back.
TEST(RZJsonUtilities, IntegersBeyondTheExactRangeOfADoubleRoundTripAsDecimalText)
{
    struct FRow
    {
        int64 Signed;
        uint64 Unsigned;
        const TCHAR* SignedForm;   // JSON text of the int64 property
        const TCHAR* UnsignedForm; // JSON text of the uint64 property
    };
    // The first two rows stand on both sides of the switch: 9007199254740992 (2^53) is still a
    // number, and one more is text. The others take negative values, unsigned values above the
    // int64 range, the limits of both types and a small pair that must stay numeric.
    const FRow Rows[] = {
        {(1ll << 53), (1ull << 53), TEXT("9007199254740992"), TEXT("9007199254740992")},
        {(1ll << 53) + 1, (1ull << 53) + 1, TEXT("\"9007199254740993\""), TEXT("\"9007199254740993\"")},
        {-(1ll << 53) - 1, (1ull << 63) + 5, TEXT("\"-9007199254740993\""), TEXT("\"9223372036854775813\"")},
        {std::numeric_limits<int64>::min(), std::numeric_limits<uint64>::max(), TEXT("\"-9223372036854775808\""),
         TEXT("\"18446744073709551615\"")},
        {-1, 0, TEXT("-1"), TEXT("0")},
    };
    for (const FRow& Row : Rows)
    {
        FRoundTrip Trip;
        URZJsonTestKinds* Source = NewObject<URZJsonTestKinds>();
        Source->I64 = Row.Signed;
        Source->U64 = Row.Unsigned;
        Trip.Save(URZJsonTestKinds::StaticClass(), Source);
        // I64 and U64 are neighbours in the list, so one search covers both. The outer commas keep
        // a longer number from matching; the last row, for example, looks for ",-1,0,".
        const FString Expected = FString(TEXT(",")) + Row.SignedForm + TEXT(",") + Row.UnsignedForm + TEXT(",");
        EXPECT_TRUE(Trip.Text.Contains(Expected)) << *Expected << " in " << *Trip.Text;

        URZJsonTestKinds* Loaded = NewObject<URZJsonTestKinds>();
        Trip.Load(URZJsonTestKinds::StaticClass(), Loaded);
        EXPECT_EQ(Loaded->I64, Row.Signed);
        EXPECT_EQ(Loaded->U64, Row.Unsigned);
    }
}

// Checks the written text, the JSON value held in memory and the loaded member, since a mistake at
// the edge of the shared range could appear in one of them and not in the others.
TEST(RZJsonUtilities, SmallIntegersAtTheEdgesOfTheSharedValuesKeepTheirTextAndValue)
{
    // Small integers are written as shared values; the ones at and just past the edges of that
    // range must read back as themselves, as numbers and as exact integers.
    struct FRow
    {
        int64 Signed;
        uint64 Unsigned;
        const TCHAR* Form; // ",<I64>,<U64>,"
    };
    // The rows straddle -128 and 1023: -129 and -128 at the low end, 1023 and 1024 at the high
    // end. 1023 and 1024 occur in both the signed and the unsigned column.
    const FRow Rows[] = {
        {-129, 0, TEXT(",-129,0,")},     {-128, 1, TEXT(",-128,1,")},       {-1, 1022, TEXT(",-1,1022,")},
        {0, 1023, TEXT(",0,1023,")},     {1023, 1024, TEXT(",1023,1024,")}, {1024, 5000, TEXT(",1024,5000,")},
    };
    for (const FRow& Row : Rows)
    {
        FRoundTrip Trip;
        URZJsonTestKinds* Source = NewObject<URZJsonTestKinds>();
        Source->I64 = Row.Signed;
        Source->U64 = Row.Unsigned;
        // The 8-bit members sit at the end of their own ranges in each row, so narrow types are
        // covered with -128 and 255 too.
        Source->I8 = -128;
        Source->U8 = 255;
        Trip.Save(URZJsonTestKinds::StaticClass(), Source);
        EXPECT_TRUE(Trip.Text.Contains(Row.Form)) << Row.Form << " in " << *Trip.Text;
        EXPECT_TRUE(Trip.Text.Contains(TEXT(",-128,255,"))) << *Trip.Text;

        int64 Exact = 0;
        // Counts the saved properties before I64, which is its position in the "Data" list.
        int32 I64Index = 0;
        for (FProperty* Property : URZJsonTestKinds::StaticClass()->GetPropertyLink())
        {
            if (Property->GetFName() == FName(TEXT("I64"))) break;
            I64Index += Property->HasAnyPropertyFlags(CPF_SaveGame);
        }
        // The written value itself, before the text.
        const TArray<TSharedPtr<FJsonValue>>& Written = Trip.Written->GetObjectField(TEXT("Record"))->GetArrayField(TEXT("Data"));
        // Reads the value as an int64 rather than as a double, so the exact integer path of the
        // written value is tested and not only its numeric one.
        ASSERT_TRUE(Written[I64Index]->TryGetNumber(Exact));
        EXPECT_EQ(Exact, Row.Signed);

        URZJsonTestKinds* Loaded = NewObject<URZJsonTestKinds>();
        Trip.Load(URZJsonTestKinds::StaticClass(), Loaded);
        EXPECT_EQ(Loaded->I64, Row.Signed);
        EXPECT_EQ(Loaded->U64, Row.Unsigned);
        EXPECT_EQ(Loaded->I8, -128);
        EXPECT_EQ(Loaded->U8, 255);
    }
}

// Feeds single JSON values to the loader instead of a whole document, which allows forms that the
// current writer does not produce.
TEST(RZJsonUtilities, NumbersAreReadFromTextAndOldNegativeFormsKeepTheirBits)
{
    URZJsonTestKinds* Kinds = NewObject<URZJsonTestKinds>();
    FRoundTrip Trip;
    Trip.Save(URZJsonTestKinds::StaticClass(), Kinds);
    // These cases bypass Trip.Load and call the property loader directly, so the reader is given
    // the document's struct layouts by hand.
    Trip.Reader->StructLayoutManager.LoadFromJson(Trip.Read);
    // Reads one value into the member of that name in Kinds. The name has to match a reflected
    // property, because the result of the lookup is used without a check.
    auto Load = [&](const TCHAR* PropertyName, TSharedPtr<FJsonValue> Value)
    {
        FProperty* Property = URZJsonTestKinds::StaticClass()->FindPropertyByName(PropertyName);
        FRZ_JsonUtilities::LoadPropertyFromJson(Property, Property->ContainerPtrToValuePtr<void>(Kinds), Value, Trip.Reader, CPF_SaveGame);
    };
    Load(TEXT("I32"), MakeShared<FJsonValueString>(TEXT("42")));
    EXPECT_EQ(Kinds->I32, 42);
    Load(TEXT("F32"), MakeShared<FJsonValueString>(TEXT("1.5")));
    EXPECT_EQ(Kinds->F32, 1.5f);
    // Files written before large integers became text hold unsigned values above 2^63 as negative numbers.
    Load(TEXT("U64"), MakeShared<FJsonValueNumber>(-1.0));
    // -1 has all 64 bits set, which as an unsigned number is 18446744073709551615. This tolerance
    // belongs to the 64-bit member; a U8 given -1 refuses it, as a later test shows.
    EXPECT_EQ(Kinds->U64, std::numeric_limits<uint64>::max());
    // Text that is no number, and a number out of the property's range, leave the value.
    Kinds->I32 = 7;
    Load(TEXT("I32"), MakeShared<FJsonValueString>(TEXT("seven")));
    EXPECT_EQ(Kinds->I32, 7);
    Kinds->I64 = 9;
    Load(TEXT("I64"), MakeShared<FJsonValueNumber>(1e300));
    // 1e300 lies far outside the int64 range, so no conversion takes place and the 9 set above
    // remains.
    EXPECT_EQ(Kinds->I64, 9);
}

// A renamed or deleted enumerator must not turn into some other value on load, so an unknown name
// leaves the member as it was.
TEST(RZJsonUtilities, EnumeratorNamesThatNoLongerExistKeepTheValue)
{
    URZJsonTestKinds* Kinds = NewObject<URZJsonTestKinds>();
    FRoundTrip Trip;
    Trip.Save(URZJsonTestKinds::StaticClass(), Kinds);
    Trip.Reader->StructLayoutManager.LoadFromJson(Trip.Read);
    auto Load = [&](const TCHAR* PropertyName, TSharedPtr<FJsonValue> Value)
    {
        FProperty* Property = URZJsonTestKinds::StaticClass()->FindPropertyByName(PropertyName);
        FRZ_JsonUtilities::LoadPropertyFromJson(Property, Property->ContainerPtrToValuePtr<void>(Kinds), Value, Trip.Reader, CPF_SaveGame);
    };
    struct FRow
    {
        TSharedPtr<FJsonValue> Json;
        ERZJsonTestColor Expected;
    };
    // The rows run in order on the same object without a reset, so each expectation depends on the
    // row before. The unknown and empty names expect the Green set by the first row, and the
    // number 1 proves itself by changing Blue back to Green. Adding or moving a row can change
    // what the next one should expect.
    const FRow Rows[] = {
        {MakeShared<FJsonValueString>(TEXT("Green")), ERZJsonTestColor::Green},
        {MakeShared<FJsonValueString>(TEXT("Purple")), ERZJsonTestColor::Green}, // gone: unchanged
        {MakeShared<FJsonValueString>(TEXT("")), ERZJsonTestColor::Green},       // a value without enumerator
        {MakeShared<FJsonValueString>(TEXT("Azure")), ERZJsonTestColor::Blue},   // the authored name
        {MakeShared<FJsonValueNumber>(1), ERZJsonTestColor::Green},              // a number is taken as it is
    };
    for (const FRow& Row : Rows)
    {
        Load(TEXT("Color"), Row.Json);
        EXPECT_EQ(Kinds->Color, Row.Expected) << *Row.Json->AsString();
    }
    // The plain enum follows the same rule. It starts at Second so that the unknown name has a
    // value to preserve and the known one makes a visible change.
    Kinds->Plain = RZJTP_Second;
    Load(TEXT("Plain"), MakeShared<FJsonValueString>(TEXT("RZJTP_Gone")));
    EXPECT_EQ(Kinds->Plain, RZJTP_Second);
    Load(TEXT("Plain"), MakeShared<FJsonValueString>(TEXT("RZJTP_First")));
    EXPECT_EQ(Kinds->Plain, RZJTP_First);
}

// Removing an element from a set or map leaves a hole in its slots and does not shift the rest.
// The writer has to step over such holes, and this test fixes both the output and the message for
// each one.
TEST(RZJsonUtilities, SetsAndMapsAfterRemovalsWriteOnlyLiveEntries)
{
    URZJsonTestKinds* Source = NewObject<URZJsonTestKinds>();
    // Both containers get the slots A=0, B=1, C=2 and D=3. The removals below then leave holes 1
    // and 2 in the set and hole 0 in the map, which are the indices the messages name.
    for (const TCHAR* Name : {TEXT("A"), TEXT("B"), TEXT("C"), TEXT("D")})
    {
        Source->NameSet.Add(FName(Name));
        Source->NameToInt.Add(FName(Name), 1);
    }
    Source->NameSet.Remove(FName(TEXT("B")));
    Source->NameSet.Remove(FName(TEXT("C")));
    Source->NameToInt.Remove(FName(TEXT("A")));

    // The capture has to exist before the save, because the messages are logged while the
    // properties are written.
    FLogCapture Capture;
    FRoundTrip Trip;
    Trip.Save(URZJsonTestKinds::StaticClass(), Source);
    EXPECT_EQ(Capture.Count(TEXT("PropertyToJson: Invalid index")), 3);
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PropertyToJson: Invalid index 1 for set property 'NameSet'. Skipping element.")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PropertyToJson: Invalid index 2 for set property 'NameSet'. Skipping element.")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PropertyToJson: Invalid index 0 for map property 'NameToInt'. Skipping element.")));
    EXPECT_TRUE(Trip.Text.Contains(TEXT("[\"A\",\"D\"],[{\"Key\":\"B\",\"Value\":1},{\"Key\":\"C\",\"Value\":1},{\"Key\":\"D\",\"Value\":1}]")))
        << *Trip.Text;

    URZJsonTestKinds* Loaded = NewObject<URZJsonTestKinds>();
    // An entry that is not in the file shows whether the load replaces the content or merges into
    // it; it has to be gone afterwards.
    Loaded->NameSet.Add(TEXT("Stale"));
    Trip.Load(URZJsonTestKinds::StaticClass(), Loaded);
    EXPECT_EQ(Loaded->NameSet.Num(), 2);
    EXPECT_FALSE(Loaded->NameSet.Contains(TEXT("Stale")));
    EXPECT_EQ(Loaded->NameToInt.Num(), 3);
    EXPECT_FALSE(Loaded->NameToInt.Contains(TEXT("A")));
}

// Keys go through the same conversion as values of their kind, in both directions, so a map can be
// keyed by an enum or by an object reference.
TEST(RZJsonUtilities, MapKeysTakeTheFormOfTheirOwnKind)
{
    URZJsonTestTarget* Target = NewObject<URZJsonTestTarget>();
    URZJsonTestKeyed* Source = NewObject<URZJsonTestKeyed>();
    Source->ColorToLabel.Add(ERZJsonTestColor::Red, TEXT("r"));
    Source->ColorToLabel.Add(ERZJsonTestColor::Green, TEXT("g"));
    Source->ColorToLabel.Add(ERZJsonTestColor::Blue, TEXT("b"));
    // Red held slot 0, so its removal leaves the hole that the message below reports. Green and
    // Blue keep their slots and their order.
    Source->ColorToLabel.Remove(ERZJsonTestColor::Red);
    Source->TargetToCount.Add(Target, 3);

    FLogCapture Capture;
    FRoundTrip Trip;
    Trip.Save(URZJsonTestKeyed::StaticClass(), Source);
    EXPECT_EQ(Capture.Count(TEXT("PropertyToJson: Invalid index")), 1);
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PropertyToJson: Invalid index 0 for map property 'ColorToLabel'. Skipping element.")));
    // An enum key is its enumerator's name, an object key the object's GUID text.
    EXPECT_TRUE(Trip.Text.Contains(TEXT("[{\"Key\":\"Green\",\"Value\":\"g\"},{\"Key\":\"Blue\",\"Value\":\"b\"}]"))) << *Trip.Text;
    // TargetToCount is the second saved property of the class, hence position 1.
    const TArray<TSharedPtr<FJsonValue>>& Pairs = Trip.Data()[1]->AsArray();
    ASSERT_EQ(Pairs.Num(), 1);
    FString TargetKey;
    ASSERT_TRUE(Pairs[0]->AsObject()->TryGetStringField(TEXT("Key"), TargetKey));
    FGuid TargetGuid;
    EXPECT_TRUE(FGuid::Parse(TargetKey, TargetGuid) && TargetGuid.IsValid()) << *TargetKey;
    // The key is the plain digits form of a GUID, 32 hexadecimal characters without hyphens or
    // braces.
    EXPECT_EQ(TargetKey.Len(), 32);

    URZJsonTestKeyed* Loaded = NewObject<URZJsonTestKeyed>();
    // Red is not in the document, so the count of 2 after the load also proves that this entry was
    // dropped.
    Loaded->ColorToLabel.Add(ERZJsonTestColor::Red, TEXT("stale"));
    Trip.Load(URZJsonTestKeyed::StaticClass(), Loaded);
    ASSERT_EQ(Loaded->ColorToLabel.Num(), 2);
    EXPECT_EQ(Loaded->ColorToLabel[ERZJsonTestColor::Green], FString(TEXT("g")));
    EXPECT_EQ(Loaded->ColorToLabel[ERZJsonTestColor::Blue], FString(TEXT("b")));
    ASSERT_EQ(Loaded->TargetToCount.Num(), 1);
    EXPECT_EQ(Loaded->TargetToCount[Target], 3) << "the object key resolves to the saved object";
}

// One saved optional is loaded into an object without a value and into one that already has a
// value. The results differ only in the unsaved member, and that difference is the rule under
// test.
TEST(RZJsonUtilities, ASetOptionalBuildsItsValueInPlaceAndAnUnsetOneResets)
{
    URZJsonTestKeyed* Source = NewObject<URZJsonTestKeyed>();
    // The 9 is in the unsaved member and must not appear anywhere: not in the text, and not in
    // either loaded object.
    Source->MaybeInner = FRZJsonTestInner{5, TEXT("L"), 9};
    FRoundTrip Set;
    Set.Save(URZJsonTestKeyed::StaticClass(), Source);
    // There are two levels of "Data": the outer one belongs to the optional, the inner one is the
    // struct's own list of members.
    EXPECT_TRUE(Set.Text.Contains(TEXT("{\"IsSet\":true,\"Data\":{\"Data\":[5,\"L\"]}}"))) << *Set.Text;

    // Held none: a value is constructed, so its unsaved member has its default.
    URZJsonTestKeyed* Empty = NewObject<URZJsonTestKeyed>();
    Set.Load(URZJsonTestKeyed::StaticClass(), Empty);
    ASSERT_TRUE(Empty->MaybeInner.IsSet());
    EXPECT_EQ(*Empty->MaybeInner, (FRZJsonTestInner{5, TEXT("L"), 0}));

    // Held one: the saved members are read into it and the unsaved one stays.
    URZJsonTestKeyed* Holding = NewObject<URZJsonTestKeyed>();
    Holding->MaybeInner = FRZJsonTestInner{1, TEXT("x"), 7};
    Set.Load(URZJsonTestKeyed::StaticClass(), Holding);
    ASSERT_TRUE(Holding->MaybeInner.IsSet());
    EXPECT_EQ(*Holding->MaybeInner, (FRZJsonTestInner{5, TEXT("L"), 7}));

    Source->MaybeInner.Reset();
    FRoundTrip Unset;
    Unset.Save(URZJsonTestKeyed::StaticClass(), Source);
    EXPECT_TRUE(Unset.Text.Contains(TEXT("{\"IsSet\":false}"))) << *Unset.Text;
    EXPECT_FALSE(Unset.Text.Contains(TEXT("{\"IsSet\":false,"))) << "an unset optional writes no data";
    // Holding still has the value from the load before, so an unset result here shows a real reset
    // and not just an untouched default.
    Unset.Load(URZJsonTestKeyed::StaticClass(), Holding);
    EXPECT_FALSE(Holding->MaybeInner.IsSet());
}

// Covers JSON that the writer would not produce itself, such as incomplete pairs and optionals.
// Each case either leaves the member, drops one element or resets the member, and the loader must
// keep these three outcomes apart.
TEST(RZJsonUtilities, ContainerEdgeValuesFromTheFile)
{
    URZJsonTestKinds* Kinds = NewObject<URZJsonTestKinds>();
    FRoundTrip Trip;
    Trip.Save(URZJsonTestKinds::StaticClass(), Kinds);
    Trip.Reader->StructLayoutManager.LoadFromJson(Trip.Read);
    // The text is parsed as the field "V" of a wrapping object and then taken out again, so a case
    // can be any JSON value and does not have to be an object.
    auto Load = [&](const TCHAR* PropertyName, const TCHAR* Json)
    {
        TSharedPtr<FJsonObject> Holder = FromText(FString(TEXT("{\"V\":")) + Json + TEXT("}"));
        FProperty* Property = URZJsonTestKinds::StaticClass()->FindPropertyByName(PropertyName);
        FRZ_JsonUtilities::LoadPropertyFromJson(Property, Property->ContainerPtrToValuePtr<void>(Kinds), Holder->TryGetField(TEXT("V")),
                                                Trip.Reader, CPF_SaveGame);
    };
    Kinds->IntArray = {1, 2};
    Load(TEXT("IntArray"), TEXT("[]"));
    EXPECT_TRUE(Kinds->IntArray.IsEmpty()) << "an empty array empties the property";

    // Map elements that are no objects, and pairs without a key, are left out; a pair without a
    // value keeps a default value.
    Load(TEXT("NameToInt"), TEXT("[1,{\"Value\":3},{\"Key\":\"K\"},{\"Key\":\"L\",\"Value\":4}]"));
    // Of the four elements, the number 1 and the pair without a key are dropped. K stays with the
    // default 0 and L with 4, and the dropped elements do not stop the ones after them.
    ASSERT_EQ(Kinds->NameToInt.Num(), 2);
    EXPECT_EQ(Kinds->NameToInt[TEXT("K")], 0);
    EXPECT_EQ(Kinds->NameToInt[TEXT("L")], 4);

    // Optionals: not an object or no boolean "IsSet" leaves the value; "IsSet" true without data resets.
    Kinds->MaybeInt = 3;
    // The bare number and the object without "IsSet" are both loaded before the check, since each
    // of them has to leave the 3 in place.
    Load(TEXT("MaybeInt"), TEXT("5"));
    Load(TEXT("MaybeInt"), TEXT("{\"Data\":9}"));
    ASSERT_TRUE(Kinds->MaybeInt.IsSet());
    EXPECT_EQ(*Kinds->MaybeInt, 3);
    // The flag alone is not enough to build a value. The result is an unset optional, not one
    // holding 0 and not the earlier 3.
    Load(TEXT("MaybeInt"), TEXT("{\"IsSet\":true}"));
    EXPECT_FALSE(Kinds->MaybeInt.IsSet());
    // The optional is unset at this point, so this also covers constructing a value where none was
    // held.
    Load(TEXT("MaybeInt"), TEXT("{\"IsSet\":true,\"Data\":11}"));
    ASSERT_TRUE(Kinds->MaybeInt.IsSet());
    EXPECT_EQ(*Kinds->MaybeInt, 11);

    // A struct value that is not an object leaves the struct.
    Kinds->Inner.Number = 6;
    // A struct is stored as an object with a "Data" list inside. The bare list lacks that wrapper,
    // so its 1 does not reach Number.
    Load(TEXT("Inner"), TEXT("[1,2]"));
    EXPECT_EQ(Kinds->Inner.Number, 6);
}

// An instanced struct can be read only when its type is found. Both cases leave the old content,
// but an unknown path is logged as an error and a missing one only as a Verbose note, because {}
// is also how an empty instanced struct is saved.
TEST(RZJsonUtilities, InstancedStructsNamingUnknownOrNoTypesKeepTheirValue)
{
    URZJsonTestKinds* Kinds = NewObject<URZJsonTestKinds>();
    Kinds->Instanced.InitializeAs(FRZJsonTestPayload{3.f, {}});
    FRoundTrip Trip;
    Trip.Save(URZJsonTestKinds::StaticClass(), Kinds);
    Trip.Reader->StructLayoutManager.LoadFromJson(Trip.Read);
    FProperty* Property = URZJsonTestKinds::StaticClass()->FindPropertyByName(TEXT("Instanced"));

    // The second message has Verbose level, so the category is raised for the two loads and reset
    // right after them to keep the other tests unaffected.
    LogRZ_SaveLoad.SetVerbosity(ELogVerbosity::Verbose);
    FLogCapture Capture;
    TSharedPtr<FJsonObject> Unknown = FromText(TEXT("{\"Struct\":\"/Script/Gone.Payload\",\"Data\":[1]}"));
    // Nothing can be built for the unknown path, so the [1] in its "Data" must not be read into
    // the struct that is already there.
    FRZ_JsonUtilities::LoadPropertyFromJson(Property, Property->ContainerPtrToValuePtr<void>(Kinds), MakeShared<FJsonValueObject>(Unknown),
                                            Trip.Reader, CPF_SaveGame);
    FRZ_JsonUtilities::LoadPropertyFromJson(Property, Property->ContainerPtrToValuePtr<void>(Kinds),
                                            MakeShared<FJsonValueObject>(MakeShared<FJsonObject>()), Trip.Reader, CPF_SaveGame);
    LogRZ_SaveLoad.ResetToDefaultVerbosity();
    EXPECT_TRUE(Capture.Contains(LogRZ_SaveLoad.GetCategoryName(), ELogVerbosity::Error,
                                 TEXT("JsonToProperty: Could not find script struct at path '/Script/Gone.Payload' for property 'Instanced'.")));
    EXPECT_TRUE(Capture.Contains(LogRZ_SaveLoad.GetCategoryName(), ELogVerbosity::Verbose,
                                 TEXT("JsonToProperty: Instanced struct property 'Instanced' does not have a script struct path. Skipping deserialization.")));
    ASSERT_NE(Kinds->Instanced.GetPtr<FRZJsonTestPayload>(), nullptr);
    EXPECT_EQ(Kinds->Instanced.GetPtr<FRZJsonTestPayload>()->Weight, 3.f);
}

// An object outside the save gets no record, only its GUID. Loading then depends on that object
// being available, so the test runs the same document once while it is alive and once after it is
// gone.
TEST(RZJsonUtilities, ReferencesOutsideTheFileAreWrittenByGuidAndResolvedOnlyWhenValid)
{
    FRoundTrip Trip;
    URZJsonTestTarget* Outside = NewObject<URZJsonTestTarget>();
    // The object must be registered with the writer before the save, which decides the form of the
    // reference while it writes.
    Trip.Writer->OutOfScope.Add(Outside);
    URZJsonTestKinds* Source = NewObject<URZJsonTestKinds>();
    Source->Ref = Outside;
    Trip.Save(URZJsonTestKinds::StaticClass(), Source);
    const FString Guid = Trip.Subsystem->FindOrAddGuidByObject(Outside).ToString(EGuidFormats::Digits);
    EXPECT_TRUE(Trip.Text.Contains(TEXT("{\"ExternalObjectGuid\":\"") + Guid + TEXT("\"}"))) << *Trip.Text;
    EXPECT_FALSE(Trip.Written->HasField(Guid)) << "an object outside the file is not written";

    URZJsonTestKinds* Loaded = NewObject<URZJsonTestKinds>();
    Trip.Load(URZJsonTestKinds::StaticClass(), Loaded);
    // The document holds no data for this object, so the pointer can only come from the GUID known
    // to the subsystem.
    EXPECT_EQ(Loaded->Ref.Get(), Outside);
    EXPECT_TRUE(Trip.Reader->GetOperationResult().bSuccess);

    // Once the object is gone, the reference fails the load and the property keeps its value.
    URZJsonTestTarget* Kept = NewObject<URZJsonTestTarget>();
    Loaded->Ref = Kept;
    // The C++ pointer stays non-null, but the object now counts as invalid, which is the state the
    // second load has to notice.
    Outside->MarkAsGarbage();
    // A fresh reader is used because the first one already holds a successful result. It shares
    // the subsystem, so the GUID is still known and only the object's validity has changed.
    URZJsonTestScopedSaveObject* SecondReader = MakeSaveObject(Trip.Subsystem);
    SecondReader->SerializedData = Trip.Read;
    // This reader does not go through Trip.Load, so it needs the document and its struct layouts
    // set by hand before the struct is read.
    SecondReader->StructLayoutManager.LoadFromJson(Trip.Read);
    FRZ_JsonUtilities::LoadStructFromJson(URZJsonTestKinds::StaticClass(), Loaded, Trip.Record(), SecondReader, CPF_SaveGame);
    EXPECT_EQ(Loaded->Ref.Get(), Kept);
    EXPECT_FALSE(SecondReader->GetOperationResult().bSuccess);
    // The error names the property and the GUID, which are the two things needed to trace the
    // reference in a file.
    EXPECT_EQ(SecondReader->GetOperationResult().Error, FString(TEXT("External saved reference is unavailable: Ref ")) + Guid);
}

// A saved reference is only a GUID or a path, and what it leads to may not fit the property. The
// outcome depends on the case: a GUID or a class that resolves to the wrong type keeps the old
// value, while an unacceptable object path or a missing class clears it.
TEST(RZJsonUtilities, SavedReferencesNeverAssignObjectsOfAnotherClass)
{
    URZJsonTestKinds* Kinds = NewObject<URZJsonTestKinds>();
    FRoundTrip Trip;
    Trip.Save(URZJsonTestKinds::StaticClass(), Kinds);
    Trip.Reader->StructLayoutManager.LoadFromJson(Trip.Read);
    auto Load = [&](const TCHAR* PropertyName, TSharedPtr<FJsonValue> Value)
    {
        FProperty* Property = URZJsonTestKinds::StaticClass()->FindPropertyByName(PropertyName);
        FRZ_JsonUtilities::LoadPropertyFromJson(Property, Property->ContainerPtrToValuePtr<void>(Kinds), Value, Trip.Reader, CPF_SaveGame);
    };
    URZJsonTestTarget* Kept = NewObject<URZJsonTestTarget>();
    Kinds->Ref = Kept;
    Kinds->SubClass = URZJsonTestTarget::StaticClass();

    // A GUID of an object of another class.
    URZJsonTestOtherTarget* Other = NewObject<URZJsonTestOtherTarget>();
    // The GUID belongs to a living object, so the lookup itself can succeed; it is the class that
    // does not match.
    Load(TEXT("Ref"), MakeShared<FJsonValueString>(Trip.Subsystem->FindOrAddGuidByObject(Other).ToString(EGuidFormats::Digits)));
    EXPECT_EQ(Kinds->Ref.Get(), Kept);
    // A path naming a live object that is neither an asset nor a class default object.
    TSharedPtr<FJsonObject> ByPath = MakeShared<FJsonObject>();
    ByPath->SetStringField(TEXT("Path"), Kept->GetPathName());
    Load(TEXT("Ref"), MakeShared<FJsonValueObject>(ByPath));
    // This case yields null rather than the old value, even though the path leads to an object of
    // the right class.
    EXPECT_EQ(Kinds->Ref.Get(), nullptr);
    // A class the property cannot hold.
    Load(TEXT("SubClass"), MakeShared<FJsonValueString>(URZJsonTestOtherTarget::StaticClass()->GetPathName()));
    // This class exists but is not one the property accepts, so the value stays. The class name in
    // the next case leads nowhere and clears the property.
    EXPECT_EQ(Kinds->SubClass.Get(), URZJsonTestTarget::StaticClass());
    // A class that does not exist reads as none; the zero GUID as null.
    Load(TEXT("SubClass"), MakeShared<FJsonValueString>(TEXT("/Script/Gone.Gone")));
    EXPECT_EQ(Kinds->SubClass.Get(), nullptr);
    // The path case left Ref null, so it is set again; otherwise the null expected below would
    // prove nothing.
    Kinds->Ref = Kept;
    Load(TEXT("Ref"), MakeShared<FJsonValueString>(TEXT("00000000000000000000000000000000")));
    EXPECT_EQ(Kinds->Ref.Get(), nullptr);
}

// Saving falls back to the property's text form and logs that it did. Loading does not take that
// text back for these two kinds, so the members stay empty although the document has content for
// them.
TEST(RZJsonUtilities, KindsWithoutConverterUseTextButNeverImportIntoDelegatesOrInterfaces)
{
    URZJsonTestFallback* Source = NewObject<URZJsonTestFallback>();
    Source->Interface = TScriptInterface<IRZJsonTestInterface>(Source);
    Source->Delegate.BindUFunction(Source, TEXT("OnValue"));

    // The capture spans the save and the load, because both of them log a message about the
    // missing converter.
    FLogCapture Capture;
    FRoundTrip Trip;
    Trip.Save(URZJsonTestFallback::StaticClass(), Source);
    EXPECT_TRUE(Capture.ContainsExact(TEXT("SavePropertyToJson: No JSON converter found for property 'Interface' of type 'InterfaceProperty'. "
                                           "Falling back to default conversion.")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("SavePropertyToJson: No JSON converter found for property 'Delegate' of type 'DelegateProperty'. "
                                           "Falling back to default conversion.")));
    ASSERT_EQ(Trip.Data().Num(), 2);
    // Non-empty text is required here so that the empty members after the load come from a refusal
    // to import and not from missing data.
    EXPECT_FALSE(Trip.Data()[0]->AsString().IsEmpty());
    EXPECT_FALSE(Trip.Data()[1]->AsString().IsEmpty());

    URZJsonTestFallback* Loaded = NewObject<URZJsonTestFallback>();
    Trip.Load(URZJsonTestFallback::StaticClass(), Loaded);
    EXPECT_TRUE(Capture.Contains(TEXT("LoadPropertyFromJson: No JSON converter found for property 'Delegate' of type 'DelegateProperty'.")));
    EXPECT_EQ(Loaded->Interface.GetObject(), nullptr);
    EXPECT_FALSE(Loaded->Delegate.IsBound());
}

// Unreal replicates a fast array by comparing its item and array keys. Items that a load fills in
// without marking them would look unchanged to clients, so this test checks the keys as well as
// the content.
TEST(RZJsonUtilities, RestoredFastArrayListsAreMarkedChanged)
{
    URZJsonTestKinds* Source = NewObject<URZJsonTestKinds>();
    Source->List.Items.SetNum(2);
    Source->List.Items[0].Count = 4;
    Source->List.Items[1].Count = 6;
    FRoundTrip Trip;
    Trip.Save(URZJsonTestKinds::StaticClass(), Source);

    URZJsonTestKinds* Loaded = NewObject<URZJsonTestKinds>();
    // The key is taken before the load because only its growth matters, not its absolute value.
    const int32 KeyBefore = Loaded->List.ArrayReplicationKey;
    Trip.Load(URZJsonTestKinds::StaticClass(), Loaded);
    ASSERT_EQ(Loaded->List.Items.Num(), 2);
    EXPECT_EQ(Loaded->List.Items[1].Count, 6);
    EXPECT_NE(Loaded->List.Items[0].ReplicationID, INDEX_NONE);
    EXPECT_NE(Loaded->List.Items[0].ReplicationID, Loaded->List.Items[1].ReplicationID);
    // An item key starts at INDEX_NONE (-1), and marking raises it by one, so 0 means that the
    // item was marked exactly once.
    EXPECT_EQ(Loaded->List.Items[0].ReplicationKey, INDEX_NONE + 1);
    EXPECT_GT(Loaded->List.ArrayReplicationKey, KeyBefore);
}

// The save object may be null in both directions. Writing still produces the values, but reading
// matches them through the layouts of the reader, so without one it leaves the target as it is.
TEST(RZJsonUtilities, NothingIsReadWithoutLayoutsAndNothingBreaksWithoutASaveLoadObject)
{
    URZJsonTestKinds* Source = NewObject<URZJsonTestKinds>();
    Source->I32 = 12;
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    FRZ_JsonUtilities::SaveStructToJson(URZJsonTestKinds::StaticClass(), Source, Record, nullptr, CPF_SaveGame);
    ASSERT_TRUE(Record->HasTypedField<EJson::Array>(TEXT("Data")));
    URZJsonTestKinds* Loaded = NewObject<URZJsonTestKinds>();
    FRZ_JsonUtilities::LoadStructFromJson(URZJsonTestKinds::StaticClass(), Loaded, Record, nullptr, CPF_SaveGame);
    // The record does hold 12 for this member, so the 0 shows that no value was applied.
    EXPECT_EQ(Loaded->I32, 0);

    // A record without "Data" is skipped with a Verbose message.
    LogRZ_SaveLoad.SetVerbosity(ELogVerbosity::Verbose);
    FLogCapture Capture;
    // A real save object is passed here, so the missing "Data" is what stops the load and not a
    // missing reader.
    FRZ_JsonUtilities::LoadStructFromJson(URZJsonTestKinds::StaticClass(), Loaded, MakeShared<FJsonObject>(), MakeSaveObject(), CPF_SaveGame);
    LogRZ_SaveLoad.ResetToDefaultVerbosity();
    EXPECT_TRUE(Capture.ContainsExact(
        TEXT("SerializeTypeFromJson: No properties found in JSON data for struct 'RZJsonTestKinds'. Skipping deserialization.")));
}

// Assets are identified by path and get no record of their own. The second half reads such paths
// while the asset is not in memory and uses a loader hook to stand for the asset on disk.
TEST(RZJsonUtilities, AssetsAreWrittenByPathAndLoadedOnDemandWhenRead)
{
    UPackage* Package = CreatePackage(TEXT("/Game/Tests/SaveAcorn"));
    // An object counts as an asset only if it is public and sits directly in a real package, so
    // the outer and the flags are needed for the assert below.
    URZJsonTestTarget* Asset = NewObject<URZJsonTestTarget>(Package, TEXT("SaveAcorn"), RF_Public | RF_Standalone);
    ASSERT_TRUE(Asset->IsAsset());
    URZJsonTestKinds* Source = NewObject<URZJsonTestKinds>();
    Source->Ref = Asset;
    FRoundTrip Trip;
    Trip.Save(URZJsonTestKinds::StaticClass(), Source);
    EXPECT_TRUE(Trip.Text.Contains(TEXT("{\"Path\":\"/Game/Tests/SaveAcorn.SaveAcorn\"}"))) << *Trip.Text;
    // Asking for the GUID may create one, but the document is already written by then, so the call
    // cannot affect the result.
    EXPECT_FALSE(Trip.Written->HasField(Trip.Subsystem->FindOrAddGuidByObject(Asset).ToString(EGuidFormats::Digits)));

    // An asset that is not in memory is loaded while the reference is read; one of another class is not taken.
    int32 Loads = 0;
    URZJsonTestTarget* Pebble = nullptr;
    // The lambda captures Loads and Pebble by reference, so the hook must be removed before this
    // test returns. An ASSERT between here and the removal could leave the function early with the
    // hook still installed.
    const int32 Hook = AddAssetLoaderHook([&](UClass*, const FString& Path) -> UObject*
    {
        if (Path == TEXT("/Game/Tests/SavePebble.SavePebble"))
        {
            ++Loads;
            Pebble = NewObject<URZJsonTestTarget>(CreatePackage(TEXT("/Game/Tests/SavePebble")), TEXT("SavePebble"), RF_Public | RF_Standalone);
            return Pebble;
        }
        if (Path == TEXT("/Game/Tests/SaveStone.SaveStone"))
        {
            return NewObject<URZJsonTestOtherTarget>(CreatePackage(TEXT("/Game/Tests/SaveStone")), TEXT("SaveStone"), RF_Public | RF_Standalone);
        }
        return nullptr;
    });
    Trip.Reader->StructLayoutManager.LoadFromJson(Trip.Read);
    FProperty* Property = URZJsonTestKinds::StaticClass()->FindPropertyByName(TEXT("Ref"));
    // Reads a path reference into Source->Ref, which still holds the asset from the first half or
    // the result of the call before.
    auto LoadPath = [&](const TCHAR* Path)
    {
        TSharedPtr<FJsonObject> Reference = MakeShared<FJsonObject>();
        Reference->SetStringField(TEXT("Path"), Path);
        FRZ_JsonUtilities::LoadPropertyFromJson(Property, Property->ContainerPtrToValuePtr<void>(Source), MakeShared<FJsonValueObject>(Reference),
                                                Trip.Reader, CPF_SaveGame);
    };
    LoadPath(TEXT("/Game/Tests/SavePebble.SavePebble"));
    // Exactly one call to the loader is expected for one reference.
    EXPECT_EQ(Loads, 1);
    EXPECT_EQ(Source->Ref.Get(), Pebble);
    LoadPath(TEXT("/Game/Tests/SaveStone.SaveStone"));
    // The loader does deliver an object for this path, but of the other class. Ref becomes null
    // and does not keep the pebble from the call before.
    EXPECT_EQ(Source->Ref.Get(), nullptr);
    RemoveAssetLoaderHook(Hook);
}

// Has two C arrays followed by a plain member. The last member shows whether an array takes one
// position in the list or one for each element.
struct FRZJsonTestFixed
{
    DECLARE_STRUCT(FRZJsonTestFixed)
    int32 Slots[3] = {0, 0, 0};
    FName Names[2];
    int32 After = 0;
};
// The registration order is the order of the values in "Data", so the expected text of the test
// below depends on it.
IMPLEMENT_STRUCT(FRZJsonTestFixed)
    .Property("Slots", &ThisStruct::Slots, CPF_SaveGame)
    .Property("Names", &ThisStruct::Names, CPF_SaveGame)
    .Property("After", &ThisStruct::After, CPF_SaveGame);

// A fixed-size array is written as one nested list with all its elements, default ones included,
// so that the elements keep their indices.
TEST(RZJsonUtilities, FixedSizeArrayMembersKeepEveryElement)
{
    FRZJsonTestFixed Source;
    Source.Slots[0] = 4;
    Source.Slots[2] = 6;
    Source.Names[1] = TEXT("Second");
    Source.After = 9;
    FRoundTrip Trip;
    Trip.Save(FRZJsonTestFixed::StaticStruct(), &Source);
    // Slots[1] was not set and still writes its 0, and the untouched name writes None. After
    // stands in position 2, directly after the two nested lists.
    EXPECT_TRUE(Trip.Text.Contains(TEXT("{\"Data\":[[4,0,6],[\"None\",\"Second\"],9]}"))) << *Trip.Text;

    FRZJsonTestFixed Loaded;
    Trip.Load(FRZJsonTestFixed::StaticStruct(), &Loaded);
    EXPECT_EQ(Loaded.Slots[0], 4);
    EXPECT_EQ(Loaded.Slots[2], 6);
    EXPECT_EQ(Loaded.Names[1], FName(TEXT("Second")));
    EXPECT_EQ(Loaded.After, 9);
}

// The direct text of every kind is the compact text of its value, edge values included.
TEST(RZJsonUtilities, TextOfEveryKindMatchesTheCompactTextOfItsValue)
{
    URZJsonTestTarget* Target = NewObject<URZJsonTestTarget>();
    URZJsonTestKinds* Filled = NewObject<URZJsonTestKinds>();
    Fill(*Filled, Target);
    URZJsonTestKinds* Edges = NewObject<URZJsonTestKinds>();
    // Starts from the same filled object and then replaces single members, so the two fixtures
    // differ only in the edge values.
    Fill(*Edges, Target);
    Edges->I64 = std::numeric_limits<int64>::min();
    Edges->U64 = std::numeric_limits<uint64>::max();
    Edges->U32 = 0;
    Edges->I32 = std::numeric_limits<int32>::min();
    // Negative zero compares equal to zero, so only its text can show that the sign was kept;
    // infinity has no JSON number form at all.
    Edges->F32 = -0.f;
    Edges->F64 = std::numeric_limits<double>::infinity();
    Edges->Color = static_cast<ERZJsonTestColor>(77); // no such enumerator
    // The tab, the quote and the control character have to be escaped, and both ways of writing
    // must escape them alike.
    Edges->Str = TEXT("tab\tquote\" \xC3\xA9 \x01");
    Edges->IntArray.Reset();
    Edges->MaybeInt.Reset();
    Edges->Instanced.Reset();

    for (URZJsonTestKinds* Kinds : {Filled, Edges})
    {
        // Each fixture gets its own save object and subsystem, so nothing registered while writing
        // the first can influence the second.
        URZJsonTestScopedSaveObject* SaveObject = MakeSaveObject(MakeSubsystem());
        int32 Compared = 0;
        FString Joined;
        for (const FProperty* Property : URZJsonTestKinds::StaticClass()->GetPropertyLink())
        {
            // Uses the save's own filter, so the loop visits the same properties in the same order
            // as the record written below.
            if (!FRZ_JsonUtilities::PassesFilter(Property, CPF_SaveGame)) continue;
            ++Compared;
            const void* Value = Property->ContainerPtrToValuePtr<void>(Kinds);
            FString Direct;
            // Writes the text straight into the string, without building JSON values. The next
            // step builds the value and prints it, and the two must agree character for character.
            FRZ_JsonUtilities::AppendPropertyJson(Property, Value, SaveObject, CPF_SaveGame, Direct);
            FString FromValue;
            // The shared pointer returned here lives until the end of the statement, so the raw
            // pointer stays valid during the call.
            FJsonSerializer::AppendCondensed(FromValue, FRZ_JsonUtilities::SavePropertyToJson(Property, Value, SaveObject, CPF_SaveGame).get());
            EXPECT_TRUE(Direct.Equals(FromValue, ESearchCase::CaseSensitive))
                << *Property->GetName() << ": " << *Direct << " vs " << *FromValue;
            // The first value is preceded by the opening bracket and later ones by a comma. The
            // closing bracket is added in the comparison after the loop.
            Joined += (Joined.IsEmpty() ? TEXT("[") : TEXT(",")) + Direct;
        }
        // Guards the loop itself: if the filter let nothing through, the comparisons above would
        // pass without checking anything.
        EXPECT_GE(Compared, 30) << "every saved kind of the fixture is compared";
        // The record's list, written through the save's write order, is the same values.
        FString Whole;
        ASSERT_TRUE(FRZ_JsonUtilities::AppendStructDataJson(URZJsonTestKinds::StaticClass(), Kinds, SaveObject, CPF_SaveGame, Whole));
        EXPECT_TRUE(Whole.Equals(Joined + TEXT("]"), ESearchCase::CaseSensitive)) << *Whole;
    }
}

// A record's "Data" is kept as text: read through the document it is the array of the values, and
// a value changed through it is what the document writes.
TEST(RZJsonUtilities, RecordDataKeptAsTextReadsAndChangesAsAnArray)
{
    FRZJsonTestInner Inner{5, TEXT("Label"), 99};
    URZJsonTestScopedSaveObject* SaveObject = MakeSaveObject(MakeSubsystem());
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    FRZ_JsonUtilities::SaveStructToJson(FRZJsonTestInner::StaticStruct(), &Inner, Record, SaveObject, CPF_SaveGame);
    TSharedPtr<FJsonObject> Document = MakeShared<FJsonObject>();
    Document->SetObjectField(TEXT("Record"), Record);
    // Writing the document before its array is requested covers the state in which "Data" is still
    // text.
    EXPECT_EQ(ToText(Document), FString(TEXT("{\"Record\":{\"Data\":[5,\"Label\"]}}")));

    TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
    // TryGetArray hands out a pointer to the array held by the value, not a copy, which is why the
    // assignment below reaches the document.
    ASSERT_TRUE(Record->Values.Find(TEXT("Data"))->get()->TryGetArray(Values));
    ASSERT_EQ(Values->Num(), 2);
    EXPECT_EQ((*Values)[0]->AsNumber(), 5.0);
    (*Values)[1] = MakeShared<FJsonValueString>(TEXT("Changed"));
    // The 5 is still there, so the change affects one element and the rest of the list is written
    // from the same array.
    EXPECT_EQ(ToText(Document), FString(TEXT("{\"Record\":{\"Data\":[5,\"Changed\"]}}")));
}

// JSON has no numbers for NaN and the infinities, and a negative zero easily loses its sign on the
// way. All of them must survive the text without being treated as bad input.
TEST(RZJsonUtilities, NonFiniteValuesNegativeZeroAndUnnamedEnumValuesComeBack)
{
    const double Specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), -0.0};
    for (const double Special : Specials)
    {
        FRoundTrip Trip;
        URZJsonTestKinds* Source = NewObject<URZJsonTestKinds>();
        Source->F32 = static_cast<float>(Special);
        Source->F64 = Special;
        // 3 has no enumerator in {0, 1, 5}; 1 | 5 is a combination of two.
        Source->Color = static_cast<ERZJsonTestColor>(Special == -0.0 ? 3 : 7);
        Trip.Save(URZJsonTestKinds::StaticClass(), Source);

        URZJsonTestKinds* Loaded = NewObject<URZJsonTestKinds>();
        // Both members start at 1, a value that none of the cases expects, so a skipped or refused
        // load cannot pass unnoticed.
        Loaded->F32 = 1.f;
        Loaded->F64 = 1.0;
        FLogCapture Capture;
        Trip.Load(URZJsonTestKinds::StaticClass(), Loaded);
        // NaN is not equal to itself, so this case needs isnan instead of the equality used for
        // the others.
        if (std::isnan(Special))
        {
            EXPECT_TRUE(std::isnan(Loaded->F32));
            EXPECT_TRUE(std::isnan(Loaded->F64));
        }
        else
        {
            EXPECT_EQ(Loaded->F64, Special);
            EXPECT_EQ(Loaded->F32, static_cast<float>(Special));
            // -0.0 == 0.0 is true, so the equality above cannot see a lost sign; the sign bit can.
            EXPECT_EQ(std::signbit(Loaded->F64), std::signbit(Special));
            EXPECT_EQ(std::signbit(Loaded->F32), std::signbit(Special));
        }
        EXPECT_EQ(Loaded->Color, Source->Color);
        // The loader logs "Refused" for values it rejects, and these special values must not be
        // among them.
        EXPECT_EQ(Capture.Count(TEXT("Refused")), 0);
    }
}

// Each row offers a value that the member cannot hold exactly. The loader must neither clamp,
// round nor convert it, but keep the old value and log a warning that leads to the spot in the
// file.
TEST(RZJsonUtilities, OutOfRangeAndMistypedValuesAreRefusedWithAWarningNamingRecordAndMember)
{
    URZJsonTestKinds* Kinds = NewObject<URZJsonTestKinds>();
    FRoundTrip Trip;
    Trip.Save(URZJsonTestKinds::StaticClass(), Kinds);
    Trip.Reader->StructLayoutManager.LoadFromJson(Trip.Read);
    // The reader takes the record named in its warnings from this field. Each of the four parts
    // prints as eight hexadecimal digits, which gives the text below.
    Trip.Reader->LoadingRecordGuid = FGuid(1, 2, 3, 4);
    const FString RecordText = TEXT("00000001000000020000000300000004");
    struct FRow
    {
        const TCHAR* Property;
        TSharedPtr<FJsonValue> Value;
    };
    // The rows cover values out of range (3000000000 is above the int32 limit of 2147483647, 200
    // above the int8 limit of 127), a fraction for an integer, and values of the wrong kind.
    // Number text is accepted in principle, so 99999999999 as text is refused for its size and
    // "plenty" for not being a number.
    const FRow Rows[] = {
        {TEXT("I32"), MakeShared<FJsonValueNumber>(3000000000.0)},
        {TEXT("I32"), MakeShared<FJsonValueNumber>(1e300)},
        {TEXT("I32"), MakeShared<FJsonValueNumber>(1.5)},
        {TEXT("I32"), MakeShared<FJsonValueBoolean>(true)},
        {TEXT("I32"), MakeShared<FJsonValueString>(TEXT("99999999999"))},
        {TEXT("I8"), MakeShared<FJsonValueNumber>(200.0)},
        {TEXT("U8"), MakeShared<FJsonValueNumber>(-1.0)},
        {TEXT("U32"), MakeShared<FJsonValueNumber>(5000000000.0)},
        {TEXT("F32"), MakeShared<FJsonValueNumber>(1e300)},
        {TEXT("F64"), MakeShared<FJsonValueString>(TEXT("plenty"))},
        {TEXT("F64"), MakeShared<FJsonValueNull>()},
        {TEXT("Color"), MakeShared<FJsonValueNumber>(300.0)},
        {TEXT("bFlag"), MakeShared<FJsonValueString>(TEXT("trve"))},
        {TEXT("bFlag"), MakeShared<FJsonValueNumber>(7.0)},
    };
    for (const FRow& Row : Rows)
    {
        // All the members are set again for each row and all are checked afterwards, so a refused
        // value that spilled into a neighbouring member would be seen as well.
        Kinds->I32 = 7;
        Kinds->I8 = 7;
        Kinds->U8 = 7;
        Kinds->U32 = 7;
        Kinds->F32 = 7.f;
        Kinds->F64 = 7.0;
        Kinds->Color = ERZJsonTestColor::Green;
        Kinds->bFlag = true;
        FProperty* Property = URZJsonTestKinds::StaticClass()->FindPropertyByName(Row.Property);
        ASSERT_NE(Property, nullptr) << Row.Property;
        // A new capture for each row ensures that the warning found below belongs to this row and
        // not to an earlier one.
        FLogCapture Capture;
        FRZ_JsonUtilities::LoadPropertyFromJson(Property, Property->ContainerPtrToValuePtr<void>(Kinds), Row.Value, Trip.Reader, CPF_SaveGame);
        EXPECT_EQ(Kinds->I32, 7) << Row.Property;
        EXPECT_EQ(Kinds->I8, 7) << Row.Property;
        EXPECT_EQ(Kinds->U8, 7) << Row.Property;
        EXPECT_EQ(Kinds->U32, 7u) << Row.Property;
        EXPECT_EQ(Kinds->F32, 7.f) << Row.Property;
        EXPECT_EQ(Kinds->F64, 7.0) << Row.Property;
        EXPECT_EQ(Kinds->Color, ERZJsonTestColor::Green) << Row.Property;
        // For the saved 7.0 a plain conversion to bool would also give true, so in that row it is
        // the warning checks that tell a refusal from a conversion.
        EXPECT_TRUE(Kinds->bFlag) << Row.Property;
        EXPECT_TRUE(Capture.Contains(FString(TEXT("of '")) + Row.Property + TEXT("'"), ELogVerbosity::Warning)) << Row.Property;
        EXPECT_TRUE(Capture.Contains(TEXT("in record ") + RecordText, ELogVerbosity::Warning)) << Row.Property;
    }
}

// The check looks at a value without applying it, and the read applies it if it can. Both have to
// reject the same values, or a document could pass the check and still lose data on loading.
TEST(RZJsonUtilities, MistypedTextsContainersStructsAndReferencesAreRefusedFirstByTheCheckThenByTheRead)
{
    URZJsonTestKinds* Kinds = NewObject<URZJsonTestKinds>();
    URZJsonTestTarget* Target = NewObject<URZJsonTestTarget>();
    FRoundTrip Trip;
    Trip.Save(URZJsonTestKinds::StaticClass(), Kinds);
    Trip.Reader->StructLayoutManager.LoadFromJson(Trip.Read);
    Trip.Reader->LoadingRecordGuid = FGuid(5, 6, 7, 8);
    // Puts a known value into each member that a row can aim at. Kept below compares the same
    // members, so a new kind has to be added to both.
    const auto Reset = [&]
    {
        Kinds->Str = TEXT("kept");
        Kinds->Text = FText::FromString(TEXT("kept"));
        Kinds->Name = TEXT("Kept");
        Kinds->IntArray = {1, 2};
        Kinds->NameSet = {FName(TEXT("Kept"))};
        Kinds->NameToInt = {{FName(TEXT("Kept")), 1}};
        Kinds->Inner.Number = 9;
        Kinds->Ref = Target;
    };
    // True only while none of the members has changed. Sets and maps are compared by their number
    // of entries, the others by value.
    const auto Kept = [&]
    {
        return Kinds->Str == TEXT("kept") && Kinds->Text.ToString() == TEXT("kept") && Kinds->Name == FName(TEXT("Kept")) &&
               Kinds->IntArray == TArray<int32>{1, 2} && Kinds->NameSet.Num() == 1 && Kinds->NameToInt.Num() == 1 && Kinds->Inner.Number == 9 &&
               Kinds->Ref == Target;
    };
    TSharedPtr<FJsonObject> SomeObject = MakeShared<FJsonObject>();
    SomeObject->SetNumberField(TEXT("Number"), 1.0);
    struct FRow
    {
        const TCHAR* Property;
        TSharedPtr<FJsonValue> Value;
    };
    // Each value has a JSON kind that does not suit its member: a list, null or an object for
    // texts, a number, a string or an object for containers, and a number for a struct and a
    // reference.
    const FRow Rows[] = {
        {TEXT("Str"), MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueNumber>(1.0)})},
        {TEXT("Str"), MakeShared<FJsonValueNull>()},
        {TEXT("Text"), MakeShared<FJsonValueObject>(SomeObject)},
        {TEXT("Name"), MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{})},
        {TEXT("IntArray"), MakeShared<FJsonValueNumber>(5.0)},
        {TEXT("NameSet"), MakeShared<FJsonValueString>(TEXT("Kept"))},
        {TEXT("NameToInt"), MakeShared<FJsonValueObject>(SomeObject)},
        {TEXT("Inner"), MakeShared<FJsonValueNumber>(9.0)},
        {TEXT("Ref"), MakeShared<FJsonValueNumber>(1.0)},
    };
    for (const FRow& Row : Rows)
    {
        FProperty* Property = URZJsonTestKinds::StaticClass()->FindPropertyByName(Row.Property);
        ASSERT_NE(Property, nullptr) << Row.Property;
        // Runs once for each row, before the check and not again before the read, so the read
        // starts from the state that the check left behind.
        Reset();
        {
            // The check reports the value and changes nothing.
            FLogCapture Capture;
            // A true result means that a value was refused, not that the value is good.
            EXPECT_TRUE(FRZ_JsonUtilities::CheckPropertyJson(Property, Row.Value, Trip.Reader, CPF_SaveGame)) << Row.Property;
            EXPECT_TRUE(Kept()) << Row.Property;
            EXPECT_TRUE(Capture.Contains(FString(TEXT("Refused the saved value")), ELogVerbosity::Warning)) << Row.Property;
            EXPECT_TRUE(Capture.Contains(FString(TEXT("of '")) + Row.Property + TEXT("'"), ELogVerbosity::Warning)) << Row.Property;
            EXPECT_TRUE(Capture.Contains(TEXT("in record 00000005000000060000000700000008"), ELogVerbosity::Warning)) << Row.Property;
        }
        // Reading it refuses it too: the property keeps its value.
        FRZ_JsonUtilities::LoadPropertyFromJson(Property, Property->ContainerPtrToValuePtr<void>(Kinds), Row.Value, Trip.Reader, CPF_SaveGame);
        EXPECT_TRUE(Kept()) << Row.Property;
    }
}
