/*
 * Sends reflected properties and remote call parameters through bit streams and checks what comes
 * out at the far end. Tests built on TRepPair set values on a server object, call Send and compare
 * the client object, so they cover the choice of what to send as well as its encoding. The others
 * call NetSerializeProperty or NetSerializeFunctionParms directly, which lets them count bits or
 * feed the reader hand-written data. Object references travel as numbers, so a test that uses them
 * registers its objects with a package map before it writes or reads.
 */
#include "ReplicationTestTypes.h"

#include "Logging/LogCapture.h"
#include "Net/NetSerialization.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <functional>

using namespace RepTest;

namespace
{
// One row of the round trip table. A new replicated kind needs a row whose setter moves the value
// away from the class default, because the test compares against the default object as well as the
// sender.
struct FKindCase
{
    // Looked up by reflection, so it has to match the property's registered name exactly. It also
    // labels failures of the row.
    const char* Property;
    // Has to change this one property and no other, since the test expects a written count of 1.
    // Referenced is the object both package maps know, for the rows that store a reference.
    std::function<void(URepTestKinds&, UObject* Referenced)> Set;
};

// Writes Value of Property from one object and reads it into another through one bit stream.
bool RoundTripProperty(const FProperty* Property, void* From, void* To, UPackageMap* WriteMap, UPackageMap* ReadMap, int64* OutBits = nullptr)
{
    FBitWriter Writer;
    // From and To are whole objects, not values: the property finds its own value inside them, so
    // both must be of the class that owns Property.
    if (!UE::Net::NetSerializeProperty(Writer, Property, Property->ContainerPtrToValuePtr<void>(From), WriteMap)) return false;
    // Taken from the writer before anything is read, so the size is reported even when the read
    // then fails.
    if (OutBits) *OutBits = Writer.GetNumBits();
    FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
    // AtEnd makes leftover bits a failure too. A reader that takes fewer bits than the writer
    // produced would otherwise pass here and throw off whatever follows it in a real stream.
    return UE::Net::NetSerializeProperty(Reader, Property, Property->ContainerPtrToValuePtr<void>(To), ReadMap) && Reader.AtEnd();
}
}

