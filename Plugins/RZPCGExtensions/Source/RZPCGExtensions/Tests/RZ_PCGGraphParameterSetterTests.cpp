// The script setters of graph-instance parameters.

#include "PCGGraphInstance.h"
#include "RZ_PCGBlueprintFunctionLibrary.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using FLibrary = URZ_PCGBlueprintFunctionLibrary;
using FBag = FInstancedPropertyBag;

// The arguments of one change broadcast, kept in the order in which the delegate passes them.
struct FNotice
{
    UPCGGraphInstance* Instance;
    EPCGGraphParameterEvent Kind;
    FName Name;
};

// An instance whose parameters hold one property of every type a setter writes, recording the
// change notices it receives.
class FGraphParameterSetterTest : public ::testing::Test
{
protected:
    // Builds the instance, gives it sixteen parameters and only then starts listening, so Notices
    // holds nothing from the preparation.
    void SetUp() override
    {
        Instance = NewObject<UPCGGraphInstance>(GetTransientPackage());
        // The fixture holds raw pointers, which the garbage collector does not see as references.
        // Rooting keeps the object alive until TearDown.
        Instance->AddToRoot();
        // Serves only as an object to store in the Object parameter; its being a graph instance
        // has no meaning for the tests.
        Mesh = NewObject<UPCGGraphInstance>(GetTransientPackage());
        Mesh->AddToRoot();
        FBag& Bag = *Instance->GetMutableUserParametersStruct();
        // in_place_type names the stored type outright, so a plain 0 or nullptr can't end up as
        // another type. The sixteen properties serve nineteen setters: Object and Class share
        // "Object", and the three soft setters share "Path".
        const std::pair<const TCHAR*, FBag::FValue> Properties[] = {
            {TEXT("Bool"), FBag::FValue(std::in_place_type<bool>, false)},
            {TEXT("Byte"), FBag::FValue(std::in_place_type<uint8>, uint8(0))},
            {TEXT("Int"), FBag::FValue(std::in_place_type<int32>, 0)},
            {TEXT("Int64"), FBag::FValue(std::in_place_type<int64>, int64(0))},
            {TEXT("Float"), FBag::FValue(std::in_place_type<float>, 0.0f)},
            {TEXT("Double"), FBag::FValue(std::in_place_type<double>, 0.0)},
            {TEXT("Name"), FBag::FValue(std::in_place_type<FName>, FName())},
            {TEXT("String"), FBag::FValue(std::in_place_type<FString>, FString())},
            {TEXT("Object"), FBag::FValue(std::in_place_type<TObjectPtr<UObject>>, nullptr)},
            {TEXT("Path"), FBag::FValue(std::in_place_type<FSoftObjectPath>, FSoftObjectPath())},
            {TEXT("Vector"), FBag::FValue(std::in_place_type<FVector>, FVector::ZeroVector)},
            {TEXT("Vector2D"), FBag::FValue(std::in_place_type<FVector2D>, FVector2D(0.0, 0.0))},
            {TEXT("Vector4"), FBag::FValue(std::in_place_type<FVector4>, FVector4(0.0, 0.0, 0.0, 0.0))},
            {TEXT("Quat"), FBag::FValue(std::in_place_type<FQuat>, FQuat::Identity)},
            {TEXT("Rotator"), FBag::FValue(std::in_place_type<FRotator>, FRotator(0.0, 0.0, 0.0))},
            {TEXT("Transform"), FBag::FValue(std::in_place_type<FTransform>, FTransform())},
        };
        // A fatal failure here makes gtest skip the test body but still run TearDown, which is why
        // both objects are created and rooted before this loop.
        for (const auto& [Name, Value] : Properties) ASSERT_EQ(Bag.AddProperty(FName(Name), Value), EPropertyBagResult::Success) << Name;
        // Appends rather than overwrites, so a setter that notified twice would show up as two
        // entries.
        Instance->OnGraphParametersChangedDelegate.AddLambda(
            [this](UPCGGraphInstance* From, EPCGGraphParameterEvent Kind, FName Name) { Notices.push_back(FNotice{From, Kind, Name}); });
    }
    void TearDown() override
    {
        // Undoes the AddToRoot calls of SetUp. The objects are not destroyed here but left to the
        // garbage collector.
        Instance->RemoveFromRoot();
        Mesh->RemoveFromRoot();
    }

    // Read-only view, fetched again on each call, through which the tests check values without
    // going through a setter.
    const FBag& Bag() const { return *Instance->GetUserParametersStruct(); }

    UPCGGraphInstance* Instance = nullptr;
    UObject* Mesh = nullptr;
    // Grows over the whole test unless it is cleared, so a test that counts per step has to clear
    // it first.
    std::vector<FNotice> Notices;
};

