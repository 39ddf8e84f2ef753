// The attribute, character, lore type, lore and save providers over a listen host's world: the pawn's
// attribute sets, character tags with and without a spawn definition, configured lore types and
// their entries, and save slots.

#include "AbilitySystemComponent.h"
#include "AttributeSet.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Compendium/RZ_LoreDataAsset.h"
#include "Compendium/RZ_LoreSettings.h"
#include "ConsoleProviderTestFixture.h"
#include "Debug/Console/Providers/RZ_ConsoleAttributeProvider.h"
#include "Debug/Console/Providers/RZ_ConsoleCharacterProvider.h"
#include "Debug/Console/Providers/RZ_ConsoleLoreProvider.h"
#include "Debug/Console/Providers/RZ_ConsoleLoreTypeProvider.h"
#include "Engine/AssetManager.h"
#include "GameFramework/DefaultPawn.h"
#include "GameplayTagsManager.h"
#include "RZ_ConsoleProviders.h"
#include "RZ_ConsoleRegistry.h"
#include "Debug/Console/Providers/RZ_ConsoleActorClassProvider.h"
#include "Debug/Console/Providers/RZ_ConsoleBiomeProvider.h"
#include "Debug/Console/Providers/RZ_ConsoleEngineValueProvider.h"
#include "Debug/Console/Providers/RZ_ConsoleLocationProvider.h"
#include "Debug/Console/Providers/RZ_ConsoleUIVisibilityProvider.h"
#include "UObject/ReflectionBuilder.h"

// Asks each provider for its options and previews on behalf of the host's player and compares them
// with the exact texts, identities and statuses expected. The small reflected classes supply the
// attribute sets, lore entries and slots that the providers read. The first two tests need only
// class defaults and a registry, while the rest use the fixture, which adds an asset manager and
// puts the configured lore types back afterwards. The preview helpers reset a provider before each
// use, so one provider can serve several previews within a test.
class UTwPreviewVitals : public UAttributeSet
{
    DECLARE_CLASS(UTwPreviewVitals, UAttributeSet)

public:
    // The initial number sets both the base and the current value; the attribute test later lowers
    // only the current one.
    FGameplayAttributeData Health = 80.0f;
    FGameplayAttributeData Stamina = 10.0f;
    // Registered below like the other two, so it is its plain float type, not a missing property,
    // that keeps it out of the options.
    float NotAnAttribute = 1.0f;
};
IMPLEMENT_CLASS(UTwPreviewVitals)
    .Property("Health", &ThisClass::Health, CPF_None)
    .Property("Stamina", &ThisClass::Stamina, CPF_None)
    .Property("NotAnAttribute", &ThisClass::NotAnAttribute, CPF_None);

class UTwPreviewBoost : public UAttributeSet
{
    DECLARE_CLASS(UTwPreviewBoost, UAttributeSet)

public:
    // Shares its name with the attribute in the other set but holds 5, so a preview that read the
    // wrong set would show different numbers.
    FGameplayAttributeData Health = 5.0f;
};
IMPLEMENT_CLASS(UTwPreviewBoost).Property("Health", &ThisClass::Health, CPF_None);

// A lore entry class (the base is abstract).
class UTwPreviewLore : public URZ_LoreDataAsset
{
    DECLARE_CLASS(UTwPreviewLore, URZ_LoreDataAsset)
};
IMPLEMENT_CLASS(UTwPreviewLore);

class UTwPreviewSlot : public URZ_LoreAdditionalSlotData
{
    DECLARE_CLASS(UTwPreviewSlot, URZ_LoreAdditionalSlotData)

public:
    // Fills the inherited tag, which the lore preview uses as the label of the slot's row.
    void SetTag(FGameplayTag Tag) { AdditionalSlotTag = Tag; }
};
IMPLEMENT_CLASS(UTwPreviewSlot);

namespace
{
class FTwConsoleStoredDataTest : public FTwConsoleAssetProviderTest
{
protected:
    // The folder name puts this fixture's assets in packages such as
    // /Game/TwConsoleStored/TwTroll.
    FTwConsoleStoredDataTest() : FTwConsoleAssetProviderTest(TEXT("TwConsoleStored")) {}
    void SetUp() override
    {
        FTwConsoleAssetProviderTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure()) return;
        // The settings object is shared by the whole process and a test replaces this list, so a
        // copy is taken first.
        SavedLoreTypes = URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes;
    }
    void TearDown() override
    {
        // Without this, lore types made up by one test would still be configured for the tests
        // that follow.
        URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes = SavedLoreTypes;
        FTwConsoleAssetProviderTest::TearDown();
    }

