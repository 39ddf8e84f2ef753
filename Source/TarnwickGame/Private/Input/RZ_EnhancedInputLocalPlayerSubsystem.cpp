/*
 * Registers the input mapping contexts listed in the game settings with a local player's Enhanced
 * Input user settings, then asks for a rebuild of the control mappings. Registration is tried
 * during Initialize and again whenever the user settings report that they are initialized, so it
 * works whichever comes first.
 */
#include "Input/RZ_EnhancedInputLocalPlayerSubsystem.h"

#include "Engine/LocalPlayer.h"
#include "EnhancedInputSubsystems.h"
#include "Input/RZ_EnhancedInputUserSettings.h"
#include "InputMappingContext.h"
#include "Settings/RZ_GameSettingSettings.h"
#include "System/TarnwickAssetManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_EnhancedInputLocalPlayerSubsystem)
    .Function("HandleUserSettingsInitialized", &ThisClass::HandleUserSettingsInitialized, FUNC_BlueprintCallable, {"Settings"});

// Config properties of this class belong to the GameUserSettings ini.
IMPLEMENT_CLASS(URZ_EnhancedInputUserSettings).Config("GameUserSettings");

void URZ_EnhancedInputLocalPlayerSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Forces the Enhanced Input subsystem to be initialized first; without this the lookup below
    // could find nothing and the subscription would be missed.
    Collection.InitializeDependency<UEnhancedInputLocalPlayerSubsystem>();
    const ULocalPlayer* Player = GetLocalPlayer();
    if (UEnhancedInputLocalPlayerSubsystem* Input = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr)
    {
        UserSettingsInitializedHandle = Input->OnPostUserSettingsInitialized.AddUObject(this, &ThisClass::HandleUserSettingsInitialized);
    }
    // Covers user settings that already exist and will not announce themselves again. If there are
    // none yet, the call returns early and the delegate does the work later.
    RegisterMappingContexts();
}

void URZ_EnhancedInputLocalPlayerSubsystem::Deinitialize()
{
    const ULocalPlayer* Player = GetLocalPlayer();
    if (UEnhancedInputLocalPlayerSubsystem* Input = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr)
    {
        Input->OnPostUserSettingsInitialized.Remove(UserSettingsInitializedHandle);
    }
    UserSettingsInitializedHandle.Reset();
    Super::Deinitialize();
}

void URZ_EnhancedInputLocalPlayerSubsystem::HandleUserSettingsInitialized(UEnhancedInputUserSettings* Settings)
{
    RegisterMappingContexts();
}

// Can run more than once for the same player, as both Initialize and the settings delegate lead
// here.
void URZ_EnhancedInputLocalPlayerSubsystem::RegisterMappingContexts()
{
    const ULocalPlayer* Player = GetLocalPlayer();
    UEnhancedInputLocalPlayerSubsystem* Input = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
    UEnhancedInputUserSettings* Settings = Input ? Input->GetUserSettings() : nullptr;
    if (!Settings) return;
    for (const FRZ_InputMappingContextAndPriority& Entry : GetDefault<URZ_GameSettingSettings>()->InputMappingsToRegister)
    {
        // IsNull means no asset path was set, unlike an asset that is merely not loaded, which
        // gets past this test.
        if (Entry.InputMapping.IsNull()) continue;
        UObject* Loaded = Entry.InputMapping.Get();
        // Blocks until the asset is loaded, so it is reached only when the soft pointer does not
        // resolve in memory.
        if (!Loaded) Loaded = UTarnwickAssetManager::SynchronousLoadAsset(Entry.InputMapping.ToSoftObjectPath());
        UInputMappingContext* Context = Cast<UInputMappingContext>(Loaded);
        if (!Context) continue;
        if (UTarnwickAssetManager* AssetManager = UTarnwickAssetManager::GetPtr())
        {
            AssetManager->AddLoadedAsset(Context, TEXT("RZ_EnhancedInputLocalPlayerSubsystem"));
        }
        Settings->RegisterInputMappingContext(Context);
    }
    FModifyContextOptions Options;
    // Keys held during the rebuild are ignored until released, so a held key does not trigger a
    // newly mapped action.
    Options.bIgnoreAllPressedKeysUntilRelease = true;
    // The rebuild is left to Enhanced Input's next update instead of running inside this call.
    Options.bForceImmediately = false;
    Options.bNotifyUserSettings = false;
    Input->RequestRebuildControlMappings(Options, EInputMappingRebuildType::Rebuild);
}
