#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"

#include <array>

// The cryptography of a connection: the ephemeral key exchange of the handshake (X25519), the
// transcript the client signs, and the sealing of data packets once the session keys are agreed
// (ChaCha20-Poly1305 with one key per direction).
namespace NetCrypto
{
inline constexpr int32 KeyBytes = 32;
inline constexpr int32 ChallengeBytes = 32;
// The authentication tag each sealed packet carries.
inline constexpr int32 TagBytes = 16;
// What sealing adds to a data packet's body: its first byte (the type), the packet counter, the tag.
inline constexpr int32 SealOverheadBytes = 1 + 8 + TagBytes;

using FKey = std::array<uint8, KeyBytes>;
using FChallenge = std::array<uint8, ChallengeBytes>;

// Initialises libsodium once; safe from any thread.
void EnsureInitialized();
void RandomBytes(uint8* Out, int32 NumBytes);

// One end's ephemeral exchange key pair; the secret is wiped when it goes.
struct FKxKeyPair
{
    FKey Public{};
    FKey Secret{};
    FKxKeyPair();
    ~FKxKeyPair();
    FKxKeyPair(const FKxKeyPair&) = delete;
    FKxKeyPair& operator=(const FKxKeyPair&) = delete;
};

// What the client signs to prove its identity: a label naming the project (FApp::GetProjectName()
// followed by " join proof" and a zero byte), the protocol version, both nonces, both exchange keys,
// the server's challenge and the identity key itself, so that a proof is good for this one handshake
// of this one game only.
TArray<uint8> MakeTranscript(uint32 Version, uint64 ClientNonce, uint64 ServerNonce, const FKey& ClientKx,
                             const FKey& ServerKx, const FChallenge& Challenge, const FKey& IdentityKey);

enum class EOpenResult : uint8
{
    Opened,
    // The tag does not match: forged, damaged, or sealed with other keys.
    Forged,
    // Its counter was seen already or is too far behind.
    Replayed,
};

// The sealing of one session's data packets. A packet is
//   type byte, packet counter (64 bits, little-endian), ciphertext of the body, tag,
// with the first nine bytes authenticated as associated data. The nonce is the direction and the
// counter; the counter goes up by one with every packet sent and is never used twice, and the
// receiver takes each counter at most once (a window of the last 64 behind the highest).
class FSessionCipher
{
public:
    static constexpr int32 ReplayWindow = 64;

    FSessionCipher() = default;
    ~FSessionCipher();
    FSessionCipher(const FSessionCipher&) = delete;
    FSessionCipher& operator=(const FSessionCipher&) = delete;

    // The session keys of either end, from both exchange keys. False when the peer's key is unusable.
    bool InitClient(const FKxKeyPair& Client, const FKey& ServerPublic);
    bool InitServer(const FKxKeyPair& Server, const FKey& ClientPublic);
    bool IsReady() const { return bReady; }

    // Seals a body into a datagram. False when the counter is spent (never, in practice).
    bool Seal(uint8 TypeByte, const uint8* Body, int32 NumBytes, TArray<uint8>& OutDatagram);
    // Opens a datagram sealed by the other end; the counter counts as seen only once it opened.
    EOpenResult Open(const uint8* Datagram, int32 NumBytes, TArray<uint8>& OutBody);

    uint64 GetSendCounter() const { return SendCounter; }

private:
    void Wipe();

    FKey ReceiveKey{};
    FKey SendKey{};
    uint32 SendDirection = 0;
    uint32 ReceiveDirection = 0;
    uint64 SendCounter = 0;
    bool bReady = false;
    bool bReceivedAny = false;
    uint64 HighestReceived = 0;
    // Bit i: counter HighestReceived - 1 - i was received.
    uint64 ReceivedBelow = 0;
};
}
