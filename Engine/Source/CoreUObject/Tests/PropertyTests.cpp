// Every property kind: field classes, type-erased access, text round trips.

#include "ReflectionTestTypes.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Counts the leaf values below a value by walking containers with the type-erased helpers.
int32 CountLeaves(const FProperty* Property, const void* Value)
{
    // Each container branch recurses with the inner property and the address of one element, so
    // nesting of any depth ends at the final return. With the values of FillNonDefault, Nested
    // gives 4: one key, three members of the set optional's struct, and nothing for the unset
    // optional.
    if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
    {
        FScriptArrayHelper Helper(Array, Value);
        int32 Count = 0;
        for (int32 I = 0; I < Helper.Num(); ++I) Count += CountLeaves(Array->Inner, Helper.GetRawPtr(I));
        return Count;
    }
    if (const FSetProperty* Set = CastField<FSetProperty>(Property))
    {
        FScriptSetHelper Helper(Set, Value);
        int32 Count = 0;
        // GetMaxIndex counts storage slots, including the free ones that removals leave behind, so
        // the loop must ask IsValidIndex before touching an element. Looping to Num() instead
        // would miss elements stored after a hole.
        for (int32 I = 0; I < Helper.GetMaxIndex(); ++I)
        {
            if (Helper.IsValidIndex(I)) Count += CountLeaves(Set->ElementProp, Helper.GetElementPtr(I));
        }
        return Count;
    }
    if (const FMapProperty* Map = CastField<FMapProperty>(Property))
    {
        FScriptMapHelper Helper(Map, Value);
        int32 Count = 0;
        for (int32 I = 0; I < Helper.GetMaxIndex(); ++I)
        {
            // Key and value share one slot index, so a single validity check covers both.
            if (!Helper.IsValidIndex(I)) continue;
            Count += CountLeaves(Map->KeyProp, Helper.GetKeyPtr(I)) + CountLeaves(Map->ValueProp, Helper.GetValuePtr(I));
        }
        return Count;
    }
    if (const FOptionalProperty* Optional = CastField<FOptionalProperty>(Property))
    {
        // The pointer is null for an unset optional, which therefore counts as 0 leaves, while a
        // set one counts whatever its value holds.
        const void* Inner = Optional->GetValuePointerForReadIfSet(Value);
        return Inner ? CountLeaves(Optional->GetValueProperty(), Inner) : 0;
    }
    if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
    {
        int32 Count = 0;
        // A struct's value address serves as the container address for its members, so each
        // member's offset is applied to Value.
        for (TFieldIterator<FProperty> It(Struct->Struct); It; ++It) Count += CountLeaves(*It, It->ContainerPtrToValuePtr<void>(Value));
        return Count;
    }
    // Whatever is not a container, optional or struct is one leaf. ArrayDim is not looked at, so a
    // fixed array such as Fixed also counts as one.
    return 1;
}

// Gives the properties values that differ from those of a new object. The round-trip test asserts
// that difference for each property before importing, so a property added to UTestAllKinds needs a
// non-default value here as well. Target is what most of the object references point to.
void FillNonDefault(UTestAllKinds* O, UObject* Target)
{
    O->bNative = true;
    // 0x05 sets bits 0 and 2. Bit 2 is the 0x04 that bThirdBit masks.
    O->FlagBits = 0x05;
    O->I8 = -8;
    // 200, 60000 and 4000000000 lie above the signed maximum of their widths (127, 32767 and
    // 2147483647), so text handling that went through the signed type of the same size would lose
    // them.
    O->U8 = 200;
    O->I16 = -1600;
    O->U16 = 60000;
    O->I32 = -320000;
    O->U32 = 4000000000u;
    O->I64 = -(int64(1) << 40);
    // 2^63 + 7 is above the int64 maximum, and a double cannot hold it exactly: neighbouring
    // doubles are 2048 apart there, so a detour through floating point would drop the 7.
    O->U64 = (uint64(1) << 63) + 7;
    // Neither 0.1 nor 1/3 has an exact binary form, so the exported text needs enough digits to
    // get the same bits back: up to 9 significant ones for a float and 17 for a double.
    O->F32 = 0.1f;
    O->F64 = 1.0 / 3.0;
    O->Color = ETestColor::Blue;
    O->PlainByte = TP_Second;
    // Quotes, commas and parentheses are also the delimiters of the text form, so this string and
    // the array elements below come back whole only if they are quoted and escaped.
    O->Str = TEXT("Hello, \"World\" (x)");
    O->Name = FName(TEXT("Some_Name"));
    O->IntArray = {3, 1, 4};
    O->StrArray = {TEXT("a,b"), TEXT(""), TEXT("c)")};
    O->NameSet.Add(FName(TEXT("X")));
    O->NameSet.Add(FName(TEXT("Y")));
    O->NameToInt.Add(FName(TEXT("One")), 1);
    O->NameToInt.Add(FName(TEXT("Two")), 2);
    FTestInner Inner;
    Inner.Number = 7;
    Inner.Label = TEXT("seven");
    Inner.Tags = {FName(TEXT("T1"))};
    // One set and one unset optional under the same key, so the text has to keep an unset element
    // as an element and not drop it.
    O->Nested.Add(TEXT("k"), TArray<TOptional<FTestInner>>{TOptional<FTestInner>(Inner), TOptional<FTestInner>()});
    O->MaybeInt = 5;
    O->MaybeStr = FString(TEXT("maybe"));
    O->Inner = Inner;
    O->External = FTestExternal{3, 4};
    O->Instanced.InitializeAs<FTestInner>(Inner);
    O->ObjectRef = Target;
    O->RawRef = O;
    O->WeakRef = Target;
    O->SoftRef = Target;
    O->SoftClass = UTestDerived::StaticClass();
    O->SubClass = UTestBase::StaticClass();
    O->ClassRef = UTestAllKinds::StaticClass();
    O->LazyRef = Target;
    // A path is only text, so it can name something that is not loaded. This one has a package, an
    // asset and a subobject part after the colon.
    O->SoftPath = FSoftObjectPath(TEXT("/Game/Maps/Level.Level:PersistentLevel.Crate"));
    O->Interface = O;
    O->Query.BindDynamic(O, &UTestAllKinds::OnQuery);
    O->Signal.AddDynamic(O, &UTestAllKinds::OnSignal);
    O->Fixed[0] = 9;
    O->Fixed[2] = -9;
    O->Text = NSLOCTEXT("Crafting", "Hammer", "Stone \"Hammer\", heavy");
    // Three different kinds of text: one made from a plain string, a culture-invariant one and an
    // empty one. The round trip has to keep the kind as well as the words.
    O->TextArray = {FText::FromString(TEXT("plain, with comma")), INVTEXT("same (everywhere)"), FText()};
    O->NameToText.Add(FName(TEXT("Axe")), NSLOCTEXT("Items", "Axe", "Axe"));
    O->NameToText.Add(FName(TEXT("Rope")), FText::FromString(TEXT("Rope")));
}
}

