/*
 * Implements custom version tracking and the archive operators for names, bools and strings. Each
 * operator serves both directions, with IsLoading choosing whether the value is written or
 * replaced. Names pass through the string operator.
 */
#include "Serialization/Archive.h"

#include "Containers/StringConv.h"
#include "Containers/UnrealString.h"
#include "Logging/LogMacros.h"
#include "UObject/NameTypes.h"

namespace
{
FLogCategoryBase& LogSerialization()
{
    // A function-local static is constructed on first use, so logging does not depend on static
    // initialization order.
    static TLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Category(TEXT("LogSerialization"));
    return Category;
}
}

void FArchive::UsingCustomVersion(const FGuid& Key)
{
    // On loading, the versions already in CustomVersions are kept rather than overwritten with the
    // registered ones.
    if (IsLoading())
    {
        return;
    }
    const FCustomVersion* Registered = FCustomVersionContainer::GetRegistered().GetVersion(Key);
    if (Registered == nullptr)
    {
        UE_LOG(LogSerialization(), Error, TEXT("UsingCustomVersion: the custom version %08X-%08X-%08X-%08X is not registered"),
               Key.A, Key.B, Key.C, Key.D);
        return;
    }
    CustomVersions.SetVersion(Key, Registered->Version, Registered->GetFriendlyName());
}

int32 FArchive::CustomVer(const FGuid& Key) const
{
    const FCustomVersion* Version = CustomVersions.GetVersion(Key);
    // -1 means that no version is recorded for the key, so a check for a minimum version of 0 or
    // more fails.
    return Version ? Version->Version : -1;
}

void FArchive::SetCustomVersion(const FGuid& Key, int32 Version, const FName& FriendlyName)
{
    CustomVersions.SetVersion(Key, Version, FriendlyName);
}

FArchive& FArchive::operator<<(FName& Value)
{
    FString Text = IsLoading() ? FString() : Value.ToString();
    *this << Text;
    if (IsLoading()) Value = FName(*Text);
    return *this;
}

FArchive& operator<<(FArchive& Ar, bool& Value)
{
    // A bool takes a full 32-bit word in the archive, and any nonzero word loads as true.
    uint32 Word = Value ? 1u : 0u;
    Ar << Word;
    if (Ar.IsLoading()) Value = Word != 0;
    return Ar;
}

// The sign of the count selects the encoding, and its size includes the terminator. "ab" is stored
// as 3 and the bytes 61 62 00; a lone U+00E9 is stored as -2 and the 16-bit units 00E9 0000. An
// empty string is a count of 0 with no terminator.
FArchive& operator<<(FArchive& Ar, FString& Value)
{
    if (Ar.IsLoading())
    {
        int32 Count = 0;
        Ar << Count;
        // A count beyond what any archive holds is corrupt data.
        constexpr int32 MaxCharacters = 1 << 28;
        if (Count == 0 || Count == INT32_MIN || Count > MaxCharacters || Count < -MaxCharacters)
        {
            if (Count != 0) Ar.SetError();
            Value = FString();
            return Ar;
        }
        if (Count > 0)
        {
            std::string Bytes(static_cast<size_t>(Count), '\0');
            Ar.Serialize(Bytes.data(), Count);
            // Drops the terminator; a count of 1 therefore loads as an empty string.
            Bytes.resize(static_cast<size_t>(Count - 1));
            std::u16string Units;
            // Each byte becomes one UTF-16 unit, so a byte E9 loads as U+00E9. The cast keeps
            // bytes above 7F from being sign-extended.
            for (char Byte : Bytes) Units.push_back(static_cast<unsigned char>(Byte));
            // After a failed read the buffer may not hold the real text, so the result is empty.
            Value = Ar.IsError() ? FString() : StringConv::Utf16ToUtf8(Units);
        }
        else
        {
            std::u16string Units(static_cast<size_t>(-Count), u'\0');
            Ar.Serialize(Units.data(), static_cast<int64>(Units.size()) * 2);
            Units.resize(Units.size() - 1);
            Value = Ar.IsError() ? FString() : StringConv::Utf16ToUtf8(Units);
        }
        return Ar;
    }
    const std::u16string Units = StringConv::Utf8ToUtf16(Value);
    if (Units.empty())
    {
        int32 Zero = 0;
        Ar << Zero;
        return Ar;
    }
    bool bWide = false;
    // One unit above 7F switches the whole string to 16-bit units.
    for (char16_t Unit : Units) bWide = bWide || Unit > 0x7F;
    int32 Count = static_cast<int32>(Units.size()) + 1;
    if (bWide)
    {
        int32 Negated = -Count;
        Ar << Negated;
        for (char16_t Unit : Units)
        {
            uint16 Word = static_cast<uint16>(Unit);
            Ar << Word;
        }
        uint16 Terminator = 0;
        Ar << Terminator;
    }
    else
    {
        Ar << Count;
        std::string Bytes(Units.begin(), Units.end());
        Bytes.push_back('\0');
        Ar.Serialize(Bytes.data(), static_cast<int64>(Bytes.size()));
    }
    return Ar;
}