// Each kind of property reaches the receiver with its value, and an update carries only that property.
TEST(NetSerialization, EveryPropertyKindRoundTripsAlone)
{
    // Values are picked to show a wrong width or sign. 250 does not fit a signed byte, 4000000000
    // is above the int32 maximum of 2147483647, and -(1 << 60) needs more than 32 bits. MaybeInt
    // is set to 0 so that an optional holding zero is told apart from an unset one, and Str holds
    // characters outside ASCII.
    const std::vector<FKindCase> Cases = {
        {"bFlag", [](URepTestKinds& O, UObject*) { O.bFlag = true; }},
        {"bPacked", [](URepTestKinds& O, UObject*) { O.FlagBits |= 0x04; }},
        {"I8", [](URepTestKinds& O, UObject*) { O.I8 = -100; }},
        {"I16", [](URepTestKinds& O, UObject*) { O.I16 = -30000; }},
        {"I32", [](URepTestKinds& O, UObject*) { O.I32 = -2000000000; }},
        {"I64", [](URepTestKinds& O, UObject*) { O.I64 = -(int64(1) << 60); }},
        {"U8", [](URepTestKinds& O, UObject*) { O.U8 = 250; }},
        {"U16", [](URepTestKinds& O, UObject*) { O.U16 = 65000; }},
        {"U32", [](URepTestKinds& O, UObject*) { O.U32 = 4000000000u; }},
        {"U64", [](URepTestKinds& O, UObject*) { O.U64 = ~uint64(0) - 5; }},
        {"F32", [](URepTestKinds& O, UObject*) { O.F32 = -1.5e-7f; }},
        {"F64", [](URepTestKinds& O, UObject*) { O.F64 = 3.141592653589793; }},
        {"Mode", [](URepTestKinds& O, UObject*) { O.Mode = ERepTestMode::Run; }},
        {"ModeByte", [](URepTestKinds& O, UObject*) { O.ModeByte = ERepTestMode::Walk; }},
        {"Str", [](URepTestKinds& O, UObject*) { O.Str = TEXT("Gnome \xC3\xA9t\xC3\xA9"); }},
        {"Name", [](URepTestKinds& O, UObject*) { O.Name = FName(TEXT("Mushroom_3")); }},
        {"Text", [](URepTestKinds& O, UObject*) { O.Text = FText::FromString(TEXT("Hello")); }},
        {"Outer", [](URepTestKinds& O, UObject*) { O.Outer.Inner.Number = 7; O.Outer.Inner.Label = TEXT("in"); O.Outer.Inner.Values = {1, 2, 3}; O.Outer.Scale = 2.5f; }},
        {"Packed", [](URepTestKinds& O, UObject*) { O.Packed.Value = 300; }},
        {"InnerArray", [](URepTestKinds& O, UObject*) { O.InnerArray = {FRepTestInner{1, TEXT("a"), {}}, FRepTestInner{2, TEXT("b"), {9}}}; }},
        {"BoolArray", [](URepTestKinds& O, UObject*) { O.BoolArray = {true, false, true}; }},
        {"IntSet", [](URepTestKinds& O, UObject*) { O.IntSet.Add(5); O.IntSet.Add(-8); }},
        {"StringMap", [](URepTestKinds& O, UObject*) { O.StringMap.Add(TEXT("one"), 1); O.StringMap.Add(TEXT("two"), 2); }},
        {"MaybeInt", [](URepTestKinds& O, UObject*) { O.MaybeInt = 0; }},
        {"MaybeString", [](URepTestKinds& O, UObject*) { O.MaybeString = FString(TEXT("set")); }},
        {"Instanced", [](URepTestKinds& O, UObject*) { O.Instanced = FInstancedStruct::Make(FRepTestInner{4, TEXT("held"), {4}}); }},
        {"Ref", [](URepTestKinds& O, UObject* R) { O.Ref = R; }},
        {"WeakRef", [](URepTestKinds& O, UObject* R) { O.WeakRef = R; }},
        {"SoftRef", [](URepTestKinds& O, UObject*) { O.SoftRef = FSoftObjectPath(TEXT("/Game/Items/Acorn.Acorn")); }},
        {"ClassRef", [](URepTestKinds& O, UObject*) { O.ClassRef = URepTestNotifies::StaticClass(); }},
    };

    for (const FKindCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Property);
        // A new pair for each row keeps the client at its defaults and the written count free of
        // earlier rows.
        TRepPair<URepTestKinds> Pair;
        UObject* Referenced = NewObject<URepTestNotifies>(GetTransientPackage());
        // The same object goes into both maps under the same number, so a reference that is
        // resolved on the client compares equal to the server's pointer.
        Pair.ServerMap->Register(Referenced, 11);
        Pair.ClientMap->Register(Referenced, 11);
        Pair.ServerMap->Register(URepTestNotifies::StaticClass(), 13);
        Pair.ClientMap->Register(URepTestNotifies::StaticClass(), 13);

        Case.Set(*Pair.Server, Referenced);
        ASSERT_TRUE(Pair.Send());
        EXPECT_EQ(Pair.Sender.GetLastWrittenPropertyCount(), 1);
        // Holds for SoftRef as well, although its path names an object that was not registered
        // with either map.
        EXPECT_FALSE(Pair.bLastHasUnmapped);

        const FProperty* Property = URepTestKinds::StaticClass()->FindPropertyByName(FName(Case.Property));
        ASSERT_NE(Property, nullptr);
        // The comparison goes through the property itself, so one check serves numbers,
        // containers, structs and references alike.
        EXPECT_TRUE(Property->IdenticalComplete(Property->ContainerPtrToValuePtr<void>(Pair.Server), Property->ContainerPtrToValuePtr<void>(Pair.Client)));
        // The value the receiver had before differs, so the test would see a lost update.
        const URepTestKinds* Defaults = URepTestKinds::StaticClass()->GetDefaultObject<URepTestKinds>();
        EXPECT_FALSE(Property->IdenticalComplete(Property->ContainerPtrToValuePtr<void>(Defaults), Property->ContainerPtrToValuePtr<void>(Pair.Client)));
    }
}

