#include "RZ_SaveFileWriter.h"

#include "HAL/FileManager.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveLoadObject.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <string>

namespace RZ_SaveFileWriter
{
namespace
{
std::atomic<uint64> NextSequence{1};
std::atomic<bool> bFailBeforeRename{false};

// The number of the file in place per path, and the lock under which files are put in place. Both are built before
// main so that they outlive the worker pool, whose last writes can still run while the program exits.
std::mutex CommitMutex;
std::unordered_map<std::string, uint64> CommittedSequences;
}

uint64 BeginWrite(const FString& Path)
{
    return NextSequence.fetch_add(1);
}

bool WriteAtomically(const FString& Text, const FString& Path, uint64 Sequence)
{
    IFileManager& FileManager = IFileManager::Get();
    const FString Temporary = FString::Printf(TEXT("%s.%llu.tmp"), *Path, static_cast<unsigned long long>(Sequence));
    if (!URZ_SaveLoadObject::WriteSaveDocumentFile(Text, Temporary))
    {
        FileManager.Delete(*Temporary, false, true, true);
        return false;
    }
    if (bFailBeforeRename.load())
    {
        FileManager.Delete(*Temporary, false, true, true);
        return false;
    }

    std::lock_guard<std::mutex> Lock(CommitMutex);
    uint64& Committed = CommittedSequences[std::string(*Path)];
    if (Committed > Sequence)
    {
        // A save that started later is in place already; this older one gives way.
        FileManager.Delete(*Temporary, false, true, true);
        UE_LOG(LogRZ_SaveLoad, Verbose, TEXT("A newer save of %s is in place; an older write was dropped."), *Path);
        return true;
    }
    if (!FileManager.Move(*Path, *Temporary, true))
    {
        FileManager.Delete(*Temporary, false, true, true);
        return false;
    }
    Committed = Sequence;
    return true;
}

void SetFailBeforeRenameForTesting(bool bFail)
{
    bFailBeforeRename.store(bFail);
}
}