    TArray<FPrimaryAssetType> SavedLoreTypes;
};

TEST(TwConsoleStoredDataProviders, EachProviderHasItsTypeTitleAndRefreshTime)
{
    struct FCase
    {
        const URZ_ConsolePreviewProvider* Provider;
        const TCHAR* TypeId;
        const TCHAR* Title;
        // Unset means that the provider has no refresh time, as with the two whose preview uses an
        // asset.
        TOptional<float> Refresh;
        bool bUsesAsset;
    } Cases[] = {
        {GetDefault<URZ_ConsoleAttributeProvider>(), TEXT("Attribute"), TEXT("ATTRIBUTE PREVIEW"), 1.0f, false},
        {GetDefault<URZ_ConsoleCharacterProvider>(), TEXT("Character"), TEXT("CHARACTER SPAWN"), {}, true},
        {GetDefault<URZ_ConsoleLoreProvider>(), TEXT("Lore"), TEXT("LORE ENTRY"), {}, true},
        {GetDefault<URZ_ConsoleLoreTypeProvider>(), TEXT("LoreType"), TEXT("LORETYPE PREVIEW"), 1.0f, false},
    };
    for (const FCase& Case : Cases)
    {
        // The trace names the failing provider; it takes narrow text, hence the conversion.
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.TypeId));
        EXPECT_EQ(Case.Provider->TypeId, FName(Case.TypeId));
        EXPECT_EQ(Case.Provider->Title, Case.Title);
        // Two optionals are equal when both are unset or both hold the same number, so an unset
        // time does not pass for zero.
        EXPECT_EQ(Case.Provider->RefreshSeconds, Case.Refresh);
        EXPECT_EQ(Case.Provider->bUsesAsset, Case.bUsesAsset);
    }
}

// Every provider of the game is registered under its own type; the engine value provider, which has
// none, is never asked.
TEST(TwConsoleStoredDataProviders, TheRegistryTakesEveryProviderUnderItsOwnType)
{
    const TArray<UClass*> Typed = {URZ_ConsoleActorClassProvider::StaticClass(), URZ_ConsolePlayerProvider::StaticClass(),
                                   URZ_ConsoleUIVisibilityProvider::StaticClass(), URZ_ConsoleBiomeProvider::StaticClass(),
                                   URZ_ConsoleLocationProvider::StaticClass(), URZ_ConsoleAttributeProvider::StaticClass(),
                                   URZ_ConsoleCharacterProvider::StaticClass(), URZ_ConsoleLoreProvider::StaticClass(),
                                   URZ_ConsoleLoreTypeProvider::StaticClass(), URZ_ConsoleSaveProvider::StaticClass()};
    // A copy, so that Typed remains the list of classes that must be found and the engine value
    // provider can be checked apart from it.
    TArray<UClass*> All = Typed;
    All.Add(URZ_ConsoleEngineValueProvider::StaticClass());
    const URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom(All);
    ASSERT_NE(Registry, nullptr);
    // The class without a type is in the list too, so leaving it out of the registry must not be
    // reported as an error.
    EXPECT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
    for (UClass* Class : Typed) EXPECT_NE(Registry->FindProvider(Class), nullptr) << *Class->GetName();
    EXPECT_EQ(Registry->FindProvider(URZ_ConsoleEngineValueProvider::StaticClass()), nullptr);
}

