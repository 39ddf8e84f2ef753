/*
 * Checks the MD5 hasher against known digests, against the system's md5sum on generated files, and
 * against itself when the input arrives in pieces. The helpers produce repeatable input bytes and
 * turn both sides into the same lowercase hex text, so digests compare as strings.
 */
#include "Hash/Md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string Hex(const FMd5::FDigest& Digest)
{
    static const char Digits[] = "0123456789abcdef";
    std::string Text;
    for (const uint8 Byte : Digest)
    {
        // The high half comes first and each byte gives two digits, so 0x0c becomes "0c" and the
        // length is 32.
        Text += Digits[Byte >> 4];
        Text += Digits[Byte & 15];
    }
    return Text;
}

// The bytes depend on the length alone, so a test can rebuild a file's content after deleting the
// file.
std::vector<uint8> Pattern(size_t Length)
{
    std::vector<uint8> Bytes(Length);
    for (size_t I = 0; I < Length; ++I) Bytes[I] = static_cast<uint8>((I * 7 + 3) % 253);
    return Bytes;
}

// What md5sum prints for each file; empty when it cannot run.
std::vector<std::string> ReferenceDigests(const std::vector<std::string>& Files)
{
    std::string Command = "md5sum";
    for (const std::string& File : Files) Command += " '" + File + "'";
    Command += " 2>/dev/null";
    std::vector<std::string> Lines;
    FILE* Pipe = popen(Command.c_str(), "r");
    if (!Pipe) return Lines;
    char Buffer[1024];
    while (fgets(Buffer, sizeof(Buffer), Pipe)) Lines.push_back(std::string(Buffer).substr(0, 32));
    // A nonzero exit may mean that some files were not read. Dropping all lines keeps the rest
    // from being matched to the wrong input.
    if (pclose(Pipe) != 0) Lines.clear();
    return Lines;
}
}

TEST(Md5, KnownDigestsOfTheDescriptionsTestSuite)
{
    const std::pair<std::string, std::string> Cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [Text, Expected] : Cases) EXPECT_EQ(Hex(FMd5::HashBytes(Text.data(), Text.size())), Expected) << Text;
}

TEST(Md5, AgreesWithMd5sumAcrossPaddingBoundaries)
{
    // Padding takes at least 9 bytes, a marker and a 64-bit length, so 55 bytes still fit one
    // 64-byte block and 56 need a second. 119 and 120 repeat this one block later.
    const std::vector<size_t> Lengths = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 1000, 4096, 65537};
    const std::string Folder = "/tmp/tw-md5-" + std::to_string(getpid());
    ASSERT_EQ(system(("mkdir -p '" + Folder + "'").c_str()), 0);
    std::vector<std::string> Files;
    for (const size_t Length : Lengths)
    {
        Files.push_back(Folder + "/input" + std::to_string(Length));
        const std::vector<uint8> Bytes = Pattern(Length);
        // The temporary stream closes at the end of this statement, so the data is on file before
        // md5sum reads it.
        std::ofstream(Files.back(), std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    }
    const std::vector<std::string> Expected = ReferenceDigests(Files);
    system(("rm -rf '" + Folder + "'").c_str());
    // This must stop the test, since the loop below indexes Expected by position. The folder is
    // already gone by then.
    ASSERT_EQ(Expected.size(), Lengths.size()) << "md5sum (coreutils) must be installed";
    for (size_t I = 0; I < Lengths.size(); ++I)
    {
        const std::vector<uint8> Bytes = Pattern(Lengths[I]);
        EXPECT_EQ(Hex(FMd5::HashBytes(Bytes.data(), Bytes.size())), Expected[I]) << Lengths[I];
    }
}

TEST(Md5, InputFedInPiecesHashesAsAWholeAndFinalizingKeepsTheHasher)
{
    const std::vector<uint8> Bytes = Pattern(3001);
    const FMd5::FDigest Whole = FMd5::HashBytes(Bytes.data(), Bytes.size());
    for (const size_t Piece : {1, 3, 55, 63, 64, 65, 1000})
    {
        FMd5 Hasher;
        for (size_t At = 0; At < Bytes.size(); At += Piece) Hasher.Update(Bytes.data() + At, std::min(Piece, Bytes.size() - At));
        EXPECT_EQ(Hasher.Finalize(), Whole) << Piece;
    }
    FMd5 Hasher;
    // 1500 = 23 * 64 + 28, so Finalize runs with 28 bytes still buffered and must not disturb them
    // or the running state.
    Hasher.Update(Bytes.data(), 1500);
    EXPECT_EQ(Hasher.Finalize(), FMd5::HashBytes(Bytes.data(), 1500));
    Hasher.Update(Bytes.data() + 1500, 1501);
    EXPECT_EQ(Hasher.Finalize(), Whole);
}
