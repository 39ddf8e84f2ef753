/*
 * Exercises the pool that JSON objects and values take their memory from, first directly and then
 * through whole documents. The direct tests allocate many blocks, keep them live together, and
 * check alignment, separate contents and reuse after freeing. The threaded test builds documents
 * on one thread and drops them on another, comparing the compact text of some with text assembled
 * by hand. MakeDocument and ExpectedText are therefore a pair: a change to the fields, their order
 * or the record count in one must be matched in the other.
 */
#include "Async/Async.h"
#include "JsonTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace JsonTest;
using TW::Json::FJsonBlockPool;

namespace
{
// Keeps the requested size beside the pointer because Free takes that size back, and the fill byte
// so that the contents can be checked later.
struct FBlock
{
    void* Memory;
    size_t Bytes;
    uint8 Pattern;
};

// A small document whose text depends on Seed, built from pooled values.
TSharedPtr<FJsonObject> MakeDocument(int32 Seed)
{
    TSharedPtr<FJsonObject> Document = TW::Json::MakeJsonShared<FJsonObject>();
    for (int32 I = 0; I < 20; ++I)
    {
        TSharedPtr<FJsonObject> Record = TW::Json::MakeJsonShared<FJsonObject>();
        Record->SetNumberField(TEXT("N"), Seed * 100 + I);
        Record->SetStringField(TEXT("S"), FString::Printf(TEXT("record %d of %d"), I, Seed));
        Record->SetBoolField(TEXT("B"), (I & 1) != 0);
        Document->SetObjectField(FString::Printf(TEXT("R%d"), I), Record);
    }
    return Document;
}

// Joins the text without the JSON writer, so a fault there cannot hide itself. For Seed 2 the
// record at I = 1 reads "R1":{"N":201,"S":"record 1 of 2","B":true}.
std::string ExpectedText(int32 Seed)
{
    std::string Text = "{";
    for (int32 I = 0; I < 20; ++I)
    {
        if (I > 0) Text += ",";
        Text += "\"R" + std::to_string(I) + "\":{\"N\":" + std::to_string(Seed * 100 + I) + ",\"S\":\"record " + std::to_string(I) +
                " of " + std::to_string(Seed) + "\",\"B\":" + ((I & 1) != 0 ? "true" : "false") + "}";
    }
    return Text + "}";
}
}

TEST(JsonBlockPool, BlocksOfEverySizeAreAlignedAndDoNotOverlap)
{
    std::vector<FBlock> Blocks;
    for (size_t Bytes = 1; Bytes <= FJsonBlockPool::MaxBlockSize; Bytes += 7)
    {
        for (int32 Copy = 0; Copy < 40; ++Copy)
        {
            // The cast wraps at 256: block 8 gets 249 and block 9 gets 280 - 256 = 24. As 31 is
            // odd, any 256 consecutive blocks get different patterns, so an overlap between
            // neighbours shows up.
            const uint8 Pattern = static_cast<uint8>(Blocks.size() * 31 + 1);
            void* Memory = FJsonBlockPool::Allocate(Bytes);
            ASSERT_NE(Memory, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Memory) % FJsonBlockPool::Granule, 0u) << Bytes;
            std::memset(Memory, Pattern, Bytes);
            Blocks.push_back({Memory, Bytes, Pattern});
        }
    }
    // Every block still holds what was written into it: no two share bytes.
    for (const FBlock& Block : Blocks)
    {
        const auto* Bytes = static_cast<const uint8*>(Block.Memory);
        for (size_t I = 0; I < Block.Bytes; ++I)
        {
            ASSERT_EQ(Bytes[I], Block.Pattern) << "block of " << Block.Bytes << " bytes, byte " << I;
        }
    }
    for (const FBlock& Block : Blocks) FJsonBlockPool::Free(Block.Memory, Block.Bytes);
}

TEST(JsonBlockPool, FreedBlocksServeTheNextDocumentInsteadOfNewMemory)
{
    if (!FJsonBlockPool::IsPooling()) GTEST_SKIP() << "blocks come from the general heap in this build";
    // More blocks than a thread keeps for itself, so that some pass through the shared depot.
    constexpr int32 Count = 30000;
    constexpr size_t Bytes = 48;
    std::vector<void*> First;
    for (int32 I = 0; I < Count; ++I) First.push_back(FJsonBlockPool::Allocate(Bytes));
    // A set drops duplicates, so equal sizes prove that no address was handed out twice while
    // still in use. Later it serves for address lookups alone; the freed blocks are not read
    // through it.
    const std::set<void*> Known(First.begin(), First.end());
    ASSERT_EQ(Known.size(), First.size());
    for (void* Block : First) FJsonBlockPool::Free(Block, Bytes);

    int32 Reused = 0;
    std::vector<void*> Second;
    for (int32 I = 0; I < Count; ++I)
    {
        Second.push_back(FJsonBlockPool::Allocate(Bytes));
        Reused += Known.contains(Second.back()) ? 1 : 0;
    }
    EXPECT_EQ(Reused, Count);
    for (void* Block : Second) FJsonBlockPool::Free(Block, Bytes);
}

TEST(JsonBlockPool, DocumentsBuiltOnOneThreadAreReleasedOnAnother)
{
    // Built on threads of their own, released here.
    std::vector<TFuture<TSharedPtr<FJsonObject>>> Built;
    for (int32 Seed = 0; Seed < 4; ++Seed)
    {
        Built.push_back(AsyncThread([Seed] { return MakeDocument(Seed); }));
    }
    for (int32 Seed = 0; Seed < 4; ++Seed)
    {
        TSharedPtr<FJsonObject> Document = Built[static_cast<size_t>(Seed)].Get();
        EXPECT_EQ(WriteCompact(Document), ExpectedText(Seed));
    }
    Built.clear();

    // Built here, released on pool workers while this thread builds more from what it has left.
    std::vector<TFuture<bool>> Released;
    for (int32 Seed = 0; Seed < 200; ++Seed)
    {
        TSharedPtr<FJsonObject> Document = MakeDocument(Seed);
        // The move leaves this thread without a reference, so the reset on the worker destroys the
        // document. A copied pointer could leave the last release to this thread.
        Released.push_back(Async(EAsyncExecution::ThreadPool, [Held = std::move(Document)]() mutable {
            Held.reset();
            return true;
        }));
    }
    for (TFuture<bool>& Done : Released) EXPECT_TRUE(Done.Get());

    // Workers building and dropping documents at the same time see only their own contents.
    std::vector<TFuture<int32>> Workers;
    for (int32 Worker = 0; Worker < 4; ++Worker)
    {
        Workers.push_back(Async(EAsyncExecution::ThreadPool, [Worker] {
            int32 Wrong = 0;
            for (int32 Round = 0; Round < 300; ++Round)
            {
                // Rounds stay below 1000, so no two workers share a seed: worker 1 uses 1000 to
                // 1299. Text leaking from another worker's document would therefore count as
                // wrong.
                const int32 Seed = Worker * 1000 + Round;
                Wrong += WriteCompact(MakeDocument(Seed)) == ExpectedText(Seed) ? 0 : 1;
            }
            return Wrong;
        }));
    }
    for (TFuture<int32>& Worker : Workers) EXPECT_EQ(Worker.Get(), 0);
}