// Two sets that both hold Health give two options; the preview reads the first set that has it, in
// any letter case.
TEST_F(FTwConsoleStoredDataTest, AttributesComeFromEverySpawnedSetAndPreviewFromTheFirst)
{
    URZ_ConsoleAttributeProvider* Provider = Make<URZ_ConsoleAttributeProvider>();
    // The pawn and the ability system are added one at a time, so each missing link is shown to
    // give an empty list, not a failure.
    EXPECT_TRUE(Provider->Complete(Context()).IsEmpty()) << "no pawn";
    APawn* Pawn = World->SpawnActor<ADefaultPawn>();
    Controller->Possess(Pawn);
    EXPECT_TRUE(Provider->Complete(Context()).IsEmpty()) << "no ability system";
    // The component has to be added to the pawn's owned components as well as created within it;
    // registering comes last.
    UAbilitySystemComponent* Abilities = NewObject<UAbilitySystemComponent>(Pawn, TEXT("Abilities"));
    Pawn->AddOwnedComponent(Abilities);
    Abilities->RegisterComponent();
    UTwPreviewVitals* Vitals = NewObject<UTwPreviewVitals>(Abilities);
    // Changes the current value alone: the base stays at 80, which gives the "60 / 80" in the
    // preview.
    Vitals->Health.SetCurrentValue(60.0f);
    // The order of these two calls matters: the preview takes the first set that holds Health,
    // which must be this one.
    Abilities->AddSpawnedAttribute(Vitals);
    Abilities->AddSpawnedAttribute(NewObject<UTwPreviewBoost>(Abilities));

    const TArray<FRZ_ConsoleOption> Options = Provider->Complete(Context());
    // Sets come in the order they were added and the shared name is not merged: two options from
    // the first set, then one from the second.
    EXPECT_EQ(Values(Options), (TArray<FString>{TEXT("Health"), TEXT("Stamina"), TEXT("Health")}));
    ASSERT_FALSE(Options.IsEmpty());
    EXPECT_EQ(Options[0].Detail, TEXT("Attribute:Health"));
    EXPECT_EQ(Options[0].Identity, FName(TEXT("Health")));

    // The lower-case text finds the attribute, and the first row repeats it as it was typed, not
    // as the property is spelled.
    ExpectRows(Preview(*Provider, Context(), TEXT("health")),
               {{TEXT("health"), TEXT("TwPreviewVitals")},
                {TEXT("Current / base"), TEXT("60 / 80")},
                {TEXT("Operation"), TEXT("SetAttribute applies an override; AddAttribute applies an additive modifier. The first matching attribute set is used.")}});
    // A property of another type is treated like an unknown name: a single row says that nothing
    // matched.
    ExpectRows(Preview(*Provider, Context(), TEXT("NotAnAttribute")), {{TEXT("NotAnAttribute"), TEXT("No matching target visible in this local world.")}});
}

TEST_F(FTwConsoleStoredDataTest, CharacterTagsNameTheirSpawnDefinitions)
{
    UGameplayTagsManager& Tags = UGameplayTagsManager::Get();
    const FGameplayTag Ada = Tags.AddNativeGameplayTag(TEXT("Character.TwGnome.Ada"));
    // Gets no definition on purpose; it is the tag that must still be offered, but as missing.
    Tags.AddNativeGameplayTag(TEXT("Character.TwGnome.Nobody"));
    // Type and name joined by a dot spell the character's tag. Joined by a colon they form the
    // asset id "Character.TwGnome:Ada", which is the identity expected of the option.
    UCharacterPrimaryDataAsset* Definition = AddAsset<UCharacterPrimaryDataAsset>(TEXT("Character.TwGnome"), TEXT("Ada"));
    Definition->CharacterTag = Ada;
    Definition->DuvudeSkinParameterOverrideAsset = TEXT("PaleSkin");
    // The same asset twice is enough, since the preview shows only how many presets there are.
    Definition->BaseCustomizationPresets = {Definition, Definition};
    // Only a path: the preview prints it as text and does not request the class, so no such asset
    // has to exist.
    Definition->Character = TSoftClassPtr<ACharacter>(FSoftObjectPath(TEXT("/Game/Characters/BP_Gnome.BP_Gnome_C")));
    URZ_ConsoleCharacterProvider* Provider = Make<URZ_ConsoleCharacterProvider>();

    const TArray<FRZ_ConsoleOption> Options = Provider->Complete(Context());
    // Looked up by value because the tag manager is shared, and other character tags may be
    // offered beside these two.
    const FRZ_ConsoleOption* Defined = Options.FindByPredicate([](const FRZ_ConsoleOption& Option) { return Option.Value == TEXT("Character.TwGnome.Ada"); });
    const FRZ_ConsoleOption* Undefined = Options.FindByPredicate([](const FRZ_ConsoleOption& Option) { return Option.Value == TEXT("Character.TwGnome.Nobody"); });
    ASSERT_NE(Defined, nullptr);
    ASSERT_NE(Undefined, nullptr);
    EXPECT_EQ(Defined->Identity, FName(TEXT("Character.TwGnome:Ada")));
    EXPECT_EQ(Defined->AssetPath, FSoftObjectPath(Definition));
    EXPECT_EQ(Defined->Resolution, ERZ_ConsoleValueStatus::Resolved);
    EXPECT_EQ(Defined->Status, TEXT("Spawn definition"));
    EXPECT_EQ(Defined->Detail, TEXT("Character"));
    EXPECT_EQ(Undefined->Resolution, ERZ_ConsoleValueStatus::Missing);
    EXPECT_EQ(Undefined->Status, TEXT("No registered spawn definition"));

    EXPECT_EQ(Provider->CompactDetail(*Defined), TEXT("Spawn definition | Character.TwGnome.Ada"));
    // An option made from a value alone has no status, and the word "Character" takes its place.
    EXPECT_EQ(Provider->CompactDetail(OptionOf(TEXT("Character.X"))), TEXT("Character | Character.X"));

    ExpectRows(PreviewWith(*Provider, *Defined, Definition),
               {{TEXT("Character.TwGnome.Ada"), TEXT("Resolved tag: Character.TwGnome.Ada")},
                {TEXT("Character class"), TEXT("/Game/Characters/BP_Gnome.BP_Gnome_C")},
                {TEXT("Appearance"), TEXT("2 base presets | Skin override: PaleSkin")}});
    EXPECT_EQ(Provider->Status, TEXT("Spawn definition; no actor is spawned and the soft character class is not requested."));
    // Without an asset there are no rows, yet the preview still has to report itself complete,
    // which the helper checks.
    EXPECT_TRUE(PreviewWith(*Provider, *Undefined, nullptr).IsEmpty());
    EXPECT_EQ(Provider->Status, TEXT("Character settings unavailable for this tag."));
}