// One setter: the property it suits, the call, and a check that the value arrived.
struct FSetterCase
{
    // A label for failure messages, also compared with "String" to leave out one check. It does
    // not select the function that is called.
    const char* Setter;
    // The fixture property with the fitting type. It can differ from the label: "Class" writes
    // "Object" and "SoftClass" writes "Path".
    const TCHAR* Property;
    // Takes the instance and the name as arguments, so the same case can also be aimed at no
    // instance, an unknown name or a property of another type.
    std::function<EPropertyBagResult(UPCGGraphInstance*, FName)> Call;
    // Dereferences what GetValue returns, so it may only be given a bag that has the property with
    // the expected type, as the fixture's bag does.
    std::function<bool(const FBag&)> Stored;
};

// Each value differs from what the fixture starts with, and cases that share a property write
// different values, so neither a default nor a leftover can pass as a successful set. Some values
// also catch narrowing: 200 does not fit a signed byte, and 1 << 40 would become 0 if cut to 32
// bits. The floating-point values, such as 2.5 and 0.125, are exact in binary, so plain == is
// enough.
std::vector<FSetterCase> SetterCases(UObject* Object)
{
    // The Transform case captures this local by value because its lambda outlives the function.
    // Its check reads back the location (1, 2, 3) and not the rotation.
    const FTransform Moved(FRotator(0.0, 90.0, 0.0), FVector(1.0, 2.0, 3.0));
    return {
        {"Bool", TEXT("Bool"), [](auto* I, FName N) { return FLibrary::SetGraphParameterBool(I, N, true); },
         [](const FBag& B) { return *B.GetValue<bool>(FName(TEXT("Bool"))); }},
        {"Byte", TEXT("Byte"), [](auto* I, FName N) { return FLibrary::SetGraphParameterByte(I, N, 200); },
         [](const FBag& B) { return *B.GetValue<uint8>(FName(TEXT("Byte"))) == 200; }},
        {"Int", TEXT("Int"), [](auto* I, FName N) { return FLibrary::SetGraphParameterInt(I, N, -7); },
         [](const FBag& B) { return *B.GetValue<int32>(FName(TEXT("Int"))) == -7; }},
        {"Int64", TEXT("Int64"), [](auto* I, FName N) { return FLibrary::SetGraphParameterInt64(I, N, int64(1) << 40); },
         [](const FBag& B) { return *B.GetValue<int64>(FName(TEXT("Int64"))) == int64(1) << 40; }},
        {"Float", TEXT("Float"), [](auto* I, FName N) { return FLibrary::SetGraphParameterFloat(I, N, 2.5f); },
         [](const FBag& B) { return *B.GetValue<float>(FName(TEXT("Float"))) == 2.5f; }},
        {"Double", TEXT("Double"), [](auto* I, FName N) { return FLibrary::SetGraphParameterDouble(I, N, 0.125); },
         [](const FBag& B) { return *B.GetValue<double>(FName(TEXT("Double"))) == 0.125; }},
        {"Name", TEXT("Name"), [](auto* I, FName N) { return FLibrary::SetGraphParameterName(I, N, FName(TEXT("Oak"))); },
         [](const FBag& B) { return *B.GetValue<FName>(FName(TEXT("Name"))) == FName(TEXT("Oak")); }},
        {"String", TEXT("String"), [](auto* I, FName N) { return FLibrary::SetGraphParameterString(I, N, TEXT("north")); },
         [](const FBag& B) { return *B.GetValue<FString>(FName(TEXT("String"))) == TEXT("north"); }},
        {"Object", TEXT("Object"), [Object](auto* I, FName N) { return FLibrary::SetGraphParameterObject(I, N, Object); },
         [Object](const FBag& B) { return B.GetValue<TObjectPtr<UObject>>(FName(TEXT("Object")))->Get() == Object; }},
        {"Class", TEXT("Object"), [](auto* I, FName N) { return FLibrary::SetGraphParameterClass(I, N, UPCGGraphInstance::StaticClass()); },
         [](const FBag& B) { return B.GetValue<TObjectPtr<UObject>>(FName(TEXT("Object")))->Get() == UPCGGraphInstance::StaticClass(); }},
        {"SoftObject", TEXT("Path"),
         [](auto* I, FName N) { return FLibrary::SetGraphParameterSoftObject(I, N, TSoftObjectPtr<UObject>(FSoftObjectPath(TEXT("/Game/A/B.B")))); },
         [](const FBag& B) { return *B.GetValue<FSoftObjectPath>(FName(TEXT("Path"))) == FSoftObjectPath(TEXT("/Game/A/B.B")); }},
        {"SoftClass", TEXT("Path"),
         [](auto* I, FName N) { return FLibrary::SetGraphParameterSoftClass(I, N, TSoftClassPtr<UObject>(FSoftObjectPath(TEXT("/Game/C.C_C")))); },
         [](const FBag& B) { return *B.GetValue<FSoftObjectPath>(FName(TEXT("Path"))) == FSoftObjectPath(TEXT("/Game/C.C_C")); }},
        {"SoftPath", TEXT("Path"), [](auto* I, FName N) { return FLibrary::SetGraphParameterSoftPath(I, N, FSoftObjectPath(TEXT("/Game/D.D"))); },
         [](const FBag& B) { return *B.GetValue<FSoftObjectPath>(FName(TEXT("Path"))) == FSoftObjectPath(TEXT("/Game/D.D")); }},
        {"Vector", TEXT("Vector"), [](auto* I, FName N) { return FLibrary::SetGraphParameterVector(I, N, FVector(1.0, 2.0, 3.0)); },
         [](const FBag& B) { return *B.GetValue<FVector>(FName(TEXT("Vector"))) == FVector(1.0, 2.0, 3.0); }},
        {"Vector2D", TEXT("Vector2D"), [](auto* I, FName N) { return FLibrary::SetGraphParameterVector2D(I, N, FVector2D(4.0, 5.0)); },
         [](const FBag& B) { return *B.GetValue<FVector2D>(FName(TEXT("Vector2D"))) == FVector2D(4.0, 5.0); }},
        {"Vector4", TEXT("Vector4"), [](auto* I, FName N) { return FLibrary::SetGraphParameterVector4(I, N, FVector4(1.0, 2.0, 3.0, 4.0)); },
         [](const FBag& B) { return *B.GetValue<FVector4>(FName(TEXT("Vector4"))) == FVector4(1.0, 2.0, 3.0, 4.0); }},
        {"Quat", TEXT("Quat"), [](auto* I, FName N) { return FLibrary::SetGraphParameterQuat(I, N, FQuat(0.0, 0.0, 1.0, 0.0)); },
         [](const FBag& B) { return B.GetValue<FQuat>(FName(TEXT("Quat")))->Z == 1.0; }},
        {"Rotator", TEXT("Rotator"), [](auto* I, FName N) { return FLibrary::SetGraphParameterRotator(I, N, FRotator(10.0, 20.0, 30.0)); },
         [](const FBag& B) { return *B.GetValue<FRotator>(FName(TEXT("Rotator"))) == FRotator(10.0, 20.0, 30.0); }},
        {"Transform", TEXT("Transform"), [Moved](auto* I, FName N) { return FLibrary::SetGraphParameterTransform(I, N, Moved); },
         [](const FBag& B) { return B.GetValue<FTransform>(FName(TEXT("Transform")))->GetLocation() == FVector(1.0, 2.0, 3.0); }},
    };
}
}

