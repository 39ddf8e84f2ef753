/*
 * Checks that values of a material parameter collection are kept per world, and that a volume
 * render target replaces its texture on update. The collection tests write through one world and
 * read through two, so a value leaking between worlds would show. The volume test follows each
 * update with a flush, because the texture is made by a command on the rendering thread and cannot
 * be relied on before that has run. Objects held by a bare local pointer are rooted while in use
 * and unrooted before the final collection.
 */
#include "Engine/TextureRenderTargetVolume.h"
#include "Engine/World.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Materials/MaterialParameterCollection.h"
#include "Rendering/RenderingThread.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
// The caller has to end the world it gets; the tests call DestroyWorld on both before they collect
// garbage.
UWorld* MakeWorld(const TCHAR* Name)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(Name));
    World->InitWorld();
    return World;
}
}

// Each world has its own values; a name the collection does not declare is neither set nor read.
TEST(MaterialParameterCollection, ValuesPerWorldForDeclaredNamesOnly)
{
    UMaterialParameterCollection* Collection = NewObject<UMaterialParameterCollection>();
    Collection->AddToRoot();
    FCollectionVectorParameter Declared;
    Declared.ParameterName = FName(TEXT("Tint"));
    Declared.DefaultValue = FLinearColor(0.5f, 0.5f, 0.5f, 1.0f);
    Collection->VectorParameters.Add(Declared);
    UWorld* First = MakeWorld(TEXT("CollectionFirst"));
    UWorld* Second = MakeWorld(TEXT("CollectionSecond"));

    UKismetMaterialLibrary::SetVectorParameterValue(First, Collection, FName(TEXT("Tint")), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    UKismetMaterialLibrary::SetVectorParameterValue(First, Collection, FName(TEXT("Unknown")), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(UKismetMaterialLibrary::GetVectorParameterValue(First, Collection, FName(TEXT("Tint"))), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(UKismetMaterialLibrary::GetVectorParameterValue(Second, Collection, FName(TEXT("Tint"))), Declared.DefaultValue);
    // An undeclared name reads as zero in all four channels, alpha included, and not as the colour
    // the test tried to set.
    EXPECT_EQ(UKismetMaterialLibrary::GetVectorParameterValue(First, Collection, FName(TEXT("Unknown"))), FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    // Only the write to Tint counts. The refused write to Unknown leaves no trace, and reading the
    // default through the second world is no write.
    EXPECT_EQ(Collection->GetNumVectorWrites(First), 1);
    EXPECT_EQ(Collection->GetNumVectorWrites(Second), 0);
    // A null world or a null collection makes the call do nothing, so the count stays at 1.
    UKismetMaterialLibrary::SetVectorParameterValue(nullptr, Collection, FName(TEXT("Tint")), FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));
    UKismetMaterialLibrary::SetVectorParameterValue(First, nullptr, FName(TEXT("Tint")), FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(Collection->GetNumVectorWrites(First), 1);

    First->DestroyWorld(false);
    Second->DestroyWorld(false);
    Collection->RemoveFromRoot();
    CollectGarbage();
}

// Scalars keep the same rule: a declared name has its default until a world sets it, other names nothing.
TEST(MaterialParameterCollection, ScalarsPerWorldForDeclaredNamesOnly)
{
    UMaterialParameterCollection* Collection = NewObject<UMaterialParameterCollection>();
    Collection->AddToRoot();
    Collection->ScalarParameters.Add({FName(TEXT("Height")), 7.0f});
    UWorld* First = MakeWorld(TEXT("ScalarFirst"));
    UWorld* Second = MakeWorld(TEXT("ScalarSecond"));

    EXPECT_TRUE(Collection->SetWorldScalarValue(First, FName(TEXT("Height")), 3.0f));
    EXPECT_FALSE(Collection->SetWorldScalarValue(First, FName(TEXT("Unknown")), 1.0f));
    EXPECT_FALSE(Collection->SetWorldScalarValue(nullptr, FName(TEXT("Height")), 1.0f));
    float Value = -1.0f;
    ASSERT_TRUE(Collection->GetWorldScalarValue(First, FName(TEXT("Height")), Value));
    EXPECT_FLOAT_EQ(Value, 3.0f);
    ASSERT_TRUE(Collection->GetWorldScalarValue(Second, FName(TEXT("Height")), Value));
    EXPECT_FLOAT_EQ(Value, 7.0f);
    // The marker is put back so that a failed read which still wrote to the output, even a zero,
    // would be caught.
    Value = -1.0f;
    EXPECT_FALSE(Collection->GetWorldScalarValue(First, FName(TEXT("Unknown")), Value));
    EXPECT_FLOAT_EQ(Value, -1.0f);

    First->DestroyWorld(false);
    Second->DestroyWorld(false);
    Collection->RemoveFromRoot();
    CollectGarbage();
}

// Every resource update makes a new texture on the rendering thread, cleared to the clear colour's red;
// an empty size makes none.
TEST(TextureRenderTargetVolume, ResourceUpdatesMakeNewClearedTextures)
{
    UTextureRenderTargetVolume* Volume = NewObject<UTextureRenderTargetVolume>();
    Volume->AddToRoot();
    const TSharedPtr<FTextureRenderTargetResource> Resource = Volume->GameThread_GetRenderTargetResource();
    // Init has not run yet, so the size is empty. The update still counts towards the three
    // expected at the end, though it makes no texture.
    Volume->UpdateResourceImmediate(true);
    FlushRenderingCommands();
    EXPECT_EQ(Resource->GetTextureRHI(), nullptr);

    Volume->ClearColor = FLinearColor(0.25f, 0.0f, 0.0f, 1.0f);
    Volume->Init(2, 3, 4, PF_R32_FLOAT);
    Volume->UpdateResourceImmediate(true);
    FlushRenderingCommands();
    const TSharedPtr<FRHITextureVolume> First = Resource->GetTextureRHI();
    ASSERT_NE(First, nullptr);
    // 2 x 3 x 4 gives 24 texels. The clear value 0.25 has an exact float form, so the loop can
    // compare with plain equality.
    EXPECT_EQ(First->GetNumTexels(), 24);
    EXPECT_EQ(First->GetFormat(), PF_R32_FLOAT);
    for (int32 Texel = 0; Texel < First->GetNumTexels(); ++Texel) EXPECT_EQ(First->GetTexels()[Texel], 0.25f);

    // With false the new texture is not cleared to the clear colour, and its first texel reads 0
    // in place of 0.25. First still holds the old texture, so the new one cannot reuse its address
    // and the inequality below means something.
    Volume->UpdateResourceImmediate(false);
    FlushRenderingCommands();
    const TSharedPtr<FRHITextureVolume> Second = Resource->GetTextureRHI();
    ASSERT_NE(Second, nullptr);
    EXPECT_NE(Second, First);
    EXPECT_EQ(Second->GetTexels()[0], 0.0f);
    EXPECT_EQ(Volume->GetNumResourceUpdates(), 3);
    // The counter is looked up by command name and not by volume, so the check asks for at least
    // three.
    EXPECT_GE(GetNumRenderCommandsRun(TEXT("UpdateTextureRenderTargetVolume")), 3);
    Volume->RemoveFromRoot();
    CollectGarbage();
}
