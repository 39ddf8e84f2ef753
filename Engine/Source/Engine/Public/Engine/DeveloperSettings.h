#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// The base of project settings classes. A settings class's default object holds the values: when it
// is made, its reflected properties flagged CPF_Config are read from the class's configuration file
// ("Game" unless the class names another with .Config(...)), section "/Script/<Module>.<ClassName>"
// (the class's path name, the class name without its prefix letter), one key per property name,
// values through the reflection's text import. Read the values with GetDefault<T>().
//
//   class UMySettings : public UDeveloperSettings
//   {
//       DECLARE_CLASS(UMySettings, UDeveloperSettings)
//   public:
//       int32 MaxThings = 4;
//   };
//   IMPLEMENT_CLASS(UMySettings).Config("Game").DefaultConfig()
//       .Property("MaxThings", &ThisClass::MaxThings, CPF_Config | CPF_Edit);
class UDeveloperSettings : public UObject
{
    DECLARE_CLASS(UDeveloperSettings, UObject)

public:
    UDeveloperSettings() = default;

    // Where the settings are shown: "Project" (or "Editor" for editor-only configuration files).
    virtual FName GetContainerName() const;
    // CategoryName when set; otherwise from the configuration file: "Engine" for Engine and Input,
    // "Editor" for Editor, "Game" for everything else.
    virtual FName GetCategoryName() const;
    // SectionName when set; otherwise the class's name.
    virtual FName GetSectionName() const;
    FString GetSectionPath() const { return GetDefaultConfigSection(); }

protected:
    FName CategoryName;
    FName SectionName;
};
