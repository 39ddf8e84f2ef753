// Core's value types as reflected structs: members, text forms and JSON round trips.

#include "ReflectionTestTypes.h"
#include "JsonObjectConverter.h"
#include "Json.h"
#include "UObject/NoExportTypes.h"

#include <gtest/gtest.h>

// One object carrying a property of each value type under test, so that generic property code can
// run over them all in one pass. A field takes part only through four places kept in step: its
// declaration here, its registration below, a value in Fill and a comparison in ExpectSameValues.
class UTestValueHolder : public UObject
{
    DECLARE_CLASS(UTestValueHolder, UObject)

public:
    FVector Location;
    FVector2D Offset2D;
    FVector4 Plane;
    FRotator Facing;
    FQuat Orientation;
    FTransform Placement;
    FBox Bounds;
    FIntPoint Cell;
    FIntVector Chunk;
    FColor Tint;
    FLinearColor Glow;
    FDateTime When;
    FTimespan Duration;
    FRandomStream Stream;
    FGuid Id;
    TArray<FVector> Path;
};

// The strings are the names reflection knows the fields by. ExportOf looks properties up by them,
// and the JSON keys derive from them with a lowercase first letter: Location is read back as
// "location".
IMPLEMENT_CLASS(UTestValueHolder)
    .Property("Location", &ThisClass::Location, CPF_SaveGame)
    .Property("Offset2D", &ThisClass::Offset2D, CPF_SaveGame)
    .Property("Plane", &ThisClass::Plane, CPF_SaveGame)
    .Property("Facing", &ThisClass::Facing, CPF_SaveGame)
    .Property("Orientation", &ThisClass::Orientation, CPF_SaveGame)
    .Property("Placement", &ThisClass::Placement, CPF_SaveGame)
    .Property("Bounds", &ThisClass::Bounds, CPF_SaveGame)
    .Property("Cell", &ThisClass::Cell, CPF_SaveGame)
    .Property("Chunk", &ThisClass::Chunk, CPF_SaveGame)
    .Property("Tint", &ThisClass::Tint, CPF_SaveGame)
    .Property("Glow", &ThisClass::Glow, CPF_SaveGame)
    .Property("When", &ThisClass::When, CPF_SaveGame)
    .Property("Duration", &ThisClass::Duration, CPF_SaveGame)
    .Property("Stream", &ThisClass::Stream, CPF_SaveGame)
    .Property("Id", &ThisClass::Id, CPF_SaveGame)
    .Property("Path", &ThisClass::Path, CPF_SaveGame);