TEST(Properties, FieldClassesOfEveryKind)
{
    struct FCase
    {
        const TCHAR* Property;
        const TCHAR* FieldClass;
    };
    // Some pairs are easy to get wrong. The plain enum PlainByte is a ByteProperty while Color is
    // an EnumProperty, SubClass and ClassRef share ClassProperty, and SoftPath and Instanced are
    // ordinary StructProperty values.
    const FCase Cases[] = {
        {TEXT("bNative"), TEXT("BoolProperty")},       {TEXT("bThirdBit"), TEXT("BoolProperty")},
        {TEXT("I8"), TEXT("Int8Property")},            {TEXT("U8"), TEXT("ByteProperty")},
        {TEXT("I16"), TEXT("Int16Property")},          {TEXT("U16"), TEXT("UInt16Property")},
        {TEXT("I32"), TEXT("IntProperty")},            {TEXT("U32"), TEXT("UInt32Property")},
        {TEXT("I64"), TEXT("Int64Property")},          {TEXT("U64"), TEXT("UInt64Property")},
        {TEXT("F32"), TEXT("FloatProperty")},          {TEXT("F64"), TEXT("DoubleProperty")},
        {TEXT("Color"), TEXT("EnumProperty")},         {TEXT("PlainByte"), TEXT("ByteProperty")},
        {TEXT("Str"), TEXT("StrProperty")},            {TEXT("Name"), TEXT("NameProperty")},
        {TEXT("IntArray"), TEXT("ArrayProperty")},     {TEXT("NameSet"), TEXT("SetProperty")},
        {TEXT("NameToInt"), TEXT("MapProperty")},      {TEXT("MaybeInt"), TEXT("OptionalProperty")},
        {TEXT("Inner"), TEXT("StructProperty")},       {TEXT("Instanced"), TEXT("StructProperty")},
        {TEXT("ObjectRef"), TEXT("ObjectProperty")},   {TEXT("RawRef"), TEXT("ObjectProperty")},
        {TEXT("WeakRef"), TEXT("WeakObjectProperty")}, {TEXT("SoftRef"), TEXT("SoftObjectProperty")},
        {TEXT("SoftClass"), TEXT("SoftClassProperty")}, {TEXT("SubClass"), TEXT("ClassProperty")},
        {TEXT("ClassRef"), TEXT("ClassProperty")},     {TEXT("LazyRef"), TEXT("LazyObjectProperty")},
        {TEXT("SoftPath"), TEXT("StructProperty")},    {TEXT("Interface"), TEXT("InterfaceProperty")},
        {TEXT("Query"), TEXT("DelegateProperty")},     {TEXT("Signal"), TEXT("MulticastInlineDelegateProperty")},
        {TEXT("Fixed"), TEXT("IntProperty")},         {TEXT("Text"), TEXT("TextProperty")},
        {TEXT("TextArray"), TEXT("ArrayProperty")},   {TEXT("NameToText"), TEXT("MapProperty")},
    };
    UClass* Class = UTestAllKinds::StaticClass();
    for (const FCase& Case : Cases)
    {
        FProperty* P = Class->FindPropertyByName(FName(Case.Property));
        ASSERT_NE(P, nullptr) << Case.Property;
        EXPECT_EQ(P->GetClass()->GetName(), FString(Case.FieldClass)) << Case.Property;
    }
    // A fixed array is no container property: Fixed is listed above as a plain IntProperty, and
    // its three elements show only in ArrayDim.
    EXPECT_EQ(Class->FindPropertyByName(TEXT("Fixed"))->ArrayDim, 3);
    // Parents of field classes, as the engine has them.
    EXPECT_TRUE(FClassProperty::StaticClass()->IsChildOf(FObjectProperty::StaticClass()));
    EXPECT_TRUE(FSoftClassProperty::StaticClass()->IsChildOf(FSoftObjectProperty::StaticClass()));
    EXPECT_TRUE(FByteProperty::StaticClass()->IsChildOf(FNumericProperty::StaticClass()));
    // An enum property is not numeric itself; it holds a separate underlying property for the
    // number. Code that casts to FNumericProperty therefore finds PlainByte but not Color.
    EXPECT_FALSE(FEnumProperty::StaticClass()->IsChildOf(FNumericProperty::StaticClass()));
    EXPECT_TRUE(FWeakObjectProperty::StaticClass()->IsChildOf(FObjectPropertyBase::StaticClass()));
    EXPECT_EQ(FFieldClass::FindByName(TEXT("MapProperty")), FMapProperty::StaticClass());
    // A lower bound, so adding a field class does not break the test.
    EXPECT_GE(FFieldClass::GetAllFieldClasses().Num(), 30);
}

