/*
 * Derives session keys from two ephemeral key pairs, seals and opens data packets with them, and
 * builds the bytes a client signs to prove its identity. Each end passes its own FKxKeyPair and
 * the peer's public key to InitClient or InitServer; until one of these succeeds, Seal and Open
 * refuse. The keys and directions of the two ends mirror each other, so what one seals the other
 * can open. FSessionCipher keeps its counters without a lock, so calls on one object must not
 * overlap.
 */
#include "Connection/NetSessionCrypto.h"

#include "HAL/AssertionMacros.h"
#include "Misc/App.h"

#include <sodium.h>

#include <cstring>
#include <mutex>

namespace NetCrypto
{
// The buffers handed to libsodium are sized by this module's own constants; these checks stop the
// build if the two ever disagree.
static_assert(KeyBytes == crypto_kx_PUBLICKEYBYTES && KeyBytes == crypto_kx_SECRETKEYBYTES);
static_assert(KeyBytes == crypto_kx_SESSIONKEYBYTES && KeyBytes == crypto_aead_chacha20poly1305_ietf_KEYBYTES);
static_assert(TagBytes == crypto_aead_chacha20poly1305_ietf_ABYTES);
static_assert(crypto_aead_chacha20poly1305_ietf_NPUBBYTES == 12);

namespace
{
constexpr int32 HeaderBytes = 1 + 8;
// Follows the project name in the transcript, so that a proof made for one game is no good to another.
constexpr char TranscriptLabelSuffix[] = " join proof";

// Spells the byte order out, so both ends produce the same bytes whatever their processor: 0x0102
// in 4 bytes becomes 02 01 00 00.
void PutLE(uint8* Out, uint64 Value, int32 NumBytes)
{
    for (int32 Index = 0; Index < NumBytes; ++Index)
    {
        Out[Index] = static_cast<uint8>(Value >> (8 * Index));
    }
}

uint64 GetLE64(const uint8* In)
{
    uint64 Value = 0;
    for (int32 Index = 0; Index < 8; ++Index)
    {
        Value |= static_cast<uint64>(In[Index]) << (8 * Index);
    }
    return Value;
}

// Direction 1 with counter 5 gives 01 00 00 00, then 05 and seven zero bytes. Both ends must build
// it alike, or the tag will not match.
void MakeNonce(uint32 Direction, uint64 Counter, uint8 (&Out)[12])
{
    PutLE(Out, Direction, 4);
    PutLE(Out + 4, Counter, 8);
}
}

void EnsureInitialized()
{
    static std::once_flag Once;
    std::call_once(Once, [] { checkf(sodium_init() >= 0, TEXT("libsodium could not be initialised")); });
}

void RandomBytes(uint8* Out, int32 NumBytes)
{
    EnsureInitialized();
    randombytes_buf(Out, static_cast<size_t>(NumBytes));
}

FKxKeyPair::FKxKeyPair()
{
    EnsureInitialized();
    crypto_kx_keypair(Public.data(), Secret.data());
}

FKxKeyPair::~FKxKeyPair()
{
    sodium_memzero(Secret.data(), Secret.size());
}

// Both ends must pass the same values, or the signature will not verify. A 4-byte project name
// gives 4 + 12 + 20 + 4 * 32 = 164 bytes. Only the name varies in length, and the zero after the
// suffix marks where the label ends.
TArray<uint8> MakeTranscript(uint32 Version, uint64 ClientNonce, uint64 ServerNonce, const FKey& ClientKx,
                             const FKey& ServerKx, const FChallenge& Challenge, const FKey& IdentityKey)
{
    TArray<uint8> Out;
    auto Append = [&Out](const uint8* Bytes, int32 NumBytes)
    {
        for (int32 Index = 0; Index < NumBytes; ++Index)
        {
            Out.Add(Bytes[Index]);
        }
    };
    // The label: the project name and the suffix, with the terminating zero.
    const TCHAR* ProjectName = FApp::GetProjectName();
    Append(reinterpret_cast<const uint8*>(ProjectName), static_cast<int32>(std::strlen(ProjectName)));
    Append(reinterpret_cast<const uint8*>(TranscriptLabelSuffix), static_cast<int32>(sizeof(TranscriptLabelSuffix)));
    uint8 Numbers[4 + 8 + 8];
    PutLE(Numbers, Version, 4);
    PutLE(Numbers + 4, ClientNonce, 8);
    PutLE(Numbers + 12, ServerNonce, 8);
    Append(Numbers, static_cast<int32>(sizeof(Numbers)));
    Append(ClientKx.data(), KeyBytes);
    Append(ServerKx.data(), KeyBytes);
    Append(Challenge.data(), ChallengeBytes);
    Append(IdentityKey.data(), KeyBytes);
    return Out;
}

FSessionCipher::~FSessionCipher()
{
    Wipe();
}

// Uses sodium_memzero because the compiler may drop a plain memset of memory that is about to be
// released.
void FSessionCipher::Wipe()
{
    sodium_memzero(ReceiveKey.data(), ReceiveKey.size());
    sodium_memzero(SendKey.data(), SendKey.size());
    bReady = false;
}

// The counters and the receive window are not touched here; they start at zero with the object.
bool FSessionCipher::InitClient(const FKxKeyPair& Client, const FKey& ServerPublic)
{
    EnsureInitialized();
    if (crypto_kx_client_session_keys(ReceiveKey.data(), SendKey.data(), Client.Public.data(), Client.Secret.data(),
                                      ServerPublic.data()) != 0)
    {
        // Drops any keys from an earlier exchange as well, so a failure leaves the cipher not
        // ready.
        Wipe();
        return false;
    }
    SendDirection = 0;
    ReceiveDirection = 1;
    bReady = true;
    return true;
}

bool FSessionCipher::InitServer(const FKxKeyPair& Server, const FKey& ClientPublic)
{
    EnsureInitialized();
    if (crypto_kx_server_session_keys(ReceiveKey.data(), SendKey.data(), Server.Public.data(), Server.Secret.data(),
                                      ClientPublic.data()) != 0)
    {
        Wipe();
        return false;
    }
    // The reverse of InitClient: each end's send direction has to be the other's receive
    // direction, or the nonces would differ and nothing would open.
    SendDirection = 1;
    ReceiveDirection = 0;
    bReady = true;
    return true;
}

// Body must not lie inside OutDatagram, which is resized before Body is read. A 100-byte body
// gives 9 + 100 + 16 = 125 bytes.
bool FSessionCipher::Seal(uint8 TypeByte, const uint8* Body, int32 NumBytes, TArray<uint8>& OutDatagram)
{
    // The last counter value is refused, because the increment after it would wrap to 0 and repeat
    // a nonce under the same key.
    if (!bReady || NumBytes < 0 || SendCounter == ~0ull)
    {
        return false;
    }
    const uint64 Counter = SendCounter++;
    OutDatagram.SetNumUninitialized(HeaderBytes + NumBytes + TagBytes);
    uint8* Out = OutDatagram.GetData();
    // The type and the counter must be in place before the encryption, which authenticates these
    // nine bytes as they stand.
    Out[0] = TypeByte;
    PutLE(Out + 1, Counter, 8);
    uint8 Nonce[12];
    MakeNonce(SendDirection, Counter, Nonce);
    unsigned long long CipherBytes = 0;
    crypto_aead_chacha20poly1305_ietf_encrypt(Out + HeaderBytes, &CipherBytes, Body, static_cast<unsigned long long>(NumBytes),
                                              Out, HeaderBytes, nullptr, Nonce, SendKey.data());
    check(CipherBytes == static_cast<unsigned long long>(NumBytes + TagBytes));
    return true;
}

// The counter is compared with the window first, which spares decrypting a repeat, but the window
// moves only after the tag has matched. Otherwise a damaged counter could push it far ahead and
// shut out genuine packets.
EOpenResult FSessionCipher::Open(const uint8* Datagram, int32 NumBytes, TArray<uint8>& OutBody)
{
    if (!bReady || !Datagram || NumBytes < HeaderBytes + TagBytes)
    {
        return EOpenResult::Forged;
    }
    const uint64 Counter = GetLE64(Datagram + 1);
    const bool bAhead = !bReceivedAny || Counter > HighestReceived;
    if (!bAhead)
    {
        // With HighestReceived at 10, counter 7 is 3 behind and is looked up at bit 2. A distance
        // of 0 is the highest itself, which has no bit.
        const uint64 Behind = HighestReceived - Counter;
        if (Behind == 0 || Behind > static_cast<uint64>(ReplayWindow) || ((ReceivedBelow >> (Behind - 1)) & 1u))
        {
            return EOpenResult::Replayed;
        }
    }
    uint8 Nonce[12];
    MakeNonce(ReceiveDirection, Counter, Nonce);
    OutBody.SetNumUninitialized(NumBytes - HeaderBytes - TagBytes);
    unsigned long long PlainBytes = 0;
    if (crypto_aead_chacha20poly1305_ietf_decrypt(OutBody.GetData(), &PlainBytes, nullptr, Datagram + HeaderBytes,
                                                  static_cast<unsigned long long>(NumBytes - HeaderBytes), Datagram,
                                                  HeaderBytes, Nonce, ReceiveKey.data()) != 0)
    {
        OutBody.Reset();
        return EOpenResult::Forged;
    }
    if (bAhead)
    {
        // The first packet leaves ReceivedBelow empty, so packets sent shortly before it can still
        // open when they arrive late.
        const uint64 Shift = bReceivedAny ? Counter - HighestReceived : 0;
        if (bReceivedAny)
        {
            // Going from 10 to 13 shifts the record by 3 and sets bit 2, which stands for 10; bits
            // 0 and 1 stay clear for 12 and 11. Shifting a 64-bit value by 64 or more is
            // undefined, hence the separate case; at exactly 64 the old highest still fits, at bit
            // 63.
            ReceivedBelow = Shift >= 64 ? 0 : ((ReceivedBelow << Shift) | (1ull << (Shift - 1)));
            if (Shift == 64)
            {
                ReceivedBelow = 1ull << 63;
            }
        }
        HighestReceived = Counter;
        bReceivedAny = true;
    }
    else
    {
        ReceivedBelow |= 1ull << (HighestReceived - Counter - 1);
    }
    return EOpenResult::Opened;
}
}