// Containers inside structs and structs inside containers, all changed before a single Send, so a
// misread in one of them would also upset those read after it.
TEST(NetSerialization, NestedValuesArriveWhole)
{
    TRepPair<URepTestKinds> Pair;
    Pair.Server->Outer.Inner.Values = {5, 6};
    Pair.Server->Outer.Inner.Label = TEXT("deep");
    Pair.Server->InnerArray = {FRepTestInner{3, TEXT("x"), {1, 2}}};
    Pair.Server->StringMap.Add(TEXT("k"), 42);
    // The last value, 3, goes to LocalOnly, which is not sent. The receiver had no held struct
    // before, so it reads 0 there at the end of the test.
    Pair.Server->Instanced = FInstancedStruct::Make(FRepTestOuter{FRepTestInner{8, TEXT("o"), {7}}, 0.5f, 3});
    ASSERT_TRUE(Pair.Send());

    EXPECT_EQ(Pair.Client->Outer.Inner, Pair.Server->Outer.Inner);
    ASSERT_EQ(Pair.Client->InnerArray.Num(), 1);
    EXPECT_EQ(Pair.Client->InnerArray[0], Pair.Server->InnerArray[0]);
    ASSERT_NE(Pair.Client->StringMap.Find(TEXT("k")), nullptr);
    EXPECT_EQ(*Pair.Client->StringMap.Find(TEXT("k")), 42);
    ASSERT_TRUE(Pair.Client->Instanced.IsValid());
    // Asserted rather than expected, because the typed Get below is only valid once the held type
    // is known to be FRepTestOuter.
    ASSERT_EQ(Pair.Client->Instanced.GetScriptStruct(), FRepTestOuter::StaticStruct());
    const FRepTestOuter& Held = Pair.Client->Instanced.Get<FRepTestOuter>();
    EXPECT_EQ(Held.Inner, (FRepTestInner{8, TEXT("o"), {7}}));
    EXPECT_FLOAT_EQ(Held.Scale, 0.5f);
    // A member kept out of replication stays as the receiver had it.
    EXPECT_EQ(Held.LocalOnly, 0);
}

TEST(NetSerialization, MembersKeptOutOfReplicationKeepTheReceiversValue)
{
    TRepPair<URepTestKinds> Pair;
    // The two ends start with different non-zero values so that each outcome can be told apart: 77
    // means the member was left alone, 5 that it was sent, 0 that the whole struct was reset.
    Pair.Client->Outer.LocalOnly = 77;
    Pair.Server->Outer.LocalOnly = 5;
    // Gives Outer a replicated change. Without it the struct would have no reason to be sent, and
    // the LocalOnly check would prove nothing.
    Pair.Server->Outer.Scale = 9.f;
    Pair.Server->NotReplicated = 12;
    ASSERT_TRUE(Pair.Send());
    EXPECT_FLOAT_EQ(Pair.Client->Outer.Scale, 9.f);
    EXPECT_EQ(Pair.Client->Outer.LocalOnly, 77);
    EXPECT_EQ(Pair.Client->NotReplicated, 0);
}

TEST(NetSerialization, StructWithItsOwnFormUsesIt)
{
    EXPECT_TRUE(FRepTestPacked::StaticStruct()->HasStructFlags(STRUCT_NetSerializeNative));
    // The counterexample: a plain struct must not carry the flag, or it would not be serialized
    // member by member.
    EXPECT_FALSE(FRepTestInner::StaticStruct()->HasStructFlags(STRUCT_NetSerializeNative));
    EXPECT_TRUE(FRepTestList::StaticStruct()->HasStructFlags(STRUCT_NetDeltaSerializeNative));

    const FProperty* Property = URepTestKinds::StaticClass()->FindPropertyByName(TEXT("Packed"));
    URepTestKinds* From = NewObject<URepTestKinds>(GetTransientPackage());
    URepTestKinds* To = NewObject<URepTestKinds>(GetTransientPackage());
    From->Packed.Value = 5;
    int64 Bits = 0;
    ASSERT_TRUE(RoundTripProperty(Property, From, To, nullptr, nullptr, &Bits));
    EXPECT_EQ(To->Packed.Value, 5u);
    EXPECT_EQ(Bits, 8); // one packed byte, not 32 bits

    // The type's refusal is an error of the read.
    From->Packed.Value = 0xDEAD;
    EXPECT_FALSE(RoundTripProperty(Property, From, To, nullptr, nullptr));
}

TEST(NetSerialization, NamesGoThroughThePackageMap)
{
    TRepPair<URepTestKinds> Pair;
    Pair.Server->Name = FName(TEXT("Acorn"));
    ASSERT_TRUE(Pair.Send());
    EXPECT_EQ(Pair.Client->Name, FName(TEXT("Acorn")));
    // An exact count on both ends shows that the property handed the name to the map once, rather
    // than writing the text itself.
    EXPECT_EQ(Pair.ServerMap->NameCalls, 1);
    EXPECT_EQ(Pair.ClientMap->NameCalls, 1);
}