TEST_F(FTwConsoleStoredDataTest, LoreEntriesAreOfferedForAConfiguredTypeOnly)
{
    // TwUnlisted is left out here although an asset of that type is registered below, so the two
    // conditions can be told apart.
    URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes = {FPrimaryAssetType(TEXT("TwCreature")), FPrimaryAssetType(TEXT("TwPlace"))};
    UTwPreviewLore* Troll = AddAsset<UTwPreviewLore>(TEXT("TwCreature"), TEXT("TwTroll"));
    AddAsset<UTwPreviewLore>(TEXT("TwCreature"), TEXT("TwGnome"));
    AddAsset<UTwPreviewLore>(TEXT("TwUnlisted"), TEXT("TwComet"));

    URZ_ConsoleLoreTypeProvider* Types = Make<URZ_ConsoleLoreTypeProvider>();
    const TArray<FRZ_ConsoleOption> TypeOptions = Types->Complete(Context());
    // The types keep the order in which they are configured.
    EXPECT_EQ(Values(TypeOptions), (TArray<FString>{TEXT("TwCreature"), TEXT("TwPlace")}));
    ASSERT_EQ(TypeOptions.Num(), 2);
    EXPECT_EQ(TypeOptions[0].Detail, TEXT("Lore category"));
    EXPECT_TRUE(Types->Complete(FRZ_ConsoleValueContext()).IsEmpty());
    // The count covers the chosen type only: TwTroll and TwGnome, but not TwComet.
    ExpectRows(Preview(*Types, Context(), TEXT("TwCreature")),
               {{TEXT("TwCreature"), TEXT("2 registered lore entries")},
                {TEXT("Next argument"), TEXT("Choose the exact lore asset name to unlock. Previewing unlocks nothing.")}});

    URZ_ConsoleLoreProvider* Lore = Make<URZ_ConsoleLoreProvider>();
    FRZ_ConsoleValueContext Query = Context();
    EXPECT_TRUE(Lore->Complete(Query).IsEmpty()) << "no earlier argument";
    // The dependency value carries the earlier argument, here the lore type. TwComet exists under
    // this type, so the empty answer comes from the settings and not from a lack of assets.
    Query.DependencyValue = FString(TEXT("TwUnlisted"));
    EXPECT_TRUE(Lore->Complete(Query).IsEmpty()) << "not a configured lore type";
    Query.DependencyValue = FString(TEXT("TwCreature"));
    const TArray<FRZ_ConsoleOption> Entries = Lore->Complete(Query);
    // Entries come in the order they were added; sorting by name would put TwGnome first.
    EXPECT_EQ(Values(Entries), (TArray<FString>{TEXT("TwTroll"), TEXT("TwGnome")}));
    ASSERT_EQ(Entries.Num(), 2);
    EXPECT_EQ(Entries[0].Detail, TEXT("TwCreature"));
    EXPECT_EQ(Entries[0].Identity, FName(TEXT("TwCreature:TwTroll")));
    EXPECT_EQ(Entries[0].AssetPath, FSoftObjectPath(Troll));
    EXPECT_EQ(Entries[0].Resolution, ERZ_ConsoleValueStatus::Resolved);
    EXPECT_EQ(Lore->CompactDetail(Entries[0]), TEXT("Lore | TwTroll"));
}