// An array's element property repeats the array's name. A map's key property gets the suffix _Key,
// while its value property keeps the map's name unchanged.
TEST(Properties, InnerPropertiesAreNamedAsTheEngineNamesThem)
{
    UClass* Class = UTestAllKinds::StaticClass();
    auto* Array = CastField<FArrayProperty>(Class->FindPropertyByName(TEXT("IntArray")));
    ASSERT_NE(Array, nullptr);
    EXPECT_EQ(Array->Inner->GetName(), FString(TEXT("IntArray")));
    EXPECT_EQ(Array->Inner->GetOwner<FArrayProperty>(), Array);
    // GetOwner gives the direct owner, here the array property, whereas GetOwnerStruct goes on up
    // to the class that declares the outermost property.
    EXPECT_EQ(Array->Inner->GetOwnerStruct(), Class);
    auto* Map = CastField<FMapProperty>(Class->FindPropertyByName(TEXT("NameToInt")));
    EXPECT_EQ(Map->KeyProp->GetName(), FString(TEXT("NameToInt_Key")));
    EXPECT_EQ(Map->ValueProp->GetName(), FString(TEXT("NameToInt")));
    auto* Enum = CastField<FEnumProperty>(Class->FindPropertyByName(TEXT("Color")));
    EXPECT_EQ(Enum->GetUnderlyingProperty()->GetName(), FString(TEXT("UnderlyingType")));
    EXPECT_EQ(Enum->GetEnum(), StaticEnum<ETestColor>());
    // Follows the nested type one level at a time, from map value to array element to optional
    // value to struct. Each cast is checked before the next one dereferences its result.
    auto* Nested = CastField<FMapProperty>(Class->FindPropertyByName(TEXT("Nested")));
    auto* NestedArray = CastField<FArrayProperty>(Nested->ValueProp);
    ASSERT_NE(NestedArray, nullptr);
    auto* NestedOptional = CastField<FOptionalProperty>(NestedArray->Inner);
    ASSERT_NE(NestedOptional, nullptr);
    auto* NestedStruct = CastField<FStructProperty>(NestedOptional->GetValueProperty());
    ASSERT_NE(NestedStruct, nullptr);
    EXPECT_EQ(NestedStruct->Struct, FTestInner::StaticStruct());
    EXPECT_EQ(Nested->GetCPPType(), FString(TEXT("TMap<FString, TArray<TOptional<FTestInner>>>")));
    auto* Instanced = CastField<FStructProperty>(Class->FindPropertyByName(TEXT("Instanced")));
    EXPECT_EQ(Instanced->Struct, FInstancedStruct::StaticStruct());
    auto* Sub = CastField<FClassProperty>(Class->FindPropertyByName(TEXT("SubClass")));
    // MetaClass is the limit set by the declaration, not the class a given object holds at the
    // moment. The wrapper flag marks a property declared through a wrapper type such as
    // TSubclassOf.
    EXPECT_EQ(Sub->MetaClass, UObject::StaticClass());
    EXPECT_TRUE(Sub->HasAnyPropertyFlags(CPF_UObjectWrapper));
}

