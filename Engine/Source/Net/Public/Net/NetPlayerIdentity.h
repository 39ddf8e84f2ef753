#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

#include <array>
#include <memory>

// Who a player is, across runs and addresses: an Ed25519 key pair of this installation. The public
// key, as 64 lowercase hex digits, is the player id the host knows the player by (and names its
// saved data after); the client proves it owns the id by signing the host's challenge when it
// joins. The secret key never leaves the object: it is neither logged nor handed out, and it is
// wiped when the object goes.
class FNetPlayerIdentity
{
public:
    static constexpr int32 PublicKeyBytes = 32;
    static constexpr int32 SignatureBytes = 64;
    // The file in the saved-data folder that keeps the installation's key (readable by the user only).
    static constexpr const TCHAR* FileName = TEXT("PlayerIdentity.key");

    using FPublicKey = std::array<uint8, PublicKeyBytes>;
    using FSignature = std::array<uint8, SignatureBytes>;

    // A fresh key pair that lives as long as the object (a player nobody knows again).
    static std::shared_ptr<const FNetPlayerIdentity> Generate();
    // The installation's identity kept in Folder (FileName), made and stored on first use. Null, with
    // the reason, when the file cannot be read or written, or holds no key: a damaged key file is
    // never replaced, as the player's saved data is known by it.
    static std::shared_ptr<const FNetPlayerIdentity> LoadOrCreate(const FString& Folder, FString& OutError);
    // The same in the project's saved-data folder (FPaths::ProjectSavedDir).
    static std::shared_ptr<const FNetPlayerIdentity> LoadOrCreateInstallation(FString& OutError);

    ~FNetPlayerIdentity();
    FNetPlayerIdentity(const FNetPlayerIdentity&) = delete;
    FNetPlayerIdentity& operator=(const FNetPlayerIdentity&) = delete;

    const FPublicKey& GetPublicKey() const { return PublicKey; }
    FString GetPlayerId() const { return PlayerIdOf(PublicKey); }
    FSignature Sign(const uint8* Message, int32 NumBytes) const;

    // The player id of a public key.
    static FString PlayerIdOf(const FPublicKey& Key);
    static bool Verify(const FPublicKey& Key, const uint8* Message, int32 NumBytes, const FSignature& Signature);

private:
    struct FPrivateToken {};

public:
    explicit FNetPlayerIdentity(FPrivateToken) {}

private:
    static std::shared_ptr<FNetPlayerIdentity> FromSeed(const uint8* Seed);

    FPublicKey PublicKey{};
    std::array<uint8, 64> SecretKey{};
};
