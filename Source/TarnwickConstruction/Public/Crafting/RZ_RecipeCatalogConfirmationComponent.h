#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Crafting/RZ_ReplicatedRecipeList.h"
#include "Misc/Optional.h"

// On a player controller: tells the server which recipe catalog this player's machine holds, so
// that recipe lists reach it as compact ids. The owning client sends its catalog's digest once its
// asset manager has scanned (and again should the catalog change); until the server has it, every
// recipe travels to that player by name.
class URZ_RecipeCatalogConfirmationComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_RecipeCatalogConfirmationComponent, UActorComponent)

public:
    URZ_RecipeCatalogConfirmationComponent();

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // Reliable server call: the digest of the client's catalog (16 bytes; anything else is refused).
    void Server_ConfirmRecipeCatalog(const TArray<uint8>& Digest);
    void Server_ConfirmRecipeCatalog_Implementation(const TArray<uint8>& Digest);
    bool Server_ConfirmRecipeCatalog_Validate(const TArray<uint8>& Digest);

    // The digest this client sent last, if any.
    const TOptional<FRZ_RecipeCatalog::FDigest>& GetSentDigest() const { return SentDigest; }

private:
    TOptional<FRZ_RecipeCatalog::FDigest> SentDigest;
};