TEST(Properties, BoolFieldMasksTouchOnlyTheirBit)
{
    UTestAllKinds* O = NewObject<UTestAllKinds>();
    auto* Third = CastField<FBoolProperty>(O->GetClass()->FindPropertyByName(TEXT("bThirdBit")));
    auto* First = CastField<FBoolProperty>(O->GetClass()->FindPropertyByName(TEXT("bFirstBit")));
    auto* Native = CastField<FBoolProperty>(O->GetClass()->FindPropertyByName(TEXT("bNative")));
    ASSERT_TRUE(Third && First && Native);
    EXPECT_TRUE(Native->IsNativeBool());
    // A native bool owns its whole byte, hence the full mask. A bitfield bool has a mask with just
    // its own bit, such as 0x04 for the third.
    EXPECT_EQ(Native->FieldMask, 0xFF);
    EXPECT_FALSE(Third->IsNativeBool());
    EXPECT_EQ(Third->FieldMask, 0x04);
    // Both bits live in the same byte, so the offset cannot tell them apart; only the mask does.
    EXPECT_EQ(Third->GetOffset_ForInternal(), First->GetOffset_ForInternal());
    // The upper four bits start set, so a write of the whole byte would show. Setting the bit
    // gives 0xF0 | 0x04 = 0xF4, and clearing it gives 0xF0 again.
    O->FlagBits = 0xF0;
    Third->SetPropertyValue_InContainer(O, true);
    EXPECT_EQ(O->FlagBits, 0xF4);
    EXPECT_TRUE(Third->GetPropertyValue_InContainer(O));
    EXPECT_FALSE(First->GetPropertyValue_InContainer(O));
    // SetPropertyValue takes the address of the value, not of the object, so the offset has to be
    // applied first. The _InContainer form above does that itself.
    Third->SetPropertyValue(Third->ContainerPtrToValuePtr<void>(O), false);
    EXPECT_EQ(O->FlagBits, 0xF0);
}

// Fills A, then for each property exports A's value to text and imports that text into the
// untouched B. Both objects are then compared through the type-erased interface, and a few values
// also through their C++ types.
TEST(Properties, EveryKindRoundTripsThroughText)
{
    // The target gets a fixed name because references travel as text and have to be resolved to
    // this same object on import.
    UObject* Target = NewObject<UTestBase>(nullptr, TEXT("RoundTripTarget"));
    UTestAllKinds* A = NewObject<UTestAllKinds>();
    UTestAllKinds* B = NewObject<UTestAllKinds>();
    FillNonDefault(A, Target);
    int32 Checked = 0;
    for (TFieldIterator<FProperty> It(UTestAllKinds::StaticClass()); It; ++It)
    {
        FProperty* P = *It;
        FString Text;
        // With no default value passed, there is nothing to compare against and the full value is
        // written.
        P->ExportText_Direct(Text, P->ContainerPtrToValuePtr<void>(A), nullptr, A, PPF_None);
        // B must still differ at this point. Otherwise an import that did nothing at all would
        // pass the comparison below.
        EXPECT_FALSE(P->IdenticalComplete(P->ContainerPtrToValuePtr<void>(A), P->ContainerPtrToValuePtr<void>(B))) << *P->GetName();
        // The result points behind the text that was consumed, or is null when the text was
        // refused.
        const TCHAR* End = P->ImportText_Direct(*Text, P->ContainerPtrToValuePtr<void>(B), B, PPF_None);
        ASSERT_NE(End, nullptr) << *P->GetName() << " from " << *Text;
        EXPECT_TRUE(P->IdenticalComplete(P->ContainerPtrToValuePtr<void>(A), P->ContainerPtrToValuePtr<void>(B)))
            << *P->GetName() << " text " << *Text;
        // A second check that does not rely on the property's own comparison: elements lost from
        // or added to a container change the number of leaves.
        EXPECT_EQ(CountLeaves(P, P->ContainerPtrToValuePtr<void>(A)), CountLeaves(P, P->ContainerPtrToValuePtr<void>(B))) << *P->GetName();
        ++Checked;
    }
    // The number of properties the iterator visits on UTestAllKinds. It guards against a loop that
    // silently skips some, and has to be raised when the class gains a property.
    EXPECT_EQ(Checked, 43);
    // The typed values came across too.
    EXPECT_EQ(B->U64, A->U64);
    EXPECT_EQ(B->F32, 0.1f);
    // The size check is fatal because elements 0 and 1 are indexed right after it.
    ASSERT_EQ(B->Nested.FindRef(TEXT("k")).Num(), 2);
    EXPECT_TRUE(B->Nested.FindRef(TEXT("k"))[0].IsSet());
    EXPECT_FALSE(B->Nested.FindRef(TEXT("k"))[1].IsSet());
    EXPECT_EQ(B->Instanced.Get<FTestInner>().Label, FString(TEXT("seven")));
    EXPECT_EQ(B->Interface.GetInterface()->Answer(), 42);
    // Executing the delegate shows that the imported binding still leads to a callable function,
    // not just to an equal name.
    EXPECT_EQ(B->Query.Execute(21), 42);
    // Namespace and key are checked apart from the words, since a text that kept only its display
    // string would have lost its localization identity.
    EXPECT_EQ(FTextInspector::GetNamespace(B->Text).Get(FString()), FString(TEXT("Crafting")));
    EXPECT_EQ(FTextInspector::GetKey(B->Text).Get(FString()), FString(TEXT("Hammer")));
    ASSERT_EQ(B->TextArray.Num(), 3);
    EXPECT_TRUE(B->TextArray[1].IsCultureInvariant());
    EXPECT_EQ(B->NameToText.FindRef(FName(TEXT("Axe"))).ToString(), FString(TEXT("Axe")));
}

