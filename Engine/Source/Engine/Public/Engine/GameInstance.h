#pragma once

#include "CoreMinimal.h"
#include "Engine/URL.h"
#include "UObject/ObjectPtr.h"

class AGameModeBase;
class APlayerController;
class UEngine;
class UGameInstanceSubsystem;
class UGameViewportClient;
class ULocalPlayer;
class USubsystem;
class UWorld;
struct FWorldContext;
template <typename TBaseType>
class FSubsystemCollection;

// The game session of this process: lives across worlds, owns the game-instance subsystems and the
// local players, and names the game mode for a map.
class UGameInstance : public UObject
{
    DECLARE_CLASS(UGameInstance, UObject)

public:
    UGameInstance();
    ~UGameInstance() override;

    // Gives the instance a world context of its own (the engine's contexts).
    void InitializeStandalone(FName InPackageName = NAME_None, UPackage* InWorldPackage = nullptr);
    // Creates the game-instance subsystems.
    virtual void Init();
    // Deinitializes the subsystems and drops the local players.
    virtual void Shutdown();
    // Opens the default map ("/Script/Engine.GameMapsSettings" GameDefaultMap, or the one set) in its world context.
    virtual void StartGameInstance();
    virtual void OnStart() {}
    bool IsInitialized() const { return bInitialized; }

    FWorldContext* GetWorldContext() const { return WorldContext; }
    void SetWorldContext(FWorldContext* InContext) { WorldContext = InContext; }
    UWorld* GetWorld() const override;
    UEngine* GetEngine() const;
    // The viewport of its world context, or null (no window, or no context).
    UGameViewportClient* GetGameViewportClient() const;

    // Subsystems.
    USubsystem* GetSubsystemBase(UClass* SubsystemClass) const;
    UObject* GetSubsystemObject(UClass* SubsystemClass) const;
    template <typename T>
    T* GetSubsystem() const
    {
        return Cast<T>(GetSubsystemObject(T::StaticClass()));
    }
    template <typename T>
    static T* GetSubsystem(const UGameInstance* GameInstance)
    {
        return GameInstance ? GameInstance->GetSubsystem<T>() : nullptr;
    }
    FSubsystemCollection<UGameInstanceSubsystem>& GetSubsystemCollection() const { return *SubsystemCollection; }

    // Local players, in the order they were added.
    TArray<TObjectPtr<ULocalPlayer>> LocalPlayers;
    virtual int32 AddLocalPlayer(ULocalPlayer* NewPlayer);
    virtual bool RemoveLocalPlayer(ULocalPlayer* ExistingPlayer);
    int32 GetNumLocalPlayers() const { return LocalPlayers.Num(); }
    ULocalPlayer* GetLocalPlayerByIndex(int32 Index) const;
    ULocalPlayer* GetFirstGamePlayer() const { return GetLocalPlayerByIndex(0); }
    const TArray<TObjectPtr<ULocalPlayer>>& GetLocalPlayers() const { return LocalPlayers; }
    APlayerController* GetFirstLocalPlayerController(const UWorld* World = nullptr) const;

    // The game mode class for a map without one of its own: the settable default, else the
    // "GlobalDefaultGameMode" of "/Script/EngineSettings.GameMapsSettings" in the engine ini.
    virtual UClass* GetGameModeClassForURL(const FURL& InURL) const;
    void SetDefaultGameModeClass(UClass* InClass) { DefaultGameModeClass = InClass; }
    // The map StartGameInstance opens.
    FString DefaultMap;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    FWorldContext* WorldContext = nullptr;
    UClass* DefaultGameModeClass = nullptr;
    bool bInitialized = false;
    TUniquePtr<FSubsystemCollection<UGameInstanceSubsystem>> SubsystemCollection;
};
