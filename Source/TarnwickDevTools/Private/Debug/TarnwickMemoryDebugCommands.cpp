/*
 * Writes the paths of the loaded assets to a new collection file in the project's saved directory.
 * DumpLoadedAssetsToCollection gathers the paths, builds a name from local time, map and optional
 * suffix, and hands both to WriteCollection, which finds a free name and saves. The text is
 * reduced to ASCII on the way, which lets it be written one byte per character. An empty string
 * from WriteCollection means that no file was written.
 */
#include "Debug/TarnwickMemoryDebugCommands.h"

#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "TarnwickGameLog.h"

#include <ctime>
#include <filesystem>
#include <random>

namespace TarnwickMemoryDebug
{
// For 9, 5, 7, map "Harbour" and suffix "before" the result is
// "_LoadedAssets_090507_Harbour_before". A null suffix ends the name after the map.
FString MakeCollectionBaseName(int32 Hour, int32 Minute, int32 Second, const FString& MapName, const FString* Suffix)
{
    const FString Time = FString::Printf("%02d%02d%02d", Hour, Minute, Second);
    const FString SuffixPart = Suffix ? FString("_") + *Suffix : FString();
    return FString::Printf("_LoadedAssets_%s_%s%s", *Time, *MapName, *SuffixPart);
}

namespace
{
// Each character (UTF-8 sequence) below 128 as it is, any other as one '?'.
void AppendAscii(FString& Out, const FString& Text)
{
    const std::string& Bytes = Text.ToStdString();
    for (size_t Index = 0; Index < Bytes.size(); ++Index)
    {
        // The unsigned cast matters because char may be signed, which would make bytes from 0x80
        // up negative and pass the test below. A two-byte character such as C3 A9 gives one '?':
        // C3 is a lead byte, and A9 matches the continuation pattern and is dropped.
        const unsigned char Byte = static_cast<unsigned char>(Bytes[Index]);
        if (Byte < 0x80)
        {
            Out.AppendChar(static_cast<char>(Byte));
        }
        else if ((Byte & 0xC0) != 0x80)
        {
            // The lead byte of a multi-byte character (or a stray byte) stands for one character.
            Out.AppendChar('?');
        }
    }
}

FString MakeRandomGuidText()
{
    std::random_device Device;
    std::mt19937 Generator(Device());
    std::uniform_int_distribution<uint32> Word;
    const uint32 A = Word(Generator), B = Word(Generator), C = Word(Generator), D = Word(Generator);
    // Spreads four 32-bit words over the 8-4-4-4-12 layout. B fills the second and third groups,
    // so 0x1234ABCD prints as "1234-ABCD"; C fills the fourth group and starts the fifth, and D
    // completes it.
    return FString::Printf("%08X-%04X-%04X-%04X-%04X%08X", A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
}
}

FString MakeCollectionText(const TArray<FString>& ObjectPaths, const FString& GuidText)
{
    FString Text;
    Text += "FileVersion:2\r\n";
    Text += "Type:Static\r\n";
    Text += "Guid:";
    AppendAscii(Text, GuidText);
    Text += "\r\n";
    // The blank line separates the header from the object paths.
    Text += "\r\n";
    for (const FString& Path : ObjectPaths)
    {
        AppendAscii(Text, Path);
        Text += "\r\n";
    }
    return Text;
}

FString FilterSuffix(const FString& Typed)
{
    FString Kept;
    for (const char Character : Typed.ToStdString())
    {
        // Checked before each character, so the result never exceeds MaxSuffixLength.
        if (Kept.Len() >= MaxSuffixLength) break;
        // Works on bytes: those of a multi-byte character fall outside all the ranges and vanish.
        // Dots, slashes and spaces go too, so "a b/../c-1" becomes "abc-1".
        const bool bPlain = (Character >= 'A' && Character <= 'Z') || (Character >= 'a' && Character <= 'z') ||
                            (Character >= '0' && Character <= '9') || Character == '_' || Character == '-';
        if (bPlain) Kept.AppendChar(Character);
    }
    return Kept;
}

FString GetSnapshotDirectory()
{
    return FPaths::Combine(FPaths::ProjectSavedDir(), FString("Profiling"), FString("AssetSnapshots"));
}

namespace
{
// Whether the file lies directly in the folder, once both are made absolute and normal.
bool IsDirectlyIn(const std::filesystem::path& File, const std::filesystem::path& Folder)
{
    std::filesystem::path Parent = std::filesystem::absolute(Folder).lexically_normal();
    // A folder written with a trailing slash has no file name part after normalising. Taking its
    // parent path removes the slash, without which the comparison below would fail.
    if (!Parent.has_filename()) Parent = Parent.parent_path();
    const std::filesystem::path Normal = std::filesystem::absolute(File).lexically_normal();
    return Normal.has_filename() && Normal.parent_path() == Parent;
}
}

FString WriteCollection(const FString& BaseName, const TArray<FString>& ObjectPaths)
{
    const FString Directory = GetSnapshotDirectory();
    std::error_code Error;
    // The error_code overload does not throw.
    std::filesystem::create_directories(std::filesystem::path(Directory.ToStdString()), Error);
    // A snapshot never replaces an earlier one: the first free name of "<base>", "<base>_2", ...
    FString Path = Directory + "/" + BaseName + ".collection";
    // Each try starts again from BaseName, giving "_2", then "_3", not "_2_3". If exists reports
    // an error it returns false, which ends the search.
    for (int32 Number = 2; std::filesystem::exists(std::filesystem::path(Path.ToStdString()), Error); ++Number)
    {
        Path = Directory + "/" + BaseName + FString::Printf(TEXT("_%d"), Number) + ".collection";
    }
    // The map name enters the file name unfiltered, so the finished path is tested: a name
    // containing "../" would resolve outside the snapshot directory, and nothing is written.
    if (!IsDirectlyIn(std::filesystem::path(Path.ToStdString()), std::filesystem::path(Directory.ToStdString()))) return FString();
    const FString Text = MakeCollectionText(ObjectPaths, MakeRandomGuidText());
    TArray<uint8> Bytes;
    // MakeCollectionText yields only ASCII, so the byte count equals the character count and the
    // loop can copy by index.
    Bytes.Reserve(Text.NumBytes());
    for (int32 Index = 0; Index < Text.NumBytes(); ++Index)
    {
        Bytes.Add(static_cast<uint8>(Text[Index]));
    }
    if (!FFileHelper::SaveArrayToFile(Bytes, *Path))
    {
        return FString();
    }
    return FPaths::ConvertRelativePathToFull(Path);
}

void DumpLoadedAssetsToCollection(const TArray<FString>& Args, UWorld* World)
{
    TArray<FString> Paths = GatherLoadedAssetPaths();

    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    const FString MapName = World != nullptr ? World->GetMapName() : FString();
    // The suffix is typed by a user: only its plain characters go into the file name.
    const FString Suffix = Args.Num() > 0 ? FilterSuffix(Args[0]) : FString();
    // A suffix that loses all its characters in FilterSuffix counts as absent: "///" passes null,
    // so no trailing underscore is left.
    const FString BaseName = MakeCollectionBaseName(Local.tm_hour, Local.tm_min, Local.tm_sec, MapName, Suffix.IsEmpty() ? nullptr : &Suffix);
    const FString Written = WriteCollection(BaseName, Paths);
    if (Written.IsEmpty())
    {
        UE_LOG(LogTarnwick, Error, TEXT("Could not write the collection of loaded assets %s.collection in %s"), *BaseName, *GetSnapshotDirectory());
        return;
    }
    UE_LOG(LogTarnwick, Warning, TEXT("Wrote collection of loaded assets to %s"), *Written);
}

namespace
{
FAutoConsoleCommandWithWorldAndArgs GObjListToCollectionCommand(
    TEXT("TW.ObjListToCollection"), TEXT("Spits out a collection that contains the current object list"),
    FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&DumpLoadedAssetsToCollection), ECVF_Default);
}
}