TEST(Properties, TextFormsAreTheEngines)
{
    UTestAllKinds* O = NewObject<UTestAllKinds>();
    O->Inner.Number = 2;
    O->Inner.Label = TEXT("x");
    O->IntArray = {1, 2, 3};
    O->bNative = true;
    O->Color = ETestColor::Green;
    // Exports one property of O by name. The leading 0 in the export call is the element index,
    // which matters for fixed arrays only.
    auto Export = [O](const TCHAR* Name)
    {
        FString Text;
        FProperty* P = O->GetClass()->FindPropertyByName(FName(Name));
        P->ExportText_InContainer(0, Text, O, nullptr, O, PPF_None);
        return Text;
    };
    // The empty Tags is written out too, because no defaults are passed that would let unchanged
    // members be left out.
    EXPECT_EQ(Export(TEXT("Inner")), FString(TEXT("(Number=2,Label=\"x\",Tags=())")));
    EXPECT_EQ(Export(TEXT("IntArray")), FString(TEXT("(1,2,3)")));
    EXPECT_EQ(Export(TEXT("bNative")), FString(TEXT("True")));
    EXPECT_EQ(Export(TEXT("Color")), FString(TEXT("Green")));
    EXPECT_EQ(Export(TEXT("ObjectRef")), FString(TEXT("None")));
    // Imports accept members in any order and full enum names.
    FProperty* Inner = O->GetClass()->FindPropertyByName(TEXT("Inner"));
    // The text also has a space after the comma and leaves out Tags; neither makes the import
    // fail.
    EXPECT_NE(Inner->ImportText_InContainer(TEXT("(Label=\"y\", Number=5)"), O, O, PPF_None), nullptr);
    EXPECT_EQ(O->Inner.Number, 5);
    EXPECT_EQ(O->Inner.Label, FString(TEXT("y")));
    FProperty* Color = O->GetClass()->FindPropertyByName(TEXT("Color"));
    EXPECT_NE(Color->ImportText_InContainer(TEXT("ETestColor::Blue"), O, O, PPF_None), nullptr);
    EXPECT_EQ(O->Color, ETestColor::Blue);
    // Malformed text is refused without crashing.
    FProperty* Array = O->GetClass()->FindPropertyByName(TEXT("IntArray"));
    // The first text lacks its closing parenthesis and the second has no opening one. Both must
    // give null.
    EXPECT_EQ(Array->ImportText_InContainer(TEXT("(1,2"), O, O, PPF_None), nullptr);
    EXPECT_EQ(Array->ImportText_InContainer(TEXT("nope"), O, O, PPF_None), nullptr);
    FProperty* Int = O->GetClass()->FindPropertyByName(TEXT("I32"));
    EXPECT_EQ(Int->ImportText_InContainer(TEXT("abc"), O, O, PPF_None), nullptr);
}

