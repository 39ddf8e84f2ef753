/*
 * Registers the reflected test types with the property flags that decide what is saved, and builds
 * the save-load objects the tests work with. A round trip writes a struct through one save-load
 * object, turns the document into text, parses that text and loads the result through a second
 * object. Both objects share one subsystem, while each has its own document and layout manager.
 * Save must run before Load, since Load reads the document that Save parsed.
 */
#include "JsonUtilitiesTestTypes.h"

#include "Policies/CondensedJsonPrintPolicy.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZJsonTestColor).Value("Red", ERZJsonTestColor::Red).Value("Green", ERZJsonTestColor::Green).Value("Blue", ERZJsonTestColor::Blue, "Azure");
IMPLEMENT_ENUM(ERZJsonTestPlain).Value("RZJTP_First", RZJTP_First).Value("RZJTP_Second", RZJTP_Second);

// Scratch has no CPF_SaveGame, so the filter used by FRoundTrip leaves it out. The struct's
// operator== still compares it: a source with Scratch 7 does not equal a target whose Scratch
// stayed 0.
IMPLEMENT_STRUCT(FRZJsonTestInner)
    .Property("Number", &ThisStruct::Number, CPF_SaveGame)
    .Property("Label", &ThisStruct::Label, CPF_SaveGame)
    .Property("Scratch", &ThisStruct::Scratch);

IMPLEMENT_STRUCT(FRZJsonTestPayload).Property("Weight", &ThisStruct::Weight, CPF_SaveGame).Property("Tags", &ThisStruct::Tags, CPF_SaveGame);
IMPLEMENT_STRUCT(FRZJsonTestItem).Super<FFastArraySerializerItem>().Property("Count", &ThisStruct::Count, CPF_SaveGame);
IMPLEMENT_STRUCT(FRZJsonTestList).Super<FFastArraySerializer>().Property("Items", &ThisStruct::Items, CPF_SaveGame);

IMPLEMENT_CLASS(URZJsonTestTarget).Property("Value", &ThisClass::Value, CPF_SaveGame);
IMPLEMENT_CLASS(URZJsonTestOtherTarget);

// The two bit properties share the byte Bits, so loading one must keep the other's bit. With Bits
// = 5 both are true, with Bits = 4 only bHighBit is. Unsaved carries no CPF_SaveGame and serves as
// the counterexample to the rest.
IMPLEMENT_CLASS(URZJsonTestKinds)
    .Property("bFlag", &ThisClass::bFlag, CPF_SaveGame)
    .BitProperty("bLowBit", &ThisClass::Bits, 0x01, CPF_SaveGame)
    .BitProperty("bHighBit", &ThisClass::Bits, 0x04, CPF_SaveGame)
    .Property("I8", &ThisClass::I8, CPF_SaveGame)
    .Property("U8", &ThisClass::U8, CPF_SaveGame)
    .Property("I16", &ThisClass::I16, CPF_SaveGame)
    .Property("U16", &ThisClass::U16, CPF_SaveGame)
    .Property("I32", &ThisClass::I32, CPF_SaveGame)
    .Property("U32", &ThisClass::U32, CPF_SaveGame)
    .Property("I64", &ThisClass::I64, CPF_SaveGame)
    .Property("U64", &ThisClass::U64, CPF_SaveGame)
    .Property("F32", &ThisClass::F32, CPF_SaveGame)
    .Property("F64", &ThisClass::F64, CPF_SaveGame)
    .Property("Color", &ThisClass::Color, CPF_SaveGame)
    .Property("Plain", &ThisClass::Plain, CPF_SaveGame)
    .Property("Str", &ThisClass::Str, CPF_SaveGame)
    .Property("Text", &ThisClass::Text, CPF_SaveGame)
    .Property("Name", &ThisClass::Name, CPF_SaveGame)
    .Property("IntArray", &ThisClass::IntArray, CPF_SaveGame)
    .Property("NameSet", &ThisClass::NameSet, CPF_SaveGame)
    .Property("NameToInt", &ThisClass::NameToInt, CPF_SaveGame)
    .Property("Nested", &ThisClass::Nested, CPF_SaveGame)
    .Property("MaybeInt", &ThisClass::MaybeInt, CPF_SaveGame)
    .Property("MaybeUnset", &ThisClass::MaybeUnset, CPF_SaveGame)
    .Property("Inner", &ThisClass::Inner, CPF_SaveGame)
    .Property("InnerArray", &ThisClass::InnerArray, CPF_SaveGame)
    .Property("Instanced", &ThisClass::Instanced, CPF_SaveGame)
    .Property("EmptyInstanced", &ThisClass::EmptyInstanced, CPF_SaveGame)
    .Property("Soft", &ThisClass::Soft, CPF_SaveGame)
    .Property("SoftClass", &ThisClass::SoftClass, CPF_SaveGame)
    .Property("SubClass", &ThisClass::SubClass, CPF_SaveGame)
    .Property("Ref", &ThisClass::Ref, CPF_SaveGame)
    .Property("NullRef", &ThisClass::NullRef, CPF_SaveGame)
    .Property("DefaultRef", &ThisClass::DefaultRef, CPF_SaveGame)
    .Property("Weak", &ThisClass::Weak, CPF_SaveGame)
    .Property("List", &ThisClass::List, CPF_SaveGame)
    .Property("Unsaved", &ThisClass::Unsaved);