TEST_F(FTwConsoleStoredDataTest, ALoreEntryPreviewsItsSlotsUpToTheRowLimit)
{
    UGameplayTagsManager& Tags = UGameplayTagsManager::Get();
    UTwPreviewLore* Troll = AddAsset<UTwPreviewLore>(TEXT("TwCreature"), TEXT("TwTroll"));
    Troll->Name = FText::FromString(TEXT("Cave troll"));
    Troll->SubCategory = Tags.AddNativeGameplayTag(TEXT("Lore.TwCreature.Big"));
    Troll->UnlockedAssetImage = TSoftObjectPtr<UTexture2D>(FSoftObjectPath(TEXT("/Game/TwLore/Troll.Troll")));
    const FGameplayTag SlotTag = Tags.AddNativeGameplayTag(TEXT("Lore.TwSlot.Habitat"));
    // Appends to whatever the entry already holds, so the second call below adds to the slots of
    // the first.
    const auto AddSlots = [&](int32 Count) {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            UTwPreviewSlot* Slot = NewObject<UTwPreviewSlot>(Troll);
            Slot->SetTag(SlotTag);
            Troll->AdditionalSlots.Add(Slot);
        }
    };
    AddSlots(2);
    // The list is now slot, null, slot. The null entry must be passed over without a row and
    // without ending the loop, leaving the heading and two slot rows.
    Troll->AdditionalSlots.Insert(nullptr, 1);
    URZ_ConsoleLoreProvider* Lore = Make<URZ_ConsoleLoreProvider>();

    const TArray<FRZ_ConsolePreviewRow> Rows = PreviewWith(*Lore, OptionOf(TEXT("TwTroll")), Troll);
    ExpectRows(Rows, {{TEXT("Cave troll"), TEXT("Category: Lore.TwCreature.Big")},
                      {TEXT("Lore.TwSlot.Habitat"), TEXT("Additional information slot")},
                      {TEXT("Lore.TwSlot.Habitat"), TEXT("Additional information slot")}});
    EXPECT_EQ(Rows[0].Icon.ToSoftObjectPath(), FSoftObjectPath(TEXT("/Game/TwLore/Troll.Troll")));
    // Slots are indented one level below the entry's own row.
    EXPECT_EQ(Rows[1].Depth, 1);
    EXPECT_EQ(Lore->Status, TEXT("Authored compendium entry; unlock state is unchanged."));

    // With 2 + 200 slots and the heading, an unlimited preview would have 203 rows, which has to
    // exceed MaxRows for this check to mean anything.
    AddSlots(200);
    // The cap counts the heading row too, and a preview cut short still reports itself complete.
    EXPECT_EQ(PreviewWith(*Lore, OptionOf(TEXT("TwTroll")), Troll).Num(), URZ_ConsolePreviewProvider::MaxRows);
    EXPECT_TRUE(Lore->bLimited);
    EXPECT_EQ(Lore->Status, TEXT("Partial lore preview; row limit reached."));

    // Run straight after the limited preview, so it also shows that the reset leaves none of those
    // rows behind.
    EXPECT_TRUE(PreviewWith(*Lore, OptionOf(TEXT("TwTroll")), nullptr).IsEmpty());
    EXPECT_EQ(Lore->Status, TEXT("Lore settings unavailable."));
}

// Two save slots: each previews its own file time; without a console nothing is offered.
TEST_F(FTwConsoleStoredDataTest, SaveSlotsPreviewTheirCachedFileTimes)
{
    URZ_ConsoleSaveProvider* Provider = Make<URZ_ConsoleSaveProvider>();
    EXPECT_TRUE(Provider->Complete(FRZ_ConsoleValueContext()).IsEmpty());
    struct FSlot
    {
        const TCHAR* Name;
        const TCHAR* Time;
    } Slots[] = {{TEXT("Meadow"), TEXT("2026.12.30-10.00.00")}, {TEXT("Marsh"), TEXT("2026.12.31-01.30.00")}};
    // One provider serves both slots, so a time kept from the first would show up in the second's
    // rows.
    for (const FSlot& Slot : Slots)
    {
        FRZ_ConsoleOption Option = OptionOf(Slot.Name);
        // The time travels in the option's detail and is repeated as it stands, in the preview row
        // and after "Saved " in the compact text. The names here are made up, so no save file is
        // needed.
        Option.Detail = Slot.Time;
        ExpectRows(PreviewWith(*Provider, Option, nullptr),
                   {{Slot.Name, TEXT("Existing local save slot")},
                    {TEXT("Last modified"), Slot.Time},
                    {TEXT("Save / load"), TEXT("SaveGame writes a snapshot; LoadGame restores the named slot. Preview does not open save contents.")}});
        EXPECT_EQ(Provider->Status, TEXT("Cached local file metadata; server save slots may differ."));
        EXPECT_EQ(Provider->CompactDetail(Option), FString(TEXT("Saved ")) + Slot.Time);
    }
}
}
