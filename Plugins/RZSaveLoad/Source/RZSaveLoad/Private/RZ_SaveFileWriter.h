#pragma once

#include "CoreMinimal.h"

// Reads and writes save files so that a reader never meets half a file and a damaged file can be
// told from a good one.
//
// Writing: the text goes to a temporary file beside the target ("<file>.<pid>_<n>.tmp"), which is synced
// to disk and renamed over the target only when complete; the folder is synced after the rename.
// The file in place before is kept as the backup ("<file>.bak", a second name of the same bytes,
// made before the rename). Folders below the save directory are created step by step and never
// followed through links. Saves of one path are numbered when they start on the game thread; a write
// whose number is older than the file already in place does not replace it, so of two overlapping
// saves the one started last stays. Temporary files left by a write that never finished (the
// process was killed) are removed by the next save of the same file, and from the whole save
// directory the first time this process touches it.
//
// The document ends with the member "SaveChecksum": the CRC-32 (8 upper-case hexadecimal digits) of
// the document's text without that member. Files without the member (written before it existed)
// are read as they are.
namespace RZ_SaveFileWriter
{
// The number of a save of Path that starts now (game thread). Later calls answer larger numbers.
// The write is under way until WriteAtomically or WriteBytesAtomically of that number ends, or
// AbandonWrite for a save that will not write.
uint64 BeginWrite(const FString& Path);
void AbandonWrite(uint64 Sequence);
// The paths whose last write is remembered (to keep an older write from replacing a newer one). A
// path whose file is gone and that no write under way names is forgotten once the table has grown.
int32 NumTrackedPaths();
// Writes Text (encoded as save files are) to a temporary file beside Path and renames it into place,
// unless a later-started save of Path is in place already (then nothing changes and the answer is
// true). False when the file could not be written or renamed; the previous file then stays as it was.
// Any thread.
// OutError, when given, gets the cause of a failure (the system's text for it).
bool WriteAtomically(const FString& Text, const FString& Path, uint64 Sequence, FString* OutError = nullptr);
// WriteAtomically for bytes already encoded.
bool WriteBytesAtomically(const TArray<uint8>& Bytes, const FString& Path, uint64 Sequence, FString* OutError = nullptr);
// Undoes the write of Sequence to Path while it is the file in place: the file before it comes back
// (from the backup that write made), or the file goes when there was none. Used when another file of
// the same save failed, so that a save's files land together or not at all. False when the file in
// place is another write's or the previous file could not be put back.
bool RevertWrite(const FString& Path, uint64 Sequence);
// Copies the file Source to Target as a save is written: Target is replaced whole (its previous
// bytes kept as its backup), or stays as it was. A save of Target started after the copy wins.
// OutError gets the cause of a failure; OutCrc the CRC-32 of the bytes copied. With bOutDamaged, a
// source whose checksum does not match its contents is not copied (true, and *bOutDamaged set).
bool CopyAtomically(const FString& Source, const FString& Target, FString* OutError = nullptr, uint32* OutCrc = nullptr,
                    bool* bOutDamaged = nullptr);
// The CRC-32 of a file's bytes, as a save's list of its files records them.
uint32 CrcOfBytes(const TArray<uint8>& Bytes);
// Reads the file at Path (at most MaxBytes) and answers the CRC-32 of its bytes; false when it is
// missing, larger or unreadable (bOutMissing tells the first).
bool CrcOfFile(const FString& Path, int64 MaxBytes, uint32& OutCrc, bool* bOutMissing = nullptr);
// For tests: makes writes fail after their temporary file was written, before the rename, as a
// process killed at that moment would.
void SetFailBeforeRenameForTesting(bool bFail);
// For tests: makes writes of Path fail as they write their bytes, with the error Errno (ENOSPC: a
// full disk); an empty path ends it.
void SetFailWritesOfForTesting(const FString& Path, int Errno);
// For tests: a save of Path stops as a process killed just before it writes would: its file is not
// written and the files written for it stay as they are (nothing is taken back). An empty path ends it.
void SetStopBeforeWriteOfForTesting(const FString& Path);
// Whether a save of Path is to stop so (SetStopBeforeWriteOfForTesting).
bool ShouldStopBeforeWriteOf(const FString& Path);

// The name of the checksum member.
const FString& ChecksumMemberName();
// Appends the checksum member to a compact document text ("{...}").
void AppendChecksum(FString& Text);
enum class EChecksum : uint8
{
    Absent,
    Valid,
    Mismatch,
};
// Whether the text ends with a checksum member, and whether it matches the text before it. A tail
// that differs from the member's form in a few bytes only (a flipped bit in its name, its quotes or
// its digits) is a damaged checksum: Mismatch, never Absent.
EChecksum CheckChecksum(const FString& Text);

enum class EReadResult : uint8
{
    Ok,
    Missing,
    TooLarge,
    Unreadable,
};
// Reads a save file (either encoding) into Text; files above MaxBytes are not read. OutSize is the
// file's size in bytes.
EReadResult ReadSaveFile(const FString& Path, int64 MaxBytes, FString& OutText, int64& OutSize);

// Creates the folders from the save directory down to Folder, none of them a link (folders outside
// the save directory are created as they are). False when a step cannot be made or is a link.
bool MakeFolderChain(const FString& Folder);
// Whether Path itself is a symbolic link.
bool IsLink(const FString& Path);

// The backup kept beside a save file.
FString BackupPathOf(const FString& Path);
// Whether a file name is one of the writer's temporary files.
bool IsTemporaryFileName(const FString& FileName);
// Removes the temporary files below Root that no write is using (none of this process's, none of
// another process that still runs); answers how many.
int32 RemoveStaleTemporaryFiles(const FString& Root);
// RemoveStaleTemporaryFiles for the save directory, once per process (later calls return at once).
void RemoveStaleTemporaryFilesOnce();
}