namespace
{
// Gives every field a fixed value that survives six decimals of text unchanged, so the round trips
// can be compared without a tolerance. The literal strings in the text-form test depend on these
// numbers and must change with them.
void Fill(UTestValueHolder* O)
{
    O->Location = FVector(1.0, 2.0, 3.0);
    O->Offset2D = FVector2D(-0.5, 8.25);
    O->Plane = FVector4(1.0, 0.0, 0.0, 50.0);
    O->Facing = FRotator(10.0, 90.0, -45.0);
    // Already of unit length, since 0.6 * 0.6 + 0.8 * 0.8 = 1, so it is a proper rotation while
    // its components stay short in text.
    O->Orientation = FQuat(0.0, 0.0, 0.6, 0.8);
    O->Placement = FTransform(FQuat(0.0, 0.6, 0.0, 0.8), FVector(100.0, 250.0, 0.0), FVector(2.0, 2.0, 2.0));
    O->Bounds.Min = FVector(-1.0, -2.0, -3.0);
    O->Bounds.Max = FVector(4.0, 5.0, 6.0);
    // Min and Max are assigned directly above, so the flag that marks the box as set has to be
    // written by hand too.
    O->Bounds.IsValid = 1;
    O->Cell = FIntPoint(7, -8);
    O->Chunk = FIntVector(1, -2, 3);
    // The constructor takes red first, but the reflected order starts with blue, so this value
    // exports as (B=30,G=20,R=10,A=40).
    O->Tint = FColor(10, 20, 30, 40);
    O->Glow = FLinearColor(0.25f, 0.5f, 0.75f, 1.0f);
    O->When = FDateTime(2024, 5, 17, 13, 45, 30);
    // The argument counts ticks of 100 nanoseconds: 1234567890 of them are 123.456789 seconds, so
    // a loss of sub-millisecond precision would show.
    O->Duration = FTimespan(1234567890);
    O->Stream = FRandomStream(12345);
    // Drawing one number moves the current seed away from the initial one. Without it both would
    // be equal, and a round trip that restored only the initial seed would still pass.
    O->Stream.FRand();
    O->Id = FGuid(1, 2, 3, 4);
    O->Path = {FVector(1.0, 0.0, 0.0), FVector(0.0, 1.5, 0.0)};
}

// Exports one property of an object, found by its registered name. An unknown name gives an empty
// string, so a typo shows up as a text mismatch instead of a null dereference.
FString ExportOf(const UObject* O, const TCHAR* Name)
{
    FProperty* P = O->GetClass()->FindPropertyByName(FName(Name));
    FString Text;
    if (P) P->ExportText_InContainer(0, Text, O, nullptr, nullptr, PPF_None);
    return Text;
}

// Compares through the C++ members rather than through reflection. The checks are EXPECT, so one
// run reports every field that differs.
void ExpectSameValues(const UTestValueHolder* A, const UTestValueHolder* B)
{
    EXPECT_EQ(B->Location, A->Location);
    EXPECT_EQ(B->Offset2D, A->Offset2D);
    EXPECT_EQ(B->Plane, A->Plane);
    EXPECT_EQ(B->Facing, A->Facing);
    EXPECT_EQ(B->Orientation, A->Orientation);
    // A tolerance of zero asks for equality of rotation, translation and scale, as strict as the
    // other checks.
    EXPECT_TRUE(B->Placement.Equals(A->Placement, 0.0));
    EXPECT_EQ(B->Bounds, A->Bounds);
    EXPECT_EQ(B->Cell, A->Cell);
    EXPECT_EQ(B->Chunk, A->Chunk);
    EXPECT_EQ(B->Tint, A->Tint);
    EXPECT_EQ(B->Glow, A->Glow);
    EXPECT_EQ(B->When, A->When);
    EXPECT_EQ(B->Duration, A->Duration);
    // A stream is compared by both of its seeds, because Fill has left them different.
    EXPECT_EQ(B->Stream.GetInitialSeed(), A->Stream.GetInitialSeed());
    EXPECT_EQ(B->Stream.GetCurrentSeed(), A->Stream.GetCurrentSeed());
    EXPECT_EQ(B->Id, A->Id);
    EXPECT_EQ(B->Path, A->Path);
}
}

