/*
 * Creates one script struct per pair of object type and component type, for reflecting reference
 * properties of script classes. The pair's path names are joined, reduced to ASCII and hashed with
 * MD5 into a stable object name, under which FindOrCreate finds the schema again or builds it.
 * Each schema has the memory layout of FRZ_PersistentReference and differs from the others in name
 * and types.
 */
#include "RZ_ReferenceSchema.h"

#include "RZ_PersistentReferenceTypes.h"
#include "Containers/StringConv.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <array>
#include <cstring>
#include <string>

namespace
{
constexpr const TCHAR* SchemaPackage = TEXT("/Script/RZPersistentReferencesAS");

// Count must be from 1 to 31, because shifting a 32-bit value by 32 is undefined. The shift table
// stays between 4 and 23.
uint32 RotateLeft(uint32 Value, uint32 Count)
{
    return (Value << Count) | (Value >> (32 - Count));
}
}

FString RZ_Md5Hex(const uint8* Data, size_t Size)
{
    static constexpr uint32 Shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                                          14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                          4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    // The table is computed once, on the first call, and reused afterwards.
    static const std::array<uint32, 64> Sines = [] {
        std::array<uint32, 64> Table{};
        for (size_t I = 0; I < 64; ++I) Table[I] = static_cast<uint32>(std::fabs(std::sin(static_cast<double>(I + 1))) * 4294967296.0);
        return Table;
    }();
    std::string Message(reinterpret_cast<const char*>(Data), Size);
    const uint64 BitLength = static_cast<uint64>(Size) * 8;
    // Padding leaves 8 bytes for the length. A 3-byte input grows to 56 and then 64 bytes, one
    // block; a 56-byte input is already past 56 after the marker byte, so it grows to 120 and then
    // 128, two blocks.
    Message.push_back(static_cast<char>(0x80));
    while (Message.size() % 64 != 56) Message.push_back('\0');
    for (int32 Byte = 0; Byte < 8; ++Byte) Message.push_back(static_cast<char>((BitLength >> (8 * Byte)) & 0xFF));

    uint32 State[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    for (size_t Block = 0; Block < Message.size(); Block += 64)
    {
        uint32 Words[16];
        for (int32 I = 0; I < 16; ++I)
        {
            const auto* P = reinterpret_cast<const uint8*>(Message.data() + Block + static_cast<size_t>(I) * 4);
            // Words are put together byte by byte, low byte first, so the digest doesn't depend on
            // the machine's byte order.
            Words[I] = static_cast<uint32>(P[0]) | (static_cast<uint32>(P[1]) << 8) | (static_cast<uint32>(P[2]) << 16) | (static_cast<uint32>(P[3]) << 24);
        }
        uint32 A = State[0], B = State[1], C = State[2], D = State[3];
        for (uint32 I = 0; I < 64; ++I)
        {
            uint32 F = 0;
            uint32 G = 0;
            if (I < 16) { F = (B & C) | (~B & D); G = I; }
            else if (I < 32) { F = (D & B) | (~D & C); G = (5 * I + 1) % 16; }
            else if (I < 48) { F = B ^ C ^ D; G = (3 * I + 5) % 16; }
            else { F = C ^ (B | ~D); G = (7 * I) % 16; }
            // D is kept here because the next lines shift the registers along, and its old value
            // must end up in A.
            const uint32 Next = D;
            D = C;
            C = B;
            B = B + RotateLeft(A + F + Sines[I] + Words[G], Shifts[I]);
            A = Next;
        }
        State[0] += A;
        State[1] += B;
        State[2] += C;
        State[3] += D;
    }
    FString Hex;
    for (const uint32 Word : State)
    {
        // Prints the low byte first: a word 0x67452301 gives "01234567".
        for (int32 Byte = 0; Byte < 4; ++Byte) Hex += FString::Printf("%02x", (Word >> (8 * Byte)) & 0xFF);
    }
    return Hex;
}

// Full path names keep classes with equal short names apart, and a missing component type is
// written as "None". This text decides the schema's name, so changing its form renames every
// schema.
FString URZ_ReferenceSchema::MakeSchemaName(const UClass* ObjectType, const UClass* ComponentType)
{
    return MakeSchemaNameOfText((ObjectType ? ObjectType->GetPathName() : FString(TEXT("None"))) + TEXT("|") +
                                (ComponentType ? ComponentType->GetPathName() : FString(TEXT("None"))));
}

FString URZ_ReferenceSchema::MakeSchemaNameOfText(const FString& Text)
{
    // One byte per character: ASCII stays, every character above 127 (a malformed byte counts as
    // one character) becomes a question mark, so the digest never depends on how a text is encoded.
    std::string Bytes;
    for (const char32_t Character : StringConv::Utf8ToUtf32(Text))
    {
        Bytes.push_back(Character < 0x80 ? static_cast<char>(Character) : '?');
    }
    // The result always has 42 characters: the 10 of the prefix and 32 hex digits.
    return FString(TEXT("Reference_")) + RZ_Md5Hex(reinterpret_cast<const uint8*>(Bytes.data()), Bytes.size());
}

URZ_ReferenceSchema* URZ_ReferenceSchema::FindOrCreate(UClass* ObjectType, UClass* ComponentType)
{
    if (!ObjectType) return nullptr;
    UPackage* Package = CreatePackage(SchemaPackage);
    const FString Name = MakeSchemaName(ObjectType, ComponentType);
    URZ_ReferenceSchema* Schema = FindObject<URZ_ReferenceSchema>(Package, *Name);
    if (!Schema)
    {
        Schema = NewObject<URZ_ReferenceSchema>(Package, FName(*Name), RF_Public | RF_Standalone);
        // Id sits at offset 0. This offset, the struct operations, the size and the alignment
        // together must describe FRZ_PersistentReference, since values of that struct are read
        // through the schema.
        Schema->AddCppProperty(::TW::Reflection::CreatePropertyFor<FGuid>(Schema, FName(TEXT("Id")), 0, CPF_SaveGame | CPF_BlueprintVisible));
        Schema->SetCppStructOps(std::make_unique<::TW::Reflection::TCppStructOps<FRZ_PersistentReference>>());
        Schema->SetPropertiesSize(static_cast<int32>(sizeof(FRZ_PersistentReference)));
        Schema->SetMinAlignment(static_cast<int32>(alignof(FRZ_PersistentReference)));
        // Rooting keeps the schema from garbage collection, so later calls with the same pair find
        // the same object.
        Schema->AddToRoot();
    }
    // Set on found schemas as well as new ones, so both types always match the latest call.
    Schema->ObjectType = ObjectType;
    Schema->ComponentType = ComponentType;
    return Schema;
}

IMPLEMENT_CLASS(URZ_ReferenceSchema);
