// libFuzzer target over the save document reader: the JSON text is parsed, its struct layouts are
// read, and every record in it is read into a fixture object holding every kind of saved property.
// A file from disk is outside input: whatever it holds, reading it must neither crash nor hang.
//
// With TW_FUZZ_WRITE_SEED=<file> in the environment, the target first writes a well-formed
// document of the fixture there (scripts/fuzz.sh seeds the corpus with it).

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Logging/LogCategoryRegistry.h"
#include "Logging/LogMacros.h"
#include "Misc/FileHelper.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "RZ_JsonUtilities.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "Serialization/JsonSerializer.h"
#include "StructUtils/InstancedStruct.h"
#include "Templates/SubclassOf.h"
#include "UObject/ReflectionBuilder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// The values run 0, 1, 7, so the numbers 2 to 6 fit the underlying byte but have no enumerator,
// and a document can hold them as well as the named ones.
enum class ERZFuzzKind : uint8
{
    First,
    Second,
    Last = 7,
};
DECLARE_ENUM(ERZFuzzKind)

struct FRZFuzzInner
{
    DECLARE_STRUCT(FRZFuzzInner)
    int32 Number = 0;
    FString Label;
    TArray<FName> Tags;
};

struct FRZFuzzItem : FFastArraySerializerItem
{
    DECLARE_STRUCT(FRZFuzzItem)
    int32 Count = 0;
};

struct FRZFuzzList : FFastArraySerializer
{
    DECLARE_STRUCT(FRZFuzzList)
    TArray<FRZFuzzItem> Items;
};

class URZFuzzTarget : public UObject
{
    DECLARE_CLASS(URZFuzzTarget, UObject)
public:
    int32 Value = 0;
};

// A field takes part in saving and loading only through its CPF_SaveGame entry in the
// IMPLEMENT_CLASS block below, so a new kind of property needs both a member here and a line
// there.
class URZFuzzFixture : public UObject
{
    DECLARE_CLASS(URZFuzzFixture, UObject)
public:
    bool bFlag = false;
    // Only the bit 0x04 is registered, under the name bBit. A value of 0x04 therefore stands for
    // true and 0x03 for false, and the other bits belong to no property.
    uint8 Bits = 0;
    int8 I8 = 0;
    uint16 U16 = 0;
    int32 I32 = 0;
    int64 I64 = 0;
    uint64 U64 = 0;
    float F32 = 0.f;
    double F64 = 0.0;
    ERZFuzzKind Kind = ERZFuzzKind::First;
    // Holds the same enum as Kind, but through the byte wrapper, which gives the property a
    // different declared type.
    TEnumAsByte<ERZFuzzKind> KindByte = ERZFuzzKind::First;
    FString Str;
    FText Text;
    FName Name;
    TArray<int32> IntArray;
    TArray<TArray<FString>> NestedArray;
    TSet<FName> NameSet;
    TSet<int32> IntSet;
    TMap<FName, FRZFuzzInner> Records;
    // An entry can be present with an unset value, which is a different state from having no entry
    // for that key.
    TMap<int32, TOptional<int32>> OptionalMap;
    TOptional<FRZFuzzInner> MaybeInner;
    FRZFuzzInner Inner;
    TArray<FRZFuzzInner> InnerArray;
    FInstancedStruct Instanced;
    TSoftObjectPtr<UObject> Soft;
    TSoftClassPtr<UObject> SoftClass;
    TSubclassOf<URZFuzzTarget> SubClass;
    TObjectPtr<URZFuzzTarget> Ref;
    TWeakObjectPtr<UObject> Weak;
    FRZFuzzList List;
    // A plain C array registered as one property with two elements, unlike the TArray members,
    // whose length comes from the data.
    int32 Fixed[2] = {0, 0};
};

IMPLEMENT_ENUM(ERZFuzzKind).Value("First", ERZFuzzKind::First).Value("Second", ERZFuzzKind::Second).Value("Last", ERZFuzzKind::Last);
IMPLEMENT_STRUCT(FRZFuzzInner)
    .Property("Number", &ThisStruct::Number, CPF_SaveGame)
    .Property("Label", &ThisStruct::Label, CPF_SaveGame)
    .Property("Tags", &ThisStruct::Tags, CPF_SaveGame);