TEST(NetSerialization, ReferencesOfTheWrongTypeReadAsNull)
{
    // The wire names an object the receiver has, but it is not of the property's class.
    const FClassProperty* ClassProp = CastField<FClassProperty>(URepTestKinds::StaticClass()->FindPropertyByName(TEXT("ClassRef")));
    ASSERT_NE(ClassProp, nullptr);
    URepTestPackageMap* Map = NewObject<URepTestPackageMap>(GetTransientPackage());
    UObject* NotAClass = NewObject<URepTestNotifies>(GetTransientPackage());
    Map->Register(NotAClass, 3);
    FBitWriter Writer;
    // Written by hand as the number NotAClass is registered under, since a class property could
    // not normally hold that object.
    Writer.WriteIntPacked(3);
    URepTestKinds* To = NewObject<URepTestKinds>(GetTransientPackage());
    // Starts non-null, so the null at the end must come from the read.
    To->ClassRef = URepTestKinds::StaticClass();
    FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
    // The mismatch is not a stream error: the read succeeds and only the value is dropped, so data
    // after it could still be read.
    EXPECT_TRUE(UE::Net::NetSerializeProperty(Reader, ClassProp, ClassProp->ContainerPtrToValuePtr<void>(To), Map));
    EXPECT_EQ(To->ClassRef.Get(), nullptr);
}