TEST(Properties, SetAndMapHelpersWalkStorageSlotsWithFreeOnes)
{
    UTestAllKinds* O = NewObject<UTestAllKinds>();
    // K0 to K4 go into slots 0 to 4. Removing K1 and K3 leaves three pairs but still five slots,
    // with holes at 1 and 3, and K4 stays at index 4.
    for (int32 I = 0; I < 5; ++I) O->NameToInt.Add(FName(*FString::Printf(TEXT("K%d"), I)), I);
    O->NameToInt.Remove(FName(TEXT("K1")));
    O->NameToInt.Remove(FName(TEXT("K3")));
    auto* MapProp = CastField<FMapProperty>(O->GetClass()->FindPropertyByName(TEXT("NameToInt")));
    {
        FScriptMapHelper Helper(MapProp, MapProp->ContainerPtrToValuePtr<void>(O));
        EXPECT_EQ(Helper.Num(), 3);
        EXPECT_EQ(Helper.GetMaxIndex(), 5);
        EXPECT_FALSE(Helper.IsValidIndex(1));
        EXPECT_FALSE(Helper.IsValidIndex(3));
        EXPECT_TRUE(Helper.IsValidIndex(4));
        EXPECT_EQ(*reinterpret_cast<int32*>(Helper.GetValuePtr(4)), 4);
        // The new pair is not findable by key yet. Its key and value have to be written first and
        // Rehash called after that, because the hash is computed from the key stored in the slot.
        const int32 New = Helper.AddDefaultValue_Invalid_NeedsRehash();
        *reinterpret_cast<FName*>(Helper.GetKeyPtr(New)) = FName(TEXT("Added"));
        *reinterpret_cast<int32*>(Helper.GetValuePtr(New)) = 99;
        Helper.Rehash();
        EXPECT_EQ(Helper.Num(), 4);
    }
    // Looks the pair up through the typed map, which only works if the helper's rehash matches the
    // hashing the map itself uses.
    ASSERT_NE(O->NameToInt.Find(FName(TEXT("Added"))), nullptr);
    EXPECT_EQ(*O->NameToInt.Find(FName(TEXT("Added"))), 99);
    EXPECT_EQ(O->NameToInt.GetMaxIndex(), 5); // the free slot was reused

    O->NameSet.Add(FName(TEXT("A")));
    O->NameSet.Add(FName(TEXT("B")));
    O->NameSet.Add(FName(TEXT("C")));
    O->NameSet.Remove(FName(TEXT("B")));
    auto* SetProp = CastField<FSetProperty>(O->GetClass()->FindPropertyByName(TEXT("NameSet")));
    FScriptSetHelper SetHelper(SetProp, SetProp->ContainerPtrToValuePtr<void>(O));
    // A, B and C took slots 0 to 2, so removing B leaves a hole at 1 without lowering the slot
    // count.
    EXPECT_EQ(SetHelper.GetMaxIndex(), 3);
    EXPECT_FALSE(SetHelper.IsValidIndex(1));
    const int32 Index = SetHelper.AddDefaultValue_Invalid_NeedsRehash();
    *reinterpret_cast<FName*>(SetHelper.GetElementPtr(Index)) = FName(TEXT("D"));
    SetHelper.Rehash();
    EXPECT_TRUE(O->NameSet.Contains(FName(TEXT("D"))));
    // The lookup takes the address of an element, so it needs a real FName variable to point to.
    const FName Existing(TEXT("A"));
    EXPECT_NE(SetHelper.FindElementIndex(&Existing), INDEX_NONE);
}

TEST(Properties, ArrayAndOptionalHelpers)
{
    UTestAllKinds* O = NewObject<UTestAllKinds>();
    auto* ArrayProp = CastField<FArrayProperty>(O->GetClass()->FindPropertyByName(TEXT("StrArray")));
    FScriptArrayHelper Helper(ArrayProp, ArrayProp->ContainerPtrToValuePtr<void>(O));
    // Three empty strings now exist, so the assignment into index 2 writes to a constructed
    // FString and not to raw memory.
    Helper.Resize(3);
    *reinterpret_cast<FString*>(Helper.GetRawPtr(2)) = TEXT("last");
    // Removes one element at index 0. The rest move down, so "last" goes from index 2 to index 1
    // and two elements remain.
    Helper.RemoveValues(0, 1);
    EXPECT_EQ(O->StrArray.Num(), 2);
    EXPECT_EQ(O->StrArray[1], FString(TEXT("last")));
    Helper.EmptyValues();
    EXPECT_EQ(O->StrArray.Num(), 0);

    auto* Optional = CastField<FOptionalProperty>(O->GetClass()->FindPropertyByName(TEXT("MaybeStr")));
    void* Value = Optional->ContainerPtrToValuePtr<void>(O);
    // The value has to be marked as set before it is written: that call constructs the string and
    // returns its address, and the assignment then replaces an initialized value.
    EXPECT_FALSE(Optional->IsSet(Value));
    *static_cast<FString*>(Optional->MarkSetAndGetInitializedValuePointerToReplace(Value)) = TEXT("set");
    EXPECT_EQ(O->MaybeStr.GetValue(), FString(TEXT("set")));
    Optional->MarkUnset(Value);
    EXPECT_FALSE(O->MaybeStr.IsSet());
}

TEST(Properties, NumericInterface)
{
    UTestAllKinds* O = NewObject<UTestAllKinds>();
    auto* U64 = CastField<FNumericProperty>(O->GetClass()->FindPropertyByName(TEXT("U64")));
    auto* F32 = CastField<FNumericProperty>(O->GetClass()->FindPropertyByName(TEXT("F32")));
    auto* Byte = CastField<FByteProperty>(O->GetClass()->FindPropertyByName(TEXT("PlainByte")));
    ASSERT_TRUE(U64 && F32 && Byte);
    EXPECT_TRUE(U64->IsInteger());
    EXPECT_TRUE(F32->IsFloatingPoint());
    EXPECT_TRUE(Byte->IsEnum());
    EXPECT_EQ(Byte->GetIntPropertyEnum(), StaticEnum<ETestPlain>());
    // Minus one has all 64 bits set, which the unsigned property reads as 2^64 - 1. Reading it
    // back as signed turns the same bits into -1 again.
    U64->SetIntPropertyValue(U64->ContainerPtrToValuePtr<void>(O), static_cast<int64>(-1));
    EXPECT_EQ(O->U64, ~uint64(0));
    EXPECT_EQ(U64->GetSignedIntPropertyValue(U64->ContainerPtrToValuePtr<void>(O)), -1);
    F32->SetNumericPropertyValueFromString(F32->ContainerPtrToValuePtr<void>(O), TEXT("2.5"));
    // 2.5 is exact in binary, so plain equality is enough here.
    EXPECT_EQ(O->F32, 2.5f);
}