IMPLEMENT_STRUCT(FRZFuzzItem).Super<FFastArraySerializerItem>().Property("Count", &ThisStruct::Count, CPF_SaveGame);
IMPLEMENT_STRUCT(FRZFuzzList).Super<FFastArraySerializer>().Property("Items", &ThisStruct::Items, CPF_SaveGame);
IMPLEMENT_CLASS(URZFuzzTarget).Property("Value", &ThisClass::Value, CPF_SaveGame);
// The strings are the property names used by reflection, and the member pointers tie each one to
// its storage. The seed is written and the input is read through this one list.
IMPLEMENT_CLASS(URZFuzzFixture)
    .Property("bFlag", &ThisClass::bFlag, CPF_SaveGame)
    .BitProperty("bBit", &ThisClass::Bits, 0x04, CPF_SaveGame)
    .Property("I8", &ThisClass::I8, CPF_SaveGame)
    .Property("U16", &ThisClass::U16, CPF_SaveGame)
    .Property("I32", &ThisClass::I32, CPF_SaveGame)
    .Property("I64", &ThisClass::I64, CPF_SaveGame)
    .Property("U64", &ThisClass::U64, CPF_SaveGame)
    .Property("F32", &ThisClass::F32, CPF_SaveGame)
    .Property("F64", &ThisClass::F64, CPF_SaveGame)
    .Property("Kind", &ThisClass::Kind, CPF_SaveGame)
    .Property("KindByte", &ThisClass::KindByte, CPF_SaveGame)
    .Property("Str", &ThisClass::Str, CPF_SaveGame)
    .Property("Text", &ThisClass::Text, CPF_SaveGame)
    .Property("Name", &ThisClass::Name, CPF_SaveGame)
    .Property("IntArray", &ThisClass::IntArray, CPF_SaveGame)
    .Property("NestedArray", &ThisClass::NestedArray, CPF_SaveGame)
    .Property("NameSet", &ThisClass::NameSet, CPF_SaveGame)
    .Property("IntSet", &ThisClass::IntSet, CPF_SaveGame)
    .Property("Records", &ThisClass::Records, CPF_SaveGame)
    .Property("OptionalMap", &ThisClass::OptionalMap, CPF_SaveGame)
    .Property("MaybeInner", &ThisClass::MaybeInner, CPF_SaveGame)
    .Property("Inner", &ThisClass::Inner, CPF_SaveGame)
    .Property("InnerArray", &ThisClass::InnerArray, CPF_SaveGame)
    .Property("Instanced", &ThisClass::Instanced, CPF_SaveGame)
    .Property("Soft", &ThisClass::Soft, CPF_SaveGame)
    .Property("SoftClass", &ThisClass::SoftClass, CPF_SaveGame)
    .Property("SubClass", &ThisClass::SubClass, CPF_SaveGame)
    .Property("Ref", &ThisClass::Ref, CPF_SaveGame)
    .Property("Weak", &ThisClass::Weak, CPF_SaveGame)
    .Property("List", &ThisClass::List, CPF_SaveGame)
    .Property("Fixed", &ThisClass::Fixed, CPF_SaveGame);

namespace
{
// State shared by all inputs of the process. It is built once and kept, so what a run changes in
// the subsystem is still there for the next run.
struct FFuzzWorld
{
    URZ_SaveSubsystem* Subsystem = nullptr;
    URZ_SaveLoadObject* Writer = nullptr;
    URZFuzzTarget* Target = nullptr;

    FFuzzWorld()
    {
        Subsystem = NewObject<URZ_SaveSubsystem>();
        // The garbage collector does not see the raw pointers in this struct. Without the root
        // flag, the periodic CollectGarbage call below could free the subsystem and the target
        // while later runs still use them.
        Subsystem->AddToRoot();
        Target = NewObject<URZFuzzTarget>();
        Target->AddToRoot();
        // The target gets its guid before any document is written or read. Each save object made
        // below uses this same subsystem, and so the same guid.
        Subsystem->FindOrAddGuidByObject(Target);
    }