// Runs every case against the one fixture instance, so values from earlier cases stay in the bag
// while later ones run.
TEST_F(FGraphParameterSetterTest, EachSetterStoresItsValueAndSendsOneNoticeNamingTheProperty)
{
    const std::vector<FSetterCase> Cases = SetterCases(Mesh);
    // One case for each setter of the library. Adding a setter means adding its case and raising
    // this number.
    ASSERT_EQ(Cases.size(), 19u);
    for (const FSetterCase& Case : Cases)
    {
        // Without this the count below would include the notices of earlier cases.
        Notices.clear();
        EXPECT_EQ(Case.Call(Instance, FName(Case.Property)), EPropertyBagResult::Success) << Case.Setter;
        EXPECT_TRUE(Case.Stored(Bag())) << Case.Setter;
        // Fatal, because the following lines index Notices[0].
        ASSERT_EQ(Notices.size(), 1u) << Case.Setter;
        EXPECT_EQ(Notices[0].Instance, Instance) << Case.Setter;
        // The setters pass ValueModifiedLocally, so comparing the number also pins that enumerator
        // to 8.
        EXPECT_EQ(static_cast<int32>(Notices[0].Kind), 8) << Case.Setter;
        EXPECT_EQ(Notices[0].Name, FName(Case.Property)) << Case.Setter;
    }
}