// Values a peer cannot have sent are refused with the reader's error, and nothing is read past the data.
TEST(NetSerialization, MalformedValuesAreRefused)
{
    // Pairs a property with raw bits in place of a value written by the serializer.
    struct FCase
    {
        const char* Property;
        std::function<void(FBitWriter&)> Write;
    };
    // Several rows announce more than they deliver. IntSet claims two elements but has 32 bits,
    // short of the 64 that two int32 need; I64 has 40 of its 64 bits; MaybeString says it is set
    // and then ends.
    const std::vector<FCase> Cases = {
        {"Mode", [](FBitWriter& W) { W.WriteBits(3, 8); }},          // not an enumerator
        {"ModeByte", [](FBitWriter& W) { W.WriteBits(200, 8); }},    // not an enumerator
        {"InnerArray", [](FBitWriter& W) { W.WriteIntPacked(70000); }},          // beyond the element limit
        {"InnerArray", [](FBitWriter& W) { W.WriteIntPacked(3); W.WriteBits(0, 16); }}, // elements missing
        {"BoolArray", [](FBitWriter& W) { W.WriteIntPacked(60000); W.WriteBits(0, 8); }}, // more elements than bits
        {"StringMap", [](FBitWriter& W) { W.WriteIntPacked(50000); }},
        {"IntSet", [](FBitWriter& W) { W.WriteIntPacked(2); W.WriteBits(1, 32); }},
        {"Str", [](FBitWriter& W) { W.WriteIntPacked(1000); W.WriteBits(65, 8); }}, // length past the data
        {"Instanced", [](FBitWriter& W) { W.WriteBit(true); FString Path(TEXT("/Script/Net.NoSuchStruct")); W << Path; }},
        {"MaybeString", [](FBitWriter& W) { W.WriteBit(true); }},
        {"I64", [](FBitWriter& W) { W.WriteBits(1, 40); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Property);
        FLogCapture Capture;
        const FProperty* Property = URepTestKinds::StaticClass()->FindPropertyByName(FName(Case.Property));
        ASSERT_NE(Property, nullptr);
        FBitWriter Writer;
        Case.Write(Writer);
        URepTestKinds* To = NewObject<URepTestKinds>(GetTransientPackage());
        FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
        EXPECT_FALSE(UE::Net::NetSerializeProperty(Reader, Property, Property->ContainerPtrToValuePtr<void>(To), nullptr));
        // The return value alone is not enough: the reader has to stay in error, so that code
        // which checks only the stream stops as well.
        EXPECT_TRUE(Reader.IsError());
        // An announced count must not size the array by itself. The row with 70000 has to leave it
        // small, while the row with 3 may have added its elements before the data ran out.
        EXPECT_LE(To->InnerArray.Num(), 3);
    }
}

TEST(NetSerialization, UnknownInstancedStructTypeIsLogged)
{
    // Has to exist before the read, because the message is looked for in it afterwards.
    FLogCapture Capture;
    const FProperty* Property = URepTestKinds::StaticClass()->FindPropertyByName(TEXT("Instanced"));
    FBitWriter Writer;
    Writer.WriteBit(true);
    FString Path(TEXT("/Script/Net.NoSuchStruct"));
    // Same layout as a real instanced struct: a bit that says one is held, then the path of its
    // type as a string.
    Writer << Path;
    URepTestKinds* To = NewObject<URepTestKinds>(GetTransientPackage());
    FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
    EXPECT_FALSE(UE::Net::NetSerializeProperty(Reader, Property, Property->ContainerPtrToValuePtr<void>(To), nullptr));
    EXPECT_TRUE(Capture.Contains(TEXT("NetSerializeStruct: unknown struct type '/Script/Net.NoSuchStruct' in an instanced struct")));
    EXPECT_FALSE(To->Instanced.IsValid());
}

TEST(NetSerialization, RemoteCallParametersRoundTripInOrder)
{
    UFunction* Function = URepTestRemoteCalls::StaticClass()->FindFunctionByName(TEXT("ServerDoThing"));
    ASSERT_NE(Function, nullptr);
    URepTestPackageMap* Map = NewObject<URepTestPackageMap>(GetTransientPackage());
    UObject* Target = NewObject<URepTestNotifies>(GetTransientPackage());
    Map->Register(Target, 21);

    ::TW::Reflection::FParamBuffer Out(Function);
    const TArray<FProperty*> Params = ::TW::Reflection::GetParameters(Function);
    // Guards the fixed indexes 0 to 4 used below. The test relies on GetParameters giving the
    // parameters in declaration order.
    ASSERT_EQ(Params.Num(), 5);
    *Params[0]->ContainerPtrToValuePtr<int32>(Out.Get()) = 12;
    *Params[1]->ContainerPtrToValuePtr<FString>(Out.Get()) = TEXT("plant");
    *Params[2]->ContainerPtrToValuePtr<FRepTestInner>(Out.Get()) = FRepTestInner{3, TEXT("seed"), {1}};
    *Params[3]->ContainerPtrToValuePtr<UObject*>(Out.Get()) = Target;
    // A bool property may occupy a single bit of a byte, so it is set through the property rather
    // than through a plain bool pointer.
    CastField<FBoolProperty>(Params[4])->SetPropertyValue_InContainer(Out.Get(), true);

    FBitWriter Writer;
    ASSERT_TRUE(UE::Net::NetSerializeFunctionParms(Writer, Function, Out.Get(), Map));
    ::TW::Reflection::FParamBuffer In(Function);
    FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
    ASSERT_TRUE(UE::Net::NetSerializeFunctionParms(Reader, Function, In.Get(), Map));
    // Shows that the reader took exactly the bits the writer made for all five parameters.
    EXPECT_TRUE(Reader.AtEnd());
    EXPECT_EQ(*Params[0]->ContainerPtrToValuePtr<int32>(In.Get()), 12);
    EXPECT_EQ(*Params[1]->ContainerPtrToValuePtr<FString>(In.Get()), TEXT("plant"));
    EXPECT_EQ(*Params[2]->ContainerPtrToValuePtr<FRepTestInner>(In.Get()), (FRepTestInner{3, TEXT("seed"), {1}}));
    EXPECT_EQ(*Params[3]->ContainerPtrToValuePtr<UObject*>(In.Get()), Target);
    EXPECT_TRUE(CastField<FBoolProperty>(Params[4])->GetPropertyValue_InContainer(In.Get()));

    // Every truncation of the parameters is an error, never a crash.
    for (int64 Bits = 0; Bits < Writer.GetNumBits(); ++Bits)
    {
        SCOPED_TRACE(Bits);
        ::TW::Reflection::FParamBuffer Cut(Function);
        // Same bytes with a smaller bit count, from 0 up to one bit short of the full length, so
        // the cut falls inside every parameter in turn and the count alone has to stop the read.
        FBitReader Short(Writer.GetData(), Bits);
        EXPECT_FALSE(UE::Net::NetSerializeFunctionParms(Short, Function, Cut.Get(), Map));
    }
}

TEST(NetSerialization, RemoteCallReturnValueStaysOff)
{
    UFunction* Function = URepTestRemoteCalls::StaticClass()->FindFunctionByName(TEXT("ComputeWithOut"));
    ASSERT_NE(Function, nullptr);
    ::TW::Reflection::FParamBuffer Out(Function);
    const TArray<FProperty*> Params = ::TW::Reflection::GetParameters(Function);
    ASSERT_EQ(Params.Num(), 3);
    *Params[0]->ContainerPtrToValuePtr<int32>(Out.Get()) = 1;
    *Params[1]->ContainerPtrToValuePtr<int32>(Out.Get()) = 2;
    *Params[2]->ContainerPtrToValuePtr<int32>(Out.Get()) = 3; // the return value
    FBitWriter Writer;
    // No map is needed, as the parameters are plain integers.
    ASSERT_TRUE(UE::Net::NetSerializeFunctionParms(Writer, Function, Out.Get(), nullptr));
    // The input and the in-out parameter; not the return value.
    EXPECT_EQ(Writer.GetNumBits(), 64);
}