// Pins the numeric values of the flags, so a renumbered enum fails here even though code that uses
// only the names would still compile.
TEST(Properties, PropertyFlagsValuesAreTheEngines)
{
    EXPECT_EQ(static_cast<uint64>(CPF_Edit), 0x1ull);
    EXPECT_EQ(static_cast<uint64>(CPF_Net), 0x20ull);
    EXPECT_EQ(static_cast<uint64>(CPF_Parm), 0x80ull);
    EXPECT_EQ(static_cast<uint64>(CPF_Transient), 0x2000ull);
    EXPECT_EQ(static_cast<uint64>(CPF_SaveGame), 0x1000000ull);
    // This is bit 32, so from here on a flag no longer fits into 32 bits and property flags have
    // to be kept in 64.
    EXPECT_EQ(static_cast<uint64>(CPF_RepNotify), 0x100000000ull);
    EXPECT_EQ(static_cast<uint64>(CPF_SkipSerialization), 0x0080000000000000ull);
    auto* I32 = UTestAllKinds::StaticClass()->FindPropertyByName(TEXT("I32"));
    EXPECT_TRUE(I32->HasAllPropertyFlags(CPF_SaveGame | CPF_Edit | CPF_ZeroConstructor | CPF_IsPlainOldData));
    auto* Str = UTestAllKinds::StaticClass()->FindPropertyByName(TEXT("Str"));
    // A string cannot be made by zeroing memory according to its flags, unlike the integer above,
    // but it can be hashed and so can serve as a key.
    EXPECT_FALSE(Str->HasAnyPropertyFlags(CPF_ZeroConstructor));
    EXPECT_TRUE(Str->HasAnyPropertyFlags(CPF_HasGetValueTypeHash));
}

TEST(Properties, IterationGoesOwnFirstThenParents)
{
    TArray<FString> Names;
    for (TFieldIterator<FProperty> It(UTestDerived::StaticClass()); It; ++It) Names.Add(It->GetName());
    // Only the first two names are fixed: the class's own Speed and then Health from its parent.
    // Further parents may add more.
    ASSERT_GE(Names.Num(), 2);
    EXPECT_EQ(Names[0], FString(TEXT("Speed")));
    EXPECT_EQ(Names[1], FString(TEXT("Health")));
    TArray<FString> Own;
    // Without the flag for parent types, the iterator stops after the class's own properties,
    // which leaves just Speed.
    for (TFieldIterator<FProperty> It(UTestDerived::StaticClass(), EFieldIterationFlags::None); It; ++It) Own.Add(It->GetName());
    EXPECT_EQ(Own.Num(), 1);
    // Struct parents too.
    TArray<FString> StructNames;
    for (FProperty* P : TFieldRange<FProperty>(FTestDerivedRecord::StaticStruct())) StructNames.Add(P->GetName());
    ASSERT_EQ(StructNames.Num(), 2);
    EXPECT_EQ(StructNames[0], FString(TEXT("DerivedValue")));
    EXPECT_EQ(StructNames[1], FString(TEXT("BaseValue")));
    EXPECT_TRUE(FTestDerivedRecord::StaticStruct()->IsChildOf(FTestBaseRecord::StaticStruct()));
}

namespace
{
// A text imported into one property of a fresh object: whether it is taken, and the property's text after.
struct FImportCase
{
    const TCHAR* Property;
    const TCHAR* Text;
    // True if the import must return a non-null end pointer and log no warning, false if it must
    // return null and log one.
    bool bAccepted;
    // For a refused text this is the value of a new object, which shows that the failed import
    // left the property alone.
    const TCHAR* Exported;
};

// Imports each case into a fresh object; a refused text leaves a warning naming the property that
// WarnedAbout finds, and a taken one none.
void ExpectImports(TConstArrayView<FImportCase> Cases, TFunctionRef<bool(const FLogCapture&, const FImportCase&)> WarnedAbout)
{
    for (const FImportCase& Case : Cases)
    {
        // A new object for each case, so a value taken by an earlier case cannot pass for the
        // result of this one.
        UTestAllKinds* Fresh = NewObject<UTestAllKinds>();
        FProperty* Property = Fresh->GetClass()->FindPropertyByName(FName(Case.Property));
        ASSERT_NE(Property, nullptr) << Case.Property;
        // Capturing starts just before the import, so messages from creating the object or finding
        // the property are not counted.
        FLogCapture Capture;
        const TCHAR* End = Property->ImportText_InContainer(Case.Text, Fresh, Fresh, PPF_None);
        EXPECT_EQ(End != nullptr, Case.bAccepted) << Case.Property << " " << Case.Text;
        // Compared in both directions: a refused text must be warned about, and a taken one must
        // not be. The next check does the same for the property's name.
        EXPECT_EQ(WarnedAbout(Capture, Case), !Case.bAccepted) << Case.Property << " " << Case.Text;
        EXPECT_EQ(Capture.Contains(Property->GetName(), ELogVerbosity::Warning), !Case.bAccepted) << Case.Property << " " << Case.Text;
        FString Exported;
        Property->ExportText_InContainer(0, Exported, Fresh, nullptr, Fresh, PPF_None);
        EXPECT_EQ(Exported, FString(Case.Exported)) << Case.Property << " " << Case.Text;
    }
}
}