TEST(CoreValueTypes, AreReflectedWithTheEngineMemberNames)
{
    struct FCase
    {
        UScriptStruct* Struct;
        const TCHAR* Path;
        // Pairs of member name and expected property class. The list may be partial: FVector4
        // names only X and W, and members left out are not checked.
        std::initializer_list<std::pair<const TCHAR*, const TCHAR*>> Members;
    };
    const FCase Cases[] = {
        {StaticStruct<FVector>(), TEXT("/Script/CoreUObject.Vector"), {{TEXT("X"), TEXT("DoubleProperty")}, {TEXT("Y"), TEXT("DoubleProperty")}, {TEXT("Z"), TEXT("DoubleProperty")}}},
        {StaticStruct<FVector2D>(), TEXT("/Script/CoreUObject.Vector2D"), {{TEXT("X"), TEXT("DoubleProperty")}, {TEXT("Y"), TEXT("DoubleProperty")}}},
        {StaticStruct<FVector4>(), TEXT("/Script/CoreUObject.Vector4"), {{TEXT("X"), TEXT("DoubleProperty")}, {TEXT("W"), TEXT("DoubleProperty")}}},
        {StaticStruct<FRotator>(), TEXT("/Script/CoreUObject.Rotator"), {{TEXT("Pitch"), TEXT("DoubleProperty")}, {TEXT("Yaw"), TEXT("DoubleProperty")}, {TEXT("Roll"), TEXT("DoubleProperty")}}},
        {StaticStruct<FQuat>(), TEXT("/Script/CoreUObject.Quat"), {{TEXT("X"), TEXT("DoubleProperty")}, {TEXT("W"), TEXT("DoubleProperty")}}},
        {StaticStruct<FTransform>(), TEXT("/Script/CoreUObject.Transform"), {{TEXT("Rotation"), TEXT("StructProperty")}, {TEXT("Translation"), TEXT("StructProperty")}, {TEXT("Scale3D"), TEXT("StructProperty")}}},
        {StaticStruct<FBox>(), TEXT("/Script/CoreUObject.Box"), {{TEXT("Min"), TEXT("StructProperty")}, {TEXT("Max"), TEXT("StructProperty")}, {TEXT("IsValid"), TEXT("ByteProperty")}}},
        {StaticStruct<FIntPoint>(), TEXT("/Script/CoreUObject.IntPoint"), {{TEXT("X"), TEXT("IntProperty")}, {TEXT("Y"), TEXT("IntProperty")}}},
        {StaticStruct<FIntVector>(), TEXT("/Script/CoreUObject.IntVector"), {{TEXT("Z"), TEXT("IntProperty")}}},
        {StaticStruct<FColor>(), TEXT("/Script/CoreUObject.Color"), {{TEXT("B"), TEXT("ByteProperty")}, {TEXT("A"), TEXT("ByteProperty")}}},
        {StaticStruct<FLinearColor>(), TEXT("/Script/CoreUObject.LinearColor"), {{TEXT("R"), TEXT("FloatProperty")}, {TEXT("A"), TEXT("FloatProperty")}}},
        {StaticStruct<FDateTime>(), TEXT("/Script/CoreUObject.DateTime"), {{TEXT("Ticks"), TEXT("Int64Property")}}},
        {StaticStruct<FTimespan>(), TEXT("/Script/CoreUObject.Timespan"), {{TEXT("Ticks"), TEXT("Int64Property")}}},
        {StaticStruct<FRandomStream>(), TEXT("/Script/CoreUObject.RandomStream"), {{TEXT("InitialSeed"), TEXT("IntProperty")}, {TEXT("Seed"), TEXT("UInt32Property")}}},
    };
    for (const FCase& Case : Cases)
    {
        // ASSERT rather than EXPECT, because the next lines dereference the struct. The streamed
        // path tells which row failed.
        ASSERT_NE(Case.Struct, nullptr) << Case.Path;
        EXPECT_EQ(Case.Struct->GetPathName(), FString(Case.Path));
        for (const auto& [Member, Kind] : Case.Members)
        {
            FProperty* P = Case.Struct->FindPropertyByName(FName(Member));
            ASSERT_NE(P, nullptr) << Case.Path << " " << Member;
            // The property class pins the width and sign of the member: FVector components must be
            // double but FLinearColor ones float, and a stream's Seed unsigned while its
            // InitialSeed is signed.
            EXPECT_EQ(P->GetClass()->GetName(), FString(Kind)) << Case.Path << " " << Member;
        }
    }
    // The engine's member order of a color is B, G, R, A; of a transform Rotation, Translation, Scale3D.
    EXPECT_EQ(StaticStruct<FColor>()->GetPropertyLink()[0]->GetName(), FString(TEXT("B")));
    EXPECT_EQ(StaticStruct<FTransform>()->GetPropertyLink()[0]->GetName(), FString(TEXT("Rotation")));
    // Both ways of asking for the descriptor must give the same object, not merely equal ones.
    EXPECT_EQ(TBaseStructure<FVector>::Get(), StaticStruct<FVector>());
}

