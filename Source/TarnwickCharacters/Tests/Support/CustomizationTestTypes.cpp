/*
 * Builds customization assets, collections, presets and meshes in memory for tests, with a small
 * replicated actor to wear them. What FContent creates is rooted against garbage collection and
 * listed in Kept, which the destructor walks to release it. Assets and collections are also
 * registered with the asset manager, so the constructor installs that manager before anything is
 * made. Collections gather as they are made, which is why MakeGnomeSet creates its collection
 * after its assets.
 */
#include "CustomizationTestTypes.h"

#include "Engine/AssetManager.h"
#include "GameplayTagsManager.h"
#include "System/TarnwickGameplayTags.h"
#include "Components/SkeletalMeshComponent.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Materials/MaterialInterface.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ACustTestGnome)
    .Property("Mesh", &ThisClass::Mesh)
    .Property("Customization", &ThisClass::Customization);

ACustTestGnome::ACustTestGnome()
{
    bReplicates = true;
    Mesh = CreateDefaultSubobject<USkeletalMeshComponent>(TEXT("CharacterMesh0"));
    RootComponent = Mesh.Get();
    Customization = CreateDefaultSubobject<URZ_CharacterCustomizationComponent>(TEXT("Customization"));
}

void ACustTestGnome::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // Components have been initialized by this point, so the main mesh is handed over here and not
    // in the constructor.
    Customization->SetMainCustomizationMesh(Mesh);
}

