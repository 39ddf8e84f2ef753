/*
 * Loads and saves whole files as raw bytes, text or lines. Text being loaded passes through
 * BufferToString, which picks the encoding from a byte order mark and yields UTF-8. Text being
 * saved passes through EncodeString, and both kinds of save end in WriteAllBytes, which moves a
 * finished temporary file into place. Failures show as a false return, and saving also logs a
 * warning.
 */
#include "Misc/FileHelper.h"

#include "Containers/StringConv.h"
#include "Logging/LogMacros.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogFileHelper, Log, All);

namespace
{
bool ReadAllBytes(const TCHAR* Filename, std::string& Out)
{
    if (!Filename || !*Filename) return false;
    std::error_code Error;
    // Rules out folders, which a file stream can open on Linux although they cannot be read as
    // files.
    if (!std::filesystem::is_regular_file(Filename, Error)) return false;
    std::ifstream Stream(Filename, std::ios::binary);
    if (!Stream) return false;
    Out.assign(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
    return !Stream.bad();
}

// Writes next to the target and renames over it, so that a failed write never leaves a cut file.
bool WriteAllBytes(const TCHAR* Filename, const char* Data, size_t Size)
{
    if (!Filename || !*Filename)
    {
        UE_LOG(LogFileHelper, Warning, TEXT("Cannot save to an empty file name."));
        return false;
    }
    static std::atomic<uint32> Counter{0};
    const std::filesystem::path Target(Filename);
    std::error_code Error;
    // The error is not examined here, since a folder that could not be made shows up when the
    // temporary file fails to open.
    if (Target.has_parent_path()) std::filesystem::create_directories(Target.parent_path(), Error);
    if (std::filesystem::is_directory(Target, Error))
    {
        UE_LOG(LogFileHelper, Warning, TEXT("Cannot save '%s': it is a folder."), Filename);
        return false;
    }
    // The process id and the counter keep the names apart when several processes or threads save
    // the same target. Staying in the target's folder keeps the rename within one file system,
    // where it replaces the old file in one step.
    const std::string Temporary = std::string(Filename) + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(Counter.fetch_add(1));
    {
        // The enclosing block ends the stream's life, so the file is closed before it is renamed.
        std::ofstream Stream(Temporary, std::ios::binary | std::ios::trunc);
        if (!Stream)
        {
            UE_LOG(LogFileHelper, Warning, TEXT("Cannot open '%s' for writing."), Filename);
            return false;
        }
        Stream.write(Data, static_cast<std::streamsize>(Size));
        // Brings out errors of buffered data now, while they can still be reported. The destructor
        // would swallow them.
        Stream.flush();
        if (!Stream)
        {
            Stream.close();
            std::filesystem::remove(Temporary, Error);
            UE_LOG(LogFileHelper, Warning, TEXT("Writing '%s' failed."), Filename);
            return false;
        }
    }
    std::filesystem::rename(Temporary, Target, Error);
    if (Error)
    {
        // A second error code keeps the rename's message for the log line below.
        std::error_code Ignored;
        std::filesystem::remove(Temporary, Ignored);
        UE_LOG(LogFileHelper, Warning, TEXT("Cannot replace '%s': %s"), Filename, Error.message().c_str());
        return false;
    }
    return true;
}

void AppendUtf16(TArray<uint8>& Out, const FString& Text, bool bBigEndian)
{
    // Splitting by arithmetic makes the output independent of the host's byte order. U+20AC
    // becomes AC 20, or 20 AC in big-endian order. A character above U+FFFF arrives as two units.
    for (char16_t Unit : StringConv::Utf8ToUtf16(Text))
    {
        const uint8 Low = static_cast<uint8>(Unit & 0xFF);
        const uint8 High = static_cast<uint8>(Unit >> 8);
        Out.Add(bBigEndian ? High : Low);
        Out.Add(bBigEndian ? Low : High);
    }
}
}

// Result is cleared first, so a null or empty buffer gives an empty string. The bytes FF FE 41 00
// read as "A", and data without a mark is taken as UTF-8.
void FFileHelper::BufferToString(FString& Result, const uint8* Buffer, int32 Size)
{
    Result.Empty();
    if (!Buffer || Size <= 0) return;
    const bool bLittle = Size >= 2 && Buffer[0] == 0xFF && Buffer[1] == 0xFE;
    const bool bBig = Size >= 2 && Buffer[0] == 0xFE && Buffer[1] == 0xFF;
    if (bLittle || bBig)
    {
        std::u16string Units;
        Units.reserve(static_cast<size_t>(Size / 2));
        int32 Index = 2;
        for (; Index + 1 < Size; Index += 2)
        {
            const uint16 First = Buffer[Index];
            const uint16 Second = Buffer[Index + 1];
            Units += static_cast<char16_t>(bLittle ? (First | (Second << 8)) : ((First << 8) | Second));
        }
        // An odd trailing byte is half a character.
        if (Index < Size) Units += static_cast<char16_t>(0xFFFD);
        Result = StringConv::Utf16ToUtf8(Units);
        return;
    }
    int32 Start = 0;
    // Without this skip the mark would stay in the text as an invisible first character.
    if (Size >= 3 && Buffer[0] == 0xEF && Buffer[1] == 0xBB && Buffer[2] == 0xBF) Start = 3;
    const FString Raw(reinterpret_cast<const char*>(Buffer) + Start, Size - Start);
    // Re-encoding turns bytes that are not UTF-8 into U+FFFD.
    Result = StringConv::Utf32ToUtf8(StringConv::Utf8ToUtf32(Raw));
}

bool FFileHelper::LoadFileToString(FString& Result, const TCHAR* Filename)
{
    std::string Bytes;
    if (!ReadAllBytes(Filename, Bytes)) return false;
    BufferToString(Result, reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
    return true;
}

// Splits at "\n" and drops one "\r" before it. "a\r\n\r\nb\n" gives "a", "" and "b": inner empty
// lines count, but the final newline adds no further line.
bool FFileHelper::LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename)
{
    FString Text;
    if (!LoadFileToString(Text, Filename)) return false;
    Result.Reset();
    const std::string& S = Text.ToStdString();
    size_t Start = 0;
    while (Start < S.size())
    {
        size_t End = S.find('\n', Start);
        if (End == std::string::npos) End = S.size();
        size_t LineEnd = End;
        // Comparing with Start first keeps an empty line at the beginning of the text from reading
        // index -1.
        if (LineEnd > Start && S[LineEnd - 1] == '\r') --LineEnd;
        Result.Add(FString(S.substr(Start, LineEnd - Start)));
        Start = End + 1;
    }
    return true;
}

bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename)
{
    std::string Bytes;
    if (!ReadAllBytes(Filename, Bytes)) return false;
    // Cleared only after the read succeeded, so a failed load leaves the caller's array as it was.
    Result.Reset();
    Result.Append(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
    return true;
}

TArray<uint8> FFileHelper::EncodeString(const FString& String, EEncodingOptions EncodingOptions)
{
    TArray<uint8> Out;
    const std::string& Bytes = String.ToStdString();
    if (EncodingOptions == EEncodingOptions::AutoDetect)
    {
        // Plain ASCII needs no mark, as its bytes are already valid UTF-8. Other text becomes
        // little-endian UTF-16 with a mark that BufferToString recognises.
        EncodingOptions = StringConv::HasNonAscii(String) ? EEncodingOptions::ForceUnicode : EEncodingOptions::ForceUTF8WithoutBOM;
    }
    switch (EncodingOptions)
    {
    case EEncodingOptions::ForceUnicode:
        Out.Add(0xFF);
        Out.Add(0xFE);
        AppendUtf16(Out, String, false);
        break;
    case EEncodingOptions::ForceAnsi:
        // One byte for each code point: U+00E9 becomes E9, while U+20AC does not fit and becomes
        // '?'. No mark is written, so BufferToString would take a lone E9 for broken UTF-8 and
        // return U+FFFD.
        for (char32_t Cp : StringConv::Utf8ToUtf32(String)) Out.Add(Cp <= 0xFF ? static_cast<uint8>(Cp) : static_cast<uint8>('?'));
        break;
    case EEncodingOptions::ForceUTF8:
        Out.Add(0xEF);
        Out.Add(0xBB);
        Out.Add(0xBF);
        Out.Append(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
        break;
    case EEncodingOptions::ForceUTF8WithoutBOM:
    default:
        Out.Append(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
        break;
    }
    return Out;
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename, EEncodingOptions EncodingOptions)
{
    const TArray<uint8> Bytes = EncodeString(String, EncodingOptions);
    return WriteAllBytes(Filename, reinterpret_cast<const char*>(Bytes.GetData()), static_cast<size_t>(Bytes.Num()));
}

// The last line gets a newline too, which LoadFileToStringArray does not turn into an extra line.
// A line that contains a newline comes back as two.
bool FFileHelper::SaveStringArrayToFile(const TArray<FString>& Lines, const TCHAR* Filename, EEncodingOptions EncodingOptions)
{
    FString Joined;
    for (const FString& Line : Lines)
    {
        Joined += Line;
        Joined += "\n";
    }
    return SaveStringToFile(Joined, Filename, EncodingOptions);
}

bool FFileHelper::SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename)
{
    return WriteAllBytes(Filename, reinterpret_cast<const char*>(Array.GetData()), static_cast<size_t>(Array.Num()));
}