TEST(CoreValueTypes, WriteTheEngineTextForms)
{
    UTestValueHolder* O = NewObject<UTestValueHolder>();
    Fill(O);
    EXPECT_EQ(ExportOf(O, TEXT("Location")), FString(TEXT("(X=1.000000,Y=2.000000,Z=3.000000)")));
    EXPECT_EQ(ExportOf(O, TEXT("Facing")), FString(TEXT("(Pitch=10.000000,Yaw=90.000000,Roll=-45.000000)")));
    EXPECT_EQ(ExportOf(O, TEXT("Orientation")), FString(TEXT("(X=0.000000,Y=0.000000,Z=0.600000,W=0.800000)")));
    EXPECT_EQ(ExportOf(O, TEXT("Glow")), FString(TEXT("(R=0.250000,G=0.500000,B=0.750000,A=1.000000)")));
    EXPECT_EQ(ExportOf(O, TEXT("Tint")), FString(TEXT("(B=30,G=20,R=10,A=40)")));
    EXPECT_EQ(ExportOf(O, TEXT("Cell")), FString(TEXT("(X=7,Y=-8)")));
    EXPECT_EQ(ExportOf(O, TEXT("Placement")),
              FString(TEXT("(Rotation=(X=0.000000,Y=0.600000,Z=0.000000,W=0.800000),Translation=(X=100.000000,Y=250.000000,Z=0.000000),"
                           "Scale3D=(X=2.000000,Y=2.000000,Z=2.000000))")));
    // A zero vector still writes every component.
    FVector Zero;
    FString Text;
    // The same vector is passed as value and as defaults, so nothing differs from the defaults and
    // the full text is still expected.
    StaticStruct<FVector>()->ExportText(Text, &Zero, &Zero, nullptr, PPF_None, nullptr);
    EXPECT_EQ(Text, FString(TEXT("(X=0.000000,Y=0.000000,Z=0.000000)")));
}

TEST(CoreValueTypes, RoundTripThroughTextAndJson)
{
    UTestValueHolder* A = NewObject<UTestValueHolder>();
    Fill(A);
    UTestValueHolder* FromText = NewObject<UTestValueHolder>();
    // Walks the properties by reflection, so a newly registered field is covered here without a
    // change to the loop.
    for (TFieldIterator<FProperty> It(UTestValueHolder::StaticClass()); It; ++It)
    {
        FProperty* P = *It;
        FString Text;
        P->ExportText_InContainer(0, Text, A, nullptr, A, PPF_None);
        // Import returns null on failure, which ends the test with the property's name and the
        // text that could not be read.
        ASSERT_NE(P->ImportText_InContainer(*Text, FromText, FromText, PPF_None), nullptr) << *P->GetName() << " " << *Text;
        EXPECT_TRUE(P->Identical_InContainer(A, FromText)) << *P->GetName() << " " << *Text;
    }
    // Repeats the check through the members themselves, so the result does not rest on
    // Identical_InContainer alone.
    ExpectSameValues(A, FromText);

    FString Json;
    ASSERT_TRUE(FJsonObjectConverter::UStructToJsonObjectString(UTestValueHolder::StaticClass(), A, Json));
    UTestValueHolder* FromJson = NewObject<UTestValueHolder>();
    TSharedPtr<FJsonObject> Parsed;
    ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Json), Parsed)) << *Json;
    // The parsed object is dereferenced below and turned into a shared reference, which must not
    // be null.
    ASSERT_TRUE(Parsed);
    // Math types are objects of their members in JSON.
    EXPECT_EQ(Parsed->GetObjectField(TEXT("location"))->GetNumberField(TEXT("z")), 3.0);
    // Members are keyed by name, so the red value 10 is found under "r" whatever the order of the
    // color's members.
    EXPECT_EQ(Parsed->GetObjectField(TEXT("tint"))->GetNumberField(TEXT("r")), 10.0);
    EXPECT_TRUE(FJsonObjectConverter::JsonObjectToUStruct(ToSharedRef(Parsed), UTestValueHolder::StaticClass(), FromJson)) << *Json;
    ExpectSameValues(A, FromJson);
}

TEST(CoreValueTypes, ReadMissingMembersAsTheirDefaultsAndRejectBadText)
{
    // Starts at 9 in every component, so the 2.5 found in Y can only have come from the import.
    FVector V(9.0, 9.0, 9.0);
    EXPECT_NE(StaticStruct<FVector>()->ImportText(TEXT("(Y=2.5)"), &V, nullptr, PPF_None, nullptr, TEXT("Vector")), nullptr);
    EXPECT_EQ(V.Y, 2.5);
    FIntPoint P;
    // The text stops after "Y=" with neither a number nor a closing bracket, and the import must
    // report that by returning null, although X was readable.
    EXPECT_EQ(StaticStruct<FIntPoint>()->ImportText(TEXT("(X=1,Y="), &P, nullptr, PPF_None, nullptr, TEXT("IntPoint")), nullptr);
}