namespace CustomizationTest
{
FGameplayTag CustomizationTag(const char* Name)
{
    // GnomeType() and OtherType() come through here on every call, so the same name is registered
    // repeatedly and must keep resolving to the same tag.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}

FGameplayTag GnomeType() { return CustomizationTag("CustTest.Type.Gnome"); }
FGameplayTag OtherType() { return CustomizationTag("CustTest.Type.Other"); }

FContent::FContent()
{
    // Read before the install call, or the answer would no longer tell who installed the manager.
    // With two nested FContent objects, the inner one records false and leaves the manager for the
    // outer one to remove.
    bInstalledManager = !UAssetManager::IsInitialized();
    UAssetManager::InstallAssetManager();
}

FContent::~FContent()
{
    for (UObject* Object : Kept)
    {
        // Unrooting has to come first, since the engine does not allow a rooted object to be
        // marked as garbage. Pointers handed out by the Make functions must not be used after
        // this.
        Object->RemoveFromRoot();
        Object->MarkAsGarbage();
    }
    if (bInstalledManager) UAssetManager::UninstallAssetManager();
}

// Object must not be null, as it is dereferenced at once. Rooting is needed because Kept alone is
// not relied on to hold objects through a collection.
void FContent::Keep(UObject* Object)
{
    Object->AddToRoot();
    Kept.Add(Object);
}

// Class must derive from URZ_BaseCustomizationAsset, otherwise the cast gives null and Keep
// dereferences it. An invalid Gender leaves the class default in place, and an empty Types list
// means the gnome type, not no type.
URZ_BaseCustomizationAsset* FContent::MakeAsset(UClass* Class, const char* Name, std::initializer_list<FGameplayTag> Slots, FGameplayTag Gender,
                                                std::initializer_list<FGameplayTag> Types)
{
    // One package per asset and object, so that a name may live twice in different folders.
    static int32 Serial = 0;
    // Serial runs on across FContent instances. If the first two calls both ask for "BodyA", they
    // get /Game/CustTest/P1/BodyA with id BodyA_1, then /Game/CustTest/P2/BodyA with id BodyA_2.
    UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Game/CustTest/P%d/%s"), ++Serial, Name));
    URZ_BaseCustomizationAsset* Asset = Cast<URZ_BaseCustomizationAsset>(NewObject<UObject>(Package, Class, FName(Name), RF_Public));
    Keep(Package);
    Keep(Asset);
    for (const FGameplayTag& Slot : Slots) Asset->AllowedSlots.AddTag(Slot);
    if (Gender.IsValid()) Asset->AllowedGender = Gender;
    if (Types.size() == 0)
        Asset->AllowedCharacterTypes.AddTag(GnomeType());
    else
        for (const FGameplayTag& Type : Types) Asset->AllowedCharacterTypes.AddTag(Type);
    const FPrimaryAssetId Id(FPrimaryAssetType(TEXT("CustomizationAsset")), FName(*FString::Printf(TEXT("%s_%d"), Name, Serial)));
    UAssetManager::Get().AddPrimaryAsset(Id, FSoftObjectPath(Asset->GetPathName()));
    return Asset;
}

URZ_CharacterCustomizationCollection* FContent::MakeCollection(const char* Name, FGameplayTag Type)
{
    static int32 Serial = 0;
    UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Game/CustTest/Collections%d/%s"), ++Serial, Name));
    URZ_CharacterCustomizationCollection* Collection = NewObject<URZ_CharacterCustomizationCollection>(Package, FName(Name), RF_Public);
    Keep(Package);
    Keep(Collection);
    // Set before the gather below, so the collection already has its type when it looks for
    // assets.
    Collection->CollectionCharacterType = Type;
    UAssetManager::Get().AddPrimaryAsset(FPrimaryAssetId(FPrimaryAssetType(TEXT("CustomizationCollection")), FName(*FString::Printf(TEXT("%s_%d"), Name, Serial))),
                                         FSoftObjectPath(Collection->GetPathName()));
    Collection->GatherAllCustomizationAssets();
    return Collection;
}

// With no outer given, the preset lives in the transient package, unlike one from
// MakeContentPreset, which has a package path of its own.
URZ_CharacterCustomizationPreset* FContent::MakePreset()
{
    URZ_CharacterCustomizationPreset* Preset = NewObject<URZ_CharacterCustomizationPreset>();
    Keep(Preset);
    Preset->CharacterType = GnomeType();
    return Preset;
}

URZ_CharacterCustomizationPreset* FContent::MakeContentPreset(const char* Name)
{
    static int32 Serial = 0;
    UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Game/CustTest/Presets%d/%s"), ++Serial, Name));
    // As the content loader leaves them: loaded, so that peers resolve them by path.
    Package->SetFlags(RF_WasLoaded);
    URZ_CharacterCustomizationPreset* Preset = NewObject<URZ_CharacterCustomizationPreset>(Package, FName(Name), RF_Public | RF_WasLoaded);
    Keep(Package);
    Keep(Preset);
    Preset->CharacterType = GnomeType();
    return Preset;
}

// Each material slot gets its own new material, so slots can be told apart by pointer. A count of
// zero gives a mesh with no materials.
USkeletalMesh* FContent::MakeMesh(const char* Name, int32 NumMaterials)
{
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>(GetTransientPackage(), FName(Name));
    Keep(Mesh);
    for (int32 Index = 0; Index < NumMaterials; ++Index)
    {
        UMaterialInterface* Material = NewObject<UMaterialInterface>(GetTransientPackage());
        Keep(Material);
        Mesh->Materials.Add(Material);
    }
    return Mesh;
}

void FContent::MakeGnomeSet()
{
    namespace Tags = TarnwickGameplayTags;
    Make<URZ_CharacterMeshCustomizationAsset>("BodyA", {Tags::Customization_Slot_Body})->SkeletalMesh = MakeMesh("SK_BodyA", 2);
    Make<URZ_CharacterMeshCustomizationAsset>("BodyB", {Tags::Customization_Slot_Body})->SkeletalMesh = MakeMesh("SK_BodyB", 1);
    Make<URZ_CharacterMeshCustomizationAsset>("HeadA", {Tags::Customization_Slot_Head})->SkeletalMesh = MakeMesh("SK_HeadA", 1);
    Make<URZ_HairStyleCustomizationAsset>("HairMale", {Tags::Customization_Slot_Hair}, Tags::Customization_Gender_Male)->SkeletalMesh =
        MakeMesh("SK_HairMale", 1);
    Make<URZ_HairStyleCustomizationAsset>("HairFemale", {Tags::Customization_Slot_Hair}, Tags::Customization_Gender_Female)->SkeletalMesh =
        MakeMesh("SK_HairFemale", 1);
    URZ_ClothingPieceCustomizationAsset* Hat = Make<URZ_ClothingPieceCustomizationAsset>("HatTall", {Tags::Customization_Slot_Hat});
    // The hat sits in its own slot but blocks Hair, which sets it against both hair styles above.
    Hat->BlockedSlots.AddTag(Tags::Customization_Slot_Hair);
    Hat->SkeletalMesh = MakeMesh("SK_HatTall", 1);
    // SkinPale and SkinDark set the same parameter for the same two slots, so their values, 0.2
    // and 0.8, show which one was applied.
    Make<URZ_ParameterCustomizationAsset>("SkinPale", {Tags::Customization_Slot_Body, Tags::Customization_Slot_Head})
        ->ScalarParameters.Add(FName("Tone"), 0.2f);
    Make<URZ_ParameterCustomizationAsset>("SkinDark", {Tags::Customization_Slot_Body, Tags::Customization_Slot_Head})
        ->ScalarParameters.Add(FName("Tone"), 0.8f);
    // Same parameter name, but from the Skin slot, with a value well apart from the other two.
    Make<URZ_ParameterCustomizationAsset>("SkinGlow", {Tags::Customization_Slot_Skin})->ScalarParameters.Add(FName("Tone"), 5.0f);
    Make<URZ_DeformCustomizationAsset>("DeformRound", {Tags::Customization_Slot_Body, Tags::Customization_Slot_Head});
    GnomeCollection = MakeCollection("GnomeCollection", GnomeType());
}
}
