/*
 * Checks that a saved property type name is accepted for a current field class only when the class
 * found under that name is the current one or derives from it, with refusals in the table staying
 * free of warnings.
 */
#include "Logging/LogCapture.h"
#include "RZ_PropertyCompatibility.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

TEST(RZPropertyCompat, ASavedTypeReadsIntoItsOwnFieldClassOrABaseOfIt)
{
    struct FRow
    {
        const TCHAR* SavedType;
        FFieldClass* Current;
        bool bCompatible;
    };
    // Direction matters: a saved SoftClassProperty fits its base FSoftObjectProperty, but a saved
    // SoftObjectProperty does not fit FSoftClassProperty. Int32 into int64 is refused as well,
    // since neither class derives from the other.
    const FRow Rows[] = {
        {TEXT("IntProperty"), FIntProperty::StaticClass(), true},
        {TEXT("SoftClassProperty"), FSoftObjectProperty::StaticClass(), true},
        {TEXT("ClassProperty"), FObjectProperty::StaticClass(), true},
        {TEXT("ObjectProperty"), FObjectPropertyBase::StaticClass(), true},
        {TEXT("SoftObjectProperty"), FSoftClassProperty::StaticClass(), false},
        {TEXT("FloatProperty"), FDoubleProperty::StaticClass(), false},
        {TEXT("IntProperty"), FInt64Property::StaticClass(), false},
        {TEXT("ByteProperty"), FEnumProperty::StaticClass(), false},
        {TEXT("None"), FIntProperty::StaticClass(), false},
        {TEXT("IntProperty"), nullptr, false},
    };
    FLogCapture Capture;
    for (const FRow& Row : Rows)
    {
        EXPECT_EQ(RZ_SaveUtilities::IsCompatibleProperty(FName(Row.SavedType), Row.Current), Row.bCompatible)
            << Row.SavedType << " into " << (Row.Current ? *Row.Current->GetName() : TEXT("none"));
    }
    // Counted before the unknown name below logs its message; None and a null class are refused
    // without a warning.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);

    EXPECT_FALSE(RZ_SaveUtilities::IsCompatibleProperty(TEXT("FieldPathProperty"), FIntProperty::StaticClass()));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("IsCompatibleProperty: No field class found for name 'FieldPathProperty'.")));
}
