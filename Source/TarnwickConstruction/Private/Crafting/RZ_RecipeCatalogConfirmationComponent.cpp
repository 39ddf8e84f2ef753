/*
 * Tells the server which recipe catalog a client holds, so that recipe lists can be sent to that
 * client with compact ids. The owning client waits in its tick for a catalog and sends the digest
 * by reliable RPC. The server stores it against the connection's package map, where the list's
 * WriteDelta looks it up; until then the list travels as names.
 */
#include "Crafting/RZ_RecipeCatalogConfirmationComponent.h"

#include "Engine/NetConnection.h"
#include "Engine/PackageMapClient.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

IMPLEMENT_CLASS(URZ_RecipeCatalogConfirmationComponent)
    .Event("Server_ConfirmRecipeCatalog", &ThisClass::Server_ConfirmRecipeCatalog_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_NetValidate, {"Digest"})
    .Event("Server_ConfirmRecipeCatalog_Validate", &ThisClass::Server_ConfirmRecipeCatalog_Validate, FUNC_None, {"Digest"});

URZ_RecipeCatalogConfirmationComponent::URZ_RecipeCatalogConfirmationComponent()
{
    SetIsReplicatedByDefault(true);
    // The catalog appears only once the asset scan is done, so the component polls for it.
    PrimaryComponentTick.bCanEverTick = true;
}

void URZ_RecipeCatalogConfirmationComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // Only the owning player's machine, when it is a client, has anything to tell.
    const APlayerController* Player = Cast<APlayerController>(GetOwner());
    if (!Player || Player->HasAuthority() || !Player->IsLocalController()) return;
    const FRZ_RecipeCatalog* Catalog = GetRecipeCatalog();
    // Sends once per digest; a catalog rebuilt with other content is reported again.
    if (!Catalog || (SentDigest.IsSet() && SentDigest.GetValue() == Catalog->Digest)) return;
    SentDigest = Catalog->Digest;
    TArray<uint8> Bytes;
    Bytes.Append(Catalog->Digest.data(), static_cast<int32>(Catalog->Digest.size()));
    Server_ConfirmRecipeCatalog(Bytes);
}

void URZ_RecipeCatalogConfirmationComponent::Server_ConfirmRecipeCatalog(const TArray<uint8>& Digest)
{
    ProcessEventWithArgs(this, TEXT("Server_ConfirmRecipeCatalog"), Digest);
}

bool URZ_RecipeCatalogConfirmationComponent::Server_ConfirmRecipeCatalog_Validate(const TArray<uint8>& Digest)
{
    // The exact length also keeps the copy in the implementation within its fixed-size array.
    return Digest.Num() == FMd5::DigestLen;
}

void URZ_RecipeCatalogConfirmationComponent::Server_ConfirmRecipeCatalog_Implementation(const TArray<uint8>& Digest)
{
    if (!Server_ConfirmRecipeCatalog_Validate(Digest)) return;
    const APlayerController* Player = Cast<APlayerController>(GetOwner());
    UNetConnection* Connection = Player ? Player->GetNetConnection() : nullptr;
    if (!Connection || !Player->HasAuthority()) return;
    FRZ_RecipeCatalog::FDigest Value{};
    std::copy(Digest.begin(), Digest.end(), Value.begin());
    // Keyed by package map because that is what a list has at hand while writing, as Parms.Map.
    FRZ_RecipeCatalog::Get().ConfirmPeerDigest(Connection->GetPackageMap(), Value);
}
