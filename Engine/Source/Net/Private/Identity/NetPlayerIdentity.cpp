/*
 * Makes, stores and loads a player's signing key pair, and signs and verifies with such keys.
 * Generate and LoadOrCreate both end in FromSeed, which derives the pair from a seed, so the key
 * file holds nothing but the seed after its header. LoadOrCreate reports failure by a null pointer
 * and a text in OutError. PlayerIdOf turns the public key into the player's id, so a lost key file
 * means a new id.
 */
#include "Net/NetPlayerIdentity.h"

#include "Connection/NetSessionCrypto.h"
#include "Misc/Paths.h"
#include "Net/NetLog.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(FNetPlayerIdentity::PublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(FNetPlayerIdentity::SignatureBytes == crypto_sign_BYTES);

namespace
{
// The key file: this line, then the 32-byte seed of the key pair as 64 hex digits.
constexpr char KeyFileHeader[] = "tarnwick-player-key-1\n";
constexpr size_t SeedBytes = crypto_sign_SEEDBYTES;
// 22 header characters, 64 hex digits and a newline make 87 bytes. The - 1 leaves out the
// literal's terminating zero.
constexpr size_t KeyFileBytes = sizeof(KeyFileHeader) - 1 + SeedBytes * 2 + 1;

// Call it before anything else that may change errno.
FString ErrnoText()
{
    return FString(std::strerror(errno));
}

// Reads the whole of a small file; false (errno set) when it cannot be read.
bool ReadSmallFile(int Descriptor, std::string& Out)
{
    char Buffer[256];
    for (;;)
    {
        const ssize_t Got = read(Descriptor, Buffer, sizeof(Buffer));
        if (Got < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        if (Got == 0) return true;
        Out.append(Buffer, static_cast<size_t>(Got));
        // Gives up on an oversized file but still reports success; the exact length check in
        // LoadOrCreate then refuses the text.
        if (Out.size() > 4096) return true;
    }
}

// write may take fewer bytes than offered, so the loop goes on from where it stopped. A call
// interrupted by a signal is repeated.
bool WriteAll(int Descriptor, const char* Data, size_t Size)
{
    while (Size > 0)
    {
        const ssize_t Put = write(Descriptor, Data, Size);
        if (Put < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        Data += Put;
        Size -= static_cast<size_t>(Put);
    }
    return true;
}
}

FNetPlayerIdentity::~FNetPlayerIdentity()
{
    sodium_memzero(SecretKey.data(), SecretKey.size());
}

// Seed must point to SeedBytes bytes, and wiping it stays with the caller. The same seed gives the
// same pair, which is what lets a stored seed bring back the same player.
std::shared_ptr<FNetPlayerIdentity> FNetPlayerIdentity::FromSeed(const uint8* Seed)
{
    NetCrypto::EnsureInitialized();
    auto Identity = std::make_shared<FNetPlayerIdentity>(FPrivateToken{});
    crypto_sign_seed_keypair(Identity->PublicKey.data(), Identity->SecretKey.data(), Seed);
    return Identity;
}

// The identity is not written anywhere, so it lasts only as long as the returned object.
std::shared_ptr<const FNetPlayerIdentity> FNetPlayerIdentity::Generate()
{
    uint8 Seed[SeedBytes];
    NetCrypto::RandomBytes(Seed, static_cast<int32>(SeedBytes));
    std::shared_ptr<const FNetPlayerIdentity> Identity = FromSeed(Seed);
    sodium_memzero(Seed, sizeof(Seed));
    return Identity;
}

std::shared_ptr<const FNetPlayerIdentity> FNetPlayerIdentity::LoadOrCreateInstallation(FString& OutError)
{
    return LoadOrCreate(FPaths::ProjectSavedDir(), OutError);
}

// Only a missing file leads to a new key. One that cannot be opened or has other contents is an
// error, since replacing it would lose the player's identity. Processes that start together on one
// folder end up with the same key: the first to place its file wins and the others load it.
std::shared_ptr<const FNetPlayerIdentity> FNetPlayerIdentity::LoadOrCreate(const FString& Folder, FString& OutError)
{
    OutError.Reset();
    const std::filesystem::path Directory((*Folder)[0] ? std::string(*Folder) : std::string("."));
    const std::filesystem::path Path = Directory / std::string(FileName);
    const std::string PathText = Path.string();

    // O_NOFOLLOW makes the open fail if the file name itself is a symbolic link, and that failure
    // is not ENOENT, so no key is made.
    int Descriptor = open(PathText.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (Descriptor < 0 && errno == ENOENT)
    {
        // First use: a new key, written whole to a private temporary file and then moved into place,
        // so that a key file is never seen half written.
        std::error_code Error;
        // The result is not examined here: without the folder, opening the temporary file fails
        // and that error is reported.
        std::filesystem::create_directories(Directory, Error);
        uint8 Seed[SeedBytes];
        NetCrypto::RandomBytes(Seed, static_cast<int32>(SeedBytes));
        std::string Text(KeyFileHeader);
        Text.resize(Text.size() + SeedBytes * 2 + 1);
        // sodium_bin2hex ends its output with a zero, hence room for 65 characters. The zero lands
        // on the last character, which then becomes the newline.
        sodium_bin2hex(Text.data() + sizeof(KeyFileHeader) - 1, SeedBytes * 2 + 1, Seed, SeedBytes);
        Text.back() = '\n';
        // A temporary name of this attempt's own (O_EXCL: never one another process writes too).
        uint8 Nonce[8];
        NetCrypto::RandomBytes(Nonce, static_cast<int32>(sizeof(Nonce)));
        char NonceText[sizeof(Nonce) * 2 + 1];
        sodium_bin2hex(NonceText, sizeof(NonceText), Nonce, sizeof(Nonce));
        const std::string TempPath = PathText + ".new." + std::to_string(getpid()) + "." + NonceText;
        const int Out = open(TempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // The umask can reduce the mode given to open, so fchmod sets it exactly. fsync comes
        // before the link, so that the contents are flushed before the final name appears. The
        // chain stops at the first failure, and its errno must be turned into text before close
        // and unlink can change it.
        bool bWritten = Out >= 0 && fchmod(Out, 0600) == 0 && WriteAll(Out, Text.data(), Text.size()) && fsync(Out) == 0;
        const FString WriteError = ErrnoText();
        if (Out >= 0) close(Out);
        sodium_memzero(Text.data(), Text.size());
        if (!bWritten)
        {
            sodium_memzero(Seed, sizeof(Seed));
            unlink(TempPath.c_str());
            OutError = FString::Printf(TEXT("cannot write the player key %s: %s"), PathText.c_str(), *WriteError);
            return nullptr;
        }
        // link() fails when another process made the key meanwhile: then that one is used.
        const bool bPlaced = link(TempPath.c_str(), PathText.c_str()) == 0;
        // The temporary name goes either way; after a successful link the file lives on under its
        // final name. unlink may change errno, and the EEXIST test below needs the value link
        // left.
        const int LinkErrno = errno;
        unlink(TempPath.c_str());
        errno = LinkErrno;
        if (bPlaced)
        {
            std::shared_ptr<const FNetPlayerIdentity> Identity = FromSeed(Seed);
            sodium_memzero(Seed, sizeof(Seed));
            UE_LOG(LogNet, Log, TEXT("Made a new player identity %s in %s"), *Identity->GetPlayerId(), PathText.c_str());
            return Identity;
        }
        sodium_memzero(Seed, sizeof(Seed));
        if (errno != EEXIST)
        {
            OutError = FString::Printf(TEXT("cannot write the player key %s: %s"), PathText.c_str(), *ErrnoText());
            return nullptr;
        }
        // The other process's file goes through the same checks as one found at the start, and the
        // seed made here is dropped.
        Descriptor = open(PathText.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (Descriptor < 0)
    {
        OutError = FString::Printf(TEXT("cannot read the player key %s: %s"), PathText.c_str(), *ErrnoText());
        return nullptr;
    }

    struct stat Info{};
    std::string Text;
    // Checks the open descriptor and not the path, so the result holds for the very file being
    // read even if the name is moved meanwhile.
    const bool bRead = fstat(Descriptor, &Info) == 0 && S_ISREG(Info.st_mode) && ReadSmallFile(Descriptor, Text);
    // 077 covers the permission bits of group and others: 0640 gives 040 and is caught, 0600 gives
    // 0.
    if (bRead && (Info.st_mode & 077) != 0)
    {
        // Others could read the secret: take their access away.
        UE_LOG(LogNet, Warning, TEXT("The player key %s was readable by others; it is now the user's only"), PathText.c_str());
        fchmod(Descriptor, 0600);
    }
    close(Descriptor);

    uint8 Seed[SeedBytes];
    size_t SeedLength = 0;
    const size_t HeaderLength = sizeof(KeyFileHeader) - 1;
    // The length is tested first, so the later steps can rely on all 87 characters being there.
    // Decoding stops at a character that is not a hex digit, and SeedLength then shows that the
    // seed came out short.
    const bool bValid = bRead && Text.size() == KeyFileBytes && Text.compare(0, HeaderLength, KeyFileHeader) == 0 &&
                        Text.back() == '\n' &&
                        sodium_hex2bin(Seed, SeedBytes, Text.data() + HeaderLength, SeedBytes * 2, nullptr, &SeedLength,
                                       nullptr) == 0 &&
                        SeedLength == SeedBytes;
    sodium_memzero(Text.data(), Text.size());
    if (!bValid)
    {
        sodium_memzero(Seed, sizeof(Seed));
        OutError = FString::Printf(TEXT("the player key %s is not a key this program wrote; it was left as it is"),
                                   PathText.c_str());
        return nullptr;
    }
    std::shared_ptr<const FNetPlayerIdentity> Identity = FromSeed(Seed);
    sodium_memzero(Seed, sizeof(Seed));
    return Identity;
}

// The signature is detached: 64 bytes that travel apart from the message. FromSeed has already
// called EnsureInitialized by the time there is a key to sign with.
FNetPlayerIdentity::FSignature FNetPlayerIdentity::Sign(const uint8* Message, int32 NumBytes) const
{
    FSignature Signature{};
    crypto_sign_detached(Signature.data(), nullptr, Message, static_cast<unsigned long long>(NumBytes), SecretKey.data());
    return Signature;
}

// Needs only a public key, so it can be the first use of libsodium in a process, hence the call to
// EnsureInitialized. True shows that the holder of Key signed these exact bytes; whether Key is
// the expected one is for the caller to decide.
bool FNetPlayerIdentity::Verify(const FPublicKey& Key, const uint8* Message, int32 NumBytes, const FSignature& Signature)
{
    NetCrypto::EnsureInitialized();
    return crypto_sign_verify_detached(Signature.data(), Message, static_cast<unsigned long long>(NumBytes), Key.data()) == 0;
}

// Two lowercase hex digits per byte: a key starting 0A FF gives an id starting "0aff", 64
// characters in all. The extra place in Hex is for the terminating zero.
FString FNetPlayerIdentity::PlayerIdOf(const FPublicKey& Key)
{
    char Hex[PublicKeyBytes * 2 + 1];
    sodium_bin2hex(Hex, sizeof(Hex), Key.data(), Key.size());
    return FString(Hex);
}
