/*
 * Checks that the converter registry picks the expected converter for each field class listed, or
 * none. The test registers the converters, looks each class up in the registry and compares the
 * converter's name with a table. Nothing is converted here; only the choice of converter is
 * tested.
 */
#include "Logging/LogCapture.h"
#include "RZ_JsonConverterRegistry.h"
#include "RZ_JsonConverters.h"

#include <gtest/gtest.h>

TEST(RZJsonConverters, EveryFieldClassTakesTheConverterOfTheFirstKindItIs)
{
    // The capture must exist before the registration calls, or a warning they log would go unseen.
    FLogCapture Capture;
    FRZ_JsonConverterRegistry::RegisterConverters();
    // Registering a second time must be harmless: the lookups below run on the state that both
    // calls leave behind.
    FRZ_JsonConverterRegistry::RegisterConverters();
    EXPECT_FALSE(Capture.Contains(TEXT("Not all field classes were registered for JSON conversion!")));

    struct FRow
    {
        FFieldClass* FieldClass;
        const TCHAR* Converter; // null: no converter
    };
    // Field classes that derive from another listed class show the rule in the test's name:
    // FClassProperty is also an FObjectProperty, yet must get "Class" and not "ObjectReference".
    const FRow Rows[] = {
        {FEnumProperty::StaticClass(), TEXT("Enum")},
        {FByteProperty::StaticClass(), TEXT("Numeric")},
        {FIntProperty::StaticClass(), TEXT("Numeric")},
        {FUInt64Property::StaticClass(), TEXT("Numeric")},
        {FDoubleProperty::StaticClass(), TEXT("Numeric")},
        {FBoolProperty::StaticClass(), TEXT("Bool")},
        {FStrProperty::StaticClass(), TEXT("String")},
        {FTextProperty::StaticClass(), TEXT("Text")},
        {FNameProperty::StaticClass(), TEXT("Name")},
        {FArrayProperty::StaticClass(), TEXT("Array")},
        {FSetProperty::StaticClass(), TEXT("Set")},
        {FMapProperty::StaticClass(), TEXT("Map")},
        {FStructProperty::StaticClass(), TEXT("Struct")},
        {FSoftObjectProperty::StaticClass(), TEXT("SoftReference")},
        {FSoftClassProperty::StaticClass(), TEXT("SoftReference")},
        {FClassProperty::StaticClass(), TEXT("Class")},
        {FObjectProperty::StaticClass(), TEXT("ObjectReference")},
        {FWeakObjectProperty::StaticClass(), TEXT("ObjectReference")},
        {FLazyObjectProperty::StaticClass(), TEXT("ObjectReference")},
        {FOptionalProperty::StaticClass(), TEXT("Optional")},
        {FInterfaceProperty::StaticClass(), nullptr},
        {FDelegateProperty::StaticClass(), nullptr},
        {FMulticastInlineDelegateProperty::StaticClass(), nullptr},
    };
    const FRZ_JsonConverterRegistry& Registry = FRZ_JsonConverterRegistry::Get();
    for (const FRow& Row : Rows)
    {
        const IRZ_JsonConverter* Converter = Registry.FindConverterForClass(Row.FieldClass);
        if (Row.Converter)
        {
            // The assertion ends the test on a null converter, because the next line dereferences
            // it. The name check only records a failure, so the remaining rows still run.
            ASSERT_NE(Converter, nullptr) << *Row.FieldClass->GetName();
            EXPECT_STREQ(Converter->GetConverterName(), Row.Converter) << *Row.FieldClass->GetName();
        }
        else
        {
            EXPECT_EQ(Converter, nullptr) << *Row.FieldClass->GetName();
        }
    }
}