    // Each caller gets a new object, so the document and struct layouts of one input do not reach
    // the next. The result is not rooted and must not be kept past a garbage collection.
    URZ_SaveLoadObject* MakeSaveObject() const
    {
        URZ_SaveLoadObject* SaveObject = NewObject<URZ_SaveLoadObject>();
        SaveObject->SaveSubsystem = Subsystem;
        SaveObject->SaveFileName = TEXT("FuzzSlot");
        return SaveObject;
    }
};

FFuzzWorld& World()
{
    static FFuzzWorld Instance;
    return Instance;
}

// Builds a document in the shape that LLVMFuzzerTestOneInput walks: a top-level object with a
// fixture record under a guid-like key, and the struct layouts beside it. Most fields get a value
// other than their default, so that mutation starts from real content.
void WriteSeed(const char* Path)
{
    URZFuzzFixture* Fixture = NewObject<URZFuzzFixture>();
    Fixture->I32 = 7;
    // All 64 bits set, 18446744073709551615. A double cannot hold this exactly, so the value shows
    // whether the number keeps its full width in the text.
    Fixture->U64 = ~0ull;
    Fixture->Kind = ERZFuzzKind::Last;
    Fixture->Str = TEXT("seed");
    Fixture->IntArray = {1, 2, 3};
    Fixture->NestedArray = {{TEXT("a")}, {TEXT("b"), TEXT("c")}};
    Fixture->NameSet = {FName(TEXT("A"))};
    Fixture->IntSet = {4, 5};
    Fixture->Records.Add(TEXT("R"), FRZFuzzInner{1, TEXT("L"), {TEXT("T")}});
    Fixture->OptionalMap.Add(3, TOptional<int32>(4));
    Fixture->MaybeInner = FRZFuzzInner{2, TEXT("M"), {}};
    Fixture->InnerArray = {FRZFuzzInner{3, TEXT("N"), {}}};
    Fixture->Instanced.InitializeAs(FRZFuzzInner{4, TEXT("I"), {}});
    Fixture->SubClass = URZFuzzTarget::StaticClass();
    Fixture->Ref = World().Target;
    Fixture->List.Items.SetNum(2);
    // Leaves the array as {0, 3}, one default element and one changed element.
    Fixture->Fixed[1] = 3;

    URZ_SaveLoadObject* Writer = World().MakeSaveObject();
    Writer->SerializedData = MakeShared<FJsonObject>();
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    // The record is attached while still empty. Document and local pointer share one object, so
    // what SaveStructToJson adds next appears in the document.
    Writer->SerializedData->SetObjectField(TEXT("0123456789ABCDEF0123456789ABCDEF"), Record);
    FRZ_JsonUtilities::SaveStructToJson(URZFuzzFixture::StaticClass(), Fixture, Record, Writer, CPF_SaveGame);
    // The layouts go into the same top-level object as the record, because LoadFromJson is given
    // that whole object when reading.
    Writer->StructLayoutManager.WriteToJson(Writer->SerializedData);
    FString Text;
    FJsonSerializer::Serialize(Writer->SerializedData, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
    FFileHelper::SaveStringToFile(Text, UTF8_TO_TCHAR(Path));
}
}

// libFuzzer calls this once before the first input. Log levels are lowered first, so that building
// the world and writing the seed are quiet too.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Messages are part of the behaviour, not of the fuzzer's output.
    FLogCategoryRegistry::Get().SetVerbosityByName(TEXT("LogRZ_SaveLoad"), ELogVerbosity::Fatal);
    FLogCategoryRegistry::Get().SetVerbosityByName(TEXT("LogJson"), ELogVerbosity::Fatal);
    // Builds the shared world now, so that its cost does not fall on the first input.
    World();
    if (const char* SeedPath = std::getenv("TW_FUZZ_WRITE_SEED")) WriteSeed(SeedPath);
    return 0;
}

// Treats the input as one whole document. Text that does not parse is dropped early; the return
// value is 0 in either case, which lets libFuzzer judge the input by its coverage alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // The shift binds tighter than the comparison, so the limit is 1048576 bytes, and an input of
    // exactly that size is still read.
    if (Size > 1 << 20) return 0;
    // The length is passed explicitly because the input has no terminating zero and may contain
    // zero bytes of its own.
    const FString Text(std::string(reinterpret_cast<const char*>(Data), Size));
    TSharedPtr<FJsonObject> Document;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Document) || !Document) return 0;

    URZ_SaveLoadObject* Reader = World().MakeSaveObject();
    Reader->SerializedData = Document;
    // Must come before the loop, since the records are read with this Reader and its layouts.
    Reader->StructLayoutManager.LoadFromJson(Document);
    // The key is not looked at, so each top-level object is tried as a record, whatever it was
    // written as.
    for (const auto& [Name, Value] : Document->Values)
    {
        const TSharedPtr<FJsonObject>* Record = nullptr;
        // Entries that are not objects are skipped. For {"a": 1, "b": {}} only b gets a fixture.
        if (!Value || !Value->TryGetObject(Record) || !Record) continue;
        // A new fixture for each record, so that no value left by an earlier record hides what
        // this one does.
        URZFuzzFixture* Fixture = NewObject<URZFuzzFixture>();
        FRZ_JsonUtilities::LoadStructFromJson(URZFuzzFixture::StaticClass(), Fixture, *Record, Reader, CPF_SaveGame);
        // A struct read on its own, as handlers do with their records.
        FRZFuzzInner Inner;
        FRZ_JsonUtilities::LoadStructFromJson(FRZFuzzInner::StaticStruct(), &Inner, *Record, Reader, CPF_SaveGame);
        // Marking only makes the object collectable; its memory stays until CollectGarbage runs.
        Fixture->MarkAsGarbage();
    }
    Reader->MarkAsGarbage();
    static int32 Runs = 0;
    // Collects on runs 512, 1024 and so on, which bounds memory without paying for a collection on
    // each input. Inputs that returned early are not counted.
    if (++Runs % 512 == 0) CollectGarbage();
    return 0;
}