IMPLEMENT_CLASS(URZJsonTestKeyed)
    .Property("ColorToLabel", &ThisClass::ColorToLabel, CPF_SaveGame)
    .Property("TargetToCount", &ThisClass::TargetToCount, CPF_SaveGame)
    .Property("MaybeInner", &ThisClass::MaybeInner, CPF_SaveGame);

IMPLEMENT_CLASS(URZJsonTestInterface);
// Both properties are marked for saving although their field classes have no converter, which
// forces them onto the text fallback. OnValue is registered by name so that a delegate can be
// bound to it through reflection.
IMPLEMENT_CLASS(URZJsonTestFallback)
    .Implements<URZJsonTestInterface, IRZJsonTestInterface>()
    .Property("Interface", &ThisClass::Interface, CPF_SaveGame)
    .Property("Delegate", &ThisClass::Delegate, CPF_SaveGame)
    .Function("OnValue", &ThisClass::OnValue, FUNC_None, {"Value"});

IMPLEMENT_CLASS(URZJsonTestScopedSaveObject);

namespace RZJsonTest
{
namespace
{
// Adds the test classes to the settings' default object, which the whole process shares, so the
// change outlasts the test that triggered it.
void AdmitTestClasses()
{
    // The static initializer runs the lambda once per process; running it for every save object
    // would append the same three entries again and again.
    static const bool bDone = []
    {
        URZ_SaveSettings* Settings = URZ_SaveSettings::StaticClass()->GetDefaultObject<URZ_SaveSettings>();
        for (UClass* Class : {URZJsonTestTarget::StaticClass(), URZJsonTestKinds::StaticClass(), URZJsonTestKeyed::StaticClass()})
        {
            FSaveLoadHandlerInfo Info;
            Info.Class = Class;
            Settings->ClassesToSave.Add(Info);
        }
        // Rebuilt after the loop, so that the table takes in all three new entries.
        Settings->RebuildHandlerTable();
        return true;
    }();
    (void)bDone;
}
}

URZ_SaveSubsystem* MakeSubsystem()
{
    return NewObject<URZ_SaveSubsystem>();
}

// Without a subsystem, each call creates a new one. Objects that must resolve each other's
// references therefore have to be given the same subsystem explicitly.
URZJsonTestScopedSaveObject* MakeSaveObject(URZ_SaveSubsystem* Subsystem)
{
    AdmitTestClasses();
    URZJsonTestScopedSaveObject* SaveObject = NewObject<URZJsonTestScopedSaveObject>();
    SaveObject->SaveSubsystem = Subsystem ? Subsystem : MakeSubsystem();
    // This is the same default object that AdmitTestClasses extended, so the admitted classes
    // apply to this save object.
    SaveObject->SaveSettings = URZ_SaveSettings::StaticClass()->GetDefaultObject<URZ_SaveSettings>();
    SaveObject->SaveFileName = TEXT("TestSlot");
    SaveObject->SerializedData = MakeShared<FJsonObject>();
    return SaveObject;
}

FString ToText(const TSharedPtr<FJsonObject>& Document)
{
    FString Text;
    FJsonSerializer::Serialize(Document, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
    return Text;
}

TSharedPtr<FJsonObject> FromText(const FString& Text)
{
    TSharedPtr<FJsonObject> Document;
    FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Document);
    return Document;
}

// The reader is a separate object, so it starts without the writer's recorded layouts and has to
// take them from the document.
FRoundTrip::FRoundTrip()
{
    Subsystem = MakeSubsystem();
    Writer = MakeSaveObject(Subsystem);
    Reader = MakeSaveObject(Subsystem);
}

// Read is parsed from Text and shares no nodes with Written. A test that wants to alter what Load
// sees must therefore edit Read; changes to Written after this call have no effect on it.
void FRoundTrip::Save(const UStruct* Struct, const void* Source)
{
    Written = Writer->SerializedData;
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    Written->SetObjectField(TEXT("Record"), Record);
    FRZ_JsonUtilities::SaveStructToJson(Struct, Source, Record, Writer, CPF_SaveGame);
    // Layouts are recorded while the values are written, so this has to follow SaveStructToJson
    // and precede the conversion to text.
    Writer->StructLayoutManager.WriteToJson(Written);
    Text = ToText(Written);
    Read = FromText(Text);
}

void FRoundTrip::Load(const UStruct* Struct, void* Target)
{
    Reader->SerializedData = Read;
    // The layouts tell the reader which property stands at which position of "Data", so they are
    // read before the record. They replace those of an earlier load, which lets Load run again
    // after Read was edited.
    Reader->StructLayoutManager.LoadFromJson(Read);
    FRZ_JsonUtilities::LoadStructFromJson(Struct, Target, Record(), Reader, CPF_SaveGame);
}

void RenameLayout(const TSharedPtr<FJsonObject>& Document, const UStruct* From, const UStruct* To)
{
    const TSharedPtr<FJsonObject>& Layouts = Document->GetObjectField(TEXT("StructLayouts"));
    // Holds its own shared pointer, so the layout survives the RemoveField below. If From has no
    // layout, the document stays unchanged.
    const TSharedPtr<FJsonValue> Value = Layouts->TryGetField(From->GetPathName());
    if (!Value) return;
    Layouts->RemoveField(From->GetPathName());
    // Only the key changes; the entries and the "Data" arrays stay as written. To take effect, the
    // renaming must happen before Load reads the layouts.
    Layouts->SetField(To->GetPathName(), Value);
}
}
