/*
 * Checks FBlake3 against an independent implementation, the b3sum command. Inputs are written to a
 * temporary folder, hashed there in one b3sum run, and the printed lines are compared in order
 * with FBlake3's output for the same bytes. Other tests need no tool: they compare the empty
 * digest with a constant and piecewise hashing with hashing in one call.
 */
#include "Hash/Blake3.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string Hex(const uint8* Bytes, size_t Length)
{
    static const char Digits[] = "0123456789abcdef";
    std::string Text;
    for (size_t I = 0; I < Length; ++I)
    {
        Text += Digits[Bytes[I] >> 4];
        Text += Digits[Bytes[I] & 15];
    }
    return Text;
}

// 251 is prime, so the pattern does not line up with 64-byte blocks or 1024-byte chunks: byte 1024
// is 20, not 0. Blocks mixed up by the hasher would therefore change the digest.
std::vector<uint8> Pattern(size_t Length)
{
    std::vector<uint8> Bytes(Length);
    for (size_t I = 0; I < Length; ++I) Bytes[I] = static_cast<uint8>(I % 251);
    return Bytes;
}

// The bytes an instance identity is derived from: namespace words and seed in little-endian order,
// then the text.
std::vector<uint8> InstanceIdentityInput(const std::string& Text)
{
    std::vector<uint8> Bytes;
    // The shifts put the low byte first on a host of either byte order: 0x182b8dd3 becomes d3 8d
    // 2b 18.
    for (const uint32 Word : {0x182b8dd3u, 0xf963477fu, 0xa57d70a3u, 0x39d922d8u})
        for (int Byte = 0; Byte < 4; ++Byte) Bytes.push_back(static_cast<uint8>(Word >> (8 * Byte)));
    Bytes.insert(Bytes.end(), 8, 0);
    Bytes.insert(Bytes.end(), Text.begin(), Text.end());
    return Bytes;
}

// What Debian's b3sum prints for each file, OutLength bytes in hex; empty when it cannot run.
std::vector<std::string> ReferenceDigests(const std::vector<std::string>& Files, size_t OutLength)
{
    std::string Command = "b3sum --no-names -l " + std::to_string(OutLength);
    for (const std::string& File : Files) Command += " '" + File + "'";
    Command += " 2>/dev/null";
    std::vector<std::string> Lines;
    FILE* Pipe = popen(Command.c_str(), "r");
    if (!Pipe) return Lines;
    // A line must fit here or fgets would split it into two entries; 131 bytes of output need 262
    // hex digits and a newline.
    char Buffer[1024];
    while (fgets(Buffer, sizeof(Buffer), Pipe))
    {
        std::string Line(Buffer);
        while (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r')) Line.pop_back();
        Lines.push_back(Line);
    }
    const int Status = pclose(Pipe);
    // A failed run may have printed some lines, so they are dropped and the caller's size check
    // fails.
    if (Status != 0) Lines.clear();
    return Lines;
}

TEST(Blake3, TheEmptyInputHasTheAlgorithmsKnownDigest)
{
    const FBlake3::FDigest Digest = FBlake3::HashBytes(nullptr, 0);
    EXPECT_EQ(Hex(Digest.data(), Digest.size()), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
}

TEST(Blake3, AgreesWithDebiansB3sumAcrossChunkAndTreeBoundaries)
{
    struct FCase
    {
        std::string Name;
        std::vector<uint8> Bytes;
    };
    std::vector<FCase> Cases;
    // The lengths sit on and beside the 64-byte block and 1024-byte chunk limits, and reach trees
    // of 31 and 100 chunks.
    for (const size_t Length : {0, 1, 63, 64, 65, 127, 128, 1023, 1024, 1025, 2048, 2049, 3072, 3073, 4096, 4097, 5120, 8192, 8193, 16384,
                                31744, 102400})
        Cases.push_back({"pattern of " + std::to_string(Length), Pattern(Length)});
    Cases.push_back({"instance identity input", InstanceIdentityInput("/Game/Maps/Valley.Valley:00000001000000020000000300000004")});

    // The process id keeps test runs at the same time out of each other's folder.
    const std::string Folder = "/tmp/tw-blake3-" + std::to_string(getpid());
    ASSERT_EQ(system(("mkdir -p '" + Folder + "'").c_str()), 0);
    std::vector<std::string> Files;
    for (size_t I = 0; I < Cases.size(); ++I)
    {
        Files.push_back(Folder + "/input" + std::to_string(I));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // b3sum opens it.
        std::ofstream(Files.back(), std::ios::binary).write(reinterpret_cast<const char*>(Cases[I].Bytes.data()), Cases[I].Bytes.size());
    }
    // 131 bytes: the digest and three blocks of extended output.
    constexpr size_t OutLength = 131;
    const std::vector<std::string> Expected = ReferenceDigests(Files, OutLength);
    // Removed before the assertion below, which would leave the test and the folder behind.
    system(("rm -rf '" + Folder + "'").c_str());
    ASSERT_EQ(Expected.size(), Cases.size()) << "b3sum must be installed (scripts/setup.sh installs it)";

    for (size_t I = 0; I < Cases.size(); ++I)
    {
        uint8 Out[OutLength];
        FBlake3 Hasher;
        Hasher.Update(Cases[I].Bytes.data(), Cases[I].Bytes.size());
        Hasher.Finalize(Out, OutLength);
        EXPECT_EQ(Hex(Out, OutLength), Expected[I]) << Cases[I].Name;
        const FBlake3::FDigest Digest = FBlake3::HashBytes(Cases[I].Bytes.data(), Cases[I].Bytes.size());
        // Extended output begins with the ordinary digest, so the first 64 hex digits are its 32
        // bytes.
        EXPECT_EQ(Hex(Digest.data(), Digest.size()), Expected[I].substr(0, 64)) << Cases[I].Name;
    }
}

TEST(Blake3, InputFedInPiecesHashesAsAWhole)
{
    const std::vector<uint8> Bytes = Pattern(9000);
    const FBlake3::FDigest Whole = FBlake3::HashBytes(Bytes.data(), Bytes.size());
    for (const size_t Piece : {1, 7, 64, 1000, 1024, 4099})
    {
        FBlake3 Hasher;
        // The last piece may be shorter: pieces of 4099 split the 9000 bytes into 4099, 4099 and
        // 802.
        for (size_t At = 0; At < Bytes.size(); At += Piece) Hasher.Update(Bytes.data() + At, std::min(Piece, Bytes.size() - At));
        EXPECT_EQ(Hasher.Finalize(), Whole) << Piece;
    }
    // Finalizing leaves the hasher able to take more input.
    FBlake3 Hasher;
    // 5000 bytes end 904 bytes into the fifth chunk, so the later Update has to resume a partial
    // chunk.
    Hasher.Update(Bytes.data(), 5000);
    const FBlake3::FDigest Early = Hasher.Finalize();
    EXPECT_EQ(Early, FBlake3::HashBytes(Bytes.data(), 5000));
    Hasher.Update(Bytes.data() + 5000, 4000);
    EXPECT_EQ(Hasher.Finalize(), Whole);
}
}
