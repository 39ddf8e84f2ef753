#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

class ULocalPlayer;
class UObject;

// Where a setting's value lives: read as a string and written from one.
class FGameSettingDataSource : public TSharedFromThis<FGameSettingDataSource>
{
public:
    virtual ~FGameSettingDataSource() = default;

    // Whether the value can be reached from the player now.
    virtual bool Resolve(ULocalPlayer* InLocalPlayer) = 0;
    // The value as text; false (and Out untouched) when it cannot be read.
    virtual bool GetValueAsString(ULocalPlayer* InLocalPlayer, FString& Out) const = 0;
    // False when the value cannot be reached or the text is not one of its type.
    virtual bool SetValue(ULocalPlayer* InLocalPlayer, const FString& Value) = 0;
    // The path, for logs.
    virtual FString ToString() const = 0;
};

// A value reached by names from the local player: every segment but the last is a function without
// parameters that returns an object, or an object property; the last is a property, or a function
// (for reading: no parameters and a return value; for writing: one parameter and no return value). For example
// {"GetSharedSettings", "GetSubtitlesEnabled"}.
class FGameSettingDataSourceDynamic : public FGameSettingDataSource
{
public:
    explicit FGameSettingDataSourceDynamic(const TArray<FString>& InPath) : Path(InPath) {}

    bool Resolve(ULocalPlayer* InLocalPlayer) override;
    bool GetValueAsString(ULocalPlayer* InLocalPlayer, FString& Out) const override;
    bool SetValue(ULocalPlayer* InLocalPlayer, const FString& Value) override;
    FString ToString() const override;

    const TArray<FString>& GetPath() const { return Path; }

private:
    // The object the last segment is looked up on (null when a segment fails or the path is empty).
    UObject* ResolveContainer(ULocalPlayer* InLocalPlayer) const;

    TArray<FString> Path;
};

// A getter or setter path of dynamic settings: MakeSettingPath({TEXT("GetSharedSettings"), TEXT("GetHotbarVisible")}).
inline TSharedRef<FGameSettingDataSource> MakeSettingPath(std::initializer_list<const TCHAR*> Segments)
{
    TArray<FString> Path;
    for (const TCHAR* Segment : Segments) Path.Add(Segment);
    return MakeShared<FGameSettingDataSourceDynamic>(Path);
}

// The getter and setter of a dynamic value. Without a setter the getter's path is written.
struct FGameSettingValueBinding
{
    TSharedPtr<FGameSettingDataSource> Getter;
    TSharedPtr<FGameSettingDataSource> Setter;

    // Whether both paths reach their value from the player; a path that does not is logged with the
    // setting's dev name.
    bool Resolve(ULocalPlayer* InLocalPlayer, FName DevName) const;
    // The value read through the getter; empty when it cannot be read.
    FString Get(ULocalPlayer* InLocalPlayer) const;
    // False when nothing was written.
    bool Set(ULocalPlayer* InLocalPlayer, const FString& Value) const;
};