// An enum-valued property takes only its enum's values: a number that names no enumerator is refused
// with a warning naming the property and the value (7 was taken as it was, -1 became 255); a real
// number a float cannot hold is refused, not made infinite.
TEST(Properties, EnumValuesMustBeEnumeratorsAndRealsMustFit)
{
    // The real numbers sit on both sides of the limits. A float ends near 3.4e38, so 3e38 is taken
    // and 1e39 is not; a double ends near 1.8e308, so 1e300 is taken and 1e400 is not.
    const FImportCase Cases[] = {
        {TEXT("Color"), TEXT("7"), false, TEXT("Red")},
        {TEXT("Color"), TEXT("300"), false, TEXT("Red")},
        {TEXT("Color"), TEXT("-1"), false, TEXT("Red")},
        {TEXT("Color"), TEXT("5"), true, TEXT("Blue")},
        {TEXT("Color"), TEXT("Green"), true, TEXT("Green")},
        {TEXT("PlainByte"), TEXT("7"), false, TEXT("TP_First")},
        {TEXT("PlainByte"), TEXT("TP_Second"), true, TEXT("TP_Second")},
        {TEXT("F32"), TEXT("1e39"), false, TEXT("0.0")},
        {TEXT("F32"), TEXT("-1e39"), false, TEXT("0.0")},
        {TEXT("F32"), TEXT("3e38"), true, TEXT("3e+38")},
        {TEXT("F64"), TEXT("1e400"), false, TEXT("0.0")},
        {TEXT("F64"), TEXT("1e300"), true, TEXT("1e+300")},
    };
    // Either wording will do, as long as it quotes the rejected text. For "7" that is "7 is " or
    // "'7' is out of the range".
    ExpectImports(Cases, [](const FLogCapture& Capture, const FImportCase& Case) {
        return Capture.Contains(FString(Case.Text) + TEXT(" is "), ELogVerbosity::Warning) ||
               Capture.Contains(TEXT("'") + FString(Case.Text) + TEXT("' is out of the range"), ELogVerbosity::Warning);
    });
}

// An integer the property cannot hold is refused with a warning, never wrapped; the limits
// themselves are taken.
TEST(Properties, IntegersOutOfRangeAreRefused)
{
    // Most refused values lie just past a limit, such as 256 for U8 or 2^63 for I64. If wrapped,
    // 256 would become 0, the same as the untouched value, so the null result and the warning are
    // what prove the refusal.
    const FImportCase Cases[] = {
        {TEXT("I8"), TEXT("300"), false, TEXT("0")},
        {TEXT("I8"), TEXT("-129"), false, TEXT("0")},
        {TEXT("I8"), TEXT("-128"), true, TEXT("-128")},
        {TEXT("U8"), TEXT("256"), false, TEXT("0")},
        {TEXT("U8"), TEXT("-1"), false, TEXT("0")},
        {TEXT("U8"), TEXT("255"), true, TEXT("255")},
        {TEXT("I16"), TEXT("40000"), false, TEXT("0")},
        {TEXT("U16"), TEXT("65536"), false, TEXT("0")},
        {TEXT("I32"), TEXT("2147483648"), false, TEXT("0")},
        {TEXT("I32"), TEXT("-2147483648"), true, TEXT("-2147483648")},
        {TEXT("U32"), TEXT("4294967296"), false, TEXT("0")},
        {TEXT("U32"), TEXT("-1"), false, TEXT("0")},
        {TEXT("I64"), TEXT("9223372036854775808"), false, TEXT("0")},
        {TEXT("I64"), TEXT("1e30"), false, TEXT("0")},
        {TEXT("U64"), TEXT("-1"), false, TEXT("0")},
        {TEXT("U64"), TEXT("18446744073709551615"), true, TEXT("18446744073709551615")},
        {TEXT("PlainByte"), TEXT("300"), false, TEXT("TP_First")},
    };
    // The case goes unused because one wording covers every refusal in this table, including 300
    // for PlainByte, which is too large for a byte.
    ExpectImports(Cases, [](const FLogCapture& Capture, const FImportCase&) {
        return Capture.Contains(TEXT("out of the range"), ELogVerbosity::Warning);
    });
}