// Tries each setter without an instance, with an unknown name and, where it applies, on a property
// of the wrong type, then looks for stray notices and writes.
TEST_F(FGraphParameterSetterTest, RefusedSetsChangeNothingAndSendNoNotice)
{
    const std::vector<FSetterCase> Cases = SetterCases(Mesh);
    // Every property is of another type than the String property, except for the string setter.
    for (const FSetterCase& Case : Cases)
    {
        Notices.clear();
        // The helper returns before it runs the typed set, so this holds although the property
        // name would be a fitting one.
        EXPECT_EQ(Case.Call(nullptr, FName(Case.Property)), EPropertyBagResult::TypeMismatch) << Case.Setter << " without an instance";
        // An unknown name has its own answer, which lets a caller tell a misspelt parameter from a
        // wrong type.
        EXPECT_EQ(Case.Call(Instance, FName(TEXT("NoSuchParameter"))), EPropertyBagResult::PropertyNotFound) << Case.Setter;
        // The string setter would succeed on "String", writing the value and sending a notice,
        // which would break both later checks. Wrapping the label in std::string compares the text
        // and not the pointers.
        if (std::string(Case.Setter) != "String")
        {
            EXPECT_EQ(Case.Call(Instance, FName(TEXT("String"))), EPropertyBagResult::TypeMismatch) << Case.Setter << " on a string";
        }
        // Covers all the refused calls of this case at once, since the list was cleared at its
        // start.
        EXPECT_TRUE(Notices.empty()) << Case.Setter;
    }
    EXPECT_EQ(*Bag().GetValue<FString>(FName(TEXT("String"))), FString()) << "no refused set wrote the string";
    // An int parameter set as a float keeps its value.
    EXPECT_EQ(FLibrary::SetGraphParameterFloat(Instance, FName(TEXT("Int")), 3.0f), EPropertyBagResult::TypeMismatch);
    // 3.0f could be turned into 3 without loss, yet the set is refused: the bag does not convert
    // between number types, and the starting 0 stays.
    EXPECT_EQ(*Bag().GetValue<int32>(FName(TEXT("Int"))), 0);

    // An instance being destroyed answers as a missing one.
    UPCGGraphInstance* Doomed = NewObject<UPCGGraphInstance>(GetTransientPackage());
    // Added straight to the bag with a starting value of 1, so that a wrongly accepted 5 would be
    // visible afterwards.
    ASSERT_EQ(Doomed->GetMutableUserParametersStruct()->AddProperty(FName(TEXT("Int")), FBag::FValue(std::in_place_type<int32>, 1)),
              EPropertyBagResult::Success);
    // Makes IsValid false at once, while the memory stays until the next collection, so the bag
    // can still be read below.
    Doomed->MarkAsGarbage();
    // The name exists and the type fits, so the only thing that can refuse this set is the
    // validity check on the instance.
    EXPECT_EQ(FLibrary::SetGraphParameterInt(Doomed, FName(TEXT("Int")), 5), EPropertyBagResult::TypeMismatch);
    EXPECT_EQ(*Doomed->GetUserParametersStruct()->GetValue<int32>(FName(TEXT("Int"))), 1);
}

// Goes through the reflected function names instead of C++ calls, so it covers the registration as
// well as the setters themselves.
TEST_F(FGraphParameterSetterTest, ScriptsReachTheSettersByName)
{
    // The setters are static and use no object state, so the class default object will do as the
    // target of the call.
    UObject* Library = GetMutableDefault<URZ_PCGBlueprintFunctionLibrary>();
    // The arguments follow the setter's parameter order, and the template argument is its return
    // type.
    const TReflectedCallResult<EPropertyBagResult> Set =
        ProcessEventWithArgs<EPropertyBagResult>(Library, TEXT("SetGraphParameterInt"), Instance, FName(TEXT("Int")), 42);
    // WasCalled tells whether the named function was run, GetValue what it answered. The first is
    // settled before the second is read.
    ASSERT_TRUE(Set.WasCalled());
    EXPECT_EQ(Set.GetValue(), EPropertyBagResult::Success);
    EXPECT_EQ(*Bag().GetValue<int32>(FName(TEXT("Int"))), 42);
    ASSERT_EQ(Notices.size(), 1u);
    // The call goes through and the setter itself refuses: the function name is known, but the
    // parameter "Nowhere" is not.
    const TReflectedCallResult<EPropertyBagResult> Missing =
        ProcessEventWithArgs<EPropertyBagResult>(Library, TEXT("SetGraphParameterVector"), Instance, FName(TEXT("Nowhere")), FVector(1.0, 1.0, 1.0));
    ASSERT_TRUE(Missing.WasCalled());
    EXPECT_EQ(Missing.GetValue(), EPropertyBagResult::PropertyNotFound);
    // Still the one notice of the integer set above, as the list is not cleared in between.
    EXPECT_EQ(Notices.size(), 1u);
}

// The second add uses another type and another value, so replacing, retyping or duplicating the
// first property would each be noticed.
TEST(InstancedPropertyBag, AddingANameTwiceIsRefused)
{
    FBag Bag;
    EXPECT_EQ(Bag.AddProperty(FName(TEXT("A")), FBag::FValue(std::in_place_type<int32>, 1)), EPropertyBagResult::Success);
    EXPECT_EQ(Bag.AddProperty(FName(TEXT("A")), FBag::FValue(std::in_place_type<float>, 2.0f)), EPropertyBagResult::DuplicatedValue);
    EXPECT_EQ(Bag.GetNumPropertiesInType(), 1);
    // Reading as int32 shows that the type was kept along with the value 1.
    EXPECT_EQ(*Bag.GetValue<int32>(FName(TEXT("A"))), 1);
}
